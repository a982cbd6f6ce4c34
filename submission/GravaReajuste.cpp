#include "submission/GravaReajuste.h"

#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/sys/Memory.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"
#include "submission/ArquivoTexto.h"
#include "submission/Crc32.h"
#include "submission/Gzip.h"
#include "submission/uJQT.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QString kProtocolo = QStringLiteral("EnvioJQT.KVD");
const QString kSistema = QStringLiteral("KVD");
const QString kVersaoPrograma = QStringLiteral("3.1.5");
const QString kSemRegistro = QStringLiteral("999999999");
// Milliseconds between two passes through the event loop while the rows are
// walked.
constexpr qint64 kIntervaloAtendimento = 25;

QString Campo(const TDataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

// Appends the date's month and year as "mmyyyy". A null date is the day
// count 0, whose month and year are 12 and 1899.
void PoeMesAno(QString& l, TDateTime data)
{
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(data, ano, mes, dia);
    if (mes < 1 || mes > 12 || ano < 0 || ano > 9999) {
        l += FormatDateTime(QStringLiteral("mmyyyy"), data);
        return;
    }
    const char16_t digitos[] = {char16_t(u'0' + mes / 10), char16_t(u'0' + mes % 10),
                                char16_t(u'0' + ano / 1000), char16_t(u'0' + ano / 100 % 10),
                                char16_t(u'0' + ano / 10 % 10), char16_t(u'0' + ano % 10)};
    l.append(reinterpret_cast<const QChar*>(digitos), 6);
}

// Appends the number as Utilitarios::FormataInteiro writes it: its digits
// left-filled with zeros to the width.
void PoeInteiro(QString& l, qint64 valor, int largura)
{
    if (valor < 0) {
        l += Utilitarios::FormataInteiro(valor, largura);
        return;
    }
    char16_t digitos[20];
    int n = 0;
    do {
        digitos[n++] = char16_t(u'0' + valor % 10);
        valor /= 10;
    } while (valor > 0);
    if (n < largura)
        l.resize(l.size() + (largura - n), u'0');
    while (n > 0)
        l += QChar(digitos[--n]);
}

// Whether the text holds a surrogate, or (comQuebras) a CR or an LF: looked
// for eight characters at a time where the machine can, since every field
// and every justification is scanned.
bool Contem(const QString& s, bool comQuebras)
{
    const auto* p = reinterpret_cast<const ushort*>(s.utf16());
    const qsizetype n = s.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i mascara = _mm_set1_epi16(short(0xF800)), surrogate = _mm_set1_epi16(short(0xD800));
    const __m128i cr = _mm_set1_epi16(comQuebras ? u'\r' : 0xD800), lf = _mm_set1_epi16(comQuebras ? u'\n' : 0xD800);
    __m128i achado = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        achado = _mm_or_si128(achado, _mm_cmpeq_epi16(_mm_and_si128(v, mascara), surrogate));
        achado = _mm_or_si128(achado, _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
    }
    if (_mm_movemask_epi8(achado) != 0)
        return true;
#endif
    for (; i < n; ++i) {
        const ushort u = p[i];
        if ((u & 0xF800) == 0xD800 || (comQuebras && (u == u'\r' || u == u'\n')))
            return true;
    }
    return false;
}

// A character outside the code page is written as one "?", so a pair of
// surrogates must count as one character before widths are measured.
QString UmBytePorCaractere(const QString& s)
{
    if (Contem(s, false))
        return Win1252::Decode(Win1252::Encode(s));
    return s;
}

// A line break inside a field would split its record in two.
QString SemQuebras(QString s)
{
    // Most fields hold neither: they pass untouched, uncopied.
    if (!Contem(s, true))
        return s;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return UmBytePorCaractere(s);
}

QString Zeros(const QString& valor, int largura)
{
    return Utilitarios::CompletaZeros(SemQuebras(valor), largura);
}

// Appends the text zero-filled (Zeros) or blank-filled (TGravaReajuste::Texto).
void PoeZeros(QString& l, const QString& valor, int largura)
{
    const QString s = SemQuebras(valor);
    if (s.size() < largura)
        l.resize(l.size() + (largura - s.size()), u'0');
    l += s;
}

void PoeTexto(QString& l, const QString& valor, int largura)
{
    const QString s = SemQuebras(valor);
    l += s;
    if (s.size() < largura)
        l.resize(l.size() + (largura - s.size()), u' ');
}

// Latin-1, the bulk of every field, is in the file's code page as it is.
bool SoLatin1(const QString& texto)
{
    return std::all_of(texto.cbegin(), texto.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
    });
}

