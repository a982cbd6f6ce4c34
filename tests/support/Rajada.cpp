#include "tests/support/Rajada.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <utility>

namespace kvd_teste {

namespace {

void Digita(QWidget* alvo, Qt::Key tecla, Qt::KeyboardModifiers mod, const QString& texto)
{
    if (texto.isEmpty())
        QTest::keyClick(alvo, tecla, mod);
    else
        QTest::sendKeyEvent(QTest::Click, alvo, tecla, texto, mod);
}

// One queued key: a posted event whose handling types the key into whatever
// has the focus at that moment.
class TEntregaTecla : public QObject {
public:
    static QEvent::Type Tipo()
    {
        static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
        return tipo;
    }

    bool event(QEvent* e) override
    {
        if (e->type() != Tipo())
            return QObject::event(e);
        auto* k = static_cast<TEventoTecla*>(e);
        if (QWidget* alvo = DestinoDaTecla())
            Digita(alvo, k->tecla, k->mod, k->texto);
        ++entregues;
        return true;
    }

    struct TEventoTecla : QEvent {
        TEventoTecla(Qt::Key t, Qt::KeyboardModifiers m, QString s)
            : QEvent(Tipo()), tecla(t), mod(m), texto(std::move(s))
        {
        }
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        QString texto;
    };

    int entregues = 0;
};

Qt::Key TeclaDoCaractere(QChar c, Qt::KeyboardModifiers& mod)
{
    mod = Qt::NoModifier;
    const ushort u = c.unicode();
    if (u >= 'a' && u <= 'z')
        return static_cast<Qt::Key>(Qt::Key_A + (u - 'a'));
    if (u >= 'A' && u <= 'Z') {
        mod = Qt::ShiftModifier;
        return static_cast<Qt::Key>(Qt::Key_A + (u - 'A'));
    }
    // Digits, space and ASCII punctuation share their code with their key.
    return static_cast<Qt::Key>(u);
}

}  // namespace

QWidget* DestinoDaTecla()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* f = QApplication::focusWidget())
        return f;
    return QApplication::activeWindow();
}

TRajadaTeclas& TRajadaTeclas::Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod)
{
    teclas_.push_back({tecla, mod, {}});
    return *this;
}

TRajadaTeclas& TRajadaTeclas::Tecla(Qt::Key tecla, int vezes)
{
    for (int i = 0; i < vezes; ++i)
        Tecla(tecla);
    return *this;
}

TRajadaTeclas& TRajadaTeclas::Texto(const QString& texto)
{
    for (QChar c : texto) {
        Qt::KeyboardModifiers mod;
        const Qt::Key k = TeclaDoCaractere(c, mod);
        teclas_.push_back({k, mod, QString(c)});
    }
    return *this;
}

void TRajadaTeclas::Envia() const
{
    TEntregaTecla entrega;
    for (const TTecla& t : teclas_)
        QCoreApplication::postEvent(&entrega, new TEntregaTecla::TEventoTecla(t.tecla, t.mod, t.texto));
    // The keys and whatever the program queues while taking them; a modal
    // box opened by a key takes the keys behind it in its own loop.
    for (int voltas = 0; entrega.entregues < Quantas() && voltas < 1000; ++voltas)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TRajadaTeclas::UmaAUma(int esperaMs) const
{
    for (const TTecla& t : teclas_) {
        if (QWidget* alvo = DestinoDaTecla())
            Digita(alvo, t.tecla, t.mod, t.texto);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (esperaMs > 0)
            QTest::qWait(esperaMs);
    }
}

}  // namespace kvd_teste
