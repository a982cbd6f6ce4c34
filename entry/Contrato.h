#pragma once
// The contract window: registers a contract of the current plan of the data
// module's plan list (dmKWS->qryPlano), or renames the current contract of its
// contract list (dmKWS->qryContrato). A contract already used by adjustment
// rows is renamed in every one of them, after the user agrees; the
// communications that hold it must then be sent again.
#include "platform/ui/Form.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmContrato : public TForm {
    Q_OBJECT
public:
    explicit TfrmContrato(QWidget* parent = nullptr);
    ~TfrmContrato() override;

    QLabel* lblPlano = nullptr;
    QLineEdit* dbPlano = nullptr;  // NM_PLANO of the current plan, read only
    QLabel* lblContrato = nullptr;
    QLineEdit* edtContrato = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // Mode 0 registers a new contract; mode 1 renames the current contract of
    // qryContrato. Runs the window modally: mrOk after a save.
    int Execute(int modo);

    int Modo() const { return modo_; }
    // The contract number before the edit ("" for a new contract).
    const QString& ContratoAnterior() const { return contratoAnterior_; }

    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

private:
    // Shows the plan of the plan list's current row.
    void MostraPlano();
    // Number of adjustment rows of the plan that hold the contract.
    int QuantidadeReajustes(int plano, const QString& operadora, const QString& contrato);
    bool ContratoExiste(int plano, const QString& operadora, const QString& contrato);
    // Writes the rename of a contract used by adjustment rows.
    void RenomeiaEmCascata(int plano, const QString& operadora, const QString& novo);

    int modo_ = 0;
    QString contratoAnterior_;
    // The plan and operator of the contract being renamed.
    int planoAnterior_ = 0;
    QString operadoraAnterior_;
};
