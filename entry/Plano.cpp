/*
 * Plan entry window for the operator at the current row of the operator table. Execute sets the
 * mode, 0 to add and 1 to edit the plan at qryPlano's current row (whose fields fill the editors),
 * and runs the window modally. Confirming checks the name, the registration number, the operator
 * and duplicates in that order, stopping at the first failure with a message and focus on the
 * editor concerned. Grava writes the row through GravaEmTransacao, reopens the plan list
 * positioned on the saved plan and ends with mrOk; a failed save leaves the window open.
 */
#include "entry/Plano.h"

#include "app/JanelaCadastro.h"
#include "app/UtilKWS.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MaskEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tooltip's 999.999/99-9 as the mask stores it, without its literals; it is accepted without
// passing ValidaRegistroPlano.
const QString kSemRegistro = QStringLiteral("999999999");

// The code of the operator whose plans are handled: the current row of the
// operator table ("" when there is none).
QString OperadoraAtual()
{
    // Empty when the table is closed or has no rows; btnConfirmaClick refuses to save then.
    const TTable& oper = *dmKWS->tblOper;
    if (!oper.Active() || oper.IsEmpty())
        return {};
    return oper.FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

}  // namespace

TfrmPlano::TfrmPlano(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmPlano"));
    SetCaption(QStringLiteral("Cadastro de Plano"));
    // Single border and no border icons: the window ends only through its buttons.
    setWindowFlags(FlagsBordaDialogo({}));
    setFixedSize(420, 150);
    SetPosition(poScreenCenter);

    edtPlano = new QLineEdit(this);
    edtPlano->setObjectName(QStringLiteral("edtPlano"));
    edtPlano->setMaxLength(60);
    edtPlano->setGeometry(12, 26, 396, 21);
    edtPlano->setToolTip(QStringLiteral("Nome comercial do plano, como é conhecido pelos beneficiários"));
    lblPlano = CriaRotuloCadastro(this, "lblPlano", QStringLiteral("Nome do Plano"), 12, 8, edtPlano);

    medRegistro = new TMaskEdit(this);
    medRegistro->setObjectName(QStringLiteral("medRegistro"));
    // Nine digits with the dot, slash and dash shown as literals; the ";0" keeps the literals out
    // of Text, and "_" marks blank positions.
    medRegistro->SetEditMask(QStringLiteral("999\\.999\\/99\\-9;0;_"));
    medRegistro->SetMaxLength(12);
    medRegistro->setGeometry(12, 74, 110, 21);
    medRegistro->setToolTip(QStringLiteral("Número de registro do plano na XOG.\r\n"
                                           "Planos sem número de registro devem ser preenchidos com 999.999/99-9"));
    lblRegistro = CriaRotuloCadastro(this, "lblRegistro", QStringLiteral("Nº Registro do Plano"), 12, 56, medRegistro);

    CriaBotoesCadastro(*this, btnConfirma, btnCancela, 228, 112);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    setTabOrder(edtPlano, medRegistro);
    setTabOrder(medRegistro, btnConfirma);
    setTabOrder(btnConfirma, btnCancela);
    SetActiveControl(edtPlano);
    DoCreate();
}

TfrmPlano::~TfrmPlano()
{
    DoDestroy();
}

// Mode 1 loads only when qryPlano has a row; otherwise the editors stay empty and seqPlanoAtual_
// keeps its value. Returns the modal result.
int TfrmPlano::Execute(int modo)
{
    modo_ = modo;
    if (modo_ == 1) {
        const TQuery& plano = *dmKWS->qryPlano;
        if (plano.Active() && !plano.IsEmpty()) {
            seqPlanoAtual_ = plano.FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger();
            edtPlano->setText(plano.FieldByName(QStringLiteral("NM_PLANO")).AsString());
            medRegistro->SetText(plano.FieldByName(QStringLiteral("NR_REG_PLANO")).AsString());
        }
    }
    return ShowModal();
}

