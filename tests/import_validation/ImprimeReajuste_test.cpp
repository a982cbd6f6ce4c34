// The print window of a stored communication.
#include "import_validation/ImprimeReajuste.h"

#include "import_validation/RelConferenciaReajuste.h"
#include "platform/db/Statement.h"
#include "platform/report/ReportLabel.h"
#include "tests/import_validation/ConferenciaDeTeste.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <memory>
#include <tuple>

using namespace conferencia_teste;

namespace {

// Fixture over ConferenciaDeTeste whose two helpers turn a combo box or a query into a plain
// string list, so a whole list can be compared in one expectation.
class ImprimeReajuste : public ConferenciaDeTeste {
protected:
    // Each item is trimmed before it is compared, so spaces around an entry do not fail a check.
    static QStringList Itens(const QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i).trimmed();
        return l;
    }
    // Walks the query from First to Eof, so the caller's query is left at its end afterwards.
    static QStringList Contratos(TQuery* q)
    {
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName(QStringLiteral("NR_CONTRATO")).AsString();
        return l;
    }
};

}  // namespace

TEST_F(ImprimeReajuste, OffersTheCurrentLayoutsDatesWithEverySequence)
{
    // The older layout is set before construction. The check below shows that building the window
    // sets the global back to "3.1.5", the layout whose dates are then offered.
    VersaoComunicado = QStringLiteral("2.7.0");
    TfrmImprimeReajuste f;
    EXPECT_EQ(f.Caption(), "Imprime Relatório de Comunicado de Reajuste");
    EXPECT_EQ(VersaoComunicado, "3.1.5");
    EXPECT_EQ(f.ItemIndex(), 0);
    EXPECT_EQ(f.rgopcao->title(), " Opções de Relatório ");
    // FormShow fills both combos and leaves the sequence combo on its last entry, here "2".
    f.FormShow(&f);
    // The older layout's date is not offered; transmitted sequences are.
    EXPECT_EQ(Itens(f.dblComboPeriodo), QStringList{"31 de janeiro de 2004"});
    EXPECT_EQ(Itens(f.cbSequencia), (QStringList{"1", "2"}));
    EXPECT_EQ(f.cbSequencia->currentText().trimmed(), "2");
    // Printing waits for a date picked by the user.
    EXPECT_FALSE(f.btnImprime->isEnabled());
    // Preview is enabled right after FormShow; only printing waits for the date click.
    EXPECT_TRUE(f.btnPreview->isEnabled());
    f.dblComboPeriodoClick(f.dblComboPeriodo);
    EXPECT_TRUE(f.btnImprime->isEnabled());
}

TEST_F(ImprimeReajuste, PickingADateReadsItsSequencesAndAllowsPrinting)
{
    // A second communication of the current layout, on another date and with sequence 3, gives the
    // date combo two entries.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-07-01', 3, '3.1.5')",
                {kOper});
    TfrmImprimeReajuste f;
    f.FormShow(&f);
    ASSERT_EQ(Itens(f.dblComboPeriodo), (QStringList{"31 de janeiro de 2004", "1 de julho de 2004"}));
    f.dblComboPeriodo->setCurrentIndex(1);
    // In Qt, setCurrentIndex alone does not emit activated, so the signal is emitted the way a
    // user's pick would. That reloads the sequences for 1 July 2004, leaving only "3".
    emit f.dblComboPeriodo->activated(1);
    EXPECT_EQ(Itens(f.cbSequencia), QStringList{"3"});
    EXPECT_TRUE(f.btnImprime->isEnabled());
}

TEST_F(ImprimeReajuste, PreviewAndPrintGiveTheSameReportOfTheChosenLayout)
{
    TfrmImprimeReajuste f;
    f.FormShow(&f);
    // Index 0 picks sequence "1", whose rows hold contracts C-1 and C-2.
    f.cbSequencia->setCurrentIndex(0);
    // Layout 1 orders the rows by contract, which gives C-1 before C-2 in both runs.
    f.SetItemIndex(1);
    f.btnPreview->click();
    // Print is enabled only by the date click, so the click has to come between preview and print.
    f.dblComboPeriodoClick(f.dblComboPeriodo);
    f.btnImprime->click();
    // Both calls go to the same report, and QRLabel36 shows the layout version while qrlsequencia
    // shows the chosen sequence.
    EXPECT_EQ(saida_.chamadas, (QStringList{"preview:qrpConferencia", "print:qrpConferencia"}));
    EXPECT_EQ(saida_.Textos("qrgNR_CONTRATO"), (QStringList{"C-1", "C-2"}));
    EXPECT_EQ(saida_.Textos("QRLabel36"), QStringList{"3.1.5"});
    EXPECT_EQ(saida_.Textos("qrlsequencia"), QStringList{"1"});
}

