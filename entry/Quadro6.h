#pragma once
// The contract page: for one communication (date and sequence) and one plan
// of the operator, one grid row per contract, with the technical
// justification of the current row in a memo below the grid. The main window
// shows it through Carrega (on entry) and Grava (on leave).
//
// Communications of a layout below "3.0.0" are only browsed: nothing is
// edited or saved. A transmitted communication is shown read-only until the
// user reopens it.
#include "app/ModeloQuadroCadastro.h"
#include "entry/ReajustesPlano.h"
#include "entry/RegrasContrato.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TExtStringGrid;
class TTeclasContrato;

class TfraContratoColetivo : public TfraModeloQuadroCadastro {
    Q_OBJECT
public:
    // Grid columns.
    using Coluna = RegrasContrato::Coluna;
    using enum RegrasContrato::Coluna;

    explicit TfraContratoColetivo(QWidget* parent = nullptr);
    ~TfraContratoColetivo() override;

    QLabel* Label5 = nullptr;
    QComboBox* cbsequencia = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* dblPlano = nullptr;            // the operator's plans; item data = SEQ_PLANO
    QToolButton* btnAdicionaPlano = nullptr;
    QToolButton* btnEditaPlano = nullptr;
    QLabel* lblRegistro = nullptr;
    QLineEdit* dbeRegistro = nullptr;
    TExtStringGrid* stgContrato = nullptr;
    QToolButton* btIncluiLinha = nullptr;
    QToolButton* btExcluiLinha = nullptr;
    QToolButton* btCopiaLinha = nullptr;
    QToolButton* sbtnItemDesp = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPlainTextEdit* mmJustif = nullptr;
    QPlainTextEdit* dbmmJustif = nullptr;     // invisible
    QLabel* Label1 = nullptr;                 // invisible

    // ---- frame operations ------------------------------------------------------
    void CarregaQuadro() override;
    // Saves the grid of an editable communication of the current layout. A
    // save that fails has shown its message and raises EAbort, so that the
    // page switch (or close) that asked for it does not happen.
    void GravaQuadro() override;
    void IncluiPeriodo() override;
    void CarregaPeriodos() override;
    void SelecionaPeriodo() override;
    void EditaPeriodo() override;
    void Desfaz() override;

    void ConfiguraGrade();
    void CarregaGrade();
    // False (after its message) when nothing was written.
    bool GravaGrade();
    // Drops the grid's rows and gives their memory back: the page is loaded
    // again each time it is shown.
    void PaginaDeixada() override;
    void HabilitaEdicao(bool Editavel);
    bool ComunicadoEditavel();
    void MostraJustificativa(int linha);

    // True when the row may be left: checks it in order, stops at the first
    // problem with one message box and the cursor on the offending cell.
    bool ValidaLinha(TExtStringGrid& grid, int linha);
    // The pending-row check of the commands, plan and period changes and the
    // closing of the main window: true when the page is not editing the
    // current layout, when the current row is empty, or when it passes.
    bool LinhaPendenteOk();
    // Every row with something typed, in order, with the missing-items rule
    // off; stops at the first refused row (brought up with its message).
    bool ValidaTodasLinhas();
    // The closing of the main window: the current layout's rows are checked
    // when the current row is not empty; false keeps the window open.
    bool LinhasOkParaFechar();
    // The smallest adjustment sequence no row of the grid holds.
    int ProximoSeqReajuste() const;
    void HabilitaFatorModerador(int linha);
    // Column 15 set to "N" on a row with items: asks before deleting them;
    // "No" puts column 16 back as it was. True when they were deleted.
    bool ZeraFatorModerador(int linha);

    // ---- event handlers ----------------------------------------------------------
    void dblPlanoClick();
    void cbxPeriodoChange(QObject* Sender) override;
    void btnEditaPeriodoClick(QObject* Sender) override;
    void btnDesfazClick(QObject* Sender) override;
    void btnAdicionaPlanoClick();
    void btnEditaPlanoClick();
    void mmJustifChange();
    // The franchise and co-participation items of the current row.
    void sbtnItemDespClick();

    // ---- editing of the grid's cells -----------------------------------------------
    void stgContratoGetEditMask(int ACol, int ARow, QString& Value);
    void stgContratoGetEditorType(int ACol, int ARow, int& AEditor);
    void stgContratoGetEditText(int ACol, int ARow, QString& Value);
    void stgContratoGetAlignment(int ARow, int ACol, Qt::Alignment& AAlignment);
    void stgContratoKeyPress(QChar& Key);
    void stgContratoKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void stgContratoCanEditCell(int ARow, int ACol, bool& CanEdit);
    void stgContratoColChanging(int OldCol, int NewCol, bool& Allow);
    void stgContratoCellValidate(int ACol, int ARow, QString& Value, bool& Valid);
    void stgContratoRowChanging(int OldRow, int NewRow, bool& Allow);
    void stgContratoCellChanging(int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow);
    void stgContratoCanInsertRow(bool& CanInsert);
    void stgContratoAutoInsertRow(int ARow);
    void stgContratoCanDeleteRow(bool& CanDelete);
    void stgContratoAutoDeleteRow();
    void stgContratoSelectCell(int ACol, int ARow);
    void stgContratoClickCell(int ARow, int ACol);
    void stgContratoCellsChanged();
    void stgContratoEnter();
    void stgContratoExit();
    // The justification memo: Tab (or Right at the end of the text) goes back
    // to the grid; Enter types no line break.
    void mmJustifEnter();
    void mmJustifExit();
    void mmJustifKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void mmJustifKeyPress(QChar& Key);
    // Appends a copy of the current row (its items are not copied): the
    // copy row button and the paste of a row copied with Ctrl+C.
    bool CopiaLinha(int origem);
    void btCopiaLinhaClick();

