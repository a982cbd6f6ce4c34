#pragma once
// The notice read before a transmission: how the computer must reach the
// agency's receiving server.
#include "platform/ui/Form.h"

class QAction;
class QPushButton;

class TfrmTutorialTransmissao : public TForm {
    Q_OBJECT
public:
    explicit TfrmTutorialTransmissao(QWidget* parent = nullptr);

    QPushButton* btnConfirma;
    QPushButton* btnCancela;
    QAction* actTransmitir;
    QAction* actCancelar;
};
