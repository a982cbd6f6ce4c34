// The contract page's stored rows against a temporary database: the save
// writes only what differs, and the state look-up folds ASCII letters only.
#include "entry/ReajustesPlano.h"
#include "app/udmKWS.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(ReajustesPlano, StateLookUpFoldsAsciiLettersOnly)
{
    TempDatabase db;
    // Two states are added next to the ones already stored: one held in lower case and one whose
    // first letter is not ASCII. The cases can then tell a fold of ASCII letters apart from a full
    // Unicode case fold. The "SP" cases expect a row that this test does not insert.
    db.Execute(QStringLiteral("INSERT INTO TB_UF (UF, CD_UF) VALUES ('xy', 98), ('\u00e9Z', 99)"));
    const auto dm = std::make_unique<TdmKWS>();
    // The data module's connection must point at the temporary database before UFExiste is called,
    // so the look-ups read these rows.
    db.Conecta(*dm->adoconKWS);
    struct Caso {
        const char* uf;
        bool existe;
    } const casos[] = {
        {"SP", true},  {"sp", true},  {"Sp", true},         // stored upper case
        {"xy", true},  {"XY", true},  {"xY", true},         // stored lower case
        {"\u00e9Z", true}, {"\u00e9z", true},               // the accented letter as stored
        {"\u00c9Z", false},                                  // ... is not folded
        {"S", false},  {"SPX", false}, {" SP", false}, {"", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf);
        EXPECT_EQ(ReajustesPlano::UFExiste(*dm, QString::fromUtf8(c.uf)), c.existe);
    }
    // The look-up reads in a dataset of its own: the shared state list keeps its statement.
    EXPECT_EQ(dm->qryUnidFed->SQL().join(QStringLiteral("\n")), QStringLiteral("Select * from  Tb_UF\norder by cd_uf"));
}

