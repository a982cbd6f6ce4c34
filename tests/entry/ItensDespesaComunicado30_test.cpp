// The item window of the current layout against a temporary database: the
// rows made for a contract without items, the screen rules in their order,
// the keys each column takes, and what confirming or cancelling leaves in
// TB_ITEM_DESP_REAJUSTE.
#include "entry/ItensDespesaComunicado30.h"

#include "ComunicadosDeTeste.h"
#include "entry/EditaObservacao.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace comunicados_teste;

namespace {

class ItensDespesa30 : public ComunicadosDeTeste {
protected:
    // Each test starts with operator kOper current and the item set open. Plan 2 of communication
    // 1 has no items until a test inserts some.
    void SetUp() override
    {
        ComunicadosDeTeste::SetUp();
        // Four items are part of the total; code 1 never gets a row.
        // A catalogue of our own: only the types below start a new contract.
        db_.Execute("UPDATE TA_TIPO_ITEM_DESP_ASSISTENCIAL SET ID_TOTL_DESP = 0");
        db_.Execute("UPDATE TA_TIPO_ITEM_DESP_ASSISTENCIAL SET ID_TOTL_DESP = 1 WHERE CD_ITEM_DESP_ASST IN (3, 5, 6, 7)");
        db_.Execute("INSERT INTO TA_TIPO_ITEM_DESP_ASSISTENCIAL (CD_ITEM_DESP_ASST, DE_ITEM_DESP_ASST, ID_TOTL_DESP) "
                    "VALUES (1, 'Total', 1)");
        db_.Execute("INSERT INTO RL_TIPO_OPER_ITEM_DESP_ASST VALUES (1, '3', 0)");
        // The rows made for a new contract carry this date.
        DataComunicado = Data(2004, 1, 31);
        // The operator table must be on kOper before the item set is opened and the window shown.
        dm_->tblOper->Open();
        dm_->tblOper->Locate("NR_REGS_OPER", kOper);
        dm_->AbreItensDespesa();
    }
    // The data module's item set, the one the window edits and confirmation posts.
    TClientDataSet& Cds() { return *dm_->cdsItemDespReaj; }
    // Reads only what is stored in the table, not the client set. Fields are joined by '|' and
    // ordered by code, so pending changes never show here.
    QStringList Itens(int plano)
    {
        return Linhas(QString("SELECT CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                              "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO FROM "
                              "TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = %1 ORDER BY CD_ITEM_DESP_ASST")
                          .arg(plano));
    }
    // Opens the contract of plan 2 (no items yet) and runs the script in its window.
    void Abre(std::function<void(TfrmItensDespesaComunicado30&)> script)
    {
        // Proves that the window really opened; a window that never appeared would otherwise pass
        // every check made inside the script.
        bool rodou = false;
        QuandoAbrir<TfrmItensDespesaComunicado30>([&](TfrmItensDespesaComunicado30& w) {
            script(w);
            rodou = true;
            // A window the script leaves open is cancelled, so the modal call returns and the test
            // cannot hang.
            if (w.ModalResult() == mrNone)
                w.btnCancela->click();
        });
        // Plan 2, adjustment 2 of communication 1, the keys that the stored rows in these tests
        // carry.
        MostraItensDespesa(kOper, 2, 2, 1, 9.5);
        EXPECT_TRUE(rodou);
    }
    static int Codigo(TDataSet& ds) { return ds.FieldByName("CD_ITEM_DESP_ASST").AsInteger(); }
    // Asserts that the item exists, so a missing row stops the test instead of editing another
    // row.
    void VaiPara(int codigo) { ASSERT_TRUE(Cds().Locate("CD_ITEM_DESP_ASST", codigo)); }
    // Types into the grid's open editor, or to the grid while none is open.
    static void Digita(TCtlDBGrid& g, const QString& texto)
    {
        // The first key opens the cell's editor, so each following key is sent to that editor
        // rather than to the grid.
        for (QChar c : texto) {
            QWidget* editor = g.indexWidget(g.currentIndex());
            QTest::keyClick(editor ? editor : static_cast<QWidget*>(&g), c.toLatin1());
        }
    }
};

TEST_F(ItensDespesa30, AContractWithoutItemsGetsZeroRowsThatCancellingDrops)
{
    Abre([&](TfrmItensDespesaComunicado30& w) {
        EXPECT_EQ(w.Caption(), "Fator Moderador");
        // The window runs inside a transaction of its own, which cancelling ends.
        EXPECT_TRUE(dm_->adoconKWS->InTransaction());
        QStringList linhas;
        // VL_FRANQUIA_ITEM_ANTES and PC_FRANQUIA_ITEM_APOS are added into one field, so a single 0
        // shows that both start at zero.
        for (Cds().First(); !Cds().Eof(); Cds().Next())
            linhas << QString("%1|%2|%3|%4|%5|%6|%7")
                          .arg(Codigo(Cds()))
                          .arg(Cds().FieldByName("SEQ_PLANO").AsInteger())
                          .arg(Cds().FieldByName("SEQ_REAJUSTE").AsInteger())
                          .arg(Cds().FieldByName("NR_REGS_OPER").AsString())
                          .arg(Cds().FieldByName("VL_FRANQUIA_ITEM_ANTES").AsFloat() +
                               Cds().FieldByName("PC_FRANQUIA_ITEM_APOS").AsFloat())
                          .arg(Cds().FieldByName("DE_ITEM_DESP_ASST").AsString())
                          .arg(Cds().FieldByName("TX_OBSERVACAO").AsString());
        // The catalogue's order; the new-row guard is back on.
        EXPECT_EQ(linhas, QStringList({"6|2|2|" + kOper + "|0|Consultas médicas eletivas|",
                                       "3|2|2|" + kOper + "|0|Exames simples|", "5|2|2|" + kOper + "|0|Internações|",
                                       "7|2|2|" + kOper + "|0|Demais despesas ambulatoriais|"}));
        // Tag is non-zero once the rows have been made.
        EXPECT_NE(Cds().Tag(), 0);
        // Four rows: code 1 is left out even though it counts in the total.
        EXPECT_EQ(w.gdItem->model()->rowCount(), 4);
        EXPECT_EQ(w.gdItem->model()->headerData(4, Qt::Horizontal).toString(), "%  Após");
    });
    // Cancelling stores nothing, closes the transaction and empties the set with no pending
    // changes, so the next window starts clean.
    EXPECT_TRUE(Itens(2).isEmpty());
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_EQ(Cds().ChangeCount(), 0);
    EXPECT_TRUE(Cds().IsEmpty());
}

TEST_F(ItensDespesa30, EverythingEmptyWarnsThatItIsIncompleteAndStillSaves)
{
    ScriptedDialogs dialogos;
    // Answering Ok to the "incomplete" warning lets the save go on.
    dialogos.Expect("estão incompletas", mrOk);
    Abre([&](TfrmItensDespesaComunicado30& w) {
        w.btnConfirma->click();
        EXPECT_EQ(w.ModalResult(), mrOk);
    });
    EXPECT_EQ(Itens(2), QStringList({"3|0|0|0|0|", "5|0|0|0|0|", "6|0|0|0|0|", "7|0|0|0|0|"}));
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
}

TEST_F(ItensDespesa30, ValuesGivenOnceAreCommitted)
{
    ScriptedDialogs dialogos;
    Abre([&](TfrmItensDespesaComunicado30& w) {
        VaiPara(6);
        Cds().Edit();
        Cds().FieldByName("VL_FRANQUIA_ITEM_ANTES").SetAsFloat(10);
        Cds().FieldByName("VL_FRANQUIA_ITEM_APOS").SetAsFloat(12.5);
        Cds().FieldByName("TX_OBSERVACAO").SetAsString("consultas");
        Cds().Post();
        w.btnConfirma->click();
        EXPECT_EQ(w.ModalResult(), mrOk);
    });
    // Only item 6 carries values. 12.5 reads back as "12,5".
    EXPECT_EQ(Itens(2), QStringList({"3|0|0|0|0|", "5|0|0|0|0|", "6|10|12,5|0|0|consultas", "7|0|0|0|0|"}));
}

TEST_F(ItensDespesa30, OnlyTheFirstScreenRuleIsReportedAndTheWindowStays)
{
    // Stored before the rules existed: value and percentage on one item, and
    // another item without its observation.
    const char* item = "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                       "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                       "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) VALUES (?, '2004-01-31', 1, 2, 2, "
                       "?, ?, ?, ?, ?, ?)";
    // Item 6 has both values and percentages, which one rule forbids. Item 7 has values but an
    // empty observation, which a later rule forbids.
    db_.Execute(item, {kOper, 6, 10.0, 12.0, 5.0, 7.0, "x"});
    db_.Execute(item, {kOper, 7, 1.0, 2.0, 0.0, 0.0, ""});
    const QStringList antes = Itens(2);
    ScriptedDialogs dialogos;
    // Only the message of the first failing rule is expected; \r breaks the message's line.
    dialogos.Expect("não podem ser \rpreenchidas ao mesmo tempo", mrOk);
    Abre([&](TfrmItensDespesaComunicado30& w) {
        // The two stored rows are loaded, and no zero rows are made because the contract already
        // has items.
        EXPECT_EQ(Cds().RecordCount(), 2);
        w.btnConfirma->click();
        // A failed rule leaves ModalResult at mrNone, so the window stays open.
        EXPECT_EQ(w.ModalResult(), mrNone);
        EXPECT_EQ(dialogos.Shown().size(), 1u);
        EXPECT_EQ(dialogos.Shown()[0].type, mtWarning);
    });
    // Nothing is written when a rule fails.
    EXPECT_EQ(Itens(2), antes);
}

TEST_F(ItensDespesa30, ScreenRulesInTheirOrder)
{
    struct Caso {
        // va, vd, pa and pd go to VL_ANTES, VL_APOS, PC_ANTES and PC_APOS in that order. mensagem
        // is the start of the message the case must give.
        double va, vd, pa, pd;
        const char* obs;
        const char* mensagem;
    };
    // Each case breaks exactly one rule, so each message also shows that the rules checked before
    // it passed.
    const Caso casos[] = {
        {5, 0, 0, 0, "x", "Valor Apos a Alteração"},
        {0, 5, 0, 0, "x", "Valor Antes da Alteração de Franquia/Co-participação não pode\rser igual a zero"},
        {0, 0, 5, 0, "x", "Percentual Após a Alteração de Franquia/Co-participação\rnão pode"},
        {0, 0, 0, 5, "x", "Percentual Antes da Alteração de Franquia/Co-participação\rnão pode"},
        {0, 0, 0, 0, "x", "Observação só pode ser preenchida"},
        {5, 6, 0, 0, "", "Observação deve ser preenchida"},
    };
    Abre([&](TfrmItensDespesaComunicado30& w) {
        for (const Caso& c : casos) {
            // Straight into the rows, past the posting rules.
            IncorporandoComunicado = "S";
            VaiPara(7);
            Cds().Edit();
            Cds().FieldByName("VL_FRANQUIA_ITEM_ANTES").SetAsFloat(c.va);
            Cds().FieldByName("VL_FRANQUIA_ITEM_APOS").SetAsFloat(c.vd);
            Cds().FieldByName("PC_FRANQUIA_ITEM_ANTES").SetAsFloat(c.pa);
            Cds().FieldByName("PC_FRANQUIA_ITEM_APOS").SetAsFloat(c.pd);
            Cds().FieldByName("TX_OBSERVACAO").SetAsString(c.obs);
            Cds().Post();
            // Back to "N" so that ValidaValoresTela runs its checks on the row just stored.
            IncorporandoComunicado = "N";
            // A fresh dialog script for each case, so each message is matched alone.
            ScriptedDialogs dialogos;
            dialogos.Expect(c.mensagem, mrOk);
            // Streaming the message names the failing case in the test output.
            EXPECT_FALSE(w.ValidaValoresTela()) << c.mensagem;
        }
    });
    // ValidaValoresTela writes nothing, and the window is cancelled at the end.
    EXPECT_TRUE(Itens(2).isEmpty());
}

TEST_F(ItensDespesa30, APostRefusedByTheDataModuleKeepsTheWindowOpen)
{
    ScriptedDialogs dialogos;
    // This is the data module's message; its wording is not the screen rule's wording for the same
    // case.
    dialogos.Expect("Valor Após a Alteração de Franquia/Co-participação não pode\r ser igual a zero", mrOk);
    Abre([&](TfrmItensDespesaComunicado30& w) {
        VaiPara(3);
        Cds().Edit();
        // The row is left in edit with a before value and no after value. Confirming posts it, and
        // the post is refused.
        Cds().FieldByName("VL_FRANQUIA_ITEM_ANTES").SetAsFloat(10);
        w.btnConfirma->click();
        EXPECT_EQ(w.ModalResult(), mrNone);
        // The refused row stays in edit, so what was typed is not lost.
        EXPECT_EQ(Cds().State(), TDataSetState::dsEdit);
    });
    EXPECT_TRUE(Itens(2).isEmpty());
}

TEST_F(ItensDespesa30, KeysHintsEditingAndGreyCellsByColumnAndItem)
{
    Abre([&](TfrmItensDespesaComunicado30& w) {
        TCtlDBGrid& g = *w.gdItem;
        g.setFocus();
        // A doubled comma and the thousands separator are dropped; letters too.
        VaiPara(6);
        // Column 1 is the before value, editable and with a hint.
        g.SetSelectedIndex(1);
        EXPECT_TRUE(g.Options() & dgEditing);
        EXPECT_EQ(g.Hint(), "Deve ser preenchido com o valor anterior a alteração da franquia/co-participação");
        EXPECT_TRUE(g.ShowHint());
        // The dropped keys never reach the editor: "1,,5.a" leaves "1,5".
        Digita(g, "1,,5.a");
        auto* editor = qobject_cast<QLineEdit*>(g.indexWidget(g.currentIndex()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "1,5");
        QTest::keyClick(editor, Qt::Key_Escape);

        // The item column takes nothing.
        g.SetSelectedIndex(0);
        EXPECT_FALSE(g.Options() & dgEditing);
        EXPECT_TRUE(g.Hint().isEmpty());
        EXPECT_FALSE(g.ShowHint());
        QChar k('7');
        // A key that is swallowed comes back as a null character.
        w.gdItemKeyPress(&g, k);
        EXPECT_TRUE(k.isNull());

        // Item 5 takes no percentage and shows it grey.
        VaiPara(5);
        // Column 3 is the before percentage, which item 5 does not take.
        g.SetSelectedIndex(3);
        EXPECT_FALSE(g.Options() & dgEditing);
        for (QChar c : QString("7,a")) {
            QChar key = c;
            w.gdItemKeyPress(&g, key);
            EXPECT_TRUE(key.isNull()) << c.toLatin1();
        }
        TCellFont fonte{QFont(), Qt::black};
        QColor fundo = Qt::white;
        g.GetCellProps(&Cds().FieldByName("PC_FRANQUIA_ITEM_APOS"), fonte, fundo, false);
        EXPECT_EQ(fundo, QColor(0xE2, 0xE2, 0xE2));
        // The text is painted in the background's colour, so the value is hidden.
        EXPECT_EQ(fonte.Color, fundo);
        fundo = Qt::white;
        g.GetCellProps(&Cds().FieldByName("VL_FRANQUIA_ITEM_APOS"), fonte, fundo, false);
        EXPECT_EQ(fundo, QColor(Qt::white));
        // Item 5 still takes values; column 2, the after value, accepts digits.
        g.SetSelectedIndex(2);
        EXPECT_TRUE(g.Options() & dgEditing);
        QChar digito('4');
        w.gdItemKeyPress(&g, digito);
        EXPECT_EQ(digito, QChar('4'));

        // Column 5 is the observation.
        g.SetSelectedIndex(5);
        EXPECT_TRUE(g.Hint().startsWith("Campo de preenchimento obrigatório"));
    });
}

TEST_F(ItensDespesa30, EscOnTheGridClosesTheWindowAndKeepsNothing)
{
    Abre([&](TfrmItensDespesaComunicado30& w) {
        TCtlDBGrid& g = *w.gdItem;
        // The grid has the focus as soon as the window opens.
        ASSERT_EQ(QApplication::focusWidget(), &g);
        // A value typed and its cell left: the row is changed, not yet saved.
        VaiPara(6);
        g.SetSelectedIndex(1);
        Digita(g, "10");
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, &g);
        // Return closes the editor and writes its value into the row. The focus comes back to the
        // grid later, hence the wait.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &g; }, 2000));
        EXPECT_EQ(Cds().FieldByName("VL_FRANQUIA_ITEM_ANTES").AsFloat(), 10);
        // Escape on the grid itself cancels the whole window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(w.ModalResult(), mrCancel);
    });
    // The changed row is dropped along with the transaction.
    EXPECT_TRUE(Itens(2).isEmpty());
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_TRUE(Cds().IsEmpty());
}

TEST_F(ItensDespesa30, TheObservationEditorWritesIntoTheRowThatConfirmationPosts)
{
    ScriptedDialogs dialogos;
    Abre([&](TfrmItensDespesaComunicado30& w) {
        VaiPara(3);
        w.gdItem->SetSelectedIndex(5);
        QuandoAbrir<TfrmEditaObservacao>([&](TfrmEditaObservacao& o) {
            EXPECT_EQ(o.Caption(), "Observação");
            EXPECT_EQ(o.MaxLength(), 150);
            QTest::keyClicks(o.TX_OBSERVACAO, "exames");
            o.btnConfirma->click();
        });
        // The cell's button opens the observation window; its text goes into the current row,
        // which stays in edit.
        w.gdItem->EditButtonClick();
        EXPECT_EQ(Cds().State(), TDataSetState::dsEdit);
        EXPECT_EQ(Cds().FieldByName("TX_OBSERVACAO").AsString(), "exames");
        // Percentages are filled so the rules pass; with everything at zero, an observation alone
        // is refused.
        Cds().FieldByName("PC_FRANQUIA_ITEM_ANTES").SetAsFloat(10);
        Cds().FieldByName("PC_FRANQUIA_ITEM_APOS").SetAsFloat(20);
        w.btnConfirma->click();
        EXPECT_EQ(w.ModalResult(), mrOk);
    });
    EXPECT_EQ(Itens(2), QStringList({"3|0|0|10|20|exames", "5|0|0|0|0|", "6|0|0|0|0|", "7|0|0|0|0|"}));
}

// The observation's "..." button lives in the cell's editor: a second click
// or Enter on the cell reaches it, not only F2 or a double click.
TEST_F(ItensDespesa30, ASecondClickOrEnterOnObservacaoOpensTheCellWithItsButton)
{
    ScriptedDialogs dialogos;
    Abre([&](TfrmItensDespesaComunicado30& w) {
        TCtlDBGrid& g = *w.gdItem;
        ASSERT_EQ(QApplication::focusWidget(), &g);
        auto editor = [&] { return qobject_cast<QLineEdit*>(g.indexWidget(g.currentIndex())); };

        // One click makes the second row's observation current, the next edits it.
        const QPoint celula = g.visualRect(g.model()->index(1, 5)).center();
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, celula);
        EXPECT_EQ(Codigo(Cds()), 3);
        ASSERT_EQ(g.SelectedField()->FieldName(), "TX_OBSERVACAO");
        // The first click only makes the cell current; no editor is open yet.
        EXPECT_EQ(editor(), nullptr);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, celula);
        ASSERT_NE(editor(), nullptr);
        QTest::keyClick(editor(), Qt::Key_Escape);
        // The editor closes after the key is handled, hence the wait. Escape on the editor leaves
        // the window open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
        EXPECT_EQ(w.ModalResult(), mrNone);

        // Return on the grid opens the editor of the current cell.
        QTest::keyClick(&g, Qt::Key_Return);
        ASSERT_NE(editor(), nullptr);
        QToolButton* botao = nullptr;
        // The visible tool button inside the editor is the observation's "..." button.
        for (QToolButton* b : editor()->findChildren<QToolButton*>())
            if (b->isVisible())
                botao = b;
        ASSERT_NE(botao, nullptr);
        QuandoAbrir<TfrmEditaObservacao>([&](TfrmEditaObservacao& o) {
            QTest::keyClicks(o.TX_OBSERVACAO, "exames");
            o.btnConfirma->click();
        });
        QTest::mouseClick(botao, Qt::LeftButton);
        EXPECT_EQ(Codigo(Cds()), 3);
        // The observation window took the focus: the cell's editor closed
        // without writing its stale text over the observation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor() == nullptr; }));
        EXPECT_EQ(Cds().FieldByName("TX_OBSERVACAO").AsString(), "exames");
    });
}

