/*
 * Builds and runs the page that lists the contracts stored without a price adjustment for one year
 * of the current operator. The grid shows one contract per row, from row 1 down to the first row
 * whose plan cell is empty. seqPlanoLinha_ runs parallel to the grid, indexed by grid row, and
 * holds each row's SEQ_PLANO, which the grid does not show. CarregaQuadro refills the year list
 * and the grid from the data module. The add, edit and delete buttons change only the grid and set
 * modificado_. GravaQuadro collects the filled rows and passes them, with editandoAno_, to
 * ComunicadoSemReajuste::GravaContratos; both flags are cleared after a load or a successful save.
 */
#include "entry/ContratoColetivoSem.h"

#include "app/ComunicadoSemReajuste.h"
#include "app/udmKWS.h"
#include "entry/DadosSemReajuste.h"
#include "grid/ExtGrid.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridStringGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kComPatrocinador = QStringLiteral("Com patrocinador");
const QString kSemPatrocinador = QStringLiteral("Sem patrocinador");

}  // namespace

TfraContratoColetivoSem::TfraContratoColetivoSem(QWidget* parent) : TfraModeloQuadroCadastro(parent)
{
    setObjectName(QStringLiteral("fraContrColetivoSem"));
    SetTitulo(QStringLiteral("Contrato Coletivo Sem Reajuste"));
    gbxPeriodo->setTitle(QStringLiteral("Ano:"));
    cbxPeriodo->setToolTip(QStringLiteral("Selecione a data de Reajuste"));
    cbxPeriodo->setMinimumWidth(80);
    btnIncluiPeriodo->setToolTip(QStringLiteral("Incluir nova data"));
    btnEditaPeriodo->setToolTip(QStringLiteral("Abre o ano para alteração"));

    // Shared layout for both grids. Column 0 is a narrow fixed column with no title, and columns 1
    // to 5 match the Coluna values.
    auto grade = [](TStringGrid* g) {
        g->SetColCount(6);
        g->SetRowCount(2);
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        g->SetDefaultRowHeight(18);
        const int larguras[] = {10, 204, 80, 126, 96, 60};
        for (int c = 0; c < 6; ++c)
            g->SetColWidths(c, larguras[c]);
        const char* titulos[] = {"", "Plano", "Nº Reg. Plano", "Modalidade Contratação", "Contrato / Apólice",
                                 "Nº Benef."};
        for (int c = 1; c < 6; ++c)
            g->SetCells(c, 0, QString::fromUtf8(titulos[c]));
    };

    stgContrato2 = new TStringGrid(this);
    stgContrato2->setObjectName(QStringLiteral("stgContrato2"));
    stgContrato2->setToolTip(QStringLiteral("Contratos com reajuste na data do comunicado"));
    grade(stgContrato2);
    stgContrato2->setVisible(false);

    stgContrato = new TExtStringGrid(this);
    stgContrato->setObjectName(QStringLiteral("stgContrato"));
    grade(stgContrato);
    stgContrato->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    stgContrato->SetDefaultDrawing(false);
    // Tahoma at the program's size (a family alone would be 12 points).
    QFont fonte = stgContrato->font();
    fonte.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
    stgContrato->setFont(fonte);
    stgContrato->SetSortFull(true);
    stgContrato->SetScrollWidth(16);
    stgContrato->SetSortAutoFormat(true);
    stgContrato->MouseActions().SetDirectEdit(true);
    stgContrato->Navigation().SetAllowInsertRow(true);
    stgContrato->Navigation().SetInsertPosition(pInsertBefore);
    // The list ends at its first empty row: an empty row put among the
    // contracts would leave those below it out of the next save.
    stgContrato->OnCanInsertRow = [this](QObject*, int linha, bool& pode) {
        // Example: with rows 1 to 3 filled, PrimeiraLinhaVazia gives 4. An insert at row 2 is
        // refused, while one at row 4 or below is allowed.
        if (linha < PrimeiraLinhaVazia())
            pode = false;
    };
    // A row the grid inserts takes no plan; the rows below keep theirs.
    stgContrato->OnAutoInsertRow = [this](QObject*, int linha) {
        // Keeps the plan numbers aligned with the rows. With a vector of [0,5,7], an insert at row
        // 3 gives [0,5,7,0]. A row beyond the vector's end is skipped here, because
        // SetSeqPlanoLinha grows the vector when that row is written.
        if (linha >= 0 && linha <= int(seqPlanoLinha_.size()))
            seqPlanoLinha_.insert(seqPlanoLinha_.begin() + linha, 0);
    };
    Corpo()->addWidget(stgContrato, 1);

    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(texto);
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    btnAdicionaContrato = botao("btnAdicionaContrato", QStringLiteral("Incluir reajuste"));
    btnExcluiContrato = botao("btnExcluiContrato", QStringLiteral("Excluir reajuste"));
    btnEditaContrato = botao("btnEditaContrato", QStringLiteral("Alterar reajuste"));
    botoes->addStretch(1);
    Corpo()->addLayout(botoes);

    connect(btnAdicionaContrato, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnAdicionaContratoClick(); }); });
    connect(btnExcluiContrato, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnExcluiContratoClick(); }); });
    connect(btnEditaContrato, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnEditaContratoClick(); }); });

    // The page starts locked until a year is opened.
    HabilitaEdicao(false);
}

