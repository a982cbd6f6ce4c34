#include "import_validation/DataValidaReajuste.h"

#include "app/udmKWS.h"
#include "platform/db/Query.h"
#include "platform/ui/BorderIcons.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

namespace {

const QString kVersaoAtual = QStringLiteral("3.0.0");

QString CodigoOperadora()
{
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

}  // namespace

TfrmDataValidaReajuste::TfrmDataValidaReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmDataValidaReajuste"));
    SetCaption(QStringLiteral("Validar Comunicado de Reajuste"));
    setWindowFlags(FlagsBordaDialogo(biHelp));
    setFixedSize(LarguraParaLegenda(*this, 300), 130);
    SetPosition(poScreenCenter);

    Label1 = new QLabel(QStringLiteral("Data"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 10, 170, 16);
    dblComboPeriodo = new QComboBox(this);
    dblComboPeriodo->setObjectName(QStringLiteral("dblComboPeriodo"));
    dblComboPeriodo->setEditable(false);
    dblComboPeriodo->setToolTip(QStringLiteral("Selecione a data do comunicado"));
    dblComboPeriodo->setGeometry(12, 28, 180, 22);
    Label1->setBuddy(dblComboPeriodo);

    Label5 = new QLabel(QStringLiteral("Comunicado Nº"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(204, 10, 90, 16);
    cbSequencia = new QComboBox(this);
    cbSequencia->setObjectName(QStringLiteral("cbSequencia"));
    cbSequencia->setEditable(false);
    cbSequencia->setProperty("MaxLength", 4);
    cbSequencia->setToolTip(QStringLiteral("Selecione a seqüência do comunicado"));
    cbSequencia->setGeometry(204, 28, 80, 22);
    Label5->setBuddy(cbSequencia);

    auto botao = [this](const char* nome, const QString& texto, const QString& dica, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setGeometry(x, 92, 88, 25);
        b->setAutoDefault(false);
        return b;
    };
    btnConfirma = botao("btnConfirma", QStringLiteral("&Confirmar"), QStringLiteral("Confirmar"), 100);
    btnCancela = botao("btnCancela", QStringLiteral("C&ancelar"), QStringLiteral("Cancelar"), 196);
    SetCancelButton(btnCancela, mrNone);

    connect(dblComboPeriodo, &QComboBox::activated, this,
            [this] { Guarded([this] { dblComboPeriodoCloseUp(dblComboPeriodo); }); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    OnShow = [this] { Guarded([this] { FormShow(this); }); };
    SetActiveControl(dblComboPeriodo);
    DoCreate();
}

TfrmDataValidaReajuste::~TfrmDataValidaReajuste()
{
    DoDestroy();
}

TDateTime TfrmDataValidaReajuste::KeyValue() const
{
    return dblComboPeriodo->currentIndex() < 0 ? 0.0 : dblComboPeriodo->currentData().toDouble();
}

void TfrmDataValidaReajuste::SetKeyValue(TDateTime data)
{
    const QSignalBlocker bloqueio(dblComboPeriodo);
    dblComboPeriodo->setCurrentIndex(dblComboPeriodo->findData(std::floor(data)));
}

int TfrmDataValidaReajuste::Sequencia() const
{
    int sequencia = 0;
    if (cbSequencia->currentIndex() < 0 || !TryStrToInt(Trim(cbSequencia->currentText()), sequencia))
        return 0;
    return sequencia;
}

void TfrmDataValidaReajuste::CarregaListas()
{
    {
        const QSignalBlocker bloqueioData(dblComboPeriodo);
        const QSignalBlocker bloqueioSeq(cbSequencia);
        dblComboPeriodo->clear();
        cbSequencia->clear();
    }
    if (!dmKWS)
        return;
    TQuery* q = dmKWS->qrySelPeriodoReajuste;
    q->Close();
    q->SQL().clear();
    q->SQL() << QStringLiteral("SELECT DISTINCT DT_INIC_VIGN") << QStringLiteral("FROM TB_COMUNICADO")
             << QStringLiteral("WHERE NR_REGS_OPER = :NR_REGS_OPER") << QStringLiteral("AND IN_TRANSMITIDO = :NAO")
             << QStringLiteral("and versao_KVD >= :VERSAO_LIMITE") << QStringLiteral("ORDER BY DT_INIC_VIGN");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(CodigoOperadora());
    q->ParamByName(QStringLiteral("NAO")).SetAsBoolean(false);
    q->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    q->Open();
    {
        const QSignalBlocker bloqueio(dblComboPeriodo);
        for (q->First(); !q->Eof(); q->Next())
            dblComboPeriodo->addItem(q->FieldByName(QStringLiteral("PERIODOREAJ")).AsString(),
                                     std::floor(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime()));
    }
    if (q->IsEmpty())
        return;
    q->First();
    SetKeyValue(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime());
    CarregaSequencias(KeyValue());
}

void TfrmDataValidaReajuste::CarregaSequencias(TDateTime data)
{
    dmKWS->AbreComunicadosData(CodigoOperadora(), data);
    const QSignalBlocker bloqueio(cbSequencia);
    dmKWS->PreencheComboSequencia(cbSequencia, true);
}

bool TfrmDataValidaReajuste::ShowForm(TDateTime& data)
{
    confirmado_ = false;
    CarregaListas();
    ShowModal();
    data = KeyValue();
    return confirmado_;
}

void TfrmDataValidaReajuste::FormShow(QObject*)
{
    btnConfirma->setEnabled(dblComboPeriodo->currentIndex() >= 0 && cbSequencia->currentIndex() >= 0);
}

void TfrmDataValidaReajuste::dblComboPeriodoCloseUp(QObject*)
{
    if (dblComboPeriodo->currentIndex() >= 0 && dmKWS)
        CarregaSequencias(KeyValue());
}

void TfrmDataValidaReajuste::btnConfirmaClick(QObject*)
{
    if (dblComboPeriodo->currentIndex() < 0) {
        MessageDlg(QStringLiteral("Selecione uma data"), mtInformation, {mbOK});
        dblComboPeriodo->setFocus();
        return;
    }
    confirmado_ = true;
    SetModalResult(mrOk);
}

void TfrmDataValidaReajuste::btnCancelaClick(QObject*)
{
    confirmado_ = false;
    SetModalResult(mrCancel);
}
