// The item viewer of the older layout: the rows made for a contract without
// items (heading items without values), the closing that always rolls back,
// the grey heading rows and the consolidated-item check.
#include "entry/ItensDespesaComunicado.h"

#include "ComunicadosDeTeste.h"
#include "platform/db/ClientDataSet.h"

#include <QPushButton>

using namespace comunicados_teste;

namespace {

class ItensDespesaAntigo : public ComunicadosDeTeste {
protected:
    // Every test works on the older layout: version 2.7.0 and the communication of 01/06/2005.
    void SetUp() override
    {
        ComunicadosDeTeste::SetUp();
        VersaoComunicado = "2.7.0";
        DataComunicado = Data(2005, 6, 1);
        // A catalogue of our own: only the types below start a new contract.
        db_.Execute("UPDATE TA_TIPO_ITEM_DESP_ASSISTENCIAL SET ID_TOTL_DESP = 0");
        db_.Execute("UPDATE TA_TIPO_ITEM_DESP_ASSISTENCIAL SET ID_TOTL_DESP = 1 "
                    "WHERE CD_ITEM_DESP_ASST IN (3, 5, 199)");
        // The group items of "Exames Complementares".
        db_.Execute("INSERT INTO TA_TIPO_ITEM_DESP_ASSISTENCIAL (CD_ITEM_DESP_ASST, DE_ITEM_DESP_ASST) VALUES "
                    "(9, 'Exames grupo 1'), (10, 'Exames grupo 2')");
        // Items 9 and 10 are related to layout '2', so they belong to the older layout's items.
        db_.Execute("INSERT INTO RL_TIPO_OPER_ITEM_DESP_ASST VALUES (9, '2', 20), (10, '2', 21)");
        dm_->tblOper->Open();
        dm_->tblOper->Locate("NR_REGS_OPER", kOper);
        dm_->AbreItensDespesa();
    }
    TClientDataSet& Cds() { return *dm_->cdsItemDespReaj; }
    // Opens the items of one plan and adjustment of communication 1, then shows the window with
    // the same keys. The script runs while the window is modal.
    void Abre(int plano, int reajuste, std::function<void(TfrmItensDespesaComunicado&)> script)
    {
        bool rodou = false;
        QuandoAbrir<TfrmItensDespesaComunicado>([&](TfrmItensDespesaComunicado& w) {
            script(w);
            rodou = true;
            // A window left open by the script is cancelled, so ShowModal returns.
            if (w.ModalResult() == mrNone)
                w.btnCancela->click();
        });
        dm_->AbreItensDespReaj(kOper, DataComunicado, 1, plano, reajuste);
        TfrmItensDespesaComunicado janela;
        janela.SetSeqPlano(plano);
        janela.SetSeqReajuste(reajuste);
        janela.SetSeqComunicado(1);
        janela.ShowModal();
        EXPECT_TRUE(rodou);
    }
    // Counts the stored items of the older date, so a before-and-after comparison shows any write.
    int Itens() { return Conta("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE DT_INIC_VIGN = '2005-06-01'"); }
};

TEST_F(ItensDespesaAntigo, AViewerWhoseRowsNeverReachTheTable)
{
    const int antes = Itens();
    // Plan 2, adjustment 9 has no items, so the window makes its starting rows.
    Abre(2, 9, [&](TfrmItensDespesaComunicado& w) {
        // A viewer: the grid is disabled and confirmation is hidden.
        EXPECT_FALSE(w.gdItem->isEnabled());
        EXPECT_FALSE(w.btnConfirma->isVisibleTo(&w));
        EXPECT_EQ(w.gdItem->model()->headerData(1, Qt::Horizontal).toString(), "Valor");
        QStringList linhas;
        for (Cds().First(); !Cds().Eof(); Cds().Next())
            linhas << Cds().FieldByName("CD_ITEM_DESP_ASST").AsString() + "|" +
                          Cds().FieldByName("VL_FRANQUIA_ITEM").AsString() + "|" +
                          Cds().FieldByName("PC_FRANQUIA_ITEM").AsString();
        // The heading item takes no values.
        EXPECT_EQ(linhas, QStringList({"3|0|0", "5|0|0", "199||"}));

        // Item 199 is the heading row: its description is bold on grey.
        ASSERT_TRUE(Cds().Locate("CD_ITEM_DESP_ASST", 199));
        TCellFont fonte{QFont(), Qt::black};
        QColor fundo = Qt::white;
        w.gdItem->GetCellProps(&Cds().FieldByName("DE_ITEM_DESP_ASST"), fonte, fundo, false);
        EXPECT_EQ(fundo, QColor(0xE2, 0xE2, 0xE2));
        EXPECT_TRUE(fonte.Font.bold());
        EXPECT_EQ(fonte.Color, QColor(Qt::black));
        for (const char* campo : {"VL_FRANQUIA_ITEM", "PC_FRANQUIA_ITEM", "TX_OBSERVACAO"}) {
            TCellFont f{QFont(), Qt::black};
            QColor b = Qt::white;
            w.gdItem->GetCellProps(&Cds().FieldByName(campo), f, b, false);
            // The value columns of the heading row are painted grey, the colour of the background.
            EXPECT_EQ(f.Color, QColor(0xE2, 0xE2, 0xE2)) << campo;
        }
        w.gdItem->SetSelectedIndex(1);
        // Column 1 takes no editing, and a key typed there is swallowed.
        EXPECT_FALSE(w.gdItem->Options() & dgEditing);
        QChar k('5');
        w.gdItemKeyPress(w.gdItem, k);
        EXPECT_TRUE(k.isNull());
    });
    // The rows made for the window never reach the table, and closing it leaves no transaction
    // open.
    EXPECT_EQ(Itens(), antes);
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
}

TEST_F(ItensDespesaAntigo, AConsolidatedItemIsRefusedBesideItsGroups)
{
    ScriptedDialogs dialogos;
    Abre(2, 9, [&](TfrmItensDespesaComunicado& w) {
        // The starting rows pass the check.
        EXPECT_TRUE(w.ValidaExameTerapia());
        IncorporandoComunicado = "S";
        for (int codigo : {3, 10}) {
            // The guard is turned off (Tag 0) before each post, and "S" lets the post skip its
            // checks, so the consolidated item and a group item can be stored together.
            dm_->cdsItemDespReaj->SetTag(0);
            // Item 10, a group item, has no row and is appended; item 3 already exists and is
            // edited.
            if (!Cds().Locate("CD_ITEM_DESP_ASST", codigo)) {
                Cds().Append();
                Cds().FieldByName("NR_REGS_OPER").SetAsString(kOper);
                Cds().FieldByName("DT_INIC_VIGN").SetAsDateTime(DataComunicado);
                Cds().FieldByName("CD_ITEM_DESP_ASST").SetAsInteger(codigo);
            } else {
                Cds().Edit();
            }
            Cds().FieldByName("PC_FRANQUIA_ITEM").SetAsFloat(4);
            Cds().Post();
        }
        IncorporandoComunicado = "N";
        // The cursor is moved away from item 3 so the check's repositioning can be seen.
        Cds().Last();
        dialogos.Expect("Não  poderá  ser informado o consolidado\r\"Exames Complementares\"", mrOk);
        EXPECT_FALSE(w.ValidaExameTerapia());
        // The refusal leaves the cursor on item 3, the consolidated item.
        EXPECT_EQ(Cds().FieldByName("CD_ITEM_DESP_ASST").AsInteger(), 3);
    });
}

}  // namespace