TfraContratoColetivoSem::~TfraContratoColetivoSem() = default;

QString TfraContratoColetivoSem::CodigoOperadora()
{
    // An empty code when the data module is missing or the operator table is closed or empty.
    // GravaQuadro writes nothing in that case.
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

int TfraContratoColetivoSem::SeqPlanoLinha(int linha) const
{
    // Rows outside the vector give 0 instead of failing. Index 0 belongs to the header row and is
    // never given a plan.
    return linha >= 0 && linha < int(seqPlanoLinha_.size()) ? seqPlanoLinha_[size_t(linha)] : 0;
}

void TfraContratoColetivoSem::SetSeqPlanoLinha(int linha, int plano)
{
    if (linha < 0)
        return;
    // Grows with the list: no row count is refused.
    if (linha >= int(seqPlanoLinha_.size()))
        seqPlanoLinha_.resize(size_t(linha) + 1, 0);
    seqPlanoLinha_[size_t(linha)] = plano;
}

void TfraContratoColetivoSem::HabilitaEdicao(bool editavel)
{
    editavel_ = editavel;
    // Reopening the year is offered only while the list is locked, and the editing buttons only
    // while it is open.
    btnEditaPeriodo->setEnabled(!editavel);
    for (QWidget* w : std::initializer_list<QWidget*>{btnDesfaz, btnAdicionaContrato, btnExcluiContrato,
                                                      btnEditaContrato})
        w->setEnabled(editavel);
    // The grid's background tells whether the list can be edited.
    stgContrato->SetColor(palette().color(editavel ? QPalette::Base : QPalette::Button));
}

void TfraContratoColetivoSem::HabilitaPeriodos()
{
    // Only the include button reaches the first year of an operator: with the
    // whole group disabled a new operator could never start a list. Without a
    // year there is nothing to choose or reopen either.
    const bool temAno = cbxPeriodo->count() > 0;
    gbxPeriodo->setEnabled(true);
    cbxPeriodo->setEnabled(temAno);
    if (!temAno)
        btnEditaPeriodo->setEnabled(false);
}

void TfraContratoColetivoSem::LimpaGrade()
{
    // Clears every cell of every data row, column 0 included, then leaves only the header and one
    // empty row. The plan numbers go with them.
    for (int r = 1; r < stgContrato->RowCount(); ++r)
        for (int c = 0; c < stgContrato->ColCount(); ++c)
            stgContrato->SetCells(c, r, QString());
    stgContrato->SetRowCount(2);
    seqPlanoLinha_.clear();
}

void TfraContratoColetivoSem::GaranteLinha(int linha)
{
    // Example: with RowCount 3 (rows 0 to 2) and row 2 asked for, the count becomes 4, so row 3
    // stays as the empty row.
    if (linha + 1 >= stgContrato->RowCount())
        stgContrato->SetRowCount(linha + 2);
}

int TfraContratoColetivoSem::PrimeiraLinhaVazia() const
{
    int r = 1;
    // When no row is empty, the result is RowCount, a row that does not exist yet; callers that
    // write to it call GaranteLinha first.
    while (r < stgContrato->RowCount() && !stgContrato->Cells(colPlano, r).isEmpty())
        ++r;
    return r;
}

void TfraContratoColetivoSem::MostraLinha(int linha, int plano, const QString& nome, const QString& registro,
                                          int patrocinio, const QString& contrato, int beneficiarios)
{
    GaranteLinha(linha);
    SetSeqPlanoLinha(linha, plano);
    stgContrato->SetCells(colPlano, linha, nome);
    stgContrato->SetCells(colRegistro, linha, registro);
    // Only 2 is shown as with sponsor. The text is read back as 2 or 3, so any other code returns
    // as 3 on edit and save.
    stgContrato->SetCells(colModalidade, linha, patrocinio == 2 ? kComPatrocinador : kSemPatrocinador);
    stgContrato->SetCells(colContrato, linha, contrato);
    // The number is padded to width nine, which is why edit and save trim the cell before
    // converting it.
    stgContrato->SetCells(colBeneficiarios, linha, Format(QStringLiteral("%9d"), {beneficiarios}));
}

// ---- periods ------------------------------------------------------------------------------

int TfraContratoColetivoSem::UltimoAnoGravado()
{
    return ComunicadoSemReajuste::UltimoAno(*dmKWS);
}

void TfraContratoColetivoSem::CarregaPeriodos()
{
    const std::vector<ComunicadoSemReajuste::TAno> anos = ComunicadoSemReajuste::AbreAnos(*dmKWS, CodigoOperadora());
    // Keeps the combo's change signals quiet while it is cleared, refilled and set, up to the end
    // of this method.
    const QSignalBlocker bloqueio(cbxPeriodo);
    cbxPeriodo->clear();
    for (const ComunicadoSemReajuste::TAno& ano : anos)
        cbxPeriodo->addItem(QString::number(ComunicadoSemReajuste::Ano(ano.data)), ano.data);
    const int escolhido = ComunicadoSemReajuste::AnoEscolhido(anos, DataSemReajuste);
    // The year shown is the year worked on: another operator's later year
    // would have the list read and written under a year this operator does
    // not have.
    if (escolhido >= 0)
        DataSemReajuste = anos[size_t(escolhido)].data;
    const bool transmitido = escolhido >= 0 && anos[size_t(escolhido)].transmitido;
    // A negative index leaves the combo with no selection. Loading and saving both skip their work
    // in that state.
    cbxPeriodo->setCurrentIndex(escolhido);
    // The page opens on a year in the state its transmission gives it.
    HabilitaEdicao(escolhido >= 0 && DataSemReajuste > 0 && !transmitido);
}

void TfraContratoColetivoSem::SelecionaPeriodo()
{
    const int i = cbxPeriodo->currentIndex();
    if (i < 0)
        return;
    // The year's date comes from the entry's data. Its transmitted flag is looked up by the date
    // as ISO text, and when the query is closed or has no such row the year is taken as not
    // transmitted and stays editable.
    DataSemReajuste = cbxPeriodo->itemData(i).toDouble();
    TQuery* q = dmKWS->qrySelPeriodoSemReajuste;
    bool transmitido = false;
    if (q->Active() && q->Locate(QStringLiteral("DT_INIC_VIGN"), DateToIso(DataSemReajuste)))
        transmitido = q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).AsBoolean();
    HabilitaEdicao(!transmitido);
}

