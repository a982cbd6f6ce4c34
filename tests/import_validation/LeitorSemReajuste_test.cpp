// The no-adjustment import without its window, on a temporary database:
// the "S1"/"S2"/"S9" files it stores, where their rows land, and the
// messages of each problem, after which nothing of the file is left.
#include "import_validation/LeitorSemReajuste.h"

#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Codec.h"
#include "tests/import_validation/ArquivoSemReajusteDeTeste.h"
#include "tests/import_validation/ImportacaoDeTeste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

namespace {

using namespace arquivo_sem_reajuste;

// Each test runs on the temporary database of BaseImportaSemReajuste; the checks below expect it
// to start with one row in TB_OPERADORA and with plan 4 named 'Nome antigo'.
class LeitorSemReajusteTest : public kvd_teste::BaseImportaSemReajuste {
protected:
    // Writes the lines (CR LF), imports them and gives the messages to show.
    QStringList Importa(const QStringList& linhas)
    {
        // The lines are joined with CR LF, one more CR LF ends the last line, and the text is
        // encoded as Windows-1252 before Escreve writes it to arquivo_, so accented names such as
        // "Odontológico" reach the reader as single bytes.
        Escreve(Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        // A new reader on each call keeps the returned messages to this import alone, so a test
        // can call Importa twice in a row.
        TLeitorSemReajuste leitor(*dm_);
        leitor.Importa(arquivo_);
        QStringList textos;
        // Only the text of each message is kept, and the tests compare whole lists, so the count
        // and order of messages matter as much as their wording.
        for (const auto& m : leitor.Mensagens())
            textos << m.texto;
        return textos;
    }
};

TEST_F(LeitorSemReajusteTest, ImportingAgainUpdatesTheYearsContractsInPlace)
{
    EXPECT_EQ(Importa({S1(), S2("123456781", "P", "CT-1", "1", "0000000015"), S9(3, 1)}), QStringList{kSucesso});
    // The year is given explicitly here. The four lines, two of them contract lines, agree with
    // the 4 and 2 passed to S9, so the file is accepted.
    EXPECT_EQ(Importa({S1(QStringLiteral("01012005")), S2("123456781", "P", "CT-1", "2", "0000000009"),
                       S2("123456781", "P", "CT-1", "2", "0000000010"), S9(4, 2)}),
              QStringList{kSucesso});
    // Importing the same year again leaves one year row and one contract row instead of adding new
    // ones beside the first import's.
    EXPECT_EQ(Conta("TB_COMUNICADO_SEM_REAJUSTE"), 1);
    EXPECT_EQ(Conta("TB_SEM_REAJUSTE"), 1);
    // The row now holds the second file's values: 10 beneficiaries from the last of its two CT-1
    // lines, not the first import's 15 or the 9 of the line before.
    EXPECT_EQ(Texto("SELECT IN_PATR || '/' || NR_BENE FROM TB_SEM_REAJUSTE"), QStringLiteral("3/10"));
}

TEST_F(LeitorSemReajusteTest, PlansWithoutRegistrationStayApartByName)
{
    // Plan 5 already exists with registration 999999999 under the name 'Executivo'.
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (5, ?, 'Executivo', '999999999')", {kOper});
    // "EXECUTIVO" differs from the stored name only in case, while "Odontológico" matches no plan
    // and appears on two contracts.
    EXPECT_EQ(Importa({S1(), S2("999999999", "Odontológico", "CT-1", "1", "0000000015"),
                       S2("999999999", "EXECUTIVO", "CT-2", "2", "0000000003"),
                       S2("999999999", "Odontológico", "CT-3", "2", "0000000004"), S9(5, 3)}),
              QStringList{kSucesso});
    // The matched plan keeps its number 5 but takes the file's spelling, and a single new plan,
    // numbered 8 here, serves both Odontológico lines.
    EXPECT_EQ(Texto("SELECT group_concat(SEQ_PLANO || '/' || NM_PLANO, ';') FROM "
                    "(SELECT * FROM TB_PLANO_REAJUSTE WHERE NR_REG_PLANO = '999999999' ORDER BY SEQ_PLANO)"),
              QStringLiteral("5/EXECUTIVO;8/Odontológico"));
    // Each contract points at the plan its name selected, so CT-1 and CT-3 share plan 8.
    EXPECT_EQ(Texto("SELECT group_concat(NR_CONTRATO || '/' || SEQ_PLANO, ';') FROM "
                    "(SELECT * FROM TB_SEM_REAJUSTE ORDER BY NR_CONTRATO)"),
              QStringLiteral("CT-1/8;CT-2/5;CT-3/8"));
}

// A plan without registration is the same plan for this import as for the
// adjustment import and the plan window: its name compared in full upper case.
// "ß" has no one-letter capital, so only that rule makes "Straße" and
// "STRASSE" one plan.
TEST_F(LeitorSemReajusteTest, PlansWithoutRegistrationAreFoundByTheSameNameRuleAsTheOtherImport)
{
    // Both plans are stored in upper case, one with an accented capital, and the file spells them
    // in other cases.
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (5, ?, 'PLANO ÁGUA', '999999999')", {kOper});
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (6, ?, 'PLANO STRASSE', '999999999')", {kOper});
    EXPECT_EQ(Importa({S1(), S2("999999999", "plano água", "CT-1", "1", "0000000015"),
                       S2("999999999", "Plano Straße", "CT-2", "2", "0000000003"), S9(4, 2)}),
              QStringList{kSucesso});
    // Both lines land on the existing plans 5 and 6, and no new plan is made for them.
    EXPECT_EQ(Texto("SELECT group_concat(NR_CONTRATO || '/' || SEQ_PLANO, ';') FROM "
                    "(SELECT * FROM TB_SEM_REAJUSTE ORDER BY NR_CONTRATO)"),
              QStringLiteral("CT-1/5;CT-2/6"));
    // As with 'Executivo', each matched plan is renamed to the file's spelling.
    EXPECT_EQ(Texto("SELECT group_concat(SEQ_PLANO || '/' || NM_PLANO, ';') FROM "
                    "(SELECT * FROM TB_PLANO_REAJUSTE WHERE NR_REG_PLANO = '999999999' ORDER BY SEQ_PLANO)"),
              QStringLiteral("5/plano água;6/Plano Straße"));
}

TEST_F(LeitorSemReajusteTest, AHeaderAndTrailerAloneStoreOnlyTheYear)
{
    // Two lines with no contracts agree with S9(2, 0), so this otherwise empty file is still
    // accepted.
    EXPECT_EQ(Importa({S1(), S9(2, 0)}), QStringList{kSucesso});
    EXPECT_EQ(Conta("TB_COMUNICADO_SEM_REAJUSTE"), 1);
    // The year row is stored even though no contract row is.
    EXPECT_EQ(Conta("TB_SEM_REAJUSTE"), 0);
}

TEST_F(LeitorSemReajusteTest, EveryProblemEndsWithItsMessageAndLeavesNothing)
{
    // This valid contract line is reused inside the broken files, so each failure comes from the
    // file's shape or from the single bad field the case names.
    const QString bom = S2("123456781", "P", "CT-1", "1", "0000000015");
    struct Caso {
        const char* nome;
        QStringList linhas;
        QStringList mensagens;
    };
    // A blank line, a misplaced trailer or a wrong count gives its own message followed by
    // kFormato1. A missing trailer or a lone header gives kFormato1 alone, and a missing header
    // gives only its own message. A bad field value gives kFormato2 alone.
    const std::vector<Caso> casos = {
        {"no header", {bom, S9(3, 1)}, {QStringLiteral("Arquivo não contém identificação da operadora (header)!")}},
        {"blank line between contracts",
         {S1(), bom, QString(), bom, S9(5, 3)},
         {QStringLiteral("Identificação de registro inválida!"), kFormato1}},
        {"trailer not last", {S1(), S9(2, 0), bom}, {QStringLiteral("Identificação de registro inválida!"), kFormato1}},
        {"no trailer", {S1(), bom, bom}, {kFormato1}},
        {"header only", {S1()}, {kFormato1}},
        {"wrong total", {S1(), bom, S9(4, 1)}, {QStringLiteral("Quantidade total de registros inválida!"), kFormato1}},
        {"wrong contract count",
         {S1(), bom, S9(3, 2)},
         {QStringLiteral("Quantidade total de registros Tipo 2 inválida!"), kFormato1}},
        {"year not a number", {S1(QStringLiteral("150820X5")), S9(2, 0)}, {kFormato2}},
        {"short header", {S1().left(60), S9(2, 0)}, {kFormato2}},
        {"beneficiaries not a number", {S1(), S2("123456781", "P", "CT-1", "1", "00000000X5"), S9(3, 1)}, {kFormato2}},
        {"unknown modality", {S1(), S2("123456781", "P", "CT-1", "3", "0000000015"), S9(3, 1)}, {kFormato2}},
        {"plan without name", {S1(), S2("123456781", "", "CT-1", "1", "0000000015"), S9(3, 1)}, {kFormato2}},
    };
    // All cases share one database. Because nothing of a failed import may remain, each case
    // starts from the same state as the first.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Importa(c.linhas), c.mensagens);
        EXPECT_EQ(Conta("TB_OPERADORA"), 1);
        EXPECT_EQ(Conta("TB_COMUNICADO_SEM_REAJUSTE"), 0);
        EXPECT_EQ(Conta("TB_SEM_REAJUSTE"), 0);
        EXPECT_EQ(Conta("TB_CONTRATO_REAJUSTE"), 0);
        // Plan 4 keeps its name, so any plan rename the lines made before the failure was undone
        // as well.
        EXPECT_EQ(Texto("SELECT NM_PLANO FROM TB_PLANO_REAJUSTE WHERE SEQ_PLANO = 4"), QStringLiteral("Nome antigo"));
        // The failed import leaves no transaction open, so the counts above are the committed
        // state.
        EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    }
}

TEST_F(LeitorSemReajusteTest, ATransmittedYearIsNotImportedAgain)
{
    // The year 2005-01-01 is recorded as already communicated before the import runs.
    db_.Execute("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES (?, '2005-01-01', 1)", {kOper});
    // S1() carries that same year, so the import stops with this single message; the "\r" is part
    // of the expected text.
    EXPECT_EQ(Importa({S1(), S2("123456781", "P", "CT-1", "1", "0000000015"), S9(3, 1)}),
              QStringList{QStringLiteral("Comunicado já transmitido,\rImportação não permitida!")});
    // Neither contracts nor another operator row are written.
    EXPECT_EQ(Conta("TB_SEM_REAJUSTE"), 0);
    EXPECT_EQ(Conta("TB_OPERADORA"), 1);
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
}

}  // namespace
