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
    dbPlano->setText(plano.Active() && !plano.IsEmpty() ? plano.FieldByName(QStringLiteral("NM_PLANO")).AsString()
                                                        : QString());
}

int TfrmContrato::Execute(int modo)
{
    modo_ = modo;
    contratoAnterior_.clear();
    MostraPlano();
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
    TQuery& q = *dmKWS->qryQtdReajuste;
    q.Close();
    q.SQL().clear();
    q.SQL() << QStringLiteral("SELECT COUNT (*) AS QTD FROM TB_REAJUSTE")
            << QStringLiteral("WHERE  SEQ_PLANO =  :SEQ_PLANO") << QStringLiteral("AND NR_REGS_OPER = :NR_REGS_OPER")
            << QStringLiteral("AND NR_CONTRATO = :NR_CONTRATO");
    q.ParamByName(kPlano).SetAsInteger(plano);
    q.ParamByName(kOperadora).SetAsString(operadora);
    q.ParamByName(kContrato).SetAsString(contrato);
    q.Open();
    const int quantidade = q.FieldByName(QStringLiteral("QTD")).AsInteger();
    q.Close();
    return quantidade;
}

bool TfrmContrato::ContratoExiste(int plano, const QString& operadora, const QString& contrato)
{
    TQuery q;
    q.setObjectName(QStringLiteral("qryExisteContrato"));
    q.SetConnection(dmKWS->adoconKWS);
    q.SQL() << QStringLiteral("SELECT NR_CONTRATO FROM TB_CONTRATO_REAJUSTE")
            << QStringLiteral("WHERE SEQ_PLANO = :SEQ_PLANO AND NR_REGS_OPER = :NR_REGS_OPER")
            << QStringLiteral("AND NR_CONTRATO = :NR_CONTRATO");
    q.ParamByName(kPlano).SetAsInteger(plano);
    q.ParamByName(kOperadora).SetAsString(operadora);
    q.ParamByName(kContrato).SetAsString(contrato);
    q.Open();
    const bool existe = !q.IsEmpty();
    q.Close();
    return existe;
}

void TfrmContrato::Executa(const QStringList& linhas, int plano, const QString& operadora, const QString& novo)
{
    TQuery& q = *dmKWS->qryAlteraContrato;
    q.Close();
    q.SQL() = linhas;
    TParams& params = q.Params();
    if (TParam* p = params.FindParam(kPlano))
        p->SetAsInteger(plano);
    if (TParam* p = params.FindParam(kOperadora))
        p->SetAsString(operadora);
    if (TParam* p = params.FindParam(QStringLiteral("ANTERIOR")))
        p->SetAsString(contratoAnterior_);
    if (TParam* p = params.FindParam(QStringLiteral("NOVO")))
        p->SetAsString(novo);
    q.ExecSQL();
}

void TfrmContrato::RenomeiaEmCascata(int plano, const QString& operadora, const QString& novo)
{
    Executa({QStringLiteral("INSERT INTO TB_CONTRATO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NR_CONTRATO)"),
             QStringLiteral("VALUES (:SEQ_PLANO, :NR_REGS_OPER, :NOVO)")},
            plano, operadora, novo);
    // Only the communications of this operator whose adjustments hold the
    // contract are sent again.
    Executa({QStringLiteral("UPDATE TB_COMUNICADO"), QStringLiteral("SET IN_TRANSMITIDO = 0"),
             QStringLiteral("WHERE  NR_REGS_OPER = :NR_REGS_OPER"), QStringLiteral("AND EXISTS"),
             QStringLiteral("       (SELECT 1"), QStringLiteral("        FROM TB_REAJUSTE R"),
             QStringLiteral("        WHERE  R.NR_REGS_OPER = TB_COMUNICADO.NR_REGS_OPER"),
             QStringLiteral("        AND R.DT_INIC_VIGN = TB_COMUNICADO.DT_INIC_VIGN"),
             QStringLiteral("        AND R.SEQ_COMUNICADO = TB_COMUNICADO.SEQ_COMUNICADO"),
             QStringLiteral("        AND R.SEQ_PLANO = :SEQ_PLANO"),
             QStringLiteral("        AND R.NR_CONTRATO = :ANTERIOR)")},
            plano, operadora, novo);
    Executa({QStringLiteral("UPDATE TB_REAJUSTE"), QStringLiteral("SET NR_CONTRATO = :NOVO"),
             QStringLiteral("WHERE  SEQ_PLANO =  :SEQ_PLANO"), QStringLiteral("AND NR_REGS_OPER = :NR_REGS_OPER"),
             QStringLiteral("AND NR_CONTRATO = :ANTERIOR")},
            plano, operadora, novo);
    Executa({QStringLiteral("DELETE FROM TB_CONTRATO_REAJUSTE"), QStringLiteral("WHERE  SEQ_PLANO =  :SEQ_PLANO"),
             QStringLiteral("AND NR_REGS_OPER = :NR_REGS_OPER"), QStringLiteral("AND NR_CONTRATO = :ANTERIOR")},
            plano, operadora, novo);
}

void TfrmContrato::btnConfirmaClick(QObject*)
{
    const QString novo = edtContrato->text().trimmed();
    if (novo.isEmpty()) {
        MessageDlg(QStringLiteral("Entre com o número do contrato"), mtError, {mbOK});
        edtContrato->setFocus();
        return;
    }
    if (modo_ == 1 && novo == contratoAnterior_) {
        SetModalResult(mrOk);
        return;
    }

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
            if (!contratos.Active() ||
                !contratos.Locate(QStringLiteral("SEQ_PLANO;NR_REGS_OPER;NR_CONTRATO"),
                                  QVariantList{plano, operadora, contratoAnterior_}))
                throw EDatabaseError(QStringLiteral("O contrato em alteração não foi encontrado."));
            contratos.Edit();
            contratos.FieldByName(kContrato).SetAsString(novo);
            contratos.Post();
        }
    };
    const auto rele = [&] {
        contratos.Close();
        contratos.Open();
    };
    switch (GravaEmTransacao(con, contratos, QStringLiteral("ERRO! Operação não realizada!"), grava, rele, prepara)) {
    case TResultadoGravacao::Gravado: break;
    case TResultadoGravacao::Desistiu: return;
    case TResultadoGravacao::Falhou: SetModalResult(mrNone); return;
    }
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
