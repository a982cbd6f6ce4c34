/*
 * Data module of the adjustment database: the tables, queries and statements below all run on the
 * one connection adoconKWS, built in the constructor together with the providers and client
 * datasets. Most methods take the operator code, the validity date (bound as whole-day ISO text)
 * and the communication sequence, and many pick the current or the older layout by comparing
 * VERSAO_KVD with "3.0.0" as text. Shared TQuery members keep the last statement Monta gave them,
 * so a caller reads a member only after the method that rebuilt and opened it. One-shot work uses
 * TStatement: built, bound, stepped or run, then reset. Item edits go from qryItemDespReaj through
 * dspItemDespReaj to cdsItemDespReaj, whose handlers format and check them before they are written
 * back.
 */
#include "app/udmKWS.h"

#include "app/UtilKWS.h"
#include "platform/db/Collation.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditMask.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The layout threshold. VERSAO_KVD and VersaoComunicado are compared with it as text, so "3.0.0"
// and anything that sorts after it count as the current layout.
const QString kVersaoAtual = QStringLiteral("3.0.0");
// The receipt file that RegistraProtocolo hands to the reader, and deletes only after the
// communication it names has been handled.
const QString kArquivoProtocolo = QStringLiteral("EnvioJQT.KVD");

// Dates are whole days in the tables, whatever time the value carries.
void BindData(TQuery* q, const QString& nome, TDateTime data)
{
    // floor drops the fraction that carries the time, so 45000.75 is bound as the date of day
    // 45000 and matches the rows stored for that day.
    q->ParamByName(nome).SetAsString(DateToIso(std::floor(data)));
}

// The layout family of the communication being handled.
bool LayoutAtual()
{
    // A text comparison: VersaoComunicado "2.5" sorts before "3.0.0" and selects the older layout,
    // while "3.0.0" or "3.1" select the current one.
    return VersaoComunicado >= kVersaoAtual;
}

// The adjustment rows of one communication as TB_REAJUSTE holds them, in the
// order its statement states (plan, then adjustment: MontaReajustes). The plan
// x adjustment join opened next to it reads those very rows: when both hold
// the same rows, the next open takes them from the join, put in that same
// order, instead of reading and deciphering every row a second time. Any
// other open reads its statement.
class TQueryReajustes : public TQuery {
public:
    using TQuery::TQuery;

    // The next open takes the TB_REAJUSTE columns of the open join, whose
    // rows are known to be exactly this query's.
    void CopiaDaJuncao(TDataSet& juncao) { juncao_ = &juncao; }

protected:
    // Runs when the query is opened. Without a join hint it reads its statement; with one it
    // builds its fields from the join and holds the join's rows.
    void DoOpen() override
    {
        // The hint is taken and cleared at once, so it serves exactly one open. A later reopen
        // without a new CopiaDaJuncao reads the statement.
        TDataSet* juncao = std::exchange(juncao_, nullptr);
        // A join that has been closed since the hint was given has no rows to share, so the
        // statement is read instead.
        if (!juncao || !juncao->Active()) {
            TQuery::DoOpen();
            return;
        }
        // Origin table names are compared without case, so a lower-case origin also matches.
        const QString tabela = QStringLiteral("TB_REAJUSTE");
        std::vector<int> colunas;
        int plano = -1, reajuste = -1;
        // Only columns that come from TB_REAJUSTE and are not calculated are kept. The plan's name
        // and registration, and the calculated NM_PATR, are left out.
        for (int i = 0; i < juncao->FieldCount(); ++i) {
            const TField& f = juncao->Fields(i);
            if (f.Calculated() || f.OriginTable().compare(tabela, Qt::CaseInsensitive) != 0)
                continue;
            // Each kept column becomes a field of this query with the join's name, type, size and
            // origin, so the result looks like the query's own SELECT * from TB_REAJUSTE.
            TField& meu = AddField(f.FieldName(), f.DataType(), f.Size());
            meu.SetOrigin(f.OriginTable(), f.OriginColumn());
            // Records where the two key columns land, since the reordering below needs both of
            // them. If either column is missing, no reordering is done.
            if (meu.FieldName().compare(QLatin1String("SEQ_PLANO"), Qt::CaseInsensitive) == 0)
                plano = meu.Index();
            else if (meu.FieldName().compare(QLatin1String("SEQ_REAJUSTE"), Qt::CaseInsensitive) == 0)
                reajuste = meu.Index();
            // colunas[i] is the join's index of this query's field i; ShareRowsOf uses this map.
            colunas.push_back(f.Index());
        }
        // The join's rows are held, not copied, unless they must be reordered.
        ShareRowsOf(*juncao, colunas);
        // The statement's own order (its ORDER BY), which the join's order
        // by contract or by registration does not give; each row's key
        // converted once, not at every comparison. A key is unique, so the
        // order is the statement's whatever the join's.
        if (plano >= 0 && reajuste >= 0) {
            // The rows are read through the const view. The non-const Records() is reached only in
            // the branch that permutes them.
            const TRecordStore& linhas = std::as_const(*this).Records();
            struct Chave {
                double plano, reajuste;
                size_t linha;
            };
            std::vector<Chave> chaves;
            chaves.reserve(linhas.size());
            for (size_t i = 0; i < linhas.size(); ++i)
                chaves.push_back({linhas.Value(i, plano).toDouble(), linhas.Value(i, reajuste).toDouble(), i});
            const auto antes = [](const Chave& a, const Chave& b) {
                return a.plano != b.plano ? a.plano < b.plano : a.reajuste < b.reajuste;
            };
            // The join in the entry order already comes in this one.
            if (!std::is_sorted(chaves.begin(), chaves.end(), antes)) {
                // With keys (2,1), (1,1) and (1,2) in rows 0, 1 and 2, the sort gives rows 1, 2,
                // 0. stable_sort keeps equal keys in the join's order.
                std::stable_sort(chaves.begin(), chaves.end(), antes);
                // ordem lists the original row numbers in their sorted positions, {1, 2, 0} in
                // that example, and Permute applies it to the held rows.
                std::vector<size_t> ordem;
                ordem.reserve(chaves.size());
                for (const Chave& c : chaves)
                    ordem.push_back(c.linha);
                Records().Permute(ordem);
            }
        }
    }

private:
    // Set by CopiaDaJuncao and used up by the next DoOpen. The query does not own the join.
    TDataSet* juncao_ = nullptr;
};

// Replaces the statement of a query, line by line.
void Monta(TQuery* q, std::initializer_list<const char*> linhas)
{
    // Closed first, so a query still open from its last use can be rebuilt.
    q->Close();
    q->SQL().clear();
    for (const char* l : linhas)
        q->SQL() << QString::fromUtf8(l);
}

// The plan x no-adjustment join of one operator: its one statement, which
// the year and the order follow where it is opened for a year.
void MontaJuncaoSemReajuste(TQuery* q)
{
    // The statement ends at the operator filter, so callers append further AND lines and an ORDER
    // BY after it.
    Monta(q, {"SELECT", "   P.NM_PLANO,", "   P.NR_REG_PLANO,", "   R.*", "FROM ", "   TB_PLANO_REAJUSTE P,",
              "   TB_SEM_REAJUSTE R", "WHERE P.SEQ_PLANO = R.SEQ_PLANO", "AND P.NR_REGS_OPER = R.NR_REGS_OPER",
              "AND R.NR_REGS_OPER = :NR_REGS_OPER"});
}

}  // namespace