TEST_F(ImprimeReajuste, ACommunicationWithoutRowsPrintsNothing)
{
    // Sequence 3 on the same date has no TB_REAJUSTE rows. As the highest sequence, it is the one
    // preselected.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-01-31', 3, '3.1.5')",
                {kOper});
    TfrmImprimeReajuste f;
    f.FormShow(&f);
    ASSERT_EQ(f.cbSequencia->currentText().trimmed(), "3");
    // The scripted dialog answers OK to the expected message. Pending() at the end confirms that
    // each expected box was shown.
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Comunicado não preenchido"), IDOK);
    f.btnPreview->click();
    EXPECT_TRUE(saida_.chamadas.isEmpty());

    // Nor does an operator without communications of the layout.
    dm_->tblOper->Locate(QStringLiteral("NR_REGS_OPER"), QStringLiteral("000002"));
    // Moving operator 000002's communications to an older layout leaves it no date to offer, so
    // its date combo stays empty.
    db_.Execute("UPDATE TB_COMUNICADO SET VERSAO_KVD = '2.0.0' WHERE NR_REGS_OPER = '000002'");
    TfrmImprimeReajuste outro;
    outro.FormShow(&outro);
    EXPECT_EQ(outro.dblComboPeriodo->count(), 0);
    dialogs.Expect(QStringLiteral("Comunicado não preenchido"), IDOK);
    outro.btnPreview->click();
    EXPECT_TRUE(saida_.chamadas.isEmpty());
    EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST_F(ImprimeReajuste, RowsComeInTheOrderOfTheLayout)
{
    // Plan B's registration sorts first.
    db_.Execute("UPDATE TB_PLANO_REAJUSTE SET NR_REG_PLANO = '050' WHERE SEQ_PLANO = 2 AND NR_REGS_OPER = ?",
                {kOper});
    TfrmImprimeReajuste f;
    // Each case pairs a layout index with the contract order it must give. With plan 2's
    // registration set to '050', layout 0 (by plan) puts C-2 first, while layout 1 (by contract)
    // keeps C-1 first.
    const std::pair<int, QStringList> casos[] = {{0, {"C-2", "C-1"}}, {1, {"C-1", "C-2"}}};
    for (const auto& [opcao, contratos] : casos) {
        f.SetItemIndex(opcao);
        // The query is opened directly, without FormShow, on sequence 1 of 31 January 2004.
        f.AbreQueryReajuste(kOper, 1, Data(2004, 1, 31));
        EXPECT_EQ(Contratos(f.qryReajContr), contratos) << opcao;
    }
}

