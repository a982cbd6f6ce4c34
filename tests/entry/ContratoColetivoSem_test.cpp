// The no-adjustment page: years, the contract list in memory, and its saving.
#include "entry/ContratoColetivoSem.h"

#include "controls/NumEdit.h"
#include "entry/DadosSemReajuste.h"
#include "grid/ExtGrid.h"
#include "tests/entry/ComunicadosDeTeste.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <deque>

namespace {

using comunicados_teste::kOper;
using Col = TfraContratoColetivoSem::Coluna;

// What the contract window would give back.
struct Dados {
    // The plan's sequence number: 0 when the window is opened for a new contract.
    int plano;
    QString nome;
    QString registro;
    QString contrato;
    // Modality code as stored in IN_PATR: 2 is shown as "Com patrocinador" and 3 as "Sem
    // patrocinador".
    int patrocinio;
    int beneficiarios;
};

// Adds the no-adjustment page to the shared seed data. The operator row is positioned in tblOper,
// and the page is shown. The page's contract window call is replaced by a lambda that records what
// the page passes in and answers from the respostas_ queue. Years are inserted per test with Ano
// before CarregaQuadro loads the page.
class ContratoColetivoSem : public comunicados_teste::ComunicadosDeTeste {
protected:
    void SetUp() override
    {
        ComunicadosDeTeste::SetUp();
        dm_->tblOper->Open();
        // Leaves tblOper on the seeded operator; the assert ends SetUp at once if that row is
        // missing.
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
        fra_ = std::make_unique<TfraContratoColetivoSem>();
        // Shown, so that its buttons take clicks as a user gives them.
        fra_->resize(800, 500);
        fra_->show();
        // Waits until the page is exposed so that mouse clicks reach its buttons.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fra_.get()));
        fra_->ExecutaDados = [this](int& plano, QString& nome, QString& contrato, int& patr, int& benef,
                                    QString& registro) {
            // Recorded before answering, so a test can check what the page offered, even when the
            // call is then refused.
            recebidos_.push_back({plano, nome, registro, contrato, patr, benef});
            // An empty queue answers false, as a cancelled window would, and leaves every output
            // untouched.
            if (respostas_.empty())
                return false;
            const Dados d = respostas_.front();
            respostas_.pop_front();
            // The front answer overwrites every output argument and is consumed, so queued answers
            // are used in order.
            plano = d.plano;
            nome = d.nome;
            registro = d.registro;
            contrato = d.contrato;
            patr = d.patrocinio;
            benef = d.beneficiarios;
            return true;
        };
    }
    void TearDown() override
    {
        // The page goes first, before the base fixture resets program state and drops the data
        // module.
        fra_.reset();
        ComunicadosDeTeste::TearDown();
    }

    void Ano(const char* data, int transmitido, const QString& oper = kOper)
    {
        // Columns in table order: operator, first day of the year, transmitted flag.
        db_.Execute("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES (?, ?, ?)", {oper, data, transmitido});
    }
    // A click on the page's button of that name, which must be there to click.
    void Clica(const char* nome)
    {
        // Looks the button up by object name.
        auto* botao = fra_->findChild<QAbstractButton*>(QString::fromLatin1(nome));
        ASSERT_NE(botao, nullptr) << nome;
        // A hidden or disabled button fails the test here instead of letting the click be silently
        // ignored.
        ASSERT_TRUE(botao->isVisible() && botao->isEnabled()) << nome;
        QTest::mouseClick(botao, Qt::LeftButton);
    }
    // The answer is queued first because clicking add calls ExecutaDados, which pops it.
    void Adiciona(const Dados& d)
    {
        respostas_.push_back(d);
        Clica("btnAdicionaContrato");
    }
    // Reads every stored row of every year and operator, ordered by plan then contract; dates come
    // back as dd/mm/yyyy.
    QStringList Gravados()
    {
        return Linhas("SELECT SEQ_PLANO, NR_CONTRATO, IN_PATR, NR_BENE, DT_INIC_VIGN FROM TB_SEM_REAJUSTE "
                      "ORDER BY SEQ_PLANO, NR_CONTRATO");
    }
    // Cells takes the column first and the row second; row 0 holds the headers and data starts at
    // row 1.
    QString Celula(int c, int r) const { return fra_->stgContrato->Cells(c, r); }

