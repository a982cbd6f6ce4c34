/*
 * Reads an adjustment communication file, checks it line by line and stores it. Importa resets the
 * reader, loads the whole file into memory with its line starts, and LeArquivo upper-cases ASCII
 * lines in place and sorts every line into C1, C2, C3, C4, C9 or unknown. ValidaArquivo then
 * checks the header, each C2 contract with the C3 and C4 lines that follow it, and the trailer,
 * recording each passing contract's converted numbers. GravaComunicado writes the communication,
 * its contracts and their items in one transaction. Line texts are rebuilt from the kept bytes on
 * demand, and only the lines of the last contract asked for are gathered (ColetaContrato).
 */
#include "import_validation/LeitorReajuste.h"

#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "import_validation/LinhasArquivo.h"
#include "import_validation/udmImportaReajuste.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Item type of each file item code "001".."015", in code order.
constexpr std::array<int, 15> kTiposItem{6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7};
// The item type of hospital stays ("Internações"), which takes no percentages.
constexpr int kTipoInternacoes = 5;

// A plan register of this value is not validated as a register; exactly one of the plan register
// and the operator's plan code must hold it.
const QString kSemRegistro = QStringLiteral("999999999");

// The item type of the file item code n (1 to 15); 0 for any other.
int TipoDoCodigo(int n)
{
    // E.g. code 2 gives kTiposItem[1], 3; codes 0 or 16 give 0.
    return n >= 1 && n <= int(kTiposItem.size()) ? kTiposItem[size_t(n - 1)] : 0;
}

QString Txt(const char* s)
{
    // Message literals are UTF-8 source text.
    return QString::fromUtf8(s);
}

// A number of the file with two implied decimals.
bool Centesimos(const QString& texto, double& valor)
{
    // E.g. "001250" gives 12.50; empty, unconvertible or non-finite text returns false and leaves
    // valor as it was.
    if (texto.isEmpty())
        return false;
    double v = 0;
    if (!TryStrToFloat(texto, v) || !std::isfinite(v))
        return false;
    valor = v / 100.0;
    return true;
}

// The value of a field made of 1 to maxDigitos ASCII digits and nothing else;
// -1 for any other field, which the general conversions then read (blanks,
// signs, decimals, other characters, too many digits).
qint64 SoDigitos(const char* p, qsizetype n, int maxDigitos)
{
    // E.g. "0125" gives 125, while "12 " or an empty field gives -1.
    if (n < 1 || n > maxDigitos)
        return -1;
    qint64 v = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Subtracting in unsigned wraps bytes below '0' to large values, so one comparison rejects
        // both sides of the digit range.
        const unsigned d = unsigned(static_cast<unsigned char>(p[i])) - unsigned('0');
        if (d > 9)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// Centesimos of a field of an ASCII line. Up to 15 digits the value is an
// exact double, as the general conversion makes it.
bool Centesimos(const char* p, qsizetype n, double& valor)
{
    // Fields that are not plain digits go through Latin-1 to the text conversion, so signs and
    // decimals are read as elsewhere.
    const qint64 v = SoDigitos(p, n, 15);
    if (v >= 0) {
        valor = double(v) / 100.0;
        return true;
    }
    return Centesimos(QString::fromLatin1(p, n), valor);
}

// "mmyyyy" as the first day of that month.
bool MesAno(const QString& texto, TDateTime& data)
{
    // "01//" is no date: a field the line does not reach needs no parsing.
    if (texto.isEmpty())
        return false;
    // Six digits are a month and a year of four: the date is encoded
    // directly instead of written out and parsed.
    if (texto.size() == 6) {
        int m = 0, a = 0;
        bool digitos = true;
        // E.g. "052023" gives month 5 and year 2023, i.e. 1 May 2023; TryEncodeDate rejects a
        // month such as 13.
        for (int i = 0; i < 6 && digitos; ++i) {
            const char16_t c = texto.at(i).unicode();
            digitos = c >= u'0' && c <= u'9';
            (i < 2 ? m : a) = (i < 2 ? m : a) * 10 + (c - u'0');
        }
        if (digitos)
            return TryEncodeDate(a, m, 1, data);
    }
    TDateTime d = 0;
    // Any other text is tried as "01/mm/yyyy" built from its first six characters; on failure data
    // keeps its earlier value.
    if (!TryStrToDate(QStringLiteral("01/") + texto.mid(0, 2) + u'/' + texto.mid(2, 4), d))
        return false;
    data = d;
    return true;
}

QString Data(TDateTime d)
{
    // The time part is floored away, so stored dates carry days only.
    return DateToIso(std::floor(d));
}

// The ISO texts of the dates a store binds: the contracts of a file share a
// few periods, and writing a date out costs more than a look-up.
class DatasIso {
public:
    const QString& operator()(TDateTime d)
    {
        // The first request for a date formats and caches it; later ones return the cached text.
        auto it = textos_.constFind(d);
        if (it == textos_.cend())
            it = textos_.insert(d, Data(d));
        return *it;
    }

private:
    QHash<TDateTime, QString> textos_;
};

}  // namespace

TLeitorReajuste::TLeitorReajuste(TdmKWS& dm, TdtmImportaReajuste& dtm) : dm_(dm), dtm_(dtm)
{
    // The list is "001" to "018"; an item code's place in it is the item's posicaoCodigo.
    for (int i = 1; i <= 18; ++i)
        codigosItem_ << FormatFloat(QStringLiteral("000"), i);
}

TLeitorReajuste::~TLeitorReajuste() = default;

void TLeitorReajuste::Limpa()
{
    // One reader can import several files: each import starts from no lines, no errors and zero
    // counts.
    LiberaLinhas();
    erros_.Clear();
    motivoLeitura_.clear();
    erro_ = false;
    erroArquivo_ = false;
    dataComunicado_ = 0;
    sequencia_ = 0;
    qtdC1_ = qtdC2_ = qtdC3_ = qtdC4_ = qtdC9_ = 0;
}

TLeitorReajuste::TResultado TLeitorReajuste::Importa(const QString& arquivo)
{
    // The staging datasets are the window's to prepare (at its creation and
    // before each import): preparing them again here would only write and
    // sync the staging file once more.
    Limpa();
    // The reason the file could not be opened stays in motivoLeitura_.
    if (!AbreArquivo(arquivo))
        return TResultado::Ilegivel;
    linhaAtual_ = 1;
    // A file of one line or none holds no contract, so it ends before any check runs.
    if (QuantidadeLinhas() <= 1) {
        LiberaLinhas();
        IncluiErro(Txt("Arquivo não contém informações de reajuste!"), false);
        return TResultado::SemInformacoes;
    }
    LeArquivo();
    ValidaArquivo();
    ValidaQuantidades();
    // Any check failure gives ErrosImportacao without touching the database; otherwise the store
    // decides between Gravado and ErrosGravacao.
    TResultado r = TResultado::ErrosImportacao;
    if (!erro_)
        r = GravaComunicado() ? TResultado::Gravado : TResultado::ErrosGravacao;
    // The file's memory is released whatever the outcome.
    LiberaLinhas();
    return r;
}

