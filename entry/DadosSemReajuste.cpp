/*
 * Dialog in which the user picks a plan, one of its contracts, the sponsorship modality and the
 * number of beneficiaries. The plan combo is filled from the data module's plan query, and the
 * contract combo from its contract query, which is reopened for the operator and the chosen plan
 * each time. Executa seeds the controls from its references, runs the window modally and writes
 * them back only on confirmation. The four tool buttons open the plan or contract window through
 * the replaceable hooks (or the real windows), then reload both lists and reselect by key or text.
 * The contract widgets are shown only while a plan is selected.
 */
#include "entry/DadosSemReajuste.h"

#include "app/udmKWS.h"
#include "controls/NumEdit.h"
#include "entry/Contrato.h"
#include "entry/Plano.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <cmath>

namespace {

// Registration number of the operator row current in tblOper; empty when the module is missing or
// the table is closed or empty.
QString OperadoraAtual()
{
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

}  // namespace

TfrmDadosSemReajuste::TfrmDadosSemReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmDadosSemReajuste"));
    SetCaption(QStringLiteral("Sem Reajuste"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(430, 250);
    SetPosition(poScreenCenter);

    // Labels share a fixed 200 by 16 size; only name, text and position vary.
    auto rotulo = [this](const char* nome, const QString& texto, int x, int y) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setGeometry(x, y, 200, 16);
        return l;
    };
    // Tool buttons are 21 by 21, flat until hovered, with an icon from the current style.
    auto botao = [this](const char* nome, QStyle::StandardPixmap icone, const QString& dica, int x, int y) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(style()->standardIcon(icone));
        b->setToolTip(dica);
        b->setAutoRaise(true);
        b->setGeometry(x, y, 21, 21);
        return b;
    };

    lblPlano = rotulo("lblPlano", QStringLiteral("Plano"), 12, 8);
    dblPlano = new QComboBox(this);
    dblPlano->setObjectName(QStringLiteral("dblPlano"));
    dblPlano->setEditable(false);
    dblPlano->setGeometry(12, 26, 300, 21);
    btnAdicionaPlano = botao("btnAdicionaPlano", QStyle::SP_FileDialogNewFolder, QStringLiteral("Incluir novo Plano"),
                             316, 26);
    btnEditaPlano = botao("btnEditaPlano", QStyle::SP_FileDialogDetailedView,
                          QStringLiteral("Alterar identificação do Plano"), 340, 26);

    lblRegistro = rotulo("lblRegistro", QStringLiteral("Registro"), 12, 54);
    dbeRegistro = new QLineEdit(this);
    dbeRegistro->setObjectName(QStringLiteral("dbeRegistro"));
    dbeRegistro->setEnabled(false);
    dbeRegistro->setGeometry(12, 72, 100, 21);
    lblContrato = rotulo("lblContrato", QStringLiteral("Nº Contrato ou Apólice "), 130, 54);
    dblContrato = new QComboBox(this);
    dblContrato->setObjectName(QStringLiteral("dblContrato"));
    dblContrato->setEditable(false);
    dblContrato->setGeometry(130, 72, 182, 21);
    btnIncluiContrato = botao("btnIncluiContrato", QStyle::SP_FileDialogNewFolder,
                              QStringLiteral("Incluir novo Contrato"), 316, 72);
    btnAlteraContrato = botao("btnAlteraContrato", QStyle::SP_FileDialogDetailedView,
                              QStringLiteral("Alterar identificação do Contrato"), 340, 72);

    rdgCondicao = new QGroupBox(QStringLiteral("Modalidade de Contratação"), this);
    rdgCondicao->setObjectName(QStringLiteral("rdgCondicao"));
    rdgCondicao->setGeometry(12, 102, 300, 46);
    auto* linha = new QHBoxLayout(rdgCondicao);
    // The style's own margins leave the buttons no height under the title.
    linha->setContentsMargins(8, 0, 8, 0);
    rbComPatrocinio = new QRadioButton(QStringLiteral("Com Patrocínio"), rdgCondicao);
    rbComPatrocinio->setObjectName(QStringLiteral("rbComPatrocinio"));
    rbSemPatrocinio = new QRadioButton(QStringLiteral("Sem Patrocínio"), rdgCondicao);
    rbSemPatrocinio->setObjectName(QStringLiteral("rbSemPatrocinio"));
    linha->addWidget(rbComPatrocinio);
    linha->addWidget(rbSemPatrocinio);
    auto* grupo = new QButtonGroup(rdgCondicao);
    // Ids 0 and 1 follow the order IndiceCondicao reports.
    grupo->addButton(rbComPatrocinio, 0);
    grupo->addButton(rbSemPatrocinio, 1);

