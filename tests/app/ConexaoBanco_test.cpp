// The connection logic without a window: the schema check of the items table
// and the start-up bar the compaction moves.
#include "app/ConexaoBanco.h"
#include "app/udmKWS.h"
#include "platform/db/Connection.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace {

class ConexaoBanco : public ::testing::Test {
protected:
    ConexaoBanco() { ReiniciaEstadoPrograma(); }
    ~ConexaoBanco() override { ReiniciaEstadoPrograma(); }

    TempDatabase db_;
    TdmKWS dm_;
};

// Each of the four franchise columns is needed, under its exact name; a
// database whose items table lacks one, or spells it otherwise, fails the
// check whatever else the table holds.
TEST_F(ConexaoBanco, TheItemsTableNeedsEachOfTheFourFranchiseColumnsByItsExactName)
{
    const struct {
        const char* nome;
        QStringList colunas;
        bool ok;
    } casos[] = {
        {"all four", {"VL_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS", "PC_FRANQUIA_ITEM_APOS"},
         true},
        {"no value before", {"PC_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS", "PC_FRANQUIA_ITEM_APOS", "OUTRO_1"}, false},
        {"no percentage before", {"VL_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS", "PC_FRANQUIA_ITEM_APOS", "OUTRO_1"},
         false},
        {"no value after", {"VL_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_APOS", "OUTRO_1"}, false},
        {"no percentage after", {"VL_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS", "OUTRO_1"},
         false},
        {"one in lower case",
         {"VL_FRANQUIA_ITEM_ANTES", "PC_FRANQUIA_ITEM_ANTES", "VL_FRANQUIA_ITEM_APOS", "pc_franquia_item_apos"}, false},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString tabela = QStringLiteral("VELHA_%1").arg(++n);
        db_.Execute("ALTER TABLE TB_ITEM_DESP_REAJUSTE RENAME TO " + tabela);
        db_.Execute("CREATE TABLE TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER TEXT(6), " +
                    c.colunas.join(QStringLiteral(" DOUBLE, ")) + " DOUBLE)");
        dm_.adoconKWS->Close();
        db_.Conecta(*dm_.adoconKWS);
        EXPECT_EQ(TConexaoBanco(dm_, db_.Dir()).VerificaCamposItem(), c.ok);
        dm_.adoconKWS->Close();
    }
}

// The compaction moves the start-up bar through its steps to 70, and a failed
// one still leaves it there, after its message.
TEST_F(ConexaoBanco, TheCompactionLeavesTheStartUpBarAtSeventyWhetherItWorksOrNot)
{
    QTemporaryDir vazio;
    const struct {
        const char* nome;
        QString arquivo;
        bool ok;
    } casos[] = {
        {"a database of ours", db_.File(), true},
        {"no file", vazio.path() + "/KVD.MDB", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ScriptedDialogs dialogs;
        if (!c.ok)
            dialogs.Expect("Erro: O banco de dados \"" + c.arquivo + "\" não foi encontrado.", mrOk);
        TConexaoBanco conexao(dm_, db_.Dir());
        std::vector<int> barra;
        conexao.Progresso = [&](int posicao) { barra.push_back(posicao); };
        EXPECT_EQ(conexao.CompactaBanco(c.arquivo), c.ok);
        EXPECT_EQ(dialogs.Shown().size(), c.ok ? 0u : 1u);
        ASSERT_GE(barra.size(), 3u);
        EXPECT_EQ(barra[0], 0);
        EXPECT_EQ(barra[1], 20);
        EXPECT_EQ(barra.back(), 70);
        if (c.ok) {
            EXPECT_EQ(barra, (std::vector<int>{0, 20, 40, 60, 70}));
        }
    }
}

}  // namespace