// Builds every dataset of the module on one connection and binds their handlers. No dataset is
// opened here.
TdmKWS::TdmKWS(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmKWS"));
    // Fields with an edit mask show their value laid into it, when the value
    // fills every position (a partial value is shown as stored).
    if (!TField::MaskFormatter())
        TField::MaskFormatter() = [](const QString& mascara, const QString& valor) {
            // The formatter is a single global, so only the first module built installs it.
            const TEditMask mask(mascara);
            return valor.size() == mask.InputCount() ? mask.FormatValue(valor) : valor;
        };
    // The connection every table, query and statement of the module runs on. The module owns it.
    adoconKWS = new TConnection(this);
    adoconKWS->setObjectName(QStringLiteral("adoconKWS"));

    // Each table is owned by the module, bound to the connection, and given the index field names
    // it is ordered by. An empty string gives none.
    auto table = [this](const char* name, const QString& tableName, const QString& order) {
        auto* t = new TTable(this);
        t->setObjectName(QString::fromLatin1(name));
        t->SetConnection(adoconKWS);
        t->SetTableName(tableName);
        t->SetIndexFieldNames(order);
        return t;
    };
    // Operators are listed by company name.
    tblOper = table("tblOper", QStringLiteral("TB_OPERADORA"), QStringLiteral("NM_RAZAO_SOCIAL"));
    // Names in the order a Portuguese reader looks for them.
    tblOper->SetIndexCollation(QString::fromLatin1(kPortugueseCollation));
    tblComunicado = table("tblComunicado", QStringLiteral("TB_COMUNICADO"), QString());
    tblComSemReajuste = table("tblComSemReajuste", QStringLiteral("TB_COMUNICADO_SEM_REAJUSTE"), QString());
    tb_TaSistemas = table("tb_TaSistemas", QStringLiteral("TA_SISTEMA"), QString());

    // Shared queries keep this statement until a method rebuilds it with Monta. Those made with an
    // empty statement are usable only after such a method has run.
    auto query = [this](const char* name, const QString& sql) {
        auto* q = new TQuery(this);
        q->setObjectName(QString::fromLatin1(name));
        q->SetConnection(adoconKWS);
        q->SetSQL(sql);
        return q;
    };
    const QString todosPlanos = QStringLiteral("SELECT *\nFROM TB_PLANO_REAJUSTE");
    const QString todosReajustes = QStringLiteral("SELECT *\nFROM TB_REAJUSTE");
    const QString todosSemReajuste = QStringLiteral("SELECT *\nFROM TB_SEM_REAJUSTE");
    const QString todosItens = QStringLiteral("SELECT *\nFROM TB_ITEM_DESP_REAJUSTE");
    const QString todosContratos = QStringLiteral("SELECT *\nFROM TB_CONTRATO_REAJUSTE");

    // Finds any operator that matches the registration or the CNPJ, so one open covers both
    // values.
    adoqryExistOper = query("adoqryExistOper", QStringLiteral("SELECT *\nFROM TB_OPERADORA\n"
                                                              "WHERE NR_REGS_OPER = :COD_OPER OR\n"
                                                              "CD_CNPJ_OPER =  :CNPJ"));
    qryPlano = query("qryPlano", todosPlanos);
    // Built as TQueryReajustes rather than through the lambda, so AbreReajustesComunicado can cast
    // it and hand it the join's rows.
    qryReajuste = new TQueryReajustes(this);
    qryReajuste->setObjectName(QStringLiteral("qryReajuste"));
    qryReajuste->SetConnection(adoconKWS);
    qryReajuste->SetSQL(todosReajustes);
    // The scrollable join of the contract page. Edits made on it are written to TB_REAJUSTE, the
    // table behind R.*.
    qryReajContr = NovaJuncao(this);
    qryReajContr->SetUpdateTableName(QStringLiteral("TB_REAJUSTE"));
    QryIncReajuste = query("QryIncReajuste", todosReajustes);
    qryContrato = query("qryContrato", todosContratos);
    qryContratoIncl = query("qryContratoIncl", todosContratos);
    qryExclui = query("qryExclui", QString());
    qryUltimaVignReajuste = query("qryUltimaVignReajuste", QString());
    qryUltimaVignSemReajuste = query("qryUltimaVignSemReajuste",
                                     QStringLiteral("SELECT MAX (DT_INIC_VIGN) AS DT_VIGN\n"
                                                    "FROM TB_COMUNICADO_SEM_REAJUSTE"));
    // The calculated PERIODOREAJ shows each date in words (see qrySelPeriodoReajusteCalcFields).
    qrySelPeriodoReajuste = query("qrySelPeriodoReajuste",
                                  QStringLiteral("SELECT DISTINCT DT_INIC_VIGN, IN_TRANSMITIDO , VERSAO_KVD\n"
                                                 "FROM TB_COMUNICADO\nORDER BY DT_INIC_VIGN"));
    qrySelPeriodoReajuste->AddCalcField(QStringLiteral("PERIODOREAJ"), TFieldType::ftString, 30);
    qrySelPeriodoSemReajuste = query("qrySelPeriodoSemReajuste",
                                     QStringLiteral("SELECT DISTINCT DT_INIC_VIGN, IN_TRANSMITIDO\n"
                                                    "FROM TB_COMUNICADO_SEM_REAJUSTE\nORDER BY DT_INIC_VIGN"));
    // Ano holds the four-digit year of each date.
    qrySelPeriodoSemReajuste->AddCalcField(QStringLiteral("Ano"), TFieldType::ftString, 4);
    qryComunicado = query("qryComunicado", QStringLiteral("SELECT * FROM TB_COMUNICADO"));
    qryExisteComunicado = query("qryExisteComunicado", QStringLiteral("SELECT * FROM TB_COMUNICADO"));
    qryTxComunicado = query("qryTxComunicado",
                            QStringLiteral("SELECT *\nFROM TB_COMUNICADO\nWHERE IN_TRANSMITIDO = 1"));
    // The MAX covers every operator's plans, so a new plan number is unique across operators.
    qryMaiorNumPlano = query("qryMaiorNumPlano",
                             QStringLiteral("SELECT MAX (SEQ_PLANO) AS MAX_SEQ_PLANO\nFROM TB_PLANO_REAJUSTE"));
    qryQtdReajuste = query("qryQtdReajuste", QStringLiteral("SELECT COUNT (*) AS QTD\nFROM TB_REAJUSTE"));
    qryAlteraContrato = query("qryAlteraContrato", QString());
    qryUpdateUF = query("qryUpdateUF", QString());
    qryAlterTable = query("qryAlterTable", QString());
    qryExistePlano = query("qryExistePlano", todosPlanos);
    qryPlanoIncl = query("qryPlanoIncl", todosPlanos);
    qryReajusteIncl = query("qryReajusteIncl", todosReajustes);
    qrySemReajuste = query("qrySemReajuste", todosSemReajuste);
    qrySemReajusteIncl = query("qrySemReajusteIncl", todosSemReajuste);
    // Matches no operator until it is opened for one (AbreSemReajustesAno).
    qrySemReajContr = query("qrySemReajContr", QString());
    MontaJuncaoSemReajuste(qrySemReajContr);
    qrySemReajContr->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(QString());
    qrySemReajContr->SetUpdateTableName(QStringLiteral("TB_SEM_REAJUSTE"));
    qrySemReajContr->AddCalcField(QStringLiteral("NM_PATR"), TFieldType::ftString, 30);
    qrySistema = query("qrySistema", QStringLiteral("SELECT *\nFROM TA_SISTEMA"));
    qryUnidFed = query("qryUnidFed", QStringLiteral("Select * from  Tb_UF\norder by cd_uf"));
    qryMotivoReajuste =
        query("qryMotivoReajuste", QStringLiteral("select * from ta_motivo_reajuste order by CD_MOTIVO_REAJUSTE"));
    qryItemDespesa = query("qryItemDespesa", QString());
    qryItemDespReaj = query("qryItemDespReaj", QString());
    // Changes coming back through the provider are written to TB_ITEM_DESP_REAJUSTE.
    qryItemDespReaj->SetUpdateTableName(QStringLiteral("TB_ITEM_DESP_REAJUSTE"));
    qryExisteItemDesp = query("qryExisteItemDesp", QString());
    qryExcluiItemReaj = query("qryExcluiItemReaj", QString());
    qryIncItemDespesa = query("qryIncItemDespesa", QString());
    qryGravaDespesas = query("qryGravaDespesas", todosItens);
    qryReajusteDespesaIncl = query("qryReajusteDespesaIncl", todosItens);
    QryCamposNovos = query("QryCamposNovos", QStringLiteral("Select * from  TB_ITEM_DESP_REAJUSTE"));

    // A provider serves a source query's rows to a client dataset and applies the client's changes
    // back through that query.
    auto provider = [this](const char* name, TSqlDataSet* source) {
        auto* p = new TDataSetProvider(this);
        p->setObjectName(QString::fromLatin1(name));
        p->SetDataSet(source);
        return p;
    };
    auto client = [this](const char* name, TDataSetProvider* p) {
        auto* c = new TClientDataSet(this);
        c->setObjectName(QString::fromLatin1(name));
        c->SetProvider(p);
        return c;
    };
    // The item chain: qryItemDespReaj feeds dspItemDespReaj, which feeds cdsItemDespReaj, the
    // dataset whose handlers below format and check the items.
    dspItemDespReaj = provider("dspItemDespReaj", qryItemDespReaj);
    cdsItemDespReaj = client("cdsItemDespReaj", dspItemDespReaj);
    dspPlanoInc = provider("dspPlanoInc", qryPlanoIncl);
    dspReajusteIncl = provider("dspReajusteIncl", qryReajusteIncl);
    dspReajusteDespesaIncl = provider("dspReajusteDespesaIncl", qryReajusteDespesaIncl);
    cdsPlanoInc = client("cdsPlanoInc", dspPlanoInc);
    cdsReajusteIncl = client("cdsReajusteIncl", dspReajusteIncl);
    cdsReajusteDespesaIncl = client("cdsReajusteDespesaIncl", dspReajusteDespesaIncl);
    // No provider: its structure is the field list defined next, and whoever uses it fills it.
    cdsImportacao = client("cdsImportacao", nullptr);
    TFieldDefs& imp = cdsImportacao->FieldDefs();
    for (const char* n : {"dt_inicanl", "dt_fimanl", "dt_iniaplic", "dt_fimaplic"})
        imp.Add(QString::fromLatin1(n), TFieldType::ftDate);
    imp.Add(QStringLiteral("modalidade"), TFieldType::ftInteger);
    imp.Add(QStringLiteral("nr_benef"), TFieldType::ftInteger);
    imp.Add(QStringLiteral("percreaj"), TFieldType::ftFloat);
    imp.Add(QStringLiteral("justificativa"), TFieldType::ftMemo);
    imp.Add(QStringLiteral("nr_plano"), TFieldType::ftString, 10);
    imp.Add(QStringLiteral("nr_contrato"), TFieldType::ftString, 20);
    imp.Add(QStringLiteral("nm_plano"), TFieldType::ftString, 60);
    imp.Add(QStringLiteral("seq_comunicado"), TFieldType::ftInteger);

    // Event bindings.
    qrySemReajContr->OnCalcFields = [this](TDataSet& d) { qrySemReajContrCalcFields(d); };
    qrySelPeriodoReajuste->OnCalcFields = [this](TDataSet& d) { qrySelPeriodoReajusteCalcFields(d); };
    qrySelPeriodoSemReajuste->OnCalcFields = [this](TDataSet& d) { qrySelPeriodoSemReajusteCalcFields(d); };
    qryPlano->AfterScroll = [this](TDataSet& d) { qryPlanoAfterScroll(d); };
    // The plan list shows the registration with its punctuation; the value stays bare digits.
    qryPlano->AfterOpen = [](TDataSet& d) {
        if (TField* f = d.FindField(QStringLiteral("NR_REG_PLANO")))
            f->SetEditMask(QStringLiteral("000\\.000\\/00\\-0;0;_"));
    };
    qryExistePlano->AfterScroll = [this](TDataSet& d) { qryPlanoAfterScroll(d); };
    qryReajContr->AfterScroll = [this](TDataSet& d) { qryReajContrAfterScroll(d); };
    // NewRecord, BeforePost and AfterOpen carry the item rules; see those handlers.
    cdsItemDespReaj->OnNewRecord = [this](TDataSet& d) { cdsItemDespReajNewRecord(d); };
    cdsItemDespReaj->BeforePost = [this](TDataSet& d) { cdsItemDespReajBeforePost(d); };
    cdsItemDespReaj->AfterOpen = [this](TDataSet& d) { cdsItemDespReajAfterOpen(d); };
    cdsItemDespReaj->OnReconcileError = [this](TClientDataSet& d, const EReconcileError& e, TUpdateKind k,
                                               TReconcileAction& a) { cdsItemDespReajReconcileError(d, e, k, a); };
    dspItemDespReaj->BeforeUpdateRecord = [this](TDataSetProvider& p, TSqlDataSet& s, TDelta& delta, TUpdateKind k,
                                                 bool& applied) {
        dspItemDespReajBeforeUpdateRecord(p, s, delta, k, applied);
    };
}

TdmKWS::~TdmKWS()
{
    // Datasets hold no statement between calls, so the connection closes cleanly.
    adoconKWS->Close();
}

// Upgrades an older database in place: the two report indexes first, then the two protocol columns
// of TB_COMUNICADO.
void TdmKWS::AtualizaEstruturaBanco()
{
    // A database written before the reports by plan and by contract had their
    // indexes. Without one a report is only slower to show its first page, so
    // a failure here stops nothing, and the other index is still tried.
    const std::pair<const char*, const char*> indices[] = {
        {"TB_PLANO_REAJUSTE", "CREATE INDEX IF NOT EXISTS IX_PLANO_REGISTRO ON TB_PLANO_REAJUSTE "
                              "(NR_REGS_OPER, NR_REG_PLANO, SEQ_PLANO)"},
        {"TB_REAJUSTE", "CREATE INDEX IF NOT EXISTS IX_REAJUSTE_CONTRATO ON TB_REAJUSTE "
                        "(NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, NR_CONTRATO, SEQ_REAJUSTE, SEQ_PLANO)"},
    };
    // A table that reports no columns is missing, so its index is skipped rather than attempted.
    for (const auto& [tabela, indice] : indices) {
        if (adoconKWS->TableColumns(QLatin1String(tabela)).isEmpty())
            continue;
        try {
            adoconKWS->Execute(QLatin1String(indice));
        } catch (const EDatabaseError&) {
        }
    }
    // The first column stands for both; once it exists, the upgrade is done.
    if (ExisteCampo(QStringLiteral("NR_PROTOCOLO_REGISTRO"), QStringLiteral("TB_COMUNICADO")))
        return;
    // Both columns or neither: a half-done upgrade would never be finished,
    // since only the first column is looked for.
    TTransaction transacao(*adoconKWS);
    // CriaCampo returns false only for an unknown type word. Either false result leaves the
    // transaction uncommitted.
    if (CriaCampo(QStringLiteral("NR_PROTOCOLO_REGISTRO"), QStringLiteral("TB_COMUNICADO"), 30,
                  QStringLiteral("TEXTO")) &&
        CriaCampo(QStringLiteral("DT_PROTOCOLO_REGISTRO"), QStringLiteral("TB_COMUNICADO"), 0, QStringLiteral("DATA")))
        transacao.Commit();
}

// An exact, case-sensitive match against the table's column names, as QStringList::contains
// compares by default.
bool TdmKWS::ExisteCampo(const QString& campo, const QString& tabela)
{
    // The names alone: a missing table has none, and no row is read.
    return adoconKWS->TableColumns(tabela).contains(campo);
}

// Builds the ALTER TABLE line from a type word. For ("NR_PROTOCOLO_REGISTRO", "TB_COMUNICADO", 30,
// "texto"), the word is upper-cased to TEXTO, mapped to TEXT, and "(30)" is appended.
QString TdmKWS::ComandoCriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo)
{
    static const struct { const char* palavra; const char* sql; } tipos[] = {
        {"TEXTO", "TEXT"},  {"REAL", "FLOAT"},      {"DATA", "DATE"},
        {"DUPLO", "NUMBER"}, {"INTEIRO", "INTEGER"}, {"MEMORANDO", "MEMO"},
    };
    // The word is matched in upper case, so "data" and "DATA" both give DATE.
    const QString palavra = tipo.toUpper();
    for (const auto& t : tipos) {
        if (palavra == QLatin1String(t.palavra)) {
            QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(TConnection::QuoteIdentifier(tabela), TConnection::QuoteIdentifier(campo),
                                   QLatin1String(t.sql));
            // Any size below 1, such as the 0 used for DATA, adds no length clause.
            if (tamanho >= 1)
                sql += QStringLiteral("(%1)").arg(tamanho);
            return sql;
        }
    }
    // An unknown word gives an empty command, which CriaCampo reports to the user.
    return {};
}