    // planoA1 and planoB1 share contract number C-1 under different plans; planoA2 is the one
    // without a sponsor (code 3).
    const Dados planoA1{1, "Plano A", "100", "C-1", 2, 10};
    const Dados planoA2{1, "Plano A", "100", "C-2", 3, 20};
    const Dados planoB1{2, "Plano B", "200", "C-1", 2, 30};

    std::unique_ptr<TfraContratoColetivoSem> fra_;
    std::deque<Dados> respostas_;
    std::vector<Dados> recebidos_;
};

// With no years stored, the only possible step is to include one, and 2001 is the year offered.
TEST_F(ContratoColetivoSem, EmptyDatabaseOffersTheYear2001ThroughTheIncludeButton)
{
    fra_->CarregaQuadro();
    EXPECT_EQ(fra_->cbxPeriodo->count(), 0);
    // Nothing to choose or reopen, but the first year can be added.
    EXPECT_FALSE(fra_->cbxPeriodo->isEnabled());
    EXPECT_FALSE(fra_->btnEditaPeriodo->isEnabled());
    EXPECT_FALSE(fra_->btnAdicionaContrato->isEnabled());
    ASSERT_TRUE(fra_->btnIncluiPeriodo->isEnabled());
    ASSERT_TRUE(fra_->btnIncluiPeriodo->isVisibleTo(fra_.get()));

    ScriptedDialogs boxes;
    boxes.Expect("Confirma a inclusão do ano de 2001 ?", mrNo);
    QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    // Answering no writes nothing.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_COMUNICADO_SEM_REAJUSTE"), 0);

    boxes.Expect("Confirma a inclusão do ano de 2001 ?", mrYes);
    QTest::mouseClick(fra_->btnIncluiPeriodo, Qt::LeftButton);
    // The new year is stored for the current operator as not transmitted; the flag reads back as
    // "False".
    EXPECT_EQ(Linhas("SELECT NR_REGS_OPER, DT_INIC_VIGN, IN_TRANSMITIDO FROM TB_COMUNICADO_SEM_REAJUSTE"),
              QStringList{kOper + "|01/01/2001|False"});
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "2001");
    EXPECT_EQ(DataSemReajuste, Data(2001, 1, 1));
    EXPECT_TRUE(fra_->gbxPeriodo->isEnabled());
    EXPECT_TRUE(fra_->cbxPeriodo->isEnabled());
    EXPECT_TRUE(fra_->btnAdicionaContrato->isEnabled());
    EXPECT_FALSE(fra_->btnEditaPeriodo->isEnabled());
    EXPECT_EQ(boxes.Pending(), 0u);
}

// The current operator has 2007, still open, and another operator has 2009, already transmitted.
TEST_F(ContratoColetivoSem, NextYearFollowsTheLatestOfAnyOperatorAndSavesTheListFirst)
{
    Ano("2007-01-01", 0);
    Ano("2009-01-01", 1, "000002");
    fra_->CarregaQuadro();
    // The operator's own latest year is the one shown and worked on.
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "2007");
    EXPECT_EQ(DataSemReajuste, Data(2007, 1, 1));
    Adiciona(planoA1);

    ScriptedDialogs boxes;
    // The year offered is 2010, one after 2009, which belongs to the other operator; the open 2007
    // list is saved before the page moves to the new year.
    boxes.Expect("Confirma a inclusão do ano de 2010 ?", mrYes);
    Clica("btnIncluiPeriodo");
    EXPECT_EQ(Gravados(), QStringList{"1|C-1|2|10|01/01/2007"});
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "2010");
    // The new year starts with an empty grid.
    EXPECT_TRUE(Celula(Col::colPlano, 1).isEmpty());
}

