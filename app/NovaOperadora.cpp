/*
 * Runs the operator registration window. Show stores the mode and, when editing, fills the fields
 * from the current row of the data module's operator table, then runs the window modally. Confirm
 * cleans and checks the code, CNPJ and name in a fixed order, rejects a duplicate only when
 * adding, and then Grava writes the row through GravaEmTransacao. After a commit the data module
 * refreshes its operator table and the window closes with mrOk; Cancel closes with mrCancel and
 * leaves the table alone.
 */
#include "app/NovaOperadora.h"

#include "app/JanelaCadastro.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Column names of the operator table, used when filling the fields, reading the duplicate query's
// result and saving.
const QString kCodigo = QStringLiteral("NR_REGS_OPER");
const QString kRazao = QStringLiteral("NM_RAZAO_SOCIAL");
const QString kCNPJ = QStringLiteral("CD_CNPJ_OPER");

// Puts the operator table on the code, reopening it first; the first row
// stays current when the code is not there.
void ReabreEm(TTable& tabela, const QString& codigo)
{
    // Closing and opening again reads the table back from the database and drops rows that exist
    // only in memory. Locate's result is not checked.
    tabela.Close();
    tabela.Open();
    if (!codigo.isEmpty())
        tabela.Locate(kCodigo, codigo);
}

} // namespace

