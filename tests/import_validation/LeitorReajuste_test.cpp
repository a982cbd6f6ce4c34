// The import without its window, on a temporary database: files written as
// the agency's fixed-width layout, the error rows they give and what ends up
// stored.
#include "import_validation/LeitorReajuste.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "import_validation/udmImportaReajuste.h"
#include "tests/import_validation/ArquivoReajusteDeTeste.h"
#include "tests/import_validation/ImportacaoDeTeste.h"
#include "tests/support/MemoriaProcesso.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <malloc.h>
#include <memory>

namespace {

using namespace arquivo_reajuste;
using R = TLeitorReajuste::TResultado;

// An item line with percentages (10% before, 20% after) and no values.
QString C4Percentual(const QString& codigo)
{
    // Only the item code and the observation text vary. The numeric block between them is fixed,
    // and Campo pads the observation to 150 characters.
    return QStringLiteral("C4") + codigo + QString(30, u'0') + QStringLiteral("001000002000") +
           Campo(QStringLiteral("PERCENTUAIS"), 150);
}

// Fixture that builds the import's data module on the shared connection and a reader over both.
// kOper and kCnpj are set as the active operator that files are checked against.
class LeitorReajusteTest : public kvd_teste::BaseImportaReajuste {
protected:
    void SetUp() override
    {
        BaseImportaReajuste::SetUp();
        dtm_ = std::make_unique<TdtmImportaReajuste>(dm_->adoconKWS);
        leitor_ = std::make_unique<TLeitorReajuste>(*dm_, *dtm_);
        leitor_->SetOperadoraAtiva(kOper, kCnpj);
    }
    void TearDown() override
    {
        // The reader is released before the data module it was built on.
        leitor_.reset();
        dtm_.reset();
        BaseImportaReajuste::TearDown();
    }

    // Writes the bytes, imports them and gives the error rows.
    QStringList Importa(const QByteArray& bytes, R esperado)
    {
        // Escreve fills arquivo_, which the reader then imports.
        Escreve(bytes);
        EXPECT_EQ(int(leitor_->Importa(arquivo_)), int(esperado));
        // Whatever the result, the import must leave no transaction open on the connection.
        EXPECT_FALSE(dm_->adoconKWS->InTransaction());
        return leitor_->Erros().Textos();
    }
    QStringList Importa(const QStringList& linhas, R esperado) { return Importa(Bytes(linhas), esperado); }