// Adds one column. The result is true once the ALTER has run, and false when the type word is
// unknown.
bool TdmKWS::CriaCampo(const QString& campo, const QString& tabela, int tamanho, const QString& tipo)
{
    const QString sql = ComandoCriaCampo(campo, tabela, tamanho, tipo);
    if (sql.isEmpty()) {
        MessageDlg(QStringLiteral("Caro desenvolvedor, defina o parâmetro do tipo do campo a ser criado como "
                                  "TEXTO, REAL, INTEIRO ou DATA."),
                   mtError, {mbOK});
        return false;
    }
    qryAlterTable->Close();
    // Parameter checking is off while the command runs, so its text is not scanned for parameters;
    // it is turned back on afterwards.
    qryAlterTable->SetParamCheck(false);
    qryAlterTable->SetSQL(sql);
    qryAlterTable->ExecSQL();
    qryAlterTable->SetParamCheck(true);
    qryAlterTable->Close();
    return true;
}

// ---- operations -------------------------------------------------------------------

namespace {

// The layout filter of the communication being handled, bound as text.
void FiltroVersao(TQuery* q, const char* coluna = "versao_KVD")
{
    // Appends the layout line to a statement still being built. Each caller binds VERSAO_LIMITE to
    // kVersaoAtual itself.
    q->SQL() << QStringLiteral("and %1 %2 :VERSAO_LIMITE")
                    .arg(QLatin1String(coluna), LayoutAtual() ? QStringLiteral(">=") : QStringLiteral("<"));
}

// The lines choosing one communication's items; `prefixo` is the items' alias.
QStringList CondicoesComunicadoItem(const char* prefixo)
{
    // With "ID." the lines name ID.NR_REGS_OPER and so on; with "" they name the bare columns.
    const QString p = QString::fromLatin1(prefixo);
    return {QStringLiteral("WHERE %1NR_REGS_OPER = :NR_REGS_OPER").arg(p),
            QStringLiteral("  AND %1DT_INIC_VIGN = :DT_INIC_VIGN").arg(p),
            QStringLiteral("  AND %1SEQ_COMUNICADO = :SEQ_COMUNICADO").arg(p)};
}

// Appends the five-part key of one adjustment's items and binds all five values. The caller must
// already have written the SELECT and FROM lines.
void CondicoesItem(TQuery* q, const char* prefixo, const QString& codigo, TDateTime data, int sequencia, int plano,
                   int reajuste)
{
    const QString p = QString::fromLatin1(prefixo);
    q->SQL() << CondicoesComunicadoItem(prefixo)
             << QStringLiteral("  AND %1SEQ_PLANO = :SEQ_PLANO").arg(p)
             << QStringLiteral("  AND %1SEQ_REAJUSTE = :SEQ_REAJUSTE").arg(p);
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
    q->ParamByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(plano);
    q->ParamByName(QStringLiteral("SEQ_REAJUSTE")).SetAsInteger(reajuste);
}

// The plan x adjustment join of one communication: its one statement. `de`
// is how the plans are joined (the order by plan leads with them), `ordem`
// the order line its reader needs (none: the join's own order).
void MontaJuncao(TQuery* q, const char* de, const QString& ordem, const QString& codigo, TDateTime data,
                 int sequencia)
{
    // The join keeps only the adjustment rows whose plan is stored for the same operator.
    Monta(q, {"SELECT P.NM_PLANO,", "       P.NR_REG_PLANO,", "       R.*", de, "       TB_REAJUSTE R",
              " WHERE P.SEQ_PLANO = R.SEQ_PLANO", "   AND P.NR_REGS_OPER = R.NR_REGS_OPER",
              "   AND R.NR_REGS_OPER = :NR_REGS_OPER", "   AND R.DT_INIC_VIGN = :DT_INIC_VIGN",
              "   AND R.SEQ_COMUNICADO = :SEQ_COMUNICADO"});
    // The order line goes after the WHERE lines; an empty one adds no ORDER BY.
    if (!ordem.isEmpty())
        q->SQL() << ordem;
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
}

// The comma join every caller uses, except the report by plan, which uses a CROSS JOIN.
const char* const kJuncaoPlanos = "  FROM TB_PLANO_REAJUSTE P,";

// The adjustment rows of one communication as TB_REAJUSTE holds them, in the
// order of its key (which the key's index gives without sorting);
// TQueryReajustes puts the rows it takes from the join in this same order.
void MontaReajustes(TQuery* q, const QString& codigo, TDateTime data, int sequencia)
{
    Monta(q, {"SELECT *", "  FROM TB_REAJUSTE", " WHERE NR_REGS_OPER = :NR_REGS_OPER",
              " AND DT_INIC_VIGN = :DT_INIC_VIGN", " AND SEQ_COMUNICADO = :SEQ_COMUNICADO",
              " ORDER BY SEQ_PLANO, SEQ_REAJUSTE"});
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
}

// The operator's plans.
void MontaPlanos(TQuery* q, const QString& codigo)
{
    // One operator's plans, with no ORDER BY.
    Monta(q, {"SELECT *", "  FROM TB_PLANO_REAJUSTE", " WHERE NR_REGS_OPER = :NR_REGS_OPER"});
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
}

// The items of one adjustment joined with their names and their place in the
// item table: the columns the reader needs, then the one statement of what
// follows them. `quadro` is the line choosing the items' table.
void MontaItens(TQuery* q, std::initializer_list<const char*> colunas, const QString& quadro, const QString& codigo,
                TDateTime data, int sequencia, int plano, int reajuste)
{
    // colunas supplies the SELECT lines; the FROM and the joined tables are fixed here.
    Monta(q, colunas);
    q->SQL() << QStringLiteral("FROM") << QStringLiteral("  TB_ITEM_DESP_REAJUSTE AS ID, TA_TIPO_ITEM_DESP_ASSISTENCIAL I, ")
             << QStringLiteral("  RL_TIPO_OPER_ITEM_DESP_ASST TI ");
    // The key conditions come first, so the join conditions that follow are ANDed onto the WHERE.
    CondicoesItem(q, "ID.", codigo, data, sequencia, plano, reajuste);
    q->SQL() << QStringLiteral("  AND ID.CD_ITEM_DESP_ASST = I.CD_ITEM_DESP_ASST ")
             << QStringLiteral("  AND ID.CD_ITEM_DESP_ASST = TI.CD_ITEM_DESP_ASST ") << quadro
             << QStringLiteral("ORDER BY TI.CD_QUADRO DESC,TI.NR_ORDE_ITEM ");
    // Each quadro line passed in names :CD_QUADRO, which is bound here to the text "3".
    q->ParamByName(QStringLiteral("CD_QUADRO")).SetAsString(QStringLiteral("3"));
}

}  // namespace

// A query with no statement yet, on the module's connection. The caller owns it through dono, or
// through a unique_ptr when dono is nullptr.
TQuery* TdmKWS::NovaConsulta(const QString& nome, QObject* dono) const
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetConnection(adoconKWS);
    return q;
}

// Each join made here carries NM_PATR, which NomePatrocinio fills from IN_PATR.
TQuery* TdmKWS::NovaJuncao(QObject* dono)
{
    TQuery* q = NovaConsulta(QStringLiteral("qryReajContr"), dono);
    q->AddCalcField(QStringLiteral("NM_PATR"), TFieldType::ftString, 30);
    q->OnCalcFields = [this](TDataSet& d) { qryReajContrCalcFields(d); };
    return q;
}

// Sets DataComunicado to the latest validity date among the operator's communications of the
// layout LayoutAtual selects.
void TdmKWS::ObtemUltimaVigencia(const QString& codigo)
{
    TQuery* q = qryUltimaVignReajuste;
    Monta(q, {"SELECT MAX (DT_INIC_VIGN) AS DT_VIGN", "FROM TB_COMUNICADO", "WHERE NR_REGS_OPER = :NR_REGS_OPER"});
    // The layout line goes after the WHERE, so it is ANDed with the operator filter.
    FiltroVersao(q);
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    q->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    q->Open();
    DataComunicado = q->FieldByName(QStringLiteral("DT_VIGN")).AsDateTime();
}

void TdmKWS::ExcluiReajustesPlano(const QString& codigo, int plano, TDateTime data, int sequencia)
{
    // Deletes every adjustment row of one plan in one communication. Item rows in
    // TB_ITEM_DESP_REAJUSTE are not touched here.
    TQuery* q = qryExclui;
    Monta(q, {"DELETE FROM TB_REAJUSTE", " WHERE NR_REGS_OPER = :NR_REGS_OPER", " AND DT_INIC_VIGN = :DT_INIC_VIGN",
              " AND SEQ_PLANO = :SEQ_PLANO", " AND SEQ_COMUNICADO = :SEQ_COMUNICADO"});
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->ParamByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(plano);
    q->ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
    q->ExecSQL();
}

int TdmKWS::PreparaGravacaoSemReajuste(const QString& codigo, TDateTime data)
{
    Q_UNUSED(codigo);
    Q_UNUSED(data);
    return 0;
}

// The join's order line. ordemImpressao_ 1 orders by contract, 0 or 2 by plan; any other value
// orders by plan when OrdemReajustes is not 0, and by registration and name otherwise. For
// example, ordemImpressao_ 5 with OrdemReajustes 0 gives " ORDER BY p.NR_REG_PLANO, P.NM_PLANO".
QString TdmKWS::LinhaOrdem() const
{
    if (ordemImpressao_ == 1)
        return QStringLiteral(" ORDER BY R.NR_CONTRATO,R.SEQ_REAJUSTE");
    if (ordemImpressao_ == 0 || ordemImpressao_ == 2)
        return QStringLiteral(" ORDER BY P.SEQ_PLANO,R.SEQ_REAJUSTE");
    if (OrdemReajustes != 0)
        return QStringLiteral(" ORDER BY P.SEQ_PLANO,R.SEQ_REAJUSTE");
    return QStringLiteral(" ORDER BY p.NR_REG_PLANO, P.NM_PLANO");
}

void TdmKWS::AbrePlanosOperadora(const QString& codigo)
{
    qryPlano->Close();
    // Made scrollable before the statement is rebuilt and opened.
    qryPlano->SetForwardOnly(false);
    MontaPlanos(qryPlano, codigo);
    qryPlano->Open();
}

void TdmKWS::AbrePlanosRegistro(const QString& codigo, const QString& registro)
{
    // The operator's plans that have one registration; several rows come back when plans share it.
    TQuery* q = qryExistePlano;
    Monta(q, {"SELECT *", "  FROM TB_PLANO_REAJUSTE", " WHERE NR_REGS_OPER = :NR_REGS_OPER",
              "   AND NR_REG_PLANO = :NR_REG_PLANO"});
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    q->ParamByName(QStringLiteral("NR_REG_PLANO")).SetAsString(registro);
    q->Open();
}

void TdmKWS::AbreReajustesComunicado(const QString& codigo, TDateTime data, int sequencia)
{
    // Both are closed and made scrollable before either is rebuilt.
    for (TQuery* q : {qryReajContr, qryReajuste}) {
        q->Close();
        q->SetForwardOnly(false);
    }
    // The plan list is reopened for the same operator, alongside the page's rows.
    AbrePlanosOperadora(codigo);

    // The join must be open before qryReajuste opens, because the hint is used only while the join
    // is active.
    MontaJuncao(qryReajContr, kJuncaoPlanos, LinhaOrdem(), codigo, data, sequencia);
    qryReajContr->Open();

    MontaReajustes(qryReajuste, codigo, data, sequencia);
    // The join's rows stand for the statement's only when they are the same
    // rows. A plan's key (operator, SEQ_PLANO) is unique and the join matches
    // on the whole of it, so each adjustment row appears in the join exactly
    // once when its plan is stored, and not at all otherwise: the join holds
    // every row of the communication just when every plan its rows name is
    // stored. Those plans are found by stepping through the key's index from
    // one plan to the next, a seek per plan, rather than reading every entry.
    TStatement conta(*adoconKWS,
                     QStringLiteral("WITH RECURSIVE PLANOS(SEQ) AS ("
                                    " SELECT MIN(SEQ_PLANO) FROM TB_REAJUSTE"
                                    "  WHERE NR_REGS_OPER = ?1 AND DT_INIC_VIGN = ?2 AND SEQ_COMUNICADO = ?3"
                                    " UNION ALL"
                                    " SELECT (SELECT MIN(SEQ_PLANO) FROM TB_REAJUSTE"
                                    "          WHERE NR_REGS_OPER = ?1 AND DT_INIC_VIGN = ?2 AND SEQ_COMUNICADO = ?3"
                                    "            AND SEQ_PLANO > PLANOS.SEQ)"
                                    "   FROM PLANOS WHERE SEQ IS NOT NULL)"
                                    " SELECT COUNT(*) FROM PLANOS"
                                    "  WHERE SEQ IS NOT NULL AND NOT EXISTS (SELECT 1 FROM TB_PLANO_REAJUSTE P"
                                    "   WHERE P.NR_REGS_OPER = ?1 AND P.SEQ_PLANO = PLANOS.SEQ)"));
    // Numbered parameters may repeat, so three values serve every use of ?1, ?2 and ?3 in the
    // recursion and in the final check.
    conta.Bind(QVariantList{codigo, DateToIso(std::floor(data)), sequencia});
    // COUNT always returns one row. Zero missing plans means the join holds every row, and only
    // then is the hint given. If the rows name plans 4 and 7 and plan 7 is not stored, the count
    // is 1 and qryReajuste reads its own statement.
    if (conta.Step() && conta.Int(0) == 0)
        static_cast<TQueryReajustes*>(qryReajuste)->CopiaDaJuncao(*qryReajContr);
    // Reset releases the counting statement before the query opens.
    conta.Reset();
    qryReajuste->Open();
}

