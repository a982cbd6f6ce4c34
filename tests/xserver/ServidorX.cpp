/*
 * Starts an Xvfb server on the first free display among :100 to :119, learning through -displayfd
 * when it is ready, then an openbox window manager on it, and stops both in reverse order on
 * destruction. Only a server that failed to start sets falha_; a window manager that is missing or
 * slow leaves Pronto true. TTecladoX types on its own connection with XTest, pressing modifiers
 * around each key and releasing them in reverse order, and waits for the server with XSync.
 * TeclasDoTexto turns text into those keys, capitals becoming the lower-case keysym with Shift.
 */
#include "tests/xserver/ServidorX.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvd_teste {

namespace {

// Runs `programa` with its output thrown away; `manter` stays open in it.
int Lanca(const QByteArray& programa, const std::vector<QByteArray>& args, const QByteArray& display, int manter)
{
    // argv points into the callers' QByteArrays, which stay alive until execv has copied them.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programa.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    // The parent gets the child's pid, or -1 when fork fails, which Encerra treats as nothing to
    // stop.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The child: its own process group, so that nothing of the test's reaches it.
    setpgid(0, 0);
    const int nulo = open("/dev/null", O_RDWR);
    if (nulo >= 0) {
        dup2(nulo, 0);
        dup2(nulo, 1);
        dup2(nulo, 2);
    }
    // Every descriptor from 3 to 1023 except manter is closed, so the child holds no pipe or
    // socket of the test. Passing -1 keeps none.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != manter)
            close(fd);
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    execv(argv[0], argv.data());
    // Reached only when execv fails. 127 is the status the parent sees through waitpid.
    _exit(127);
}

// Sends SIGTERM, then polls every 10 ms for up to 200 tries (about two seconds) to reap the child.
// Only after that comes SIGKILL with a blocking wait. pid ends at -1 either way, so a second call
// does nothing.
void Encerra(int& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        QThread::msleep(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// An EWMH window manager puts _NET_SUPPORTING_WM_CHECK on the root window, holding one window.
// Reading exactly one value there is taken as the manager being up.
bool GerenciadorAtivo(Display* dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom tipo = 0;
    int formato = 0;
    unsigned long n = 0, resto = 0;
    unsigned char* dados = nullptr;
    const bool ok = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &tipo, &formato, &n,
                                       &resto, &dados) == Success &&
                    n == 1;
    if (dados)
        XFree(dados);
    return ok;
}

}  // namespace

TServidorX::TServidorX()
{
    if (!IniciaXvfb())
        return;
    // Its result is not kept: without a window manager the server is still reported ready.
    IniciaGerenciador();
}

TServidorX::~TServidorX()
{
    // The window manager is stopped before the server it is connected to.
    Encerra(pidGerenciador_);
    Encerra(pidXvfb_);
}

bool TServidorX::IniciaXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        falha_ = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // Displays 100 to 119, starting where this process's number points, so
    // that test programs run side by side rarely try the same one; a display
    // in use makes the server give up, and the next one is tried.
    const int inicio = int(getpid() % 20);
    for (int i = 0; i < 20; ++i) {
        const int n = 100 + (inicio + i) % 20;
        // A lock file means another server holds that display, so it is skipped without starting
        // one.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        int canal[2];
        // A failed pipe ends the search, and the failure reported is the same as when every
        // display is taken.
        if (pipe(canal) != 0)
            break;
        const std::vector<QByteArray> args = {":" + QByteArray::number(n), "-screen", "0", "1280x1024x24",
                                              "-nolisten", "tcp", "-displayfd", QByteArray::number(canal[1])};
        // The write end stays open in the child for -displayfd; the parent closes its own copy
        // right away, so that the read below sees end-of-file if the server exits.
        const int pid = Lanca(QFile::encodeName(xvfb), args, {}, canal[1]);
        close(canal[1]);
        // The server writes its display number once it takes connections.
        QByteArray lido;
        pollfd p{canal[0], POLLIN, 0};
        // Each wait is at most ten seconds, and reading stops at the first newline, at end-of-file
        // or on a read error.
        while (poll(&p, 1, 10000) > 0) {
            char buf[16];
            const ssize_t r = read(canal[0], buf, sizeof buf);
            if (r <= 0)
                break;
            lido.append(buf, r);
            if (lido.contains('\n'))
                break;
        }
        close(canal[0]);
        // Accepted only with a whole line naming the display asked for. Any other outcome stops
        // that server and moves to the next display.
        if (lido.trimmed().toInt() == n && lido.contains('\n')) {
            numero_ = n;
            pidXvfb_ = pid;
            return true;
        }
        int pidFalho = pid;
        Encerra(pidFalho);
    }
    falha_ = QStringLiteral("no free X display between :100 and :119");
    return false;
}

