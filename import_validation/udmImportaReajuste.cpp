/*
 * Holds the in-memory datasets of an adjustment import. Five sets follow the record layouts C1,
 * C2, C3, C4 and C9, mostly as strings of fixed size plus an integer LinhaArq. Two typed sets sit
 * beside them: cdsImportacao and cdsItemDespReaj. The constructor only defines fields.
 * PreparaImportacao must run before any rows are added: it closes every set, ties cdsImportacao to
 * a new temporary file and creates the other six. The destructor calls DataModuleDestroy, which
 * removes that file and closes everything. The connection argument is never used.
 */
#include "import_validation/udmImportaReajuste.h"

#include "app/UtilKWS.h"
#include "platform/db/ClientDataSet.h"

#include <QFile>

namespace {

struct Campo {
    const char* nome;
    TFieldType tipo;
    // The field size; 0 for the integer, float, date and memo fields.
    int tamanho;
};

void Define(TClientDataSet* cds, std::initializer_list<Campo> campos)
{
    TFieldDefs& defs = cds->FieldDefs();
    // Clearing first means a second definition replaces the fields instead of adding duplicates.
    defs.Clear();
    for (const Campo& c : campos)
        defs.Add(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
}

// One-letter aliases keep the field lists below readable.
constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;
constexpr TFieldType D = TFieldType::ftDateTime;

}  // namespace

TdtmImportaReajuste::TdtmImportaReajuste(TConnection* /*conexao*/, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dtmImportaReajuste"));
    // Each dataset gets the module as its Qt parent, so it is deleted together with the module.
    auto cliente = [this](const char* nome) {
        auto* c = new TClientDataSet(this);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    cdsC1 = cliente("cdsC1");
    Define(cdsC1, {{"Registro", S, 6}, {"CNPJ", S, 14}, {"Razao", S, 60}, {"dtCadastro", S, 8},
                   {"Classificacao", I, 0}, {"LinhaArq", I, 0}});
    cdsC2 = cliente("cdsC2");
    // Dates, counts and percentages stay as fixed-width strings in this layout set; in
    // cdsImportacao they are typed.
    Define(cdsC2, {{"ID", I, 0},
                   {"Registro", S, 9},
                   {"Nome", S, 60},
                   {"Contrato", S, 20},
                   {"Contratacao", S, 1},
                   {"dtIniReajuste", S, 8},
                   {"dtFimReajuste", S, 8},
                   {"dtIniAnalise", S, 8},
                   {"dtFimAnalise", S, 8},
                   {"nrBeneficiario", S, 10},
                   {"SinalPercent", S, 1},
                   {"PercentualReajuste", S, 6},
                   {"UF", S, 2},
                   {"MajoExcl", S, 1},
                   {"CaractReajuste", S, 1},
                   {"ReajusteLinear", S, 13},
                   {"FranqCopart", S, 1},
                   {"SinalPercentFranqCopart", S, 1},
                   {"PercentFranqCopart", S, 6},
                   {"CodigoPlanoOperadora", S, 20},
                   {"LinhaArq", I, 0}});
    cdsC3 = cliente("cdsC3");
    Define(cdsC3, {{"ID", I, 0}, {"nrSeqLinha", S, 3}, {"Justificativa", S, 100}, {"LinhaArq", I, 0}});
    cdsC4 = cliente("cdsC4");
    Define(cdsC4, {{"ID", I, 0},
                   {"CodigoItemCobertura", S, 3},
                   {"VL_FRANQUIA_ITEM_ANTES", S, 15},
                   {"VL_FRANQUIA_ITEM_APOS", S, 20},
                   {"PC_FRANQUIA_ITEM_ANTES", S, 6},
                   {"PC_FRANQUIA_ITEM_APOS", S, 20},
                   {"Observacao", S, 150},
                   {"LinhaArq", I, 0}});
    cdsC9 = cliente("cdsC9");
    Define(cdsC9, {{"TotalRegistros", I, 0}, {"TotalRegC2", I, 0}, {"TotalRegC3", I, 0}, {"TotalRegC4", I, 0},
                   {"LinhaArq", I, 0}});
    cdsImportacao = cliente("cdsImportacao");
    // cdsImportacao is the only set kept in a file; its dates are DateTime and its percentages are
    // floats.
    Define(cdsImportacao, {{"IdPlano", I, 0},
                           {"nr_plano", S, 10},
                           {"nm_plano", S, 60},
                           {"nr_contrato", S, 20},
                           {"dt_inicanl", D, 0},
                           {"dt_fimanl", D, 0},
                           {"dt_iniaplic", D, 0},
                           {"dt_fimaplic", D, 0},
                           {"modalidade", I, 0},
                           {"nr_benef", I, 0},
                           {"percreaj", F, 0},
                           {"seq_comunicado", I, 0},
                           {"ufcontrato", S, 2},
                           {"contratomajo", S, 1},
                           {"reajustelinear", S, 1},
                           {"motivoreajuste", I, 0},
                           {"franqcopart", S, 1},
                           {"reajcopartfranq", F, 0},
                           {"planooper", S, 20},
                           {"justificativa", TFieldType::ftMemo, 0},
                           {"tp_operadora", I, 0}});
    cdsItemDespReaj = cliente("cdsItemDespReaj");
    // The item rows carry NR_REGS_OPER, DT_INIC_VIGN and the three sequences alongside IdPlano.
    Define(cdsItemDespReaj, {{"IdPlano", I, 0},
                             {"CD_ITEM_DESP_ASST", I, 0},
                             {"VL_FRANQUIA_ITEM_ANTES", F, 0},
                             {"VL_FRANQUIA_ITEM_APOS", F, 0},
                             {"PC_FRANQUIA_ITEM_ANTES", F, 0},
                             {"PC_FRANQUIA_ITEM_APOS", F, 0},
                             {"TX_OBSERVACAO", S, 150},
                             {"NR_REGS_OPER", S, 6},
                             {"DT_INIC_VIGN", D, 0},
                             {"SEQ_COMUNICADO", I, 0},
                             {"SEQ_PLANO", I, 0},
                             {"SEQ_REAJUSTE", I, 0}});
}

TdtmImportaReajuste::~TdtmImportaReajuste()
{
    // Called here so that the temporary file is removed whenever the module goes.
    DataModuleDestroy();
}

void TdtmImportaReajuste::PreparaImportacao()
{
    // Every set is closed first so that its file name and structure can be set again below.
    for (TClientDataSet* c : {cdsImportacao, cdsItemDespReaj, cdsC1, cdsC2, cdsC3, cdsC4, cdsC9})
        if (c->Active())
            c->Close();
    // A staging file left by a run that never closed would bring its rows back.
    cdsImportacao->SetFileName(QString());
    // A file with this fixed name may be left in the temporary folder, and it is deleted before
    // the new one is set up.
    const QString velho = UtilKWS::DiretorioTemporario() + QStringLiteral("Importacao.cds");
    if (QFile::exists(velho))
        QFile::remove(velho);
    // The path is kept so that DataModuleDestroy can delete the same file.
    arquivoImportacao_ = UtilKWS::CriaArquivoTemporario(*cdsImportacao, QStringLiteral("\\Importacao.cds"));
    cdsImportacao->SetFileName(arquivoImportacao_);
    if (!cdsImportacao->Active())
        cdsImportacao->Open();
    // These six are created empty with the structures defined in the constructor, so each import
    // starts from no rows.
    for (TClientDataSet* c : {cdsItemDespReaj, cdsC1, cdsC2, cdsC3, cdsC4, cdsC9})
        c->CreateDataSet();
}

void TdtmImportaReajuste::DataModuleDestroy()
{
    // The staging rows never outlive the module, not even in the temporary folder.
    cdsImportacao->SetFileName(QString());
    // The path is empty when PreparaImportacao never ran, and nothing is deleted then.
    if (!arquivoImportacao_.isEmpty() && QFile::exists(arquivoImportacao_))
        QFile::remove(arquivoImportacao_);
    for (TClientDataSet* c : {cdsImportacao, cdsItemDespReaj, cdsC1, cdsC2, cdsC3, cdsC4, cdsC9})
        if (c->Active())
            c->Close();
}
