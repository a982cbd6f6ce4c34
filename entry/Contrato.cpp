/*
 * Builds the contract dialog and, on confirm, writes a new or renamed contract to the data
 * module's contract list. Execute must run first. It stores the mode and, in mode 1, the current
 * contract's plan, operator and number, which btnConfirmaClick uses as the key of the row to
 * change. The click handler checks the number, then passes three lambdas (checks, write, reread)
 * to GravaEmTransacao and turns its result into the modal result. After a save it reopens
 * qryContrato and tries to leave it on the saved row.
 */
#include "entry/Contrato.h"

#include "app/JanelaCadastro.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPlano = QStringLiteral("SEQ_PLANO");
const QString kOperadora = QStringLiteral("NR_REGS_OPER");
const QString kContrato = QStringLiteral("NR_CONTRATO");

}  // namespace

TfrmContrato::TfrmContrato(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmContrato"));
    SetCaption(QStringLiteral("Cadastro de Contratos"));
    // A title bar without the usual close controls, so the dialog is left through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(420, 150);
    SetPosition(poScreenCenter);

    dbPlano = new QLineEdit(this);
    dbPlano->setObjectName(QStringLiteral("dbPlano"));
    dbPlano->setReadOnly(true);
    dbPlano->setEnabled(false);
    dbPlano->setGeometry(12, 26, 396, 21);
    lblPlano = CriaRotuloCadastro(this, "lblPlano", QStringLiteral("Nome do Plano"), 12, 8, dbPlano);

    edtContrato = new QLineEdit(this);
    edtContrato->setObjectName(QStringLiteral("edtContrato"));
    edtContrato->setMaxLength(20);
    edtContrato->setGeometry(12, 74, 170, 21);
    edtContrato->setToolTip(
        QStringLiteral("É o n.º do contrato ou da apólice firmado entre a \r\noperadora e a pessoa jurídica contratante"));
    lblContrato =
        CriaRotuloCadastro(this, "lblContrato", QStringLiteral("Nº Contrato ou Apólice"), 12, 56, edtContrato);

    // The shared helper creates the confirm and cancel buttons into the two members passed in.
    // Each click handler below runs inside Guarded.
    CriaBotoesCadastro(*this, btnConfirma, btnCancela, 228, 112);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    setTabOrder(edtContrato, btnConfirma);
    setTabOrder(btnConfirma, btnCancela);
    SetActiveControl(edtContrato);
    DoCreate();
}

TfrmContrato::~TfrmContrato()
{
    DoDestroy();
}

void TfrmContrato::MostraPlano()
{
    const TQuery& plano = *dmKWS->qryPlano;
    // Shows an empty name when the plan list is closed or has no rows.
    dbPlano->setText(plano.Active() && !plano.IsEmpty() ? plano.FieldByName(QStringLiteral("NM_PLANO")).AsString()
                                                        : QString());
}

int TfrmContrato::Execute(int modo)
{
    modo_ = modo;
    // Cleared on every call, so in mode 0 ContratoAnterior reports an empty previous number.
    contratoAnterior_.clear();
    MostraPlano();
    // Mode 1 captures the key of the current contract row before the user edits it. The rename,
    // its lookup and the adjustment count all use these values.
    if (modo_ == 1) {
        const TQuery& contrato = *dmKWS->qryContrato;
        if (contrato.Active() && !contrato.IsEmpty()) {
            contratoAnterior_ = contrato.FieldByName(kContrato).AsString();
            planoAnterior_ = contrato.FieldByName(kPlano).AsInteger();
            operadoraAnterior_ = contrato.FieldByName(kOperadora).AsString();
            edtContrato->setText(contratoAnterior_);
        }
    }
    return ShowModal();
}

int TfrmContrato::QuantidadeReajustes(int plano, const QString& operadora, const QString& contrato)
{
    return dmKWS->QuantidadeReajustesContrato(operadora, plano, contrato);
}

bool TfrmContrato::ContratoExiste(int plano, const QString& operadora, const QString& contrato)
{
    return dmKWS->ExisteContrato(operadora, plano, contrato);
}

void TfrmContrato::RenomeiaEmCascata(int plano, const QString& operadora, const QString& novo)
{
    dmKWS->RenomeiaContrato(operadora, plano, contratoAnterior_, novo);
}