bool TLeitorReajuste::AbreArquivo(const QString& arquivo)
{
    LiberaLinhas();
    QFile f(arquivo);
    if (!OpenForReading(f, &motivoLeitura_))
        return false;
    // The whole file is held in memory; every later field is read from these bytes.
    dados_ = f.readAll();
    // Each byte is one character of the code page, so the line ends are
    // found in the bytes themselves.
    inicios_ = LinhasArquivo::Inicios(dados_.constData(), dados_.size());
    return true;
}

void TLeitorReajuste::LiberaLinhas()
{
    // Swapping with empty vectors releases their memory, which clear alone would keep.
    dados_ = QByteArray();
    for (auto* v : {&indicesC1_, &indicesC2_, &indicesC9_})
        std::vector<int>().swap(*v);
    std::vector<Convertido>().swap(armazenados_);
    std::vector<qsizetype>().swap(inicios_);
    std::vector<unsigned char>().swap(tipos_);
    for (auto* v : {&linhasC3_, &linhasC4_})
        std::vector<int>().swap(*v);
    std::vector<TRegistroC4>().swap(itens_);
    std::vector<QString>().swap(observacoesItens_);
    contratoColetado_ = -1;
    itensColetados_ = false;
    quantidadeC3_ = quantidadeC4_ = 0;
    cabecalho_ = LinhaC1{};
    c2Atual_ = LinhaC2{};
    // The UF and reason lists are read again from the data module at the next import.
    ufs_.reset();
    motivos_.reset();
}

void TLeitorReajuste::IncluiErro(const QString& mensagem, bool comLinha)
{
    erros_.Inclui(comLinha ? Txt("Linha ") + QString::number(linhaAtual_) + Txt(": ") + mensagem : mensagem);
}

void TLeitorReajuste::ValidaQuantidades()
{
    // Each missing kind is reported without a line number; C1 is checked in ValidaArquivo, and C4
    // lines are optional.
    if (qtdC2_ == 0) {
        Registra("Arquivo não possui linhas de dados \"C2\"", false);
        erro_ = true;
    }
    if (qtdC3_ == 0) {
        Registra("Arquivo não possui linhas de Justificativa Técnica \"C3\"", false);
        erro_ = true;
    }
    if (qtdC9_ == 0) {
        Registra("Arquivo não possui linha de Trailler", false);
        erro_ = true;
    }
}

QByteArray TLeitorReajuste::Bytes(int indice) const
{
    const char* d = dados_.constData();
    const size_t i = size_t(indice);
    // The bytes are shared with dados_, not copied, so they stay valid only while dados_ is
    // unchanged.
    return QByteArray::fromRawData(d + inicios_[i], LinhasArquivo::Tamanho(d, inicios_, i));
}

