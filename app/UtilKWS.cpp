#include "app/UtilKWS.h"

#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace UtilKWS {

namespace {

const QString kSemRegistro = QStringLiteral("999999999");

bool Digito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A field that holds nothing a user would see as a value. A date that is
// there always shows its digits: only its absence makes it empty, and the
// checks need not format every date of every row to learn that.
bool Vazio(const TField& f)
{
    if (IsDateType(f.DataType()))
        return f.IsNull();
    return f.IsNull() || Trim(f.AsString()).isEmpty();
}

// Nothing but blanks and control characters (what Trim removes).
bool SoBrancos(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() <= u' '; });
}

// The columns the record checks read from the plan x adjustment row.
enum Coluna {
    cInicAplic, cFimAplic, cInicAnls, cFimAnls, cContrato, cPatr, cJustificativa, cUF, cDispersao, cLinear,
    cMotivo, cPercentual, cFranquia, cPcCopart, cOperadora, cVigencia, cComunicado, cPlano, cReajuste,
    cCodigoPlano, cRegistroPlano, cColunas
};
const char* const kNomesColunas[cColunas] = {
    "DT_INIC_APLIC_REAJ", "DT_FIM_APLIC_REAJ", "DT_INIC_ANLS", "DT_FIM_ANLS", "NR_CONTRATO", "IN_PATR",
    "TX_JUST_TECN", "SG_UF_CONTRATO_REAJ", "CD_UF_CONTRATO_MAJO", "LG_REAJUSTE_LINEAR", "CD_MOTIVO_REAJUSTE",
    "PC_REAJ", "LG_INT_FRANQ_COPART", "PC_REAJ_COPART_FRANQ", "NR_REGS_OPER", "DT_INIC_VIGN", "SEQ_COMUNICADO",
    "SEQ_PLANO", "SEQ_REAJUSTE", "CD_PLANO_OPER", "NR_REG_PLANO",
};

}  // namespace

// Those columns' fields, looked up by name once while the dataset keeps the
// same fields: the checks run for every row of a communication, and a name
// look-up per column per row cost more than the checks themselves. A reopen
// that rebuilds the fields is noticed and looks them up again; a column the
// dataset lacks is looked up by name where it is read, so that its error
// comes at the same point as before. The batch of the checks holds it, so it
// lives as long as the walk over one communication.
class CamposReajuste {
public:
    // Before the fields of a row are read.
    void Prepara(const TDataSet& q)
    {
        if (!Valem(q))
            Busca(q);
    }
    const TField& Campo(const TDataSet& q, Coluna c) const
    {
        if (const TField* f = campos_[c])
            return *f;
        return q.FieldByName(QString::fromLatin1(kNomesColunas[c]));
    }
    // The column's field, or null when the dataset lacks it.
    const TField* Achado(Coluna c) const { return campos_[c]; }

private:
    bool Valem(const TDataSet& q) const
    {
        if (dataSet_ != &q || q.FieldCount() != quantos_)
            return false;
        for (int c = 0; c < cColunas; ++c) {
            const int p = posicoes_[size_t(c)];
            if (p >= 0 && (&q.Fields(p) != campos_[size_t(c)] || q.Fields(p).FieldName() != nomes_[size_t(c)]))
                return false;
        }
        return true;
    }
    void Busca(const TDataSet& q)
    {
        dataSet_ = &q;
        quantos_ = q.FieldCount();
        for (int c = 0; c < cColunas; ++c) {
            const TField* f = q.FindField(QString::fromLatin1(kNomesColunas[c]));
            int posicao = -1;
            for (int i = 0; f && i < quantos_; ++i)
                if (&q.Fields(i) == f)
                    posicao = i;
            if (posicao < 0)
                f = nullptr;
            campos_[size_t(c)] = f;
            posicoes_[size_t(c)] = posicao;
            nomes_[size_t(c)] = f ? f->FieldName() : QString();
        }
    }

    const TDataSet* dataSet_ = nullptr;
    int quantos_ = 0;
    std::array<const TField*, cColunas> campos_{};
    std::array<int, cColunas> posicoes_{};
    std::array<QString, cColunas> nomes_;
};

namespace {


// The integer of a field; false for null or a value that is not a whole number.
bool Inteiro(const TField& f, int& valor)
{
    if (f.IsNull())
        return false;
    // An integer column's whole number is itself, without its text.
    const TFieldType tipo = f.DataType();
    if (tipo == TFieldType::ftSmallint || tipo == TFieldType::ftInteger || tipo == TFieldType::ftLargeint) {
        if (const QVariant v = f.Value(); v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            const qlonglong n = v.toLongLong();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                return false;
            valor = int(n);
            return true;
        }
    }
    return TryStrToInt(f.AsString().trimmed(), valor);
}

// A percentage as the grid showed it: thousand separators dropped, then
// converted with the decimal comma. False for null, blank or unconvertible.
bool Percentual(const TField& f, double& valor)
{
    if (f.IsNull())
        return false;
    // A stored number shows its fifteen significant digits, which read back
    // as the nearest double to them: the same without the text.
    if (const QVariant v = f.Value(); f.DataType() == TFieldType::ftFloat && v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == 0) {
            valor = 0;
            return true;
        }
        if (std::isfinite(d) && std::fabs(d) >= 1e-300) {
            char texto[32];
            const auto fim = std::to_chars(texto, texto + sizeof texto, d, std::chars_format::scientific, 14).ptr;
            std::from_chars(texto, fim, valor);
            return true;
        }
    }
    QString texto = f.AsString();
    texto.remove(FormatSettings().ThousandSeparator);
    if (texto.trimmed().isEmpty())
        return false;
    return TryStrToFloat(texto, valor);
}

