#include "entry/IncorporaDados.h"

#include "app/udmKWS.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>

namespace {

const QString kVersaoAtual = QStringLiteral("3.0.0");

}  // namespace

TfrmIncorporaDados::TfrmIncorporaDados(const QString& codigo, QWidget* parent) : TForm(parent), codigo_(codigo)
{
    setObjectName(QStringLiteral("frmIncorporaDados"));
    SetCaption(QStringLiteral("Copiar dados de outro comunicado"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(330, 196);
    SetPosition(poScreenCenter);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(8, 8, 314, 64);
    auto* base = new QLabel(QStringLiteral("Base de dados a  ser  utilizada"), Panel1);
    base->setGeometry(8, 4, 290, 16);
    RB_VersaoTres = new QRadioButton(QStringLiteral("Versão Igual ou superior a  3.0.0"), Panel1);
    RB_VersaoTres->setObjectName(QStringLiteral("RB_VersaoTres"));
    RB_VersaoTres->setGeometry(8, 22, 290, 18);
    RB_MenorTres = new QRadioButton(QStringLiteral("Anteriores a  versão 3.0.0"), Panel1);
    RB_MenorTres->setObjectName(QStringLiteral("RB_MenorTres"));
    RB_MenorTres->setGeometry(8, 40, 290, 18);

    auto* rotuloData = new QLabel(QStringLiteral("Data"), this);
    rotuloData->setGeometry(8, 82, 150, 16);
    dblComboPeriodo = new QComboBox(this);
    dblComboPeriodo->setObjectName(QStringLiteral("dblComboPeriodo"));
    dblComboPeriodo->setEditable(false);
    dblComboPeriodo->setToolTip(QStringLiteral("Selecione a data do comunicado"));
    dblComboPeriodo->setGeometry(8, 100, 200, 22);
    rotuloData->setBuddy(dblComboPeriodo);

    auto* rotuloSeq = new QLabel(QStringLiteral("Comunicado Nº"), this);
    rotuloSeq->setGeometry(222, 82, 100, 16);
    cbSequencia = new QComboBox(this);
    cbSequencia->setObjectName(QStringLiteral("cbSequencia"));
    cbSequencia->setEditable(false);
    cbSequencia->setProperty("MaxLength", 4);
    cbSequencia->setToolTip(QStringLiteral("Selecione a seqüência"));
    cbSequencia->setGeometry(222, 100, 60, 22);
    rotuloSeq->setBuddy(cbSequencia);

    auto botao = [this](const char* nome, const QString& texto, const QString& dica, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setGeometry(x, 160, 100, 25);
        b->setAutoDefault(false);
        return b;
    };
    btnConfirma = botao("btnConfirma", QStringLiteral("&Confirmar"), QStringLiteral("Confirmar"), 114);
    btnCancela = botao("btnCancela", QStringLiteral("C&ancelar"), QStringLiteral("Cancelar"), 222);
    SetCancelButton(btnCancela, mrNone);

    for (QRadioButton* rb : {RB_VersaoTres, RB_MenorTres})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { Guarded([this, rb] { RB_VersaoTresClick(rb); }); });
    connect(dblComboPeriodo, &QComboBox::activated, this,
            [this] { Guarded([this] { dblComboPeriodoCloseUp(dblComboPeriodo); }); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    OnCreate = [this] { FormCreate(this); };
    OnShow = [this] { Guarded([this] { FormShow(this); }); };
    SetActiveControl(dblComboPeriodo);
    DoCreate();
}

TfrmIncorporaDados::~TfrmIncorporaDados()
{
    DoDestroy();
}

bool TfrmIncorporaDados::ShowForm()
{
    confirmado_ = false;
    ShowModal();
    return confirmado_;
}

TDateTime TfrmIncorporaDados::KeyValue() const
{
    return dblComboPeriodo->currentIndex() < 0 ? 0.0 : dblComboPeriodo->currentData().toDouble();
}

void TfrmIncorporaDados::SetKeyValue(TDateTime data)
{
    const QSignalBlocker bloqueio(dblComboPeriodo);
    dblComboPeriodo->setCurrentIndex(dblComboPeriodo->findData(std::floor(data)));
}

void TfrmIncorporaDados::FormCreate(QObject*)
{
    RB_VersaoTres->setChecked(true);
}

void TfrmIncorporaDados::FormShow(QObject*)
{
    CarregaDatas();
}

void TfrmIncorporaDados::RB_VersaoTresClick(QObject*)
{
    CarregaDatas();
}

void TfrmIncorporaDados::CarregaDatas()
{
    {
        const QSignalBlocker bloqueioData(dblComboPeriodo);
        const QSignalBlocker bloqueioSeq(cbSequencia);
        dblComboPeriodo->clear();
        cbSequencia->clear();
    }
    versao_ = RB_VersaoTres->isChecked() ? QStringLiteral("3") : QStringLiteral("2");
    if (!dmKWS)
        return;
    TQuery* q = dmKWS->qrySelPeriodoReajuste;
    q->Close();
    q->SQL().clear();
    q->SQL() << QStringLiteral("SELECT DISTINCT DT_INIC_VIGN") << QStringLiteral("FROM TB_COMUNICADO")
             << QStringLiteral("WHERE NR_REGS_OPER = :NR_REGS_OPER")
             << (versao_ == QLatin1String("3") ? QStringLiteral("AND VERSAO_KVD >= :VERSAO_LIMITE")
                                               : QStringLiteral("AND VERSAO_KVD < :VERSAO_LIMITE"))
             << QStringLiteral("ORDER BY DT_INIC_VIGN");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo_);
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

void TfrmIncorporaDados::CarregaSequencias(TDateTime data)
{
    dmKWS->AbreComunicadosVersao(codigo_, versao_, data);
    const QSignalBlocker bloqueio(cbSequencia);
    dmKWS->PreencheComboSequencia(cbSequencia, true);
}

void TfrmIncorporaDados::dblComboPeriodoCloseUp(QObject*)
{
    if (dblComboPeriodo->currentIndex() >= 0 && dmKWS)
        CarregaSequencias(KeyValue());
}

void TfrmIncorporaDados::btnConfirmaClick(QObject*)
{
    int sequencia = 0;
    const bool escolhido = dmKWS && dblComboPeriodo->currentIndex() >= 0 &&
                           TryStrToInt(cbSequencia->currentText().trimmed(), sequencia);
    if (escolhido)
        dmKWS->AbreIncReajuste(codigo_, KeyValue(), sequencia);
    if (!escolhido || dmKWS->QryIncReajuste->IsEmpty()) {
        MessageBox(QStringLiteral("Para o período e comunicado informado, não existem dados"),
                   QStringLiteral("Atenção"), MB_OK);
        return;
    }
    confirmado_ = true;
    SetModalResult(mrOk);
}

void TfrmIncorporaDados::btnCancelaClick(QObject*)
{
    confirmado_ = false;
    SetModalResult(mrCancel);
}