QString TLeitorReajuste::Linha(int indice) const
{
    const QByteArray bytes = Bytes(indice);
    // The layout's lines are plain ASCII as a rule: the code page maps those
    // bytes to themselves and upper case to the ASCII capitals, so they skip
    // the general conversion (every check and the store read lines again).
    QString linha(bytes.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(linha.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // One byte at or above 0x80 sends the whole line through the code page's decoding and
        // upper case; what was written so far is dropped.
        if (b >= 0x80)
            return Win1252::UpperCase(Win1252::Decode(bytes));
        // E.g. "c2abc" becomes "C2ABC".
        d[i] = char16_t(b >= 'a' && b <= 'z' ? b - ('a' - 'A') : b);
    }
    return linha;
}

TLeitorReajuste::LinhaC1 TLeitorReajuste::C1(int indice) const
{
    const QString linha = Linha(indice);
    auto campo = [&linha](int pos, int largura) { return linha.mid(pos - 1, largura); };
    // 1-based columns: register 3 to 8, CNPJ 9 to 22, company name 23 to 82, registration date 83
    // to 90; the line number is the index plus one.
    return LinhaC1{campo(3, 6), campo(9, 14), campo(23, 60), campo(83, 8), indice + 1};
}

TLeitorReajuste::LinhaC2 TLeitorReajuste::C2(int ordem) const
{
    LinhaC2 c;
    C2(ordem, c);
    return c;
}

void TLeitorReajuste::C2(int ordem, LinhaC2& c) const
{
    const int indice = indicesC2_[size_t(ordem)];
    const QString linha = Linha(indice);
    // A field the line does not reach stays empty (a damaged file has
    // millions of such lines).
    auto campo = [&linha](int pos, int largura) {
        // E.g. on a 100-character line, column 117 gives an empty field and column 99 gives the
        // two characters left.
        return pos <= linha.size() ? linha.mid(pos - 1, largura) : QString();
    };
    // id is the contract's 1-based order among the C2 lines, the number ColetaContrato and
    // Armazena use; linha is the file line.
    c.id = ordem + 1;
    c.registro = campo(3, 9);
    c.nome = campo(12, 60);
    c.contrato = campo(72, 20);
    c.contratacao = campo(92, 1);
    c.dtIniReajuste = campo(93, 6);
    c.dtFimReajuste = campo(99, 6);
    c.dtIniAnalise = campo(105, 6);
    c.dtFimAnalise = campo(111, 6);
    c.nrBeneficiario = campo(117, 10);
    c.sinalPercent = campo(127, 1);
    c.percentualReajuste = campo(128, 6);
    c.uf = campo(134, 2);
    c.majoExcl = campo(136, 1);
    c.caractReajuste = campo(137, 1);
    c.reajusteLinear = campo(138, 1);
    c.franqCopart = campo(139, 1);
    c.sinalPercentFranqCopart = campo(140, 1);
    c.percentFranqCopart = campo(141, 6);
    c.codigoPlanoOperadora = campo(147, 20);
    c.linha = indice + 1;
}

TLeitorReajuste::LinhaC3 TLeitorReajuste::C3(int indice) const
{
    const QString linha = Linha(indice);
    // The sequence is columns 3 to 5 and the justification text columns 6 to 105.
    return LinhaC3{linha.mid(2, 3), linha.mid(5, 100), indice + 1};
}

TRegistroC4 TLeitorReajuste::C4(int indice, std::vector<QString>& observacoes) const
{
    TRegistroC4 item;
    item.linha = indice + 1;
    const size_t i = size_t(indice);
    // Lines flagged kLinhaGeral had bytes outside ASCII and are read as decoded text instead.
    if (!(tipos_[i] & kLinhaGeral)) {
        // An ASCII line, already in upper case where it lies: its fields are
        // read from its bytes, the plain ones without a text of their own.
        const char* l = dados_.constData() + inicios_[i];
        const qsizetype n = LinhasArquivo::Tamanho(dados_.constData(), inicios_, i);
        // Starts clamp to the line's end and lengths to what is left; e.g. on a 40-byte line the
        // field at 42 is empty and the one at 36 keeps 5 bytes, so its conversion fails.
        auto inicio = [n](int pos) { return std::min<qsizetype>(pos - 1, n); };
        auto tamanho = [n, &inicio](int pos, int largura) { return std::min<qsizetype>(largura, n - inicio(pos)); };
        const char* codigo = l + inicio(3);
        const qsizetype nCodigo = tamanho(3, 3);
        // Up to nine plain digits are read directly; any other code goes to the text conversions.
        const qint64 digitos = SoDigitos(codigo, nCodigo, 9);
        if (digitos >= 0) {
            item.codigoValido = true;
            item.codigo = int(digitos);
            // Three digits of 001 to 018 are the list's codes; no other text is.
            if (nCodigo == 3 && digitos >= 1 && digitos <= 18)
                item.posicaoCodigo = static_cast<signed char>(digitos - 1);
            // Only a three-digit code has an item type; e.g. "016" to "018" get 0.
            if (nCodigo == 3)
                item.tipo = static_cast<unsigned char>(TipoDoCodigo(int(digitos)));
        } else {
            const QString texto = QString::fromLatin1(codigo, nCodigo);
            item.codigoValido = TryStrToInt(texto, item.codigo);
            item.tipo = static_cast<unsigned char>(TipoItemArquivo(texto));
        }
        item.okVa = Centesimos(l + inicio(6), tamanho(6, 15), item.va);
        item.okVd = Centesimos(l + inicio(21), tamanho(21, 15), item.vd);
        item.okPa = Centesimos(l + inicio(36), tamanho(36, 6), item.pa);
        item.okPd = Centesimos(l + inicio(42), tamanho(42, 6), item.pd);
        // The observation is kept as an offset into the file and a length, trailing blanks and
        // control bytes trimmed, instead of as a text.
        const qsizetype obs = inicio(48);
        qsizetype nObs = tamanho(48, 150);
        while (nObs > 0 && static_cast<unsigned char>(l[obs + nObs - 1]) <= ' ')
            --nObs;
        item.observacao = {TObservacaoC4::Origem::Arquivo, int(nObs), inicios_[i] + obs};
        item.observacaoInformada = nObs > 0;
    } else {
        const QString linha = Linha(indice);
        auto campo = [&linha](int pos, int largura) { return linha.mid(pos - 1, largura); };
        const QString codigo = campo(3, 3);
        item.codigoValido = TryStrToInt(codigo, item.codigo);
        int posicao = -1;
        if (ProcuraCodigoItem(codigosItem_, codigo, posicao))
            item.posicaoCodigo = static_cast<signed char>(posicao);
        item.tipo = static_cast<unsigned char>(TipoItemArquivo(codigo));
        item.okVa = Centesimos(campo(6, 15), item.va);
        item.okVd = Centesimos(campo(21, 15), item.vd);
        item.okPa = Centesimos(campo(36, 6), item.pa);
        item.okPd = Centesimos(campo(42, 6), item.pd);
        const QString observacao = campo(48, 150);
        item.observacaoInformada = !Trim(observacao).isEmpty();
        // A decoded observation is pushed to observacoes, and its index there is kept in place of
        // an offset.
        item.observacao = {TObservacaoC4::Origem::Decodificada, 0, qsizetype(observacoes.size())};
        observacoes.push_back(TrimRight(observacao));
    }
    return item;
}

QString TLeitorReajuste::Observacao(const TRegistroC4& item, const std::vector<QString>& observacoes) const
{
    const TObservacaoC4& o = item.observacao;
    if (o.origem == TObservacaoC4::Origem::Decodificada)
        return observacoes[size_t(o.posicao)];
    // For file-sourced observations, posicao is a byte offset in dados_ and tamanho the byte
    // count.
    return QString::fromLatin1(dados_.constData() + o.posicao, o.tamanho);
}

TLeitorReajuste::LinhaC9 TLeitorReajuste::C9(int indice) const
{
    const QString linha = Linha(indice);
    LinhaC9 c;
    c.linha = indice + 1;
    // A total that does not convert ends the conversions and leaves the "C4"
    // total at 0; the totals before it keep their values.
    const int pos[4][2] = {{3, 8}, {11, 6}, {17, 6}, {23, 7}};
    // Totals are the line count (columns 3 to 10) and the C2, C3 and C4 counts (11 to 16, 17 to
    // 22, 23 to 29).
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        if (!TryStrToInt(linha.mid(pos[i][0] - 1, pos[i][1]), v)) {
            c.totais[3] = 0;
            break;
        }
        c.totais[size_t(i)] = v;
    }
    return c;
}

void TLeitorReajuste::ColetaContrato(int id, bool itens)
{
    // Only the last contract asked for is kept; asking for the same id again reuses its lines.
    if (id != contratoColetado_) {
        contratoColetado_ = id;
        itensColetados_ = false;
        linhasC3_.clear();
        linhasC4_.clear();
        if (id >= 1 && id <= int(indicesC2_.size())) {
            const int fim = id < int(indicesC2_.size()) ? indicesC2_[size_t(id)] : QuantidadeLinhas();
            for (int i = indicesC2_[size_t(id - 1)] + 1; i < fim; ++i) {
                // The flag is masked off, so decoded and ASCII lines count alike; lines of other
                // kinds between them are skipped.
                const unsigned char tipo = tipos_[size_t(i)] & ~kLinhaGeral;
                if (tipo == tlC3)
                    linhasC3_.push_back(i);
                else if (tipo == tlC4)
                    linhasC4_.push_back(i);
            }
        }
    }
    // Items are decoded at most once per contract, even when ValidaC4 and the store both ask.
    if (itens && !itensColetados_) {
        itensColetados_ = true;
        itens_.clear();
        observacoesItens_.clear();
        for (int indice : linhasC4_)
            Guarda(C4(indice, observacoesItens_));
    }
}

void TLeitorReajuste::Guarda(const TRegistroC4& item)
{
    // Only an item whose four numbers converted takes part in the group
    // rules and can be stored: its line holds them, so the items kept never
    // outweigh the lines, however many short lines a file has.
    if (item.okVa && item.okVd && item.okPa && item.okPd)
        itens_.push_back(item);
    else if (item.observacao.origem == TObservacaoC4::Origem::Decodificada)
        observacoesItens_.pop_back();
}