// Dates are compared as the day numbers they hold; a null date counts as 0.
double Data(const TField& f)
{
    return f.IsNull() ? 0.0 : f.AsDateTime();
}

bool ExisteUF(TdmKWS& dm, const QString& uf)
{
    // The stored code as it is typed: no case folding.
    return dm.LeUFs().contains(uf);
}

// The franchise and co-participation items of the current adjustment; each
// flag gives at most one row.
struct ItensFatorModerador {
    bool incompleto = false;
    bool vaNegativo = false, vdNegativo = false, paNegativo = false, pdNegativo = false;
    bool paGrande = false, pdGrande = false;
    bool valoresIguais = false, percentuaisIguais = false;
    bool ambosTipos = false;
    bool vaFalta = false, vdFalta = false, paFalta = false, pdFalta = false;
    bool internacao = false;
    bool observacaoFalta = false, observacaoIndevida = false;
};

ItensFatorModerador AvaliaItens(const std::vector<TLoteValidacao::Item>& itens, const std::vector<QString>& catalogo)
{
    ItensFatorModerador r;
    size_t posicao = 0;
    for (const TLoteValidacao::Item& item : itens) {
        const double VA = item.va, VD = item.vd, PA = item.pa, PD = item.pd;
        const bool temObservacao = item.temObservacao;

        if (posicao >= catalogo.size() || item.codigo != catalogo[posicao])
            r.incompleto = true;
        ++posicao;
        r.vaNegativo |= VA < 0;
        r.vdNegativo |= VD < 0;
        r.paNegativo |= PA < 0;
        r.pdNegativo |= PD < 0;
        r.paGrande |= PA > 99.99;
        r.pdGrande |= PD > 99.99;
        r.valoresIguais |= VD > 0 && VA > 0 && VD == VA;
        r.percentuaisIguais |= PD > 0 && PA > 0 && PD == PA;
        r.ambosTipos |= (VA != 0 && PA != 0) || (VD != 0 && PD != 0);
        r.vaFalta |= VD > 0 && VA == 0;
        r.vdFalta |= VA > 0 && VD == 0;
        r.paFalta |= PD > 0 && PA == 0;
        r.pdFalta |= PA > 0 && PD == 0;
        r.internacao |= Trim(item.codigo) == QLatin1String("5") && (PA > 0 || PD > 0);
        r.observacaoFalta |= ((VA != 0 && VD != 0) || (PA != 0 && PD != 0)) && !temObservacao;
        r.observacaoIndevida |= VA == 0 && VD == 0 && PA == 0 && PD == 0 && temObservacao;
    }
    return r;
}

// The catalogue of the communication's layout, in the order the items are read.
std::vector<QString> LeCatalogo(TdmKWS& dm)
{
    dm.AbreItensDespesa();
    std::vector<QString> catalogo;
    TQuery& cat = *dm.qryItemDespesa;
    const TField* codigo = cat.IsEmpty() ? nullptr : &cat.FieldByName(QStringLiteral("CD_ITEM_DESP_ASST"));
    for (cat.First(); !cat.Eof(); cat.Next())
        catalogo.push_back(codigo->AsString());
    return catalogo;
}

// The row's items as the data module's item dataset holds them.
std::vector<TLoteValidacao::Item> LeItens(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia,
                                          int plano, int reajuste)
{
    dm.AbreItensDespReaj(operadora, data, sequencia, plano, reajuste);

    std::vector<TLoteValidacao::Item> itens;
    TClientDataSet& cds = *dm.cdsItemDespReaj;
    if (!cds.IsEmpty()) {
        const TField& codigo = cds.FieldByName(QStringLiteral("CD_ITEM_DESP_ASST"));
        const TField& va = cds.FieldByName(QStringLiteral("VL_FRANQUIA_ITEM_ANTES"));
        const TField& vd = cds.FieldByName(QStringLiteral("VL_FRANQUIA_ITEM_APOS"));
        const TField& pa = cds.FieldByName(QStringLiteral("PC_FRANQUIA_ITEM_ANTES"));
        const TField& pd = cds.FieldByName(QStringLiteral("PC_FRANQUIA_ITEM_APOS"));
        const TField& obs = cds.FieldByName(QStringLiteral("TX_OBSERVACAO"));
        for (cds.First(); !cds.Eof(); cds.Next())
            itens.push_back({codigo.AsString(), va.AsFloat(), vd.AsFloat(), pa.AsFloat(), pd.AsFloat(),
                             !Trim(obs.AsString()).isEmpty(), obs.AsString()});
    }
    return itens;
}

