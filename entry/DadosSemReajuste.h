#pragma once
// The window in which one contract of a no-adjustment year is chosen: its
// plan (which may be registered or renamed here), its contract (likewise),
// the modality and the number of beneficiaries. It touches the database only
// through the plan and contract windows; the page keeps the list.
#include "platform/ui/Form.h"

#include <QString>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCurrencyEdit;

class TfrmDadosSemReajuste : public TForm {
    Q_OBJECT
public:
    explicit TfrmDadosSemReajuste(QWidget* parent = nullptr);
    ~TfrmDadosSemReajuste() override;

    QLabel* lblPlano = nullptr;
    QComboBox* dblPlano = nullptr;            // SEQ_PLANO as item data, NM_PLANO shown
    QToolButton* btnAdicionaPlano = nullptr;
    QToolButton* btnEditaPlano = nullptr;
    QLabel* lblRegistro = nullptr;
    QLineEdit* dbeRegistro = nullptr;         // NR_REG_PLANO of the chosen plan, disabled
    QLabel* lblContrato = nullptr;
    QComboBox* dblContrato = nullptr;         // NR_CONTRATO of the plan's contracts
    QToolButton* btnIncluiContrato = nullptr;
    QToolButton* btnAlteraContrato = nullptr;
    QGroupBox* rdgCondicao = nullptr;
    QRadioButton* rbComPatrocinio = nullptr;  // index 0
    QRadioButton* rbSemPatrocinio = nullptr;  // index 1
    QLabel* lblBenef = nullptr;
    TCurrencyEdit* cedNumBenef = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    // Fills the window from the values, runs it modally and, when the user
    // confirmed, writes the chosen values back: modality 2 (with sponsor) or
    // 3 (without).
    bool Executa(int& SeqPlano, QString& NomePlano, QString& Contrato, int& Patrocinio, int& Beneficiarios,
                 QString& RegistroPlano);

    // Index of the chosen modality, -1 when none.
    int IndiceCondicao() const;
    void SetIndiceCondicao(int indice);

    void dblPlanoClick();
    void btnAdicionaPlanoClick();
    void btnEditaPlanoClick();
    void btnIncluiContratoClick();
    void btnAlteraContratoClick();
    void btnConfirmaClick();
    void btnCancelaClick();

    // The plan and contract windows, in mode 0 (new) or 1 (edit); return true
    // after a save. Tests replace them.
    std::function<bool(int modo)> AbrePlano;
    std::function<bool(int modo, QString& contrato)> AbreContrato;

private:
    void PreenchePlanos(int seqPlano);
    void PreencheContratos(const QString& contrato);
    void MostraDadosPlano(bool visivel);
    // Puts the data module's plan list on the chosen plan (the plan and
    // contract windows work on its current row).
    bool PosicionaPlano();
    int SeqPlanoEscolhido() const;
};
