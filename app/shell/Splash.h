#pragma once
// The window shown while the program starts: name, version and a progress bar
// that the start-up steps move.
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

class QLabel;

// Registers the pictures of the main window and its start-up windows.
void CarregaFigurasShell();
// The program's picture shown by the splash and about windows (empty when it
// cannot be read).
QPixmap FiguraKVD();
// Program start: the GIF and icon picture classes and their clipboard formats
// join the picture container; program end: the GIF class leaves it.
void RegistraFormatosFiguras();
void RetiraFormatosFiguras();

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QLabel* lblVersao;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;

    void FormCreate();
    // Shows the window and paints it before returning. The start-up that
    // follows keeps the event loop from running for seconds, and an X server
    // with a window manager exposes the window only some events after show():
    // painted before that, the window stays black until the main window opens.
    // A window system that never exposes it costs at most two seconds.
    void MostraPintada();
    // Closes the window once the bar has reached its end.
    void Timer1Timer();
    // Moves the bar and paints it at once (the event loop may not be running).
    void SetProgresso(int posicao);
};