// The characters of a text that the agency's code page cannot hold, each
// once, a pair of surrogates as one character.
QStringList ForaDoCodigo(const QString& texto)
{
    QStringList fora;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (Win1252::CanEncode(c) && !c.isSurrogate())
            continue;
        QString caractere(c);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            caractere += texto[++i];
        if (!fora.contains(caractere))
            fora << caractere;
    }
    return fora;
}

QString Campo(const TDataSet& d, const char* nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

}  // namespace

TLoteValidacao::TLoteValidacao() : inicioAplicacoes_(StrToDate(QStringLiteral("01/05/2001"))) {}

// The items of a communication, read in step with its rows from the data
// module's statement that gives them in key order. Only the row last asked
// for is held; a row behind it, or one of another plan than the row read
// next, starts the statement again at its own key. Each row's items are put
// in the order of the layout's catalogue, which the database gives, as the
// item dataset joins them to it.
struct TLoteValidacao::TLeituraItens {
    using Tipo = TStatement::ColumnKind;
    using Chave = std::pair<qint64, qint64>;
    enum Coluna { cPlano, cReajuste, cCodigo, cVA, cVD, cPA, cPD, cObservacao };

    TdmKWS& dm;
    QString operadora;
    TDateTime data;
    int sequencia;
    TObservacoes observacoes;
    // An item code's places in the catalogue (an older layout may list a
    // code in more than one table) and the code as the item dataset shows it.
    struct Lugares {
        std::vector<int> posicoes;
        QString codigo;
    };
    QHash<qint64, Lugares> lugares;
    std::unique_ptr<TStatement> itens;
    // The row read and not yet taken, and its key.
    bool temLinha = false;
    Chave proxima{0, 0};
    bool chaveInteira = false;
    // The adjustment whose items are held.
    std::optional<Chave> atual;
    std::vector<Item> itensAtuais;
    bool temValor = false;
    // The items of one adjustment with their places, before they are ordered.
    std::vector<std::pair<int, Item>> doAjuste;

    TLeituraItens(TdmKWS& modulo, const QString& oper, TDateTime d, int seq, TObservacoes obs,
                  const std::vector<QString>& catalogo)
        : dm(modulo), operadora(oper), data(d), sequencia(seq), observacoes(obs)
    {
        // The catalogue's codes are whole numbers, as the items' are: an
        // item finds its places by its code's value.
        for (size_t i = 0; i < catalogo.size(); ++i) {
            bool ok = false;
            const qint64 codigo = catalogo[i].toLongLong(&ok);
            if (!ok)
                continue;
            Lugares& l = lugares[codigo];
            l.posicoes.push_back(int(i));
            l.codigo = QString::number(codigo);
        }
    }

    void Abre(Chave chave)
    {
        dm.AbreItensComunicado(itens, operadora, data, sequencia, int(chave.first), int(chave.second));
        chaveInteira = false;
        Avanca();
    }

    // A key that is not a whole number is no row's: passed over. Its kind is
    // looked at where the key read changes only, as every read of a column
    // takes the connection's lock.
    void Avanca()
    {
        while ((temLinha = itens->Step())) {
            const Chave chave{itens->Int(cPlano), itens->Int(cReajuste)};
            if (chave == proxima && chaveInteira)
                return;
            proxima = chave;
            chaveInteira = itens->Kind(cPlano) == Tipo::Integer && itens->Kind(cReajuste) == Tipo::Integer;
            if (chaveInteira)
                return;
        }
    }

    void Posiciona(Chave chave)
    {
        if (atual == chave)
            return;
        // Whatever the statement has passed lies at or before the row held.
        const bool adiante = itens && atual && *atual < chave;
        if (!adiante || (temLinha && proxima < chave && proxima.first != chave.first))
            Abre(chave);
        while (temLinha && proxima < chave)
            Avanca();
        atual = chave;
        LeAjuste(chave);
    }

