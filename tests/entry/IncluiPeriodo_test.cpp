// The creation of a communication from the contract frame.
#include "entry/IncluiPeriodo.h"

#include "controls/ToolEdit.h"
#include "entry/DataReajuste.h"
#include "entry/IncorporaDados.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/entry/ComunicadosDeTeste.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>
#include <optional>

using namespace comunicados_teste;

namespace {

// What the inclusion sees of the contract frame, recording what it is asked.
class QuadroFalso {
public:
    // Wires the inclusion's view of the frame to this object: the three widgets live under janela,
    // and each callback appends its name, with its argument where it has one, to chamadas, so
    // tests can compare the exact order of calls. GravaQuadro answers gravaOk, CarregaPeriodos
    // really reloads the date list, and LembraSequencia stores the position it is given.
    QuadroFalso()
    {
        cbsequencia->setProperty("MaxLength", 4);
        q.janela = &janela;
        q.codigo = kOper;
        q.cbxPeriodo = cbxPeriodo;
        q.cbsequencia = cbsequencia;
        q.gbxPeriodo = gbxPeriodo;
        q.GravaQuadro = [this] {
            chamadas << QStringLiteral("GravaQuadro");
            return gravaOk;
        };
        q.CarregaPeriodos = [this] {
            chamadas << QStringLiteral("CarregaPeriodos");
            CarregaPeriodos();
        };
        q.CarregaQuadro = [this] { chamadas << QStringLiteral("CarregaQuadro"); };
        q.MarcaInclusao = [this](int s) { chamadas << QStringLiteral("MarcaInclusao %1").arg(s); };
        q.DefineVersaoOrigem = [this](const QString& f) { chamadas << QStringLiteral("Origem ") + f; };
        q.LembraSequencia = [this](int p) { posicao = p; };
    }
    // The frame's date list: its own statement, its own texts.
    void CarregaPeriodos()
    {
        // Lists only dates holding a communication of layout 3.0.0 or later; the layout is
        // compared as text, so '2.7.0' sorts below '3.0.0' and a date with only older
        // communications is left out.
        TQuery* p = dmKWS->qrySelPeriodoReajuste;
        p->Close();
        p->SQL().clear();
        p->SQL() << "SELECT DISTINCT DT_INIC_VIGN FROM TB_COMUNICADO WHERE NR_REGS_OPER = :OPER "
                    "AND VERSAO_KVD >= '3.0.0' ORDER BY DT_INIC_VIGN";
        p->ParamByName("OPER").SetAsString(kOper);
        p->Open();
        cbxPeriodo->clear();
        for (p->First(); !p->Eof(); p->Next()) {
            int a = 0, m = 0, d = 0;
            DecodeDate(p->FieldByName("DT_INIC_VIGN").AsDateTime(), a, m, d);
            // Month names are indexed from zero, so month 3 reads entry 2; raising the first
            // letter gives "15 de Março de 2004" as the tests expect.
            QString mes = FormatSettings().LongMonthNames.value(m - 1);
            mes[0] = mes[0].toUpper();
            cbxPeriodo->addItem(QStringLiteral("%1 de %2 de %3").arg(d).arg(mes).arg(a));
        }
        cbxPeriodo->setCurrentIndex(0);
    }
    // The date and source dialogs answered by the test.
    void Responde(std::optional<TDateTime> data, std::optional<QString> familia = std::nullopt)
    {
        // An empty optional plays a user who cancels: the dialog returns false and leaves its
        // argument untouched, while a value is written and true returned. The source dialog works
        // the same way.
        q.PedeData = [data](double& d) {
            if (data)
                d = *data;
            return data.has_value();
        };
        q.PedeOrigem = [familia](QString& f) {
            if (familia)
                f = *familia;
            return familia.has_value();
        };
    }
    QString Sequencia() const { return cbsequencia->currentText().trimmed(); }

    QWidget janela;
    QComboBox* cbxPeriodo = new QComboBox(&janela);
    QComboBox* cbsequencia = new QComboBox(&janela);
    QGroupBox* gbxPeriodo = new QGroupBox(&janela);
    TQuadroInclusao q;
    QStringList chamadas;
    bool gravaOk = true;
    // Stays -1 until LembraSequencia is called.
    int posicao = -1;
};

class IncluiPeriodoTeste : public ComunicadosDeTeste {
protected:
    QStringList Comunicados(const char* data)
    {
        return Linhas(QStringLiteral("SELECT SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD FROM TB_COMUNICADO "
                                     "WHERE DT_INIC_VIGN = '%1' ORDER BY SEQ_COMUNICADO")
                          .arg(QLatin1String(data)));
    }
    // Whatever the outcome, the inclusion must leave the new-communication flag off, the
    // incorporation flag at "N" and no transaction open on the connection.
    void FlagsBaixas()
    {
        EXPECT_FALSE(NovoComunicado);
        EXPECT_EQ(IncorporandoComunicado, "N");
        EXPECT_FALSE(dmKWS->adoconKWS->InTransaction());
    }
    QuadroFalso f;
};

}  // namespace

