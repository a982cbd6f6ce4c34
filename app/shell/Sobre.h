/*
 * Declares the about dialog, whose version label FormCreate fills in.
 */
#pragma once
// The about window.
#include <QDialog>

class QLabel;

class TfrmSobre : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* parent = nullptr);
    QLabel* lblVersao;
    void FormCreate();
};