    // ---- state the main window and the new-communication steps set ---------------
    // Set each time the page is shown: the next load takes the operator's first plan.
    void SetSelecionaPrimeiroPlano(bool v) { selecionaPrimeiroPlano_ = v; }
    // After a new communication: the next load shows this sequence of DataComunicado.
    void MarcaInclusao(int sequencia)
    {
        incluindo_ = true;
        sequenciaInclusao_ = sequencia;
    }
    bool Incluindo() const { return incluindo_; }
    // The dialogs of a new communication (the date, the communication to copy
    // from); unset, the standard ones are shown.
    std::function<bool(double& data)> PedeDataInclusao;
    std::function<bool(QString& familia)> PedeOrigemInclusao;
    // The layout family ("3" or "2") of the communication last copied from.
    QString VersaoOrigem() const { return versaoOrigem_; }
    // Stands in for the plan window (mode 0 adds, 1 edits the current plan):
    // answers the SEQ_PLANO saved, -1 when nothing was. Unset, the window is shown.
    std::function<int(int modo)> AbrePlano;

    int PlanoAtual() const { return planoAtual_; }
    QString RegistroPlanoAtual() const { return registroPlanoAtual_; }
    int SequenciaAtual() const { return sequenciaAtual_; }
    // The key of dblPlano: the chosen plan's SEQ_PLANO, -1 when none.
    int ChavePlano() const;
    void SetChavePlano(int plano);
    const std::array<QString, 4>& NomesMotivo() const { return nomesMotivo_; }
    void SetRegraTabelaItens(bool v) { regraTabelaItens_ = v; }
    // The value column 16 had when its editing began.
    void SetValorColuna16(double v) { valorColuna16_ = v; }

    // The operator being handled (the data module's current operator).
    static QString CodigoOperadora();

    // Checks of a typed percentage: false (after the message) when refused.
    static bool ConfirmaPercentual(const QString& texto);
    static bool ValidaPercentualReajuste(const QString& texto);
    static bool ValidaPercentualCopart(const QString& texto);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys and moves of the grid and the memo live in a unit of their
    // own, which reads and sets the page's state as these handlers did.
    friend class TTeclasContrato;
    std::unique_ptr<TTeclasContrato> teclas_;
    // The "Zero" question of column 16 (true: keep going).
    bool ConfirmaZeroFranquia(int linha);
    // That Tab, once the key under way has been taken and before any key
    // the user typed after it.
    void TabAntesDoProximo();
    // A box of the rules, through the dialogs: true for the Yes of a question.
    static bool MostraAviso(const RegrasContrato::TAviso& aviso);
    // The same over this page: the focus and the activation come back to it.
    bool Avisa(const RegrasContrato::TAviso& aviso);
    // The row's texts as the rules read them (row 0: the headers).
    RegrasContrato::TLinha Linha(int linha) const;
    // Changes cells of a row without firing the cell checks.
    void AplicaCelulas(int linha, const std::vector<std::pair<int, QString>>& celulas);
    void FocaCelula(TExtStringGrid& grid, int coluna);
    // The justification trimmed, its caret at the end.
    void AparaJustificativa();
    // IN_TRANSMITIDO of the communication shown, looked up by its key; nullopt when it does not exist.
    std::optional<bool> TransmitidoPorChave(TDateTime data, int sequencia) const;
    bool LayoutAtual() const;
    int SequenciaDoCombo() const;
    void PreenchePlanos();
    void AtualizaRegistro();
    // A row without anything the user typed: it is neither saved nor refused.
    bool LinhaSemDados(int linha) const;
    void RestauraSelecao();
    int ExecutaPlano(int modo);

    int planoAtual_ = 0;
    QString registroPlanoAtual_;
    // NR_REG_PLANO of the plan chosen in dblPlano, without its mask.
    QString registroEscolhido_;
    bool selecionaPrimeiroPlano_ = false;
    int indiceSequenciaLembrado_ = -1;
    bool incluindo_ = false;
    int sequenciaInclusao_ = 0;
    QString versaoOrigem_ = QStringLiteral("3");
    bool colunasProntas_ = false;
    bool carregando_ = false;
    int sequenciaAtual_ = 0;
    // The plan's stored rows as the grid held them when they were loaded or
    // last saved: the key, the grid's cell version then and their sequences.
    // A save writes the rows changed since (TGridCellStore::RowChanged), so
    // leaving a plan of 100,000 rows with one edited writes that one.
    std::optional<ReajustesPlano::TGravadas> gravadas_;
    ReajustesPlano::TChave ChaveGravacao() const;
    quint64 VersaoCelulas() const;
    bool GradeIgualBanco() const;
    bool regraTabelaItens_ = true;
    bool mensagemEmAndamento_ = false;
    int linhaValidada_ = -1;
    double valorColuna16_ = 0.0;
    std::array<QString, 4> nomesMotivo_;
    // What the combos showed at the last load, to undo a refused change.
    QString textoDataLembrado_;
    int indiceSequenciaCarregado_ = -1;
};