void TLeitorReajuste::LeArquivo()
{
    erroArquivo_ = false;
    TdtmImportaReajuste& dtm = dtm_;
    // The staging datasets are emptied, or created when closed.
    for (TClientDataSet* c : {dtm.cdsC1, dtm.cdsC2, dtm.cdsC3, dtm.cdsC4, dtm.cdsC9}) {
        if (c->Active())
            c->EmptyDataSet();
        else
            c->CreateDataSet();
    }
    for (auto* v : {&indicesC1_, &indicesC2_, &indicesC9_})
        v->clear();
    armazenados_.clear();
    contratoColetado_ = -1;
    itensColetados_ = false;
    quantidadeC3_ = quantidadeC4_ = 0;
    const int n = QuantidadeLinhas();
    // Every line starts unknown until its first two bytes say otherwise.
    tipos_.assign(size_t(n), tlOutra);

    // One pass: a line of ASCII bytes is upper-cased where it lies (the code
    // page maps those bytes to themselves and upper case to the ASCII
    // capitals); any other line is marked, and decoded and upper-cased within
    // the code page when its fields are read. Upper case keeps every character
    // in its place and no other character of the code page becomes "C" or a
    // digit, so the kind is that of the line's first two bytes in ASCII upper
    // case.
    char* d = dados_.data();
    for (int indice = 0; indice < n; ++indice) {
        const size_t i = size_t(indice);
        char* l = d + inicios_[i];
        const qsizetype tamanho = LinhasArquivo::Tamanho(d, inicios_, i);
        bool ascii = true;
        for (qsizetype k = 0; k < tamanho; ++k) {
            const unsigned char b = static_cast<unsigned char>(l[k]);
            if (b >= 0x80)
                ascii = false;
            else if (b >= 'a' && b <= 'z')
                l[k] = char(b - ('a' - 'A'));
        }
        // An empty line has no first byte, so it stays unknown.
        const char k0 = tamanho > 0 ? l[0] : 0, k1 = tamanho > 1 ? l[1] : 0;
        unsigned char tipo = tlOutra;
        if (k0 == 'C') {
            switch (k1) {
            case '1':
                tipo = tlC1;
                indicesC1_.push_back(indice);
                break;
            case '2':
                tipo = tlC2;
                indicesC2_.push_back(indice);
                break;
            case '3':
                tipo = tlC3;
                ++quantidadeC3_;
                break;
            case '4':
                tipo = tlC4;
                ++quantidadeC4_;
                break;
            case '9':
                tipo = tlC9;
                indicesC9_.push_back(indice);
                break;
            default:
                break;
            }
        }
        // Every unknown line is reported with its number and marks the file as failed.
        if (tipo == tlOutra) {
            erros_.Inclui("Está diferente do padrão definido no layout do KVD", indice + 1, true);
            erroArquivo_ = true;
        }
        // The kind sits in the low bits and kLinhaGeral marks lines that need decoding before
        // their fields are read.
        tipos_[i] = static_cast<unsigned char>(tipo | (ascii ? 0 : kLinhaGeral));
    }
}


void TLeitorReajuste::Falha(const char* mensagem)
{
    Registra(mensagem, true);
    // A set erroArquivo_ is what ValidaLinha reports as a failed check.
    erroArquivo_ = true;
}

bool TLeitorReajuste::ValidaUF(const QString& uf)
{
    // The UFs are read once per import and kept until LiberaLinhas.
    if (!ufs_)
        ufs_ = dm_.LeUFs();
    return ufs_->contains(uf);
}

bool TLeitorReajuste::ValidaMotivoReajuste(int codigo)
{
    // Like the UFs, the reasons are read once per import.
    if (!motivos_)
        motivos_ = dm_.LeMotivosReajuste();
    return motivos_->contains(codigo);
}

bool TLeitorReajuste::ProcuraCodigoItem(const QStringList& lista, const QString& codigo, int& indice) const
{
    // The match is on exact text: e.g. "7" or " 07" does not find "007".
    indice = int(lista.indexOf(codigo));
    return indice >= 0;
}

int TLeitorReajuste::TipoItemArquivo(const QString& codigo)
{
    int n = 0;
    // Exactly three characters that convert are needed; e.g. "12" or "0A1" gives 0.
    if (codigo.size() != 3 || !TryStrToInt(codigo, n))
        return 0;
    return TipoDoCodigo(n);
}

int TLeitorReajuste::IndiceItemDespesa(int tipo)
{
    int indice = 0;
    // The 1-based position of the type in kTiposItem, 0 for a type not listed; e.g. type 6 gives 1
    // and type 7 gives 15.
    for (size_t i = 0; i < kTiposItem.size(); ++i)
        if (kTiposItem[i] == tipo)
            indice = int(i) + 1;
    return indice;
}

void TLeitorReajuste::ValidaArquivo()
{
    // Read once: asking the clock costs more than the rest of a contract's checks.
    hoje_ = Date();
    linhaAtual_ = 1;
    if (indicesC1_.empty()) {
        Registra("Arquivo não contém a linha de identificação da operadora (header)", true);
        erro_ = true;
    } else {
        qtdC1_ = int(indicesC1_.size());
        // With several header lines the first one is the header; the others
        // are only counted.
        cabecalho_ = C1(indicesC1_.front());
        const LinhaC1& h = cabecalho_;
        auto erro = [this](const char* m) {
            Registra(m, true);
            erro_ = true;
        };
        if (!Utilitarios::ValidaRegistroOperadora(h.registro))
            erro("Registro XOG inválido");
        // The date field ddmmyyyy is rewritten with slashes; e.g. "15032023" gives "15/03/2023",
        // and a field not of 8 characters fails.
        const QString data = h.dtCadastro.mid(0, 2) + u'/' + h.dtCadastro.mid(2, 2) + u'/' + h.dtCadastro.mid(4, 4);
        TDateTime d = 0;
        if (h.dtCadastro.size() == 8 && TryStrToDate(data, d))
            dataComunicado_ = d;
        else
            erro("Data de cadastramento do comunicado inválida");
        if (!Utilitarios::ValidaCNPJ(h.cnpj))
            erro("CNPJ inválido");
        // The header must carry the register and CNPJ of the operator the reader was given.
        if (h.registro != codigoOperadora_ || h.cnpj != cnpjOperadora_)
            erro("Cnpj e Registro XOG não conferem com os da operadora Ativa");
        if (Trim(h.razao).isEmpty())
            erro("Razão Social da Operadora não foi informada");
    }

    linhaAtual_ = 2;
    // The kind counts from LeArquivo become the totals checked by ValidaQuantidades and the
    // trailer.
    qtdC2_ = int(indicesC2_.size());
    qtdC3_ = quantidadeC3_;
    qtdC4_ = quantidadeC4_;
    qtdC9_ = int(indicesC9_.size());

    for (atual_ = 0; atual_ < int(indicesC2_.size()); ++atual_) {
        // Each contract is decoded into the same c2Atual_, reused from one contract to the next.
        C2(atual_, c2Atual_);
        const LinhaC2& c2 = c2Atual_;
        ColetaContrato(c2.id, false);
        bool falhou = false;
        // Each contract's justification sequence starts again at 1.
        seqJustificativaAnterior_ = 0;
        if (!ValidaLinha(QStringLiteral("C2")))
            falhou = true;
        if (!ValidaLinha(QStringLiteral("C3")))
            falhou = true;
        // Item lines are checked only for a contract whose franchise changed.
        if (c2.franqCopart == QLatin1String("S") && !ValidaLinha(QStringLiteral("C4")))
            falhou = true;
        if (falhou)
            erro_ = true;
        // After the first failure anywhere, later contracts are still checked but no longer
        // recorded for storing.
        if (!falhou && !erro_)
            Armazena(c2);
    }
    atual_ = -1;
    // Clearing the current contract makes ValidaLinha's temC2 false, so only the trailer is
    // checked next.
    c2Atual_ = LinhaC2{};
    if (!ValidaLinha(QStringLiteral("C9")))
        erro_ = true;
}

