#pragma once
// The hour-glass of long work and the frozen drawing of a window while it runs.
#include <QPointer>
#include <QWidget>

// Shows (true) or removes (false) the application's wait cursor. Calls need not be
// paired: turning it on twice and off once leaves the ordinary cursor.
void SetBusyCursor(bool busy);
bool IsBusyCursor();

// Freezes the drawing of the active window (true) or releases the frozen one
// (false). Only one window is frozen at a time: freezing another releases the first.
void FreezeActiveWindow(bool freeze);
// The window frozen by FreezeActiveWindow, if any.
QWidget* FrozenWindow();

// Busy for the guard's life; the previous state comes back also when an exception
// leaves the scope.
class BusyCursorGuard {
public:
    BusyCursorGuard();
    ~BusyCursorGuard();
    BusyCursorGuard(const BusyCursorGuard&) = delete;
    BusyCursorGuard& operator=(const BusyCursorGuard&) = delete;

private:
    bool wasBusy_;
};

// A widget that does not redraw for the guard's life (then repaints once).
class FreezeUpdates {
public:
    explicit FreezeUpdates(QWidget* widget);
    ~FreezeUpdates();
    FreezeUpdates(const FreezeUpdates&) = delete;
    FreezeUpdates& operator=(const FreezeUpdates&) = delete;

private:
    QPointer<QWidget> widget_;
    bool wasEnabled_ = true;
};