bool TServidorX::IniciaGerenciador()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        return false;  // the keys' own fallback hands the activation on
    const QByteArray display = Tela().toLatin1();
    pidGerenciador_ = Lanca(QFile::encodeName(openbox), {"--sm-disable"}, display, -1);
    // A connection of its own, only to watch for the manager, closed once it is up or after ten
    // seconds of checks every 20 ms.
    Display* dpy = XOpenDisplay(display.constData());
    if (!dpy)
        return false;
    QElapsedTimer t;
    t.start();
    bool ativo = false;
    while (!(ativo = GerenciadorAtivo(dpy)) && t.elapsed() < 10000)
        QThread::msleep(20);
    XCloseDisplay(dpy);
    return ativo;
}

// dpy_ stays null when the display cannot be opened; Digita then types nothing.
TTecladoX::TTecladoX(const QString& display) : dpy_(XOpenDisplay(display.toLatin1().constData())) {}

TTecladoX::~TTecladoX()
{
    if (dpy_)
        XCloseDisplay(dpy_);
}

void TTecladoX::Aperta(unsigned long keysym, bool baixo)
{
    // A keysym with no key in the server's keymap gives code 0 and is skipped without an event.
    const KeyCode codigo = XKeysymToKeycode(dpy_, keysym);
    if (codigo)
        XTestFakeKeyEvent(dpy_, codigo, baixo ? True : False, CurrentTime);
}

void TTecladoX::Digita(const std::vector<TTeclaX>& teclas)
{
    if (!dpy_)
        return;
    for (const TTeclaX& t : teclas) {
        if (t.mod & Qt::ShiftModifier)
            Aperta(XK_Shift_L, true);
        if (t.mod & Qt::ControlModifier)
            Aperta(XK_Control_L, true);
        if (t.mod & Qt::AltModifier)
            Aperta(XK_Alt_L, true);
        Aperta(t.keysym, true);
        Aperta(t.keysym, false);
        if (t.mod & Qt::AltModifier)
            Aperta(XK_Alt_L, false);
        if (t.mod & Qt::ControlModifier)
            Aperta(XK_Control_L, false);
        if (t.mod & Qt::ShiftModifier)
            Aperta(XK_Shift_L, false);
    }
    // Returns only after the server has processed every fake event. The program may still be busy
    // and read them later.
    XSync(dpy_, False);
}

std::vector<TTeclaX> TeclasDoTexto(const QString& texto)
{
    std::vector<TTeclaX> out;
    for (QChar c : texto) {
        // For example, 'C' becomes XK_a + 2, which is XK_c, held with Shift.
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            out.push_back({static_cast<unsigned long>(XK_a + (u - 'A')), Qt::ShiftModifier});
        else if (u == ' ')
            out.push_back({XK_space, Qt::NoModifier});
        else if (u == ',')
            out.push_back({XK_comma, Qt::NoModifier});
        else if (u == '-')
            out.push_back({XK_minus, Qt::NoModifier});
        else if (u == '/')
            out.push_back({XK_slash, Qt::NoModifier});
        else if (u == '.')
            out.push_back({XK_period, Qt::NoModifier});
        else
            out.push_back({u, Qt::NoModifier});  // lower-case letters and digits are their own keysyms
    }
    return out;
}

}  // namespace kvd_teste