    std::unique_ptr<TdtmImportaReajuste> dtm_;
    std::unique_ptr<TLeitorReajuste> leitor_;
};

TEST_F(LeitorReajusteTest, StoresAGoodFileAndNumbersTheNextImportOfTheSameDate)
{
    // Operator 123455 comes from the file. The fixture stores it as 'Antiga', and a stored import
    // renames it.
    EXPECT_EQ(Importa(ArquivoBom(), R::Gravado), QStringList());
    EXPECT_EQ(leitor_->Sequencia(), 1);
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(),
              QStringLiteral("OPERADORA IMPORTADA"));
    // The fields joined here are the sequence, the start date, the layout version and a
    // transmitted flag of 0.
    EXPECT_EQ(db_.Scalar("SELECT SEQ_COMUNICADO || ' ' || DT_INIC_VIGN || ' ' || VERSAO_KVD || ' ' || "
                         "IN_TRANSMITIDO FROM TB_COMUNICADO WHERE NR_REGS_OPER = '123455'")
                  .toString(),
              QStringLiteral("1 2006-01-01 3.1.5 0"));
    // New plans follow the highest number of the whole table, another
    // operator's included; the lower-case line is stored upper case.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_PLANO || ':' || NR_REG_PLANO || ':' || NM_PLANO, '|') FROM "
                         "(SELECT * FROM TB_PLANO_REAJUSTE WHERE NR_REGS_OPER = '123455' ORDER BY SEQ_PLANO)")
                  .toString(),
              QStringLiteral("8:123456781:PLANO A|9:999999999:PLANO B"));
    // One row per contract, ordered by plan. Among other fields, the combined percentage reads
    // 20.0 for the plan-8 contract and 0.0 for the plan-9 one.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT SEQ_PLANO || ',' || SEQ_REAJUSTE || ',' || "
                         "NR_CONTRATO || ',' || IN_PATR || ',' || DT_INIC_APLIC_REAJ || ',' || DT_FIM_APLIC_REAJ || "
                         "',' || DT_INIC_ANLS || ',' || DT_FIM_ANLS || ',' || PC_REAJ || ',' || NR_BENE || ',' || "
                         "TX_JUST_TECN || ',' || SG_UF_CONTRATO_REAJ || CD_UF_CONTRATO_MAJO || CD_MOTIVO_REAJUSTE || "
                         "LG_REAJUSTE_LINEAR || LG_INT_FRANQ_COPART || ',' || PC_REAJ_COPART_FRANQ || ',' || "
                         "CD_PLANO_OPER AS R FROM TB_REAJUSTE ORDER BY SEQ_PLANO)")
                  .toString(),
              QStringLiteral("8,1,CT-1,2,2005-01-01,2005-12-01,2004-01-01,2004-12-01,10.0,100,CUSTOSMEDICOS,SPE1SS,"
                             "20.0,999999999|9,1,CT-2,3,2005-01-01,2005-12-01,2004-01-01,2004-12-01,10.0,100,"
                             "SEM ITENS,SPE1SN,0.0,COD-B"));
    // Every contract has the fifteen item types; the file's items keep their values.
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 8").toInt(), 15);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 9 AND "
                         "VL_FRANQUIA_ITEM_ANTES = 0 AND VL_FRANQUIA_ITEM_APOS = 0 AND TX_OBSERVACAO = ''")
                  .toInt(),
              15);
    // ORDER BY 1 sorts the joined text, so "20,..." comes before "6,...". File code 009 is stored
    // as item type 20, and 001 is stored as 6.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT CD_ITEM_DESP_ASST || ',' || "
                         "VL_FRANQUIA_ITEM_ANTES || ',' || VL_FRANQUIA_ITEM_APOS || ',' || TX_OBSERVACAO AS R FROM "
                         "TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 8 AND TX_OBSERVACAO <> '' ORDER BY 1)")
                  .toString(),
              QStringLiteral("20,50.0,60.0,INTERNACAO|6,10.0,12.0,CONSULTA"));

    // The same file again: a second communication, the plans found again.
    EXPECT_EQ(Importa(ArquivoBom(), R::Gravado), QStringList());
    EXPECT_EQ(leitor_->Sequencia(), 2);
    // Three plans: the fixture's one plus the two added by the first import. The second import
    // adds none.
    EXPECT_EQ(Conta("TB_PLANO_REAJUSTE"), 3);
    EXPECT_EQ(Conta("TB_REAJUSTE"), 4);
    // Four contracts, two per import, each with fifteen item rows, make 60.
    EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 60);
}

TEST_F(LeitorReajusteTest, ACommunicationOfTheOlderLayoutOnTheSameDateKeepsItsSequence)
{
    // A transmitted sequence 1 of layout 2.7.0 on the file's date.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES (?, '2006-01-01', 1, 1, '2.7.0')",
                {kOper});
    EXPECT_EQ(Importa(ArquivoBom(), R::Gravado), QStringList());
    // Each value joins a sequence and a version, so "12.7.0 23.1.5" reads as sequence 1 at 2.7.0
    // and sequence 2 at 3.1.5.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_COMUNICADO || VERSAO_KVD, ' ') FROM (SELECT * FROM TB_COMUNICADO "
                         "ORDER BY SEQ_COMUNICADO)")
                  .toString(),
              QStringLiteral("12.7.0 23.1.5"));
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = 2").toInt(), 2);
}