// Without the rows the page loaded (or under another key), every row given is
// compared with its stored row as the page shows it: a row shown unchanged is
// not written, though the page shows it rounded; a changed one is updated in
// place; the rest inserted; a stored row no longer given goes with its items,
// and so do items of a number no row holds.
TEST(ReajustesPlano, ASaveWithoutTheLoadedRowsComparesEachRowWithItsStoredOne)
{
    TempDatabase db;
    // The operator and the plan rows give the three adjustment rows below a parent. The plan's
    // registration is "999999999".
    db.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('000001', 'Op')");
    db.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, '000001', 'Plano', '999999999')");
    // Three stored rows, seq 1 to 3, differ only in sequence and contract "CT-n". PC_REAJ is
    // 5.555, which the page shows as "5,56". The justification holds a CR LF line break.
    for (int seq : {1, 2, 3})
        db.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                   "NR_CONTRATO, IN_PATR, DT_INIC_APLIC_REAJ, DT_FIM_APLIC_REAJ, DT_INIC_ANLS, DT_FIM_ANLS, PC_REAJ, "
                   "NR_BENE, TX_JUST_TECN, SG_UF_CONTRATO_REAJ, CD_UF_CONTRATO_MAJO, CD_MOTIVO_REAJUSTE, "
                   "LG_REAJUSTE_LINEAR, LG_INT_FRANQ_COPART, PC_REAJ_COPART_FRANQ, CD_PLANO_OPER) VALUES ('000001', "
                   "'2024-06-01', 1, 1, ?, ?, 2, '2024-06-01', '2025-05-01', '2023-01-01', '2023-12-31', 5.555, 100, "
                   "'Custos\r\ndo plano', 'SP', 'E', 1, 'S', 'N', 0, 'PL-01')",
                   {seq, QStringLiteral("CT-%1").arg(seq)});
    // Items are stored for seq 1, 2 and 3, and for seq 9, which has no adjustment row. After the
    // save only the items of 1 and 2 may remain.
    for (int seq : {1, 2, 3, 9})
        db.Execute("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                   "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES) VALUES ('000001', '2024-06-01', 1, 1, ?, "
                   "6, 1)",
                   {seq});
    // The rowid is part of the signature, so a row that is deleted and inserted again fails the
    // comparison, just as a row rewritten with other values does.
    const char* linhaGravada = "SELECT rowid || '|' || quote(NR_CONTRATO) || '|' || quote(DT_FIM_ANLS) || '|' || "
                               "quote(PC_REAJ) || '|' || quote(NR_BENE) || '|' || quote(TX_JUST_TECN) "
                               "FROM TB_REAJUSTE WHERE SEQ_REAJUSTE = %1";
    // Row 1 is given exactly as the page shows it, so the whole signature, rowid included, must
    // survive the save. This holds even though the stored 5.555 differs from the shown "5,56".
    const QString antes1 = db.Scalar(QString::fromLatin1(linhaGravada).arg(1)).toString();
    // Row 2 must keep this rowid, which shows it is updated in place and not replaced.
    const QString rowid2 = db.Scalar("SELECT rowid FROM TB_REAJUSTE WHERE SEQ_REAJUSTE = 2").toString();

    // Row 1 is expected unchanged while its motive is shown as nomes[0], so nomes[0] is what
    // stored CD_MOTIVO_REAJUSTE 1 is compared as.
    const std::array<QString, 4> nomes{QStringLiteral("Custos"), QStringLiteral("Outro"), QStringLiteral("Sem"),
                                       QStringLiteral("Outra")};
    // The lambda builds stored row seq the way the page shows it. Dates appear as MM/yyyy, the
    // percentage has a comma and two decimals, and IN_PATR 2 appears as kComPatrocinador.
    auto mostrada = [&](int seq) {
        RegrasContrato::TLinha l;
        l[RegrasContrato::colJustificativa] = QStringLiteral("Custos\r\ndo plano");
        l[RegrasContrato::colContrato] = QStringLiteral("CT-%1").arg(seq);
        l[RegrasContrato::colModalidade] = RegrasContrato::kComPatrocinador;
        l[RegrasContrato::colInicioAplicacao] = QStringLiteral("06/2024");
        l[RegrasContrato::colFimAplicacao] = QStringLiteral("05/2025");
        l[RegrasContrato::colInicioAnalise] = QStringLiteral("01/2023");
        l[RegrasContrato::colFimAnalise] = QStringLiteral("12/2023");
        l[RegrasContrato::colPercentual] = QStringLiteral("5,56");
        l[RegrasContrato::colBeneficiarios] = QStringLiteral("100");
        l[RegrasContrato::colUF] = QStringLiteral("SP");
        l[RegrasContrato::colDispersao] = QStringLiteral("E");
        l[RegrasContrato::colMotivo] = nomes[0];
        l[RegrasContrato::colLinear] = QStringLiteral("S");
        l[RegrasContrato::colFranquia] = QStringLiteral("N");
        l[RegrasContrato::colPercentualFranquia] = QStringLiteral("0,00");
        l[RegrasContrato::colCodigoPlano] = QStringLiteral("PL-01");
        l[RegrasContrato::colSeqReajuste] = QString::number(seq);
        return l;
    };
    // Seq 3 is left out, so its row and its items must go. Seq 4 has no stored row, so it is
    // inserted.
    std::vector<RegrasContrato::TLinha> linhas{mostrada(1), mostrada(2), mostrada(4)};
    // Only the number of beneficiaries changes, from 100 to 250. Row 2's other columns are still
    // rewritten from the shown values: DT_FIM_ANLS becomes '2023-12-01' because the page shows
    // only the month, PC_REAJ becomes 5.56, and the CR LF becomes a space.
    linhas[1][RegrasContrato::colBeneficiarios] = QStringLiteral("250");

    const auto dm = std::make_unique<TdmKWS>();
    db.Conecta(*dm->adoconKWS);
    ReajustesPlano::TLinhasGrade grade;
    grade.quantas = linhas.size();
    grade.linha = [&](size_t i, RegrasContrato::TLinha& l) { l = linhas[i]; };
    // Every row claims to be untouched and none claims to be new. Row 2 is still updated, so these
    // flags do not spare a row when no loaded rows for this key are given.
    grade.intacta = [](size_t) { return true; };
    grade.nova = [](size_t) { return false; };
    grade.seqReajuste = [&](size_t i) { return linhas[i][RegrasContrato::colSeqReajuste]; };
    const ReajustesPlano::TChave chave{QStringLiteral("000001"), 1, EncodeDate(2024, 6, 1), 1};
    // deOutroPlano differs from chave in its second field (2 against 1), so its loaded seqs {1, 2}
    // belong to another key.
    const ReajustesPlano::TGravadas deOutroPlano{{QStringLiteral("000001"), 2, EncodeDate(2024, 6, 1), 1}, 0, {1, 2}};
    // The first pass runs with no loaded rows and the second with the rows of the other key. The
    // second pass starts from what the first one wrote, so row 4 is now also compared with a
    // stored row, and the same results are expected.
    for (const ReajustesPlano::TGravadas* gravadas : {static_cast<const ReajustesPlano::TGravadas*>(nullptr),
                                                      &deOutroPlano}) {
        // Grava returns the sequence of each row given, in the order the rows are given.
        EXPECT_EQ(ReajustesPlano::Grava(*dm, chave, grade, gravadas, nomes), (std::vector<int>{1, 2, 4}));
        EXPECT_EQ(db.Scalar(QString::fromLatin1(linhaGravada).arg(1)).toString(), antes1);
        EXPECT_EQ(db.Scalar(QString::fromLatin1(linhaGravada).arg(2)).toString(),
                  rowid2 + "|'CT-2'|'2023-12-01'|5.56|250|'Custos do plano'");
        EXPECT_EQ(db.Scalar("SELECT group_concat(SEQ_REAJUSTE) FROM (SELECT SEQ_REAJUSTE FROM TB_REAJUSTE "
                            "ORDER BY SEQ_REAJUSTE)")
                      .toString(),
                  "1,2,4");
        // Seq 3's items went with their row, and seq 9's items went because no row holds 9.
        EXPECT_EQ(db.Scalar("SELECT group_concat(SEQ_REAJUSTE) FROM (SELECT SEQ_REAJUSTE FROM "
                            "TB_ITEM_DESP_REAJUSTE ORDER BY SEQ_REAJUSTE)")
                      .toString(),
                  "1,2");
    }
}

}  // namespace