bool TfrmPlano::PlanoExistente(const QString& nome, const QString& registro)
{
    // Registered plans are unique by number within the operator; plans
    // without registration, by name. Names are compared as the import finds
    // plans, without regard to case: two names it would take for one plan are
    // one plan here too.
    TQuery& q = *dmKWS->qryExistePlano;
    // The rows found for this operator and registration are compared by UtilKWS::ChavePlano below.
    dmKWS->AbrePlanosRegistro(OperadoraAtual(), registro);
    const QString chave = UtilKWS::ChavePlano(registro, nome);
    bool existe = false;
    for (q.First(); !q.Eof(); q.Next()) {
        if (UtilKWS::ChavePlano(q.FieldByName(QStringLiteral("NR_REG_PLANO")).AsString(),
                                q.FieldByName(QStringLiteral("NM_PLANO")).AsString()) != chave)
            continue;
        // A key match counts unless it is the plan being edited in mode 1, so saving a plan
        // unchanged does not clash with itself.
        if (modo_ != 1 || q.FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger() != seqPlanoAtual_) {
            existe = true;
            break;
        }
    }
    // The query is closed on both the found and the not-found path.
    q.Close();
    return existe;
}

void TfrmPlano::btnConfirmaClick(QObject*)
{
    auto recusa = [](const QString& mensagem, TMsgDlgType tipo, QWidget* foco) {
        MessageDlg(mensagem, tipo, {mbOK});
        foco->setFocus();
    };
    const QString nome = edtPlano->text();
    // Only the registration is trimmed for saving; the name is trimmed just for the emptiness
    // check and saved as typed.
    const QString registro = medRegistro->Text().trimmed();
    if (nome.trimmed().isEmpty())
        return recusa(QStringLiteral("Entre com o nome do plano"), mtError, edtPlano);
    if (registro.isEmpty())
        return recusa(QStringLiteral("Entre com o registro do plano"), mtError, medRegistro);
    if (!UtilKWS::ValidaRegistroPlano(registro) && registro != kSemRegistro)
        return recusa(QStringLiteral("Registro de Plano inválido!"), mtError, medRegistro);
    // Checked before the duplicate lookup, since both the lookup and the save use the operator.
    if (OperadoraAtual().isEmpty())
        return recusa(QStringLiteral("Nenhuma operadora selecionada: selecione a operadora antes de cadastrar "
                                     "o plano."),
                      mtError, edtPlano);
    if (PlanoExistente(nome, registro))
        return recusa(QStringLiteral("Plano já cadastrado"), mtInformation, edtPlano);
    Grava(nome, registro);
}

// GravaEmTransacao gets three steps: prepara opens the operator's plan list when it is closed,
// grava appends or edits the row, and rele reads the list again. Its result decides whether the
// window closes.
void TfrmPlano::Grava(const QString& nome, const QString& registro)
{
    TConnection& con = *dmKWS->adoconKWS;
    TQuery& plano = *dmKWS->qryPlano;
    const QString operadora = OperadoraAtual();
    int seq = seqPlanoAtual_;
    const auto prepara = [&] {
        if (!plano.Active())
            dmKWS->AbrePlanosOperadora(operadora);
        return true;
    };
    const auto grava = [&] {
        if (modo_ == 0) {
            // Numbered across the whole database, whatever the operator.
            seq = dmKWS->ProximoNumeroPlano();
            plano.Append();
            plano.FieldByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(seq);
            plano.FieldByName(QStringLiteral("NR_REGS_OPER")).SetAsString(operadora);
        } else {
            // Editing looks the plan up by its number; a missing plan throws, with its message.
            if (!plano.Locate(QStringLiteral("SEQ_PLANO"), seqPlanoAtual_))
                throw EDatabaseError(QStringLiteral("O plano em alteração não foi encontrado."));
            plano.Edit();
        }
        plano.FieldByName(QStringLiteral("NM_PLANO")).SetAsString(nome);
        plano.FieldByName(QStringLiteral("NR_REG_PLANO")).SetAsString(registro);
        plano.Post();
    };
    // A row posted before the commit failed is in the list's memory only:
    // read the list again so that it shows what the file holds.
    const auto rele = [&] {
        plano.Close();
        plano.Open();
    };
    if (GravaEmTransacao(con, plano, QStringLiteral("ERRO! Operação não realizada!"), grava, rele, prepara) !=
        TResultadoGravacao::Gravado) {
        // mrNone keeps the modal run going, so the user can correct the entry and try again.
        SetModalResult(mrNone);
        return;
    }
    // In mode 0 this is the number just drawn; in mode 1, the plan that was edited.
    seqPlanoGravado_ = seq;
    // Reopening and locating leaves the list's cursor on the saved plan.
    try {
        plano.Close();
        plano.Open();
        plano.Locate(QStringLiteral("SEQ_PLANO"), seq);
    } catch (const std::exception&) {
        // Saved all the same; the caller reads the list again.
    }
    SetModalResult(mrOk);
}

void TfrmPlano::btnCancelaClick(QObject*)
{
    SetModalResult(mrCancel);
}