TEST_F(LeitorReajusteTest, EachFaultIsReportedAtItsLineAndNothingIsStored)
{
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> altera;
        QStringList esperadas;  // rows that must be among the grid's
    };
    // Replaces the file's first contract line. The base contract, with franchise S and 002000, is
    // accepted in that place (the upper-case test stores it), so each case changes one field only.
    auto c2 = [](QStringList& l, const std::function<void(Contrato&)>& f) {
        Contrato c;
        c.franq = QStringLiteral("S");
        c.percF = QStringLiteral("002000");
        f(c);
        l[1] = c.Linha();
    };
    // The good file has nine lines: two contract lines, three justification lines and two item
    // lines between the header and a trailer of C9(9, 2, 3, 2). For example, "trailer counts"
    // declares three C2 lines against the file's two.
    const std::vector<Caso> casos = {
        {"blank line", [](QStringList& l) { l.insert(2, QString()); },
         {"Linha 3: Está diferente do padrão definido no layout do KVD"}},
        {"sequence jumps", [](QStringList& l) { l[3] = C3(QStringLiteral("003"), QStringLiteral("X")); },
         {"Linha 4: Seqüência de justificativa técniva inválida"}},
        {"sequence repeats", [](QStringList& l) { l[3] = C3(QStringLiteral("001"), QStringLiteral("X")); },
         {"Linha 4: Seqüência de justificativa menor ou igual a anterior"}},
        {"thirteen months", [&](QStringList& l) { c2(l, [](Contrato& c) { c.fimAplic = QStringLiteral("012006"); }); },
         {"Linha 2: Período de Aplicação não pode ser superior a  12 meses"}},
        {"other operator", [](QStringList& l) { l[0] = C1(QStringLiteral("345679")); },
         {"Linha 1: Cnpj e Registro XOG não conferem com os da operadora Ativa"}},
        {"bad header date", [](QStringList& l) { l[0].replace(82, 8, QStringLiteral("32132005")); },
         {"Linha 1: Data de cadastramento do comunicado inválida"}},
        {"trailer counts", [](QStringList& l) { l.last() = C9(9, 3, 3, 2); },
         {"Linha 9: Total de linhas do tipo \"C2\" informado não confere com o total encontrado"}},
        {"unreadable trailer", [](QStringList& l) { l.last() = QStringLiteral("C9ABC"); },
         {"Linha 9: A informação do total de linhas do arquivo não confere com o total encontrado."}},
        {"no justification", [](QStringList& l) { l.removeAt(3); l.removeAt(2); l.last() = C9(7, 2, 1, 2); },
         {"Linha 2: Não foram informados dados da Justificativa Técnica do contrato",
          "Linha 3: Não foram informados dados da Justificativa Técnica do contrato"}},
        {"value not a number",
         [](QStringList& l) { l[4] = C4(QStringLiteral("001"), QStringLiteral("1O00"), QStringLiteral("1200"), "X"); },
         {"Linha 5: \"Valor Antes da Alteração de Franquia/Co-participaçãodeve\" não pode ser menor que zero"}},
        {"code outside the list",
         [](QStringList& l) { l[4] = C4(QStringLiteral("019"), QStringLiteral("1000"), QStringLiteral("1200"), "X"); },
         {"Linha 5: Código do item de cobertura inválido"}},
        {"same item twice",
         [](QStringList& l) { l[5] = C4(QStringLiteral("001"), QStringLiteral("100"), QStringLiteral("200"), "X"); },
         {"Foi informado mais de um registro para o mesmo item de cobertura"}},
        {"percentages not above",
         [&](QStringList& l) { c2(l, [](Contrato& c) { c.percF = QStringLiteral("000500"); }); },
         {"Linha 2: \"Percentual de Reajuste acrescido de Franquia e Co-participação\"  deve ser superior ao "
          "\"Percentual de Reajuste\""}},
        {"unknown state", [&](QStringList& l) { c2(l, [](Contrato& c) { c.uf = QStringLiteral("XX"); }); },
         {"Linha 2: Campo \"UF do contrato\" com preenchimento inválido"}},
        {"no code of its own",
         [&](QStringList& l) { c2(l, [](Contrato& c) { c.registro = QStringLiteral("999999999"); }); },
         {"Linha 2: \"Código do Plano na Operadora\" com preenchimento inválido"}},
        {"no adjustment with a percentage",
         [&](QStringList& l) { c2(l, [](Contrato& c) { c.motivo = QStringLiteral("3"); }); },
         {"Linha 2: Quando a característica do Reajuste for \"3\"- \"Sem Reajuste\", o percentual de reajuste deve "
          "ser igual a zero."}},
        {"application not begun",
         [&](QStringList& l) {
             c2(l, [](Contrato& c) {
                 c.iniAplic = QStringLiteral("012099");
                 c.fimAplic = QStringLiteral("122099");
             });
         },
         {"Linha 2: Mês/Ano de início da aplicação não pode ser maior que a data atual"}},
        {"hospital stays with percentages", [](QStringList& l) { l[5] = C4Percentual(QStringLiteral("005")); },
         {"Linha 6: Percentuais de Franquia/Co-participação devem ser iguais 0 para o Item de cobertura "
          "Internações"}},
        {"franchise without items",
         [](QStringList& l) { l.removeAt(5); l.removeAt(4); l.last() = C9(7, 2, 3, 0); },
         {"Linha 2: Pelo menos para um item de cobertura devem ser informados  Valores ou Percentuais (%)"}},
    };
    // Each case starts from a fresh good file, so only its own change can produce the rows. The
    // grid may hold more rows than the ones listed.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QStringList linhas = ArquivoBom();
        caso.altera(linhas);
        const QStringList linhasGrade = Importa(linhas, R::ErrosImportacao);
        for (const QString& esperada : caso.esperadas)
            EXPECT_TRUE(linhasGrade.contains(esperada)) << esperada.toStdString() << "\n in \n"
                                                        << linhasGrade.join(u'\n').toStdString();
        // A refused file leaves the tables as the fixture had them: no communication, one plan,
        // and the operator still named 'Antiga'.
        EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
        EXPECT_EQ(Conta("TB_PLANO_REAJUSTE"), 1);
        EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(),
                  QStringLiteral("Antiga"));
    }
}