void TdmKWS::AbreReajustesImpressao(TQuery& juncao, const QString& codigo, TDateTime data, int sequencia,
                                    int ordem)
{
    // The report join is opened forward-only, unlike the page's join.
    juncao.Close();
    juncao.SetForwardOnly(true);
    // Neither order sorts the communication before its first row. By plan,
    // the plans lead the join: their index gives them in the report's order
    // and each plan's rows follow in their key's order. The plan's row number,
    // which never decides (a plan's key is unique), tells the engine that no
    // two plans tie there, since a registration may be empty; without it the
    // engine sorts each plan's rows before the plan's first row. By contract,
    // the rows' index of their contract leads.
    // Rows of one plan (or contract) stay together, so that each group prints
    // once: plans without registration share the same number.
    if (ordem == 0)
        MontaJuncao(&juncao, "  FROM TB_PLANO_REAJUSTE P CROSS JOIN",
                    QStringLiteral(" ORDER BY P.NR_REG_PLANO, P.SEQ_PLANO, P.ROWID, R.SEQ_REAJUSTE"), codigo, data,
                    sequencia);
    else if (ordem == 1)
        MontaJuncao(&juncao, kJuncaoPlanos, QStringLiteral(" ORDER BY R.NR_CONTRATO, R.SEQ_REAJUSTE"), codigo, data,
                    sequencia);
    else
        MontaJuncao(&juncao, kJuncaoPlanos, QString(), codigo, data, sequencia);
    juncao.Open();
}

// Always filters on the current layout, unlike FiltroVersao, which follows LayoutAtual.
void TdmKWS::AbreComunicadoImpressao(TQuery& q, const QString& codigo, TDateTime data, int sequencia)
{
    Monta(&q, {"SELECT * FROM TB_COMUNICADO", "WHERE NR_REGS_OPER = :NR_REGS_OPER", "AND DT_INIC_VIGN = :DT_INIC_VIGN",
               "and versao_KVD >= :VERSAO_LIMITE", "AND SEQ_COMUNICADO = :SEQ_COMUNICADO"});
    q.ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(&q, QStringLiteral("DT_INIC_VIGN"), data);
    q.ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    q.ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
    q.Open();
}

// Selects only a communication not yet sent. When q is qryTxComunicado, the row stays open for
// MarcaTransmitido to edit.
void TdmKWS::AbreComunicadoNaoTransmitido(TQuery& q, const QString& codigo, TDateTime data, int sequencia)
{
    Monta(&q, {"SELECT * FROM TB_COMUNICADO", "WHERE IN_TRANSMITIDO = :NAO_TRANSMITIDO",
               "AND NR_REGS_OPER = :NR_REGS_OPER", "AND DT_INIC_VIGN = :DT_INIC_VIGN",
               " AND SEQ_COMUNICADO= :SEQ_COMUNICADO", " AND versao_KVD >= :VERSAO_LIMITE"});
    q.ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
    q.ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(&q, QStringLiteral("DT_INIC_VIGN"), data);
    q.ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
    q.ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    q.Open();
}

// True when the year's row exists and is not yet sent; q is left open on that row.
bool TdmKWS::AbreAnoNaoTransmitido(TQuery& q, const QString& codigo, TDateTime data)
{
    Monta(&q, {"SELECT * FROM TB_COMUNICADO_SEM_REAJUSTE", "WHERE IN_TRANSMITIDO = :NAO_TRANSMITIDO",
               "AND NR_REGS_OPER = :NR_REGS_OPER", "AND DT_INIC_VIGN = :DT_INIC_VIGN"});
    q.ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
    q.ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(&q, QStringLiteral("DT_INIC_VIGN"), data);
    q.Open();
    return !q.IsEmpty();
}

// Any communication of the operator below the current layout counts. The query has no owner and
// the unique_ptr deletes it on return.
bool TdmKWS::ExistemComunicadosAntigos(const QString& codigo)
{
    const std::unique_ptr<TQuery> q(NovaConsulta(QStringLiteral("qryComunicadosAntigos"), nullptr));
    Monta(q.get(), {"SELECT * FROM TB_COMUNICADO", "where versao_KVD < :VERSAO", "  and nr_regs_oper = :OPER"});
    q->ParamByName(QStringLiteral("VERSAO")).SetAsString(kVersaoAtual);
    q->ParamByName(QStringLiteral("OPER")).SetAsString(codigo);
    q->Open();
    return !q->IsEmpty();
}

// Null UFs are skipped, and the set collapses repeated values.
QSet<QString> TdmKWS::LeUFs() const
{
    const std::unique_ptr<TQuery> q(NovaConsulta(QStringLiteral("qryValidaUF"), nullptr));
    q->SQL() << QStringLiteral("select uf from tb_uf");
    q->Open();
    QSet<QString> ufs;
    for (q->First(); !q->Eof(); q->Next())
        if (!q->Fields(0).IsNull())
            ufs.insert(q->Fields(0).AsString());
    q->Close();
    return ufs;
}

// The operator's distinct validity dates. soNaoTransmitidos adds the unsent line and binds its
// parameter together, so the two always go as a pair.
void TdmKWS::AbrePeriodosReajuste(const QString& codigo, bool layoutAtual, bool soNaoTransmitidos)
{
    Monta(qrySelPeriodoReajuste, {"SELECT DISTINCT DT_INIC_VIGN", "FROM TB_COMUNICADO", "WHERE NR_REGS_OPER = :NR_REGS_OPER"});
    if (soNaoTransmitidos)
        qrySelPeriodoReajuste->SQL() << QStringLiteral("AND IN_TRANSMITIDO = :NAO_TRANSMITIDO");
    qrySelPeriodoReajuste->SQL() << (layoutAtual ? QStringLiteral("and versao_KVD >= :VERSAO_LIMITE")
                                                 : QStringLiteral("and versao_KVD < :VERSAO_LIMITE"))
                                 << QStringLiteral("ORDER BY DT_INIC_VIGN");
    if (soNaoTransmitidos)
        qrySelPeriodoReajuste->ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
    qrySelPeriodoReajuste->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    qrySelPeriodoReajuste->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    qrySelPeriodoReajuste->Open();
}

// The returned TLeituraReajustes owns the forward-only join and closes it when it goes.
TdmKWS::TLeituraReajustes TdmKWS::LeReajustesComunicado(const QString& codigo, TDateTime data, int sequencia)
{
    TLeituraReajustes leitura{std::unique_ptr<TQuery>(NovaJuncao(nullptr))};
    TQuery& juncao = leitura.Juncao();
    juncao.SetForwardOnly(true);
    MontaJuncao(&juncao, kJuncaoPlanos, LinhaOrdem(), codigo, data, sequencia);
    juncao.Open();
    return leitura;
}

TdmKWS::TLeituraReajustes::TLeituraReajustes(std::unique_ptr<TQuery> juncao) : juncao_(std::move(juncao)) {}

// A reader that holds no join has nothing to close.
TdmKWS::TLeituraReajustes::~TLeituraReajustes()
{
    if (!juncao_)
        return;
    try {
        juncao_->Close();
    } catch (...) {
        // Closing runs the dataset's own handlers; the dataset goes all the same.
    }
}

// Reopens the operator table, then moves back to the operator that was current. A closed or empty
// table gives no code, so no Locate is done.
void TdmKWS::AtualizaTabelaOperadora()
{
    try {
        QString codigo;
        if (tblOper->Active() && !tblOper->IsEmpty())
            codigo = tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
        tblOper->Close();
        tblOper->Open();
        if (!codigo.isEmpty())
            tblOper->Locate(QStringLiteral("NR_REGS_OPER"), codigo);
    } catch (const Exception&) {
        // The operator table is refreshed opportunistically; callers go on
        // with what they have.
    }
}

// One operator's communications for one date, by sequence. When NovoComunicado is set every layout
// is included; otherwise only the one LayoutAtual selects.
void TdmKWS::AbreComunicadosData(const QString& codigo, TDateTime data)
{
    TQuery* q = qryComunicado;
    Monta(q, {"SELECT * FROM TB_COMUNICADO ", "WHERE NR_REGS_OPER = :NR_REGS_OPER", " AND DT_INIC_VIGN = :DT_INIC_VIGN"});
    if (!NovoComunicado) {
        FiltroVersao(q);
        q->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    }
    q->SQL() << QStringLiteral(" ORDER BY SEQ_COMUNICADO");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->Open();
}

// familia "3" selects the current layout; any other text selects the older ones.
void TdmKWS::AbreComunicadosVersao(const QString& codigo, const QString& familia, TDateTime data)
{
    TQuery* q = qryComunicado;
    Monta(q, {"SELECT * FROM TB_COMUNICADO ", "WHERE NR_REGS_OPER = :NR_REGS_OPER", " AND DT_INIC_VIGN = :DT_INIC_VIGN"});
    q->SQL() << (familia == QLatin1String("3") ? QStringLiteral("AND VERSAO_KVD >= :VERSAO_LIMITE")
                                               : QStringLiteral("AND VERSAO_KVD <  :VERSAO_LIMITE"))
             << QStringLiteral(" ORDER BY SEQ_COMUNICADO");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    q->Open();
}

// The same rows as AbreComunicadosData without the NovoComunicado case, held in
// qryExisteComunicado.
void TdmKWS::AbreExisteComunicado(const QString& codigo, TDateTime data)
{
    TQuery* q = qryExisteComunicado;
    Monta(q, {"SELECT * ", "FROM TB_COMUNICADO ", "WHERE NR_REGS_OPER= :NR_REGS_OPER AND ",
              "DT_INIC_VIGN= :DT_INIC_VIGN"});
    FiltroVersao(q);
    q->SQL() << QStringLiteral("ORDER BY SEQ_COMUNICADO ");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
    q->Open();
}

// Pads on the left with two spaces per missing character. Width 5 and "12" leave 3 missing, giving
// six spaces followed by "12". Text as long as the width or longer comes back unchanged.
QString TdmKWS::AlinhaDireita(int largura, const QString& texto)
{
    const qsizetype falta = qsizetype(largura) - texto.size();
    if (falta <= 0)
        return texto;
    return QString(2 * falta, u' ') + texto;
}

// Fills the combo from qryComunicado's rows, so that query must already be open for the operator
// and date.
void TdmKWS::PreencheComboSequencia(QComboBox* combo, bool incluiTransmitidos)
{
    combo->clear();
    // The width is the line edit's maxLength, or the MaxLength property when the combo has no line
    // edit.
    const int largura =
        combo->lineEdit() ? combo->lineEdit()->maxLength() : combo->property("MaxLength").toInt();
    TQuery* q = qryComunicado;
    QStringList itens;
    for (q->First(); !q->Eof(); q->Next()) {
        if (!incluiTransmitidos && q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).AsBoolean())
            continue;
        itens << AlinhaDireita(largura, QString::number(q->FieldByName(QStringLiteral("SEQ_COMUNICADO")).AsInteger()));
    }
    combo->addItems(itens);
    // Selects the last item, which is the highest sequence when the query was opened by
    // AbreComunicadosData or AbreComunicadosVersao (both order by SEQ_COMUNICADO). With no items
    // this is index -1: nothing is selected.
    combo->setCurrentIndex(combo->count() - 1);
}

