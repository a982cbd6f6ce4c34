// The shared data module against a temporary database: the statements of its
// operations, the calculated fields, the item posting rules and the storing of
// a pending transmitter protocol.
#include "app/udmKWS.h"
#include "app/shell/principal.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <memory>
#include <optional>

namespace {

// An operator code with a quote and a semicolon, stored and matched verbatim.
const QString kOper = QStringLiteral("1'2;3");
// A function, not a constant: the calendar is not ready before main.
TDateTime kData()
{
    // Built on each call, this date is the one on which the seeded current-layout communications
    // of kOper start.
    return EncodeDate(2004, 1, 31);
}

// Protocol files in a directory of the test; the values are the test's.
class LeitorDeTeste : public ILeitorProtocolo {
public:
    // File names are appended to dir_ directly, so callers pass a directory that ends with a
    // separator.
    explicit LeitorDeTeste(QString dir) : dir_(std::move(dir)) {}
    // A missing file is reported before any configured failure. If both checks pass, the read
    // succeeds and the getters below supply its values.
    void LeProtocolo(const QString& nome) override
    {
        ++leituras;
        if (!QFile::exists(dir_ + nome))
            throw Exception(QStringLiteral("Arquivo de protocolo não encontrado!"));
        if (!falha.isEmpty())
            throw Exception(falha);
    }
    // The getters return the public fields, so a test sets what the next read reports.
    QString operadora() const override { return oper; }
    TDateTime DataComunicadoProtocolo() const override { return data; }
    int SequenciaComunicadoProtocolo() const override { return sequencia; }
    QString NumeroProtocolo() const override { return numero; }
    // Deleting here lets a test see, through Existe, whether the data module asked for the file to
    // be removed.
    void ApagaProtocolo(const QString& nome) override { QFile::remove(dir_ + nome); }

    // Should the file fail to open, the ASSERT returns from Cria only and not from the calling
    // test.
    void Cria(const QString& nome) const
    {
        QFile f(dir_ + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<protocolo/>");
    }
    bool Existe(const QString& nome) const { return QFile::exists(dir_ + nome); }

    // These defaults match communication 1 of kOper on kData, so Cria followed by
    // RegistraProtocolo finds a row to update.
    QString oper = kOper;
    TDateTime data = kData();
    int sequencia = 1;
    QString numero = QStringLiteral("123456789");
    // An empty falha means the read succeeds.
    QString falha;
    int leituras = 0;

private:
    QString dir_;
};

class DataModule : public ::testing::Test {
protected:
    // The program-wide values are reset and the layout version is set before the module exists.
    // The connection is opened only after Seed, so the module first sees the seeded rows.
    void SetUp() override
    {
        ReiniciaEstadoPrograma();
        // Communication queries filter on VERSAO_KVD through this value, so it selects the
        // current-layout rows of the seed.
        VersaoComunicado = QStringLiteral("3.1.5");
        // OrdemReajustes 1 puts adjustments in plan order, then adjustment order, for tests that
        // do not set it.
        OrdemReajustes = 1;
        dm_ = std::make_unique<TdmKWS>();
        // Many module methods reach the module through the global dmKWS, so it must point at this
        // instance.
        dmKWS = dm_.get();
        Seed();
        dm_->adoconKWS->SetDatabaseName(db_.File());
        dm_->adoconKWS->SetPassword(db_.Chave());
        dm_->adoconKWS->Open();
    }
    void TearDown() override
    {
        // The reset clears dmKWS before the module is destroyed, so the global never points at a
        // deleted module.
        ReiniciaEstadoPrograma();
        dm_.reset();
    }
    void Seed()
    {
        // The operator code is bound as a parameter, so its quote and semicolon are stored
        // verbatim.
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES (?, 'Aspas'), ('000002', 'Beta')",
                    {kOper});
        // Plans 1 (Plano Z, registration 200) and 2 (Plano A, registration 100) belong to kOper,
        // and plan 3 to operator 000002. Ordering by registration therefore reverses the plan
        // numbers.
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (1, ?, 'Plano Z', '200'), (2, ?, 'Plano A', '100'), "
                    "(3, '000002', 'Outro', '300')",
                    {kOper, kOper});
        // Communications: two of the current layout on the same date (one
        // transmitted), one older, and another operator's.
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, "
                    "VERSAO_KVD) VALUES (?, '2004-01-31', 1, 0, '3.1.5'), (?, '2004-01-31', 2, 1, '3.1.5'), "
                    "(?, '2005-06-01', 1, 0, '2.7.0'), ('000002', '2006-01-01', 1, 0, '3.1.5')",
                    {kOper, kOper, kOper});
        // Communication 1 of kOper gets four adjustments. Adjustment 1 of plan 1 is contract C-9
        // with IN_PATR 2 and a quoted justification. Adjustments 2 and 3 of plan 2 both use
        // contract C-1, and adjustment 4 of plan 2 is C-5 with IN_PATR 4.
        const char* reaj = "INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                           "SEQ_REAJUSTE, NR_CONTRATO, IN_PATR, TX_JUST_TECN) VALUES (?, '2004-01-31', 1, ?, ?, ?, ?, ?)";
        db_.Execute(reaj, {kOper, 1, 1, "C-9", 2, "Texto com 'aspas'; e ponto e vírgula"});
        db_.Execute(reaj, {kOper, 2, 2, "C-1", 3, QVariant()});
        db_.Execute(reaj, {kOper, 2, 3, "C-1", 3, QVariant()});
        db_.Execute(reaj, {kOper, 2, 4, "C-5", 4, QVariant()});
        // Adjustment 1 of plan 1 has items 6 and 3, the second with null values. Adjustment 2 has
        // only item 6, which lets tests check that edits stay on their own adjustment.
        const char* item = "INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                           "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                           "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                           "VALUES (?, '2004-01-31', 1, 1, ?, ?, ?, ?, 0, 0, ?)";
        db_.Execute(item, {kOper, 1, 6, 10.0, 12.0, "obs"});
        db_.Execute(item, {kOper, 1, 3, QVariant(), QVariant(), QVariant()});
        db_.Execute(item, {kOper, 2, 6, 5.0, 6.0, "outro reajuste"});
    }
    // The scalar is read through the temporary database's own access, not through the module's
    // connection.
    QVariant Scalar(const QString& sql) { return db_.Scalar(sql); }
    // The walk starts at First and ends at Eof, which leaves the dataset past its last row.
    QStringList Column(TDataSet& d, const QString& field)
    {
        QStringList out;
        for (d.First(); !d.Eof(); d.Next())
            out << d.FieldByName(field).AsString();
        return out;
    }

    // db_ is declared before dm_, so the module is destroyed before the temporary database.
    TempDatabase db_;
    std::unique_ptr<TdmKWS> dm_;
};

}  // namespace