// Lines belong to the contract of the last "C2" above them, whatever stands
// between: a header after the contracts, a trailer in the middle, items
// before any contract (counted, never checked or stored), kinds in lower case.
TEST_F(LeitorReajusteTest, LinesAnywhereInTheFileKeepTheirContractAndTheirLineNumbers)
{
    // Contract a is the accepted base that c2 also uses. Contract b differs in registration, name,
    // contract number and plan code.
    Contrato a;
    a.franq = QStringLiteral("S");
    a.percF = QStringLiteral("002000");
    Contrato b;
    b.registro = QStringLiteral("999999999");
    b.nome = QStringLiteral("Plano b");
    b.contrato = QStringLiteral("CT-2");
    b.planoOper = QStringLiteral("COD-B");
    // An item line in lower case, placed before any contract.
    const QString orfao =
        C4(QStringLiteral("001"), QStringLiteral("700"), QStringLiteral("800"), QStringLiteral("ORFAO")).toLower();
    const QString item1 =
        C4(QStringLiteral("001"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("CONSULTA"));
    const QString item9 =
        C4(QStringLiteral("009"), QStringLiteral("5000"), QStringLiteral("6000"), QStringLiteral("INTERNACAO"));

    // With faults: each row at its own line, in the order of the file.
    {
        // The expected rows are exactly these three, in file order. The justification on the
        // second line, the orphan item and the second header on the seventh line add none.
        const QStringList linhas{orfao,
                                 C3(QStringLiteral("001"), QStringLiteral("SEM CONTRATO")),
                                 a.Linha(),
                                 C3(QStringLiteral("001"), QStringLiteral("CUSTOS")),
                                 QStringLiteral("XX"),
                                 item1,
                                 C1(),
                                 item9,
                                 b.Linha().toLower(),
                                 C9(10, 2, 3, 3),
                                 C1()};
        // The trailer declares three C3 lines, but the file has two, on its second and fourth
        // lines.
        EXPECT_EQ(Importa(linhas, R::ErrosImportacao),
                  (QStringList{QStringLiteral("Linha 5: Está diferente do padrão definido no layout do KVD"),
                               QStringLiteral("Linha 9: Não foram informados dados da Justificativa Técnica do "
                                              "contrato"),
                               QStringLiteral("Linha 10: Total de linhas do tipo \"C3\" informado não confere com o "
                                              "total encontrado")}));
        EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
    }
    // Without them: stored, each contract with its own justification and items.
    {
        // The trailer sits fourth, before the items it counts, and its three C4 lines include the
        // lower-case orphan.
        const QStringList linhas{orfao,
                                 a.Linha(),
                                 C3(QStringLiteral("001"), QStringLiteral("CUSTOS ")),
                                 C9(10, 2, 3, 3),
                                 item1,
                                 C3(QStringLiteral("002"), QStringLiteral("  MEDICOS")),
                                 item9,
                                 b.Linha().toLower(),
                                 C3(QStringLiteral("001"), QStringLiteral("SEM ITENS")),
                                 C1()};
        // "CUSTOS " and "  MEDICOS" are trimmed and joined as "CUSTOSMEDICOS". item9, which comes
        // after them, still belongs to CT-1.
        EXPECT_EQ(Importa(linhas, R::Gravado), QStringList());
        EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT NR_CONTRATO || ',' || TX_JUST_TECN || ',' || "
                             "LG_INT_FRANQ_COPART AS R FROM TB_REAJUSTE ORDER BY NR_CONTRATO)")
                      .toString(),
                  QStringLiteral("CT-1,CUSTOSMEDICOS,S|CT-2,SEM ITENS,N"));
        EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT R.NR_CONTRATO || ',' || I.CD_ITEM_DESP_ASST || "
                             "',' || I.VL_FRANQUIA_ITEM_ANTES || ',' || I.TX_OBSERVACAO AS R FROM "
                             "TB_ITEM_DESP_REAJUSTE I JOIN TB_REAJUSTE R ON R.SEQ_PLANO = I.SEQ_PLANO AND "
                             "R.SEQ_REAJUSTE = I.SEQ_REAJUSTE WHERE I.TX_OBSERVACAO <> '' ORDER BY 1)")
                      .toString(),
                  QStringLiteral("CT-1,20,50.0,INTERNACAO|CT-1,6,10.0,CONSULTA"));
        // Two contracts times fifteen item types gives 30; the orphan item stores nothing.
        EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 30);
    }
}

