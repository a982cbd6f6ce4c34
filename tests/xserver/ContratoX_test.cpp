// The contract page, keys typed through the X server: keys typed ahead of a
// refusal or a question land, after its answer, where the same keys typed
// one by one land, and the rows stored are the same.
#include "entry/Quadro6.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/Connection.h"
#include "tests/support/app/TempDatabase.h"
#include "tests/xserver/TesteX.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <map>

using namespace kvd_teste;

namespace {

// The operator registration number every seeded row carries and the one the data module locates in
// SetUp.
const QString kOper = QStringLiteral("123456");
using Col = TfraContratoColetivo::Coluna;

// A row that passes every check of the page, with the values as a user types them into the cells.
// Each case starts from it and changes only the cells under test through Muda.
std::map<int, QString> LinhaValida()
{
    return {{Col::colJustificativa, "Justificativa"},
            {Col::colContrato, "C-100"},
            {Col::colModalidade, "1"},
            {Col::colInicioAplicacao, "06/2005"},
            {Col::colFimAplicacao, "05/2006"},
            {Col::colInicioAnalise, "01/2004"},
            {Col::colFimAnalise, "12/2004"},
            {Col::colPercentual, "10,00"},
            {Col::colBeneficiarios, "1.234"},
            {Col::colUF, "sp"},
            {Col::colDispersao, "e"},
            {Col::colMotivo, "Variação de Custos assistenciais"},
            {Col::colLinear, "S"},
            {Col::colFranquia, "N"},
            {Col::colPercentualFranquia, "0"},
            {Col::colCodigoPlano, "999999999"},
            {Col::colSeqReajuste, "1"}};
}

// The map is taken by value, so the caller's row stays untouched. Each pair of m overwrites its
// column or adds it. For example, Muda(LinhaValida(), {{Col::colModalidade, ""}}) is the valid row
// with the modality blank.
std::map<int, QString> Muda(std::map<int, QString> l, const std::map<int, QString>& m)
{
    for (const auto& [c, v] : m)
        l[c] = v;
    return l;
}

// Every stored row's columns joined by ':' and the rows joined by '|', in SEQ_REAJUSTE order, with
// a null reason shown as '-'. In SQLite, a NULL in any other column makes that row's whole
// concatenation NULL, and group_concat leaves it out.
const char* const kGravado =
    "SELECT group_concat(NR_CONTRATO || ':' || IN_PATR || ':' || DT_INIC_APLIC_REAJ || ':' || DT_FIM_APLIC_REAJ || ':' "
    "|| DT_INIC_ANLS || ':' || DT_FIM_ANLS || ':' || PC_REAJ || ':' || NR_BENE || ':' || SG_UF_CONTRATO_REAJ || ':' || "
    "CD_UF_CONTRATO_MAJO || ':' || ifnull(CD_MOTIVO_REAJUSTE, '-') || ':' || LG_REAJUSTE_LINEAR || ':' || "
    "LG_INT_FRANQ_COPART || ':' || PC_REAJ_COPART_FRANQ || ':' || CD_PLANO_OPER || ':' || TX_JUST_TECN, '|') "
    "FROM (SELECT * FROM TB_REAJUSTE ORDER BY SEQ_REAJUSTE)";

// The page after the keys. It is compared whole through the defaulted operator==, so a single
// difference prints every field through PrintTo.
struct EstadoPagina {
    QString linha;  // columns 1 to 17 of row 1
    // The grid's current column once the keys are done.
    int col = -1;
    // "editor" when the focus is inside the grid, "(none)" when nothing has focus, otherwise the
    // widget's objectName, such as "mmJustif".
    QString foco;
    // The memo's text, read after the keys.
    QString justificativa;
    // The boxes raised while the keys were typed, in the form TCaixasVistas records them, for
    // example "Informe a Justificativa Técnica => OK".
    QStringList caixas;
    // The kGravado string after Grava, followed by any boxes Grava itself raised.
    QString gravado;
    bool operator==(const EstadoPagina&) const = default;
};

// Google Test calls this to print an EstadoPagina when an expectation fails.
void PrintTo(const EstadoPagina& e, std::ostream* os)
{
    *os << "\n  row [" << e.linha.toStdString() << "] col " << e.col << " focus " << e.foco.toStdString()
        << "\n  memo \"" << e.justificativa.toStdString() << "\" boxes [" << e.caixas.join(" / ").toStdString()
        << "]\n  stored " << e.gravado.toStdString();
}

// Where the keys start: a cell clicked (with F2 or not), or the memo.
enum class Inicio { Celula, Memo };

// One row of the table. RodaTabela runs it twice, and both runs must give the same esperado.
struct CasoPagina {
    const char* nome;
    int plano;                      // 2: no registration number, the plan code is typed
    std::map<int, QString> linha;   // row 1 before the keys; empty: the empty row of a load
    Inicio inicio;
    int col;                        // the cell clicked
    bool comando;                   // the keys come while a command checks the pending row
    // The keys, typed after the click and the memo set-up.
    TTeclas teclas;
    EstadoPagina esperado;
};

// Each test gets its own TempDatabase, seeded in SetUp, and a data module opened on it, so that
// the page finds one operator, two plans and one communication to attach its rows to.
class ContratoX : public TesteX {
protected:
    void SetUp() override
    {
        TesteX::SetUp();
        if (IsSkipped())
            return;
        // Called here and again in TearDown, so that program-wide state set by one test never
        // reaches the next.
        ReiniciaEstadoPrograma();
        // Globals the page reads. The version matches the VERSAO_KVD of the communication inserted
        // below.
        VersaoComunicado = QStringLiteral("3.1.5");
        VersaoSistema = QStringLiteral("3.1.5");
        OrdemReajustes = 1;
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES (?, 'Operadora')", {kOper});
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, ?, 'Plano A', '123456789'), "
                    "(2, ?, 'Plano B', '999999999')",
                    {kOper, kOper});
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES (?, '2005-06-01', 1, 0, '3.1.5')",
                    {kOper});
        // dmKWS is the global the page reaches its data through. TearDown clears it after
        // destroying the module, so no dangling pointer outlives the test.
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(SenhaBanco());
        dm_->adoconKWS->Open();
        // The operator has to be current in tblOper before a page is created in Roda.
        dm_->tblOper->Open();
        dm_->tblOper->Locate("NR_REGS_OPER", kOper);
    }
    void TearDown() override
    {
        // The page goes before the data module it reads from.
        fra_.reset();
        ReiniciaEstadoPrograma();
        dm_.reset();
        dmKWS = nullptr;
    }

    TExtStringGrid& G() { return *fra_->stgContrato; }

    // Each run deletes every stored row and builds a new page, so the one-by-one run and the
    // at-once run never see each other's rows. The same steps then set up the row and the focus,
    // type the keys, read the page, and save it last, so that what Grava stores is compared too.
    EstadoPagina Roda(const CasoPagina& c, bool deUmaVez)
    {
        db_.Execute("DELETE FROM TB_REAJUSTE");
        fra_ = std::make_unique<TfraContratoColetivo>();
        fra_->SetSelecionaPrimeiroPlano(true);
        fra_->Carrega();
        // A fixed size keeps the columns in the same place in both runs; Clica scrolls to any
        // column that is still hidden.
        fra_->resize(1100, 700);
        EXPECT_TRUE(Ativa(*fra_));
        // Changing the combo's index is followed by calling the click handler directly, as a
        // user's pick would be.
        if (c.plano != fra_->PlanoAtual()) {
            fra_->dblPlano->setCurrentIndex(fra_->dblPlano->findData(c.plano));
            fra_->dblPlanoClick();
        }
        // Cells are set directly, without the editor, so no validation runs before the keys. An
        // empty map leaves the empty row of the load.
        for (const auto& [col, v] : c.linha)
            G().SetCells(col, 1, v);
        Clica(c.col);
        // The memo is filled from row 1, so the Memo cases start with its justification already in
        // it.
        fra_->MostraJustificativa(1);
        if (c.inicio == Inicio::Memo) {
            fra_->mmJustif->setFocus();
            // The cursor goes to the end, so typed text is appended to what the memo holds.
            fra_->mmJustif->moveCursor(QTextCursor::End);
        }
        // Lets pending events settle before the first key.
        QTest::qWait(50);

        // Recording starts here, so only boxes raised by the keys, or by the command, are counted.
        TCaixasVistas caixas;
        std::function<void()> comando;
        // LinhaPendenteOk is handed to Digita, which runs it while the keys are pending, as a
        // toolbar command would check the row mid-typing.
        if (c.comando)
            comando = [this] { fra_->LinhaPendenteOk(); };
        Digita(c.teclas, deUmaVez, comando);

        EstadoPagina e;
        QStringList celulas;
        // The 17 columns from colJustificativa to colCodigoPlano, in order, joined with '|'.
        for (int col = Col::colJustificativa; col <= Col::colCodigoPlano; ++col)
            celulas << G().Cells(col, 1);
        e.linha = celulas.join(u'|');
        e.col = G().Col();
        const QWidget* f = QApplication::focusWidget();
        e.foco = !f ? QStringLiteral("(none)") : G().isAncestorOf(f) ? QStringLiteral("editor") : f->objectName();
        e.justificativa = fra_->mmJustif->toPlainText();
        e.caixas = caixas.Vistas();
        {
            TCaixasVistas aoGravar;
            fra_->Grava();
            e.gravado = db_.Scalar(kGravado).toString();
            if (!aoGravar.Vistas().isEmpty())
                e.gravado += QStringLiteral(" (boxes [%1])").arg(aoGravar.Vistas().join(QStringLiteral(" / ")));
        }
        return e;
    }

    // Scrolls horizontally one step at a time, at most 40 steps, toward the column (left when it
    // lies before LeftCol, right otherwise) until its cell has a non-empty rectangle. It then
    // clicks the cell's centre and checks that the grid moved there.
    void Clica(int col)
    {
        QScrollBar* barra = G().horizontalScrollBar();
        for (int i = 0; i < 40 && G().CellRect(col, 1).isEmpty(); ++i)
            barra->triggerAction(col < G().LeftCol() ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        QTest::mouseClick(G().viewport(), Qt::LeftButton, Qt::NoModifier, G().CellRect(col, 1).center());
        QApplication::processEvents();
        EXPECT_EQ(G().Col(), col);
    }

    // SCOPED_TRACE names the case in any failure, and the streamed text tells which of the two
    // runs differed.
    void RodaTabela(const std::vector<CasoPagina>& casos)
    {
        for (const CasoPagina& c : casos) {
            SCOPED_TRACE(c.nome);
            const EstadoPagina umaAUma = Roda(c, false);
            EXPECT_EQ(umaAUma, c.esperado) << "one by one";
            const EstadoPagina deUmaVez = Roda(c, true);
            EXPECT_EQ(deUmaVez, c.esperado) << "at once";
        }
    }

    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
    std::unique_ptr<TfraContratoColetivo> fra_;
};

