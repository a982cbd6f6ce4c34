#pragma once
// The operator choice: a list of the registered operators by company name,
// with buttons to register a new one and to change the current one. Choosing
// an operator makes it the current row of the data module's operator table;
// the window has no cancel, it closes on the operator chosen (or the current one).
#include "platform/ui/Form.h"

#include <QString>
#include <functional>

class QComboBox;
class QPushButton;

class TfrmSelOperadora : public TForm {
    Q_OBJECT
public:
    // Receives the code and CNPJ of the current operator when the window is
    // created (the main window keeps its own copy).
    using CopiaOperadora = std::function<void(const QString& codigo, const QString& cnpj)>;

    explicit TfrmSelOperadora(QWidget* parent = nullptr, CopiaOperadora copiaOperadora = {});
    ~TfrmSelOperadora() override;

    QComboBox* dblOperadora = nullptr;  // shows NM_RAZAO_SOCIAL; the key is NR_REGS_OPER
    QPushButton* btnCria = nullptr;
    QPushButton* btnAdicionaOper = nullptr;
    QPushButton* btnEditaOper = nullptr;

    // The key of the entry shown ("" when none).
    QString KeyValue() const;
    // Reads the operator list again and shows the entry of the key.
    void SetKeyValue(const QString& codigo);

    void FormCreate(QObject* Sender);
    void btnCriaClick(QObject* Sender);
    void btnAdicionaOperClick(QObject* Sender);
    void btnEditaOperClick(QObject* Sender);
    void dblOperadoraClick(QObject* Sender);

private:
    void CarregaLista();
    QString CodigoAtual() const;

    CopiaOperadora copiaOperadora_;
};

// Runs the selection window modally; copiaOperadora receives the current
// operator when the window opens.
int ExecutaSelOperadora(QWidget* parent = nullptr, TfrmSelOperadora::CopiaOperadora copiaOperadora = {});