TEST_F(LeitorReajusteTest, AKnownPlanKeepsItsNumberAndTakesTheLastNameTheFileGivesIt)
{
    // A plan already stored for kOper under registration 123456781, with number 3.
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (3, ?, 'NOME ANTIGO', '123456781')", {kOper});
    Contrato a;
    Contrato a2;
    a2.nome = QStringLiteral("PLANO A2");
    a2.contrato = QStringLiteral("CT-3");
    Contrato a3;
    a3.contrato = QStringLiteral("CT-4");
    // The three contracts share a's registration. a2 brings another name, and a3 brings the
    // default name again.
    const QStringList linhas{C1(),
                             a.Linha(),
                             C3(QStringLiteral("001"), QStringLiteral("UM")),
                             a2.Linha(),
                             C3(QStringLiteral("001"), QStringLiteral("DOIS")),
                             a3.Linha(),
                             C3(QStringLiteral("001"), QStringLiteral("TRES")),
                             C9(8, 3, 3, 0)};
    EXPECT_EQ(Importa(linhas, R::Gravado), QStringList());
    // No new plan is added: number 3 is kept, and its name comes from a3, the last of the three
    // lines, not from a2.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_PLANO || ':' || NM_PLANO, '|') FROM TB_PLANO_REAJUSTE "
                         "WHERE NR_REGS_OPER = '123455'")
                  .toString(),
              QStringLiteral("3:PLANO A"));
    // The contracts get SEQ_REAJUSTE 1 to 3 in file order.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_REAJUSTE || ':' || NR_CONTRATO, '|') FROM (SELECT * FROM "
                         "TB_REAJUSTE WHERE SEQ_PLANO = 3 ORDER BY SEQ_REAJUSTE)")
                  .toString(),
              QStringLiteral("1:CT-1|2:CT-3|3:CT-4"));
}