TEST_F(DataModule, LatestDateFollowsTheLayoutFamily)
{
    // The latest start date among kOper's communications of the current layout family is stored in
    // the global DataComunicado. With 3.1.5 that is 2004-01-31, even though a 2.7.0 communication
    // from 2005 exists.
    dm_->ObtemUltimaVigencia(kOper);
    EXPECT_EQ(DataComunicado, kData());
    VersaoComunicado = QStringLiteral("2.7.0");
    dm_->ObtemUltimaVigencia(kOper);
    EXPECT_EQ(DataComunicado, EncodeDate(2005, 6, 1));
    dm_->ObtemUltimaVigencia(QStringLiteral("999999"));
    // An operator with no communications leaves DataComunicado at 0.
    EXPECT_EQ(DataComunicado, 0.0);
}

TEST_F(DataModule, CommunicationsOfADateByLayout)
{
    // Both communications of the date are listed, the transmitted one included.
    dm_->AbreComunicadosData(kOper, kData());
    EXPECT_EQ(Column(*dm_->qryComunicado, "SEQ_COMUNICADO"), QStringList({"1", "2"}));
    // The old layout hides them, unless a new communication is being made.
    VersaoComunicado = QStringLiteral("2.7.0");
    dm_->AbreComunicadosData(kOper, kData());
    EXPECT_TRUE(dm_->qryComunicado->IsEmpty());
    // NovoComunicado makes the list ignore the layout filter.
    NovoComunicado = true;
    dm_->AbreComunicadosData(kOper, kData());
    EXPECT_EQ(dm_->qryComunicado->RecordCount(), 2);

    // The 2005 communication was stored with layout 2.7.0, so version "2" finds it and "3" finds
    // nothing.
    dm_->AbreComunicadosVersao(kOper, "2", EncodeDate(2005, 6, 1));
    EXPECT_EQ(dm_->qryComunicado->RecordCount(), 1);
    dm_->AbreComunicadosVersao(kOper, "3", EncodeDate(2005, 6, 1));
    EXPECT_TRUE(dm_->qryComunicado->IsEmpty());

    VersaoComunicado = QStringLiteral("3.1.5");
    dm_->AbreExisteComunicado(kOper, kData());
    EXPECT_EQ(dm_->qryExisteComunicado->RecordCount(), 2);
    // "1'2" is a prefix of kOper, so an empty result shows the operator code is matched whole and
    // not cut at its quote.
    dm_->AbreExisteComunicado(QStringLiteral("1'2"), kData());
    EXPECT_TRUE(dm_->qryExisteComunicado->IsEmpty());
}

TEST_F(DataModule, SequenceComboListsAlignedSequences)
{
    // Two spaces are added for each character the text lacks: width 3 and "7" lack two, giving
    // four spaces. A text already as long as the width, or a width of zero, adds nothing.
    EXPECT_EQ(TdmKWS::AlinhaDireita(3, "7"), "    7");
    EXPECT_EQ(TdmKWS::AlinhaDireita(3, "123"), "123");
    EXPECT_EQ(TdmKWS::AlinhaDireita(0, "12"), "12");
    EXPECT_EQ(TdmKWS::AlinhaDireita(2, ""), "    ");

    QComboBox combo;
    combo.setEditable(true);
    // The line edit's maximum length of 3 is the width items are aligned to, giving "    1".
    combo.lineEdit()->setMaxLength(3);
    dm_->AbreComunicadosData(kOper, kData());
    // With true, transmitted communications are listed too, and the last item, sequence 2, is
    // selected.
    dm_->PreencheComboSequencia(&combo, true);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "    1");
    EXPECT_EQ(combo.currentIndex(), 1);
    // With false, the transmitted sequence 2 is left out.
    dm_->PreencheComboSequencia(&combo, false);
    EXPECT_EQ(combo.count(), 1);

    // Only transmitted rows and none asked for: empty, nothing selected.
    db_.Execute("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 1");
    dm_->AbreComunicadosData(kOper, kData());
    dm_->PreencheComboSequencia(&combo, false);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

// The adjustment rows of a communication hold, field by field and in the
// table key's order, what a plain read of the table gives, whatever the order
// of the join and also when a row lost its plan.
TEST_F(DataModule, AdjustmentRowsHoldWhatTheTableHolds)
{
    // Each field is recorded with its name, type code, origin table and value, or "null" for a
    // missing value. A change in type or in origin table therefore fails the comparison as well.
    auto conteudo = [](TDataSet& d) {
        QStringList linhas;
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList campos;
            for (int i = 0; i < d.FieldCount(); ++i) {
                const TField& f = d.Fields(i);
                campos << f.FieldName() + u'=' + QString::number(int(f.DataType())) + u'/' + f.OriginTable() + u'/' +
                              (f.IsNull() ? QStringLiteral("null") : f.AsString());
            }
            linhas << campos.join(u';');
        }
        return linhas;
    };
    // The reference is a plain read of TB_REAJUSTE on the same key, opened on the module's
    // connection.
    auto leitura = [&] {
        TQuery q;
        q.SetConnection(dm_->adoconKWS);
        q.SetSQL(QStringLiteral("SELECT * FROM TB_REAJUSTE WHERE NR_REGS_OPER = :O AND DT_INIC_VIGN = '2004-01-31' "
                                "AND SEQ_COMUNICADO = 1"));
        q.ParamByName(QStringLiteral("O")).SetAsString(kOper);
        q.Open();
        return conteudo(q);
    };
    // A row entered after the others that the key puts before them.
    db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                "NR_CONTRATO, IN_PATR, PC_REAJ, DT_INIC_APLIC_REAJ) VALUES (?, '2004-01-31', 1, 1, 7, 'C-7', 2, 3.5, "
                "'2003-05-01')",
                {kOper});
    // Both adjustment orders must give the same rows in the table key's order, so the join's own
    // order cannot leak into qryReajuste.
    for (int ordem : {0, 1}) {
        OrdemReajustes = ordem;
        dm_->AbreReajustesComunicado(kOper, kData(), 1);
        EXPECT_EQ(conteudo(*dm_->qryReajuste), leitura()) << ordem;
        // The four seeded adjustments plus adjustment 7, added here, make five.
        EXPECT_EQ(dm_->qryReajuste->RecordCount(), 5);
    }
    // A row whose plan is gone is not in the join, and is still an adjustment.
    db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                "NR_CONTRATO) VALUES (?, '2004-01-31', 1, 8, 1, 'C-8')",
                {kOper});
    // Plan 8 does not exist, so the join qryReajContr keeps five rows while qryReajuste holds all
    // six.
    dm_->AbreReajustesComunicado(kOper, kData(), 1);
    EXPECT_EQ(dm_->qryReajContr->RecordCount(), 5);
    EXPECT_EQ(dm_->qryReajuste->RecordCount(), 6);
    EXPECT_EQ(conteudo(*dm_->qryReajuste), leitura());
    // Nor is a row whose plan number only another operator has, ahead of
    // the plans that are there.
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
                "VALUES (0, '999999', 'Outro', '1')");
    // Plan 0 exists only for operator 999999, so the join must also match the operator and not the
    // plan number alone.
    db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                "NR_CONTRATO) VALUES (?, '2004-01-31', 1, 0, 1, 'C-0')",
                {kOper});
    db_.Execute("DELETE FROM TB_REAJUSTE WHERE SEQ_PLANO = 8");
    dm_->AbreReajustesComunicado(kOper, kData(), 1);
    EXPECT_EQ(dm_->qryReajContr->RecordCount(), 5);
    EXPECT_EQ(dm_->qryReajuste->RecordCount(), 6);
    EXPECT_EQ(conteudo(*dm_->qryReajuste), leitura());
}