// The text holds only characters the file's code page has: Latin-1 is
// checked here without building anything, not even the field's label.
QString ErroCodigo(const QString& texto, const char* campo)
{
    if (SoLatin1(texto))
        return QString();
    return UtilKWS::ErroCodigoArquivo(texto, QString::fromUtf8(campo));
}

// Nothing but what Trim removes.
bool SoBrancos(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() <= u' '; });
}

// Appends TGravaReajuste::Centesimos(valor, largura) without building it.
void PoeCentesimos(QString& l, double valor, int largura)
{
    const double c = valor * 100.0;
    if (!std::isfinite(c) || std::fabs(c) >= 9.0e18) {
        l += TGravaReajuste::Centesimos(valor, largura);
        return;
    }
    const long long v = std::llround(c);
    unsigned long long resto = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char16_t digitos[24];
    int n = 0;
    do {
        digitos[n++] = char16_t(u'0' + resto % 10);
        resto /= 10;
    } while (resto > 0);
    if (v < 0)
        digitos[n++] = u'-';
    if (n < largura)
        l.resize(l.size() + (largura - n), u'0');
    while (n > 0)
        l += QChar(digitos[--n]);
}

void Informa(const QString& texto)
{
    MessageDlg(texto, mtInformation, {mbOK});
}

// The transmitter's results other than 0 and what the user is told of them.
QString MensagemResultado(int resultado)
{
    switch (resultado) {
    case 1: return QStringLiteral("Ocorreu um erro desconhecido. Tente novamente.");
    case 2: return QStringLiteral("Erro ao abrir arquivo de parâmetros. Tente novamente.");
    case 3: return QStringLiteral("Erro ao criar arquivo de resposta.");
    case 4: return QStringLiteral("Erro ao abrir arquivo de dados para envio. Tente novamente.");
    case 5: return QStringLiteral("Erro ao transmitir arquivo. Tente novamente.");
    case 6: return QStringLiteral("Erro ao verificar CRC do arquivo. Tente novamente.");
    default: return QString();
    }
}

// Removes the files of a run however it ends.
class ArquivosDaExecucao {
public:
    ArquivosDaExecucao() = default;
    ArquivosDaExecucao(const ArquivosDaExecucao&) = delete;
    ArquivosDaExecucao& operator=(const ArquivosDaExecucao&) = delete;
    ~ArquivosDaExecucao()
    {
        for (const QString& a : arquivos_)
            QFile::remove(a);
    }
    void Inclui(const QString& arquivo) { arquivos_ << arquivo; }

private:
    QStringList arquivos_;
};

// Runs the reads of one step in one read transaction: each look-up would
// otherwise open its own, and decipher the file's first page again.
template <class F>
auto EmUmaLeitura(TConnection& con, F&& passo)
{
    TTransaction leitura(con);
    auto resultado = passo();
    leitura.Commit();
    return resultado;
}

// The transmitter's copy of the temporary file, written as that file is, so
// that a failure names its cause as the temporary file's own does.
void CopiaArquivo(const QString& origem, const QString& destino)
{
    const int fd = ::open(QFile::encodeName(origem).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2.")
                              .arg(origem, SystemErrorReason(errno)));
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    TArquivoTexto copia(destino, false);
    QByteArray bloco(TArquivoTexto::kBloco, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, bloco.data(), size_t(bloco.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(QStringLiteral("Erro ao ler o arquivo \"%1\": %2.")
                                  .arg(origem, SystemErrorReason(errno)));
        if (n == 0)
            break;
        copia.EscreveBytes(bloco.left(n));
    }
    copia.Fecha();
}

}  // namespace