void TfrmContrato::btnConfirmaClick(QObject*)
{
    // Surrounding blanks are dropped, so a number made only of blanks counts as empty and is
    // refused here.
    const QString novo = edtContrato->text().trimmed();
    if (novo.isEmpty()) {
        MessageDlg(QStringLiteral("Entre com o número do contrato"), mtError, {mbOK});
        edtContrato->setFocus();
        return;
    }
    // Renaming to the same number writes nothing and still closes with mrOk.
    if (modo_ == 1 && novo == contratoAnterior_) {
        SetModalResult(mrOk);
        return;
    }

    // Mode 1 keeps the plan and operator captured by Execute. Mode 0 reads them from the plan
    // list's current row at the moment of confirming.
    int plano = planoAnterior_;
    QString operadora = operadoraAnterior_;
    if (modo_ == 0) {
        const TQuery& planos = *dmKWS->qryPlano;
        if (!planos.Active() || planos.IsEmpty()) {
            MessageDlg(QStringLiteral("Nenhum plano selecionado: selecione o plano do contrato."), mtError, {mbOK});
            return;
        }
        plano = planos.FieldByName(kPlano).AsInteger();
        operadora = planos.FieldByName(kOperadora).AsString();
    }

    TConnection& con = *dmKWS->adoconKWS;
    TQuery& contratos = *dmKWS->qryContrato;
    bool cascata = false;
    const auto prepara = [&] {
        // The contract number is part of the key: a number the plan already
        // has would be refused by the database with no word of the reason.
        if (ContratoExiste(plano, operadora, novo)) {
            MessageDlg(QStringLiteral("Contrato já cadastrado para este plano"), mtInformation, {mbOK});
            edtContrato->setFocus();
            return false;
        }
        // Only a rename asks this question, counting the adjustment rows that hold the old number.
        // If the user declines, the checks return false after a message.
        if (modo_ == 1 && QuantidadeReajustes(plano, operadora, contratoAnterior_) >= 1) {
            if (MessageDlg(QStringLiteral("Existem comunicados referenciados por este contrato.\rConfirma a "
                                          "atualização para todos os comunicados ?\r(os comunicados já tramitidos "
                                          "terão que ser re-enviados)"),
                           mtConfirmation, {mbYes, mbNo}) != mrYes) {
                MessageDlg(QStringLiteral("Alteração do contrato não realizada!"), mtInformation, {mbOK});
                return false;
            }
            cascata = true;
        }
        return true;
    };
    // There are three write paths. A confirmed cascade goes through the data module's rename, mode
    // 0 appends a row, and a rename without cascade edits the located row in place.
    const auto grava = [&] {
        if (cascata) {
            RenomeiaEmCascata(plano, operadora, novo);
        } else if (modo_ == 0) {
            if (!contratos.Active())
                contratos.Open();
            contratos.Append();
            contratos.FieldByName(kPlano).SetAsInteger(plano);
            contratos.FieldByName(kOperadora).SetAsString(operadora);
            contratos.FieldByName(kContrato).SetAsString(novo);
            contratos.Post();
        } else {
            // The row is found by its full old key. If the list is closed or the row is gone, an
            // EDatabaseError is thrown rather than editing whichever row is current.
            if (!contratos.Active() ||
                !contratos.Locate(QStringLiteral("SEQ_PLANO;NR_REGS_OPER;NR_CONTRATO"),
                                  QVariantList{plano, operadora, contratoAnterior_}))
                throw EDatabaseError(QStringLiteral("O contrato em alteração não foi encontrado."));
            contratos.Edit();
            contratos.FieldByName(kContrato).SetAsString(novo);
            contratos.Post();
        }
    };
    // Reopens the contract list. It is passed to the save helper along with the other two lambdas.
    const auto rele = [&] {
        contratos.Close();
        contratos.Open();
    };
    // On Desistiu the method returns with no modal result set, so the window stays open. On Falhou
    // it sets mrNone, which also keeps the window open.
    switch (GravaEmTransacao(con, contratos, QStringLiteral("ERRO! Operação não realizada!"), grava, rele, prepara)) {
    case TResultadoGravacao::Gravado: break;
    case TResultadoGravacao::Desistiu: return;
    case TResultadoGravacao::Falhou: SetModalResult(mrNone); return;
    }
    // Locate puts the list on the saved contract so the caller finds it as the current row. A
    // failure here does not undo the write.
    try {
        contratos.Close();
        contratos.Open();
        contratos.Locate(QStringLiteral("SEQ_PLANO;NR_REGS_OPER;NR_CONTRATO"), QVariantList{plano, operadora, novo});
    } catch (const std::exception&) {
        // Saved all the same; the caller reads the list again.
    }
    SetModalResult(mrOk);
}

void TfrmContrato::btnCancelaClick(QObject*)
{
    SetModalResult(mrCancel);
}
