// The yearly no-adjustment communication both ways: a file in the import
// layout ("S1"/"S2"/"S9") is stored, the year is written for manual delivery
// ("A3"/"B3"/"Z3", scrambled and gzipped), the written file is read back field
// by field, turned into the import layout again and imported over the same
// year: the stored contracts come back unchanged. Accents, plans without
// registration and the widest values the layouts allow travel the whole way.
#include "import_validation/ImportaSemReajuste.h"
#include "submission/GravaSemReajuste.h"

#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "platform/db/Table.h"
#include "platform/rtl/Codec.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/GzipLido.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Header fields of the source file; the company name's accents must survive Windows-1252 encoding,
// scrambling and gzip, and the name must replace the 'Antiga' one stored in SetUp.
const QString kOper = QStringLiteral("123455");
const QString kCnpj = QStringLiteral("11222333000181");
const QString kRazao = QStringLiteral("Saúde Ação Operadora de Planos Coletivos São João Ltda");

// Pads on the right with blanks to the field width; leftJustified does not truncate by default, so
// a longer text keeps its length and shifts every field after it.
QString Brancos(const QString& s, int largura)
{
    return s.leftJustified(largura, u' ');
}

// One import contract line of 102 characters: S2, registration 9, plan 60, contract 20, modality 1
// and beneficiaries zero-filled to 10, at the offsets 2, 11, 71, 91 and 92 the test reads back.
QString S2(const QString& registro, const QString& plano, const QString& contrato, const QString& modalidade,
           qint64 beneficiarios)
{
    return QStringLiteral("S2") + registro + Brancos(plano, 60) + Brancos(contrato, 20) + modalidade +
           QString::number(beneficiarios).rightJustified(10, u'0');
}

// Header, four contracts and trailer: the first two share a plan, the third fills every field to
// its width with 2147483647, the largest signed 32-bit value, as beneficiaries, and the fourth has
// accents in a three-character contract.
QStringList ArquivoSemReajuste()
{
    // Forty characters repeated and cut at 60 fill the plan field exactly and end in "Ébano", a
    // letter rather than a blank.
    const QString longo = QString(QStringLiteral("Plano Coletivo Ébano Ítalo Úrsula Ñandu ")).repeated(2).left(60);
    // Header of 90 characters whose date is not the first of January, yet Gravados must find the
    // four contracts under 2009-01-01.
    return {QStringLiteral("S1") + kOper + kCnpj + Brancos(kRazao, 60) + QStringLiteral("15082009"),
            S2(QStringLiteral("123456781"), QStringLiteral("Plano Básico Enfermaria Família"),
               QStringLiteral("APÓLICE Nº 2"), QStringLiteral("2"), 150),
            S2(QStringLiteral("123456781"), QStringLiteral("Plano Básico Enfermaria Família"),
               QStringLiteral("CTR-0001"), QStringLiteral("1"), 1),
            S2(QStringLiteral("999999999"), longo, QStringLiteral("12345678901234567890"), QStringLiteral("1"),
               2147483647),
            S2(QStringLiteral("999999999"), QStringLiteral("Odontológico"), QStringLiteral("ção"),
               QStringLiteral("2"), 12345678),
            QStringLiteral("S9000006000004")};
}

// Un-gzips the written file and unscrambles each line.
QStringList LinhasEscritas(const QString& nome)
{
    // A failed gzip read is recorded but not fatal; the checks below still run on whatever data
    // came back.
    const TGzLido gz = DescomprimeArquivoGzip(nome);
    EXPECT_TRUE(gz.ok);
    const QByteArray& texto = gz.dados;
    EXPECT_TRUE(texto.endsWith("\r\n"));
    // Every line ends in CR LF, left unscrambled.
    QList<QByteArray> partes = texto.split('\n');
    // Splitting on LF after the final CR LF leaves an empty last part, dropped here.
    EXPECT_TRUE(partes.last().isEmpty());
    partes.removeLast();
    QStringList linhas;
    for (const QByteArray& l : partes) {
        // Each remaining part must end in CR, chopped off before the line is unscrambled and
        // decoded from Windows-1252.
        EXPECT_TRUE(l.endsWith('\r'));
        linhas << Win1252::Decode(Utilitarios::CodificaTexto(l.chopped(1), 83, 1));
    }
    return linhas;
}