TEST_F(ContratoColetivoSem, DuplicatesAreRefusedOnlyWithinTheSamePlan)
{
    Ano("2007-01-01", 0);
    fra_->CarregaQuadro();
    Adiciona(planoA1);
    // The same number under plan 2 is accepted, so a duplicate is judged by plan and number
    // together.
    Adiciona(planoB1);  // the same number under another plan
    ScriptedDialogs boxes;
    // "\r" separates the two lines of the message.
    boxes.Expect("Contrato C-1 pertencente ao plano Plano A\rjá cadastrado neste comunicado!", mrOk);
    Adiciona(planoA1);
    EXPECT_EQ(boxes.Pending(), 0u);
    // Plan A renamed in the contract window since its row was shown.
    boxes.Expect("Contrato C-1 pertencente ao plano Plano A2\rjá cadastrado neste comunicado!", mrOk);
    // Plan sequence 1 under a new name is still refused, and the message uses the name the window
    // returned; the rows already shown keep "Plano A".
    Adiciona({1, "Plano A2", "100", "C-1", 3, 4});
    EXPECT_EQ(boxes.Pending(), 0u);

    EXPECT_EQ(Celula(Col::colPlano, 1), "Plano A");
    EXPECT_EQ(Celula(Col::colPlano, 2), "Plano B");
    EXPECT_TRUE(Celula(Col::colPlano, 3).isEmpty());
    EXPECT_EQ(Celula(Col::colModalidade, 1), "Com patrocinador");
    // Beneficiary counts are right-aligned in nine characters: seven spaces and "30".
    EXPECT_EQ(Celula(Col::colBeneficiarios, 2), "       30");
    // Row 2 holds plan B, so its plan sequence is 2.
    EXPECT_EQ(fra_->SeqPlanoLinha(2), 2);
    // The window opens empty for a new contract.
    EXPECT_EQ(recebidos_.front().plano, 0);
    EXPECT_TRUE(recebidos_.front().contrato.isEmpty());
}

TEST_F(ContratoColetivoSem, DeletingTheSecondOfThreeStoresTheOthersWithTheirPlans)
{
    Ano("2007-01-01", 0);
    fra_->CarregaQuadro();
    Adiciona(planoA1);
    Adiciona(planoA2);
    Adiciona(planoB1);
    // Row 2 holds C-2, the middle of the three contracts.
    fra_->stgContrato->SetRow(2);
    ScriptedDialogs boxes;
    boxes.Expect("Confirma exclusão da apólice/contrato C-2 do comunicado ?", mrNo);
    Clica("btnExcluiContrato");
    // Answering no keeps the row.
    EXPECT_EQ(Celula(Col::colContrato, 2), "C-2");
    boxes.Expect("Confirma exclusão da apólice/contrato C-2 do comunicado ?", mrYes);
    Clica("btnExcluiContrato");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_SEM_REAJUSTE"), 0);  // only the save writes

    fra_->GravaQuadro();
    // Saving after the deletion stores the two remaining contracts, each under its own plan.
    EXPECT_EQ(Gravados(), (QStringList{"1|C-1|2|10|01/01/2007", "2|C-1|2|30|01/01/2007"}));
}

TEST_F(ContratoColetivoSem, TheInsertKeyPutsNoEmptyRowAmongTheContracts)
{
    Ano("2007-01-01", 0);
    fra_->CarregaQuadro();
    Adiciona(planoA1);
    Adiciona(planoB1);
    fra_->stgContrato->SetRow(2);
    // The Insert key on the grid must not open a blank row: row 2 still holds plan B's C-1.
    QTest::keyClick(fra_->stgContrato, Qt::Key_Insert);
    EXPECT_EQ(Celula(Col::colContrato, 2), "C-1");
    EXPECT_EQ(fra_->SeqPlanoLinha(2), 2);
    fra_->GravaQuadro();
    // Only the two real contracts are stored.
    EXPECT_EQ(Gravados().size(), 2);
}

TEST_F(ContratoColetivoSem, WithoutSponsorIsStoredAsThreeAndShownAgain)
{
    Ano("2007-01-01", 0);
    fra_->CarregaQuadro();
    Adiciona(planoA2);
    fra_->GravaQuadro();
    // The fields read back as plan, contract, sponsor code, beneficiaries and year.
    EXPECT_EQ(Gravados(), QStringList{"1|C-2|3|20|01/01/2007"});

    fra_->CarregaQuadro();
    EXPECT_EQ(Celula(Col::colPlano, 1), "Plano A");
    EXPECT_EQ(Celula(Col::colRegistro, 1), "100");
    EXPECT_EQ(Celula(Col::colModalidade, 1), "Sem patrocinador");
    EXPECT_EQ(Celula(Col::colContrato, 1), "C-2");
    EXPECT_EQ(Celula(Col::colBeneficiarios, 1), "       20");
    EXPECT_EQ(fra_->SeqPlanoLinha(1), 1);

    // Editing hands the row to the window and takes its answer back.
    respostas_.push_back(planoB1);
    fra_->stgContrato->SetRow(1);
    Clica("btnEditaContrato");
    // Editing passes the row's stored values to the window; the answer then replaces the whole row
    // with plan B's C-1.
    const Dados& dado = recebidos_.back();
    EXPECT_EQ(dado.plano, 1);
    EXPECT_EQ(dado.patrocinio, 3);
    EXPECT_EQ(dado.beneficiarios, 20);
    EXPECT_EQ(dado.registro, "100");
    fra_->GravaQuadro();
    EXPECT_EQ(Gravados(), QStringList{"2|C-1|2|30|01/01/2007"});
}