TEST_F(LeitorReajusteTest, EmptyOneLineAndGarbageFilesEndInErrorRows)
{
    // An empty file and a lone header, with or without CRLF, all give the same single row.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("C1123455\r\n"), QByteArray("C1123455")})
        EXPECT_EQ(Importa(bytes, R::SemInformacoes),
                  QStringList{QStringLiteral("Arquivo não contém informações de reajuste!")});
    // Bytes of any value, a line far past the layout's width, a lone CR.
    QByteArray lixo("C2\x00\xff\x81\r", 6);
    lixo += QByteArray(100000, 'Z') + "\nC4abc\nC9\n";
    // The file is refused, and each of the faults checked below adds its own row.
    const QStringList linhas = Importa(lixo, R::ErrosImportacao);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Linha 1: Arquivo não contém a linha de identificação da operadora "
                                               "(header)")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Linha 2: Está diferente do padrão definido no layout do KVD")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Arquivo não possui linhas de Justificativa Técnica \"C3\"")));
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
}

// "016" to "018" are in the list of item codes but have no item type: their
// lines pass the checks and count against repeats and in the sums, and they
// stage no item row; the contract keeps its fifteen item types.
// Hospital stays are stored as item type 5, which the file numbers 005; its
// 009 is another item, free to carry percentages.
TEST_F(LeitorReajusteTest, PercentagesAreRefusedOnHospitalStaysAloneAndStoredOnOtherItems)
{
    QStringList linhas = ArquivoBom();
    // An item with percentages on code 009 is accepted and stored as item type 20, with 10.0
    // before and 20.0 after.
    linhas[5] = C4Percentual(QStringLiteral("009"));
    EXPECT_EQ(Importa(linhas, R::Gravado), QStringList());
    EXPECT_EQ(db_.Scalar("SELECT CD_ITEM_DESP_ASST || ',' || PC_FRANQUIA_ITEM_ANTES || ',' || PC_FRANQUIA_ITEM_APOS "
                         "|| ',' || TX_OBSERVACAO FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 8 AND "
                         "PC_FRANQUIA_ITEM_APOS > 0")
                  .toString(),
              QStringLiteral("20,10.0,20.0,PERCENTUAIS"));
}