TEST_F(DataModule, AdjustmentsOfACommunicationInTheChosenOrder)
{
    // A printing order of -1 leaves the order to OrdemReajustes. Orders 0 and 1 decide it even
    // when OrdemReajustes is 0: 0 gives plan order and 1 gives contract order, so the two C-1 rows
    // come first.
    const struct {
        int ordemReajustes;
        int impressao;
        const char* contratos;
    } cases[] = {
        {1, -1, "C-9,C-1,C-1,C-5"},  // plan, then adjustment
        {0, -1, "C-1,C-1,C-5,C-9"},  // plan registration, then plan name
        {0, 0, "C-9,C-1,C-1,C-5"},
        {0, 1, "C-1,C-1,C-5,C-9"},   // contract, then adjustment
        {1, 2, "C-9,C-1,C-1,C-5"},
    };
    for (const auto& c : cases) {
        OrdemReajustes = c.ordemReajustes;
        dm_->SetOrdemImpressao(c.impressao);
        dm_->AbreReajustesComunicado(kOper, kData(), 1);
        EXPECT_EQ(Column(*dm_->qryReajContr, "NR_CONTRATO").join(u','), c.contratos)
            << c.ordemReajustes << " " << c.impressao;
    }
    // Clearing sets the printing order back to -1. The plan and adjustment queries stay open on
    // kOper's two plans and four adjustments.
    dm_->LimpaOrdemImpressao();
    EXPECT_EQ(dm_->OrdemImpressao(), -1);
    EXPECT_EQ(dm_->qryPlano->RecordCount(), 2);
    EXPECT_EQ(dm_->qryReajuste->RecordCount(), 4);

    OrdemReajustes = 1;
    dm_->AbreReajustesComunicado(kOper, kData(), 1);
    TQuery& r = *dm_->qryReajContr;
    // NM_PATR is calculated from IN_PATR: 2 gives "Com patrocinador", 3 gives "Sem patrocinador",
    // and 4 gives an empty text.
    EXPECT_EQ(Column(r, "NM_PATR"), QStringList({"Com patrocinador", "Sem patrocinador", "Sem patrocinador", ""}));
    r.First();
    EXPECT_EQ(r.FieldByName("TX_JUST_TECN").AsString(), "Texto com 'aspas'; e ponto e vírgula");
    EXPECT_EQ(r.FieldByName("NM_PLANO").AsString(), "Plano Z");

    // A new adjustment appended to the join goes to the adjustment table.
    r.Append();
    r.FieldByName("NR_REGS_OPER").SetAsString(kOper);
    r.FieldByName("DT_INIC_VIGN").SetAsDateTime(kData());
    r.FieldByName("SEQ_COMUNICADO").SetAsInteger(1);
    r.FieldByName("SEQ_PLANO").SetAsInteger(1);
    r.FieldByName("SEQ_REAJUSTE").SetAsInteger(9);
    r.FieldByName("IN_PATR").SetAsInteger(2);
    r.FieldByName("TX_JUST_TECN").SetAsString("a'b;c");
    r.Post();
    // The calculated sponsor name is worked out again for the posted row.
    EXPECT_EQ(r.FieldByName("NM_PATR").AsString(), "Com patrocinador");
    EXPECT_EQ(Scalar("SELECT TX_JUST_TECN FROM TB_REAJUSTE WHERE SEQ_REAJUSTE = 9").toString(), "a'b;c");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_PLANO_REAJUSTE").toInt(), 3);

    // Plan 2's three adjustments are deleted, so the four seeded ones plus adjustment 9 leave two.
    dm_->ExcluiReajustesPlano(kOper, 2, kData(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_REAJUSTE").toInt(), 2);
    dm_->AbreIncReajuste(kOper, kData(), 1);
    EXPECT_EQ(dm_->QryIncReajuste->RecordCount(), 2);
}

// Read forward, for a walk of one operation, the communication's join holds
// field by field what the shared join holds when every row is kept, in a
// dataset of its own: the shared plans, adjustments and join are left as
// they are, open on their rows, while the reading lives and after it.
TEST_F(DataModule, AForwardReadingHasItsOwnJoinWithTheSameRows)
{
    // Unlike the earlier helper, this one leaves out the origin table, so a separate dataset can
    // compare equal to the shared join.
    auto conteudo = [](TDataSet& d) {
        QStringList linhas;
        for (d.First(); !d.Eof(); d.Next()) {
            QStringList campos;
            for (int i = 0; i < d.FieldCount(); ++i)
                campos << d.Fields(i).FieldName() + u'=' + QString::number(int(d.Fields(i).DataType())) + u'/' +
                              d.Fields(i).AsString();
            linhas << campos.join(u';');
        }
        return linhas;
    };
    // Each printing order is checked, because the join's order follows it.
    for (int impressao : {-1, 0, 1}) {
        SCOPED_TRACE(impressao);
        dm_->SetOrdemImpressao(impressao);
        dm_->AbreReajustesComunicado(kOper, kData(), 1);
        const QStringList planos = conteudo(*dm_->qryPlano), reajustes = conteudo(*dm_->qryReajuste),
                          juncao = conteudo(*dm_->qryReajContr);
        // The shared join is parked on its last row so that any move caused by the reading can be
        // detected.
        dm_->qryReajContr->Last();
        const int posicao = dm_->qryReajContr->RecNo();
        {
            // The reading sits in its own block so the checks after it also cover what its
            // destruction does.
            const TdmKWS::TLeituraReajustes leitura = dm_->LeReajustesComunicado(kOper, kData(), 1);
            EXPECT_NE(&leitura.Juncao(), dm_->qryReajContr);
            EXPECT_TRUE(leitura.Juncao().ForwardOnly());
            EXPECT_EQ(conteudo(leitura.Juncao()), juncao);
            // A second walk gives the same rows, so First can be called again on the forward-only
            // join.
            EXPECT_EQ(conteudo(leitura.Juncao()), juncao) << "walked again";
            EXPECT_EQ(dm_->qryReajContr->RecNo(), posicao) << "the shared join moved";
        }
        // The shared queries stay open and scrollable, so screens bound to them keep working.
        for (TQuery* q : {dm_->qryPlano, dm_->qryReajuste, dm_->qryReajContr}) {
            EXPECT_TRUE(q->Active()) << q->objectName().toStdString();
            EXPECT_FALSE(q->ForwardOnly()) << q->objectName().toStdString();
        }
        EXPECT_EQ(conteudo(*dm_->qryPlano), planos);
        EXPECT_EQ(conteudo(*dm_->qryReajuste), reajustes);
        EXPECT_EQ(conteudo(*dm_->qryReajContr), juncao);
    }
    // The printing order is set back to -1 when the test ends.
    dm_->LimpaOrdemImpressao();
}

TEST_F(DataModule, DuplicatedContractsOfAPlan)
{
    ScriptedDialogs dialogs;
    // Plan 2 uses contract C-1 for two adjustments, so the query lists C-1 with QUANT 2.
    auto q = dm_->VerificaDuplicidadeContrato(kOper, kData(), 1, 2);
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(Column(*q, "NR_CONTRATO"), QStringList({"C-1"}));
    EXPECT_EQ(q->FieldByName("QUANT").AsInteger(), 2);

    // With the connection closed, the check fails inside the module. It shows an error dialog,
    // answered here with OK, and returns an inactive query instead of throwing.
    dm_->adoconKWS->Close();
    dialogs.Expect("Erro Verifica Duplicidade ", IDOK);
    q = dm_->VerificaDuplicidadeContrato(kOper, kData(), 1, 2);
    EXPECT_FALSE(q->Active());
}

TEST_F(DataModule, OperatorTableIsReopenedOnTheSameOperator)
{
    dm_->tblOper->Open();
    ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", "000002"));
    db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL) VALUES ('000003', 'AAA')");
    // The refresh shows the row inserted meanwhile and puts the cursor back on the operator that
    // was current, 000002.
    dm_->AtualizaTabelaOperadora();
    EXPECT_EQ(dm_->tblOper->RecordCount(), 3);
    EXPECT_EQ(dm_->tblOper->FieldByName("NR_REGS_OPER").AsString(), "000002");
    dm_->adoconKWS->Close();
    // A refresh on a closed connection does not throw.
    EXPECT_NO_THROW(dm_->AtualizaTabelaOperadora());
}

TEST_F(DataModule, PeriodListsNameTheirDates)
{
    dm_->qrySelPeriodoReajuste->Open();
    // The period column spells the date out in long Portuguese form.
    EXPECT_EQ(Column(*dm_->qrySelPeriodoReajuste, "PERIODOREAJ").first(), "31 de janeiro de 2004");
    db_.Execute("INSERT INTO TB_COMUNICADO_SEM_REAJUSTE VALUES (?, '2007-01-01', 0)", {kOper});
    dm_->qrySelPeriodoSemReajuste->Open();
    EXPECT_EQ(Column(*dm_->qrySelPeriodoSemReajuste, "Ano"), QStringList({"2007"}));
}

TEST_F(DataModule, NoAdjustmentContractsOfAYear)
{
    db_.Execute("INSERT INTO TB_SEM_REAJUSTE VALUES ('X1', 1, ?, '2007-01-01', 5, 3), "
                "('X2', 1, ?, '2008-01-01', 5, 2)",
                {kOper, kOper});
    // Opened without an operator and a year, the query finds no rows.
    dm_->qrySemReajContr->Open();
    EXPECT_TRUE(dm_->qrySemReajContr->IsEmpty());
    // Only the contract of 2007 is returned; the 2008 row is left out.
    dm_->AbreSemReajustesAno(kOper, EncodeDate(2007, 1, 1));
    EXPECT_EQ(Column(*dm_->qrySemReajContr, "NR_CONTRATO"), QStringList({"X1"}));
    EXPECT_EQ(dm_->qrySemReajContr->FieldByName("NM_PATR").AsString(), "Sem patrocinador");
}

TEST_F(DataModule, ItemTypesOfTheLayout)
{
    dm_->AbreItensDespesa();
    // Layout 3.1.5 lists 15 item types, with code 6 first, and layout 2.7.0 lists 17.
    EXPECT_EQ(dm_->qryItemDespesa->RecordCount(), 15);
    EXPECT_EQ(dm_->qryItemDespesa->FieldByName("CD_ITEM_DESP_ASST").AsInteger(), 6);
    VersaoComunicado = QStringLiteral("2.7.0");
    dm_->AbreItensDespesa();
    EXPECT_EQ(dm_->qryItemDespesa->RecordCount(), 17);
}

TEST_F(DataModule, ItemsTotalsAndRemoval)
{
    // True means the adjustment has items, while adjustment 7 has none. The existence query is
    // closed again afterwards.
    EXPECT_TRUE(dm_->TotalizaItensDespReaj(kOper, kData(), 1, 1, 1));
    EXPECT_FALSE(dm_->qryExisteItemDesp->Active());
    EXPECT_FALSE(dm_->TotalizaItensDespReaj(kOper, kData(), 1, 1, 7));
    dm_->AbreIncItemDespesa(kOper, kData(), 1, 1, 1);
    EXPECT_EQ(Column(*dm_->qryIncItemDespesa, "CD_ITEM_DESP_ASST"), QStringList({"3", "6"}));

    dm_->AbreReajustesComunicado(kOper, kData(), 1);
    // The query is created without an owner, so the unique_ptr deletes it.
    const std::unique_ptr<TQuery> itens(dm_->NovaConsulta(QStringLiteral("qryFatorModerador"), nullptr));
    // The items are those of the join's current row, adjustment 1 of plan 1, which is first under
    // OrdemReajustes 1.
    dm_->AbreFatorModerador(*itens, *dm_->qryReajContr);
    EXPECT_EQ(Column(*itens, "DE_ITEM_DESP_ASST"),
              QStringList({"Consultas médicas eletivas", "Exames simples"}));

    // Adjustment 1's two items are deleted, and the item of adjustment 2 remains.
    dm_->ExcluiItensDespReaj(kOper, kData(), 1, 1, 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE").toInt(), 1);
}

TEST_F(DataModule, ItemEditsAreWrittenToTheItemTableOnly)
{
    dm_->AbreItensDespReaj(kOper, kData(), 1, 1, 1);
    TClientDataSet& c = *dm_->cdsItemDespReaj;
    ASSERT_EQ(c.RecordCount(), 2);
    EXPECT_EQ(c.FieldByName("DE_ITEM_DESP_ASST").AsString(), "Consultas médicas eletivas");
    // Values are displayed with two decimals, a comma as decimal separator and a dot between
    // thousands.
    EXPECT_EQ(c.FieldByName("VL_FRANQUIA_ITEM_ANTES").DisplayText(), "10,00");
    c.Edit();
    c.FieldByName("VL_FRANQUIA_ITEM_APOS").SetText("1234,5");
    c.FieldByName("TX_OBSERVACAO").SetAsString("obs 'nova'; ok");
    // The description comes from the item type table and is changed only in the cache. The check
    // below shows the type table still holds the old text after ApplyUpdates.
    c.FieldByName("DE_ITEM_DESP_ASST").SetAsString("não gravar");
    c.Post();
    EXPECT_EQ(c.FieldByName("VL_FRANQUIA_ITEM_APOS").DisplayText(), "1.234,50");
    // ApplyUpdates returns the number of errors, so 0 means every change was written.
    EXPECT_EQ(c.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT VL_FRANQUIA_ITEM_APOS FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_REAJUSTE = 1 AND "
                     "CD_ITEM_DESP_ASST = 6").toDouble(), 1234.5);
    EXPECT_EQ(Scalar("SELECT TX_OBSERVACAO FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_REAJUSTE = 1 AND "
                     "CD_ITEM_DESP_ASST = 6").toString(), "obs 'nova'; ok");
    // The other adjustment's row of the same item type is untouched.
    EXPECT_EQ(Scalar("SELECT VL_FRANQUIA_ITEM_APOS FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_REAJUSTE = 2").toDouble(), 6.0);
    EXPECT_EQ(Scalar("SELECT DE_ITEM_DESP_ASST FROM TA_TIPO_ITEM_DESP_ASSISTENCIAL WHERE CD_ITEM_DESP_ASST = 6")
                  .toString(), "Consultas médicas eletivas");

    // Once the window has loaded the items the list is fixed.
    c.SetTag(1);
    EXPECT_THROW(c.Append(), EAbort);
    EXPECT_EQ(c.RecordCount(), 2);
}

TEST_F(DataModule, TypedTextsOfTheItemColumns)
{
    ScriptedDialogs dialogs;
    dm_->AbreItensDespReaj(kOper, kData(), 1, 1, 1);
    TClientDataSet& c = *dm_->cdsItemDespReaj;
    c.Edit();
    // Typed text is parsed with a comma as decimal separator and rounded to two decimals, so
    // "2,345" gives 2.35.
    c.FieldByName("PC_FRANQUIA_ITEM_ANTES").SetText("5");
    EXPECT_EQ(c.FieldByName("PC_FRANQUIA_ITEM_ANTES").AsFloat(), 5.0);
    c.FieldByName("PC_FRANQUIA_ITEM_APOS").SetText("2,345");
    EXPECT_EQ(c.FieldByName("PC_FRANQUIA_ITEM_APOS").AsFloat(), 2.35);
    const struct {
        const char* campo;
        const char* mensagem;
    } ruins[] = {
        {"VL_FRANQUIA_ITEM_ANTES", "Valor antes da alteração  inválido 1.0x"},
        {"VL_FRANQUIA_ITEM_APOS", "Valor após alteração inválido 1.0x"},
        {"PC_FRANQUIA_ITEM_ANTES", "Percentual antes da alteração inválido 1.0x"},
        {"PC_FRANQUIA_ITEM_APOS", "Percentual depois da alteração inválido 1.0x"},
    };
    // Text that cannot be parsed shows the field's error dialog and leaves the field's value as it
    // was.
    for (const auto& r : ruins) {
        const double antes = c.FieldByName(r.campo).AsFloat();
        dialogs.Expect(QString::fromUtf8(r.mensagem), IDOK);
        c.FieldByName(r.campo).SetText("1.0x");
        EXPECT_EQ(c.FieldByName(r.campo).AsFloat(), antes) << r.campo;
    }
    ASSERT_EQ(dialogs.Shown().size(), 4u);
    // The dialog text is compared character by character, including its two spaces.
    EXPECT_EQ(dialogs.Shown()[0].text, "Valor antes da alteração  inválido 1.0x");
    EXPECT_EQ(dialogs.Shown()[0].type, mtError);
    c.Cancel();
}

TEST_F(DataModule, ItemPostingRules)
{
    // Each row fills the first item's four values and its observation, and names the rule whose
    // warning Post must raise, 0 meaning accepted. For example, 1e11 before the change is rule 1,
    // and 99.991 after the change passes the 99.99 limit, which is rule 11. Rules 5 and 6 still
    // apply while copying, and a blank observation counts as empty.
    const struct {
        double va, vd, pa, pd;
        const char* obs;
        int regra;  // 0: accepted
        bool copiando;
    } cases[] = {
        {10, 12, 0, 0, "justificado", 0, false},
        {0, 0, 0, 0, "", 0, false},
        {1e11, 1, 0, 0, "x", 1, false},
        {1, 1e11 + 1, 0, 0, "x", 2, false},
        {-1, 1, 0, 0, "x", 3, false},
        {1, -1, 0, 0, "x", 4, false},
        {1, 0, 2, 0, "x", 5, true},
        {0, 1, 0, 2, "x", 6, true},
        {10, 0, 0, 0, "x", 7, false},
        {10, 0, 0, 0, "", 0, true},  // copying: only the first rules
        {0, 10, 0, 0, "x", 8, false},
        {10, 10, 0, 0, "x", 9, false},
        {0, 0, 100, 1, "x", 10, false},
        {0, 0, 1, 99.991, "x", 11, false},
        {0, 0, -1, 1, "x", 12, false},
        {0, 0, 1, -1, "x", 13, false},
        {0, 0, 5, 0, "x", 14, false},
        {0, 0, 0, 5, "x", 15, false},
        {0, 0, 5, 5, "x", 16, false},
        {10, 12, 0, 0, "  ", 17, false},
        {0, 0, 1, 2, "", 17, false},
        {0, 0, 0, 0, "obs", 18, false},
    };
    // The messages are indexed by rule number, and index 0 is unused.
    const char* mensagens[] = {
        "",
        "Valor Antes da alteração inválido",
        "Valor Após a alteração inválido",
        "Valor Antes da Alteração de Franquia/Co-participação\r não pode ser menor que zero.",
        "Valor Após a Alteração de Franquia/Co-participação\r não pode ser menor que zero",
        "As colunas de Valores e Percentuais (%) não podem ser \rpreenchidas ao mesmo tempo para um mesmo item de "
        "cobertura.",
        "As colunas de Valores e Percentuais (%) não podem ser \rpreenchidas ao mesmo tempo para um mesmo item de "
        "cobertura.",
        "Valor Após a Alteração de Franquia/Co-participação não pode\r ser igual a zero quando o Valor Antes da "
        "Alteração está preenchido.",
        "Valor Antes da Alteração de Franquia/Co-participação não pode\r ser igual a zero quando o Valor Após a "
        "Alteração está preenchido.",
        "Valor Antes da Alteração de Franquia/Co-participação deve ser diferente\r do Valor Após a Alteração, quando "
        "maiores que zero.",
        "Percentual Antes da Alteração de Franquia/Co-participação\rnão pode ser maior que 99.99",
        "Percentual Após a Alteração de Franquia/Co-participação\rnão pode ser maior que 99.99",
        "Percentual Antes da Alteração de Franquia/Co-participação\r não pode ser menor que zero.",
        "Percentual Após a Alteração de Franquia/Co-participação\r não pode ser menor que zero.",
        "Percentual Após a Alteração de Franquia/Co-participação\r não pode ser igual a zero quando o Percentual "
        "Antes da\r Alteração está preenchido.",
        "Percentual Antes da Alteração de Franquia/Co-participação\r não pode ser igual a zero quando o Percentual "
        "Após a    \rAlteração está preenchido.",
        "Percentual Antes da Alteração de Franquia/Co-participação deve ser \rdiferente do Percentual Após a "
        "Alteração, quando maiores que zero.",
        "Observação deve ser preenchida quando Valores\r ou Percentuais(%) forem informados.",
        "Observação só pode ser preenchida quando Valores \rou Percentuais(%) foram informados",
    };
    dm_->AbreItensDespReaj(kOper, kData(), 1, 1, 1);
    TClientDataSet& c = *dm_->cdsItemDespReaj;
    for (const auto& t : cases) {
        // "S" marks a communication being copied, which skips the later rules.
        IncorporandoComunicado = t.copiando ? QStringLiteral("S") : QStringLiteral("N");
        // A fresh responder for each case lets the count of dialogs show that exactly one warning
        // was raised.
        ScriptedDialogs dialogs;
        c.First();
        c.Edit();
        c.FieldByName("VL_FRANQUIA_ITEM_ANTES").SetAsFloat(t.va);
        c.FieldByName("VL_FRANQUIA_ITEM_APOS").SetAsFloat(t.vd);
        c.FieldByName("PC_FRANQUIA_ITEM_ANTES").SetAsFloat(t.pa);
        c.FieldByName("PC_FRANQUIA_ITEM_APOS").SetAsFloat(t.pd);
        c.FieldByName("TX_OBSERVACAO").SetAsString(QString::fromUtf8(t.obs));
        if (t.regra == 0) {
            EXPECT_NO_THROW(c.Post()) << t.va << " " << t.vd << " " << t.pa << " " << t.pd;
            EXPECT_TRUE(dialogs.Shown().empty());
            continue;
        }
        dialogs.Expect(QString::fromUtf8(mensagens[t.regra]), IDOK);
        // A broken rule shows a warning and aborts the Post. The record stays in edit state so the
        // user can correct it.
        EXPECT_THROW(c.Post(), EAbort) << "regra " << t.regra;
        ASSERT_EQ(dialogs.Shown().size(), 1u) << "regra " << t.regra;
        EXPECT_EQ(dialogs.Shown()[0].text, QString::fromUtf8(mensagens[t.regra])) << "regra " << t.regra;
        EXPECT_EQ(dialogs.Shown()[0].type, mtWarning);
        EXPECT_EQ(c.State(), TDataSetState::dsEdit);  // left for correction
        c.Cancel();
    }
    // Nulls count as zero and are stored so.
    ScriptedDialogs dialogs;
    // The last row is item 3, whose values were seeded as nulls. It is posted with no observation
    // and accepted, and the null percentage is then stored as a value.
    c.Last();
    EXPECT_EQ(c.FieldByName("CD_ITEM_DESP_ASST").AsInteger(), 3);
    c.Edit();
    c.FieldByName("TX_OBSERVACAO").Clear();
    c.Post();
    EXPECT_FALSE(c.FieldByName("PC_FRANQUIA_ITEM_APOS").IsNull());
}

TEST_F(DataModule, PendingProtocolIsStoredOnItsCommunication)
{
    QTemporaryDir dir;
    LeitorDeTeste leitor(dir.path() + "/");
    // The module reads receipts through the installed reader, so the test controls each read.
    dm_->SetLeitorProtocolo(&leitor);
    leitor.Cria("EnvioJQT.KVD");
    // The receipt matches communication 1 of kOper on kData. Its number, the transmitted flag and
    // today's date are stored, the file is deleted, and the transaction is closed.
    dm_->RegistraProtocolo();
    EXPECT_FALSE(leitor.Existe("EnvioJQT.KVD"));
    EXPECT_EQ(Scalar("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1 AND "
                     "DT_INIC_VIGN = '2004-01-31'").toString(), "123456789");
    EXPECT_EQ(Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1 AND "
                     "DT_INIC_VIGN = '2004-01-31'").toInt(), 1);
    // Appending an empty string turns the stored date into text, so it can be compared with
    // today's ISO date.
    EXPECT_EQ(Scalar("SELECT DT_PROTOCOLO_REGISTRO || '' FROM TB_COMUNICADO WHERE NR_PROTOCOLO_REGISTRO IS NOT NULL")
                  .toString(), DateToIso(Date()));
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());

    // Already stored (or nothing matches): nothing changes, the file goes.
    db_.Execute("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0");
    // The row already holds a number, so the new receipt changes nothing, not even the reset flag,
    // yet the file is still deleted.
    leitor.numero = "999";
    leitor.Cria("EnvioJQT.KVD");
    dm_->RegistraProtocolo();
    EXPECT_FALSE(leitor.Existe("EnvioJQT.KVD"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_COMUNICADO WHERE NR_PROTOCOLO_REGISTRO = '999'").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_COMUNICADO WHERE IN_TRANSMITIDO = 1").toInt(), 0);

    // Marked sent when its receipt could not be read: a later receipt gives it its number.
    db_.Execute("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 1, NR_PROTOCOLO_REGISTRO = NULL, "
                "DT_PROTOCOLO_REGISTRO = '2004-02-01' WHERE SEQ_COMUNICADO = 1 AND DT_INIC_VIGN = '2004-01-31'");
    leitor.numero = "555";
    leitor.Cria("EnvioJQT.KVD");
    dm_->RegistraProtocolo();
    EXPECT_EQ(Scalar("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1 AND "
                     "DT_INIC_VIGN = '2004-01-31'").toString(), "555");
    EXPECT_EQ(Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO WHERE SEQ_COMUNICADO = 1 AND "
                     "DT_INIC_VIGN = '2004-01-31'").toInt(), 1);
}

