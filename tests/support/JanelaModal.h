#pragma once
// Scripts for the modal windows a test opens: the script runs on the first
// modal window of the type asked for once it is the active window and the
// focus has reached it, while the event loop of its modal run turns. Keys go
// to the focused widget of the active window only, and under the sanitizers
// the focus arrives noticeably later than the activation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace kvd_teste {

// Waits until the window is active and the focus is on it or inside it. A
// window without a focusable widget never gets the focus: that wait is
// bounded, and the scripts check the focus they rely on. False when the
// window never became active (the failure is already reported).
bool EsperaJanelaPronta(QWidget* janela);

// Runs the script on the first modal window of type T to open; fails the
// test when none opens within about ten seconds. A script belongs to the test
// that started it: one whose test ended first is dropped, so that it cannot
// act on a window of the next test.
template <class T>
void QuandoAbrir(std::function<void(T&)> script)
{
    auto* timer = new QTimer;
    auto voltas = std::make_shared<int>(0);
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, voltas, script, teste] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != teste) {
            timer->stop();
            timer->deleteLater();
        } else if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            EsperaJanelaPronta(w);
            script(*w);
        } else if (++*voltas > 2000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window never opened";
        }
    });
    timer->start();
}

// The same for whatever modal window opens next.
inline void QuandoModal(std::function<void(QWidget*)> script)
{
    QuandoAbrir<QWidget>([script](QWidget& w) { script(&w); });
}

}  // namespace kvd_teste
