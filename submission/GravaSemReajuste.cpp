#include "submission/GravaSemReajuste.h"

#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "submission/ArquivoTexto.h"
#include "submission/GravaReajuste.h"
#include "submission/Gzip.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

namespace {

QString Campo(const TDataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

int Inteiro(const TDataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsInteger();
}

void Informa(const QString& texto)
{
    MessageDlg(texto, mtInformation, {mbOK});
}

QString Operadora()
{
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return QString();
    return Campo(*dmKWS->tblOper, "NR_REGS_OPER");
}

// Removes the temporary file however the run ends.
class Temporario {
public:
    explicit Temporario(QString nome) : nome_(std::move(nome)) {}
    Temporario(const Temporario&) = delete;
    Temporario& operator=(const Temporario&) = delete;
    ~Temporario() { QFile::remove(nome_); }

private:
    QString nome_;
};

}  // namespace

TfrmGravaSemReajuste::TfrmGravaSemReajuste(QWidget* parent)
    : TForm(parent), dirExe_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("frmGravaSemReajuste"));
    SetCaption(QStringLiteral("Gravar Comunicado"));
    SetPosition(poScreenCenter);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    Label2 = new QLabel(QStringLiteral("Ano"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    dblcbxData = new QComboBox(this);
    dblcbxData->setObjectName(QStringLiteral("dblcbxData"));
    dblcbxData->setEditable(false);
    dblcbxData->setToolTip(QStringLiteral("Selecione a data do comunicado"));
    Label2->setBuddy(dblcbxData);
    Label1 = new QLabel(QStringLiteral("Destino"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    diredDestino = new TDirectoryEdit(this);
    diredDestino->setObjectName(QStringLiteral("diredDestino"));
    diredDestino->SetDialogKind(dkWin32);
    diredDestino->SetDialogOptions(sdAllowCreate);
    diredDestino->SetDialogText(QStringLiteral("Diretório Destino"));
    diredDestino->setToolTip(QStringLiteral("Selecione o diretório destino"));
    Label1->setBuddy(diredDestino);
    btnCria = new QPushButton(QStringLiteral("Gravar"), this);
    btnCria->setObjectName(QStringLiteral("btnCria"));
    btnCria->setToolTip(QStringLiteral("Confirma Gravação"));
    btnCria->setVisible(false);
    btnCancela = new QPushButton(QStringLiteral("Sair"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Sair"));
    dbmmJustTec = new QPlainTextEdit(this);
    dbmmJustTec->setObjectName(QStringLiteral("dbmmJustTec"));
    dbmmJustTec->setVisible(false);

    gzReajuste = new TGzip(this);
    gzReajuste->setObjectName(QStringLiteral("gzReajuste"));
    gzReajuste->SetGzipHeader(TGzip::filename | TGzip::comment);
    gzReajuste->SetCompressionLevel(6);
    gzReajuste->SetCompressionType(TGzip::TCompressionType::Standard);

    auto* grade = new QGridLayout(this);
    grade->addWidget(Label2, 0, 0);
    grade->addWidget(dblcbxData, 1, 0);
    grade->addWidget(Label1, 2, 0);
    grade->addWidget(diredDestino, 3, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnCria);
    botoes->addWidget(btnCancela);
    grade->addLayout(botoes, 4, 0);
    setMinimumWidth(380);

    SetCancelButton(btnCancela, mrNone);
    connect(dblcbxData, &QComboBox::activated, this, [this] { Guarded([this] { dblcbxDataCloseUp(dblcbxData); }); });
    connect(btnCria, &QPushButton::clicked, this, [this] { Guarded([this] { btnCriaClick(btnCria); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(btnCancela); });
    OnActivate = [this] { FormActivate(); };
    SetActiveControl(dblcbxData);
    DoCreate();
}

TfrmGravaSemReajuste::~TfrmGravaSemReajuste()
{
    DoDestroy();
}

TDateTime TfrmGravaSemReajuste::DataEscolhida() const
{
    return dblcbxData->currentIndex() < 0 ? 0.0 : dblcbxData->currentData().toDouble();
}

void TfrmGravaSemReajuste::FormActivate()
{
    if (dmKWS) {
        TQuery* q = dmKWS->qrySelPeriodoSemReajuste;
        q->Close();
        q->SQL().clear();
        q->SQL() << QStringLiteral("SELECT DT_INIC_VIGN, IN_TRANSMITIDO")
                 << QStringLiteral("FROM TB_COMUNICADO_SEM_REAJUSTE") << QStringLiteral("WHERE NR_REGS_OPER = :NR_REGS_OPER")
                 << QStringLiteral("AND IN_TRANSMITIDO = :NAO_TRANSMITIDO") << QStringLiteral("ORDER BY DT_INIC_VIGN");
        q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(Operadora());
        q->ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
        q->Open();
        const TDateTime anterior = DataEscolhida();
        const QSignalBlocker bloqueio(dblcbxData);
        dblcbxData->clear();
        for (q->First(); !q->Eof(); q->Next())
            dblcbxData->addItem(Campo(*q, "Ano"),
                                std::floor(q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime()));
        // A year still listed stays chosen; nothing is chosen otherwise.
        dblcbxData->setCurrentIndex(anterior > 0 ? dblcbxData->findData(anterior) : -1);
        q->First();
    }
    diredDestino->SetText(ExcludeTrailingPathDelimiter(dirExe_));
}

void TfrmGravaSemReajuste::dblcbxDataCloseUp(QObject*)
{
    if (dblcbxData->currentIndex() >= 0)
        btnCria->setVisible(true);
}

void TfrmGravaSemReajuste::btnCancelaClick(QObject*)
{
    Close();
}

QString TfrmGravaSemReajuste::NomeArquivoTemporario(const QString& destino, const QString& operadora, TDateTime data)
{
    return IncludeTrailingPathDelimiter(destino) + u'S' + operadora + u'_' +
           FormatDateTime(QStringLiteral("yyyymmdd"), data) + QStringLiteral(".srj");
}

QString TfrmGravaSemReajuste::LinhaA3(const TDataSet& operadora, TDateTime data)
{
    return QStringLiteral("A3") + Campo(operadora, "NR_REGS_OPER") + Campo(operadora, "CD_CNPJ_OPER") +
           TGravaReajuste::Texto(Campo(operadora, "NM_RAZAO_SOCIAL"), 60) +
           FormatDateTime(QStringLiteral("ddmmyyyy"), data);
}

QString TfrmGravaSemReajuste::LinhaB3(const TDataSet& contrato)
{
    return QStringLiteral("B3") + Utilitarios::FormataInteiro(Inteiro(contrato, "SEQ_PLANO"), 6) +
           Campo(contrato, "NR_REG_PLANO") + TGravaReajuste::Texto(Campo(contrato, "NM_PLANO"), 60) +
           TGravaReajuste::Texto(Campo(contrato, "NR_CONTRATO"), 20) + IntToStr(Inteiro(contrato, "IN_PATR")) +
           Utilitarios::FormataInteiro(Inteiro(contrato, "NR_BENE"), 10);
}

QString TfrmGravaSemReajuste::LinhaZ3(int contratos)
{
    return QStringLiteral("Z3") + Utilitarios::FormataInteiro(contratos + 1, 6) +
           Utilitarios::FormataInteiro(contratos, 6);
}

bool TfrmGravaSemReajuste::ValidaGravacao(QStringList& erros) const
{
    // What the file cannot hold would reach the agency as "?", unlike what the
    // user sees and prints.
    erros = UtilKWS::ErrosCodigoOperadora(*dmKWS->tblOper);
    bool valido = erros.isEmpty();
    TQuery& c = *dmKWS->qrySemReajContr;
    for (c.First(); !c.Eof(); c.Next()) {
        if (Inteiro(c, "NR_BENE") < 1)
            valido = false;
        const QStringList doContrato = UtilKWS::ErrosCodigoSemReajuste(c);
        if (!doContrato.isEmpty()) {
            erros << doContrato;
            valido = false;
        }
    }
    return valido;
}

void TfrmGravaSemReajuste::EscreveArquivo(const QString& temporario, TDateTime data)
{
    TArquivoTexto arquivo(temporario, true);
    arquivo.Escreve(LinhaA3(*dmKWS->tblOper, data));
    int contratos = 0;
    TQuery& c = *dmKWS->qrySemReajContr;
    for (c.First(); !c.Eof(); c.Next()) {
        arquivo.Escreve(LinhaB3(c));
        ++contratos;
    }
    arquivo.Escreve(LinhaZ3(contratos));
    arquivo.Fecha();
}

void TfrmGravaSemReajuste::MarcaTransmitido()
{
    TConnection* con = dmKWS->adoconKWS;
    TQuery* q = dmKWS->qryTxComunicado;
    const int nivel = con->BeginTrans();
    try {
        q->Edit();
        q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).SetAsBoolean(true);
        q->Post();
        con->CommitTrans();
    } catch (...) {
        q->Cancel();
        // A failed commit has already rolled its level back.
        if (con->TransactionLevel() >= nivel)
            con->RollbackTrans();
        throw;
    }
}

void TfrmGravaSemReajuste::btnCriaClick(QObject*)
{
    const QString destino = diredDestino->text();
    if (destino.isEmpty()) {
        Informa(QStringLiteral("Informe o diretório para gravação do arquivo!"));
        return;
    }
    if (!dmKWS)
        return;
    const QString operadora = Operadora();
    const TDateTime data = DataEscolhida();
    TQuery* q = dmKWS->qryTxComunicado;
    q->Close();
    q->SQL().clear();
    q->SQL() << QStringLiteral("SELECT * FROM TB_COMUNICADO_SEM_REAJUSTE")
             << QStringLiteral("WHERE IN_TRANSMITIDO = :NAO_TRANSMITIDO") << QStringLiteral("AND NR_REGS_OPER = :NR_REGS_OPER")
             << QStringLiteral("AND DT_INIC_VIGN = :DT_INIC_VIGN");
    q->ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(operadora);
    q->ParamByName(QStringLiteral("DT_INIC_VIGN")).SetAsString(DateToIso(std::floor(data)));
    q->Open();
    const QString temporario = NomeArquivoTemporario(destino, operadora, data);
    const QString resultado = ChangeFileExt(temporario, QStringLiteral(".xog"));

    if (q->IsEmpty()) {
        Informa(QStringLiteral("Não há comunicado gravado neste ano!"));
        return;
    }
    dmKWS->AbreSemReajustesAno(operadora, data);
    if (dmKWS->qrySemReajContr->IsEmpty()) {
        Informa(QStringLiteral("Comunicado não preenchido!\rO arquivo não foi gerado.!"));
        return;
    }
    QStringList erros;
    if (!ValidaGravacao(erros)) {
        QString texto = QStringLiteral("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!");
        if (!erros.isEmpty()) {
            // A box taller than the screen would hide its button.
            texto += QStringLiteral("\r\r") + erros.mid(0, MaximoErrosMostrados).join(u'\r');
            if (erros.size() > MaximoErrosMostrados)
                texto += QStringLiteral("\r... e mais %1 erros.").arg(erros.size() - MaximoErrosMostrados);
        }
        Informa(texto);
        return;
    }

    int compressao;
    {
        Temporario apaga(temporario);
        BusyCursorGuard ocupado;
        EscreveArquivo(temporario, data);
        gzReajuste->SetFileSource(temporario);
        gzReajuste->SetFileDestination(resultado);
        gzReajuste->SetComments(operadora);
        compressao = gzReajuste->Gzip();
    }
    if (compressao == 0 && FileExists(resultado)) {
        Informa(QStringLiteral("O arquivo [ ") + resultado + QStringLiteral(" ]\rfoi gerado com sucesso!\r"
                                                                              "Acesse a página da XOG na internet e "
                                                                              "faça a sua transmissão."));
        MarcaTransmitido();
    } else {
        MessageDlg(QStringLiteral("O arquivo [ ") + resultado + QStringLiteral(" ]\rNÃO foi gerado!"), mtError, {mbOK});
    }
    FormActivate();
    btnCria->setVisible(false);
}