// The fields of the plan x adjustment rows that the checks and the lines read,
// found once for all the rows of a run.
struct TGravaReajuste::CamposLinha {
    explicit CamposLinha(const TDataSet& r) : linha(r)
    {
        auto f = [&r](const char* nome) { return &r.FieldByName(QString::fromLatin1(nome)); };
        regPlano = f("NR_REG_PLANO");
        nomePlano = f("NM_PLANO");
        contrato = f("NR_CONTRATO");
        patr = f("IN_PATR");
        inicAplic = f("DT_INIC_APLIC_REAJ");
        fimAplic = f("DT_FIM_APLIC_REAJ");
        inicAnls = f("DT_INIC_ANLS");
        fimAnls = f("DT_FIM_ANLS");
        bene = f("NR_BENE");
        pcReaj = f("PC_REAJ");
        uf = f("SG_UF_CONTRATO_REAJ");
        majo = f("CD_UF_CONTRATO_MAJO");
        motivo = f("CD_MOTIVO_REAJUSTE");
        linear = f("LG_REAJUSTE_LINEAR");
        franquia = f("LG_INT_FRANQ_COPART");
        pcCopart = f("PC_REAJ_COPART_FRANQ");
        planoOper = f("CD_PLANO_OPER");
        justificativa = f("TX_JUST_TECN");
        seqPlano = f("SEQ_PLANO");
        seqReajuste = f("SEQ_REAJUSTE");
    }
    const TDataSet& linha;
    const TField *regPlano, *nomePlano, *contrato, *patr, *inicAplic, *fimAplic, *inicAnls, *fimAnls, *bene, *pcReaj,
        *uf, *majo, *motivo, *linear, *franquia, *pcCopart, *planoOper, *justificativa, *seqPlano, *seqReajuste;
};

TGravaReajuste::TGravaReajuste(TdmKWS& dm, QObject* parent) : QObject(parent), dm_(dm)
{
    setObjectName(QStringLiteral("GravaReajuste"));
    gzReajuste = new TGzip(this);
    gzReajuste->setObjectName(QStringLiteral("gzReajuste"));
    gzReajuste->SetGzipHeader(TGzip::filename | TGzip::comment);
    gzReajuste->SetCompressionLevel(6);
    gzReajuste->SetCompressionType(TGzip::TCompressionType::Standard);
    Crc321 = new TCrc32(this);
    Crc321->setObjectName(QStringLiteral("Crc321"));
}

void TGravaReajuste::LeVersoesSistema()
{
    TQuery* q = dm_.qrySistema;
    q->Close();
    q->Open();
    versaoBanco_ = q->IsEmpty() ? QString() : Campo(*q, "DE_VERSAO_BANCO");
    versaoSistema_ = q->IsEmpty() ? QString() : Campo(*q, "DE_VERSAO_SISTEMA");
}

TJQT& TGravaReajuste::Transmissor() const
{
    if (auto* jqt = dynamic_cast<TJQT*>(dm_.LeitorProtocolo()))
        return *jqt;
    throw Exception(QStringLiteral("O transmissor JQT não está disponível."));
}

// ---- the write button ---------------------------------------------------------------

