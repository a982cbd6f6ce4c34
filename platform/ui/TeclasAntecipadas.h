#pragma once
// Keys typed ahead, where the window system's key events come in.
//
// A typist does not wait for the program: the keys behind one that raises a
// box or a modal window are already queued in the window system, addressed
// to the window that had the keyboard when they were typed. Delivered as
// they are, such a key would be matched against the short-cuts of whatever
// window is active at that moment, then dropped because a modal box blocks
// its window, or lost because its window has just been hidden. So a key
// whose window cannot take it now (blocked by a modal window, hidden, gone,
// or not the window with the keyboard), and every key behind a held one, is
// held instead, and the held keys are given, in order and one per turn of
// the event loop, each to the window that has the keyboard when its turn
// comes: the box once it is up, whatever gets the focus once it has closed.
// One per turn lets a key that closes a box return from the box's loop, and
// the code behind it run (moving the focus, raising the next box), before
// the next key is given. When no window manager hands the keyboard on, a
// held key waits a short while and then goes to the modal window, or to the
// window that last had the keyboard. The late activation of a window that
// has already closed again leaves the keyboard where it is.
//
// The application installs one for the whole program (KvdApplication).
#include <QString>
#include <Qt>
#include <memory>

class TTeclasAntecipadas {
public:
    TTeclasAntecipadas();
    ~TTeclasAntecipadas();
    TTeclasAntecipadas(const TTeclasAntecipadas&) = delete;
    TTeclasAntecipadas& operator=(const TTeclasAntecipadas&) = delete;

    // Keys held now, waiting for a window to take them.
    int Retidas() const;
    // A key the program gives itself: it goes, like a typed one, to the
    // window with the keyboard, as soon as what runs now has returned to the
    // event loop, and before every key the user has typed and the program
    // has not yet taken.
    void Antecipa(int key, Qt::KeyboardModifiers mods, const QString& texto);
    // How long a held key waits for a window to get the keyboard before it
    // goes to the modal window or the last window that had it.
    static constexpr int kEsperaAtivacaoMs = 300;

private:
    class TImpl;
    std::unique_ptr<TImpl> d_;
};

// TTeclasAntecipadas::Antecipa of the program's application (Tab, Return and
// Escape type their text). Without one, the key goes at once to the focus.
void TeclaAntesDasDigitadas(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