class IdaEVoltaSemReajuste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Program-wide state is reset here and in TearDown, so nothing another test left reaches
        // the import or the writer.
        ReiniciaEstadoPrograma();
        ASSERT_TRUE(dir_.isValid());
        // The operator starts with another company name; the last check shows the import replaced
        // it with the file's.
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, 'Antiga', ?)",
                    {kOper, kCnpj});
        dm_ = std::make_unique<TdmKWS>();
        // The global dmKWS points at the module this fixture owns, valid until dm_ is destroyed.
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
        dm_->tblOper->Open();
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
    }
    void TearDown() override { ReiniciaEstadoPrograma(); }

    void Importa(const QStringList& linhas)
    {
        const QString nome = dir_.path() + QStringLiteral("/semreajuste.txt");
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Lines joined and ended with CR LF, encoded in Windows-1252 so each accented letter is
        // one byte.
        f.write(Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.close();
        TfrmImportaSemReajuste frm;
        frm.fnArqComunicado->setText(nome);
        ScriptedDialogs caixas;
        // Scripted answers, in order: confirm, then acknowledge; Pending() at zero shows both
        // messages appeared.
        caixas.Expect(QStringLiteral("Confirma a importação"), mrYes);
        caixas.Expect(QStringLiteral("Importação realizada com sucesso!!"), mrOk);
        frm.btnCriaClick();
        EXPECT_EQ(caixas.Pending(), 0u);
        // The operator table is put back on this operator after the import, as SetUp left it, for
        // the writer built on the same module.
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
    }
    QStringList Escreve()
    {
        TGravaSemReajuste gravador(*dm_);
        gravador.SetDestino(dir_.path());
        // Operator 123455 and the date 2009-01-01 give the file name S123455_20090101.xog read
        // below.
        gravador.SetData(EncodeDate(2009, 1, 1));
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("foi gerado com sucesso!"), mrOk);
        EXPECT_EQ(gravador.Grava(), TGravaSemReajuste::TResultado::Gravado);
        EXPECT_EQ(caixas.Pending(), 0u);
        return LinhasEscritas(dir_.path() + QStringLiteral("/S123455_20090101.xog"));
    }
    // The stored contracts of the year with their plans, in a fixed order.
    QString Gravados() const
    {
        // The rows are ordered by their own text and joined by ';', so two reads compare equal
        // only when the same plan, contract, IN_PATR and beneficiaries are stored.
        return db_
            .Scalar("SELECT group_concat(l, ';') FROM (SELECT p.NR_REG_PLANO || '|' || p.NM_PLANO || '|' || "
                    "s.NR_CONTRATO || '|' || s.IN_PATR || '|' || s.NR_BENE AS l FROM TB_SEM_REAJUSTE s JOIN "
                    "TB_PLANO_REAJUSTE p ON p.NR_REGS_OPER = s.NR_REGS_OPER AND p.SEQ_PLANO = s.SEQ_PLANO "
                    "WHERE s.DT_INIC_VIGN = '2009-01-01' ORDER BY l)")
            .toString();
    }

    // Declared before dm_, the database outlives the module connected to it, since members are
    // destroyed in reverse order.
    TempDatabase db_;
    QTemporaryDir dir_;
    std::unique_ptr<TdmKWS> dm_;
};

TEST_F(IdaEVoltaSemReajuste, TheWrittenFileImportedAgainGivesBackTheStoredContracts)
{
    const QStringList origem = ArquivoSemReajuste();
    Importa(origem);
    const QString antes = Gravados();
    // Three separators mean four stored contracts, one per source line.
    ASSERT_EQ(antes.count(u';'), 3) << antes.toStdString();

    const QStringList escritas = Escreve();
    ASSERT_EQ(escritas.size(), 6);
    // Header: the operator as the file gave it, the year's first of January.
    const QString& a3 = escritas[0];
    // A3 keeps the S1 layout, 2+6+14+60+8 characters, but with the year's start in place of the
    // source date.
    EXPECT_EQ(a3.size(), 90);
    EXPECT_EQ(a3.left(2), QStringLiteral("A3"));
    EXPECT_EQ(a3.mid(2, 6), kOper);
    EXPECT_EQ(a3.mid(8, 14), kCnpj);
    EXPECT_EQ(a3.mid(22, 60), Brancos(kRazao, 60));
    EXPECT_EQ(a3.mid(82, 8), QStringLiteral("01012009"));
    // Each contract line carries the fields of one line of the source file.
    QStringList deOrigem, escritos;
    // Both lists are sorted before comparing, so the order in which contracts are written doesn't
    // matter.
    for (int i = 1; i <= 4; ++i) {
        const QString& s2 = origem[i];
        deOrigem << s2.mid(2, 9) + u'|' + s2.mid(11, 60) + u'|' + s2.mid(71, 20) + u'|' +
                        (s2.at(91) == u'1' ? u'2' : u'3') + u'|' + s2.mid(92, 10);
        const QString& b3 = escritas[i];
        // B3 is 108 characters: B3, a six-digit sequence, then registration 9, plan 60, contract
        // 20, modality 1 and beneficiaries 10 from offset 8.
        EXPECT_EQ(b3.size(), 108);
        EXPECT_EQ(b3.left(2), QStringLiteral("B3"));
        bool numero = false;
        // Only a positive number is required of the sequence; its value is not compared.
        EXPECT_GT(b3.mid(2, 6).toInt(&numero), 0);
        EXPECT_TRUE(numero);
        escritos << b3.mid(8, 9) + u'|' + b3.mid(17, 60) + u'|' + b3.mid(77, 20) + u'|' + b3.at(97) + u'|' +
                        b3.mid(98, 10);
    }
    deOrigem.sort();
    escritos.sort();
    EXPECT_EQ(escritos, deOrigem);
    EXPECT_EQ(escritas[5], QStringLiteral("Z3000005000004"));

    // Back into the import layout and over the same year, reopened.
    QStringList volta = {QStringLiteral("S1") + a3.mid(2)};
    for (int i = 1; i <= 4; ++i) {
        const QString& b3 = escritas[i];
        // mid(8, 89) takes registration, plan and contract together, 9+60+20 characters, straight
        // into their S2 positions.
        volta << QStringLiteral("S2") + b3.mid(8, 89) + (b3.at(97) == u'2' ? u'1' : u'2') + b3.mid(98, 10);
    }
    volta << QStringLiteral("S9000006000004");
    // Contracts deleted and the transmitted flag cleared so the second import meets a year not yet
    // sent; plans are kept and counted, and the count must not grow.
    db_.Execute("DELETE FROM TB_SEM_REAJUSTE");
    db_.Execute("UPDATE TB_COMUNICADO_SEM_REAJUSTE SET IN_TRANSMITIDO = 0");
    const QString planos = db_.Scalar("SELECT COUNT(*) FROM TB_PLANO_REAJUSTE").toString();
    Importa(volta);
    EXPECT_EQ(Gravados(), antes);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_PLANO_REAJUSTE").toString(), planos);
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(), kRazao);
}

}  // namespace