// Groups one plan's adjustment rows by contract and sponsorship, and keeps the groups with more
// than one row. The caller owns the query. After a failure the message has already been shown and
// the query comes back closed.
std::unique_ptr<TQuery> TdmKWS::VerificaDuplicidadeContrato(const QString& codigo, TDateTime data, int sequencia,
                                                            int plano)
{
    auto q = std::make_unique<TQuery>();
    q->setObjectName(QStringLiteral("qryDuplicidade"));
    q->SetConnection(adoconKWS);
    Monta(q.get(), {"SELECT", "  NR_CONTRATO, IN_PATR, COUNT(*) as QUANT ", "FROM ", "  TB_REAJUSTE ", "WHERE ",
                    "  NR_REGS_OPER=    :NR_REGS_OPER AND ", "  DT_INIC_VIGN= :DT_INIC_VIGN AND ",
                    "  SEQ_COMUNICADO = :SEQ_COMUNICADO AND ", "  SEQ_PLANO =      :SEQ_PLANO",
                    "GROUP BY NR_CONTRATO, IN_PATR  HAVING COUNT(*)>1"});
    try {
        q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
        BindData(q.get(), QStringLiteral("DT_INIC_VIGN"), data);
        q->ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(sequencia);
        q->ParamByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(plano);
        q->Open();
    } catch (const Exception& e) {
        MessageDlg(QStringLiteral("Erro Verifica Duplicidade ") + e.Message(), mtError, {mbOK});
        q->Close();
    }
    return q;
}

// Rows of the item table for the layout LayoutAtual selects: the current layout takes CD_QUADRO
// "3", the older ones every other value.
void TdmKWS::AbreItensDespesa()
{
    TQuery* q = qryItemDespesa;
    Monta(q, {"SELECT TA.* ,I.CD_QUADRO, I.NR_ORDE_ITEM", "FROM TA_TIPO_ITEM_DESP_ASSISTENCIAL TA,",
              "RL_TIPO_OPER_ITEM_DESP_ASST I", "WHERE "});
    q->SQL() << (LayoutAtual() ? QStringLiteral("I.CD_QUADRO  = :CD_QUADRO AND")
                               : QStringLiteral("I.CD_QUADRO <> :CD_QUADRO AND"))
             << QStringLiteral("  TA.CD_ITEM_DESP_ASST = I.CD_ITEM_DESP_ASST")
             << QStringLiteral("ORDER BY I.CD_QUADRO DESC,I.NR_ORDE_ITEM ");
    q->ParamByName(QStringLiteral("CD_QUADRO")).SetAsString(QStringLiteral("3"));
    q->Open();
}

// The client dataset is closed first. The source query is then rebuilt and opened, and the client
// is opened last so that it takes the rows through the provider.
void TdmKWS::AbreItensDespReaj(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste)
{
    cdsItemDespReaj->Close();
    MontaItens(qryItemDespReaj,
               {"SELECT", "  ID.NR_REGS_OPER, ID.DT_INIC_VIGN,  ID.SEQ_COMUNICADO, ID.SEQ_PLANO,",
                "  ID.SEQ_REAJUSTE, ID.CD_ITEM_DESP_ASST, ID.VL_FRANQUIA_ITEM_ANTES,  ",
                "  ID.VL_FRANQUIA_ITEM_APOS,ID.PC_FRANQUIA_ITEM_ANTES,",
                "  ID.PC_FRANQUIA_ITEM_APOS, ID.TX_OBSERVACAO, I.DE_ITEM_DESP_ASST, ",
                "  TI.CD_QUADRO,TI.NR_ORDE_ITEM,ID.VL_FRANQUIA_ITEM,ID.PC_FRANQUIA_ITEM "},
               LayoutAtual() ? QStringLiteral("  AND TI.CD_QUADRO = :CD_QUADRO ")
                             : QStringLiteral("  AND TI.CD_QUADRO <> :CD_QUADRO "),
               codigo, data, sequencia, plano, reajuste);
    qryItemDespReaj->Open();
    cdsItemDespReaj->Open();
}

// True when the four value and percent columns of the adjustment's items add up to more than zero;
// the counts in the statement are never read. One item with 10 before and 12 after sums to 22,
// giving true.
bool TdmKWS::TotalizaItensDespReaj(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste)
{
    TQuery* q = qryExisteItemDesp;
    Monta(q, {"SELECT Count(CD_ITEM_DESP_ASST) AS TOTAL, SUM(VL_FRANQUIA_ITEM_antes +",
              "VL_FRANQUIA_ITEM_APOS + PC_FRANQUIA_ITEM_ANTES +PC_FRANQUIA_ITEM_APOS) AS VALOR,",
              "Count(TX_OBSERVACAO) AS CONTAOBS ", "FROM TB_ITEM_DESP_REAJUSTE"});
    CondicoesItem(q, "", codigo, data, sequencia, plano, reajuste);
    q->Open();
    const bool temValor = q->FieldByName(QStringLiteral("VALOR")).AsFloat() > 0;
    q->Close();
    return temValor;
}

void TdmKWS::ExcluiItensDespReaj(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste)
{
    TQuery* q = qryExcluiItemReaj;
    Monta(q, {"DELETE FROM TB_ITEM_DESP_REAJUSTE"});
    CondicoesItem(q, "", codigo, data, sequencia, plano, reajuste);
    q->ExecSQL();
}

// Reads the key from the current row of reajustes and opens only the items of CD_QUADRO "3",
// whatever the layout.
void TdmKWS::AbreFatorModerador(TQuery& itens, const TDataSet& reajustes)
{
    const QString codigo = reajustes.FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
    const TDateTime data = reajustes.FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime();
    const int sequencia = reajustes.FieldByName(QStringLiteral("SEQ_COMUNICADO")).AsInteger();
    const int plano = reajustes.FieldByName(QStringLiteral("SEQ_PLANO")).AsInteger();
    const int reajuste = reajustes.FieldByName(QStringLiteral("SEQ_REAJUSTE")).AsInteger();
    MontaItens(&itens,
               {"SELECT", "  ID.CD_ITEM_DESP_ASST, ID.VL_FRANQUIA_ITEM_ANTES,ID.VL_FRANQUIA_ITEM_APOS,  ",
                "  ID.PC_FRANQUIA_ITEM_ANTES,ID.PC_FRANQUIA_ITEM_APOS,ID.TX_OBSERVACAO, I.DE_ITEM_DESP_ASST, ",
                "  TI.CD_QUADRO,TI.NR_ORDE_ITEM "},
               QStringLiteral("  AND TI.CD_QUADRO = :CD_QUADRO"), codigo, data, sequencia, plano, reajuste);
    itens.Open();
}

// The statement is built on first use and kept in the caller's pointer; each later call only
// resets and rebinds it.
void TdmKWS::AbreItensComunicado(std::unique_ptr<TStatement>& itens, const QString& codigo, TDateTime data,
                                 int sequencia, int plano, int reajuste)
{
    if (!itens) {
        QStringList sql{QStringLiteral("SELECT ID.SEQ_PLANO, ID.SEQ_REAJUSTE, ID.CD_ITEM_DESP_ASST, "
                                       "ID.VL_FRANQUIA_ITEM_ANTES, ID.VL_FRANQUIA_ITEM_APOS, "
                                       "ID.PC_FRANQUIA_ITEM_ANTES, ID.PC_FRANQUIA_ITEM_APOS, ID.TX_OBSERVACAO"),
                        QStringLiteral("FROM TB_ITEM_DESP_REAJUSTE AS ID")};
        // The row-value comparison starts at the given plan and adjustment and runs to the end of
        // the communication. One statement can therefore step through the items of many
        // adjustments in key order.
        sql << CondicoesComunicadoItem("ID.")
            << QStringLiteral("  AND (ID.SEQ_PLANO, ID.SEQ_REAJUSTE) >= (:SEQ_PLANO, :SEQ_REAJUSTE)")
            << QStringLiteral("ORDER BY ID.SEQ_PLANO, ID.SEQ_REAJUSTE, ID.CD_ITEM_DESP_ASST");
        itens = std::make_unique<TStatement>(*adoconKWS, sql.join(u'\n'));
    }
    itens->Reset();
    // Five values, in the order the named parameters appear in the statement.
    itens->Bind(QVariantList{codigo, DateToIso(std::floor(data)), sequencia, plano, reajuste});
}

// The same rows and order as qryReajuste, held in QryIncReajuste.
void TdmKWS::AbreIncReajuste(const QString& codigo, TDateTime data, int sequencia)
{
    MontaReajustes(QryIncReajuste, codigo, data, sequencia);
    QryIncReajuste->Open();
}

// One adjustment's items, ordered by item code.
void TdmKWS::AbreIncItemDespesa(const QString& codigo, TDateTime data, int sequencia, int plano, int reajuste)
{
    TQuery* q = qryIncItemDespesa;
    Monta(q, {"SELECT *", "FROM TB_ITEM_DESP_REAJUSTE"});
    CondicoesItem(q, "", codigo, data, sequencia, plano, reajuste);
    q->SQL() << QStringLiteral("order by cd_item_desp_asst");
    q->Open();
}

// The statement is rebuilt so the date and order lines follow the base lines. Rows come ordered by
// plan, then by contract.
void TdmKWS::AbreSemReajustesAno(const QString& codigo, TDateTime data)
{
    TQuery* q = qrySemReajContr;
    MontaJuncaoSemReajuste(q);
    q->SQL() << QStringLiteral("AND R.DT_INIC_VIGN = :DT_INIC_VIGN") << QStringLiteral("ORDER BY P.SEQ_PLANO, R.NR_CONTRATO");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    BindData(q, QStringLiteral("DT_INIC_VIGN"), data);
    q->Open();
}

// Edits the current row of qryTxComunicado, which must already be open on the communication (see
// AbreTxComunicado and RegistraProtocolo). The protocol fields are filled only when asked for and
// still empty: the date with today's date, the number only when one is given.
void TdmKWS::MarcaTransmitido(bool comProtocolo, const QString& protocolo)
{
    TQuery* q = qryTxComunicado;
    TTransaction transacao(*adoconKWS);
    try {
        q->Edit();
        if (comProtocolo && q->FieldByName(QStringLiteral("NR_PROTOCOLO_REGISTRO")).IsNull()) {
            if (!protocolo.isEmpty())
                q->FieldByName(QStringLiteral("NR_PROTOCOLO_REGISTRO")).SetAsString(protocolo);
            q->FieldByName(QStringLiteral("DT_PROTOCOLO_REGISTRO")).SetAsDateTime(Date());
        }
        q->FieldByName(QStringLiteral("IN_TRANSMITIDO")).SetAsBoolean(true);
        q->Post();
        // The commit comes only after the post has succeeded.
        transacao.Commit();
    } catch (...) {
        // The row is not left in edit to be posted later outside the transaction.
        q->Cancel();
        // Rethrown after the row is cancelled, so the caller still sees the failure.
        throw;
    }
}

// Reads the pending receipt, marks the communication it names as sent with its number, then
// deletes the file. Any failure before the delete keeps the file for a new attempt.
void TdmKWS::RegistraProtocolo()
{
    if (!leitorProtocolo_)
        throw Exception(QStringLiteral("O protocolo pendente não pode ser lido: o transmissor não está disponível."));
    ILeitorProtocolo& leitor = *leitorProtocolo_;
    // A file that cannot be read or stored stays where it is (or is set aside
    // by the reader), and the reason travels to the caller.
    leitor.LeProtocolo(kArquivoProtocolo);

    TQuery* q = qryTxComunicado;
    try {
        // A communication the transmitter reported sent, whose receipt could not
        // be read, is marked sent without a number: a later receipt fills it.
        Monta(q, {"SELECT * FROM TB_COMUNICADO",
                  "WHERE (IN_TRANSMITIDO = :NAO_TRANSMITIDO OR NR_PROTOCOLO_REGISTRO IS NULL)",
                  "AND NR_REGS_OPER = :NR_REGS_OPER", "AND DT_INIC_VIGN = :DT_INIC_VIGN",
                  " AND SEQ_COMUNICADO= :SEQ_COMUNICADO", " AND versao_KVD >= :VERSAO_LIMITE"});
        q->ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
        // The operator, date and sequence come from the receipt just read.
        q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(leitor.operadora());
        BindData(q, QStringLiteral("DT_INIC_VIGN"), leitor.DataComunicadoProtocolo());
        q->ParamByName(QStringLiteral("SEQ_COMUNICADO")).SetAsInteger(leitor.SequenciaComunicadoProtocolo());
        q->ParamByName(QStringLiteral("VERSAO_LIMITE")).SetAsString(kVersaoAtual);
        q->Open();
        // Only a row still without a number is marked. With no row, or a row already numbered,
        // nothing is written and the file is deleted all the same.
        if (!q->IsEmpty() && q->FieldByName(QStringLiteral("NR_PROTOCOLO_REGISTRO")).IsNull())
            MarcaTransmitido(true, leitor.NumeroProtocolo());
    } catch (const Exception& e) {
        // The failure is rethrown with the file name added, and ApagaProtocolo is never reached.
        throw Exception(QStringLiteral("O protocolo pendente do arquivo \"%1\" não foi registrado: %2\r"
                                       "O arquivo foi mantido para uma nova tentativa.")
                            .arg(kArquivoProtocolo, e.Message()));
    }
    leitor.ApagaProtocolo(kArquivoProtocolo);
}

