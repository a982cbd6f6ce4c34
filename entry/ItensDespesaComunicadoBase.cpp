/*
 * Shared frame of both "Fator Moderador" windows. The constructor builds the grid with its
 * read-only grey item column and the bottom panel; the layout then adds its columns and calls
 * Conclui to bind the handlers and run the creation. FormShow begins the window's transaction and,
 * when the item set is empty, appends one zero row per expense type that counts toward the total,
 * except code 1. GravaItens posts, checks, applies and commits. FormClose and the destructor roll
 * back whenever the transaction is still active, so only a confirmation keeps anything. Typing and
 * editing are filtered per column through the layout's ColunaValor and CelulaFechada.
 */
#include "entry/ItensDespesaComunicadoBase.h"

#include "app/udmKWS.h"
#include "entry/EditaObservacao.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace itens_despesa;

TfrmItensDespesaComunicadoBase::TfrmItensDespesaComunicadoBase(QWidget* parent, const QString& nome, QSize tamanho)
    : TForm(parent)
{
    setObjectName(nome);
    SetCaption(QStringLiteral("Fator Moderador"));
    setWindowFlags(FlagsBordaDialogo(biSystemMenu));
    SetPosition(poScreenCenter);
    resize(tamanho);

    dsItemDespReaj = new TDataSource(this);
    dsItemDespReaj->setObjectName(QStringLiteral("dsItemDespReaj"));
    // Without a data module the source is left unbound; ItemAtual also copes with none.
    if (dmKWS)
        dsItemDespReaj->SetDataSet(dmKWS->cdsItemDespReaj);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gdItem = new TCtlDBGrid(this);
    gdItem->setObjectName(QStringLiteral("gdItem"));
    gdItem->SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                       dgConfirmDelete | dgCancelOnExit);
    gdItem->SetTitleButtons(true);
    TColumn& item = gdItem->AddColumn(kItem, QStringLiteral("Item de Cobertura"));
    item.ReadOnly = true;
    // kCinza is a colour value in the form TCtlDBGrid::ColorFromTColor expects.
    item.Color = TCtlDBGrid::ColorFromTColor(kCinza);
    item.Width = 250;
    layout->addWidget(gdItem, 1);
    // The grid would keep Esc to itself: it reaches the window's cancel
    // button, which closes the window and takes back all it changed. In an
    // open cell editor Esc still abandons that cell's edit first.
    gdItem->installEventFilter(this);

    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* painel = new QHBoxLayout(pnlBotoes);
    textos_ = new QVBoxLayout;
    painel->addLayout(textos_, 1);
    btnConfirma = new QPushButton(QStringLiteral("&Confirmar"), pnlBotoes);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setToolTip(QStringLiteral("Confirma"));
    // Neither button becomes the default on focus, so Enter is left to the grid.
    btnConfirma->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("C&ancelar"), pnlBotoes);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Cancela"));
    btnCancela->setAutoDefault(false);
    painel->addWidget(btnConfirma);
    painel->addWidget(btnCancela);
    layout->addWidget(pnlBotoes);

    // The cancel button ends the modal run with mrCancel, and FormClose then rolls the transaction
    // back.
    SetCancelButton(btnCancela, mrCancel);
    SetButtonModalResult(btnCancela, mrCancel);
}

// Called from the layout's constructor after its columns exist, so the virtual handlers bound here
// reach the layout's overrides and the creation can select columns.
void TfrmItensDespesaComunicadoBase::Conclui()
{
    gdItem->SetDataSource(dsItemDespReaj);
    gdItem->OnCellClick = [this](TColumn& c) { Guarded([&] { gdItemCellClick(c); }); };
    gdItem->OnColEnter = [this](QObject* s) { Guarded([&] { gdItemColEnter(s); }); };
    gdItem->OnEditButtonClick = [this](QObject* s) { Guarded([&] { gdItemEditButtonClick(s); }); };
    gdItem->OnKeyPress = [this](QObject* s, QChar& k) { gdItemKeyPress(s, k); };
    gdItem->OnGetCellParams = [this](QObject* s, TField* f, TCellFont& font, QColor& bg, bool h) {
        gdItemGetCellParams(s, f, font, bg, h);
    };
    gdItem->OnGetCellProps = [this](QObject* s, TField* f, TCellFont& font, QColor& bg) {
        gdItemGetCellProps(s, f, font, bg);
    };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](TCloseAction& a) { FormClose(a); };
    DoCreate();
}

