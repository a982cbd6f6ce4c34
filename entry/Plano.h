#pragma once
// The plan window: registers a plan of the current operator, or changes the
// name and registration number of the current plan of the data module's plan
// list (dmKWS->qryPlano), which is read again after every save.
#include "platform/ui/Form.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TMaskEdit;

class TfrmPlano : public TForm {
    Q_OBJECT
public:
    explicit TfrmPlano(QWidget* parent = nullptr);
    ~TfrmPlano() override;

    QLabel* lblPlano = nullptr;
    QLineEdit* edtPlano = nullptr;
    QLabel* lblRegistro = nullptr;
    TMaskEdit* medRegistro = nullptr;  // the nine digits only
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // Mode 0 registers a new plan; mode 1 edits the current plan of
    // qryPlano. Runs the window modally: mrOk after a save.
    int Execute(int modo);

    int Modo() const { return modo_; }
    // SEQ_PLANO of the plan being edited.
    int SeqPlanoAtual() const { return seqPlanoAtual_; }
    // SEQ_PLANO of the plan written by the last save (the plan list is left
    // on it), -1 before any save.
    int SeqPlanoGravado() const { return seqPlanoGravado_; }

    // True when another plan of the operator already has this registration
    // (plans without registration, "999999999": this name, in whatever case).
    bool PlanoExistente(const QString& nome, const QString& registro);

    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

private:
    void Grava(const QString& nome, const QString& registro);

    int modo_ = 0;
    int seqPlanoAtual_ = -1;
    int seqPlanoGravado_ = -1;
};
