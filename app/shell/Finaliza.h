#pragma once
// The small window shown while the program closes.
#include <QDialog>

class QProgressBar;

class TfrmFinaliza : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFinaliza(QWidget* parent = nullptr);
    QProgressBar* gagFinaliza;

    // Shows the window and fills the gauge in steps of the given pause.
    void Executa(int pausaMs);
};
