#pragma once
// The page of the yearly no-adjustment communication: the year chosen in the
// period list and the contracts of the operator's plans that had no price
// adjustment in it. The list is edited in memory through the contract window
// and replaces the year's stored rows when the page saves.
#include "app/ModeloQuadroCadastro.h"

#include <QString>
#include <functional>
#include <vector>

class QPushButton;
class TExtStringGrid;
class TStringGrid;

class TfraContratoColetivoSem : public TfraModeloQuadroCadastro {
    Q_OBJECT
public:
    enum Coluna { colPlano = 1, colRegistro = 2, colModalidade = 3, colContrato = 4, colBeneficiarios = 5 };

    explicit TfraContratoColetivoSem(QWidget* parent = nullptr);
    ~TfraContratoColetivoSem() override;

    TExtStringGrid* stgContrato = nullptr;
    TStringGrid* stgContrato2 = nullptr;  // lies under the list and takes no part
    QPushButton* btnAdicionaContrato = nullptr;
    QPushButton* btnExcluiContrato = nullptr;
    QPushButton* btnEditaContrato = nullptr;

    void CarregaQuadro() override;
    void GravaQuadro() override;
    void IncluiPeriodo() override;
    void CarregaPeriodos() override;
    void SelecionaPeriodo() override;
    void EditaPeriodo() override;
    void Desfaz() override;
    void btnDesfazClick(QObject* Sender) override;

    void btnAdicionaContratoClick();
    void btnExcluiContratoClick();
    void btnEditaContratoClick();

    // The SEQ_PLANO of the contract shown in a grid row (0 for none).
    int SeqPlanoLinha(int linha) const;
    void SetSeqPlanoLinha(int linha, int plano);
    bool EditandoAno() const { return editandoAno_; }
    bool Editavel() const { return editavel_; }

    // The contract window (TfrmDadosSemReajuste.Executa); tests replace it.
    std::function<bool(int& SeqPlano, QString& NomePlano, QString& Contrato, int& Patrocinio, int& Beneficiarios,
                       QString& RegistroPlano)>
        ExecutaDados;

private:
    static QString CodigoOperadora();
    void HabilitaEdicao(bool editavel);
    // The period group after the year list changed.
    void HabilitaPeriodos();
    void LimpaGrade();
    // Row count kept one past the given row, so an empty row always follows.
    void GaranteLinha(int linha);
    void MostraLinha(int linha, int plano, const QString& nome, const QString& registro, int patrocinio,
                     const QString& contrato, int beneficiarios);
    // The first row from 1 whose plan is empty.
    int PrimeiraLinhaVazia() const;
    // Whether a row above the given one, other than the excepted row, holds
    // the contract of that plan; says so in a message box.
    bool Duplicado(int ate, int exceto, int plano, const QString& nome, const QString& registro,
                   const QString& contrato);
    bool ExecutaJanela(int& plano, QString& nome, QString& contrato, int& patrocinio, int& beneficiarios,
                       QString& registro);
    // The year of the latest no-adjustment year stored (0 when none).
    int UltimoAnoGravado();

    std::vector<int> seqPlanoLinha_;
    bool editandoAno_ = false;
    bool editavel_ = false;
    // The list differs from what was loaded: an emptied list must still be written.
    bool modificado_ = false;
};
