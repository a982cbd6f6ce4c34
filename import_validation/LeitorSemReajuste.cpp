#include "import_validation/LeitorSemReajuste.h"

#include "import_validation/LinhasArquivo.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace {

const QString kFormato1 =
    QStringLiteral("Erro ao processar o arquivo (1). Formato inválido! Operação não realizada.");
const QString kFormato2 =
    QStringLiteral("Erro ao processar o arquivo (2). Formato inválido! Operação não realizada.");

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

TLeitorSemReajuste::TLeitorSemReajuste(TdmKWS& dm) : dm_(dm), con_(*dm.adoconKWS) {}

TLeitorSemReajuste::TResultado TLeitorSemReajuste::Importa(const QString& arquivo)
{
    mensagens_.clear();
    QString texto;
    {
        QFile f(arquivo);
        QString motivo;
        if (!OpenForReading(f, &motivo)) {
            Mensagem(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ") + motivo +
                         QStringLiteral("."),
                     TTipoMensagem::Erro);
            return TResultado::Ilegivel;
        }
        texto = DecodificaArquivo(f.readAll());
    }
    const std::vector<qsizetype> inicios = LinhasArquivo::Inicios(texto.constData(), texto.size());
    if (inicios.size() < 2) {
        Mensagem(QStringLiteral("Arquivo não contém informações contratos sem reajuste!"), TTipoMensagem::Informacao);
        return TResultado::Vazio;
    }

    TResultado r = TResultado::Formato;
    try {
        TTransaction transacao(con_);
        r = Grava(texto, inicios);
        if (r == TResultado::Gravado)
            transacao.Commit();
    } catch (...) {
        r = TResultado::Falha;
    }
    if (r == TResultado::Falha)
        Mensagem(kFormato2, TTipoMensagem::Erro);
    else if (r == TResultado::Gravado)
        Mensagem(QStringLiteral("Importação realizada com sucesso!!"), TTipoMensagem::Informacao);
    else if (r == TResultado::Formato)
        Mensagem(kFormato1, TTipoMensagem::Erro);
    return r;
}

TLeitorSemReajuste::TResultado TLeitorSemReajuste::Grava(const QString& texto, const std::vector<qsizetype>& inicios)
{
    const std::size_t quantidade = inicios.size() - 1;
    auto linha = [&](std::size_t i) {
        return texto.mid(inicios[i], LinhasArquivo::Tamanho(texto.constData(), inicios, i));
    };
    const QString cabecalho = linha(0);
    if (!cabecalho.startsWith(QStringLiteral("S1"))) {
        Mensagem(QStringLiteral("Arquivo não contém identificação da operadora (header)!"), TTipoMensagem::Erro);
        return TResultado::Interrompido;
    }
    const QString operadora = Campo(cabecalho, 3, 6);
    const QString cnpj = Campo(cabecalho, 9, 14);
    const QString razao = TrimRight(Campo(cabecalho, 23, 60));
    const TDateTime data = StrToDate(QStringLiteral("01/01/") + Campo(cabecalho, 87, 4));

    const TdmKWS::TSituacaoAno ano = dm_.SituacaoAnoSemReajuste(operadora, data);
    if (ano.transmitido) {
        Mensagem(QStringLiteral("Comunicado já transmitido,\rImportação não permitida!"), TTipoMensagem::Aviso);
        return TResultado::Interrompido;
    }

    // The file's operator need not be the current one.
    dm_.GravaOperadoraArquivo(operadora, cnpj, razao);

    if (!ano.existe)
        dm_.IncluiAnoSemReajuste(operadora, data);
    TdmKWS::TPlanosImportacao planos = dm_.PlanosImportacao(operadora);

    bool ok = true;
    int ultimoTipo = 1;
    int contratos = 0;
    // A file of one line has read past its end: an empty last line.
    const QString ultima = quantidade > 1 ? linha(quantidade - 1) : QString();
    for (std::size_t i = 1; i + 1 < quantidade; ++i) {
        const QString l = linha(i);
        if (!l.startsWith(QStringLiteral("S2"))) {
            Mensagem(QStringLiteral("Identificação de registro inválida!"), TTipoMensagem::Erro);
            ok = false;
            break;
        }
        ultimoTipo = 2;
        ++contratos;
        GravaContrato(operadora, data, planos, l);
    }

    if (ok && ultima.startsWith(QStringLiteral("S9"))) {
        ultimoTipo = 9;
        if (Inteiro(Campo(ultima, 3, 6)) != contratos + 2) {
            Mensagem(QStringLiteral("Quantidade total de registros inválida!"), TTipoMensagem::Erro);
            ok = false;
        } else if (Inteiro(Campo(ultima, 9, 6)) != contratos) {
            Mensagem(QStringLiteral("Quantidade total de registros Tipo 2 inválida!"), TTipoMensagem::Erro);
            ok = false;
        }
    }
    return ok && ultimoTipo == 9 ? TResultado::Gravado : TResultado::Formato;
}

void TLeitorSemReajuste::GravaContrato(const QString& operadora, TDateTime data, TdmKWS::TPlanosImportacao& planos,
                                       const QString& linha)
{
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

    // Plans without registration all share its placeholder: each is its own
    // plan by name, or the contracts of one would move to another and the
    // first one's name would be overwritten.
    int seqPlano = 0;
    if (const std::optional<int> achado = planos.Localiza(registro, nomePlano)) {
        seqPlano = *achado;
        planos.Renomeia(seqPlano, nomePlano);
    } else {
        seqPlano = planos.Inclui(registro, nomePlano);
    }

    if (!dm_.ExisteContrato(operadora, seqPlano, contrato))
        dm_.IncluiContrato(operadora, seqPlano, contrato);

    // The contract of the year: a contract listed twice keeps the later values
    // on its one row.
    if (!dm_.ExisteSemReajuste(operadora, data, seqPlano, contrato))
        dm_.IncluiSemReajuste(operadora, data, seqPlano, contrato, patrocinio, beneficiarios);
    else
        dm_.AlteraSemReajuste(operadora, data, seqPlano, contrato, patrocinio, beneficiarios);
}