// The dmKWS check keeps a window destroyed after the data module is gone from touching it.
TfrmItensDespesaComunicadoBase::~TfrmItensDespesaComunicadoBase()
{
    DoDestroy();
    // A window destroyed without its close still leaves nothing behind.
    if (transacao_.Active() && dmKWS)
        DesfazTransacao();
}

// Plain Esc, or Esc from the keypad, clicks the cancel button while it is enabled and visible, and
// the event stops there. Any other key, or Esc with Ctrl, Shift or Alt, goes on to the grid.
bool TfrmItensDespesaComunicadoBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gdItem && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_Escape && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            btnCancela->isEnabled() && btnCancela->isVisible()) {
            btnCancela->click();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TfrmItensDespesaComunicadoBase::DesfazTransacao()
{
    // Rows made at showing and edits not confirmed go with the transaction.
    dmKWS->cdsItemDespReaj->Cancel();
    // Cancel drops the row being edited first; CancelUpdates then drops the posted but unapplied
    // rows, including the zero rows from FormShow.
    dmKWS->cdsItemDespReaj->CancelUpdates();
    transacao_.Rollback();
}

// Selecting column 0, the item column, and running the layout's column entry turns editing off
// from the start.
void TfrmItensDespesaComunicadoBase::FormCreate()
{
    gdItem->SetSelectedIndex(0);
    gdItemColEnter(gdItem);
}

void TfrmItensDespesaComunicadoBase::FormShow()
{
    // Begun only when no transaction of this window is already active.
    if (!transacao_.Active())
        transacao_.Begin(*dmKWS->adoconKWS);
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    // Rows that already exist are shown as they are, with nothing added.
    if (!cds->IsEmpty())
        return;
    TQuery* tipos = dmKWS->qryItemDespesa;
    if (!tipos->Active())
        dmKWS->AbreItensDespesa();
    const QString operadora = dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
    cds->DisableControls();
    // The set's tag is 0 only while rows are appended; both the normal path and the failing path
    // put it back to -1.
    cds->SetTag(0);
    try {
        for (tipos->First(); !tipos->Eof(); tipos->Next()) {
            const int codigo = tipos->FieldByName(kCodigo).AsInteger();
            // Only types flagged ID_TOTL_DESP get a row, and code 1 never does: a flagged type
            // with code 3 gets one, an unflagged one does not.
            if (!tipos->FieldByName(QStringLiteral("ID_TOTL_DESP")).AsBoolean() || codigo == 1)
                continue;
            cds->Append();
            cds->FieldByName(QStringLiteral("NR_REGS_OPER")).SetAsString(operadora);
            cds->FieldByName(QStringLiteral("DT_INIC_VIGN")).SetAsDateTime(DataComunicado);
            cds->FieldByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(seqComunicado_);
            cds->FieldByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(seqPlano_);
            cds->FieldByName(QStringLiteral("SEQ_REAJUSTE")).SetAsInteger(seqReajuste_);
            cds->FieldByName(kCodigo).SetAsInteger(codigo);
            cds->FieldByName(kItem).SetAsString(tipos->FieldByName(kItem).AsString());
            cds->FieldByName(kObs).SetAsString(QString());
            // The layout fills its number fields before the post.
            ZeraValores(*cds, codigo);
            cds->Post();
        }
    } catch (...) {
        cds->Cancel();
        cds->SetTag(-1);
        cds->EnableControls();
        throw;
    }
    cds->SetTag(-1);
    // Back on the first row for the grid.
    cds->First();
    cds->EnableControls();
}

void TfrmItensDespesaComunicadoBase::FormClose(TCloseAction&)
{
    if (transacao_.Active())
        DesfazTransacao();
}

// Posting first makes the row being edited part of what the check sees and what is applied. On a
// refusal nothing is applied and the transaction stays open. mrOk ends the modal run, and
// FormClose then finds no active transaction to roll back.
bool TfrmItensDespesaComunicadoBase::GravaItens()
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    if (cds->InEditMode())
        cds->Post();
    if (!ValidaExameTerapia())
        return false;
    cds->ApplyUpdates(0);
    if (transacao_.Active())
        transacao_.Commit();
    SetModalResult(mrOk);
    return true;
}