TGravaReajuste::TResultado TGravaReajuste::Grava()
{
    // The run in progress holds the datasets, the batch of its checks and
    // its choices; a second one inside it would pull them from under it.
    if (gravando_)
        return TResultado::Interrompido;
    struct Marca {
        bool& gravando;
        explicit Marca(bool& g) : gravando(g) { gravando = true; }
        ~Marca() { gravando = false; }
    } marca(gravando_);
    // Whatever the outcome, the batch of the checks (with its statement) and
    // the heap the run took go back once the run ends, not when the window
    // goes: for the largest operators the run takes tens of megabytes.
    struct Libera {
        std::unique_ptr<UtilKWS::TLoteValidacao>& lote;
        ~Libera()
        {
            lote.reset();
            ReturnFreedMemory();
        }
    } libera{lote_};
    lote_.reset();
    const bool transmissao = modo_ == mdTransmissao;
    if (transmissao && Trim(senha_).isEmpty()) {
        MessageDlg(QStringLiteral("Senha não informada"), mtError, {mbOK});
        return TResultado::SemSenha;
    }
    if (Trim(destino_).isEmpty()) {
        Informa(QStringLiteral("Informe o diretório para gravação do arquivo!"));
        return TResultado::Interrompido;
    }
    // A protocol left by an earlier transmission belongs to its communication
    // before this one is looked at.
    if (transmissao && FileExists(Transmissor().DiretorioProtocolos() + kProtocolo))
        dm_.RegistraProtocolo();

    const QString operadora = Campo(*dm_.tblOper, "NR_REGS_OPER");
    const int sequencia = StrToInt(Trim(sequencia_));
    dm_.AbreTxComunicado(operadora, data_, sequencia);
    TQuery* q = dm_.qryTxComunicado;

    const QString temporario = NomeArquivoTemporario(destino_, operadora, data_, sequencia);
    DataGravacao = data_;
    SequenciaGravacao = sequencia;

    if (q->IsEmpty()) {
        Informa(QStringLiteral("Não há reajuste gravado nesta data!"));
        return TResultado::Interrompido;
    }
    const TdmKWS::TLeituraReajustes leitura = dm_.LeReajustesComunicado(
        Campo(*q, "NR_REGS_OPER"), q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime(), sequencia);
    if (leitura.Juncao().IsEmpty()) {
        Informa(QStringLiteral("Comunicado não preenchido!\rO arquivo não foi gerado.!"));
        return TResultado::Interrompido;
    }
    return Escreve(leitura.Juncao(), operadora, temporario, sequencia);
}

TGravaReajuste::TResultado TGravaReajuste::Escreve(TQuery& r, const QString& operadora, const QString& temporario,
                                                    int sequencia)
{
    const bool transmissao = modo_ == mdTransmissao;
    ArquivosDaExecucao arquivos;
    bool valido = true;
    {
        BusyCursorGuard ocupado;
        // Nothing reaches the destination before the checks have passed: the
        // lines of the rows wait aside while the checks walk them, so that
        // each row's items are read once.
        TArquivoTexto texto(temporario, !transmissao, TArquivoTexto::TCriacao::Adiada);
        texto.Escreve(LinhaC1(*dm_.tblOper, dm_.qryTxComunicado->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime(),
                              sequencia_, versaoSistema_, versaoBanco_));
        TLinhas linhas{texto};
        juncao_ = &r;
        linhas_ = &linhas;
        struct Solta {
            TQuery*& juncao;
            TLinhas*& linhas;
            ~Solta()
            {
                juncao = nullptr;
                linhas = nullptr;
            }
        } solta{juncao_, linhas_};
        valido = ValidaGravacao();
        if (valido) {
            // From here on the file is this run's, also when creating it
            // fails half-way.
            arquivos.Inclui(temporario);
            texto.Cria();
            texto.Escreve(LinhaC9(linhas.c2, linhas.c3, linhas.c4));
            texto.Fecha();
        }
    }
    if (!valido) {
        Informa(QStringLiteral("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!"));
        ValidacaoPeloMenu = false;
        ErrosNaGravacao = true;
        ErrosGravacaoNaGrade = true;
        return TResultado::ErrosValidacao;
    }

    if (!transmissao) {
        const QString destino = ChangeFileExt(temporario, QStringLiteral(".kvd"));
        gzReajuste->SetFileSource(temporario);
        gzReajuste->SetFileDestination(destino);
        gzReajuste->SetComments(operadora);
        int resultado;
        {
            BusyCursorGuard ocupado;
            resultado = gzReajuste->Gzip();
        }
        if (resultado == 0 && FileExists(destino)) {
            Informa(QStringLiteral("O arquivo [ ") + destino + QStringLiteral(" ]\rfoi gerado com sucesso!"));
            MarcaTransmitido(QString(), false);
            return TResultado::Gravado;
        }
        MessageDlg(QStringLiteral("O arquivo [ ") + destino + QStringLiteral(" ]\rNÃO foi gerado!"), mtError, {mbOK});
        return TResultado::NaoGravado;
    }

    TJQT& jqt = Transmissor();
    const QString copia = ChangeFileExt(temporario, QStringLiteral(".KVD"));
    arquivos.Inclui(copia);
    CopiaArquivo(temporario, copia);
    Crc321->SetCrc32FileName(copia);
    const QString crc = Crc321->Crc();
    // The description is built from the communication itself, not cut out of
    // the file name, whose positions move with the operator code's length.
    const int resultado = jqt.Executa(operadora, senha_, copia, kProtocolo, kSistema, kVersaoPrograma,
                                      DescricaoTransmissao(data_, sequencia), crc, handle_, QString()) &
                          0x7F;
    if (resultado == 0) {
        // When the communication cannot be marked, the protocol stays in the
        // protocol folder and is stored as a pending one before the next
        // transmission. One whose receipt could not be read is marked all the
        // same, without a number: the agency has it.
        MarcaTransmitido(jqt.NumeroProtocolo(), true);
        // An unreadable receipt has been kept aside under another name; one
        // that could not be renamed stays for the user, as the notice says.
        const QString falha = jqt.FalhaProtocolo();
        if (falha.isEmpty())
            jqt.ApagaProtocolo(kProtocolo);
        MessageDlg(QStringLiteral("Transmissão realizada com sucesso."), mtWarning, {mbOK});
        if (!falha.isEmpty())
            MessageDlg(falha + QStringLiteral("\rO comunicado foi marcado como transmitido, sem o número do protocolo."),
                       mtWarning, {mbOK});
        return TResultado::Gravado;
    }
    jqt.ApagaProtocolo(kProtocolo);
    const QString mensagem = MensagemResultado(resultado);
    if (!mensagem.isEmpty())
        MessageDlg(mensagem, mtWarning, {mbOK});
    return TResultado::NaoGravado;
}