bool TLeitorReajuste::ValidaLinha(const QString& tipo)
{
    // temC2 holds only while c2Atual_ is the contract at atual_, so a contract check never runs on
    // a stale line.
    const bool temC2 = atual_ >= 0 && atual_ < int(indicesC2_.size()) && c2Atual_.id == atual_ + 1;
    if (tipo == QLatin1String("C2") && temC2)
        ValidaC2(c2Atual_);
    else if (tipo == QLatin1String("C3") && temC2)
        ValidaC3(c2Atual_.id);
    else if (tipo == QLatin1String("C4") && temC2)
        ValidaC4(c2Atual_.id);
    else if (tipo == QLatin1String("C9"))
        ValidaC9();
    // erroArquivo_ is reset only in LeArquivo, so after one failure every later call also returns
    // false.
    return !erroArquivo_;
}

void TLeitorReajuste::ValidaC2(const LinhaC2& c2)
{
    // The fields are copied into members that the later checks and Armazena read.
    linhaAtual_ = c2.linha;
    linhaC2_ = c2.linha;
    registroPlano_ = c2.registro;
    contrato_ = c2.contrato;
    nomePlano_ = c2.nome;
    uf_ = c2.uf;
    dispersao_ = c2.majoExcl;
    linear_ = c2.reajusteLinear;
    franquia_ = c2.franqCopart;
    planoOperadora_ = c2.codigoPlanoOperadora;
    auto falha = [this](const char* m) { Falha(m); };

    ColetaContrato(c2.id, false);
    if (linhasC3_.empty())
        falha("Não foram informados dados da Justificativa Técnica do contrato");

    const QString registro = Trim(registroPlano_);
    // Only the first missing field among register, name and contract is reported.
    if (registro.isEmpty())
        falha("Número de registro do plano não informado");
    else if (Trim(nomePlano_).isEmpty())
        falha("Nome comercial do plano não informado");
    else if (Trim(contrato_).isEmpty())
        falha("Número do contrato/apólice não informado");
    else if (!UtilKWS::ContemDigito(contrato_))
        falha("Nº do contrato ou Apólice inválido");

    if (!registro.isEmpty() && registro != kSemRegistro && !UtilKWS::ValidaRegistroPlano(registroPlano_))
        falha("Número de registro do plano inválido");

    if (!MesAno(c2.dtIniAnalise, iniAnalise_))
        falha("Mês/Ano início do período de análise inválido");
    if (!MesAno(c2.dtIniReajuste, iniAplicacao_))
        falha("Mês/Ano início período de aplicação inválido");
    if (!MesAno(c2.dtFimAnalise, fimAnalise_))
        falha("Mês/Ano final período de análise inválido");
    if (!MesAno(c2.dtFimReajuste, fimAplicacao_))
        falha("Mês/Ano final período de aplicação inválido");

    int inteiro = 0;
    if (TryStrToInt(c2.contratacao, inteiro))
        modalidade_ = inteiro;
    // The modality is kept whenever it converts, but only 1 or 2 passes; e.g. "3" is stored and
    // reported.
    if (!TryStrToInt(c2.contratacao, inteiro) || (inteiro != 1 && inteiro != 2))
        falha("Modalidade de contratação com preenchimento inválido");
    if (TryStrToInt(c2.nrBeneficiario, inteiro))
        beneficiarios_ = inteiro;
    else
        falha("Número de beneficiários com valor inválido");

    double numero = 0;
    if (!Centesimos(c2.percentualReajuste, numero)) {
        falha("Valor do Percentual de Reajuste inválido");
    } else {
        // E.g. sign "N" with "001050" gives -10.50; beyond 1000 either way fails.
        percentual_ = c2.sinalPercent == QLatin1String("N") ? -numero : numero;
        if (c2.sinalPercent != QLatin1String("P") && c2.sinalPercent != QLatin1String("N"))
            falha("Sinal do \"Percentual de Reajuste\" inválido");
        if (std::fabs(percentual_) > 1000)
            falha("Valor do Percentual de Reajuste inválido");
    }

    if (!ValidaUF(uf_))
        falha("Campo \"UF do contrato\" com preenchimento inválido");
    if (dispersao_ != QLatin1String("E") && dispersao_ != QLatin1String("M"))
        falha("Dispersão dos beneficiários com preenchimento inválido.");
    if (linear_ != QLatin1String("S") && linear_ != QLatin1String("N"))
        falha("Campo: \"Reajuste é Linear?\" com preenchimento inválido.");
    if (!TryStrToInt(c2.caractReajuste, inteiro)) {
        falha("Caracteristica do Reajuste inválido");
    } else {
        motivo_ = inteiro;
        if (!ValidaMotivoReajuste(inteiro))
            falha("Caracteristica do Reajuste com preenchimento inválido ");
    }
    if (franquia_ != QLatin1String("S") && franquia_ != QLatin1String("N"))
        falha("Alteração Franquia/Co-participaçãocom preenchimento inválido.");

    if (!Centesimos(c2.percentFranqCopart, numero)) {
        falha("Valor do Percentual de Reajuste da Introdução de Franquia/Co-participação inválido");
    } else {
        percentualFranquia_ = c2.sinalPercentFranqCopart == QLatin1String("N") ? -numero : numero;
        if (c2.sinalPercentFranqCopart != QLatin1String("P") && c2.sinalPercentFranqCopart != QLatin1String("N"))
            falha("Sinal do \"Percentual de Reajuste acrescido de Franquia/Co-participação\" inválido");
        if (std::fabs(percentualFranquia_) > 2000)
            falha("Campo \"Percentual de Reajuste acrescido de Franquia/Co-participação\" com valor inválido");
        if (franquia_ == QLatin1String("N") && percentualFranquia_ != 0)
            falha("O Percentual de Reajuste acrescido de Franquia/Co-participação deve ser igual a zero quando o "
                  "campo Alteração de Franquia/Co-participaçãoé igual a [N]-Não");
        // With a franchise change the franchise percentage must exceed the plain one; e.g. 10.00
        // and 10.00 fail.
        if (franquia_ == QLatin1String("S") && !(percentualFranquia_ > percentual_))
            falha("\"Percentual de Reajuste acrescido de Franquia e Co-participação\"  deve ser superior ao "
                  "\"Percentual de Reajuste\"");
    }

    const QString codigoPlano = Trim(planoOperadora_);
    if (codigoPlano.isEmpty()) {
        falha("Código do plano na Operadora não informado");
    } else {
        // Exactly one of the plan register and the operator's plan code may be 999999999; both or
        // neither fails.
        if (registro != kSemRegistro && codigoPlano != kSemRegistro)
            falha("Código do Plano na Operadora\" com preenchimento inválido");
        if (registro == kSemRegistro && codigoPlano == kSemRegistro)
            falha("\"Código do Plano na Operadora\" com preenchimento inválido");
    }

    if ((motivo_ == 1 || motivo_ == 2) && percentual_ == 0)
        falha("Quando a característica do Reajuste for  1 - \"Variação de Custos assistenciais\" ou  2- \" "
              "Variação no índice de utilização\", o  Percentual de reajuste não pode  ser igual a zero.");
    if (motivo_ == 3 && percentual_ != 0)
        falha("Quando a característica do Reajuste for \"3\"- \"Sem Reajuste\", o percentual de reajuste deve ser "
              "igual a zero.");
    if (motivo_ == 3 && linear_ == QLatin1String("N"))
        falha("\"Reajuste Linear?\" não pode ser igual a (N) quando a \"Característica do reajuste\" for Sem "
              "Reajuste");

    if (iniAplicacao_ > hoje_)
        falha("Mês/Ano de início da aplicação não pode ser maior que a data atual");

    // E.g. analysis 01/2022 to 12/2022 and application 01/2023 to 12/2023 pass; an application
    // ending 01/2024 spans 13 months and fails, since IncMonth(01/2023, 11) is 12/2023.
    if (iniAnalise_ > fimAnalise_)
        falha("Mês/Ano do final da análise anterior ao Mês/ano início da análise");
    else if (iniAplicacao_ > fimAplicacao_)
        falha("Mês/ano do término período de aplicação deve ser anterior ao Mês/ Ano de início da aplicação");
    else if (!(iniAplicacao_ > fimAnalise_))
        falha("\"Mês/ano final do período de análise\" dever ser anterior ao \"Mês/ano do início do período de "
              "aplicação\" do reajuste");
    else if (IncMonth(iniAplicacao_, 11) < fimAplicacao_)
        falha("Período de Aplicação não pode ser superior a  12 meses");
    else if (iniAplicacao_ < EncodeDate(2001, 5, 1))
        falha("Mês/Ano de início da aplicação não pode ser anterior a \"05/2001\"");
}