void TfraContratoColetivoSem::EditaPeriodo()
{
    // Reopening needs a chosen year. editandoAno_ is passed to GravaContratos at the next save and
    // also makes that save run when the list is empty.
    if (DataSemReajuste > 0 && cbxPeriodo->currentIndex() >= 0) {
        HabilitaEdicao(true);
        editandoAno_ = true;
    }
}

void TfraContratoColetivoSem::IncluiPeriodo()
{
    int ano = UltimoAnoGravado();
    // With no year stored, the first year offered is 2001; otherwise it is the latest year plus
    // one.
    if (ano <= 0)
        ano = 2000;
    const int novo = ano + 1;
    if (MessageDlg(QStringLiteral("Confirma a inclusão do ano de %1 ?").arg(novo), mtConfirmation, {mbYes, mbNo}) !=
        mrYes)
        return;

    // The list is written under the year still selected before the new year exists, so pending
    // edits are not lost when the page reloads below.
    GravaQuadro();

    const QString codigo = CodigoOperadora();
    try {
        // If the year cannot be created, the method stops after the message; the year list and the
        // grid stay as they were.
        ComunicadoSemReajuste::IncluiAno(*dmKWS, codigo, novo);
    } catch (const Exception&) {
        MessageDlg(QStringLiteral("Operação não realizada!"), mtError, {mbOK});
        return;
    }
    dmKWS->ObtemUltimaVigencia(codigo);
    UltimoAnoGravado();

    // The new year is the one the user goes on with.
    DataSemReajuste = EncodeDate(novo, 1, 1);
    CarregaPeriodos();
    CarregaQuadro();
    cbxPeriodo->setCurrentIndex(cbxPeriodo->findText(QString::number(novo)));
    HabilitaPeriodos();
}

