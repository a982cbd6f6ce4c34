/*
 * Keys are recorded as key, modifiers and text. Envia posts every press and release through the
 * window-system interface for asynchronous delivery, then processes events until that queue is
 * empty and the application's TeclasRetidas count is zero. UmaAUma instead sends each key through
 * QTest to the target DestinoDaTecla finds at that moment, processing posted events after each.
 * Only Envia fills in the text of keys added without one, through TextoDaTecla.
 */
#include "tests/support/Rajada.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <utility>

namespace kvd_teste {

namespace {

void Digita(QWidget* alvo, Qt::Key tecla, Qt::KeyboardModifiers mod, const QString& texto)
{
    // Without text QTest::keyClick works out its own; given text is sent as it is.
    if (texto.isEmpty())
        QTest::keyClick(alvo, tecla, mod);
    else
        QTest::sendKeyEvent(QTest::Click, alvo, tecla, texto, mod);
}

// The text a key types by itself, as a keyboard gives it.
QString TextoDaTecla(Qt::Key tecla, Qt::KeyboardModifiers mod)
{
    // Combinations with Control or Alt type no text.
    if (mod & (Qt::ControlModifier | Qt::AltModifier))
        return QString();
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        // Key_A to Key_Z share their codes with 'A' to 'Z': Key_B gives "b", and "B" with Shift.
        if (tecla >= Qt::Key_A && tecla <= Qt::Key_Z)
            return QString(QChar((mod & Qt::ShiftModifier) ? tecla : tecla - Qt::Key_A + 'a'));
        if (tecla >= Qt::Key_Space && tecla <= Qt::Key_AsciiTilde)
            return QString(QChar(tecla));
        return QString();
    }
}

// The modifiers are reset on every call; a character outside ASCII becomes the key code equal to
// its Unicode value.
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
    // An open pop-up takes keys before any other widget.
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
    // Each repeat has no modifiers.
    for (int i = 0; i < vezes; ++i)
        Tecla(tecla);
    return *this;
}

// Each character keeps its own text, so 'A' becomes Key_A with Shift and text "A", sent verbatim.
TRajadaTeclas& TRajadaTeclas::Texto(const QString& texto)
{
    for (QChar c : texto) {
        Qt::KeyboardModifiers mod;
        const Qt::Key k = TeclaDoCaractere(c, mod);
        teclas_.push_back({k, mod, QString(c)});
    }
    return *this;
}

void TRajadaTeclas::Envia(QWindow* janela) const
{
    // As a window system queues them: every key addressed to the window that
    // has the keyboard now, taken by the program when its turn comes.
    if (!janela)
        janela = QGuiApplication::focusWindow();
    // Without a focus window the active widget window's handle is used; it can still be null.
    if (!janela && QApplication::activeWindow())
        janela = QApplication::activeWindow()->windowHandle();
    for (const TTecla& t : teclas_) {
        // Stored text takes precedence over the text derived from the key.
        const QString texto = t.texto.isEmpty() ? TextoDaTecla(t.tecla, t.mod) : t.texto;
        // Every press and release is queued before any is processed, as keys typed ahead arrive.
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            janela, QEvent::KeyPress, t.tecla, t.mod, texto);
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            janela, QEvent::KeyRelease, t.tecla, t.mod, texto);
    }
    // The keys and whatever the program queues while taking them; a modal
    // box opened by a key takes the keys behind it in its own loop.
    const auto* app = static_cast<KvdApplication*>(QCoreApplication::instance());
    // At most 2000 rounds of up to 5 ms each, about ten seconds.
    for (int voltas = 0; voltas < 2000; ++voltas) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!QWindowSystemInterface::windowSystemEventsQueued() && app->TeclasRetidas() == 0)
            break;
    }
    // A last pass for what the final round posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TRajadaTeclas::UmaAUma(int esperaMs) const
{
    for (const TTecla& t : teclas_) {
        // The target is looked up again for each key, so a key that moves the focus or opens a
        // pop-up sends the next one there.
        if (QWidget* alvo = DestinoDaTecla())
            Digita(alvo, t.tecla, t.mod, t.texto);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (esperaMs > 0)
            QTest::qWait(esperaMs);
    }
}

}  // namespace kvd_teste