TEST_F(ContratoColetivoSem, UnchangedListStaysAndAnEmptiedListIsWritten)
{
    Ano("2007-01-01", 0);
    Ano("2008-01-01", 0);
    // Values in table order: contract, plan, operator, year, beneficiaries, sponsor code. X-9 is
    // inserted before X-1 but is shown after it, because the grid is sorted by contract.
    db_.Execute("INSERT INTO TB_SEM_REAJUSTE VALUES ('X-9', 2, ?, '2007-01-01', 5, 2), "
                "('X-1', 1, ?, '2007-01-01', 7, 3), ('Y-1', 1, ?, '2008-01-01', 1, 3)",
                {kOper, kOper, kOper});
    DataSemReajuste = Data(2007, 1, 1);
    fra_->CarregaQuadro();
    EXPECT_EQ(Celula(Col::colContrato, 1), "X-1");
    EXPECT_EQ(Celula(Col::colContrato, 2), "X-9");
    const QStringList antes = Gravados();
    fra_->GravaQuadro();
    // Saving an unchanged list leaves the stored rows exactly as they were.
    EXPECT_EQ(Gravados(), antes);

    ScriptedDialogs boxes;
    // ExpectAny answers yes to each of the two confirmations, whatever their text.
    boxes.ExpectAny(mrYes).ExpectAny(mrYes);
    fra_->stgContrato->SetRow(1);
    // After the first deletion the other contract moves up to row 1, so two clicks on row 1 empty
    // the list.
    Clica("btnExcluiContrato");
    Clica("btnExcluiContrato");
    fra_->GravaQuadro();
    // The other year keeps its row.
    EXPECT_EQ(Gravados(), QStringList{"1|Y-1|3|1|01/01/2008"});
}

TEST_F(ContratoColetivoSem, TransmittedYearOpensOnlyThroughTheEditButton)
{
    // A transmitted year loads read-only; it can only be opened through the edit button.
    Ano("2007-01-01", 1);
    fra_->CarregaQuadro();
    EXPECT_FALSE(fra_->Editavel());
    EXPECT_TRUE(fra_->btnEditaPeriodo->isEnabled());
    EXPECT_FALSE(fra_->btnAdicionaContrato->isEnabled());

    Clica("btnEditaPeriodo");
    EXPECT_TRUE(fra_->EditandoAno());
    EXPECT_TRUE(fra_->btnAdicionaContrato->isEnabled());
    EXPECT_TRUE(fra_->btnDesfaz->isEnabled());
    Adiciona(planoA1);
    fra_->GravaQuadro();
    EXPECT_FALSE(fra_->EditandoAno());
    // Saving an edited transmitted year clears its transmitted flag and ends the editing.
    EXPECT_EQ(Conta("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO_SEM_REAJUSTE"), 0);
    EXPECT_EQ(Gravados(), QStringList{"1|C-1|2|10|01/01/2007"});

    // Undo reloads the stored list and ends the editing of the year.
    Adiciona(planoB1);
    Clica("btnDesfaz");
    EXPECT_TRUE(Celula(Col::colPlano, 2).isEmpty());
    EXPECT_FALSE(fra_->EditandoAno());
}

TEST_F(ContratoColetivoSem, ChoosingAnotherYearSavesTheCurrentOneFirst)
{
    Ano("2007-01-01", 0);
    Ano("2008-01-01", 1);
    DataSemReajuste = Data(2007, 1, 1);
    fra_->CarregaQuadro();
    Adiciona(planoA1);
    // Index 1 is 2008, so the years are listed from oldest to newest; the change handler is called
    // directly with the combo as sender.
    fra_->cbxPeriodo->setCurrentIndex(1);
    fra_->cbxPeriodoChange(fra_->cbxPeriodo);
    EXPECT_EQ(Gravados(), QStringList{"1|C-1|2|10|01/01/2007"});
    EXPECT_EQ(DataSemReajuste, Data(2008, 1, 1));
    EXPECT_EQ(fra_->cbxPeriodo->currentText(), "2008");
    // 2008 is transmitted, so it loads read-only and with its own empty list.
    EXPECT_FALSE(fra_->Editavel());
    EXPECT_TRUE(Celula(Col::colPlano, 1).isEmpty());
}