// ---- loading and saving -----------------------------------------------------------------------

void TfraContratoColetivoSem::CarregaQuadro()
{
    SetTitulo(QStringLiteral("Contrato Coletivo Sem Reajuste"));
    // The operator table is refreshed before its code is read, and the years and plans loaded next
    // belong to that code.
    dmKWS->AtualizaTabelaOperadora();
    const QString codigo = CodigoOperadora();
    CarregaPeriodos();
    dmKWS->AbrePlanosOperadora(codigo);

    LimpaGrade();
    // Rows are filled only when a year is chosen. They are written from row 1 in the query's
    // order, each through MostraLinha so the grid grows as needed.
    if (DataSemReajuste > 0 && cbxPeriodo->currentIndex() >= 0) {
        dmKWS->AbreSemReajustesAno(codigo, DataSemReajuste);
        TQuery* q = dmKWS->qrySemReajContr;
        int linha = 1;
        for (q->First(); !q->Eof(); q->Next(), ++linha)
            MostraLinha(linha, q->FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger(),
                        q->FieldByName(QStringLiteral("NM_PLANO")).AsString(),
                        q->FieldByName(QStringLiteral("NR_REG_PLANO")).AsString(),
                        q->FieldByName(QStringLiteral("IN_PATR")).AsInteger(),
                        q->FieldByName(QStringLiteral("NR_CONTRATO")).AsString(),
                        q->FieldByName(QStringLiteral("NR_BENE")).AsInteger());
    }
    HabilitaPeriodos();
    // The flags are cleared because the grid now matches what was stored.
    stgContrato->SetRow(1);
    editandoAno_ = false;
    modificado_ = false;
}

void TfraContratoColetivoSem::GravaQuadro()
{
    // Nothing is written without a chosen year, since the rows are stored under DataSemReajuste.
    if (!(DataSemReajuste > 0) || !dmKWS || cbxPeriodo->currentIndex() < 0)
        return;
    // An emptied list is written too, or its contracts would come back.
    if (stgContrato->Cells(colPlano, 1).isEmpty() && !modificado_ && !editandoAno_)
        return;
    const QString codigo = CodigoOperadora();
    if (codigo.isEmpty())
        return;
    std::vector<ComunicadoSemReajuste::TContrato> contratos;
    try {
        // Collection stops at the first empty plan cell. The beneficiary cell is trimmed before
        // conversion, and the modality text goes back to code 2 or 3.
        for (int r = 1; r < stgContrato->RowCount() && !stgContrato->Cells(colPlano, r).isEmpty(); ++r)
            contratos.push_back({SeqPlanoLinha(r), stgContrato->Cells(colContrato, r),
                                 StrToInt(Trim(stgContrato->Cells(colBeneficiarios, r))),
                                 stgContrato->Cells(colModalidade, r) == kComPatrocinador ? 2 : 3});
        ComunicadoSemReajuste::GravaContratos(*dmKWS, codigo, DataSemReajuste, contratos, editandoAno_);
    } catch (const Exception&) {
        MessageDlg(QStringLiteral("Operação não realizada!"), mtError, {mbOK});
        return;
    }
    editandoAno_ = false;
    modificado_ = false;
}

void TfraContratoColetivoSem::Desfaz()
{
    CarregaQuadro();
}

void TfraContratoColetivoSem::btnDesfazClick(QObject*)
{
    Desfaz();
}

// ---- the list ---------------------------------------------------------------------------------

bool TfraContratoColetivoSem::ExecutaJanela(int& plano, QString& nome, QString& contrato, int& patrocinio,
                                            int& beneficiarios, QString& registro)
{
    // A replacement set in ExecutaDados is called instead of the dialog. Both return through the
    // same reference parameters.
    if (ExecutaDados)
        return ExecutaDados(plano, nome, contrato, patrocinio, beneficiarios, registro);
    TfrmDadosSemReajuste frm(this);
    return frm.Executa(plano, nome, contrato, patrocinio, beneficiarios, registro);
}

