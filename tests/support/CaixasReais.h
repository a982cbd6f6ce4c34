#pragma once
// Real message boxes instead of the scripted answers: each box is answered by
// a click on the named button once it is the active window. The window under
// the box then waits to be given the activation back, as it does under a
// window manager, and a test sees where the focus lands afterwards.
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace kvd_teste {

class CaixasReais {
public:
    explicit CaixasReais(QStringList botoes) : botoes_(std::move(botoes)), antes_(SetDialogResponder(nullptr))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Responde(); });
        timer_.start(20);
    }
    ~CaixasReais()
    {
        timer_.stop();
        SetDialogResponder(antes_);
    }
    CaixasReais(const CaixasReais&) = delete;
    CaixasReais& operator=(const CaixasReais&) = delete;

    // The texts of the boxes answered, in turn.
    const QStringList& Textos() const { return textos_; }
    qsizetype Pendentes() const { return botoes_.size(); }

private:
    void Responde()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow() || box->property("kvd.respondida").toBool() || botoes_.isEmpty())
            return;
        box->setProperty("kvd.respondida", true);
        textos_ << box->text();
        const QString botao = botoes_.takeFirst();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == botao) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << botao.toStdString() << " on " << box->text().toStdString();
        box->reject();
    }

    QStringList botoes_;
    DialogResponder* antes_;
    QStringList textos_;
    QTimer timer_;
};

// The window has the activation back and the focus, and whatever the
// activation brings has run.
inline bool EsperaAtivacao(QWidget& janela)
{
    const bool ativa = QTest::qWaitFor([&] { return janela.isActiveWindow() && QApplication::focusWidget(); });
    QTest::qWait(100);
    return ativa;
}

}  // namespace kvd_teste