void TGravaReajuste::MarcaTransmitido(const QString& protocolo, bool transmitido)
{
    dm_.MarcaTransmitido(transmitido, protocolo);
}

// ---- the checks before writing ----------------------------------------------------

bool TGravaReajuste::ValidaGravacao()
{
    // Outside a run the chosen communication's rows are read for the checks
    // alone.
    std::optional<TdmKWS::TLeituraReajustes> propria;
    TQuery* r = juncao_;
    if (!r) {
        propria.emplace(dm_.LeReajustesComunicado(Campo(*dm_.tblOper, "NR_REGS_OPER"), data_,
                                                  StrToInt(Trim(sequencia_))));
        r = &propria->Juncao();
    }
    const CamposLinha campos(*r);
    const bool valido = EmUmaLeitura(*dm_.adoconKWS, [&] {
        Verificacao verificacao;
        bool passou = IniciaVerificacao(verificacao);
        // The window is kept answering a few dozen times a second: a pass
        // through the event loop for every row costs the system a poll each.
        QElapsedTimer desdeAtendido;
        desdeAtendido.start();
        for (r->First(); !r->Eof(); r->Next()) {
            if (desdeAtendido.hasExpired(kIntervaloAtendimento)) {
                ProcessMessages();
                desdeAtendido.restart();
            }
            passou = VerificaLinha(verificacao, campos) && passou;
            // After the first refused row the rest are only checked.
            if (passou && linhas_)
                EscreveLinhas(*linhas_, campos);
        }
        return passou;
    });
    // The batch's statement ends with the reading; in a run, the heap goes
    // back when the run ends.
    lote_.reset();
    return valido;
}

void TGravaReajuste::EscreveLinhas(TLinhas& linhas, const CamposLinha& campos)
{
    TArquivoTexto& texto = linhas.texto;
    texto.Escreve(LinhaC2(campos));
    for (const QString& linha : LinhasC3(campos.justificativa->AsString())) {
        texto.Escreve(linha);
        ++linhas.c3;
    }
    if (campos.franquia->AsString() == QStringLiteral("S")) {
        for (const UtilKWS::TLoteValidacao::Item& item : ItensLinha(campos)) {
            const int codigo = StrToInt(item.codigo);
            if (ItemOmitido(codigo))
                continue;
            texto.Escreve(LinhaC4(codigo, item.va, item.vd, item.pa, item.pd, item.observacao));
            ++linhas.c4;
        }
    }
    ++linhas.c2;
}

