#pragma once
// The application's hint hide pause: how long a hint stays up when the mouse
// rests on a control (the platform's own pause depends on the text's length).
#include <QObject>

class THintPause : public QObject {
    Q_OBJECT
public:
    explicit THintPause(QObject* parent = nullptr) : QObject(parent) {}
    int Pause() const { return pause_; }
    void SetPause(int ms) { pause_ = ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int pause_ = -1;
};

// Sets the pause in milliseconds for every hint of the application (a negative
// value gives the platform's own back).
void SetHintHidePause(int ms);
// The pause set, or -1.
int HintHidePause();
