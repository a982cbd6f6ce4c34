/*
 * Provides the start-up picture helpers and the splash window. The helpers register the resource
 * bundle and the GIF and icon formats, and read the GIF picture that the splash, about and home
 * sheets show. The splash is a frameless widget that deletes itself when closed. The start-up
 * advances its progress bar through SetProgresso, and a three-second timer closes it once the bar
 * reads exactly 100. MostraPintada pumps events until the window is exposed, so it is painted
 * before start-up work blocks the event loop.
 */
#include "app/shell/Splash.h"

#include "app/Utilitarios.h"
#include "controls/ClipIcon.h"
#include "controls/CtlGIF.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

// The pictures live in this library's resources, which a static library must
// register itself.
void CarregaFigurasShell()
{
    Q_INIT_RESOURCE(shell);
}

void RegistraFormatosFiguras()
{
    RegisterGIFImage();
    RegisterIconClipboardFormat();
}

void RetiraFormatosFiguras()
{
    // Only the GIF format is removed; the icon clipboard format registered alongside it is left as
    // it is.
    UnregisterGIFImage();
}

QPixmap FiguraKVD()
{
    CarregaFigurasShell();
    // The picture is a GIF resource, read by the program's own GIF unit; a
    // damaged one leaves the window without its picture rather than unopened.
    try {
        TGIFImage gif;
        gif.LoadFromFile(QStringLiteral(":/kvd/pictures/kvd.gif"));
        return QPixmap::fromImage(gif.GetBitmap());
    } catch (const Exception&) {
        return {};
    }
}

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    CarregaFigurasShell();
    setObjectName(QStringLiteral("frmSplash"));
    // Because of WA_DeleteOnClose, close() frees the window, so any pointer kept to it must be
    // dropped once it is closed, as the main window's EncerraSplash does with splash_.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(pal);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgSplash"));
    picture->setPixmap(FiguraKVD());
    picture->setAlignment(Qt::AlignCenter);

    auto* titulo = new QLabel(QStringLiteral("K V D"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont f = titulo->font();
    f.setPointSize(28);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setAlignment(Qt::AlignCenter);

    auto* empresa = new QLabel(QStringLiteral("Quorbel"), this);
    empresa->setObjectName(QStringLiteral("lblEmpresa"));
    // f still carries the bold setting from the title; only the size changes for this label.
    f.setPointSize(14);
    empresa->setFont(f);
    empresa->setAlignment(Qt::AlignCenter);

    lblVersao = new QLabel(this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setAlignment(Qt::AlignCenter);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addWidget(picture);
    layout->addWidget(titulo);
    layout->addWidget(empresa);
    layout->addWidget(lblVersao);
    layout->addWidget(ProgressBar1);
    setFixedSize(420, 300);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer checks the bar every three seconds from construction, so the window closes on the
    // first tick after the bar reaches 100. For example, a bar set to 100 at 4.5 s closes the
    // window at the 6 s tick, provided the event loop is running by then.
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &TfrmSplash::Timer1Timer);
    Timer1->start();

    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TfrmSplash::FormCreate()
{
    lblVersao->setText(QStringLiteral("Versão ") + Utilitarios::VersaoAplicativo());
}

void TfrmSplash::MostraPintada()
{
    show();
    const auto exposta = [this] { return windowHandle() && windowHandle()->isExposed(); };
    // The two-second deadline bounds the wait. Each pass that still finds the window unexposed
    // sleeps 5 ms, so the loop does not spin at full speed.
    const QDeadlineTimer limite(2000);
    while (!exposta() && !limite.hasExpired()) {
        // Nothing else is open yet that a click could reach.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!exposta())
            QThread::msleep(5);
    }
    // repaint() paints at once instead of queueing an update for an event loop that start-up will
    // keep busy.
    repaint();
}

void TfrmSplash::Timer1Timer()
{
    if (ProgressBar1->value() == 100)
        close();
}

void TfrmSplash::SetProgresso(int posicao)
{
    ProgressBar1->setValue(posicao);
    if (isVisible())
        repaint();
}