// ---- event handlers -----------------------------------------------------------------

namespace {

// IN_PATR 2 gives "Com patrocinador" and 3 gives "Sem patrocinador"; a null or any other value
// clears NM_PATR.
void NomePatrocinio(TDataSet& d)
{
    TField& patr = d.FieldByName(QStringLiteral("NM_PATR"));
    const TField& in = d.FieldByName(QStringLiteral("IN_PATR"));
    if (!in.IsNull() && in.AsInteger() == 2)
        patr.SetAsString(QStringLiteral("Com patrocinador"));
    else if (!in.IsNull() && in.AsInteger() == 3)
        patr.SetAsString(QStringLiteral("Sem patrocinador"));
    else
        patr.Clear();
}

}  // namespace

void TdmKWS::qryReajContrCalcFields(TDataSet& dataSet)
{
    NomePatrocinio(dataSet);
}

void TdmKWS::qrySemReajContrCalcFields(TDataSet& dataSet)
{
    NomePatrocinio(dataSet);
}

// Writes the day, the long month name from the format settings and the year, joined by " de ". Day
// 5 of month 3 gives "5 de ", then the third long month name, then " de " and the year.
void TdmKWS::qrySelPeriodoReajusteCalcFields(TDataSet& dataSet)
{
    const TField& data = dataSet.FieldByName(QStringLiteral("DT_INIC_VIGN"));
    TField& periodo = dataSet.FieldByName(QStringLiteral("PERIODOREAJ"));
    if (data.IsNull()) {
        periodo.Clear();
        return;
    }
    int ano = 0, mes = 0, dia = 0;
    DecodeDate(data.AsDateTime(), ano, mes, dia);
    // LongMonthNames is indexed from 0, hence mes - 1.
    periodo.SetAsString(QStringLiteral("%1 de %2 de %3").arg(dia).arg(FormatSettings().LongMonthNames.value(mes - 1)).arg(ano));
}

void TdmKWS::qrySelPeriodoSemReajusteCalcFields(TDataSet& dataSet)
{
    const TField& data = dataSet.FieldByName(QStringLiteral("DT_INIC_VIGN"));
    TField& ano = dataSet.FieldByName(QStringLiteral("Ano"));
    // A null date gives an empty year.
    if (data.IsNull())
        ano.Clear();
    else
        ano.SetAsString(FormatDateTime(QStringLiteral("yyyy"), data.AsDateTime()));
}

void TdmKWS::qryPlanoAfterScroll(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
}

void TdmKWS::qryReajContrAfterScroll(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
}

// With the tag still 0, rows may be added; once it is set, Abort cancels every new row.
void TdmKWS::cdsItemDespReajNewRecord(TDataSet& dataSet)
{
    // The item windows load every item of the table first and then set the
    // tag: from then on the list is fixed.
    if (dataSet.Tag() != 0)
        Abort();
}

void TdmKWS::cdsItemDespReajReconcileError(TClientDataSet& dataSet, const EReconcileError& e, TUpdateKind updateKind,
                                           TReconcileAction& action)
{
    Q_UNUSED(dataSet);
    Q_UNUSED(updateKind);
    Q_UNUSED(action);
    // The error text is shown only when its code is not 0.
    if (e.ErrorCode() != 0)
        ShowMessage(e.Message());
}

void TdmKWS::dspItemDespReajBeforeUpdateRecord(TDataSetProvider& sender, TSqlDataSet& sourceDS, TDelta& deltaDS,
                                               TUpdateKind updateKind, bool& applied)
{
    Q_UNUSED(sender);
    Q_UNUSED(sourceDS);
    Q_UNUSED(updateKind);
    Q_UNUSED(applied);
    // The item's description and its place in the table come from the joined
    // tables and are never written.
    for (const char* nome : {"DE_ITEM_DESP_ASST", "NR_ORDE_ITEM", "CD_QUADRO"})
        if (TDeltaField* f = deltaDS.FindField(QString::fromLatin1(nome)))
            f->SetProviderFlags(0);
}

// Each of these fields present after the open gets a display format with thousands grouping and
// two decimals, plus its own text handler. A column the statement lacks is skipped.
void TdmKWS::cdsItemDespReajAfterOpen(TDataSet& dataSet)
{
    struct Texto {
        const char* campo;
        void (TdmKWS::*handler)(TField&, const QString&);
    };
    static const Texto textos[] = {
        {"VL_FRANQUIA_ITEM_ANTES", &TdmKWS::cdsItemDespReajVL_FRANQUIA_ITEM_ANTESSetText},
        {"VL_FRANQUIA_ITEM_APOS", &TdmKWS::cdsItemDespReajVL_FRANQUIA_ITEM_APOSSetText},
        {"PC_FRANQUIA_ITEM_ANTES", &TdmKWS::cdsItemDespReajPC_FRANQUIA_ITEM_ANTESSetText},
        {"PC_FRANQUIA_ITEM_APOS", &TdmKWS::cdsItemDespReajPC_FRANQUIA_ITEM_APOSSetText},
    };
    for (const Texto& t : textos) {
        TField* f = dataSet.FindField(QString::fromLatin1(t.campo));
        if (!f)
            continue;
        f->SetDisplayFormat(QStringLiteral("###,##0.00"));
        const auto handler = t.handler;
        // The member pointer is copied into the lambda, so each field calls its own handler.
        f->OnSetText = [this, handler](TField& sender, const QString& text) { (this->*handler)(sender, text); };
    }
}

namespace {

// Text that is not a number is refused with a message and the field keeps its old value. Valid
// text is stored as typed.
void TextoValor(TField& sender, const QString& text, const QString& mensagem)
{
    double v = 0;
    if (!TryStrToFloat(text, v)) {
        MessageDlg(mensagem + text, mtError, {mbOK});
        return;
    }
    sender.SetAsString(text);
}

// Like TextoValor, but the number is stored formatted with two decimals, so a typed 5 is stored
// with two decimal places.
void TextoPercentual(TField& sender, const QString& text, const QString& mensagem)
{
    double v = 0;
    if (!TryStrToFloat(text, v)) {
        MessageDlg(mensagem + text, mtError, {mbOK});
        return;
    }
    sender.SetAsString(FormatFloat(QStringLiteral("##0.00;;##0.00"), v));
}

}  // namespace

void TdmKWS::cdsItemDespReajVL_FRANQUIA_ITEM_ANTESSetText(TField& sender, const QString& text)
{
    TextoValor(sender, text, QStringLiteral("Valor antes da alteração  inválido "));
}

void TdmKWS::cdsItemDespReajVL_FRANQUIA_ITEM_APOSSetText(TField& sender, const QString& text)
{
    TextoValor(sender, text, QStringLiteral("Valor após alteração inválido "));
}

void TdmKWS::cdsItemDespReajPC_FRANQUIA_ITEM_ANTESSetText(TField& sender, const QString& text)
{
    TextoPercentual(sender, text, QStringLiteral("Percentual antes da alteração inválido "));
}

void TdmKWS::cdsItemDespReajPC_FRANQUIA_ITEM_APOSSetText(TField& sender, const QString& text)
{
    TextoPercentual(sender, text, QStringLiteral("Percentual depois da alteração inválido "));
}

// Checks an item row before it is posted. The first failing rule shows its warning, and Abort ends
// the post.
void TdmKWS::cdsItemDespReajBeforePost(TDataSet& dataSet)
{
    TField& fVA = dataSet.FieldByName(QStringLiteral("VL_FRANQUIA_ITEM_ANTES"));
    TField& fVD = dataSet.FieldByName(QStringLiteral("VL_FRANQUIA_ITEM_APOS"));
    TField& fPA = dataSet.FieldByName(QStringLiteral("PC_FRANQUIA_ITEM_ANTES"));
    TField& fPD = dataSet.FieldByName(QStringLiteral("PC_FRANQUIA_ITEM_APOS"));
    // Empty values become 0 first, so every rule compares numbers.
    for (TField* f : {&fVA, &fVD, &fPA, &fPD})
        if (f->IsNull())
            f->SetAsFloat(0);
    const double VA = fVA.AsFloat(), VD = fVD.AsFloat(), PA = fPA.AsFloat(), PD = fPD.AsFloat();
    const bool temObservacao = !dataSet.FieldByName(QStringLiteral("TX_OBSERVACAO")).AsString().trimmed().isEmpty();
    // While a communication is being incorporated, only the leading rules with sempre set apply.
    const bool copiando = IncorporandoComunicado == QLatin1String("S");

    const QString ambos = QStringLiteral("As colunas de Valores e Percentuais (%) não podem ser \rpreenchidas ao mesmo "
                                         "tempo para um mesmo item de cobertura.");
    struct Regra {
        bool sempre;
        bool falha;
        QString mensagem;
    };
    // The rules are checked in this order and only the first failure is reported. VA 10 with VD 0
    // passes the first six rules and fails the seventh, unless copying.
    const Regra regras[] = {
        {true, VA > 99999999999.0, QStringLiteral("Valor Antes da alteração inválido")},
        {true, VD > 99999999999.0, QStringLiteral("Valor Após a alteração inválido")},
        {true, VA < 0,
         QStringLiteral("Valor Antes da Alteração de Franquia/Co-participação\r não pode ser menor que zero.")},
        {true, VD < 0, QStringLiteral("Valor Após a Alteração de Franquia/Co-participação\r não pode ser menor que zero")},
        {true, VA != 0 && PA != 0, ambos},
        {true, VD != 0 && PD != 0, ambos},
        {false, VA > 0 && VD == 0,
         QStringLiteral("Valor Após a Alteração de Franquia/Co-participação não pode\r ser igual a zero quando o "
                        "Valor Antes da Alteração está preenchido.")},
        {false, VD > 0 && VA == 0,
         QStringLiteral("Valor Antes da Alteração de Franquia/Co-participação não pode\r ser igual a zero quando o "
                        "Valor Após a Alteração está preenchido.")},
        {false, VD > 0 && VA > 0 && VD == VA,
         QStringLiteral("Valor Antes da Alteração de Franquia/Co-participação deve ser diferente\r do Valor Após a "
                        "Alteração, quando maiores que zero.")},
        {false, PA > 99.99,
         QStringLiteral("Percentual Antes da Alteração de Franquia/Co-participação\rnão pode ser maior que 99.99")},
        {false, PD > 99.99,
         QStringLiteral("Percentual Após a Alteração de Franquia/Co-participação\rnão pode ser maior que 99.99")},
        {false, PA < 0,
         QStringLiteral("Percentual Antes da Alteração de Franquia/Co-participação\r não pode ser menor que zero.")},
        {false, PD < 0,
         QStringLiteral("Percentual Após a Alteração de Franquia/Co-participação\r não pode ser menor que zero.")},
        {false, PA > 0 && PD == 0,
         QStringLiteral("Percentual Após a Alteração de Franquia/Co-participação\r não pode ser igual a zero quando "
                        "o Percentual Antes da\r Alteração está preenchido.")},
        {false, PD > 0 && PA == 0,
         QStringLiteral("Percentual Antes da Alteração de Franquia/Co-participação\r não pode ser igual a zero quando "
                        "o Percentual Após a    \rAlteração está preenchido.")},
        {false, PD > 0 && PA > 0 && PD == PA,
         QStringLiteral("Percentual Antes da Alteração de Franquia/Co-participação deve ser \rdiferente do Percentual "
                        "Após a Alteração, quando maiores que zero.")},
        {false, ((VA != 0 && VD != 0) || (PA != 0 && PD != 0)) && !temObservacao,
         QStringLiteral("Observação deve ser preenchida quando Valores\r ou Percentuais(%) forem informados.")},
        {false, VA == 0 && VD == 0 && PA == 0 && PD == 0 && temObservacao,
         QStringLiteral("Observação só pode ser preenchida quando Valores \rou Percentuais(%) foram informados")},
    };
    // The loop breaks rather than skips because all the sempre rules come first, so the first rule
    // without sempre ends the check while copying.
    for (const Regra& r : regras) {
        if (!r.sempre && copiando)
            break;  // only the first rules apply while copying
        if (r.falha) {
            MessageDlg(r.mensagem, mtWarning, {mbOK});
            Abort();
        }
    }
}