void TLeitorReajuste::ValidaC3(int id)
{
    ColetaContrato(id, false);
    for (int indice : linhasC3_) {
        const LinhaC3 c3 = C3(indice);
        linhaAtual_ = c3.linha;
        int seq = 0;
        // A sequence that does not convert keeps the earlier value for the comparison below.
        if (TryStrToInt(c3.nrSeqLinha, seq))
            seqJustificativa_ = seq;
        else
            Falha("Seqüência de justificativa técnica inválida");
        // Sequences must run 1, 2, 3 without gaps; e.g. 1, 2, 4 fails at 4 and 1, 1 fails at the
        // second 1.
        if (seqJustificativa_ <= seqJustificativaAnterior_)
            Falha("Seqüência de justificativa menor ou igual a anterior");
        else if (seqJustificativa_ > seqJustificativaAnterior_ + 1)
            Falha("Seqüência de justificativa técniva inválida");
        else
            seqJustificativaAnterior_ = seqJustificativa_;
        if (Trim(c3.justificativa).isEmpty())
            Falha("Justificativa técnica não informada");
    }
}

void TLeitorReajuste::ValidaC4(int id)
{
    // Each item line is decoded here, checked, and kept for the group rules
    // and the store (Guarda).
    ColetaContrato(id, false);
    // Marking the items collected lets ValidaItensCobertura reuse those decoded here.
    itensColetados_ = true;
    itens_.clear();
    observacoesItens_.clear();
    if (!linhasC4_.empty())
        linhaAtual_ = linhasC4_.front() + 1;
    if (linhasC3_.empty())
        Falha("Não foram informados dados da Justificativa Técnica do contrato");
    auto falha = [this](const char* m) { Falha(m); };
    for (int indice : linhasC4_) {
        // Guarda keeps the item only if all four numbers converted; the line checks below still
        // run for every item.
        const TRegistroC4 c4 = C4(indice, observacoesItens_);
        Guarda(c4);
        linhaAtual_ = c4.linha;
        if (!c4.codigoValido)
            falha("Código do item de cobertura inválido");
        const double va = c4.va, vd = c4.vd, pa = c4.pa, pd = c4.pd;
        if (!c4.okVa || va < 0)
            falha("\"Valor Antes da Alteração de Franquia/Co-participaçãodeve\" não pode ser menor que zero");
        if (!c4.okVd)
            falha("Valor Após a Alteração de Franquia/Co-participação\" não pode ser menor que zero");
        else if (vd < 0)
            falha("\"Valor Após a Alteração de Franquia/Co-participação\" não pode ser menor que zero");
        if (!c4.okPa)
            falha("\"Percentual Antes da Alteração de Franquia/Co-participação\" deve ser numérico");
        else if (pa > 99.99)
            falha("\"Percentual Antes da Alteração de Franquia/Co-participação\" não  pode ser maior que 99.99");
        else if (pa < 0)
            falha("\"Percentual Antes da Alteração de Franquia/Co-participação\" não pode ser menor que zero");
        if (!c4.okPd)
            falha("\"Percentual Após a Alteração de Franquia/Co-participação\" deve ser numérico");
        else if (pd > 99.99)
            falha("\"Percentual Após a Alteração de Franquia/Co-participação\" não  pode ser maior que 99.99");
        else if (pd < 0)
            falha("\"Percentual Após a Alteração de Franquia/Co-participação\" não pode ser menor que zero");

        // The rule belongs to the item stored as hospital stays, whatever the
        // file numbers it.
        if ((pa > 0 || pd > 0) && c4.tipo == kTipoInternacoes)
            falha("Percentuais de Franquia/Co-participação devem ser iguais 0 para o Item de cobertura Internações");
        if (pa == 0 && pd > 0)
            falha("\"Percentual Antes da Alteração de Franquia/Co-participação\" não pode ser igual a zero quando o "
                  "\"Percentual Após a Alteração de Franquia/Co-participação\" está preenchido");
        else if (pa > 0 && pd == 0)
            falha("\"Percentual Após a Alteração de Franquia/Co-participação\" não pode ser igual a zero quando o "
                  "Percentual Antes da alteração Alteração de Franquia/Co-participação\" está preenchido");
        else if (pa > 0 && pd > 0 && pa == pd)
            falha("\"Percentual Antes da Alteração de Franquia/Co-participação\" deve ser diferente do "
                  "\"Percentual Após a Alteração de Franquia/Co-participação\", quando maiores que zero");
        if (va == 0 && vd > 0)
            falha("\"Valor Antes da Alteração de Franquia/Co-participação\" não pode ser igual a zero quando o "
                  "\"Valor Após  a alteração de Franquia/Co-participação\" está preenchido");
        else if (va > 0 && vd == 0)
            falha("\"Valor Após a Alteração de Franquia/Co-participação\" não pode ser igual a zero quando o "
                  "\"Valor Antes da Alteração de Franquia/Co-participação\" está preenchido");
        else if (va > 0 && vd > 0 && va == vd)
            falha("\"Valor Antes da Alteração de Franquia/Co-participação\" deve ser diferente do Valor Após a "
                  "Alteração de Franquia/Co-participação\" quando maiores que zero");
        // A value and a percentage on the same side of one item are reported together.
        if ((va != 0 && pa != 0) || (vd != 0 && pd != 0))
            falha("Colunas de Valores e Percentuais (%) preenchidos ao mesmo tempo para um mesmo item de cobertura");
        if (((va != 0 && vd != 0) || (pa != 0 && pd != 0)) && !c4.observacaoInformada)
            falha("Observação não preenchida quando Valores ou Percentuais(%) foram informados");
    }
    // The rules over the whole item list are checked after the lines.
    if (!ValidaItensCobertura(id))
        erroArquivo_ = true;
}