// Lines with letters beyond ASCII go through the code page and the general
// upper case (where "ß" becomes "SS"); the plain lines around them are read
// from their bytes. Both kinds end up stored alike.
TEST_F(LeitorReajusteTest, LinesBeyondAsciiAreStoredInUpperCaseAsThePlainOnes)
{
    QStringList linhas = ArquivoBom();
    Contrato a;
    a.franq = QStringLiteral("S");
    a.percF = QStringLiteral("002000");
    // The plan name carries a non-ASCII letter in mixed case.
    a.nome = QStringLiteral("Plano Saúde");
    linhas[1] = a.Linha();
    linhas[3] = C3(QStringLiteral("002"), QStringLiteral("médicos"));
    linhas[5] = C4(QStringLiteral("009"), QStringLiteral("5000"), QStringLiteral("6000"),
                   QStringLiteral("internação e straße"));
    // The expected value joins the good file's first justification "CUSTOS" with "médicos"
    // upper-cased, giving "CUSTOSMÉDICOS", and "internação" becomes "INTERNAÇÃO".
    EXPECT_EQ(Importa(linhas, R::Gravado), QStringList());
    EXPECT_EQ(db_.Scalar("SELECT NM_PLANO || '|' || TX_JUST_TECN || '|' || I.TX_OBSERVACAO || '|' || "
                         "I.VL_FRANQUIA_ITEM_APOS FROM TB_PLANO_REAJUSTE P JOIN TB_REAJUSTE R USING (SEQ_PLANO) "
                         "JOIN TB_ITEM_DESP_REAJUSTE I USING (SEQ_PLANO, SEQ_REAJUSTE) WHERE CD_ITEM_DESP_ASST = 20 "
                         "AND I.VL_FRANQUIA_ITEM_APOS > 0")
                  .toString(),
              QStringLiteral("PLANO SAÚDE|CUSTOSMÉDICOS|INTERNAÇÃO E STRAßE|60.0"));
}

TEST_F(LeitorReajusteTest, ItemCodesWithoutATypePassTheChecksAndStageNoRow)
{
    QStringList linhas = ArquivoBom();
    // Both codes without a type go into the first contract, and the trailer is raised to ten lines
    // and three items.
    linhas[5] = C4(QStringLiteral("016"), QStringLiteral("5000"), QStringLiteral("6000"), QStringLiteral("EXTRA"));
    linhas.insert(6, C4(QStringLiteral("018"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("MAIS")));
    linhas.last() = C9(10, 2, 3, 3);
    EXPECT_EQ(Importa(linhas, R::Gravado), QStringList());
    // Of the observation rows, only the one for the 001 item is left.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT CD_ITEM_DESP_ASST || ',' || "
                         "VL_FRANQUIA_ITEM_ANTES || ',' || TX_OBSERVACAO AS R FROM TB_ITEM_DESP_REAJUSTE "
                         "WHERE SEQ_PLANO = 8 AND TX_OBSERVACAO <> '' ORDER BY 1)")
                  .toString(),
              QStringLiteral("6,10.0,CONSULTA"));
    EXPECT_EQ(db_.Scalar("SELECT COUNT(DISTINCT CD_ITEM_DESP_ASST) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 8")
                  .toInt(),
              15);

    // Alone, such an item still makes the contract's sums: no row about them.
    linhas = ArquivoBom();
    // The contract's only item is 017, and the trailer is lowered to eight lines and one item.
    linhas[4] = C4(QStringLiteral("017"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("SO"));
    linhas.removeAt(5);
    linhas.last() = C9(8, 2, 3, 1);
    EXPECT_EQ(Importa(linhas, R::Gravado), QStringList());
    // Twice in a contract, it is a repeated item like any other.
    linhas.insert(5, linhas[4]);
    linhas.last() = C9(9, 2, 3, 2);
    EXPECT_TRUE(Importa(linhas, R::ErrosImportacao)
                    .contains(QStringLiteral("Foi informado mais de um registro para o mesmo item de cobertura")));
}