// ---- communication numbers --------------------------------------------------------

int TdmKWS::ProximaSequenciaComunicado(const QString& codigo, TDateTime data) const
{
    // One above the highest sequence for the operator and date, or 1 when there is no
    // communication yet. Sequences 1 and 2 give 3.
    TStatement q(*adoconKWS, QStringLiteral("SELECT MAX(SEQ_COMUNICADO) FROM TB_COMUNICADO\n"
                                            "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?"));
    q.Bind({codigo, DateToIso(std::floor(data))});
    const int proxima = q.Step() && !q.IsNull(0) ? int(q.Int(0)) + 1 : 1;
    q.Reset();
    return proxima;
}

// The highest adjustment number of one plan in one communication, or 0 when it has none.
int TdmKWS::MaiorSequenciaReajuste(const QString& codigo, TDateTime data, int sequencia, int plano) const
{
    TStatement q(*adoconKWS, QStringLiteral("SELECT MAX(SEQ_REAJUSTE) FROM TB_REAJUSTE\n"
                                            "WHERE SEQ_PLANO = ? AND NR_REGS_OPER = ? AND DT_INIC_VIGN = ?\n"
                                            "AND SEQ_COMUNICADO = ?"));
    q.Bind({plano, codigo, DateToIso(std::floor(data)), sequencia});
    const int maior = q.Step() && !q.IsNull(0) ? int(q.Int(0)) : 0;
    q.Reset();
    return maior;
}

// A new communication starts not sent, with the given layout version.
void TdmKWS::IncluiComunicado(const QString& codigo, TDateTime data, int sequencia, const QString& versao)
{
    TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, "
                                          "IN_TRANSMITIDO, VERSAO_KVD) VALUES (?, ?, ?, 0, ?)"))
        .Run(codigo, DateToIso(std::floor(data)), sequencia, versao);
}

// ---- operators and plans ------------------------------------------------------------

void TdmKWS::GravaOperadoraArquivo(const QString& codigo, const QString& cnpj, const QString& razao)
{
    // Tries an update first. A code not yet stored changes no rows and is then inserted.
    const int alteradas =
        TStatement(*adoconKWS,
                   QStringLiteral("UPDATE TB_OPERADORA SET CD_CNPJ_OPER = ?, NM_RAZAO_SOCIAL = ? WHERE NR_REGS_OPER = ?"))
            .Run(cnpj, razao, codigo);
    if (alteradas == 0)
        TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_OPERADORA (NR_REGS_OPER, CD_CNPJ_OPER, NM_RAZAO_SOCIAL) "
                                              "VALUES (?, ?, ?)"))
            .Run(codigo, cnpj, razao);
}

// The next plan number across all operators: a highest of 7 gives 8. The shared query is closed
// again afterwards.
int TdmKWS::ProximoNumeroPlano()
{
    // The shared query keeps the statement it was made with.
    TQuery& maior = *qryMaiorNumPlano;
    maior.Close();
    maior.Open();
    const int proximo = maior.FieldByName(QStringLiteral("MAX_SEQ_PLANO")).AsInteger() + 1;
    maior.Close();
    return proximo;
}

// Inserts a plan under the number the caller chose; see ProximoNumeroPlano.
void TdmKWS::IncluiPlano(const QString& codigo, int plano, const QString& registro, const QString& nome)
{
    TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_PLANO_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, NR_REG_PLANO, "
                                          "NM_PLANO) VALUES (?, ?, ?, ?)"))
        .Run(codigo, plano, registro, nome);
}

void TdmKWS::RenomeiaPlano(const QString& codigo, int plano, const QString& nome)
{
    TStatement(*adoconKWS,
               QStringLiteral("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = ? WHERE NR_REGS_OPER = ? AND SEQ_PLANO = ?"))
        .Run(nome, codigo, plano);
}

// Caches one operator's plans for the import, so a lookup needs no query per row.
TdmKWS::TPlanosImportacao TdmKWS::PlanosImportacao(const QString& codigo)
{
    return TPlanosImportacao(*this, codigo);
}

// Plans are read in number order. When two plans share a key, the lower number is kept.
TdmKWS::TPlanosImportacao::TPlanosImportacao(TdmKWS& dm, const QString& codigo) : dm_(&dm), codigo_(codigo)
{
    TStatement q(*dm.adoconKWS, QStringLiteral("SELECT SEQ_PLANO, NR_REG_PLANO, NM_PLANO FROM TB_PLANO_REAJUSTE\n"
                                               "WHERE NR_REGS_OPER = ? ORDER BY SEQ_PLANO"));
    q.Bind({codigo});
    while (q.Step()) {
        const int seq = int(q.Int(0));
        // The key is built from the registration and the name with trailing blanks removed.
        const QString chave = UtilKWS::ChavePlano(q.Text(1), TrimRight(q.Text(2)));
        if (!planos_.contains(chave))
            planos_.insert(chave, seq);
        // nomes_ keeps the stored name as it is, for Renomeia's comparison.
        if (!q.IsNull(2))
            nomes_.insert(seq, q.Text(2));
    }
}

// Looks up a plan by registration and name, trimmed as when loading. Returns nullopt when none
// matches.
std::optional<int> TdmKWS::TPlanosImportacao::Localiza(const QString& registro, const QString& nome) const
{
    const auto plano = planos_.constFind(UtilKWS::ChavePlano(registro, TrimRight(nome)));
    if (plano == planos_.cend())
        return std::nullopt;
    return *plano;
}

// The first call fetches the highest stored number once, and later calls count on from it without
// another query. A highest of 7 gives 8, then 9.
int TdmKWS::TPlanosImportacao::Inclui(const QString& registro, const QString& nome)
{
    // A negative maior_ means the number has not been fetched yet.
    if (maior_ < 0)
        maior_ = dm_->ProximoNumeroPlano() - 1;
    const int plano = maior_ + 1;
    dm_->IncluiPlano(codigo_, plano, registro, nome);
    maior_ = plano;
    planos_.insert(UtilKWS::ChavePlano(registro, TrimRight(nome)), plano);
    nomes_.insert(plano, nome);
    return plano;
}

// Writes only when the name differs from the one remembered, then remembers the new one.
void TdmKWS::TPlanosImportacao::Renomeia(int plano, const QString& nome)
{
    const auto atual = nomes_.constFind(plano);
    if (atual != nomes_.cend() && *atual == nome)
        return;
    dm_->RenomeiaPlano(codigo_, plano, nome);
    nomes_.insert(plano, nome);
}

// ---- contracts ------------------------------------------------------------------------

bool TdmKWS::ExisteContrato(const QString& codigo, int plano, const QString& contrato) const
{
    // True when the contract is stored for the operator and plan.
    TStatement q(*adoconKWS, QStringLiteral("SELECT NR_CONTRATO FROM TB_CONTRATO_REAJUSTE\n"
                                            "WHERE NR_REGS_OPER = ? AND SEQ_PLANO = ? AND NR_CONTRATO = ?"));
    q.Bind({codigo, plano, contrato});
    const bool existe = q.Step();
    q.Reset();
    return existe;
}

void TdmKWS::IncluiContrato(const QString& codigo, int plano, const QString& contrato)
{
    TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_CONTRATO_REAJUSTE (NR_REGS_OPER, SEQ_PLANO, NR_CONTRATO) "
                                          "VALUES (?, ?, ?)"))
        .Run(codigo, plano, contrato);
}

// One plan's contracts, ordered by number.
void TdmKWS::AbreContratosPlano(const QString& codigo, int plano)
{
    TQuery* q = qryContrato;
    Monta(q, {"SELECT *", "FROM TB_CONTRATO_REAJUSTE", "WHERE NR_REGS_OPER = :NR_REGS_OPER", "AND SEQ_PLANO = :SEQ_PLANO",
              "ORDER BY NR_CONTRATO"});
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    q->ParamByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(plano);
    q->Open();
}

// Counts the contract's adjustment rows across every communication and date.
int TdmKWS::QuantidadeReajustesContrato(const QString& codigo, int plano, const QString& contrato) const
{
    const std::unique_ptr<TQuery> q(NovaConsulta(QStringLiteral("qryQtdReajuste"), nullptr));
    Monta(q.get(), {"SELECT COUNT (*) AS QTD FROM TB_REAJUSTE", "WHERE  SEQ_PLANO =  :SEQ_PLANO",
                    "AND NR_REGS_OPER = :NR_REGS_OPER", "AND NR_CONTRATO = :NR_CONTRATO"});
    q->ParamByName(QStringLiteral("SEQ_PLANO")).SetAsInteger(plano);
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    q->ParamByName(QStringLiteral("NR_CONTRATO")).SetAsString(contrato);
    q->Open();
    return q->FieldByName(QStringLiteral("QTD")).AsInteger();
}

// Moves a contract to a new number in four steps whose order matters. The new contract row is
// added before any adjustment points at it. Communications are flagged unsent while their rows
// still hold the old number, which the EXISTS needs to find them. Only then are the rows
// renumbered and the old contract deleted.
void TdmKWS::RenomeiaContrato(const QString& codigo, int plano, const QString& anterior, const QString& novo)
{
    TQuery* q = qryAlteraContrato;
    // Each statement names only some of the four parameters, so each one is set only when present.
    const auto executa = [&](std::initializer_list<const char*> linhas) {
        Monta(q, linhas);
        TParams& params = q->Params();
        if (TParam* p = params.FindParam(QStringLiteral("SEQ_PLANO")))
            p->SetAsInteger(plano);
        if (TParam* p = params.FindParam(QStringLiteral("NR_REGS_OPER")))
            p->SetAsString(codigo);
        if (TParam* p = params.FindParam(QStringLiteral("ANTERIOR")))
            p->SetAsString(anterior);
        if (TParam* p = params.FindParam(QStringLiteral("NOVO")))
            p->SetAsString(novo);
        q->ExecSQL();
    };
    executa({"INSERT INTO TB_CONTRATO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NR_CONTRATO)",
             "VALUES (:SEQ_PLANO, :NR_REGS_OPER, :NOVO)"});
    // Only the communications of this operator whose adjustments hold the
    // contract are sent again.
    executa({"UPDATE TB_COMUNICADO", "SET IN_TRANSMITIDO = 0", "WHERE  NR_REGS_OPER = :NR_REGS_OPER", "AND EXISTS",
             "       (SELECT 1", "        FROM TB_REAJUSTE R", "        WHERE  R.NR_REGS_OPER = TB_COMUNICADO.NR_REGS_OPER",
             "        AND R.DT_INIC_VIGN = TB_COMUNICADO.DT_INIC_VIGN",
             "        AND R.SEQ_COMUNICADO = TB_COMUNICADO.SEQ_COMUNICADO", "        AND R.SEQ_PLANO = :SEQ_PLANO",
             "        AND R.NR_CONTRATO = :ANTERIOR)"});
    executa({"UPDATE TB_REAJUSTE", "SET NR_CONTRATO = :NOVO", "WHERE  SEQ_PLANO =  :SEQ_PLANO",
             "AND NR_REGS_OPER = :NR_REGS_OPER", "AND NR_CONTRATO = :ANTERIOR"});
    executa({"DELETE FROM TB_CONTRATO_REAJUSTE", "WHERE  SEQ_PLANO =  :SEQ_PLANO", "AND NR_REGS_OPER = :NR_REGS_OPER",
             "AND NR_CONTRATO = :ANTERIOR"});
}

// ---- the transmitted flag -----------------------------------------------------------

void TdmKWS::AbreTxComunicado(const QString& codigo, TDateTime data, int sequencia)
{
    AbreComunicadoNaoTransmitido(*qryTxComunicado, codigo, data, sequencia);
}

bool TdmKWS::AbreTxAnoSemReajuste(const QString& codigo, TDateTime data)
{
    return AbreAnoNaoTransmitido(*qryTxComunicado, codigo, data);
}