TEST_F(IncluiPeriodoTeste, ANewDateGetsSequence1AndASecondOneSequence2)
{
    ScriptedDialogs boxes;
    // Answering No to copying another communication creates an empty one.
    boxes.Expect("Incorpora os dados de outro comunicado existente ?", IDNO);
    f.Responde(Data(2004, 3, 15));
    EXPECT_EQ(IncluiPeriodo(f.q), 1);
    EXPECT_EQ(Comunicados("2004-03-15"), QStringList{"1|False|3.1.5"});
    // The grid is saved before anything else, and the date list reloads before the frame does.
    EXPECT_EQ(f.chamadas, (QStringList{"GravaQuadro", "MarcaInclusao 1", "CarregaPeriodos", "CarregaQuadro"}));
    EXPECT_EQ(DataComunicado, Data(2004, 3, 15));
    EXPECT_EQ(f.cbxPeriodo->currentText(), "15 de Março de 2004");
    EXPECT_EQ(f.Sequencia(), "1");
    EXPECT_EQ(f.posicao, 1);
    EXPECT_TRUE(f.gbxPeriodo->isEnabled());
    FlagsBaixas();

    // The date now holds sequence 1, so the inclusion first asks whether to add another; Yes leads
    // to sequence 2.
    boxes.Expect("Já existe comunicado para esta data. Inclui um novo comunicado?", IDYES)
        .Expect("Incorpora os dados", IDNO);
    EXPECT_EQ(IncluiPeriodo(f.q), 2);
    EXPECT_EQ(boxes.Shown().at(1).icon, DialogIcon::Information);
    EXPECT_EQ(Comunicados("2004-03-15"), (QStringList{"1|False|3.1.5", "2|False|3.1.5"}));
    EXPECT_EQ(f.Sequencia(), "2");
    EXPECT_EQ(f.posicao, 2);
    FlagsBaixas();
}

TEST_F(IncluiPeriodoTeste, TheSequenceFollowsTheHighestOfTheDateWhateverItsLayoutOrGaps)
{
    // 31/01/2004 holds 1 and 2; a 5 after a gap; 01/06/2005 holds an older 1.
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-01-31', 5, '3.1.5')",
                {kOper});
    ScriptedDialogs boxes;
    boxes.Expect("Já existe comunicado", IDYES).Expect("Incorpora", IDNO);
    f.Responde(Data(2004, 1, 31));
    // Sequences 1, 2 and 5 exist for 31/01/2004, so the next is the highest plus one, 6, and not
    // the first gap, 3.
    EXPECT_EQ(IncluiPeriodo(f.q), 6);
    EXPECT_EQ(f.Sequencia(), "6");

    // The older communication of the date is not asked about, and its number
    // is not handed out again.
    boxes.Expect("Incorpora", IDNO);
    f.Responde(Data(2005, 6, 1));
    EXPECT_EQ(IncluiPeriodo(f.q), 2);
    // The older row keeps its transmitted flag and its layout beside the new one.
    EXPECT_EQ(Comunicados("2005-06-01"), (QStringList{"1|True|2.7.0", "2|False|3.1.5"}));
    EXPECT_EQ(f.Sequencia(), "2");
    EXPECT_EQ(f.chamadas.filter("MarcaInclusao"), (QStringList{"MarcaInclusao 6", "MarcaInclusao 2"}));
}