// In each layout, with the rows in many plans or all in one, the join is read
// without sorting it: the rows come in the order the whole join sorted gives
// them on a database without the orders' indexes. By plan: plans without
// registration first, plans sharing one by their key. By contract: no contract
// before empty ones, text by its bytes, and one contract and number in several
// plans by plan, whatever order the rows were stored in. The general layout
// keeps the database's order, which the indexes do not change.
TEST_F(ImprimeReajuste, EveryLayoutGivesTheRowsInTheJoinsOwnOrderWithoutSortingThem)
{
    // Plan 3 has no registration, plan 4 has '100' and plan 5 has an empty one, so layout 0 meets
    // NULL, empty and distinct values.
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (3, ?, 'Plano C', NULL), (4, ?, 'Plano D', '100'), "
                "(5, ?, 'Plano E', '')",
                {kOper, kOper, kOper});
    struct Linha {
        int plano, reajuste;
        QVariant contrato;
    };
    // The rows mix NULL and empty contracts, "a" and "A", "A " with a trailing space, "10" and "9"
    // (text order puts "10" first), a non-ASCII "Ç", and "C-2" in several plans. They are listed
    // in no key order.
    const std::vector<Linha> linhas = {
        {5, 3, "C-2"}, {3, 7, "a"},  {3, 5, "A"},      {4, 2, "C-2"}, {4, 1, QVariant()}, {5, 4, ""},
        {2, 9, "10"},  {1, 8, "9"},  {3, 2, "C-2"},    {4, 9, "Ç"},   {2, 3, "A "},        {5, 1, QVariant()},
        {1, 3, "C-2"}, {4, 3, "C-2"}, {2, 2, "C-1"},   {5, 2, "C-2"}, {3, 3, "C-2"},       {1, 2, "10"}};
    const char* ordens[] = {"ORDER BY P.NR_REG_PLANO, P.SEQ_PLANO, R.SEQ_REAJUSTE",
                            "ORDER BY R.NR_CONTRATO, R.SEQ_REAJUSTE", ""};
    // Each of the three layouts runs once with the rows spread over plans and once with all of
    // them in plan 2.
    const std::pair<int, bool> casos[] = {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}, {2, true}};
    for (const auto& [ordem, umPlano] : casos) {
        const std::string caso = "order " + std::to_string(ordem) + (umPlano ? ", one plan" : ", many plans");
        // Clears the previous case's sequence-1 rows so that each case starts from the same table.
        db_.Execute("DELETE FROM TB_REAJUSTE WHERE NR_REGS_OPER = ? AND SEQ_COMUNICADO = 1", {kOper});
        int reajuste = 0;
        // In the one-plan cases every row goes to plan 2, with SEQ_REAJUSTE counting down from 19
        // for the first row to 2 for the eighteenth, so the storage order is the reverse of the
        // key order.
        for (const Linha& l : linhas)
            db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                        "SEQ_REAJUSTE, NR_CONTRATO) VALUES (?, '2004-01-31', 1, ?, ?, ?)",
                        {kOper, umPlano ? 2 : l.plano, umPlano ? 20 - ++reajuste : l.reajuste, l.contrato});
        // As a database written before the indexes sorts the whole join.
        db_.Execute("DROP INDEX IX_PLANO_REGISTRO");
        db_.Execute("DROP INDEX IX_REAJUSTE_CONTRATO");
        QStringList inteira;
        {
            // The reference statement lives in its own block, so it is finished before the
            // structure update below runs.
            TStatement ordenada(*dm_->adoconKWS,
                                QStringLiteral("SELECT R.NR_CONTRATO, R.SEQ_PLANO, R.SEQ_REAJUSTE "
                                               "FROM TB_PLANO_REAJUSTE P, TB_REAJUSTE R WHERE P.SEQ_PLANO = "
                                               "R.SEQ_PLANO AND P.NR_REGS_OPER = R.NR_REGS_OPER AND "
                                               "R.NR_REGS_OPER = ? AND R.DT_INIC_VIGN = '2004-01-31' AND "
                                               "R.SEQ_COMUNICADO = 1 ") +
                                    QLatin1String(ordens[ordem]));
            // Only the operator is bound here; the date and the sequence are literals in the
            // statement's text.
            ordenada.Bind(QVariantList{kOper});
            while (ordenada.Step())
                inteira << ordenada.Text(0) + u'|' + ordenada.Text(1) + u'|' + ordenada.Text(2);
        }
        // All eighteen stored rows must come out of the join, so the comparison below covers each
        // of them.
        ASSERT_EQ(inteira.size(), int(linhas.size())) << caso;
        // Runs the data module's structure update after the reference read, so the window's query
        // runs on the structure the application sets up.
        dm_->AtualizaEstruturaBanco();

        TfrmImprimeReajuste f;
        f.SetItemIndex(ordem);
        f.AbreQueryReajuste(kOper, 1, Data(2004, 1, 31));
        QStringList lidas;
        TQuery* q = f.qryReajContr;
        for (q->First(); !q->Eof(); q->Next())
            lidas << q->FieldByName(QStringLiteral("NR_CONTRATO")).AsString() + u'|' +
                         q->FieldByName(QStringLiteral("SEQ_PLANO")).AsString() + u'|' +
                         q->FieldByName(QStringLiteral("SEQ_REAJUSTE")).AsString();
        EXPECT_EQ(lidas, inteira) << caso;

        // SQLite's EXPLAIN QUERY PLAN returns one row per step, with the step's description in
        // column 3. A "USE TEMP B-TREE" step means the query sorted, which must not happen in any
        // layout.
        TStatement plano(*dm_->adoconKWS, "EXPLAIN QUERY PLAN " + q->SQLText());
        // The window's query takes the operator, the date as text and the sequence, bound in that
        // order.
        plano.Bind(QVariantList{kOper, QStringLiteral("2004-01-31"), 1});
        QStringList passos;
        while (plano.Step())
            passos << plano.Text(3);
        const QString feitos = passos.join(u'|');
        EXPECT_FALSE(feitos.contains(QLatin1String("TEMP B-TREE"))) << caso << ": " << feitos.toStdString();
    }
}

TEST_F(ImprimeReajuste, PlansSharingARegistrationPrintOneGroupEach)
{
    // Both plans get the same registration, and a third contract, C-3, goes into plan 1.
    db_.Execute("UPDATE TB_PLANO_REAJUSTE SET NR_REG_PLANO = '999999999' WHERE NR_REGS_OPER = ?", {kOper});
    db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                "NR_CONTRATO, LG_INT_FRANQ_COPART) VALUES (?, '2004-01-31', 1, 1, 3, 'C-3', 'N')",
                {kOper});
    TfrmImprimeReajuste f;
    f.FormShow(&f);
    f.cbSequencia->setCurrentIndex(0);
    f.btnPreview->click();
    // Each plan prints as its own group, both showing the formatted registration. Contracts then
    // follow the plan key, so plan 1's C-1 and C-3 come before plan 2's C-2.
    EXPECT_EQ(saida_.Textos("qrgNM_PLANO"), (QStringList{"Plano A", "Plano B"}));
    EXPECT_EQ(saida_.Textos("qrgNR_REG_PLANO"), (QStringList{"999.999/99-9", "999.999/99-9"}));
    EXPECT_EQ(saida_.Textos("qrdNR_CONTRATO"), (QStringList{"C-1", "C-3", "C-2"}));
}

