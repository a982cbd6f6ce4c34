#pragma once
// The window shown while the program starts: name, version and a progress bar
// that the start-up steps move.
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

class QLabel;

// Registers the pictures of the main window and its start-up windows.
void CarregaFigurasShell();

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QLabel* lblVersao;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;

    void FormCreate();
    // Closes the window once the bar has reached its end.
    void Timer1Timer();
    // Moves the bar and paints it at once (the event loop may not be running).
    void SetProgresso(int posicao);
};