// A whole row, from the contract to the justification, the reason picked
// from its list.
TTeclas LinhaInteira()
{
    // Ten cells, each ended by Tab; for example, "062005" shows as 06/2005 and "4321" as 4.321.
    TTeclas t;
    for (const char* celula : {"C-1", "1", "062005", "052006", "012004", "122004", "10", "4321", "sp", "e"})
        t.T(celula).K(XK_Tab);
    // F2 opens the reason list, Home then Down picks its second entry and Return takes it, which
    // the expected rows show as "Variação no índice de utilização", stored as code 2.
    t.K(XK_F2).K(XK_Home).K(XK_Down).K(XK_Return).K(XK_Tab);
    // Linear "S", franchise "N", then a second Tab passes the franchise percentage, which the
    // expected row shows as 0,00.
    t.T("S").K(XK_Tab).T("N").K(XK_Tab).K(XK_Tab);
    return t;
}

}  // namespace

// Each case expects the boxes a user would see, with the answer taken from the keys after them,
// and a grid, focus, memo and stored row identical whether the keys were typed one by one or all
// queued at once.
TEST_F(ContratoX, KeysTypedAheadOfARefusalOrAQuestionLandAfterIt)
{
    // Row 1 as the grid shows it, from the justification to the plan code.
    const auto linha = [](const char* modalidade, const char* inicio, const char* percentual, const char* fim) {
        // The second column stays empty in every expected row.
        return QStringLiteral("Justificativa||C-100|%1|%2|05/2006|01/2004|12/2004|%3|1.234|sp|e|"
                              "Variação de Custos assistenciais|S|%4")
            .arg(QString::fromUtf8(modalidade), QString::fromUtf8(inicio), QString::fromUtf8(percentual),
                 QString::fromUtf8(fim));
    };
    // Boxes are expected as their text followed by the button that closed them, so a case appends
    // "&Não" or "&Sim" to this question.
    const QString zero = QStringLiteral("Confirma o valor \"Zero\" para o Percentual de Reajuste acrescido de\n"
                                        "Co-participação/Franquia ? => ");
    const QString franquia = QStringLiteral("%1:2005-06-01:2006-05-01:2004-01-01:2004-12-01:-5.0:1234:SP:E:1:S:%2:"
                                            "999999999:Justificativa");
    const QString linhaInteira = QStringLiteral(
        "%1||C-1|Com patrocinador|06/2005|05/2006|01/2004|12/2004|10,00|4.321|SP|E|Variação no índice de utilização|"
        "S|N|0,00|999999999");
    const QString gravadaInteira =
        QStringLiteral("C-1:2:2005-06-01:2006-05-01:2004-01-01:2004-12-01:10.0:4321:SP:E:2:S:N:0.0:999999999:%1");
    // The franchise cases start from franchise "S", a -5,00 percentage and a 5,00 franchise
    // percentage. Six BackSpaces after F2 are more than the four characters of "5,00", so typing
    // "0" leaves a zero that raises the question.
    const auto comFranquia = Muda(LinhaValida(), {{Col::colFranquia, "S"},
                                                  {Col::colPercentual, "-5,00"},
                                                  {Col::colPercentualFranquia, "5,00"}});
    // In the third case, "Justificativa" is 13 characters, so mid(13) drops it from the expected
    // row and puts the typed "abc" in its place.
    RodaTabela({
        {"blank modality refused by a command", 1, Muda(LinhaValida(), {{Col::colModalidade, ""}}), Inicio::Celula,
         Col::colContrato, true, TTeclas().K(XK_Return).T("2").K(XK_Tab).T("072024").K(XK_Return),
         {linha("Sem patrocinador", "07/2024", "10,00", "N|0|999999999"), Col::colInicioAplicacao, "editor",
          "Justificativa",
          {"Campo: Modalidade de Contratação:\nnão foi preenchido! => OK"},
          "C-100:3:2024-07-01:2006-05-01:2004-01-01:2004-12-01:10.0:1234:SP:E:1:S:N:0.0:999999999:Justificativa"}},
        {"blank linear flag, from the memo", 2,
         Muda(LinhaValida(), {{Col::colLinear, ""}, {Col::colFranquia, ""}, {Col::colCodigoPlano, ""}}),
         Inicio::Memo, Col::colContrato, false,
         TTeclas().K(XK_Tab).K(XK_Return).T("S").K(XK_Tab).T("N").K(XK_Tab).T("PL007").K(XK_Tab),
         {linha("1", "06/2005", "10,00", "N|0,00|PL007"), Col::colCodigoPlano, "mmJustif", "Justificativa",
          {"Campo: Reajuste é  Linear ?:\nnão foi preenchido! => OK"},
          "C-100:2:2005-06-01:2006-05-01:2004-01-01:2004-12-01:10.0:1234:SP:E:1:S:N:0.0:PL007:Justificativa"}},
        {"no justification, from the memo", 1, Muda(LinhaValida(), {{Col::colJustificativa, ""}}), Inicio::Memo,
         Col::colContrato, false, TTeclas().K(XK_Tab).K(XK_Return).T("abc"),
         {QStringLiteral("abc") + linha("1", "06/2005", "10,00", "N|0|999999999").mid(13), Col::colContrato,
          "mmJustif", "abc", {"Informe a Justificativa Técnica => OK"},
          "C-100:2:2005-06-01:2006-05-01:2004-01-01:2004-12-01:10.0:1234:SP:E:1:S:N:0.0:999999999:abc"}},
        {"a whole row, then no justification", 1, {}, Inicio::Celula, Col::colContrato, false,
         LinhaInteira().K(XK_Tab).K(XK_Return).T("Justificativa quatro").K(XK_Tab),
         {linhaInteira.arg("Justificativa quatro"), Col::colContrato, "editor", "",
          {"Informe a Justificativa Técnica => OK"}, gravadaInteira.arg("Justificativa quatro")}},
        {"a whole row through the reason list", 1, {}, Inicio::Celula, Col::colContrato, false,
         LinhaInteira().T("Justificativa do reajuste"),
         {linhaInteira.arg("Justificativa do reajuste"), Col::colCodigoPlano, "mmJustif", "Justificativa do reajuste",
          {}, gravadaInteira.arg("Justificativa do reajuste")}},
        {"Zero answered No, then a percentage at once", 1, comFranquia, Inicio::Celula, Col::colPercentualFranquia,
         false, TTeclas().K(XK_F2).K(XK_BackSpace, 6).T("0").K(XK_Tab).Com(Qt::AltModifier, XK_n).T("5,00").K(XK_Tab),
         {linha("1", "06/2005", "-5,00", "S|5,00|999999999"), Col::colCodigoPlano, "editor", "Justificativa",
          {zero + "&Não"}, franquia.arg("C-100:2", "S:5.0")}},
        {"Zero answered Yes, then the franchise flag at once", 1, comFranquia, Inicio::Celula,
         Col::colPercentualFranquia, false,
         TTeclas().K(XK_F2).K(XK_BackSpace, 6).T("0").Com(Qt::ShiftModifier, XK_Tab).Com(Qt::AltModifier, XK_s)
             .T("N").K(XK_Tab),
         {linha("1", "06/2005", "-5,00", "N|0,00|999999999"), Col::colCodigoPlano, "editor", "Justificativa",
          {zero + "&Sim"}, franquia.arg("C-100:2", "N:0.0")}},
    });
}
