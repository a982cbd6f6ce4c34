#include "import_validation/ImportaSemReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Query.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/BusyCursor.h"
#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const QString kFormato1 =
    QStringLiteral("Erro ao processar o arquivo (1). Formato inválido! Operação não realizada.");
const QString kFormato2 =
    QStringLiteral("Erro ao processar o arquivo (2). Formato inválido! Operação não realizada.");
const QString kSemRegistro = QStringLiteral("999999999");

// One statement of the import, every value bound by position (:P0, :P1...).
class Comando {
public:
    Comando(TConnection* con, std::initializer_list<const char*> linhas)
    {
        q_.SetConnection(con);
        for (const char* l : linhas)
            q_.SQL() << QString::fromUtf8(l);
    }
    TQuery& Abre(const QVariantList& valores)
    {
        q_.Close();
        Liga(valores);
        q_.Open();
        return q_;
    }
    void Executa(const QVariantList& valores)
    {
        q_.Close();
        Liga(valores);
        q_.ExecSQL();
    }

private:
    void Liga(const QVariantList& valores)
    {
        for (int i = 0; i < valores.size(); ++i)
            q_.ParamByName(QStringLiteral("P%1").arg(i)).SetValue(valores[i]);
    }
    TQuery q_;
};

// The field as the file has it; a short line gives what it holds.
QString Campo(const QString& linha, int posicao, int largura)
{
    return linha.mid(posicao - 1, largura);
}

int Inteiro(const QString& texto)
{
    return StrToInt(Trim(texto));
}

// The layout's files are Windows-1252, but one saved as UTF-8 (with or without
// its mark) would shift every field after an accented letter: the header's
// year would be read from the wrong columns and the names stored garbled. A
// Windows-1252 text of this kind is practically never well-formed UTF-8.
QString DecodificaArquivo(const QByteArray& bytes)
{
    static const QByteArray marca("\xEF\xBB\xBF");
    if (bytes.startsWith(marca))
        return QString::fromUtf8(bytes.mid(marca.size()));
    const bool soAscii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!soAscii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8(bytes);
        if (!utf8.hasError())
            return texto;
    }
    return Win1252::Decode(bytes);
}

}  // namespace