    // The adjustment's items in the catalogue's order (those of one place in
    // the order of their codes), and whether the total of their values is
    // above zero, summed as the total query sums it: in key order, an item
    // with a missing value left out, those without a place in the catalogue
    // counted too.
    void LeAjuste(Chave chave)
    {
        itensAtuais.clear();
        double soma = 0;
        for (; temLinha && proxima == chave; Avanca()) {
            // Each value read once: every read of a column takes the
            // connection's lock, and a communication has fifteen items a row.
            double valor[4];
            bool completo = true;
            for (int k = 0; k < 4; ++k) {
                const bool nulo = itens->IsNull(cVA + k);
                valor[k] = nulo ? 0.0 : itens->Double(cVA + k);
                completo = completo && !nulo;
            }
            if (completo)
                soma += valor[0] + valor[1] + valor[2] + valor[3];
            if (itens->Kind(cCodigo) != Tipo::Integer)
                continue;
            const auto achado = lugares.constFind(itens->Int(cCodigo));
            if (achado == lugares.cend())
                continue;
            Item item;
            item.codigo = achado->codigo;
            item.va = valor[0];
            item.vd = valor[1];
            item.pa = valor[2];
            item.pd = valor[3];
            // Blank as the trimmed text would be: nothing above a space (the
            // bytes of a character beyond ASCII all are).
            const QByteArrayView observacao = itens->View(cObservacao);
            item.temObservacao =
                std::any_of(observacao.begin(), observacao.end(), [](char b) { return uchar(b) > ' '; });
            if (observacoes == TObservacoes::Textos && !itens->IsNull(cObservacao))
                item.observacao = itens->Text(cObservacao);
            for (int posicao : achado->posicoes)
                doAjuste.emplace_back(posicao, item);
        }
        std::stable_sort(doAjuste.begin(), doAjuste.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        itensAtuais.reserve(doAjuste.size());
        for (auto& par : doAjuste)
            itensAtuais.push_back(std::move(par.second));
        doAjuste.clear();
        temValor = soma > 0;
    }
};

TLoteValidacao::TLoteValidacao(TLoteValidacao&&) noexcept = default;
TLoteValidacao& TLoteValidacao::operator=(TLoteValidacao&&) noexcept = default;
TLoteValidacao::~TLoteValidacao() = default;

TLoteValidacao::TLoteValidacao(TdmKWS& dm, const QString& operadora, TDateTime data, int sequencia,
                               TObservacoes observacoes)
    : TLoteValidacao()
{
    operadora_ = operadora;
    data_ = std::floor(data);
    sequencia_ = sequencia;
    ufs_ = dm.LeUFs();
    catalogo_ = LeCatalogo(dm);
    leitura_ = std::make_unique<TLeituraItens>(dm, operadora_, data_, sequencia_, observacoes, catalogo_);
}


TLoteValidacao TLoteValidacao::DaLinha(TdmKWS& dm, const TDataSet& linha)
{
    TLoteValidacao lote;
    const CamposReajuste& campos = lote.Campos(linha);
    // A column the row lacks is read nowhere here: the checks name it where
    // they reach it, after the rows before it.
    if (const TField* uf = campos.Achado(cUF); uf && !uf->IsNull() && UtilKWS::ExisteUF(dm, uf->AsString()))
        lote.IncluiUF(uf->AsString());
    const TField* franquia = campos.Achado(cFranquia);
    const TField* chave[] = {campos.Achado(cOperadora), campos.Achado(cVigencia), campos.Achado(cComunicado),
                             campos.Achado(cPlano), campos.Achado(cReajuste)};
    if (!franquia || franquia->AsString() != QLatin1String("S") ||
        std::any_of(std::begin(chave), std::end(chave), [](const TField* f) { return !f; }))
        return lote;
    lote.operadora_ = chave[0]->AsString();
    lote.data_ = std::floor(chave[1]->AsDateTime());
    lote.sequencia_ = chave[2]->AsInteger();
    const int plano = chave[3]->AsInteger(), reajuste = chave[4]->AsInteger();
    if (dm.TotalizaItensDespReaj(lote.operadora_, chave[1]->AsDateTime(), lote.sequencia_, plano, reajuste)) {
        std::vector<Item> itens = LeItens(dm, lote.operadora_, chave[1]->AsDateTime(), lote.sequencia_, plano, reajuste);
        lote.catalogo_ = LeCatalogo(dm);
        lote.SetItens(plano, reajuste, 1, std::move(itens));
    }
    return lote;
}

void TLoteValidacao::SetItens(int plano, int reajuste, double total, std::vector<Item> itens)
{
    valores_.insert({plano, reajuste}, total);
    itens_.insert({plano, reajuste}, std::move(itens));
}

const CamposReajuste& TLoteValidacao::Campos(const TDataSet& reajuste)
{
    if (!campos_)
        campos_ = std::make_unique<CamposReajuste>();
    campos_->Prepara(reajuste);
    return *campos_;
}

bool TLoteValidacao::Cobre(const QString& operadora, TDateTime data, int sequencia) const
{
    return operadora == operadora_ && std::floor(data) == data_ && sequencia == sequencia_;
}

bool TLoteValidacao::TemValor(int plano, int reajuste)
{
    if (leitura_) {
        leitura_->Posiciona({plano, reajuste});
        return leitura_->temValor;
    }
    return valores_.value({plano, reajuste}, 0.0) > 0;
}

std::vector<TLoteValidacao::Item> TLoteValidacao::Itens(int plano, int reajuste)
{
    return ItensDaLinha(plano, reajuste);
}

const std::vector<TLoteValidacao::Item>& TLoteValidacao::ItensDaLinha(int plano, int reajuste)
{
    if (leitura_) {
        leitura_->Posiciona({plano, reajuste});
        return leitura_->itensAtuais;
    }
    static const std::vector<Item> nenhum;
    const auto achado = itens_.constFind({plano, reajuste});
    return achado == itens_.cend() ? nenhum : *achado;
}

bool ValidaRegistroPlano(const QString& registro)
{
    if (registro.size() < 9)
        return false;
    static const int pesos[6] = {7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 6; ++i) {
        if (!Digito(registro[i]))
            return false;
        soma += registro[i].digitValue() * pesos[i];
    }
    if (!Digito(registro[8]))
        return false;
    const int resto = soma % 11;
    const int digito = resto == 1 ? 0 : resto == 0 ? 1 : 11 - resto;
    return registro[8].digitValue() == digito;
}

QString ChavePlano(const QString& registro, const QString& nome)
{
    return registro == kSemRegistro ? registro.toUpper() + QChar(0x1f) + nome.toUpper() : registro.toUpper();
}

bool DataValida(const QString& texto)
{
    TDateTime d = 0;
    return TryStrToDate(texto, d);
}

QString DiretorioTemporario()
{
    return IncludeTrailingPathDelimiter(TempDir());
}

QString CriaArquivoTemporario(TClientDataSet& dataSet, const QString& nomeArquivo)
{
    QString nome = nomeArquivo;
    while (nome.startsWith(u'/') || nome.startsWith(u'\\'))
        nome.remove(0, 1);
    dataSet.CreateDataSet();
    const QString arquivo = DiretorioTemporario() + nome;
    if (!FileExists(arquivo))
        dataSet.SaveToFile(arquivo);
    return arquivo;
}

bool ContemDigito(const QString& texto)
{
    for (QChar c : texto)
        if (Digito(c))
            return true;
    return false;
}

namespace {

// The message goes to the last row when its column 4 is empty, else to a new row.
void PoeNaGrade(TExtStringGrid& grade, const TLinhaErro& l, bool comContexto)
{
    if (!grade.Cells(4, grade.RowCount() - 1).isEmpty())
        grade.InsertRows(grade.RowCount(), 1);
    const int linha = grade.RowCount() - 1;
    if (comContexto) {
        grade.SetCells(1, linha, l.registro);
        grade.SetCells(2, linha, l.plano);
        grade.SetCells(3, linha, l.contrato);
    }
    grade.SetCells(4, linha, l.mensagem);
}

// The batch holds the items of the row's communication.
bool CobreLinha(TLoteValidacao& lote, const TDataSet& q)
{
    const CamposReajuste& campos = lote.Campos(q);
    const TField* operadora = campos.Achado(cOperadora);
    const TField* data = campos.Achado(cVigencia);
    const TField* sequencia = campos.Achado(cComunicado);
    return operadora && data && sequencia &&
           lote.Cobre(operadora->AsString(), data->AsDateTime(), sequencia->AsInteger());
}

}  // namespace

void IncluiMensagemGrade(TExtStringGrid& grade, const QString& mensagem, bool comContexto, const QString& nomePlano,
                         const QString& contrato, const TDataSet* reajuste)
{
    TLinhaErro l{QString(), nomePlano, contrato, mensagem};
    if (comContexto) {
        const TField* registro = reajuste && reajuste->Active()
                                     ? reajuste->FindField(QStringLiteral("NR_REG_PLANO"))
                                     : nullptr;
        l.registro = registro ? registro->AsString() : QString();
    }
    PoeNaGrade(grade, l, comContexto);
}

void IncluiLinhasGrade(TExtStringGrid& grade, const std::vector<TLinhaErro>& linhas)
{
    for (const TLinhaErro& l : linhas)
        PoeNaGrade(grade, l, true);
}

bool ValidaDadosReajuste(TExtStringGrid& grade, const TDataSet& reajuste, const QString& nomePlano,
                         const QString& contrato, TLoteValidacao* lote)
{
    std::vector<TLinhaErro> linhas;
    try {
        ValidaDadosReajuste(linhas, reajuste, nomePlano, contrato, lote);
    } catch (...) {
        IncluiLinhasGrade(grade, linhas);
        throw;
    }
    IncluiLinhasGrade(grade, linhas);
    return linhas.empty();
}

bool ValidaDadosReajuste(std::vector<TLinhaErro>& linhas, const TDataSet& reajuste, const QString& nomePlano,
                         const QString& contrato, TLoteValidacao* lote)
{
    std::optional<TLoteValidacao> daLinha;
    if (!lote || !CobreLinha(*lote, reajuste)) {
        daLinha.emplace(TLoteValidacao::DaLinha(*dmKWS, reajuste));
        lote = &*daLinha;
    }
    const size_t antes = linhas.size();
    VerificaReajuste(reajuste, nomePlano, contrato, *lote, linhas);
    return linhas.size() == antes;
}

std::vector<TLinhaErro> VerificaReajuste(const TDataSet& reajuste, const QString& nomePlano, const QString& contrato,
                                         TLoteValidacao& lote)
{
    std::vector<TLinhaErro> linhas;
    VerificaReajuste(reajuste, nomePlano, contrato, lote, linhas);
    return linhas;
}

void VerificaReajuste(const TDataSet& q, const QString& nomePlano, const QString& contrato,
                      TLoteValidacao& lote, std::vector<TLinhaErro>& linhas)
{
    const CamposReajuste& campos = lote.Campos(q);
    auto campo = [&q, &campos](Coluna c) -> const TField& { return campos.Campo(q, c); };
    const TField* registro = campos.Achado(cRegistroPlano);
    auto erro = [&](const QString& mensagem) {
        linhas.push_back({registro ? registro->AsString() : QString(), nomePlano, contrato, mensagem});
    };

    const TField& inicAplic = campo(cInicAplic);
    const TField& fimAplic = campo(cFimAplic);
    const TField& inicAnls = campo(cInicAnls);
    const TField& fimAnls = campo(cFimAnls);

    if (Vazio(inicAplic))
        erro(QStringLiteral("Erro: \"Mês/ano início período de aplicação\" inválido ou não preenchido"));
    if (Vazio(fimAplic))
        erro(QStringLiteral("Erro: \"Mês/ano final período de aplicação\" inválido ou não preenchido"));
    if (Vazio(inicAnls))
        erro(QStringLiteral("Erro: \"Mês/ano inicio período de análise\" inválido ou não preenchido"));
    if (Vazio(fimAnls))
        erro(QStringLiteral("Erro: \"Mês/ano final período da análise\" inválido ou não preenchido"));

    const TField& nrContrato = campo(cContrato);
    if (!nrContrato.IsNull() && !ContemDigito(nrContrato.AsString()))
        erro(QStringLiteral("Erro: \"Nº Contrato ou Apólice\" inválido"));

    const TField& patr = campo(cPatr);
    int modalidade = 0;
    if (!patr.IsNull() && !(Inteiro(patr, modalidade) && (modalidade == 2 || modalidade == 3)))
        erro(QStringLiteral("Erro: \"Modalidade de contratação\" com preenchimento inválido"));

    // A line break counts as blank as any other character Trim removes.
    if (SoBrancos(campo(cJustificativa).AsString()))
        erro(QStringLiteral("Erro: Não foram informados dados da Justificativa Técnica do contrato"));

    const double dInicAplic = Data(inicAplic), dFimAplic = Data(fimAplic);
    const double dInicAnls = Data(inicAnls), dFimAnls = Data(fimAnls);
    if (dInicAplic < lote.InicioAplicacoes())
        erro(QStringLiteral("Erro: Mês/Ano de início da aplicação não pode ser anterior a \"05/2001\""));
    if (!inicAplic.IsNull() && !fimAnls.IsNull() && dFimAnls >= dInicAplic)
        erro(QStringLiteral("Erro: Mês/Ano final do período de análise deve ser anterior ao \"Mes/ano do inicio do "
                            "período de aplicação\" do reajuste"));
    if (!inicAplic.IsNull() && !fimAplic.IsNull() && dFimAplic < dInicAplic)
        erro(QStringLiteral("Erro: Mês/Ano do final da aplicação anterior ao Mês/ano do início da aplicação"));
    if (!inicAnls.IsNull() && !fimAnls.IsNull() && dFimAnls < dInicAnls)
        erro(QStringLiteral("Erro:\"Mês/Ano final período da análise\" anterior ao Mês/ano início da análise."));
    if (dFimAnls > dInicAplic)
        erro(QStringLiteral("Erro: Mês/ano início Período de Aplicação não pode ser anterior Mês;ano final  Período "
                            "de Análise"));
    if (dFimAplic > IncMonth(dInicAplic, 11))
        erro(QStringLiteral("Erro: Período de Aplicação não pode ser superior a 12 meses"));

    const TField& uf = campo(cUF);
    if (!uf.IsNull() && !lote.ExisteUF(uf.AsString()))
        erro(QStringLiteral("Erro: Campo \"UF do contrato\" com preenchimento inválido"));

    const TField& dispersao = campo(cDispersao);
    if (!dispersao.IsNull() && dispersao.AsString() != QLatin1String("M") && dispersao.AsString() != QLatin1String("E"))
        erro(QStringLiteral("Erro: Dispersão dos beneficiários com preenchimento inválido."));

    const TField& linear = campo(cLinear);
    if (!linear.IsNull() && linear.AsString() != QLatin1String("S") && linear.AsString() != QLatin1String("N"))
        erro(QStringLiteral("Erro: Campo: \"Reajuste é Linear?\" com preenchimento inválido. "));

    const TField& motivoCampo = campo(cMotivo);
    int motivo = 0;
    const bool temMotivo = Inteiro(motivoCampo, motivo);
    if (!motivoCampo.IsNull() && !(temMotivo && motivo >= 1 && motivo <= 4))
        erro(QStringLiteral("Erro: \"Característica do Reajuste\" com preenchimento inválido"));

    // A percentage that is missing or does not convert is reported once, as
    // invalid, and the checks that need its value are left out for this row;
    // the linear-adjustment check does not need it and always runs.
    const QString percentualInvalido = QStringLiteral("Erro: \"Percentual de Reajuste\" inválido.");
    double percentual = 0;
    const bool temPercentual = Percentual(campo(cPercentual), percentual);
    if (!temPercentual) {
        erro(percentualInvalido);
    } else {
        if (temMotivo && (motivo == 1 || motivo == 2) && percentual == 0)
            erro(QStringLiteral("Erro: Quando a característica do Reajuste for  1 - \"Variação de Custos "
                                "assistenciais\" ou   2- \" Variação no índice de utilização\", o  Percentual de "
                                "reajuste não pode ser igual a zero"));
        if (temMotivo && motivo == 3 && percentual != 0)
            erro(QStringLiteral("Erro: Se a característica do Reajuste: 3- \"Sem Reajuste\", então o percentual de "
                                "reajuste deve ser zero "));
    }
    if (temMotivo && motivo == 3 && linear.AsString() == QLatin1String("N"))
        erro(QStringLiteral("Erro: Reajuste é Linear?\" não pode ser igual a \"N\" quando \"Característica do "
                            "Reajuste\" for \"Sem Reajuste\""));
    if (temPercentual) {
        if (percentual < -100)
            erro(percentualInvalido);
        if (percentual > 1000)
            erro(percentualInvalido);
    }

    const TField& franquia = campo(cFranquia);
    const QString alteraFranquia = franquia.AsString();
    if (!franquia.IsNull() && alteraFranquia != QLatin1String("S") && alteraFranquia != QLatin1String("N"))
        erro(QStringLiteral("Erro: Alteração de Franquia e Co-participação com preenchimento inválido."));

    const TField& pcCopart = campo(cPcCopart);
    if (!pcCopart.IsNull()) {
        if (alteraFranquia == QLatin1String("N") && pcCopart.AsFloat() != 0)
            erro(QStringLiteral("Erro: \"Percentual de Reajuste acrescido de Franquia/Co-participação\" com valor "
                                "inválido."));
        if (alteraFranquia == QLatin1String("S")) {
            const QString foraDosLimites = QStringLiteral("Erro: \"Percentual de Reajuste acrescido de Franquia e "
                                                          "Co-participação\" com valor inválido");
            double valor = 0;
            if (!pcCopart.AsString().isEmpty()) {
                if (!Percentual(pcCopart, valor))
                    erro(foraDosLimites);
                else {
                    if (valor < -100)
                        erro(foraDosLimites);
                    if (valor > 2000)
                        erro(foraDosLimites);
                }
            }
            if (campo(cPercentual).AsFloat() > pcCopart.AsFloat())
                erro(QStringLiteral("Erro: \"Percentual de Reajuste acrescido de Franquia e Co-participação\" deve "
                                    "ser superior ao \"Percentual de Reajuste\""));
        }
    }

    if (alteraFranquia == QLatin1String("S")) {
        const int plano = campo(cPlano).AsInteger();
        const int reajuste = campo(cReajuste).AsInteger();
        if (!lote.TemValor(plano, reajuste)) {
            erro(QStringLiteral("Erro:Tabela de Fator Moderador não preenchida para este comunicado"));
        } else {
            const ItensFatorModerador f = AvaliaItens(lote.ItensDaLinha(plano, reajuste), lote.Catalogo());
            const std::pair<bool, const char*> bandeiras[] = {
                {f.incompleto, "Erro: Tabela de Fator Moderador incompleta ou inválida"},
                {f.vaNegativo, "Erro: Fator Moderador - Valor Antes da Alteração de Franquia/Co-participação não "
                               "pode ser menor que zero."},
                {f.vdNegativo, "Erro: Fator Moderador - Valor Após a Alteração de Franquia/Co-participação não "
                               "pode ser menor que zero."},
                {f.paNegativo, "Percentual Antes da Alteração de Franquia/Co-participação não pode ser menor que "
                               "zero."},
                {f.pdNegativo, "Erro: Percentual Após a Alteração de Franquia/Co-participação não pode ser menor "
                               "que zero."},
                {f.paGrande, "Erro: Percentual Antes da Alteração inválido"},
                {f.pdGrande, "Erro: Percentual Após a Alteração inválido"},
                {f.valoresIguais, "Erro: Fator Moderador - Valor Antes da Alteração de Franquia/Co-participação "
                                  "deve ser diferente do Valor Após a Alteração, de Franquia/Co-participação, "
                                  "quando maiores que zero."},
                {f.percentuaisIguais, "Erro: Percentual Antes da Alteração de Franquia/Co-participação deve ser "
                                      "diferente do Percentual Após a Alteração, quando maiores que zero."},
                {f.ambosTipos, "Erro: As colunas de Valores e Percentuais (%) não podem ser preenchidas ao mesmo "
                               "tempo para um mesmo item de cobertura"},
                {f.vaFalta, "Erro: Fator Moderador - Valor Antes da Alteração de Franquia/Co-participação não pode "
                            "ser igual a zero quando o Valor Após a Alteração de Franquia/Co-Participação está "
                            "preenchido."},
                {f.vdFalta, "Erro: Fator Moderador - Valor Após a Alteração de Franquia/Co-participação não pode "
                            "ser igual a zero quando o Valor Antes da Alteração de Franquia/Co-Participação estiver "
                            "preenchido."},
                {f.paFalta, "Erro: Percentual Antes da Alteração de Franquia/Co-participação não pode ser igual a "
                            "zero quando o Percentual Após a Alteração está preenchido."},
                {f.pdFalta, "Erro: Percentual Após a Alteração de Franquia/Co-participação não pode ser igual a "
                            "zero quando o Percentual Antes da Alteração estiver preenchido."},
                {f.percentuaisIguais, "Percentual Antes da Alteração de Franquia/Co-participação deve ser diferente "
                                      "do Percentual Após a Alteração, quando maiores que zero."},
                {f.internacao, "Erro:Percentuais de Franquia/Co-participação devem ser iguais a 0 para o Item de "
                               "cobertura Internações"},
                {f.observacaoIndevida, "Erro: Observação só pode ser preenchida quando Valores ou Percentuais(%) "
                                       "foram informados"},
                {f.observacaoFalta, "Erro: Observação deve ser preenchida quando Valores ou Percentuais(%) forem "
                                    "informados"},
            };
            for (const auto& [levantada, mensagem] : bandeiras)
                if (levantada)
                    erro(QString::fromUtf8(mensagem));
        }
    }

    const TField& codigoPlano = campo(cCodigoPlano);
    if (!codigoPlano.IsNull()) {
        const bool semRegistro = Trim(campo(cRegistroPlano).AsString()) == kSemRegistro;
        const bool codigoGenerico = Trim(codigoPlano.AsString()) == kSemRegistro;
        if (semRegistro && codigoGenerico)
            erro(QStringLiteral("Erro:  \"Código do Plano na Operadora\", deve ser diferente de \"999999999\""));
        if (!semRegistro && !codigoGenerico)
            erro(QStringLiteral("Erro: \"Código do Plano na Operadora\" com preenchimento inválido"));
    }
}

void VerificaContratosDuplicados(TExtStringGrid& grade, const QString& operadora, TDateTime data, int sequencia,
                                 int seqPlano, const TDataSet& reajuste)
{
    std::unique_ptr<TQuery> duplicados = dmKWS->VerificaDuplicidadeContrato(operadora, data, sequencia, seqPlano);
    if (duplicados->Active()) {
        const TField* plano = reajuste.Active() ? reajuste.FindField(QStringLiteral("NM_PLANO")) : nullptr;
        const QString nomePlano = plano ? plano->AsString() : QString();
        for (duplicados->First(); !duplicados->Eof(); duplicados->Next()) {
            ProcessMessages();
            IncluiMensagemGrade(grade,
                                QStringLiteral("AVISO: Contrato  informado mais de uma vez com a mesma modalidade. "),
                                true, nomePlano, duplicados->FieldByName(QStringLiteral("NR_CONTRATO")).AsString(),
                                &reajuste);
        }
    }
    duplicados->Close();
    duplicados.reset();
    ProcessMessages();
}

QString ErroCodigoArquivo(const QString& texto, const QString& campo, const QString& onde)
{
    const QStringList fora = ForaDoCodigo(texto);
    if (fora.isEmpty())
        return QString();
    QStringList mostrados;
    for (const QString& c : fora.mid(0, 5))
        mostrados << u'"' + c + u'"';
    if (fora.size() > 5)
        mostrados << QStringLiteral("...");
    return QStringLiteral("Erro: O campo \"%1\"%2 contém caracteres que não podem ser gravados no arquivo: %3")
        .arg(campo, onde, mostrados.join(QStringLiteral(", ")));
}

QStringList ErrosCodigoOperadora(const TDataSet& operadora)
{
    static const std::pair<const char*, const char*> campos[] = {
        {"NR_REGS_OPER", "Código da operadora"}, {"CD_CNPJ_OPER", "CNPJ"}, {"NM_RAZAO_SOCIAL", "Razão social"}};
    QStringList erros;
    for (const auto& [coluna, rotulo] : campos)
        if (const QString e =
                ErroCodigoArquivo(Campo(operadora, coluna), QString::fromUtf8(rotulo), QStringLiteral(" da operadora"));
            !e.isEmpty())
            erros << e;
    return erros;
}

QStringList ErrosCodigoSemReajuste(const TDataSet& contrato)
{
    static const std::pair<const char*, const char*> campos[] = {
        {"NR_REG_PLANO", "Número de registro do plano"},
        {"NM_PLANO", "Nome do plano"},
        {"NR_CONTRATO", "Número do contrato"},
    };
    const QString onde = QStringLiteral(" do contrato \"%1\" do plano \"%2\"")
                             .arg(Campo(contrato, "NR_CONTRATO"), Campo(contrato, "NM_PLANO"));
    QStringList erros;
    for (const auto& [coluna, rotulo] : campos)
        if (const QString e = ErroCodigoArquivo(Campo(contrato, coluna), QString::fromUtf8(rotulo), onde);
            !e.isEmpty())
            erros << e;
    return erros;
}

}  // namespace UtilKWS
