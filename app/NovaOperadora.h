#pragma once
// The operator window: registers a new operator, or changes the name and CNPJ
// of the current one. The current operator is the current row of the data
// module's operator table, which is reopened and repositioned after every save.
#include "platform/ui/Form.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TMaskEdit;

class TfrmNovaOperadora : public TForm {
    Q_OBJECT
public:
    explicit TfrmNovaOperadora(QWidget* parent = nullptr);
    ~TfrmNovaOperadora() override;

    TMaskEdit* medCodOper = nullptr;   // the digits only
    QLineEdit* edRazao = nullptr;
    TMaskEdit* medCNPJ = nullptr;      // the digits only
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;
    // Kept for the layout of the database; never shown.
    QLabel* lblTpComerc = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtEmail = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RBSim = nullptr;
    QRadioButton* RBNao = nullptr;

    // modoEdicao false registers a new operator; true edits the current one
    // (its code shown and locked). Runs the window modally and returns mrOk
    // after a save, mrCancel after a cancel.
    int Show(bool modoEdicao);
    using TForm::Show;

    bool ModoEdicao() const { return modoEdicao_; }
    // True when an operator has the code or the typed CNPJ; its company name
    // is then kept in RazaoSocialExistente.
    bool ExisteOperadora(const QString& codigo);
    const QString& RazaoSocialExistente() const { return razaoExistente_; }

    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);

private:
    void Preenche();
    void Grava(const QString& codigo, const QString& razao, const QString& cnpj);

    bool modoEdicao_ = false;
    QString razaoExistente_;
};

// Creates the operator window for one modal run of Show(modoEdicao) and frees
// it; mrOk after a save.
int ExecutaNovaOperadora(QWidget* parent = nullptr, bool modoEdicao = false);