bool TGravaReajuste::IniciaVerificacao(Verificacao& v)
{
    if (!grade_)
        throw Exception(QStringLiteral("A grade de erros da validação não foi informada."));
    TExtStringGrid& grade = *grade_;
    grade.SetRowCount(2);
    grade.ClearRows(1, 1);
    grade.ClearRows(1, 1);
    bool valido = true;

    const TTable& oper = *dm_.tblOper;
    v.operadora = Campo(oper, "NR_REGS_OPER");
    QString erroOperadora;
    if (!Utilitarios::ValidaRegistroOperadora(v.operadora))
        erroOperadora = QStringLiteral("Erro: Código da operadora inválido!");
    else if (Trim(Campo(oper, "NM_RAZAO_SOCIAL")).isEmpty())
        erroOperadora = QStringLiteral("Erro: Razão social da operadora não informada");
    else if (!Utilitarios::ValidaCNPJ(Campo(oper, "CD_CNPJ_OPER")))
        erroOperadora = QStringLiteral("Erro: CNPJ inválido");
    if (!erroOperadora.isEmpty()) {
        UtilKWS::IncluiMensagemGrade(grade, erroOperadora, false, QString(), QString(), nullptr);
        valido = false;
    }
    // What the file cannot hold would reach the agency as "?", unlike what the
    // user sees and prints.
    for (const QString& erro : UtilKWS::ErrosCodigoOperadora(oper)) {
        UtilKWS::IncluiMensagemGrade(grade, erro, false, QString(), QString(), nullptr);
        valido = false;
    }

    v.sequencia = StrToInt(Trim(sequencia_));
    // What the checks of every row read alike, read once for the communication;
    // the items as the rows pass.
    lote_.reset();
    lote_ = std::make_unique<UtilKWS::TLoteValidacao>(dm_, v.operadora, data_, v.sequencia,
                                                       UtilKWS::TLoteValidacao::TObservacoes::Textos);
    return valido;
}

bool TGravaReajuste::VerificaLinha(Verificacao& v, const CamposLinha& campos)
{
    TExtStringGrid& grade = *grade_;
    bool valido = true;
    auto erro = [&](const char* mensagem) {
        UtilKWS::IncluiMensagemGrade(grade, QString::fromUtf8(mensagem), true, v.nomeAnterior, v.contratoAnterior,
                                     &campos.linha);
        valido = false;
    };
    const QString nome = campos.nomePlano->AsString();
    const QString registro = campos.regPlano->AsString();
    const QString contrato = campos.contrato->AsString();
    if (Trim(nome).isEmpty())
        erro("Erro: Nome do plano não informado");
    if (!UtilKWS::ValidaRegistroPlano(registro) && registro != kSemRegistro)
        erro("Erro: Número de registro do plano inválido");
    if (Trim(contrato).isEmpty() && contrato != v.contratoAnterior)
        erro("Erro: Número do contrato não informado");
    v.nomeAnterior = nome;
    v.contratoAnterior = contrato;
    if (!UtilKWS::ValidaDadosReajuste(grade, campos.linha, v.nomeAnterior, v.contratoAnterior, lote_.get()))
        valido = false;
    if (!ValidaTextosArquivo(nome, contrato, campos))
        valido = false;
    const int plano = campos.seqPlano->AsInteger();
    if (plano != v.planoAnterior) {
        UtilKWS::VerificaContratosDuplicados(grade, v.operadora, data_, v.sequencia, v.planoAnterior, campos.linha);
        v.planoAnterior = plano;
    }
    return valido;
}