TfrmImportaSemReajuste::TfrmImportaSemReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmImportaSemReajuste"));
    SetCaption(QStringLiteral("Importa Arquivo de Reajuste"));
    SetPosition(poScreenCenter);
    setWindowFlags(FlagsBordaDialogo({}) | Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("Origem"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    fnArqComunicado = new TFilenameEdit(this);
    fnArqComunicado->setObjectName(QStringLiteral("fnArqComunicado"));
    fnArqComunicado->SetFilter(QStringLiteral("Comunicados de Reajuste|*.*"));
    fnArqComunicado->SetDialogTitle(QStringLiteral("Comunicado de Reajuste"));
    btnCria = new QPushButton(QStringLiteral("Confirmar"), this);
    btnCria->setObjectName(QStringLiteral("btnCria"));
    btnCria->setToolTip(QStringLiteral("Confirma Gravação"));
    btnCria->setVisible(false);
    btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Sair"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(fnArqComunicado);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCria);
    botoes->addWidget(btnCancela);
    layout->addLayout(botoes);
    setMinimumWidth(420);

    SetCancelButton(btnCancela, mrCancel);
    SetButtonModalResult(btnCancela, mrCancel);
    connect(btnCria, &QPushButton::clicked, this, [this] { btnCriaClick(); });
    fnArqComunicado->OnChange = [this](QObject*) { fnArqComunicadoChange(); };
    OnActivate = [this] { FormActivate(); };
    DoCreate();
}

TfrmImportaSemReajuste::~TfrmImportaSemReajuste()
{
    DoDestroy();
}

void TfrmImportaSemReajuste::FormActivate()
{
    QString dir = QCoreApplication::applicationDirPath();
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    fnArqComunicado->SetInitialDir(dir);
}

void TfrmImportaSemReajuste::fnArqComunicadoChange()
{
    QString texto = fnArqComunicado->text();
    if (texto.isEmpty()) {
        btnCria->setVisible(false);
        return;
    }
    if (texto.contains(u'"')) {
        texto.remove(u'"');
        fnArqComunicado->setText(texto);
    }
    btnCria->setVisible(true);
}

bool TfrmImportaSemReajuste::LeLinhas(const QString& arquivo, QStringList& linhas)
{
    QFile f(arquivo);
    QString motivo;
    if (!OpenForReading(f, &motivo)) {
        MessageDlg(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ") + motivo +
                       QStringLiteral("."),
                   mtError, {mbOK});
        return false;
    }
    const QString texto = DecodificaArquivo(f.readAll());
    linhas.clear();
    qsizetype inicio = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        linhas << texto.mid(inicio, i - inicio);
        if (c == u'\r' && i + 1 < n && texto.at(i + 1) == u'\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        linhas << texto.mid(inicio);
    return true;
}

void TfrmImportaSemReajuste::btnCriaClick()
{
    const QString nome = fnArqComunicado->text();
    if (nome.isEmpty()) {
        MessageDlg(QStringLiteral("Informe o nome do arquivo de comunicado!"), mtInformation, {mbOK});
        return;
    }
    if (MessageDlg(QStringLiteral("Confirma a importação do arquivo ") + nome + QStringLiteral(" ?"),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    QStringList linhas;
    if (!LeLinhas(nome, linhas))
        return;
    if (linhas.isEmpty()) {
        MessageDlg(QStringLiteral("Arquivo não contém informações contratos sem reajuste!"), mtInformation, {mbOK});
        return;
    }
    if (!dmKWS)
        return;

    TConnection* con = dmKWS->adoconKWS;
    const int nivel = con->BeginTrans();
    auto desfaz = [con, nivel] {
        // A failed commit has already rolled its level back.
        if (con->TransactionLevel() >= nivel)
            con->RollbackTrans();
    };
    TFim fim = TFim::Formato;
    bool falhou = false;
    try {
        BusyCursorGuard ocupado;
        fim = Importa(linhas);
        if (fim == TFim::Sucesso)
            con->CommitTrans();
        else
            desfaz();
    } catch (...) {
        desfaz();
        falhou = true;
    }
    if (falhou)
        MessageDlg(kFormato2, mtError, {mbOK});
    else if (fim == TFim::Sucesso)
        MessageDlg(QStringLiteral("Importação realizada com sucesso!!"), mtInformation, {mbOK});
    else if (fim == TFim::Formato)
        MessageDlg(kFormato1, mtError, {mbOK});

    dmKWS->AtualizaTabelaOperadora();
    TTable* oper = dmKWS->tblOper;
    if (oper->Active() && !oper->IsEmpty()) {
        try {
            dmKWS->ObtemUltimaVigencia(Trim(oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString()));
        } catch (const Exception&) {
            // The stored file stands; the date shown is refreshed at the next choice of operator.
        }
    }
    btnCria->setVisible(false);
}

TfrmImportaSemReajuste::TFim TfrmImportaSemReajuste::Importa(const QStringList& linhas)
{
    TConnection* con = dmKWS->adoconKWS;
    const QString& cabecalho = linhas.first();
    if (!cabecalho.startsWith(QStringLiteral("S1"))) {
        MessageDlg(QStringLiteral("Arquivo não contém identificação da operadora (header)!"), mtError, {mbOK});
        return TFim::Interrompido;
    }
    const QString operadora = Campo(cabecalho, 3, 6);
    const QString cnpj = Campo(cabecalho, 9, 14);
    const QString razao = TrimRight(Campo(cabecalho, 23, 60));
    const TDateTime data = StrToDate(QStringLiteral("01/01/") + Campo(cabecalho, 87, 4));
    const QString dataIso = DateToIso(std::floor(data));

    Comando comunicado(con, {"SELECT * FROM TB_COMUNICADO_SEM_REAJUSTE", "WHERE NR_REGS_OPER = :P0",
                             "AND DT_INIC_VIGN = :P1"});
    const TQuery& existente = comunicado.Abre({operadora, dataIso});
    const bool existe = !existente.IsEmpty();
    if (existe && existente.FieldByName(QStringLiteral("IN_TRANSMITIDO")).AsBoolean()) {
        MessageDlg(QStringLiteral("Comunicado já transmitido,\rImportação não permitida!"), mtWarning, {mbOK});
        return TFim::Interrompido;
    }

    // The file's operator need not be the current one.
    Comando operadoraExiste(con, {"SELECT NR_REGS_OPER FROM TB_OPERADORA", "WHERE NR_REGS_OPER = :P0"});
    if (operadoraExiste.Abre({operadora}).IsEmpty())
        Comando(con, {"INSERT INTO TB_OPERADORA (NR_REGS_OPER) VALUES (:P0)"}).Executa({operadora});
    Comando(con, {"UPDATE TB_OPERADORA SET CD_CNPJ_OPER = :P0, NM_RAZAO_SOCIAL = :P1", "WHERE NR_REGS_OPER = :P2"})
        .Executa({cnpj, razao, operadora});

    if (!existe)
        Comando(con, {"INSERT INTO TB_COMUNICADO_SEM_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, IN_TRANSMITIDO)",
                      "VALUES (:P0, :P1, 0)"})
            .Executa({operadora, dataIso});

    bool ok = true;
    int ultimoTipo = 1;
    int contratos = 0;
    // A file of one line has read past its end: an empty last line.
    const QString ultima = linhas.size() > 1 ? linhas.last() : QString();
    for (qsizetype i = 1; i + 1 < linhas.size(); ++i) {
        const QString& linha = linhas.at(i);
        if (!linha.startsWith(QStringLiteral("S2"))) {
            MessageDlg(QStringLiteral("Identificação de registro inválida!"), mtError, {mbOK});
            ok = false;
            break;
        }
        ultimoTipo = 2;
        ++contratos;
        GravaContrato(operadora, dataIso, linha);
    }

    if (ok && ultima.startsWith(QStringLiteral("S9"))) {
        ultimoTipo = 9;
        if (Inteiro(Campo(ultima, 3, 6)) != contratos + 2) {
            MessageDlg(QStringLiteral("Quantidade total de registros inválida!"), mtError, {mbOK});
            ok = false;
        } else if (Inteiro(Campo(ultima, 9, 6)) != contratos) {
            MessageDlg(QStringLiteral("Quantidade total de registros Tipo 2 inválida!"), mtError, {mbOK});
            ok = false;
        }
    }
    return ok && ultimoTipo == 9 ? TFim::Sucesso : TFim::Formato;
}

void TfrmImportaSemReajuste::GravaContrato(const QString& operadora, const QString& dataIso, const QString& linha)
{
    TConnection* con = dmKWS->adoconKWS;
    const QString registro = Campo(linha, 3, 9);
    const QString nomePlano = TrimRight(Campo(linha, 12, 60));
    const QString contrato = TrimRight(Campo(linha, 72, 20));
    const QString modalidade = Campo(linha, 92, 1);
    // Only the two modalities of the layout are stored; anything else is a
    // malformed line, not a contract without sponsor information.
    int patrocinio = 0;
    if (modalidade == QStringLiteral("1"))
        patrocinio = 2;
    else if (modalidade == QStringLiteral("2"))
        patrocinio = 3;
    else
        throw EConvertError(QStringLiteral("Modalidade inválida: '%1'").arg(modalidade));
    const int beneficiarios = Inteiro(Campo(linha, 93, 10));
    if (contrato.isEmpty())
        throw EConvertError(QStringLiteral("Contrato não informado"));
    // The page's list ends at its first row without a plan name: a nameless
    // plan would hide the contracts after it, and the page's next save would
    // delete them.
    if (nomePlano.trimmed().isEmpty())
        throw EConvertError(QStringLiteral("Plano não informado"));

    Comando plano(con, {"SELECT SEQ_PLANO, NM_PLANO FROM TB_PLANO_REAJUSTE",
                        "WHERE NR_REGS_OPER = :P0 AND NR_REG_PLANO = :P1", "ORDER BY SEQ_PLANO"});
    TQuery& p = plano.Abre({operadora, registro});
    // Plans without registration all share its placeholder: each is its own
    // plan by name, or the contracts of one would move to another and the
    // first one's name would be overwritten.
    if (registro == kSemRegistro) {
        p.First();
        while (!p.Eof() &&
               QString::compare(TrimRight(p.FieldByName(QStringLiteral("NM_PLANO")).AsString()), nomePlano,
                                Qt::CaseInsensitive) != 0)
            p.Next();
    }
    int seqPlano = 0;
    if (p.IsEmpty() || p.Eof()) {
        Comando maior(con, {"SELECT MAX (SEQ_PLANO) AS MAX_SEQ_PLANO", "FROM TB_PLANO_REAJUSTE"});
        seqPlano = maior.Abre({}).FieldByName(QStringLiteral("MAX_SEQ_PLANO")).AsInteger() + 1;
        Comando(con, {"INSERT INTO TB_PLANO_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, NR_REG_PLANO, NM_PLANO)",
                      "VALUES (:P0, :P1, :P2, :P3)"})
            .Executa({operadora, seqPlano, registro, nomePlano});
    } else {
        seqPlano = p.FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger();
        Comando(con, {"UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = :P0", "WHERE NR_REGS_OPER = :P1 AND SEQ_PLANO = :P2"})
            .Executa({nomePlano, operadora, seqPlano});
    }

    Comando existeContrato(con, {"SELECT NR_CONTRATO FROM TB_CONTRATO_REAJUSTE",
                                 "WHERE NR_REGS_OPER = :P0 AND SEQ_PLANO = :P1 AND NR_CONTRATO = :P2"});
    if (existeContrato.Abre({operadora, seqPlano, contrato}).IsEmpty())
        Comando(con, {"INSERT INTO TB_CONTRATO_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, NR_CONTRATO)",
                      "VALUES (:P0, :P1, :P2)"})
            .Executa({operadora, seqPlano, contrato});

    // The contract of the year: a contract listed twice keeps the later values
    // on its one row.
    Comando doAno(con, {"SELECT NR_CONTRATO FROM TB_SEM_REAJUSTE",
                        "WHERE NR_REGS_OPER = :P0 AND DT_INIC_VIGN = :P1 AND SEQ_PLANO = :P2 AND NR_CONTRATO = :P3"});
    if (doAno.Abre({operadora, dataIso, seqPlano, contrato}).IsEmpty())
        Comando(con, {"INSERT INTO TB_SEM_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO, NR_CONTRATO, IN_PATR, NR_BENE)",
                      "VALUES (:P0, :P1, :P2, :P3, :P4, :P5)"})
            .Executa({operadora, dataIso, seqPlano, contrato, patrocinio, beneficiarios});
    else
        Comando(con, {"UPDATE TB_SEM_REAJUSTE SET IN_PATR = :P4, NR_BENE = :P5",
                      "WHERE NR_REGS_OPER = :P0 AND DT_INIC_VIGN = :P1 AND SEQ_PLANO = :P2 AND NR_CONTRATO = :P3"})
            .Executa({operadora, dataIso, seqPlano, contrato, patrocinio, beneficiarios});
}
