#pragma once
// Keys the user types while the grid is busy ending an edit. A validation may
// raise a message box, and until that box is up the keys typed behind the one
// that ended the edit would reach the window under it (which takes none) or
// the editor being closed. They are kept, in order, and given to the box as
// soon as it is up; those still kept when the edit has ended go, in order, to
// whatever has the focus then, before any key typed after them.
#include <QObject>
#include <QString>
#include <deque>

class QKeyEvent;
class QWidget;

class TGridTypeAhead : public QObject {
    Q_OBJECT
public:
    // owner: the grid, whose window takes the kept keys when no window is
    // active yet.
    explicit TGridTypeAhead(QWidget* owner);
    ~TGridTypeAhead() override;

    // Keys are kept from the first Begin to the matching last End, which
    // gives back what is left.
    void Begin();
    void End();
    bool Keeping() const { return depth_ > 0; }
    // A key of the user's that reached a window no longer showing (a list
    // just closed, which the window system still sends keys to): kept with
    // the others while keeping, else given at once to whatever has the focus.
    void Redirect(const QKeyEvent& k);

    class Scope {
    public:
        explicit Scope(TGridTypeAhead& t) : t_(t) { t_.Begin(); }
        ~Scope() { t_.End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TGridTypeAhead& t_;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct TKey {
        int type;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool autoRepeat;
        ushort count;
    };
    // A box (a modal window other than the owner's) is the active window.
    QWidget* BoxUp() const;
    // Where a key typed now goes: the box when it is up, else the focus,
    // else the focus the owner's window will give back when it is active.
    QWidget* Target() const;
    void GiveBack(bool toBoxOnly);
    void Keep(const QKeyEvent& k);

    QWidget* owner_;
    int depth_ = 0;
    bool installed_ = false;
    bool givingBack_ = false;
    std::deque<TKey> kept_;
};