// Returns 0 when there is no data module or the set is closed, otherwise the item code of the
// current row. No layout rule uses 0, so no cell is closed then.
int TfrmItensDespesaComunicadoBase::ItemAtual() const
{
    TClientDataSet* cds = dmKWS ? dmKWS->cdsItemDespReaj : nullptr;
    if (!cds || !cds->Active())
        return 0;
    return cds->FieldByName(kCodigo).AsInteger();
}

// A pending edit is posted and the current row is put back in edit before the observation editor
// opens.
void TfrmItensDespesaComunicadoBase::gdItemEditButtonClick(QObject*)
{
    TClientDataSet* cds = dmKWS->cdsItemDespReaj;
    if (cds->IsEmpty())
        return;
    if (cds->InEditMode())
        cds->Post();
    cds->Edit();
    TfrmEditaObservacao observacao(this);
    observacao.ShowModal();
}

// Filters in this order. In value columns, a comma right after a comma is dropped, and so is the
// thousands separator. The item column takes nothing, and neither do closed cells. In value
// columns only digits, the comma and codes 7, 8 and 13 pass. Example: typing "1,,5" in column 1
// gives "1,5"; a dropped comma leaves ultimaTecla_ at ',', so "1,,,5" gives "1,5" too.
void TfrmItensDespesaComunicadoBase::gdItemKeyPress(QObject*, QChar& Key)
{
    const int coluna = gdItem->SelectedIndex();
    if (ColunaValor(coluna)) {
        if (Key == QLatin1Char(',') && ultimaTecla_ == QLatin1Char(','))
            Key = QChar();
        else
            ultimaTecla_ = Key;
        if (Key == FormatSettings().ThousandSeparator)
            Key = QChar();
    }
    TField* campo = gdItem->SelectedField();
    if (coluna == 0 || (campo && campo->FieldName() == kItem))
        Key = QChar();
    if (CelulaFechada(ItemAtual(), coluna))
        Key = QChar();
    if (ColunaValor(coluna) && !Key.isNull()) {
        const ushort c = Key.unicode();
        const bool passa = c == 8 || c == 7 || c == 13 || Key == QLatin1Char(',') || (c >= '0' && c <= '9');
        if (!passa)
            Key = QChar();
    }
}

// Editing goes off in the item column and in closed cells, and on everywhere else.
void TfrmItensDespesaComunicadoBase::AjustaEdicao()
{
    const int coluna = gdItem->SelectedIndex();
    TDBGridOptions opcoes = gdItem->Options();
    if (coluna == 0 || CelulaFechada(ItemAtual(), coluna))
        opcoes &= ~unsigned(dgEditing);
    else
        opcoes |= dgEditing;
    gdItem->SetOptions(opcoes);
}

void TfrmItensDespesaComunicadoBase::gdItemCellClick(TColumn&)
{
    AjustaEdicao();
}

void TfrmItensDespesaComunicadoBase::gdItemColEnter(QObject*)
{
    AjustaEdicao();
}

void TfrmItensDespesaComunicadoBase::gdItemGetCellProps(QObject*, TField* Field, TCellFont& AFont,
                                                        QColor& Background)
{
    // Never called while OnGetCellParams is set; the same rules.
    gdItemGetCellParams(gdItem, Field, AFont, Background, false);
}