    lblBenef = rotulo("lblBenef", QStringLiteral("Nº Beneficiários"), 12, 156);
    cedNumBenef = new TCurrencyEdit(this);
    cedNumBenef->setObjectName(QStringLiteral("cedNumBenef"));
    cedNumBenef->SetDecimalPlaces(0);
    cedNumBenef->SetDisplayFormat(QStringLiteral(",0"));
    cedNumBenef->SetFormatOnEditing(true);
    // The count is a whole number of at most 8 typed characters.
    cedNumBenef->SetMaxLength(8);
    cedNumBenef->setGeometry(12, 174, 100, 21);
    lblBenef->setBuddy(cedNumBenef);

    btnConfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setGeometry(238, 214, 88, 25);
    btnConfirma->setAutoDefault(false);
    btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setGeometry(330, 214, 88, 25);
    btnCancela->setAutoDefault(false);
    SetCancelButton(btnCancela);

    // activated fires only on a user's choice, so filling the combo in code never reloads the
    // contracts.
    connect(dblPlano, &QComboBox::activated, this, [this] { Guarded([this] { dblPlanoClick(); }); });
    connect(btnAdicionaPlano, &QToolButton::clicked, this, [this] { Guarded([this] { btnAdicionaPlanoClick(); }); });
    connect(btnEditaPlano, &QToolButton::clicked, this, [this] { Guarded([this] { btnEditaPlanoClick(); }); });
    connect(btnIncluiContrato, &QToolButton::clicked, this,
            [this] { Guarded([this] { btnIncluiContratoClick(); }); });
    connect(btnAlteraContrato, &QToolButton::clicked, this,
            [this] { Guarded([this] { btnAlteraContratoClick(); }); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(); }); });

    // Starts with no plan chosen, so the registration and contract widgets are hidden.
    MostraDadosPlano(false);
    // The plan is the first thing asked; left to the platform the focus could
    // open on the number of beneficiaries.
    SetActiveControl(dblPlano);
}

TfrmDadosSemReajuste::~TfrmDadosSemReajuste() = default;

int TfrmDadosSemReajuste::IndiceCondicao() const
{
    // -1 when neither button is checked, which confirmation rejects.
    if (rbComPatrocinio->isChecked())
        return 0;
    if (rbSemPatrocinio->isChecked())
        return 1;
    return -1;
}

void TfrmDadosSemReajuste::SetIndiceCondicao(int indice)
{
    // Index 0 checks the with-sponsor button and 1 the without-sponsor one.
    rbComPatrocinio->setChecked(indice == 0);
    rbSemPatrocinio->setChecked(indice == 1);
}

int TfrmDadosSemReajuste::SeqPlanoEscolhido() const
{
    const QVariant v = dblPlano->currentData();
    // No current item gives invalid data and so -1; every item carries its SEQ_PLANO as data.
    return v.isValid() ? v.toInt() : -1;
}

void TfrmDadosSemReajuste::MostraDadosPlano(bool visivel)
{
    // The plan combo and its buttons, the modality and the count stay visible; only these six
    // follow the plan choice.
    for (QWidget* w : std::initializer_list<QWidget*>{lblRegistro, dbeRegistro, lblContrato, dblContrato,
                                                      btnIncluiContrato, btnAlteraContrato})
        w->setVisible(visivel);
}

void TfrmDadosSemReajuste::PreenchePlanos(int seqPlano)
{
    // Blocks the combo's signals while it is cleared and refilled item by item.
    const QSignalBlocker bloqueio(dblPlano);
    dblPlano->clear();
    TQuery* q = dmKWS->qryPlano;
    if (q->Active())
        for (q->First(); !q->Eof(); q->Next())
            dblPlano->addItem(q->FieldByName(QStringLiteral("NM_PLANO")).AsString(),
                              q->FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger());
    // A seqPlano not in the list gives index -1, leaving no plan chosen; Executa with SeqPlano 0
    // opens that way.
    dblPlano->setCurrentIndex(dblPlano->findData(seqPlano));
}