// existe tells whether the year's row is stored, transmitido whether it is marked sent. A missing
// row gives false for both.
TdmKWS::TSituacaoAno TdmKWS::SituacaoAnoSemReajuste(const QString& codigo, TDateTime data) const
{
    TStatement q(*adoconKWS, QStringLiteral("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO_SEM_REAJUSTE\n"
                                            "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?"));
    q.Bind({codigo, DateToIso(std::floor(data))});
    TSituacaoAno situacao;
    situacao.existe = q.Step();
    situacao.transmitido = situacao.existe && !q.IsNull(0) && q.Int(0) != 0;
    q.Reset();
    return situacao;
}

// Clears the year's sent flag, so the year counts as unsent again.
void TdmKWS::ReabreAnoSemReajuste(const QString& codigo, TDateTime data)
{
    TStatement(*adoconKWS, QStringLiteral("UPDATE TB_COMUNICADO_SEM_REAJUSTE SET IN_TRANSMITIDO = 0 "
                                          "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?"))
        .Run(codigo, DateToIso(std::floor(data)));
}

// ---- the no-adjustment years ----------------------------------------------------------

void TdmKWS::AbreAnosSemReajuste(const QString& codigo, bool soNaoTransmitidos)
{
    // The operator's years in date order, optionally only the unsent ones; the line and its
    // parameter are added together.
    TQuery* q = qrySelPeriodoSemReajuste;
    Monta(q, {"SELECT DT_INIC_VIGN, IN_TRANSMITIDO", "FROM TB_COMUNICADO_SEM_REAJUSTE", "WHERE NR_REGS_OPER = :NR_REGS_OPER"});
    if (soNaoTransmitidos)
        q->SQL() << QStringLiteral("AND IN_TRANSMITIDO = :NAO_TRANSMITIDO");
    q->SQL() << QStringLiteral("ORDER BY DT_INIC_VIGN");
    q->ParamByName(QStringLiteral("NR_REGS_OPER")).SetAsString(codigo);
    if (soNaoTransmitidos)
        q->ParamByName(QStringLiteral("NAO_TRANSMITIDO")).SetAsBoolean(false);
    q->Open();
}

void TdmKWS::AbreUltimoAnoSemReajuste()
{
    // The latest year across every operator.
    TQuery* q = qryUltimaVignSemReajuste;
    Monta(q, {"SELECT MAX (DT_INIC_VIGN) AS DT_VIGN", "FROM TB_COMUNICADO_SEM_REAJUSTE"});
    q->Open();
}

// A new year starts unsent.
void TdmKWS::IncluiAnoSemReajuste(const QString& codigo, TDateTime data)
{
    TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, "
                                          "IN_TRANSMITIDO) VALUES (?, ?, 0)"))
        .Run(codigo, DateToIso(std::floor(data)));
}

void TdmKWS::ExcluiSemReajustesAno(const QString& codigo, TDateTime data)
{
    // Removes the year's contract rows only; the year's row in TB_COMUNICADO_SEM_REAJUSTE stays.
    TStatement(*adoconKWS, QStringLiteral("DELETE FROM TB_SEM_REAJUSTE WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ?"))
        .Run(codigo, DateToIso(std::floor(data)));
}

// True when the contract is already listed for the plan and year.
bool TdmKWS::ExisteSemReajuste(const QString& codigo, TDateTime data, int plano, const QString& contrato) const
{
    TStatement q(*adoconKWS, QStringLiteral("SELECT NR_CONTRATO FROM TB_SEM_REAJUSTE WHERE NR_REGS_OPER = ? AND "
                                            "DT_INIC_VIGN = ? AND SEQ_PLANO = ? AND NR_CONTRATO = ?"));
    q.Bind({codigo, DateToIso(std::floor(data)), plano, contrato});
    const bool existe = q.Step();
    q.Reset();
    return existe;
}

void TdmKWS::IncluiSemReajuste(const QString& codigo, TDateTime data, int plano, const QString& contrato,
                               int patrocinio, int beneficiarios)
{
    TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_SEM_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO, "
                                          "NR_CONTRATO, IN_PATR, NR_BENE) VALUES (?, ?, ?, ?, ?, ?)"))
        .Run(codigo, DateToIso(std::floor(data)), plano, contrato, patrocinio, beneficiarios);
}

void TdmKWS::AlteraSemReajuste(const QString& codigo, TDateTime data, int plano, const QString& contrato,
                               int patrocinio, int beneficiarios)
{
    // Only sponsorship and beneficiaries change; the four key values find the row.
    TStatement(*adoconKWS, QStringLiteral("UPDATE TB_SEM_REAJUSTE SET IN_PATR = ?, NR_BENE = ? WHERE NR_REGS_OPER = ? "
                                          "AND DT_INIC_VIGN = ? AND SEQ_PLANO = ? AND NR_CONTRATO = ?"))
        .Run(patrocinio, beneficiarios, codigo, DateToIso(std::floor(data)), plano, contrato);
}

// ---- reference lists ------------------------------------------------------------------

QSet<int> TdmKWS::LeMotivosReajuste() const
{
    // Null codes are skipped.
    const std::unique_ptr<TQuery> q(NovaConsulta(QStringLiteral("qryValidaMotivo"), nullptr));
    q->SQL() << QStringLiteral("SELECT CD_MOTIVO_REAJUSTE FROM TA_MOTIVO_REAJUSTE");
    q->Open();
    QSet<int> motivos;
    for (q->First(); !q->Eof(); q->Next()) {
        const TField& f = q->FieldByName(QStringLiteral("CD_MOTIVO_REAJUSTE"));
        if (!f.IsNull())
            motivos.insert(f.AsInteger());
    }
    return motivos;
}

// ---- the import's rows ----------------------------------------------------------------

TStatement TdmKWS::PreparaInclusaoReajusteImportado() const
{
    // Twenty-one placeholders in the column order written here. The caller binds in that order,
    // which differs from NovaInsercaoReajuste's.
    return TStatement(
        *adoconKWS,
        QStringLiteral("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_PLANO, NR_CONTRATO, DT_INIC_ANLS, "
                       "DT_FIM_ANLS, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, IN_PATR, NR_BENE, PC_REAJ, TX_JUST_TECN, "
                       "SEQ_REAJUSTE, SEQ_COMUNICADO, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, "
                       "LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
}

TStatement TdmKWS::PreparaInclusaoItemImportado() const
{
    // Eleven placeholders, bound in the column order written here.
    return TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, "
                                                 "SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, CD_ITEM_DESP_ASST, "
                                                 "VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                                                 "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
}

// ---- the stored rows of one plan of the contract page ---------------------------------------

namespace {

// The five-part key shared by the update, read and delete statements, always bound after any other
// values.
const char* const kChaveReajuste =
    " WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ? AND SEQ_PLANO = ? AND SEQ_REAJUSTE = ?";

}  // namespace

const std::array<const char*, 16>& TdmKWS::ColunasReajusteGravadas()
{
    // The sixteen stored columns in one fixed order. NovaInsercaoReajuste, NovaAtualizacaoReajuste
    // and NovaLeituraReajuste all share it, so one list of values fits each of them.
    static const std::array<const char*, 16> colunas{
        "NR_CONTRATO",        "DT_INIC_ANLS",        "DT_FIM_ANLS",         "DT_INIC_APLIC_REAJ",
        "DT_FIM_APLIC_REAJ",  "NR_BENE",             "PC_REAJ",             "SG_UF_CONTRATO_REAJ",
        "CD_UF_CONTRATO_MAJO", "CD_MOTIVO_REAJUSTE", "LG_REAJUSTE_LINEAR",  "IN_PATR",
        "TX_JUST_TECN",       "LG_INT_FRANQ_COPART", "PC_REAJ_COPART_FRANQ", "CD_PLANO_OPER"};
    return colunas;
}

// nullopt when the communication does not exist; otherwise whether it is marked sent.
std::optional<bool> TdmKWS::LeTransmitido(const QString& codigo, TDateTime data, int sequencia) const
{
    TStatement st(*adoconKWS, QStringLiteral("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO\n"
                                             "WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?"));
    st.Bind(1, codigo);
    st.Bind(2, DateToIso(std::floor(data)));
    st.Bind(3, sequencia);
    if (!st.Step())
        return std::nullopt;
    const bool transmitido = !st.IsNull(0) && st.Int(0) != 0;
    st.Reset();
    return transmitido;
}

// Marks one sent communication of the given layout family unsent again; a row that is already
// unsent is left untouched.
void TdmKWS::ReabreComunicado(const QString& codigo, TDateTime data, int sequencia, bool layoutAtual)
{
    TTransaction transacao(*adoconKWS);
    TStatement(*adoconKWS, QStringLiteral("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0\n"
                                          " WHERE IN_TRANSMITIDO = 1 AND NR_REGS_OPER = ? AND SEQ_COMUNICADO = ?\n"
                                          "   AND DT_INIC_VIGN = ? AND versao_KVD ") +
                               (layoutAtual ? QStringLiteral(">= ?") : QStringLiteral("< ?")))
        .Run(codigo, sequencia, DateToIso(std::floor(data)), QStringLiteral("3.0.0"));
    transacao.Commit();
}

// One plan's adjustment numbers, in ascending order.
std::vector<int> TdmKWS::LeSeqReajustesPlano(const QString& codigo, TDateTime data, int sequencia, int plano) const
{
    TStatement st(*adoconKWS, QStringLiteral("SELECT SEQ_REAJUSTE FROM TB_REAJUSTE\n"
                                             " WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?"
                                             " AND SEQ_PLANO = ?\n ORDER BY SEQ_REAJUSTE"));
    st.Bind(QVariantList{codigo, DateToIso(std::floor(data)), sequencia, plano});
    std::vector<int> seqs;
    while (st.Step())
        seqs.push_back(int(st.Int(0)));
    return seqs;
}

// Sixteen values followed by the five key values, twenty-one placeholders in all, in the same
// binding order as the update.
TStatement TdmKWS::NovaInsercaoReajuste() const
{
    QStringList colunas;
    for (const char* c : ColunasReajusteGravadas())
        colunas << QString::fromLatin1(c);
    // The key last, as the update binds it.
    colunas << QStringLiteral("NR_REGS_OPER") << QStringLiteral("DT_INIC_VIGN") << QStringLiteral("SEQ_COMUNICADO")
            << QStringLiteral("SEQ_PLANO") << QStringLiteral("SEQ_REAJUSTE");
    QStringList marcas;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    return TStatement(*adoconKWS, QStringLiteral("INSERT INTO TB_REAJUSTE (") + colunas.join(QStringLiteral(", ")) +
                                      QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) +
                                      QStringLiteral(")"));
}

// Sixteen assignments followed by the key: the same values in the same order as the insert.
TStatement TdmKWS::NovaAtualizacaoReajuste() const
{
    QStringList atribuicoes;
    for (const char* c : ColunasReajusteGravadas())
        atribuicoes << QString::fromLatin1(c) + QStringLiteral(" = ?");
    return TStatement(*adoconKWS, QStringLiteral("UPDATE TB_REAJUSTE SET ") + atribuicoes.join(QStringLiteral(", ")) +
                                      QString::fromLatin1(kChaveReajuste));
}

// Reads the sixteen columns, in the list's order, by the five-part key.
TStatement TdmKWS::NovaLeituraReajuste() const
{
    QStringList colunas;
    for (const char* c : ColunasReajusteGravadas())
        colunas << QString::fromLatin1(c);
    return TStatement(*adoconKWS, QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                                      QStringLiteral(" FROM TB_REAJUSTE") + QString::fromLatin1(kChaveReajuste));
}

// Deletes one adjustment row by its key; its items are not touched here.
TStatement TdmKWS::NovaExclusaoReajuste() const
{
    return TStatement(*adoconKWS, QStringLiteral("DELETE FROM TB_REAJUSTE") + QString::fromLatin1(kChaveReajuste));
}

// Removes the items of the adjustments strictly between two numbers: bounds 3 and 7 remove the
// items of 4, 5 and 6.
TStatement TdmKWS::NovaExclusaoItensEntre() const
{
    return TStatement(*adoconKWS, QStringLiteral("DELETE FROM TB_ITEM_DESP_REAJUSTE\n"
                                                 " WHERE NR_REGS_OPER = ? AND DT_INIC_VIGN = ? AND SEQ_COMUNICADO = ?"
                                                 " AND SEQ_PLANO = ?\n"
                                                 "   AND SEQ_REAJUSTE > ? AND SEQ_REAJUSTE < ?"));
}
