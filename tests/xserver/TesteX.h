#pragma once
// What the tests through the X server share: the server, the keyboard, the
// two ways of typing (at once, while the program is not taking events, and
// one by one, waiting for the program as a user who watches the screen) and
// the boxes the keys met.
#include "tests/xserver/ServidorX.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <vector>

namespace kvd_teste {

// A run of keys, written as the user types them.
class TTeclas {
public:
    TTeclas& K(unsigned long keysym, int vezes = 1)
    {
        for (int i = 0; i < vezes; ++i)
            teclas_.push_back({keysym, Qt::NoModifier});
        return *this;
    }
    TTeclas& Com(Qt::KeyboardModifiers mod, unsigned long keysym)
    {
        teclas_.push_back({keysym, mod});
        return *this;
    }
    TTeclas& T(const char* texto)
    {
        for (const TTeclaX& t : TeclasDoTexto(QString::fromUtf8(texto)))
            teclas_.push_back(t);
        return *this;
    }
    const std::vector<TTeclaX>& Lista() const { return teclas_; }

private:
    std::vector<TTeclaX> teclas_;
};

// Every message box shown while it lives, with the button that closed it
// ("-" when nothing answered it).
class TCaixasVistas : public QObject {
public:
    TCaixasVistas() { qApp->installEventFilter(this); }
    ~TCaixasVistas() override { qApp->removeEventFilter(this); }

    // "text => button", in the order the boxes came.
    QStringList Vistas() const
    {
        QStringList out;
        for (const TCaixa& c : caixas_)
            out << c.texto + QStringLiteral(" => ") + c.botao;
        return out;
    }
    // Closes a box nobody answered.
    static void FechaAberta()
    {
        for (int i = 0; i < 5; ++i)
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(0);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QMessageBox*>(o);
        if (!box)
            return false;
        if (e->type() == QEvent::Show) {
            caixas_.push_back({box, box->text(), QStringLiteral("-")});
        } else if (e->type() == QEvent::Hide) {
            for (auto it = caixas_.rbegin(); it != caixas_.rend(); ++it)
                if (it->box == box && it->aberta) {
                    it->aberta = false;
                    if (box->clickedButton())
                        it->botao = box->clickedButton()->text();
                    break;
                }
        }
        return false;
    }

private:
    struct TCaixa {
        QMessageBox* box;
        QString texto;
        QString botao;
        bool aberta = true;
    };
    std::vector<TCaixa> caixas_;
};

class TesteX : public ::testing::Test {
public:
    static inline TServidorX* servidor = nullptr;

protected:
    void SetUp() override
    {
        if (!servidor || !servidor->Pronto())
            GTEST_SKIP() << "no X server for these tests: " << (servidor ? servidor->Falha() : QString()).toStdString();
        teclado_ = std::make_unique<TTecladoX>(servidor->Tela());
    }

    // At once: the keys reach the server while the program is not taking
    // events, so they queue as a fast typist's do; then the program takes
    // them. One by one: each key once the program has done all the one
    // before asked for (a box it raised is up and has the keyboard).
    // Everything runs from timers, as a box's own loop runs them; a box no
    // key answered is closed a while after the last key (the expected boxes
    // of the test show it).
    // `acao`, when given, is what the program is busy with when the keys
    // come (a command that raises a box): at once, the keys are typed and
    // then it runs, from the event loop; one by one, it runs first and the
    // keys follow as the program is ready for each.
    void Digita(const TTeclas& t, bool deUmaVez, const std::function<void()>& acao = {})
    {
        const std::vector<TTeclaX>& lista = t.Lista();
        size_t proxima = lista.size();
        bool comecou = false, fim = false;
        QElapsedTimer desdeTecla, quieto;
        desdeTecla.start();
        quieto.start();
        QTimer passo;
        QObject::connect(&passo, &QTimer::timeout, [&] {
            if (!comecou)
                return;
            const bool pronto = Pronto();
            if (!pronto || QApplication::activeModalWidget())
                quieto.start();
            if (proxima < lista.size()) {
                if (pronto && desdeTecla.elapsed() >= 120) {
                    teclado_->Digita({lista[proxima++]});
                    desdeTecla.start();
                }
                return;
            }
            if (quieto.elapsed() >= 600 && desdeTecla.elapsed() >= 600)
                fim = true;
            else if (desdeTecla.elapsed() > 4000)
                TCaixasVistas::FechaAberta();
        });
        passo.start(20);
        QTimer::singleShot(0, [&] {
            if (deUmaVez)
                teclado_->Digita(lista);
            else
                proxima = 0;
            comecou = true;
            desdeTecla.start();
            if (acao)
                acao();
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return fim; }, 30000)) << "the program never settled";
        passo.stop();
    }

    // A box that came up has the keyboard, or, with no box, a window has it.
    static bool Pronto()
    {
        QWidget* m = QApplication::activeModalWidget();
        return m ? m->isActiveWindow() : QGuiApplication::focusWindow() != nullptr;
    }

    // The window is shown and has the keyboard, from the window manager.
    static bool Ativa(QWidget& w)
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w, 5000);
    }

    std::unique_ptr<TTecladoX> teclado_;
};

inline QString Foco()
{
    const QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

}  // namespace kvd_teste