bool TGravaReajuste::ValidaTextosArquivo(const QString& nome, const QString& contrato, const CamposLinha& c)
{
    TExtStringGrid& grade = *grade_;
    bool valido = true;
    auto erro = [&](const QString& mensagem) {
        UtilKWS::IncluiMensagemGrade(grade, mensagem, true, nome, contrato, &c.linha);
        valido = false;
    };
    const std::pair<const TField*, const char*> campos[] = {
        {c.regPlano, "Número de registro do plano"},
        {c.nomePlano, "Nome do plano"},
        {c.contrato, "Número do contrato"},
        {c.uf, "UF do contrato"},
        {c.majo, "Dispersão dos beneficiários"},
        {c.linear, "Reajuste é linear?"},
        {c.franquia, "Alteração de franquia/co-participação"},
        {c.planoOper, "Código do plano na operadora"},
        {c.justificativa, "Justificativa técnica"},
    };
    for (const auto& [campo, rotulo] : campos)
        if (const QString e = ErroCodigo(campo->AsString(), rotulo); !e.isEmpty())
            erro(e);

    // A line number of more than three digits would break the records the
    // agency counts. Each line holds at most 100 characters, so only a very
    // long text needs to be cut to be counted.
    const QString justificativa = c.justificativa->AsString();
    if (justificativa.size() >= qsizetype(MaximoLinhasC3) * 100) {
        const qsizetype linhas = LinhasC3(justificativa).size();
        if (linhas > MaximoLinhasC3)
            erro(QStringLiteral("Erro: A justificativa técnica ocupa %1 linhas no arquivo; o máximo é %2.")
                     .arg(linhas)
                     .arg(MaximoLinhasC3));
    }

    if (c.franquia->AsString() == QStringLiteral("S")) {
        for (const UtilKWS::TLoteValidacao::Item& item : ItensLinha(c)) {
            const int codigo = StrToInt(item.codigo);
            if (ItemOmitido(codigo) || SoLatin1(item.observacao))
                continue;
            const QString e = UtilKWS::ErroCodigoArquivo(item.observacao, QStringLiteral("Observação"),
                                                         QStringLiteral(" do item de cobertura ") +
                                                             Utilitarios::FormataInteiro(codigo, 3));
            if (!e.isEmpty())
                erro(e);
        }
    }
    return valido;
}

// ---- names and lines --------------------------------------------------------------

QString TGravaReajuste::NomeArquivoTemporario(const QString& destino, const QString& operadora, TDateTime data,
                                              int sequencia)
{
    return IncludeTrailingPathDelimiter(destino) + u'C' + operadora + u'_' +
           FormatDateTime(QStringLiteral("yyyymmdd"), data) + u'_' + Utilitarios::FormataInteiro(sequencia, 3) +
           QStringLiteral(".rst");
}