TEST_F(ItensDespesa30, ADeletedRowLeavesTheObservationColumnSelected)
{
    ScriptedDialogs dialogos;
    Abre([&](TfrmItensDespesaComunicado30& w) {
        TCtlDBGrid& g = *w.gdItem;
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(&g, Qt::Key_Right);
        // Five Right presses reach column 5. Ctrl+Delete asks before deleting, and Yes is the
        // answer given.
        dialogos.Expect("Delete record?", mrYes);
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(Cds().RecordCount(), 3);
        // After the delete the observation column stays selected, along with its hint.
        EXPECT_EQ(g.SelectedIndex(), 5);
        EXPECT_EQ(g.Hint().left(34), "Campo de preenchimento obrigatório");
        // Still editable: Enter opens the observation's cell.
        QTest::keyClick(&g, Qt::Key_Return);
        EXPECT_NE(g.indexWidget(g.currentIndex()), nullptr);
    });
}

TEST_F(ItensDespesa30, AnOuterTransactionOutlivesACancelledWindow)
{
    // A transaction is opened before the window; cancelling the window must leave it active.
    TTransaction externa(*dm_->adoconKWS);
    Abre([&](TfrmItensDespesaComunicado30&) {});
    EXPECT_TRUE(externa.Active());
    // The outer transaction is rolled back here, by the test that opened it.
    externa.Rollback();
}

}  // namespace
