#pragma once
// Keys typed faster than the program takes them. A window system queues a
// typist's keys as they come and hands each, when its turn comes, to whatever
// has the focus then; anything the program queues for itself while handling a
// key comes after every key already waiting. `Envia` reproduces that: every
// key is queued where the window system queues a keyboard's, addressed to
// the window that has the keyboard, before any is processed, and the program
// takes them in turn through the same entry as real keys. `UmaAUma` delivers the same
// keys with the program left to settle between each, as a user who waits.
// A test compares the two.
#include <QKeySequence>
#include <QString>
#include <Qt>
#include <vector>

class QWidget;
class QWindow;

namespace kvd_teste {

class TRajadaTeclas {
public:
    TRajadaTeclas& Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier);
    TRajadaTeclas& Tecla(Qt::Key tecla, int vezes);
    // Each character as the key that types it (letters, digits, punctuation).
    TRajadaTeclas& Texto(const QString& texto);

    // All keys queued at once, then processed until none waits. `janela`:
    // the window the window system addresses them to (by default the one
    // with the keyboard now).
    void Envia(QWindow* janela = nullptr) const;
    // One key at a time; after each the posted events, and timers due within
    // `esperaMs`, are processed.
    void UmaAUma(int esperaMs = 0) const;

    int Quantas() const { return static_cast<int>(teclas_.size()); }

private:
    struct TTecla {
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        QString texto;
    };
    std::vector<TTecla> teclas_;
};

// Where a key typed now would go: the open pop-up's focus, else the focus
// widget, else the active window.
QWidget* DestinoDaTecla();

}  // namespace kvd_teste