TfrmNovaOperadora::TfrmNovaOperadora(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmNovaOperadora"));
    SetCaption(QStringLiteral("Operadora"));
    // Single border and no border icons: the window ends only through its buttons.
    setWindowFlags(FlagsBordaDialogo({}));
    setFixedSize(430, 150);
    SetPosition(poScreenCenter);

    auto rotulo = [this](const QString& texto, int x, int y, QWidget* dono) {
        auto* l = new QLabel(texto, this);
        l->setGeometry(x, y, 90, 21);
        l->setBuddy(dono);
        return l;
    };

    medCodOper = new TMaskEdit(this);
    medCodOper->setObjectName(QStringLiteral("medCodOper"));
    // Five digits, a hyphen and a check digit. The 0 in the second field keeps the hyphen out of
    // Text, so Text holds up to six digits.
    medCodOper->SetEditMask(QStringLiteral("99999\\-9;0;_"));
    medCodOper->SetMaxLength(7);
    medCodOper->setGeometry(110, 12, 80, 21);
    medCodOper->setToolTip(QStringLiteral("Número do registro provisório da operadora na XOG"));
    rotulo(QStringLiteral("Código:"), 12, 12, medCodOper);

    edRazao = new QLineEdit(this);
    edRazao->setObjectName(QStringLiteral("edRazao"));
    edRazao->setMaxLength(60);
    edRazao->setGeometry(110, 40, 308, 21);
    edRazao->setToolTip(QStringLiteral("Informe a razão social completa da operadora, sem abreviações"));
    rotulo(QStringLiteral("Razão Social:"), 12, 40, edRazao);

    medCNPJ = new TMaskEdit(this);
    medCNPJ->setObjectName(QStringLiteral("medCNPJ"));
    // 14 digits in groups of 2.3.3/4-2. The punctuation stays out of Text, so the 14-digit check
    // below sees only typed digits.
    medCNPJ->SetEditMask(QStringLiteral("99\\.999\\.999\\/9999\\-99;0;_"));
    medCNPJ->SetMaxLength(18);
    medCNPJ->setGeometry(110, 68, 130, 21);
    medCNPJ->setToolTip(QStringLiteral("CNPJ da operadora: código de 14 dígitos do cadastro nacional da pessoa jurídica"));
    rotulo(QStringLiteral("CNPJ:"), 12, 68, medCNPJ);

    lblTpComerc = new QLabel(this);
    lblTpComerc->setObjectName(QStringLiteral("lblTpComerc"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    edtEmail = new QLineEdit(this);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RBSim = new QRadioButton(GroupBox1);
    RBSim->setObjectName(QStringLiteral("RBSim"));
    RBNao = new QRadioButton(GroupBox1);
    RBNao->setObjectName(QStringLiteral("RBNao"));
    for (QWidget* w : {static_cast<QWidget*>(lblTpComerc), static_cast<QWidget*>(Label4),
                       static_cast<QWidget*>(edtEmail), static_cast<QWidget*>(GroupBox1)})
        w->hide();

    CriaBotoesCadastro(*this, btnConfirma, btnCancela, 238, 112);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    setTabOrder(medCodOper, edRazao);
    setTabOrder(edRazao, medCNPJ);
    setTabOrder(medCNPJ, btnConfirma);
    setTabOrder(btnConfirma, btnCancela);
    SetActiveControl(medCodOper);
    // Called last, once every control exists and the tab order is set.
    DoCreate();
}

TfrmNovaOperadora::~TfrmNovaOperadora()
{
    DoDestroy();
}

int TfrmNovaOperadora::Show(bool modoEdicao)
{
    // The mode is stored before anything reads it: Preenche runs only in edit mode,
    // btnConfirmaClick skips the duplicate check when editing, and Grava chooses between Edit and
    // Append from it.
    modoEdicao_ = modoEdicao;
    if (modoEdicao_)
        Preenche();
    return ShowModal();
}

void TfrmNovaOperadora::Preenche()
{
    const TTable& tabela = *dmKWS->tblOper;
    // With the table closed or empty nothing is filled, and the window opens with empty fields and
    // the code still editable.
    if (!tabela.Active() || tabela.IsEmpty())
        return;
    medCodOper->SetText(tabela.FieldByName(kCodigo).AsString());
    // Editing changes only the name and CNPJ; Grava never writes the code of an edited row.
    medCodOper->setEnabled(false);
    edRazao->setText(tabela.FieldByName(kRazao).AsString());
    medCNPJ->SetText(tabela.FieldByName(kCNPJ).AsString());
    SetActiveControl(edRazao);
}

bool TfrmNovaOperadora::ExisteOperadora(const QString& codigo)
{
    // The shared query is closed before and after use so its parameters and result never carry
    // over between calls. Any returned row counts as a match, and the name of the first row is
    // kept.
    TQuery& q = *dmKWS->adoqryExistOper;
    q.Close();
    q.ParamByName(QStringLiteral("Cod_Oper")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("CNPJ")).SetAsString(medCNPJ->Text());
    q.Open();
    const bool existe = !q.IsEmpty();
    // With no match, razaoExistente_ keeps the value from an earlier call.
    if (existe)
        razaoExistente_ = q.FieldByName(kRazao).AsString();
    q.Close();
    return existe;
}

void TfrmNovaOperadora::btnConfirmaClick(QObject*)
{
    // Only the digits count: a blank left inside the code would otherwise be
    // stored although the check digit was computed without it.
    QString codigo = Utilitarios::SomenteDigitos(medCodOper->Text());
    if (!codigo.isEmpty()) {
        // The code goes through CompletaZeros with width 6 and is written back into the field, so
        // the user sees the same code that is checked and saved.
        codigo = Utilitarios::CompletaZeros(codigo, 6);
        medCodOper->SetText(codigo);
    }
    const QString cnpj = Utilitarios::SomenteDigitos(medCNPJ->Text());
    const QString razao = edRazao->text().trimmed();

    // Shows the box and moves focus to the field at fault. It returns void, so `return
    // recusa(...)` ends the click with the window still open.
    auto recusa = [](const QString& mensagem, TMsgDlgType tipo, QWidget* foco) {
        MessageDlg(mensagem, tipo, {mbOK});
        foco->setFocus();
    };
    // The first failed check wins. The duplicate query runs only after every local check has
    // passed, so bad input never reaches the database.
    if (codigo.isEmpty())
        return recusa(QStringLiteral("Código da operadora não informado"), mtWarning, medCodOper);
    if (!Utilitarios::ValidaRegistroOperadora(codigo))
        return recusa(QStringLiteral("Código da operadora inválido!"), mtError, medCodOper);
    if (cnpj.isEmpty())
        return recusa(QStringLiteral("CNPJ da operadora não informado"), mtError, medCNPJ);
    // A position of the mask left unfilled would shift every digit after it when
    // the check fills the CNPJ from the left: another company's number would be
    // stored and submitted. Only the full 14 digits are a CNPJ.
    if (cnpj.size() != 14 || !Utilitarios::ValidaCNPJ(cnpj, 0))
        return recusa(QStringLiteral("CNPJ inválido"), mtError, medCNPJ);
    if (razao.isEmpty())
        return recusa(QStringLiteral("Razão social da operadora não informada"), mtError, edRazao);
    // When editing, the code belongs to the current row and would match itself, so the check is
    // skipped.
    if (!modoEdicao_ && ExisteOperadora(codigo))
        return recusa(QStringLiteral("Esta operadora já foi cadastrada!"), mtError, medCodOper);

    // The untrimmed name is passed, so spaces around it are stored as typed; the trimmed copy only
    // decides whether the name is empty.
    Grava(codigo, edRazao->text(), cnpj);
}

void TfrmNovaOperadora::Grava(const QString& codigo, const QString& razao, const QString& cnpj)
{
    TConnection& con = *dmKWS->adoconKWS;
    TTable& tabela = *dmKWS->tblOper;
    QString atual;
    // Runs before the transaction: opens the table if it is closed and records the current code so
    // that rele can return to it. It always returns true, so it never stops the save.
    const auto prepara = [&] {
        if (!tabela.Active())
            tabela.Open();
        if (!tabela.IsEmpty())
            atual = tabela.FieldByName(kCodigo).AsString();
        return true;
    };
    // Edit writes to whatever row is current, which is the one Preenche showed. Append creates a
    // new row and is the only branch that sets the code.
    const auto grava = [&] {
        if (modoEdicao_) {
            tabela.Edit();
        } else {
            tabela.Append();
            tabela.FieldByName(kCodigo).SetAsString(codigo);
        }
        tabela.FieldByName(kRazao).SetAsString(razao);
        tabela.FieldByName(kCNPJ).SetAsString(cnpj);
        tabela.Post();
    };
    // A row posted before the commit failed is in the table's memory but not
    // in the file: read the table again, on the operator that was current.
    const auto rele = [&] { ReabreEm(tabela, atual); };
    // Because prepara always returns true, the result here is either Gravado or Falhou. On Falhou
    // the error box has already been shown and the window stays open for another try.
    if (GravaEmTransacao(con, tabela, QStringLiteral("Erro ao tentar gravar os dados da operadora!"), grava, rele,
                         prepara) != TResultadoGravacao::Gravado)
        return;
    // The new operator becomes current; an edited one stays current.
    if (!modoEdicao_)
        tabela.Locate(kCodigo, codigo);
    // Runs only after a commit. mrOk then ends the modal loop, and Show returns it.
    dmKWS->AtualizaTabelaOperadora();
    SetModalResult(mrOk);
}

void TfrmNovaOperadora::btnCancelaClick(QObject*)
{
    SetModalResult(mrCancel);
}

int ExecutaNovaOperadora(QWidget* parent, bool modoEdicao)
{
    // Lives on the stack, so each call starts with fresh fields and mode, and the window is freed
    // when Show returns.
    TfrmNovaOperadora frm(parent);
    return frm.Show(modoEdicao);
}