TEST_F(ContratoColetivoSem, FailedSaveRollsBackAndKeepsTheGrid)
{
    Ano("2007-01-01", 0);
    db_.Execute("INSERT INTO TB_SEM_REAJUSTE VALUES ('X-1', 1, ?, '2007-01-01', 7, 3)", {kOper});
    DataSemReajuste = Data(2007, 1, 1);
    fra_->CarregaQuadro();
    Adiciona(planoB1);
    // The trigger refuses only the insert of C-1, so the save fails partway.
    db_.Execute("CREATE TRIGGER recusa BEFORE INSERT ON TB_SEM_REAJUSTE WHEN NEW.NR_CONTRATO = 'C-1' "
                "BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    ScriptedDialogs boxes;
    boxes.Expect("Operação não realizada!", mrOk);
    fra_->GravaQuadro();
    EXPECT_EQ(boxes.Shown().back().text, "Operação não realizada!");
    // The stored X-1 row survives, so whatever the save did before the refused insert was undone.
    EXPECT_EQ(Gravados(), QStringList{"1|X-1|3|7|01/01/2007"});
    // The grid keeps the unsaved C-1 so the user does not lose it.
    EXPECT_EQ(Celula(Col::colContrato, 2), "C-1");
}

// The user's road through the page and the contract window: a row is chosen
// with the mouse, the window answers keys and clicks, the save is read back.
class ContratoColetivoSemJanela : public ContratoColetivoSem {
protected:
    // ExecutaDados is cleared so that the real contract window opens. Contracts K-1 and K-2 are
    // registered for plan 1 and K-1 for plan 2; the stored 2007 list holds K-1 (5 beneficiaries,
    // code 2) and K-2 (7, code 3).
    void SetUp() override
    {
        ContratoColetivoSem::SetUp();
        fra_->ExecutaDados = nullptr;
        db_.Execute("INSERT INTO TB_CONTRATO_REAJUSTE VALUES (1, ?, 'K-1'), (1, ?, 'K-2'), (2, ?, 'K-1')",
                    {kOper, kOper, kOper});
        Ano("2007-01-01", 0);
        db_.Execute("INSERT INTO TB_SEM_REAJUSTE VALUES ('K-1', 1, ?, '2007-01-01', 5, 2), "
                    "('K-2', 1, ?, '2007-01-01', 7, 3)",
                    {kOper, kOper});
        DataSemReajuste = Data(2007, 1, 1);
        fra_->resize(800, 500);
        fra_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fra_.get()));
        fra_->CarregaQuadro();
        // Rows are in contract order, so K-2 is row 2.
        ASSERT_EQ(Celula(Col::colContrato, 2), "K-2");
    }
    void ClicaLinha(int linha)
    {
        // Clicks the centre of the contract cell so that the row is chosen with the mouse; the
        // assert checks that the grid's current row really moved.
        const QRect celula = fra_->stgContrato->CellRect(Col::colContrato, linha);
        QTest::mouseClick(fra_->stgContrato->viewport(), Qt::LeftButton, {}, celula.center());
        ASSERT_EQ(fra_->stgContrato->Row(), linha);
    }
};

TEST_F(ContratoColetivoSemJanela, EditingARowIntoAnotherRowsContractIsRefused)
{
    ClicaLinha(2);
    ScriptedDialogs boxes;
    boxes.Expect("Contrato K-1 pertencente ao plano Plano A\rjá cadastrado neste comunicado!", mrOk);
    // The script runs inside the contract window once it opens; Up moves the contract from K-2 to
    // K-1, which row 1 already holds under Plan A.
    comunicados_teste::QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        EXPECT_EQ(w.dblContrato->currentText(), "K-2");
        w.dblContrato->setFocus();
        QTest::keyClick(w.dblContrato, Qt::Key_Up);
        EXPECT_EQ(w.dblContrato->currentText(), "K-1");
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
    });
    QTest::mouseClick(fra_->btnEditaContrato, Qt::LeftButton);
    EXPECT_EQ(boxes.Pending(), 0u);
    // The refused edit leaves the row as it was, and the save below stores the list unchanged.
    EXPECT_EQ(Celula(Col::colContrato, 2), "K-2");
    fra_->GravaQuadro();
    EXPECT_EQ(Gravados(), (QStringList{"1|K-1|2|5|01/01/2007", "1|K-2|3|7|01/01/2007"}));
}