bool TfrmDadosSemReajuste::PosicionaPlano()
{
    const int plano = SeqPlanoEscolhido();
    TQuery* q = dmKWS->qryPlano;
    // Short-circuits: Locate runs only for a positive plan on an open query, and on success moves
    // the query's current row.
    return plano > 0 && q->Active() && q->Locate(QStringLiteral("SEQ_PLANO"), plano);
}

void TfrmDadosSemReajuste::PreencheContratos(const QString& contrato)
{
    const QSignalBlocker bloqueio(dblContrato);
    // Both the contract list and the registration are cleared first, so with no plan chosen they
    // stay empty.
    dblContrato->clear();
    dbeRegistro->clear();
    const int plano = SeqPlanoEscolhido();
    if (plano <= 0)
        return;
    // Shown through the field's mask; the caller receives the bare digits.
    if (PosicionaPlano())
        dbeRegistro->setText(dmKWS->qryPlano->FieldByName(QStringLiteral("NR_REG_PLANO")).DisplayText());
    // Reopens the contract query for this operator and plan before it is read.
    dmKWS->AbreContratosPlano(OperadoraAtual(), plano);
    TQuery* q = dmKWS->qryContrato;
    for (q->First(); !q->Eof(); q->Next())
        dblContrato->addItem(q->FieldByName(QStringLiteral("NR_CONTRATO")).AsString());
    // An exact text match selects the contract; an empty or absent text leaves none selected.
    dblContrato->setCurrentIndex(dblContrato->findText(contrato, Qt::MatchExactly));
}

bool TfrmDadosSemReajuste::Executa(int& SeqPlano, QString& NomePlano, QString& Contrato, int& Patrocinio,
                                   int& Beneficiarios, QString& RegistroPlano)
{
    // Both are only written, after confirmation; their incoming values are not read.
    Q_UNUSED(NomePlano);
    Q_UNUSED(RegistroPlano);
    PreenchePlanos(SeqPlano);
    PreencheContratos(Contrato);
    MostraDadosPlano(SeqPlanoEscolhido() > 0);
    // 2 maps to index 0 and 3 to index 1; any other value passes -1.
    SetIndiceCondicao(Patrocinio == 2 ? 0 : Patrocinio == 3 ? 1 : -1);
    cedNumBenef->SetValue(Beneficiarios);
    // On cancel every reference keeps its incoming value.
    if (ShowModal() != mrOk)
        return false;
    SeqPlano = SeqPlanoEscolhido();
    NomePlano = dblPlano->currentText();
    // The raw field text, unlike the masked text the window shows.
    RegistroPlano = PosicionaPlano()
                        ? dmKWS->qryPlano->FieldByName(QStringLiteral("NR_REG_PLANO")).AsString()
                        : QString();
    Contrato = dblContrato->currentText();
    // Confirmation requires a modality, so index 0 gives 2 and index 1 gives 3.
    Patrocinio = IndiceCondicao() + 2;
    // Rounds the edit's double to the nearest whole number, e.g. 12.0 gives 12.
    Beneficiarios = int(std::llround(cedNumBenef->Value()));
    return true;
}

void TfrmDadosSemReajuste::dblPlanoClick()
{
    // A newly chosen plan reloads its contracts with none selected.
    PreencheContratos(QString());
    MostraDadosPlano(SeqPlanoEscolhido() > 0);
}

void TfrmDadosSemReajuste::btnAdicionaPlanoClick()
{
    bool gravou = false;
    if (AbrePlano) {
        // Mode 0 registers a new plan; the result tells whether it was saved.
        gravou = AbrePlano(0);
    } else {
        TfrmPlano frm(this);
        gravou = frm.Execute(0) == mrOk;
    }
    // Kept so the same plan is reselected when nothing was saved.
    const int anterior = SeqPlanoEscolhido();
    // Reopens the operator's plans so a new one appears in the list.
    dmKWS->AbrePlanosOperadora(OperadoraAtual());
    int escolhido = anterior;
    // The plan just registered is the last of the reopened list.
    if (gravou && dmKWS->qryPlano->Active() && !dmKWS->qryPlano->IsEmpty()) {
        dmKWS->qryPlano->Last();
        escolhido = dmKWS->qryPlano->FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger();
    }
    PreenchePlanos(escolhido);
    // After a new plan no contract is selected; otherwise the previous contract text is looked up
    // again.
    PreencheContratos(gravou ? QString() : dblContrato->currentText());
    MostraDadosPlano(SeqPlanoEscolhido() > 0);
}