TEST_F(DataModule, AFailedProtocolKeepsTheFileAndIsReported)
{
    QTemporaryDir dir;
    LeitorDeTeste leitor(dir.path() + "/");
    // With no reader installed, registering throws.
    EXPECT_THROW(dm_->RegistraProtocolo(), Exception);  // no reader installed
    dm_->SetLeitorProtocolo(&leitor);

    // No file.
    EXPECT_THROW(dm_->RegistraProtocolo(), Exception);

    // A file the reader refuses.
    leitor.Cria("EnvioJQT.KVD");
    leitor.falha = "O arquivo de protocolo foi recusado";
    // A refused read throws, and the file is kept for a later attempt.
    EXPECT_THROW(dm_->RegistraProtocolo(), Exception);
    EXPECT_TRUE(leitor.Existe("EnvioJQT.KVD"));

    // A database failure while storing: rolled back, file kept, reason given.
    leitor.falha.clear();
    // The trigger makes every update of TB_COMMUNICADO fail with a known reason, to reach the
    // database error path.
    db_.Execute("CREATE TRIGGER recusa BEFORE UPDATE ON TB_COMUNICADO BEGIN SELECT RAISE(ABORT, 'sem espaço'); END");
    try {
        dm_->RegistraProtocolo();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The raised message states that the protocol was not registered and includes the
        // database's own reason.
        EXPECT_TRUE(e.Message().contains("não foi registrado")) << e.what();
        EXPECT_TRUE(e.Message().contains("sem espaço")) << e.what();
    }
    EXPECT_TRUE(leitor.Existe("EnvioJQT.KVD"));
    // After the failure the transaction is rolled back, the communication query is back in browse,
    // and no number is stored.
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_EQ(dm_->qryTxComunicado->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_COMUNICADO WHERE NR_PROTOCOLO_REGISTRO IS NOT NULL").toInt(), 0);

    // Once the cause is gone the same file is stored.
    db_.Execute("DROP TRIGGER recusa");
    // The kept file is read again, and its number is now stored.
    dm_->RegistraProtocolo();
    EXPECT_FALSE(leitor.Existe("EnvioJQT.KVD"));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TB_COMUNICADO WHERE NR_PROTOCOLO_REGISTRO = '123456789'").toInt(), 1);
}

TEST_F(DataModule, ImportStagingDatasetHasItsFields)
{
    TClientDataSet& c = *dm_->cdsImportacao;
    c.CreateDataSet();
    // CreateDataSet builds the twelve staging fields with their types and sizes.
    EXPECT_EQ(c.FieldCount(), 12);
    EXPECT_EQ(c.FieldByName("dt_iniaplic").DataType(), TFieldType::ftDate);
    EXPECT_EQ(c.FieldByName("justificativa").DataType(), TFieldType::ftMemo);
    EXPECT_EQ(c.FieldByName("nm_plano").Size(), 60);
}

TEST_F(DataModule, StagingDatasetsWriteThroughTheirProviders)
{
    dm_->cdsPlanoInc->Open();
    // The staging dataset lists the plans of every operator, three in the seed.
    EXPECT_EQ(dm_->cdsPlanoInc->RecordCount(), 3);
    dm_->cdsPlanoInc->Append();
    dm_->cdsPlanoInc->FieldByName("NR_REGS_OPER").SetAsString(kOper);
    dm_->cdsPlanoInc->FieldByName("SEQ_PLANO").SetAsInteger(4);
    dm_->cdsPlanoInc->FieldByName("NM_PLANO").SetAsString("Novo 'plano'");
    dm_->cdsPlanoInc->Post();
    // The appended plan, including its quote, is written through the provider.
    EXPECT_EQ(dm_->cdsPlanoInc->ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT NM_PLANO FROM TB_PLANO_REAJUSTE WHERE SEQ_PLANO = 4").toString(), "Novo 'plano'");
}

TEST_F(DataModule, AFifthReasonDoesNotWritePastTheFourNames)
{
    // Code 0 and code 5 are added to the reason codes the main window loads into
    // NomesMotivoReajuste.
    db_.Execute("INSERT INTO TA_MOTIVO_REAJUSTE VALUES (0, 'Primeiro'), (5, 'Quinto')");
    // The connection is closed so that ConectaBanco opens it again from the database directory set
    // below.
    dm_->adoconKWS->Close();
    ScriptedDialogs dialogs;
    {
        TfrmPrincipal p;
        p.SetDiretorioExecutavel(db_.Dir());
        p.SetPausaFinaliza(0);
        // Operator registration is replaced with a no-op, so activating the window opens no other
        // window.
        p.CadastraOperadora = [](QWidget*) {};
        p.ConectaBanco();
        p.FormActivate();
    }
    // Code 0 fills the first name, while code 5 writes nothing, leaving the fourth name as read.
    EXPECT_EQ(NomesMotivoReajuste[0], "Primeiro");
    EXPECT_EQ(NomesMotivoReajuste[3], "Sem Reajuste");
}

// Every program-wide value, changed through its name, is back at its start
// value after the one reset; the data module itself is left to its owner.
TEST(EstadoPrograma, OneCallPutsEveryValueBackToItsStart)
{
    TdmKWS modulo;
    // The module is installed as dmKWS only so the reset can be seen to clear it.
    dmKWS = &modulo;
    VersaoSistema = VersaoComunicado = QStringLiteral("3.1.5");
    DataComunicado = DataSemReajuste = DataGravacao = 38000.0;
    IncorporandoComunicado = ComunicadosAntigos = QStringLiteral("S");
    NovoComunicado = InicioAbortado = ValidacaoPeloMenu = ErrosNaGravacao = ErrosGravacaoNaGrade = true;
    OrdemReajustes = 1;
    NomesMotivoReajuste = {"a", "b", "c", "d"};
    PaginaAtual = 10;
    SequenciaGravacao = 7;

    ReiniciaEstadoPrograma();

    EXPECT_EQ(dmKWS, nullptr);
    EXPECT_TRUE(VersaoSistema.isEmpty());
    EXPECT_TRUE(VersaoComunicado.isEmpty());
    EXPECT_EQ(DataComunicado, -1.0);
    EXPECT_EQ(IncorporandoComunicado, "N");
    EXPECT_EQ(DataSemReajuste, 0.0);
    EXPECT_EQ(ComunicadosAntigos, "N");
    EXPECT_FALSE(NovoComunicado);
    EXPECT_EQ(OrdemReajustes, 0);
    EXPECT_FALSE(InicioAbortado);
    EXPECT_EQ(NomesMotivoReajuste, (std::array<QString, 4>{}));
    EXPECT_EQ(PaginaAtual, 0);
    EXPECT_FALSE(ValidacaoPeloMenu);
    EXPECT_FALSE(ErrosNaGravacao);
    EXPECT_FALSE(ErrosGravacaoNaGrade);
    EXPECT_EQ(DataGravacao, 0.0);
    EXPECT_EQ(SequenciaGravacao, 0);
    // The reset clears the pointer but leaves the module itself alive, with its connection object.
    EXPECT_NE(modulo.adoconKWS, nullptr);
}

TEST_F(DataModule, StatesAreReadAsStored)
{
    db_.Execute(QStringLiteral("INSERT INTO TB_UF (UF, CD_UF) VALUES ('xy', 98)"));
    // States are returned exactly as stored, so the lower-case "xy" is kept as it is. The set is
    // as large as the table.
    const QSet<QString> ufs = dm_->LeUFs();
    EXPECT_TRUE(ufs.contains(QStringLiteral("SP")));
    EXPECT_TRUE(ufs.contains(QStringLiteral("xy")));
    EXPECT_FALSE(ufs.contains(QStringLiteral("XY")));
    EXPECT_EQ(ufs.size(), db_.Scalar(QStringLiteral("SELECT count(*) FROM TB_UF")).toInt());
}

TEST_F(DataModule, NextNumbersAreTheHighestStoredPlusOne)
{
    const QString maiorAntes = dm_->qryMaiorNumPlano->SQL().join(u'\n');
    // Plans are numbered across the database, whatever the operator.
    EXPECT_EQ(dm_->ProximoNumeroPlano(), 4);
    // The query's SQL text is unchanged and the query is closed again after use.
    EXPECT_EQ(dm_->qryMaiorNumPlano->SQL().join(u'\n'), maiorAntes);
    EXPECT_FALSE(dm_->qryMaiorNumPlano->Active());

    // A date's communications of either layout hold its sequences.
    EXPECT_EQ(dm_->ProximaSequenciaComunicado(kOper, kData()), 3);
    EXPECT_EQ(dm_->ProximaSequenciaComunicado(kOper, EncodeDate(2005, 6, 1)), 2);
    EXPECT_EQ(dm_->ProximaSequenciaComunicado(kOper, EncodeDate(2007, 1, 1)), 1);
    EXPECT_EQ(dm_->ProximaSequenciaComunicado(QStringLiteral("000002"), kData()), 1);

    // Plan 2 of communication 1 has adjustments 2, 3 and 4, giving 4. Communication 2, and plan 3,
    // which belongs to another operator, both give 0.
    EXPECT_EQ(dm_->MaiorSequenciaReajuste(kOper, kData(), 1, 2), 4);
    EXPECT_EQ(dm_->MaiorSequenciaReajuste(kOper, kData(), 2, 2), 0);
    EXPECT_EQ(dm_->MaiorSequenciaReajuste(kOper, kData(), 1, 3), 0);
}

// The one way both imports find a stored plan.
TEST_F(DataModule, ImportsFindAPlanByItsKeyTheFirstBySequence)
{
    // Plans 4 and 5 share registration 999999999 and differ only in case and trailing spaces, and
    // plan 6 shares registration 100 with plan 2. These pairs test the tie rule: the lower
    // sequence wins.
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (4, ?, 'Saúde  ', '999999999'), "
                "(5, ?, 'SAÚDE', '999999999'), (6, ?, 'Outro nome', '100')",
                {kOper, kOper, kOper});
    TdmKWS::TPlanosImportacao planos = dm_->PlanosImportacao(kOper);
    struct Caso {
        const char* registro;
        const char* nome;
        std::optional<int> plano;
    };
    const Caso casos[] = {
        {"100", "Qualquer nome", 2},           // a registered plan by its number alone
        {"999999999", "saúde", 4},             // without registration by its name in upper case
        {"999999999", "Saúde Dental", std::nullopt},
        {"300", "Outro", std::nullopt},        // another operator's
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro);
        EXPECT_EQ(planos.Localiza(QString::fromUtf8(c.registro), QString::fromUtf8(c.nome)), c.plano);
    }

    // New plans are numbered from the highest stored plus one: 7, then 8. Plan 7 can be found
    // right away by its name in any case.
    EXPECT_EQ(planos.Inclui(QStringLiteral("999999999"), QStringLiteral("Nova")), 7);
    EXPECT_EQ(planos.Inclui(QStringLiteral("400"), QStringLiteral("Quarta")), 8);
    EXPECT_EQ(planos.Localiza(QStringLiteral("999999999"), QStringLiteral("NOVA")), 7);
    // Only the name of plan 2 changes, and its registration 100 stays.
    planos.Renomeia(2, QStringLiteral("Plano B"));
    EXPECT_EQ(Scalar("SELECT group_concat(SEQ_PLANO || '/' || NR_REG_PLANO || '/' || NM_PLANO, ';') FROM "
                     "(SELECT * FROM TB_PLANO_REAJUSTE WHERE SEQ_PLANO IN (2, 7, 8) ORDER BY SEQ_PLANO)")
                  .toString(),
              QStringLiteral("2/100/Plano B;7/999999999/Nova;8/400/Quarta"));
}

TEST_F(DataModule, ReasonCodesAreReadAsStored)
{
    const QSet<int> motivos = dm_->LeMotivosReajuste();
    EXPECT_FALSE(motivos.isEmpty());
    // The set holds each reason code of the table exactly once, the smallest code included.
    EXPECT_EQ(motivos.size(), Scalar("SELECT count(*) FROM TA_MOTIVO_REAJUSTE").toInt());
    EXPECT_TRUE(motivos.contains(Scalar("SELECT min(CD_MOTIVO_REAJUSTE) FROM TA_MOTIVO_REAJUSTE").toInt()));
}