bool TLeitorReajuste::ValidaItensCobertura(int id)
{
    bool falhou = false;
    auto erro = [&](const char* m, bool comLinha) {
        Registra(m, comLinha);
        falhou = true;
    };
    double somaValores = 0, somaPercentuais = 0;
    // Counts are indexed by posicaoCodigo, so "001" to "018" each have a slot.
    std::array<int, 18> contagem{};  // by position in the item-code list
    bool consolidado002 = false, consolidado005 = false;
    // The positions of "002" to "007" in the list.
    enum : signed char { k002 = 1, k003, k004, k005, k006, k007 };
    // Only kept items are walked, i.e. those whose four numbers converted.
    ColetaContrato(id, true);
    for (const TRegistroC4& c4 : itens_) {
        // An item whose numbers did not convert is not among them: its own
        // line checks report it.
        linhaAtual_ = c4.linha;
        const double va = c4.va, vd = c4.vd, pa = c4.pa, pd = c4.pd;
        somaValores += va + vd;
        somaPercentuais += pa + pd;
        const bool ambos = (va != 0 && pa != 0) || (vd != 0 && pd != 0);
        if (ambos)
            erro("Valor e Percentual (%) não podem ser preenchidos ao mesmo tempo", true);
        else if (((va != 0 && vd != 0) || (pa != 0 && pd != 0)) && !c4.observacaoInformada)
            erro("Observação deve ser preenchida quando o Valor ou Percentual(%) forem informados", true);
        const signed char c = c4.posicaoCodigo;
        if (c < 0)
            erro("Código do item de cobertura inválido", true);
        else
            ++contagem[size_t(c)];
        // A group "003"/"004" or "006"/"007" is reported only after its consolidated "002" or
        // "005" appeared, each with both a value and a percentage.
        if (ambos && c == k002)
            consolidado002 = true;
        else if (ambos && c == k005)
            consolidado005 = true;
        else if (ambos && consolidado002 && (c == k003 || c == k004))
            erro("Não poderá ser informado o consolidado \"Exames Complementares\" e os grupos conjuntamente",
                 true);
        else if (ambos && consolidado005 && (c == k006 || c == k007))
            erro("Não poderá ser informado o consolidado \"Terapias\" e os grupos conjuntamente", true);
    }
    // E.g. a contract whose items are all zero is reported against its C2 line.
    if (somaValores <= 0 && somaPercentuais <= 0)
    {
        falhou = true;
        erros_.Inclui("Pelo menos para um item de cobertura devem ser informados  Valores ou Percentuais (%)", linhaC2_,
                      true);
    }
    // E.g. two "004" lines give a count of 2 and one message without a line number.
    if (std::any_of(contagem.cbegin(), contagem.cend(), [](int n) { return n > 1; }))
        erro("Foi informado mais de um registro para o mesmo item de cobertura", false);
    return !falhou;
}

void TLeitorReajuste::ValidaC9()
{
    // Only the first trailer is read; a missing one leaves default totals to compare.
    const LinhaC9 c9 = indicesC9_.empty() ? LinhaC9{} : C9(indicesC9_.front());
    if (indicesC9_.empty()) {
        Registra("Não foi informada a linha Trailler", false);
        erroArquivo_ = true;
    } else {
        linhaAtual_ = c9.linha;
        if (indicesC9_.size() > 1) {
            Registra("Existe mais de uma linha Trailler", false);
            erroArquivo_ = true;
        }
    }
    const std::array<int, 4> t = c9.totais;
    if (t[1] != qtdC2_)
        Falha("Total de linhas do tipo \"C2\" informado não confere com o total encontrado");
    if (t[2] != qtdC3_)
        Falha("Total de linhas do tipo \"C3\" informado não confere com o total encontrado");
    if (t[3] != qtdC4_)
        Falha("Total de linhas do tipo \"C4\" informado não confere com o total encontrado");
    // Summed in 64 bits; e.g. 1 C1, 2 C2, 3 C3, no C4 and 1 C9 need a total of 7.
    if (qint64(t[0]) != qint64(qtdC1_) + qtdC2_ + qtdC3_ + qtdC4_ + qtdC9_)
        Falha("A informação do total de linhas do arquivo não confere com o total encontrado.");
}

// ---- staging and storing -------------------------------------------------------------

void TLeitorReajuste::Armazena(const LinhaC2& c2)
{
    // The numbers and dates as the checks left them.
    armazenados_.push_back({c2.id, iniAnalise_, fimAnalise_, iniAplicacao_, fimAplicacao_, modalidade_,
                            beneficiarios_, motivo_, percentual_, percentualFranquia_});
}

QString TLeitorReajuste::Justificativa() const
{
    QString justificativa;
    // The trimmed texts are joined without separators, from the lines of the contract last
    // collected.
    for (int indice : linhasC3_)
        justificativa += Trim(C3(indice).justificativa);
    return justificativa;
}

void TLeitorReajuste::AtualizaOperadora()
{
    const LinhaC1& h = cabecalho_;
    // The header's register, CNPJ and name, trailing blanks trimmed, are written to the operator.
    dm_.GravaOperadoraArquivo(h.registro, h.cnpj, TrimRight(h.razao));
}

