#pragma once
// The import window of a no-adjustment list. The reading and the store are
// TLeitorSemReajuste's (no window): the window asks before it reads, shows the
// reader's messages (unlike the communication import it stops at the first
// problem and keeps no error list) and refreshes the program's data after.
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class TFilenameEdit;

class TfrmImportaSemReajuste : public TForm {
    Q_OBJECT
public:
    // The window works on the program's data module (dmKWS).
    explicit TfrmImportaSemReajuste(QWidget* parent = nullptr);
    ~TfrmImportaSemReajuste() override;

    QLabel* Label1;
    TFilenameEdit* fnArqComunicado;
    QPushButton* btnCria;
    QPushButton* btnCancela;

    void FormActivate();
    void fnArqComunicadoChange();
    void btnCriaClick();
};