TEST_F(IncluiPeriodoTeste, NothingIsCreatedWhenTheUserStepsBackOrTheGridCannotBeSaved)
{
    ScriptedDialogs boxes;
    f.Responde(std::nullopt);
    // Cancelling the date dialog returns 0 before the grid is touched.
    EXPECT_EQ(IncluiPeriodo(f.q), 0);

    boxes.Expect("Já existe comunicado para esta data", IDNO);
    f.Responde(Data(2004, 1, 31));
    EXPECT_EQ(IncluiPeriodo(f.q), 0);
    // Declining another communication for an existing date also stops before any callback of the
    // frame.
    EXPECT_TRUE(f.chamadas.isEmpty());

    // The rows on screen stay for the user to mend: no reload.
    boxes.Expect("Incorpora", IDYES);
    f.gravaOk = false;
    f.Responde(Data(2004, 3, 15), QStringLiteral("3"));
    // With the grid save failing, the date list is reloaded but neither the inclusion mark nor the
    // frame reload follows, and no communication is written.
    EXPECT_EQ(IncluiPeriodo(f.q), 0);
    EXPECT_EQ(f.chamadas, (QStringList{"Origem 3", "GravaQuadro", "CarregaPeriodos"}));
    EXPECT_TRUE(Comunicados("2004-03-15").isEmpty());
    FlagsBaixas();
}

TEST_F(IncluiPeriodoTeste, AFailedInsertIsReportedAndTheFrameReloaded)
{
    // A trigger aborts every insert into TB_COMUNICADO, so the write fails after the source and
    // grid steps have run.
    db_.Execute("CREATE TRIGGER recusa BEFORE INSERT ON TB_COMUNICADO BEGIN SELECT RAISE(ABORT, 'sem espaço'); END");
    ScriptedDialogs boxes;
    boxes.Expect("Incorpora", IDYES).Expect("Não foi possivel gravar o comunicado", IDOK);
    f.Responde(Data(2004, 3, 15), QStringLiteral("3"));
    dmKWS->AbreIncReajuste(kOper, Data(2004, 1, 31), 1);
    EXPECT_EQ(IncluiPeriodo(f.q), 0);
    EXPECT_EQ(boxes.Shown().back().icon, DialogIcon::Error);
    // Unlike a refused grid save, a failed insert also reloads the frame, and neither a
    // communication nor a row for the new date remains.
    EXPECT_EQ(f.chamadas, (QStringList{"Origem 3", "GravaQuadro", "CarregaPeriodos", "CarregaQuadro"}));
    EXPECT_TRUE(Comunicados("2004-03-15").isEmpty());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TB_REAJUSTE WHERE DT_INIC_VIGN = '2004-03-15'"), 0);
    FlagsBaixas();
}

TEST_F(IncluiPeriodoTeste, ACommunicationCopiedFromAnotherHoldsItsRowsAndItems)
{
    // The real dialogs, as the user meets them.
    f.q.janela = nullptr;
    ScriptedDialogs boxes;
    boxes.Expect("Incorpora os dados de outro comunicado existente ?", IDYES);
    QuandoAbrir<TfrmDataReajuste>([](TfrmDataReajuste& w) {
        w.medDataReajuste->SetText(QStringLiteral("15/03/2004"));
        w.btnConfirma->click();
    });
    QuandoAbrir<TfrmIncorporaDados>([](TfrmIncorporaDados& w) {
        // 31/01/2004, sequence 1.
        w.cbSequencia->setCurrentIndex(0);
        w.btnConfirma->click();
    });
    // The source choice is reported as "Origem 3" before the grid is saved, and the new date gets
    // sequence 1.
    EXPECT_EQ(IncluiPeriodo(f.q), 1);
    EXPECT_EQ(f.chamadas, (QStringList{"Origem 3", "GravaQuadro", "MarcaInclusao 1", "CarregaPeriodos",
                                       "CarregaQuadro"}));
    // The copied rows keep their plan, adjustment, contract and justification text, quotes and
    // semicolon included.
    EXPECT_EQ(Linhas("SELECT SEQ_PLANO, SEQ_REAJUSTE, NR_CONTRATO, TX_JUST_TECN FROM TB_REAJUSTE "
                     "WHERE DT_INIC_VIGN = '2004-03-15' AND SEQ_COMUNICADO = 1 ORDER BY SEQ_PLANO"),
              (QStringList{"1|1|C-1|Custos 'médicos'; alta", "2|2|C-2|Plano B"}));
    // Items come across with their values; the percentage reads 7,5 in the text form these queries
    // return.
    EXPECT_EQ(Linhas("SELECT CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS FROM "
                     "TB_ITEM_DESP_REAJUSTE WHERE DT_INIC_VIGN = '2004-03-15' ORDER BY CD_ITEM_DESP_ASST"),
              (QStringList{"3|0|7,5", "6|10|0"}));
    EXPECT_EQ(f.cbxPeriodo->currentText(), "15 de Março de 2004");
    EXPECT_EQ(f.Sequencia(), "1");
    FlagsBaixas();
}