int TLeitorReajuste::ProximaSequencia()
{
    TdmKWS& dm = dm_;
    const QString& operadora = cabecalho_.registro;
    dm.AbreExisteComunicado(operadora, dataComunicado_);
    // The last row's sequence plus one, or 1 when none exists; e.g. 2 found gives 3, or 4 if the
    // other layout already reaches 4.
    int sequencia = 1;
    if (!dm.qryExisteComunicado->IsEmpty()) {
        dm.qryExisteComunicado->Last();
        sequencia = dm.qryExisteComunicado->FieldByName(QStringLiteral("SEQ_COMUNICADO")).AsInteger() + 1;
    }
    dm.qryExisteComunicado->Close();
    // A communication of the other layout on the same date holds its
    // sequence too: the key spans both.
    return std::max(sequencia, dm.ProximaSequenciaComunicado(operadora, dataComunicado_));
}

void TLeitorReajuste::GravaItens(TStatement& insereItem, const std::vector<TRegistroC4>& itens, int sequencia,
                                 int plano, int reajuste)
{
    const QString& operadora = cabecalho_.registro;
    const QString& data = dataComunicadoIso_;
    std::array<bool, 15> gravado{};
    // The items of the file, in its order (staged only when the contract
    // says its franchise changed).
    for (const TRegistroC4& c4 : itens) {
        // "016" to "018" pass the code list but name no item
        // type: their lines are checked, and stage no row.
        if (c4.tipo == 0)
            continue;
        insereItem.Run(operadora, data, sequencia, plano, reajuste, int(c4.tipo), c4.va, c4.vd, c4.pa, c4.pd,
                       Observacao(c4, observacoesItens_));
        const int pos = IndiceItemDespesa(c4.tipo);
        if (pos > 0)
            gravado[size_t(pos - 1)] = true;
    }
    // Every type not written gets a zero row; e.g. items "002" and "003" give 2 rows with values
    // and 13 zero rows, and a contract without items gives 15 zero rows.
    for (size_t i = 0; i < kTiposItem.size(); ++i)
        if (!gravado[i])
            insereItem.Run(operadora, data, sequencia, plano, reajuste, kTiposItem[i], 0.0, 0.0,
                           0.0, 0.0, QString());
}

bool TLeitorReajuste::GravaComunicado()
{
    TdmKWS& dm = dm_;
    TConnection& con = *dm.adoconKWS;
    const QString operadora = cabecalho_.registro;
    // The ISO text of the communication date is kept for GravaItens.
    dataComunicadoIso_ = Data(dataComunicado_);
    const QString& data = dataComunicadoIso_;
    DatasIso datas;
    bool erroContrato = false;
    TTransaction transacao;
    try {
        // The sequence is found before the transaction begins.
        const int sequencia = ProximaSequencia();
        sequencia_ = sequencia;
        transacao.Begin(con);
        AtualizaOperadora();
        dm.IncluiComunicado(operadora, dataComunicado_, sequencia, Utilitarios::VersaoAplicativo());

        // The operator's plans, first by sequence when a key repeats.
        TdmKWS::TPlanosImportacao planos = dm.PlanosImportacao(operadora);
        // The first contract of a plan asks the database for its highest adjustment and adds one;
        // later ones count on; e.g. 2 stored gives 3, then 4.
        QHash<int, int> maiorReajuste;  // by plan, within this communication
        TStatement insereReajuste = dm.PreparaInclusaoReajusteImportado();
        TStatement insereItem = dm.PreparaInclusaoItemImportado();
        const std::vector<TRegistroC4> semItens;
        // Only contracts that passed every check were recorded by Armazena.
        for (const Convertido& v : armazenados_) {
            if (erroContrato)
                break;
            // The texts as the line gave them and, when its franchise
            // changed, the items as decoded: what the checks read.
            const LinhaC2 c2 = C2(v.id - 1);
            const bool comItens = c2.franqCopart == QLatin1String("S");
            // Items are decoded only when the franchise changed; the C3 lines are gathered either
            // way for Justificativa.
            ColetaContrato(c2.id, comItens);
            // Fixed-width texts lose the blanks that fill them, so names and
            // codes match what was typed in the entry pages.
            const QString nrPlano = TrimRight(c2.registro);
            const QString nmPlano = TrimRight(c2.nome);
            const std::optional<int> achado = planos.Localiza(nrPlano, nmPlano);
            int plano = 0;
            if (!achado) {
                try {
                    plano = planos.Inclui(nrPlano, nmPlano);
                } catch (const Exception& e) {
                    erroContrato = true;
                    erros_.Inclui(Format(Txt("Erro na Inclusão do plano \"%s\" na Operadora. Mensagem: \"%s\""),
                                         {nrPlano, e.Message()}));
                }
            } else {
                plano = *achado;
                try {
                    // The plan takes the file's name; one that has it already is left alone.
                    planos.Renomeia(plano, nmPlano);
                } catch (const Exception& e) {
                    erroContrato = true;
                    erros_.Inclui(Format(Txt("Erro na Atualização do plano \"%s\" na Operadora. Mensagem: \"%s\""),
                                         {nrPlano, e.Message()}));
                }
            }
            if (erroContrato)
                break;

            int reajuste = 0;
            if (maiorReajuste.contains(plano)) {
                reajuste = maiorReajuste.value(plano) + 1;
            } else {
                reajuste = dm.MaiorSequenciaReajuste(operadora, dataComunicado_, sequencia, plano) + 1;
            }
            maiorReajuste[plano] = reajuste;

            try {
                // Modality 1 is stored as 2 and any other as 3.
                insereReajuste.Run(operadora, data, plano, TrimRight(c2.contrato), datas(v.iniAnalise),
                                   datas(v.fimAnalise), datas(v.iniAplicacao), datas(v.fimAplicacao),
                                   v.modalidade == 1 ? 2 : 3, v.beneficiarios, v.percentual, Justificativa(),
                                   reajuste, sequencia, c2.uf, c2.majoExcl, v.motivo, c2.reajusteLinear,
                                   c2.franqCopart, v.percentualFranquia, TrimRight(c2.codigoPlanoOperadora));
            } catch (const Exception& e) {
                erroContrato = true;
                erros_.Inclui(Txt("Erro na gravação das informações de Reajuste no banco de dados!") + e.Message());
                break;
            }

            try {
                GravaItens(insereItem, comItens ? itens_ : semItens, sequencia, plano, reajuste);
            } catch (const Exception&) {
                erroContrato = true;
                Registra("Erro na gravação das informações do Fator Moderador!", false);
                break;
            }
        }
        // One failed contract rolls back the whole communication.
        if (erroContrato)
            transacao.Rollback();
        else
            transacao.Commit();
    } catch (const Exception& e) {
        transacao.Rollback();
        erroContrato = true;
        erros_.Inclui(Format(Txt("Mensagem: \"%s\""), {e.Message()}));
    }
    // Nothing of a failed communication is kept: the storage failure is the
    // window's failure too.
    erro_ = erroContrato;
    return !erroContrato;
}

