/*
 * Builds the no-adjustment submission file for the current operator and chosen year, then
 * gzip-compresses it. Grava checks the destination and opens the year's data through the data
 * module. It validates every contract row, then writes an A3 header, one B3 line per row of
 * qrySemReajContr and a Z3 trailer into a temporary .srj file, and compresses that into a .xog
 * beside it. ValidaGravacao and EscreveArquivo each walk the same query from First and leave it at
 * Eof. Only a zero Gzip result with the .xog present marks the year transmitted.
 */
#include "submission/GravaSemReajuste.h"

#include "app/ComunicadoSemReajuste.h"
#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "submission/ArquivoTexto.h"
#include "submission/GravaReajuste.h"
#include "submission/Gzip.h"

#include <QFile>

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

// Removes the temporary file however the run ends.
class Temporario {
public:
    explicit Temporario(QString nome) : nome_(std::move(nome)) {}
    Temporario(const Temporario&) = delete;
    Temporario& operator=(const Temporario&) = delete;
    // Also runs when the file was never created; the failed removal is ignored.
    ~Temporario() { QFile::remove(nome_); }

private:
    QString nome_;
};

}  // namespace

TGravaSemReajuste::TGravaSemReajuste(TdmKWS& dm, QObject* parent) : QObject(parent), dm_(dm)
{
    gzReajuste = new TGzip(this);
    gzReajuste->setObjectName(QStringLiteral("gzReajuste"));
    // The comment field is filled with the operator code just before each compression.
    gzReajuste->SetGzipHeader(TGzip::filename | TGzip::comment);
    gzReajuste->SetCompressionLevel(6);
    gzReajuste->SetCompressionType(TGzip::TCompressionType::Standard);
}

QString TGravaSemReajuste::Operadora() const
{
    // With the table closed or empty the operator is empty, and the file name becomes
    // S_<yyyymmdd>.srj.
    if (!dm_.tblOper->Active() || dm_.tblOper->IsEmpty())
        return QString();
    return Campo(*dm_.tblOper, "NR_REGS_OPER");
}

QString TGravaSemReajuste::NomeArquivoTemporario(const QString& destino, const QString& operadora, TDateTime data)
{
    // Operator 123456 gives <folder>/S123456_<yyyymmdd>.srj, with the separator added only when
    // the folder lacks one.
    return IncludeTrailingPathDelimiter(destino) + u'S' + operadora + u'_' +
           FormatDateTime(QStringLiteral("yyyymmdd"), data) + QStringLiteral(".srj");
}

QString TGravaSemReajuste::LinhaA3(const TDataSet& operadora, TDateTime data)
{
    return QStringLiteral("A3") + Campo(operadora, "NR_REGS_OPER") + Campo(operadora, "CD_CNPJ_OPER") +
           TGravaReajuste::Texto(Campo(operadora, "NM_RAZAO_SOCIAL"), 60) +
           FormatDateTime(QStringLiteral("ddmmyyyy"), data);
}

QString TGravaSemReajuste::LinhaB3(const TDataSet& contrato)
{
    return QStringLiteral("B3") + Utilitarios::FormataInteiro(Inteiro(contrato, "SEQ_PLANO"), 6) +
           Campo(contrato, "NR_REG_PLANO") + TGravaReajuste::Texto(Campo(contrato, "NM_PLANO"), 60) +
           TGravaReajuste::Texto(Campo(contrato, "NR_CONTRATO"), 20) + IntToStr(Inteiro(contrato, "IN_PATR")) +
           Utilitarios::FormataInteiro(Inteiro(contrato, "NR_BENE"), 10);
}

QString TGravaSemReajuste::LinhaZ3(int contratos)
{
    // The first count equals the lines written before the trailer: for 3 contracts, A3 plus 3 B3
    // gives 4.
    return QStringLiteral("Z3") + Utilitarios::FormataInteiro(contratos + 1, 6) +
           Utilitarios::FormataInteiro(contratos, 6);
}