TEST_F(ContratoColetivoSemJanela, EditingARowKeepsItsOwnContractAndTakesTheTypedValues)
{
    ClicaLinha(2);
    comunicados_teste::QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        // Row 2 has code 3, so the window opens on "without sponsor".
        EXPECT_TRUE(w.rbSemPatrocinio->isChecked());
        QTest::mouseClick(w.rbComPatrocinio, Qt::LeftButton);
        w.cedNumBenef->setFocus();
        // Ctrl+A selects the current 7 so that the typed digits replace it rather than append to
        // it.
        QTest::keyClick(w.cedNumBenef, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.cedNumBenef, "12345678");
        QTest::mouseClick(w.btnConfirma, Qt::LeftButton);
    });
    QTest::mouseClick(fra_->btnEditaContrato, Qt::LeftButton);
    EXPECT_EQ(Celula(Col::colContrato, 2), "K-2");
    EXPECT_EQ(Celula(Col::colModalidade, 2), "Com patrocinador");
    fra_->GravaQuadro();
    // The row keeps K-2 but now stores code 2 and 12345678 beneficiaries.
    EXPECT_EQ(Gravados(), (QStringList{"1|K-1|2|5|01/01/2007", "1|K-2|2|12345678|01/01/2007"}));
}

TEST_F(ContratoColetivoSemJanela, AContractIsAddedWithTheKeyboardAlone)
{
    ScriptedDialogs boxes;
    comunicados_teste::QuandoAbrir<TfrmDadosSemReajuste>([](TfrmDadosSemReajuste& w) {
        auto foco = [] { return QApplication::focusWidget(); };
        auto tecla = [&](int k, int vezes = 1) {
            for (int i = 0; i < vezes; ++i)
                QTest::keyClick(foco(), Qt::Key(k));
        };
        // The window opens on the plan, the first thing asked.
        EXPECT_EQ(foco(), w.dblPlano);
        // Two Downs reach Plano B, and three Tabs then reach the contract list, which offers plan
        // 2's only contract, K-1.
        tecla(Qt::Key_Down, 2);
        EXPECT_EQ(w.dblPlano->currentText(), "Plano B");
        tecla(Qt::Key_Tab, 3);
        EXPECT_EQ(foco(), w.dblContrato);
        tecla(Qt::Key_Down);
        EXPECT_EQ(w.dblContrato->currentText(), "K-1");
        tecla(Qt::Key_Tab, 3);
        EXPECT_EQ(foco(), w.rbComPatrocinio);
        // Space checks the focused "with sponsor" button, and space on the confirm button presses
        // it.
        tecla(Qt::Key_Space);
        tecla(Qt::Key_Tab);
        EXPECT_EQ(foco(), w.cedNumBenef);
        QTest::keyClicks(foco(), "1250");
        tecla(Qt::Key_Tab);
        EXPECT_EQ(foco(), w.btnConfirma);
        tecla(Qt::Key_Space);
    });
    QTest::mouseClick(fra_->btnAdicionaContrato, Qt::LeftButton);
    EXPECT_EQ(Celula(Col::colPlano, 3), "Plano B");
    EXPECT_EQ(Celula(Col::colModalidade, 3), "Com patrocinador");
    // The new row is row 3, and 1250 is right-aligned in nine characters.
    EXPECT_EQ(Celula(Col::colBeneficiarios, 3), "     1250");
    fra_->GravaQuadro();
    EXPECT_EQ(Gravados(), (QStringList{"1|K-1|2|5|01/01/2007", "1|K-2|3|7|01/01/2007", "2|K-1|2|1250|01/01/2007"}));
}

TEST_F(ContratoColetivoSem, GridLayout)
{
    const auto& g = *fra_->stgContrato;
    // Six columns, with headers in columns 1 to 5; column 0 is not checked here.
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.Cells(1, 0), "Plano");
    EXPECT_EQ(g.Cells(2, 0), "Nº Reg. Plano");
    EXPECT_EQ(g.Cells(3, 0), "Modalidade Contratação");
    EXPECT_EQ(g.Cells(4, 0), "Contrato / Apólice");
    EXPECT_EQ(g.Cells(5, 0), "Nº Benef.");
    EXPECT_EQ(g.ColWidths(1), 204);
    EXPECT_EQ(fra_->Titulo(), "Contrato Coletivo Sem Reajuste");
    EXPECT_EQ(fra_->gbxPeriodo->title(), "Ano:");
}

}  // namespace