TEST_F(ImprimeReajuste, WhileShownItsChoiceOrdersTheDataModulesJoin)
{
    // Held in a unique_ptr so the window can be destroyed at a chosen point and its effect on the
    // data module checked.
    auto f = std::make_unique<TfrmImprimeReajuste>();
    f->Show();
    // While the window is shown, its layout choice is passed on to the data module; -1 is what the
    // module reports once the window is hidden or destroyed.
    EXPECT_EQ(dm_->OrdemImpressao(), 0);
    f->SetItemIndex(1);
    EXPECT_EQ(dm_->OrdemImpressao(), 1);
    // A join that the data module opens by itself also follows the choice, here sorting by
    // contract.
    dm_->AbreReajustesComunicado(kOper, Data(2004, 1, 31), 1);
    EXPECT_TRUE(dm_->qryReajContr->SQLText().contains("ORDER BY R.NR_CONTRATO,R.SEQ_REAJUSTE"));
    // Hiding clears the choice, and showing the window again restores its current one.
    f->hide();
    EXPECT_EQ(dm_->OrdemImpressao(), -1);
    f->Show();
    EXPECT_EQ(dm_->OrdemImpressao(), 1);
    // Destroying the window clears the choice, just as hiding does.
    f.reset();
    EXPECT_EQ(dm_->OrdemImpressao(), -1);
}

// Through the window the rows are read forward, as the pages are laid out: each
// layout prints the same pages from the window's rows opened again, and the
// communication's queries are closed once the preview is.
TEST_F(ImprimeReajuste, EachLayoutReadsItsRowsOnceAndClosesThemWithThePreview)
{
    // Flattens the pages into name=lines entries. The sys_DataHora item is left out because it
    // holds the print time, which can differ between two runs.
    auto textos = [](const std::vector<TReportPage>& paginas) {
        QStringList t;
        for (const TReportPage& p : paginas)
            for (const TReportItem& i : p.items)
                if (i.name != QLatin1String("sys_DataHora"))
                    t << i.name + u'=' + i.lines.join(u'|');
        return t;
    };
    for (int opcao : {0, 1, 2}) {
        SCOPED_TRACE(opcao);
        TfrmImprimeReajuste f;
        f.FormShow(&f);
        f.cbSequencia->setCurrentIndex(0);
        f.SetItemIndex(opcao);
        f.btnPreview->click();
        const QStringList lidas = textos(saida_.paginas);
        ASSERT_FALSE(lidas.isEmpty());
        // The window's query is closed once the preview has run.
        EXPECT_FALSE(f.qryReajContr->Active());

        // Reopening the rows and building the report by hand must give the same pages as the
        // button did.
        f.AbreQueryReajuste(kOper, 1, Data(2004, 1, 31));
        // CriaRelatorio hands back a report that the caller owns, hence the unique_ptr.
        std::unique_ptr<TRelConferenciaReajuste> relatorio(f.CriaRelatorio(opcao));
        relatorio->Preview();
        EXPECT_EQ(lidas, textos(saida_.paginas));
    }
}

// The report reads the print window's own communication and rows: a page that
// opens another communication on the data module's datasets after the report
// was made (the contract page here) changes nothing it prints.
TEST_F(ImprimeReajuste, AReportReadsItsOwnRowsWhateverAPageOpensAfterIt)
{
    TfrmImprimeReajuste f;
    f.FormShow(&f);
    f.cbSequencia->setCurrentIndex(0);
    f.btnPreview->click();
    const QStringList contratos = saida_.Textos("qrdNR_CONTRATO");
    ASSERT_EQ(contratos, (QStringList{"C-1", "C-2"}));

    // The report is built on the window's rows before the data module opens sequence 2, whose join
    // holds a single row.
    f.AbreQueryReajuste(kOper, 1, Data(2004, 1, 31));
    std::unique_ptr<TRelConferenciaReajuste> relatorio(f.CriaRelatorio(0));
    dm_->AbreReajustesComunicado(kOper, Data(2004, 1, 31), 2);
    ASSERT_EQ(dm_->qryReajContr->RecordCount(), 1);
    relatorio->Preview();
    EXPECT_EQ(saida_.Textos("qrdNR_CONTRATO"), contratos);
    EXPECT_EQ(saida_.Textos("qrlsequencia"), QStringList{"1"});
}