bool TfraContratoColetivoSem::Duplicado(int ate, int exceto, int plano, const QString& nome, const QString& registro,
                                        const QString& contrato)
{
    // Only rows above ate are checked, and only those with the same contract number. The excepted
    // row is skipped so that an edited row is not matched against itself.
    for (int r = 1; r < ate; ++r) {
        if (r == exceto || stgContrato->Cells(colContrato, r) != contrato)
            continue;
        // The plan's number also tells a plan renamed in the contract window
        // since the row was shown, whose row still carries the old name.
        const bool mesmoPlano = (plano > 0 && SeqPlanoLinha(r) == plano) ||
                                (stgContrato->Cells(colPlano, r) == nome && stgContrato->Cells(colRegistro, r) == registro);
        if (mesmoPlano) {
            MessageDlg(QStringLiteral("Contrato %1 pertencente ao plano %2\rjá cadastrado neste comunicado!")
                           .arg(contrato, nome),
                       mtError, {mbOK});
            return true;
        }
    }
    return false;
}

void TfraContratoColetivoSem::btnAdicionaContratoClick()
{
    // The target is the first empty row. GaranteLinha makes sure it exists with an empty row after
    // it; if the dialog is cancelled, both rows stay empty.
    const int alvo = PrimeiraLinhaVazia();
    GaranteLinha(alvo);
    int plano = 0;
    int patrocinio = 0;
    int beneficiarios = 0;
    QString nome;
    QString contrato;
    QString registro;
    if (!ExecutaJanela(plano, nome, contrato, patrocinio, beneficiarios, registro))
        return;
    // For an added row, every filled row is above the target and is checked.
    if (Duplicado(alvo, alvo, plano, nome, registro, contrato))
        return;
    MostraLinha(alvo, plano, nome, registro, patrocinio, contrato, beneficiarios);
    stgContrato->SetRow(alvo);
    modificado_ = true;
}

void TfraContratoColetivoSem::btnEditaContratoClick()
{
    const int r = stgContrato->Row();
    if (r < 1 || stgContrato->Cells(colPlano, r).isEmpty())
        return;
    int plano = SeqPlanoLinha(r);
    QString nome = stgContrato->Cells(colPlano, r);
    QString registro = stgContrato->Cells(colRegistro, r);
    QString contrato = stgContrato->Cells(colContrato, r);
    // The shown texts are turned back into the dialog's inputs, and a beneficiary cell that cannot
    // be converted starts at 0.
    int patrocinio = stgContrato->Cells(colModalidade, r) == kComPatrocinador ? 2 : 3;
    int beneficiarios = StrToIntDef(Trim(stgContrato->Cells(colBeneficiarios, r)), 0);
    if (!ExecutaJanela(plano, nome, contrato, patrocinio, beneficiarios, registro))
        return;
    // A row changed into another row's contract would list that contract
    // twice: the year's table has no key to refuse it and the file would
    // carry both lines.
    if (Duplicado(PrimeiraLinhaVazia(), r, plano, nome, registro, contrato))
        return;
    MostraLinha(r, plano, nome, registro, patrocinio, contrato, beneficiarios);
    modificado_ = true;
}

void TfraContratoColetivoSem::btnExcluiContratoClick()
{
    const int atual = stgContrato->Row();
    if (atual < 1 || stgContrato->Cells(colPlano, atual).isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Confirma exclusão da apólice/contrato %1 do comunicado ?")
                       .arg(stgContrato->Cells(colContrato, atual)),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Every row from the deleted one down moves up one, and the last row is emptied; the row count
    // stays the same. Example: rows 1 to 3 filled with RowCount 5, deleting row 2 leaves rows 1
    // and 2 filled and row 3 empty.
    const int ultima = stgContrato->RowCount() - 1;
    for (int r = atual; r < ultima; ++r) {
        // Only columns 1 to 5 move, and the plan numbers move with them.
        for (int c = colPlano; c <= colBeneficiarios; ++c)
            stgContrato->SetCells(c, r, stgContrato->Cells(c, r + 1));
        SetSeqPlanoLinha(r, SeqPlanoLinha(r + 1));
    }
    for (int c = colPlano; c <= colBeneficiarios; ++c)
        stgContrato->SetCells(c, ultima, QString());
    SetSeqPlanoLinha(ultima, 0);
    modificado_ = true;
}