QString TGravaReajuste::DescricaoTransmissao(TDateTime data, int sequencia)
{
    return QStringLiteral("Comunicado: ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), data) +
           QStringLiteral(" - Sequencial: ") + Utilitarios::FormataInteiro(sequencia, 3);
}

QString TGravaReajuste::Texto(const QString& valor, int largura)
{
    QString s = SemQuebras(valor);
    if (s.size() < largura)
        s += QString(largura - s.size(), u' ');
    return s;
}

QString TGravaReajuste::Centesimos(double valor, int largura)
{
    const double c = valor * 100.0;
    QString digitos;
    if (!std::isfinite(c))
        digitos = QStringLiteral("0");
    else if (std::fabs(c) < 9.0e18)
        digitos = QString::number(std::llround(c));
    else
        digitos = QString::number(c, 'f', 0);
    if (digitos.size() < largura)
        digitos.prepend(QString(largura - digitos.size(), u'0'));
    return digitos;
}

QString TGravaReajuste::Percentual(double valor)
{
    return Centesimos(std::fabs(valor), 6);
}

QString TGravaReajuste::LinhaC1(const TDataSet& operadora, TDateTime data, const QString& sequencia,
                                const QString& versaoSistema, const QString& versaoBanco)
{
    return QStringLiteral("C1") + Zeros(Campo(operadora, "NR_REGS_OPER"), 6) +
           Zeros(Campo(operadora, "CD_CNPJ_OPER"), 14) + Texto(Campo(operadora, "NM_RAZAO_SOCIAL"), 60) +
           FormatDateTime(QStringLiteral("ddmmyyyy"), data) + Zeros(Trim(sequencia), 3) + Texto(versaoSistema, 20) +
           Texto(versaoBanco, 20);
}

QString TGravaReajuste::LinhaC2(const TDataSet& r)
{
    return LinhaC2(CamposLinha(r));
}

QString TGravaReajuste::LinhaC2(const CamposLinha& c)
{
    const bool comPatrocinador = !c.patr->IsNull() && c.patr->AsInteger() == 2;
    const double reajuste = c.pcReaj->AsFloat();
    const double copart = c.pcCopart->AsFloat();
    const QString franquia = c.franquia->AsString();
    const bool alterouFranquia = franquia == QStringLiteral("S");

    QString l;
    l.reserve(170);
    l += QStringLiteral("C2");
    PoeZeros(l, c.regPlano->AsString(), 9);
    PoeTexto(l, c.nomePlano->AsString(), 60);
    PoeTexto(l, c.contrato->AsString(), 20);
    l += comPatrocinador ? u'1' : u'2';
    PoeMesAno(l, c.inicAplic->AsDateTime());
    PoeMesAno(l, c.fimAplic->AsDateTime());
    PoeMesAno(l, c.inicAnls->AsDateTime());
    PoeMesAno(l, c.fimAnls->AsDateTime());
    PoeInteiro(l, c.bene->AsInteger(), 10);
    l += reajuste >= 0 ? u'P' : u'N';
    PoeCentesimos(l, std::fabs(reajuste), 6);
    PoeZeros(l, c.uf->AsString(), 2);
    PoeZeros(l, c.majo->AsString(), 1);
    l += QString::number(c.motivo->AsInteger());
    PoeZeros(l, c.linear->AsString(), 1);
    PoeZeros(l, franquia, 1);
    l += copart >= 0 ? u'P' : u'N';
    if (alterouFranquia)
        PoeCentesimos(l, std::fabs(copart), 6);
    else
        l += QLatin1String("000000");
    PoeTexto(l, c.planoOper->AsString(), 20);
    return l;
}

QStringList TGravaReajuste::LinhasC3(const QString& justificativa)
{
    QString texto = justificativa;
    // The memo's line breaks leave nothing in their place; a lone CR or LF
    // would otherwise split its record.
    if (texto.contains(u'\r') || texto.contains(u'\n')) {
        texto.remove(QStringLiteral("\r\n"));
        texto.remove(u'\r');
        texto.remove(u'\n');
    }
    texto = Trim(UmBytePorCaractere(texto));

    // Each slice of 100 characters, and the rest trimmed at its start (its
    // end is the text's, trimmed already) before the next slice is taken.
    QStringList linhas;
    const qsizetype tamanho = texto.size();
    const qsizetype cheias = tamanho / 100;
    linhas.reserve(cheias + 1);
    qsizetype inicio = 0;
    auto linha = [&](qsizetype n) {
        QString l;
        l.reserve(105);
        l += QStringLiteral("C3");
        PoeInteiro(l, linhas.size() + 1, 3);
        l += QStringView(texto).sliced(inicio, n);
        l.resize(105, u' ');
        linhas << l;
        inicio += n;
    };
    for (qsizetype i = 0; i < cheias; ++i) {
        linha(std::min<qsizetype>(100, tamanho - inicio));
        while (inicio < tamanho && texto.at(inicio).unicode() <= u' ')
            ++inicio;
    }
    if (inicio < tamanho)
        linha(tamanho - inicio);
    return linhas;
}

QString TGravaReajuste::LinhaC4(int codigo, double valorAntes, double valorApos, double percentualAntes,
                                double percentualApos, const QString& observacao)
{
    QString l;
    l.reserve(200);
    l += QStringLiteral("C4");
    PoeInteiro(l, codigo, 3);
    PoeCentesimos(l, valorAntes, 15);
    PoeCentesimos(l, valorApos, 15);
    PoeCentesimos(l, percentualAntes, 6);
    PoeCentesimos(l, percentualApos, 6);
    PoeTexto(l, SoBrancos(observacao) ? QString() : observacao, 150);
    return l;
}

const std::vector<UtilKWS::TLoteValidacao::Item>& TGravaReajuste::ItensLinha(const CamposLinha& campos)
{
    return lote_->ItensDaLinha(campos.seqPlano->AsInteger(), campos.seqReajuste->AsInteger());
}

QString TGravaReajuste::LinhaC9(int c2, int c3, int c4)
{
    return QStringLiteral("C9") + Utilitarios::FormataInteiro(c2 + c3 + c4 + 2, 8) + Utilitarios::FormataInteiro(c2, 6) +
           Utilitarios::FormataInteiro(c3, 6) + Utilitarios::FormataInteiro(c4, 7);
}