void TfrmDadosSemReajuste::btnEditaPlanoClick()
{
    // The plan window edits the plan query's current row, so it must first sit on the chosen plan.
    if (!PosicionaPlano())
        return;
    const int plano = SeqPlanoEscolhido();
    const QString contrato = dblContrato->currentText();
    if (AbrePlano) {
        // The result is not checked; the lists are reloaded and reselected by the saved plan and
        // contract either way.
        AbrePlano(1);
    } else {
        TfrmPlano frm(this);
        frm.Execute(1);
    }
    dmKWS->AbrePlanosOperadora(OperadoraAtual());
    PreenchePlanos(plano);
    PreencheContratos(contrato);
    MostraDadosPlano(SeqPlanoEscolhido() > 0);
}

void TfrmDadosSemReajuste::btnIncluiContratoClick()
{
    // The contract window works against the plan query's current row, so it needs the chosen plan
    // located.
    if (!PosicionaPlano())
        return;
    QString novo;
    bool gravou = false;
    if (AbreContrato) {
        gravou = AbreContrato(0, novo);
    } else {
        TfrmContrato frm(this);
        gravou = frm.Execute(0) == mrOk;
        // Read even when cancelled, but used only when the window saved.
        novo = frm.edtContrato->text().trimmed();
    }
    const QString anterior = dblContrato->currentText();
    PreencheContratos(anterior);
    if (gravou) {
        // The contract just registered, wherever the list's order puts it.
        const int i = dblContrato->findText(novo, Qt::MatchExactly);
        // Falls back to the last item when the new text is not found; an empty list gives -1, no
        // selection.
        dblContrato->setCurrentIndex(i >= 0 ? i : dblContrato->count() - 1);
    }
}

void TfrmDadosSemReajuste::btnAlteraContratoClick()
{
    if (!PosicionaPlano() || dblContrato->currentIndex() < 0)
        return;
    const QString atual = dblContrato->currentText();
    TQuery* q = dmKWS->qryContrato;
    // Moves the contract query to the selected contract so the window edits that row; nothing
    // happens if it is not found.
    if (!q->Active() || !q->Locate(QStringLiteral("NR_CONTRATO"), atual))
        return;
    QString novo = atual;
    bool gravou = false;
    if (AbreContrato) {
        gravou = AbreContrato(1, novo);
    } else {
        TfrmContrato frm(this);
        gravou = frm.Execute(1) == mrOk;
        novo = frm.edtContrato->text().trimmed();
    }
    // Reselects by the new text after a save, by the old one otherwise.
    PreencheContratos(gravou ? novo : atual);
}

void TfrmDadosSemReajuste::btnConfirmaClick()
{
    // Checks run in order plan, contract, modality, count; the first failure shows its message,
    // focuses its control and keeps the window open.
    if (SeqPlanoEscolhido() <= 0) {
        MessageDlg(QStringLiteral("Selecione um Plano"), mtError, {mbOK});
        dblPlano->setFocus();
        return;
    }
    if (dblContrato->currentIndex() < 0 || dblContrato->currentText().isEmpty()) {
        MessageDlg(QStringLiteral("Selecione um Contrato"), mtError, {mbOK});
        dblContrato->setFocus();
        return;
    }
    if (IndiceCondicao() < 0) {
        MessageDlg(QStringLiteral("Entre com a condição de contratação"), mtError, {mbOK});
        rdgCondicao->setFocus();
        return;
    }
    double beneficiarios = 0;
    try {
        // An unreadable entry raises EConvertError here and counts as zero.
        beneficiarios = cedNumBenef->Value();
    } catch (const EConvertError&) {
        beneficiarios = 0;
    }
    // Written as a negation so zero, negatives and a NaN are all rejected.
    if (!(beneficiarios > 0)) {
        MessageDlg(QStringLiteral("Quantidade de beneficiários inválida!"), mtError, {mbOK});
        cedNumBenef->setFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TfrmDadosSemReajuste::btnCancelaClick()
{
    SetModalResult(mrCancel);
}