// Every short contract line fails a dozen checks or more; each row of them
// used to be kept as a text of its own, some 300 bytes, so that a file of
// such lines took hundreds of times its size before its error box.
TEST_F(LeitorReajusteTest, AFileOfBadLinesCostsLittleMoreThanItsOwnSize)
{
    // A header followed by 100000 identical short contract lines.
    constexpr int kLinhas = 100000;
    QByteArray bytes = Bytes({C1()});
    for (int i = 0; i < kLinhas; ++i)
        bytes += "C2123456001PLANO OURO\r\n";

    // Hands freed heap back to the system so that the resident size read next starts low.
    malloc_trim(0);
    // ReiniciaPico reports whether the peak could be reset. Without that, only the error counts
    // below are checked.
    const bool mede = ReiniciaPico();
    const qint64 antes = StatusKb("VmRSS");
    Importa(QByteArray(), R::SemInformacoes);  // the rows of a first import go with the next
    const QString arquivo = dir_.path() + QStringLiteral("/invalido.txt");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_EQ(int(leitor_->Importa(arquivo)), int(R::ErrosImportacao));
    // VmHWM is the peak resident size since the reset, in kB like VmRSS.
    const qint64 pico = StatusKb("VmHWM");

    // Every problem is counted; the list stops at its bound and says how
    // many it left out.
    const TErrosImportacao& erros = leitor_->Erros();
    EXPECT_GE(erros.Total(), 10 * kLinhas);
    // The list holds kMaxErrosListados fault rows plus one final summary row.
    ASSERT_EQ(erros.Count(), TLeitorReajuste::kMaxErrosListados + 1);
    // The bound is about two bytes per row plus 64 KiB, so the rows have to be stored compactly.
    EXPECT_LE(erros.BytesOcupados(), std::size_t(2 * erros.Count()) + 64 * 1024) << erros.Count() << " rows";
    QStringList ultimas;
    // Starting at Count() - 2 yields the last listed fault and the summary.
    erros.ParaCada([&ultimas](const QString& t) { ultimas << t; }, erros.Count() - 2);
    ASSERT_EQ(ultimas.size(), 2);
    EXPECT_TRUE(ultimas[0].startsWith(QStringLiteral("Linha "))) << ultimas[0].toStdString();
    // The summary counts the faults beyond the bound, that is Total() minus kMaxErrosListados.
    EXPECT_EQ(ultimas[1], QStringLiteral("Foram encontrados mais %1 erros, não listados.")
                              .arg(erros.Total() - TLeitorReajuste::kMaxErrosListados));
    if (mede && !kMemoriaSanitizada && antes > 0 && pico > 0) {
        // The kB figures are turned into bytes, and the peak may grow to eight times the file's
        // size.
        EXPECT_LE((pico - antes) * 1024, 8 * bytes.size()) << "peak growth " << (pico - antes) << " kB";
    }
}

// Item lines whose numbers are not there fail their checks; however many a
// contract has, the import holds little more than their bytes and their
// compact error rows.
TEST_F(LeitorReajusteTest, AContractOfManyShortItemLinesCostsLittleMoreThanItsOwnSize)
{
    constexpr int kLinhas = 200000;
    // The good file's first three lines (header, contract and justification) come first, then
    // 200000 item lines for that contract.
    QStringList cabeca = ArquivoBom().mid(0, 3);
    QByteArray bytes = Bytes(cabeca);
    for (int i = 0; i < kLinhas; ++i)
        bytes += "C4001ABCDEFGHIJ\r\n";

    Importa(QByteArray(), R::SemInformacoes);  // the rows of a first import go with the next
    malloc_trim(0);
    const bool mede = ReiniciaPico();
    const qint64 antes = StatusKb("VmRSS");
    Escreve(bytes);
    ASSERT_EQ(int(leitor_->Importa(arquivo_)), int(R::ErrosImportacao));
    const qint64 pico = StatusKb("VmHWM");
    // There are at least four rows per item line.
    EXPECT_GE(leitor_->Erros().Total(), 4 * kLinhas);
    if (mede && !kMemoriaSanitizada && antes > 0 && pico > 0) {
        // Here the peak may grow to at most four times the file's size.
        EXPECT_LE((pico - antes) * 1024, 4 * bytes.size()) << "peak growth " << (pico - antes) << " kB";
    }
}

}  // namespace