bool TGravaSemReajuste::ValidaGravacao(QStringList& erros) const
{
    // What the file cannot hold would reach the agency as "?", unlike what the
    // user sees and prints.
    erros = UtilKWS::ErrosCodigoOperadora(*dm_.tblOper);
    // Operator code errors come first; any of them already makes the run invalid.
    bool valido = erros.isEmpty();
    TQuery& c = *dm_.qrySemReajContr;
    for (c.First(); !c.Eof(); c.Next()) {
        // Fails without adding a message, so the result can be false while erros stays empty.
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

void TGravaSemReajuste::EscreveArquivo(const QString& temporario)
{
    TArquivoTexto arquivo(temporario, true);
    arquivo.Escreve(LinhaA3(*dm_.tblOper, data_));
    int contratos = 0;
    TQuery& c = *dm_.qrySemReajContr;
    for (c.First(); !c.Eof(); c.Next()) {
        arquivo.Escreve(LinhaB3(c));
        // The count feeds the Z3 trailer.
        ++contratos;
    }
    arquivo.Escreve(LinhaZ3(contratos));
    // Closed before compression, which reads this file back.
    arquivo.Fecha();
}

TGravaSemReajuste::TResultado TGravaSemReajuste::Grava()
{
    if (destino_.isEmpty()) {
        Informa(QStringLiteral("Informe o diretório para gravação do arquivo!"));
        return TResultado::Interrompido;
    }
    const QString operadora = Operadora();
    const bool temAno = dm_.AbreTxAnoSemReajuste(operadora, data_);
    const QString temporario = NomeArquivoTemporario(destino_, operadora, data_);
    // The result keeps the temporary name and swaps .srj for .xog.
    const QString resultado = ChangeFileExt(temporario, QStringLiteral(".xog"));

    if (!temAno) {
        Informa(QStringLiteral("Não há comunicado gravado neste ano!"));
        return TResultado::Interrompido;
    }
    // Fills qrySemReajContr, which validation and writing both iterate.
    dm_.AbreSemReajustesAno(operadora, data_);
    if (dm_.qrySemReajContr->IsEmpty()) {
        Informa(QStringLiteral("Comunicado não preenchido!\rO arquivo não foi gerado.!"));
        return TResultado::Interrompido;
    }
    QStringList erros;
    if (!ValidaGravacao(erros)) {
        QString texto = QStringLiteral("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!");
        // Empty when only a beneficiary count failed, and then only the header text is shown.
        if (!erros.isEmpty()) {
            // A box taller than the screen would hide its button.
            texto += QStringLiteral("\r\r") + erros.mid(0, MaximoErrosMostrados).join(u'\r');
            if (erros.size() > MaximoErrosMostrados)
                texto += QStringLiteral("\r... e mais %1 erros.").arg(erros.size() - MaximoErrosMostrados);
        }
        Informa(texto);
        return TResultado::Interrompido;
    }

    // Declared outside the block so the code survives the guards. By the time any message shows,
    // the temporary file is gone and the cursor is restored.
    int compressao;
    {
        // Built before the busy cursor, so it is destroyed last, after compression has finished
        // reading the file.
        Temporario apaga(temporario);
        BusyCursorGuard ocupado;
        EscreveArquivo(temporario);
        gzReajuste->SetFileSource(temporario);
        gzReajuste->SetFileDestination(resultado);
        gzReajuste->SetComments(operadora);
        compressao = gzReajuste->Gzip();
    }
    // A nonzero Gzip code such as 102 falls through to the error message below.
    if (compressao == 0 && FileExists(resultado)) {
        Informa(QStringLiteral("O arquivo [ ") + resultado + QStringLiteral(" ]\rfoi gerado com sucesso!\r"
                                                                              "Acesse a página da XOG na internet e "
                                                                              "faça a sua transmissão."));
        // Only reached here, so a year becomes transmitted only once its compressed file exists.
        dm_.MarcaTransmitido();
        return TResultado::Gravado;
    }
    MessageDlg(QStringLiteral("O arquivo [ ") + resultado + QStringLiteral(" ]\rNÃO foi gerado!"), mtError, {mbOK});
    return TResultado::NaoGravado;
}
