#include "platform/ui/TeclasAntecipadas.h"

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qwindowsysteminterface_p.h>

#include <deque>

namespace {

using WSI = QWindowSystemInterfacePrivate;

// A key as the window system reported it, minus its window.
struct TTecla {
    ulong timestamp;
    QEvent::Type tipo;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scanCode;
    quint32 virtualKey;
    quint32 nativeMods;
    QString texto;
    bool repeticao;
    ushort vezes;
    QPointer<const QInputDevice> device;
};

TTecla Copia(const WSI::KeyEvent& k)
{
    return {k.timestamp,       k.keyType, k.key,    k.modifiers,   k.nativeScanCode, k.nativeVirtualKey,
            k.nativeModifiers, k.unicode, k.repeat, k.repeatCount, k.device};
}

bool Bloqueada(QWindow* w)
{
    return QGuiApplicationPrivate::instance()->isWindowBlocked(w);
}

bool Recebe(QWindow* w)
{
    return w && w->isVisible() && !Bloqueada(w);
}

// A button of the window is pressed: a key that names it (Alt and its
// letter) clicks it a moment later, and the key typed behind waits for that
// click, as it would have had the user waited for the button to come up.
bool BotaoApertado(QWindow* w)
{
    // Held down by the mouse, or by an open menu of its own, a button is not
    // about to click.
    if (QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget())
        return false;
    for (QWidget* topo : QApplication::topLevelWidgets()) {
        if (topo->windowHandle() != w)
            continue;
        for (const QAbstractButton* b : topo->findChildren<QAbstractButton*>())
            if (b->isDown() && b->isVisible())
                return true;
    }
    return false;
}

}  // namespace

class TTeclasAntecipadas::TImpl : public QObject, public QWindowSystemEventHandler {
public:
    TImpl()
    {
        vez_.setSingleShot(true);
        QObject::connect(&vez_, &QTimer::timeout, this, [this] { EntregaUma(); });
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }
    ~TImpl() override { QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this); }

    int Retidas() const { return static_cast<int>(retidas_.size()); }

    void Antecipa(int key, Qt::KeyboardModifiers mods, const QString& texto)
    {
        if (retidas_.empty())
            esperando_.start();
        const TTecla press{0, QEvent::KeyPress, key, mods, 0, 0, 0, texto, false, 1, QInputDevice::primaryKeyboard()};
        TTecla release = press;
        release.tipo = QEvent::KeyRelease;
        retidas_.push_front(release);
        retidas_.push_front(press);
        Agenda(0);
    }

    bool sendEvent(WSI::WindowSystemEvent* e) override
    {
        if (e->type == WSI::Key) {
            auto* k = static_cast<WSI::KeyEvent*>(e);
            QWindow* janela = k->nullWindow() ? QGuiApplication::focusWindow() : k->window.data();
            if (!retidas_.empty() || !janela || janela != Destino() ||
                (k->keyType == QEvent::KeyPress && BotaoApertado(janela))) {
                if (retidas_.empty())
                    esperando_.start();
                retidas_.push_back(Copia(*k));
                Agenda(0);
                return true;
            }
            ultima_ = janela;
        } else if (e->type == WSI::ActivatedWindow) {
            // A window system may make a window active only after it has
            // closed again (a list that keys typed ahead closed at once):
            // the keyboard would go to a window no longer shown, and stay
            // there. The window that has it keeps it.
            auto* a = static_cast<WSI::ActivatedWindowEvent*>(e);
            if (a->activated && !a->activated->isVisible() && Recebe(QGuiApplication::focusWindow()))
                return true;
        }
        QGuiApplicationPrivate::processWindowSystemEvent(e);
        return true;
    }

private:
    // The window a key typed now goes to: the one with the keyboard, when
    // it shows and no modal window blocks it.
    static QWindow* Destino()
    {
        QWindow* w = QGuiApplication::focusWindow();
        return Recebe(w) ? w : nullptr;
    }

    // No window manager handed the keyboard on: the modal window on top, else
    // the window that last took a key, else any window that can take one.
    QWindow* Reserva() const
    {
        if (QWindow* m = QGuiApplication::modalWindow(); Recebe(m))
            return m;
        if (Recebe(ultima_))
            return ultima_;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (Recebe(w) && w->type() != Qt::Popup && w->type() != Qt::ToolTip)
                return w;
        return nullptr;
    }

    void Agenda(int ms)
    {
        if (!vez_.isActive() || ms == 0)
            vez_.start(ms);
    }

    void EntregaUma()
    {
        if (retidas_.empty())
            return;
        QWindow* alvo = Destino();
        // Only a press waits for a button: the release of the key that
        // pressed it is what clicks it.
        if (alvo && retidas_.front().tipo == QEvent::KeyPress && BotaoApertado(alvo))
            alvo = nullptr;
        if (!alvo) {
            if (esperando_.elapsed() < kEsperaAtivacaoMs) {
                Agenda(10);
                return;
            }
            alvo = Reserva();
            if (alvo && alvo != QGuiApplication::focusWindow())
                alvo->requestActivate();
        }
        const TTecla t = retidas_.front();
        retidas_.pop_front();
        esperando_.start();
        // The next turn is booked before this key runs: a key that raises a
        // box runs the box's own loop, which gives the box the keys behind it.
        if (!retidas_.empty())
            Agenda(0);
        if (!alvo)
            return;
        ultima_ = alvo;
        WSI::KeyEvent e(alvo, t.timestamp, t.tipo, t.key, t.mods, t.scanCode, t.virtualKey, t.nativeMods, t.texto,
                        t.repeticao, t.vezes, t.device ? t.device.data() : QInputDevice::primaryKeyboard());
        QGuiApplicationPrivate::processWindowSystemEvent(&e);
    }

    std::deque<TTecla> retidas_;
    QTimer vez_;
    QElapsedTimer esperando_;
    QPointer<QWindow> ultima_;
};

TTeclasAntecipadas::TTeclasAntecipadas() : d_(std::make_unique<TImpl>()) {}

TTeclasAntecipadas::~TTeclasAntecipadas() = default;

int TTeclasAntecipadas::Retidas() const
{
    return d_->Retidas();
}

void TTeclasAntecipadas::Antecipa(int key, Qt::KeyboardModifiers mods, const QString& texto)
{
    d_->Antecipa(key, mods, texto);
}

void TeclaAntesDasDigitadas(int key, Qt::KeyboardModifiers mods)
{
    QString texto;
    if (key == Qt::Key_Tab)
        texto = QStringLiteral("\t");
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        texto = QStringLiteral("\r");
    else if (key == Qt::Key_Escape)
        texto = QStringLiteral("\x1b");
    if (auto* app = dynamic_cast<KvdApplication*>(QCoreApplication::instance()); app && app->Teclas()) {
        app->Teclas()->Antecipa(key, mods, texto);
        return;
    }
    if (QWidget* foco = QApplication::focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, key, mods, texto);
        QCoreApplication::sendEvent(foco, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, texto);
        QCoreApplication::sendEvent(foco, &release);
    }
}
