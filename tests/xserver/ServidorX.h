#pragma once
// A real X server for the tests that type through the window system: an
// Xvfb of their own on a free display, with a light window manager that
// hands the activation from window to window as a desktop does, and a
// keyboard that types through the X test extension on a connection of its
// own, so that the keys queue in the server exactly as a typist's do while
// the program is busy.
#include <QString>
#include <Qt>
#include <vector>

struct _XDisplay;

namespace kvd_teste {

class TServidorX {
public:
    // Starts the server and the window manager; Falha() tells why not.
    TServidorX();
    ~TServidorX();
    TServidorX(const TServidorX&) = delete;
    TServidorX& operator=(const TServidorX&) = delete;

    bool Pronto() const { return falha_.isEmpty(); }
    const QString& Falha() const { return falha_; }
    // ":N", for DISPLAY.
    QString Tela() const { return QStringLiteral(":%1").arg(numero_); }

private:
    bool IniciaXvfb();
    bool IniciaGerenciador();

    int numero_ = -1;
    int pidXvfb_ = -1;
    int pidGerenciador_ = -1;
    QString falha_;
};

// One key as the typist presses it: a key of the keyboard with the
// modifiers held around it.
struct TTeclaX {
    unsigned long keysym;
    Qt::KeyboardModifiers mod;
};

// Keys typed through the X test extension.
class TTecladoX {
public:
    explicit TTecladoX(const QString& display);
    ~TTecladoX();
    TTecladoX(const TTecladoX&) = delete;
    TTecladoX& operator=(const TTecladoX&) = delete;

    // Presses and releases every key, and returns once the server has taken
    // them all (queued for the program, which may be busy).
    void Digita(const std::vector<TTeclaX>& teclas);

private:
    void Aperta(unsigned long keysym, bool baixo);
    _XDisplay* dpy_ = nullptr;
};

// The keys that type `texto` (letters, digits, space and the punctuation
// the tests use; capitals with Shift).
std::vector<TTeclaX> TeclasDoTexto(const QString& texto);

}  // namespace kvd_teste
