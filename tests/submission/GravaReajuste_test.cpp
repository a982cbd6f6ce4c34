// The submission writer against a stored communication: the fixed-width lines
// field by field, the manual file read back end to end (gunzip, unscramble,
// columns), the stops before writing, the pre-write checks, and the hand-over
// to a fake transmitter with the storing of its protocol.
#include "submission/GravaReajuste.h"

#include "app/BancoVazio.h"
#include "app/UtilKWS.h"
#include "app/Utilitarios.h"
#include "app/udmKWS.h"
#include "grid/ExtGrid.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "submission/ArquivoTexto.h"
#include "submission/Crc32.h"
#include "submission/uJQT.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/LinhaValida.h"
#include "tests/support/GzipLido.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>

#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The operator's registration code. C1 lines begin with it, after "C1", and the gzip comment of
// the manual file holds it.
const QString kOper = QStringLiteral("000019");
const QString kCnpj = QStringLiteral("11222333000181");
// Plan 1's registration number, expected at column 3 with width 9 of its C2 line.
const QString kRegistrado = QStringLiteral("123456781");
// The name of the protocol file the transmitter leaves under its Protocolos folder;
// ArquivoProtocolo builds its full path.
const QString kProtocolo = QStringLiteral("EnvioJQT.KVD");

// The single date of every communication the fixture inserts, and the date handed to the writer.
TDateTime kData()
{
    return EncodeDate(2004, 1, 31);
}

// 1-based position and width, as the layout is written.
QString Em(const QString& linha, int pos, int largura)
{
    // Turns the layout's 1-based position into mid's 0-based one: Em(l, 3, 9) is l.mid(2, 9).
    return linha.mid(pos - 1, largura);
}

// A row that passes every check, of this file's operator.
QVariantMap LinhaValida()
{
    return kvd_teste::LinhaValida(kOper);
}

using Gzip = TGzLido;

Gzip Descomprime(const QString& arquivo)
{
    Gzip r = DescomprimeArquivoGzip(arquivo);
    // EXPECT rather than ASSERT: a failed gunzip is reported with the file name, and the caller
    // still gets r.
    EXPECT_TRUE(r.ok) << arquivo.toStdString();
    return r;
}

// Splits at CR LF and gives each line back unscrambled.
QStringList LinhasClaras(const QByteArray& bytes, QByteArray* claro = nullptr)
{
    // Every line, the last included, ends in CR LF, so splitting at '\n' leaves an empty last
    // part, which is checked and dropped below.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList linhas;
    QByteArray tudo;
    QList<QByteArray> partes = bytes.split('\n');
    EXPECT_TRUE(partes.last().isEmpty());
    partes.removeLast();
    for (const QByteArray& l : partes) {
        EXPECT_TRUE(l.endsWith('\r'));
        // Only the bytes before '\r' are unscrambled, because the terminator is written plain. The
        // file tests scramble with a third argument of 0, and this call undoes it with 1.
        const QByteArray b = Utilitarios::CodificaTexto(l.chopped(1), 83, 1);
        linhas << Win1252::Decode(b);
        // Rebuilds the whole unscrambled stream with CR LF. The transmission test hashes exactly
        // these bytes to check the CRC handed to the transmitter.
        tudo += b + "\r\n";
    }
    if (claro)
        *claro = tudo;
    return linhas;
}

class GravaReajusteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(destino_.isValid());
        // The program's globals are reset before the version and flags are set, so nothing from an
        // earlier test leaks into the checks.
        ReiniciaEstadoPrograma();
        VersaoComunicado = QStringLiteral("3.1.5");
        OrdemReajustes = 1;
        ValidacaoPeloMenu = true;
        dm_ = std::make_unique<TdmKWS>();
        // The global data module pointer is aimed at this fixture's module for code that reaches
        // it that way.
        dmKWS = dm_.get();
        // The temporary database must be connected before the inserts below run on the module's
        // connection.
        db_.Conecta(*dm_->adoconKWS);
        Executa("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, ?, ?)",
                {kOper, "Operadora Saúde Ltda", kCnpj});
        // Plan 2 carries the registration '999999999', which the manual file test finds at column
        // 3 of the second C2 line.
        Executa("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) VALUES "
                "(1, ?, 'Plano Registrado', ?), (2, ?, 'Plano Livre', '999999999')",
                {kOper, kRegistrado, kOper});
        Comunicado(1);
        dm_->tblOper->Open();
        // Positions the operator table on this operator; LinhaC1 and the writer read its current
        // row.
        ASSERT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));

        // Column 4 holds the messages, column 2 the plan name and column 3 the contract; row 0 is
        // the fixed header.
        grade_.SetColCount(5);
        grade_.SetRowCount(2);
        grade_.SetFixedRows(1);

        gravador_ = std::make_unique<TGravaReajuste>(*dm_);
        gravador_->SetGradeErros(&grade_);
        gravador_->SetModo(TGravaReajuste::mdManual);
        gravador_->SetDestino(destino_.path());
        gravador_->SetData(kData());
        // A blank-padded sequence: the result names end in "_001", and SequenciaGravacao reads
        // back as 1.
        gravador_->SetSequencia(QStringLiteral("   1"));
        // Fills VersaoSistema and VersaoBanco; C1 expects both to be "3.1.5".
        gravador_->LeVersoesSistema();
    }
    void TearDown() override
    {
        // The writer goes first because it was built on *dm_.
        gravador_.reset();
        ReiniciaEstadoPrograma();
        dm_.reset();
    }

    void Executa(const QString& sql, const QVariantList& valores = {}) const { dm_->adoconKWS->Execute(sql, valores); }
    QVariant Valor(const QString& sql) const { return db_.Scalar(sql); }
    void Comunicado(int seq, const char* versao = "3.1.5") const
    {
        // Every communication belongs to the same operator and date, and they differ only in
        // sequence and layout version.
        Executa("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, VERSAO_KVD) "
                "VALUES (?, '2004-01-31', ?, ?)",
                {kOper, seq, versao});
    }
    // The text of the input/output error that ends the write ("" when none does).
    QString MensagemDeFalhaNaGravacao()
    {
        // Only EInOutError is caught; any other exception leaves the test, and a normal return
        // gives an empty string.
        try {
            gravador_->Grava();
        } catch (const EInOutError& e) {
            return e.Message();
        }
        return {};
    }
    void Grava(const QVariantMap& mudancas = {}) const
    {
        QVariantMap linha = LinhaValida();
        // A change to QVariant() stores NULL in that column, as the null-date case needs.
        for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
            linha[it.key()] = it.value();
        QStringList colunas, marcas;
        QVariantList valores;
        // Columns, placeholders and values are built in the same pass, so they stay aligned in the
        // map's key order.
        for (auto it = linha.begin(); it != linha.end(); ++it) {
            colunas << it.key();
            marcas << "?";
            valores << it.value();
        }
        Executa("INSERT INTO TB_REAJUSTE (" + colunas.join(',') + ") VALUES (" + marcas.join(',') + ")", valores);
    }
    // The current layout's full item table, zero except the items given.
    void GravaItens(std::initializer_list<std::tuple<int, double, double, double, double, QVariant>> alterados,
                    int plano = 1, int reajuste = 1) const
    {
        // One row is inserted for each of the layout's 15 codes, zero or not, so every row with
        // items yields 15 C4 lines. The last tuple element is the observation, and NULL by
        // default.
        for (int codigo : {6, 3, 4, 2, 5, 37, 34, 16, 20, 21, 22, 38, 23, 35, 7}) {
            std::tuple<int, double, double, double, double, QVariant> item{codigo, 0, 0, 0, 0, QVariant()};
            for (const auto& a : alterados)
                if (std::get<0>(a) == codigo)
                    item = a;
            Executa("INSERT INTO TB_ITEM_DESP_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, "
                    "SEQ_REAJUSTE, CD_ITEM_DESP_ASST, VL_FRANQUIA_ITEM_ANTES, VL_FRANQUIA_ITEM_APOS, "
                    "PC_FRANQUIA_ITEM_ANTES, PC_FRANQUIA_ITEM_APOS, TX_OBSERVACAO) "
                    "VALUES (?, '2004-01-31', 1, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {kOper, plano, reajuste, codigo, std::get<1>(item), std::get<2>(item), std::get<3>(item),
                     std::get<4>(item), std::get<5>(item)});
        }
    }
    // Two rows: one with a long justification and items, one without items.
    void GravaComunicadoCompleto() const
    {
        // Plan 1 gets 100 A, a line break, 100 B and 50 C: 250 characters once the break goes, so
        // three C3 lines plus 15 items. Plan 2 gets one short C3 line and no items. With C1 and C9
        // that makes 23 lines.
        Grava({{"LG_INT_FRANQ_COPART", "S"},
               {"PC_REAJ_COPART_FRANQ", 20},
               {"TX_JUST_TECN", QString(100, u'A') + "\r\n" + QString(100, u'B') + QString(50, u'C')}});
        GravaItens({{6, 1234.5, 1500, 0, 0, QStringLiteral("Consulta é cara")},
                    {3, 0, 0, 2.5, 3.75, QStringLiteral("Exame")}});
        Grava({{"SEQ_PLANO", 2},
               {"NR_CONTRATO", "CT-200"},
               {"PC_REAJ", 3.25},
               {"TX_JUST_TECN", "Curta"},
               {"CD_PLANO_OPER", "PL-LIVRE"}});
    }
    QString Temporario(const QString& ext) const
    {
        // Operator code, date and three-digit sequence. The caller picks the extension: ".rst" for
        // the temporary file, ".kvd" for the manual result and ".KVD" for the copy handed to the
        // transmitter.
        return destino_.filePath(QStringLiteral("C000019_20040131_001") + ext);
    }
    // Hidden entries are listed too, so a leftover hidden file would also fail the "nothing left"
    // checks.
    QStringList ArquivosDestino() const { return QDir(destino_.path()).entryList(QDir::Files | QDir::Hidden); }
    QStringList MensagensGrade() const
    {
        QStringList r;
        // Starts at 1 to skip the fixed header row and keeps only rows whose message cell is
        // filled.
        for (int l = 1; l < grade_.RowCount(); ++l)
            if (!grade_.Cells(4, l).isEmpty())
                r << grade_.Cells(4, l);
        return r;
    }
    // The stored row after the data module's join is opened on it.
    TQuery& Reajustes() const
    {
        // Opens the join for sequence 1 of this operator and date. The Linha functions read the
        // query's current row.
        dm_->AbreReajustesComunicado(kOper, kData(), 1);
        return *dm_->qryReajContr;
    }

    TempDatabase db_;
    QTemporaryDir destino_;
    std::unique_ptr<TdmKWS> dm_;
    TExtStringGrid grade_;
    std::unique_ptr<TGravaReajuste> gravador_;
};

}  // namespace

TEST_F(GravaReajusteTest, PlanAndContractLineHoldsEachFieldAtItsColumns)
{
    struct Caso {
        const char* nome;
        QVariantMap mudancas;
        // The position is 1-based, as Em takes it.
        std::vector<std::tuple<int, int, QString>> campos;  // pos, width, text
    } casos[] = {
        {"valid row",
         {{"CD_PLANO_OPER", "PL-7"}},
         {{1, 2, "C2"},
          {3, 9, kRegistrado},
          {12, 60, "Plano Registrado" + QString(44, u' ')},
          {72, 20, "CT-100" + QString(14, u' ')},
          {92, 1, "1"},
          {93, 24, "052003042004052002042003"},
          {117, 10, "0000000120"},
          {127, 7, "P001050"},
          {134, 6, "SPE1SN"},
          {140, 7, "P000000"},
          {147, 20, "PL-7" + QString(16, u' ')}}},
        {"negative percentage, no sponsor",
         {{"PC_REAJ", -10}, {"IN_PATR", 3}},
         {{92, 1, "2"}, {127, 7, "N001000"}}},
        {"percentage rounded to hundredths", {{"PC_REAJ", 12.346}, {"PC_REAJ_COPART_FRANQ", -3.25}},
         // Without changed items the co-participation keeps its sign but no digits.
         {{127, 7, "P001235"}, {140, 7, "N000000"}}},
        {"changed items write the co-participation",
         {{"LG_INT_FRANQ_COPART", "S"}, {"PC_REAJ_COPART_FRANQ", 12.5}},
         {{139, 8, "SP001250"}}},
        {"null dates, beneficiaries and modality",
         {{"DT_INIC_APLIC_REAJ", QVariant()}, {"DT_FIM_ANLS", QVariant()}, {"NR_BENE", QVariant()},
          {"IN_PATR", QVariant()}},
         {{92, 1, "2"}, {93, 6, "121899"}, {111, 6, "121899"}, {117, 10, "0000000000"}}},
        {"line breaks in the contract", {{"NR_CONTRATO", "CT\r\n10\n0"}}, {{72, 20, "CT 10 0" + QString(13, u' ')}}},
        // A character outside the code page is one "?" in the file, also
        // when it takes two units in memory.
        {"character outside the code page", {{"NR_CONTRATO", QStringLiteral("CT\U0001F600")}},
         {{72, 20, "CT?" + QString(17, u' ')}, {92, 1, "1"}}},
    };
    // Each case deletes every row first, so Reajustes opens exactly the one just inserted.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("DELETE FROM TB_REAJUSTE");
        Grava(c.mudancas);
        const QString linha = TGravaReajuste::LinhaC2(Reajustes());
        EXPECT_EQ(linha.size(), 166);
        for (const auto& [pos, largura, texto] : c.campos)
            EXPECT_EQ(Em(linha, pos, largura), texto) << "at " << pos;
    }

    // No field is cut: a longer plan name makes the line longer.
    Executa("DELETE FROM TB_REAJUSTE");
    Grava();
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = ? WHERE SEQ_PLANO = 1", {QString(61, u'N')});
    const QString longa = TGravaReajuste::LinhaC2(Reajustes());
    EXPECT_EQ(longa.size(), 167);
    EXPECT_EQ(Em(longa, 73, 6), "CT-100");
}

TEST_F(GravaReajusteTest, JustificationIsCutInSlicesOfAHundred)
{
    const QString a100(100, u'A');
    struct Caso {
        const char* nome;
        QString texto;
        // Each line is "C3", a three-digit number and 100 text characters: 105 wide.
        QStringList fatias;  // without "C3" and number, before blank-filling
    } casos[] = {
        {"empty", QString(), {}},
        {"blanks only", "  \r\n ", {}},
        {"exactly one slice", a100, {a100}},
        {"two slices and a rest", a100 + QString(100, u'B') + QString(50, u'C'),
         {a100, QString(100, u'B'), QString(50, u'C')}},
        {"line breaks leave nothing", "  Linha um\r\nlinha dois\n ", {"Linha umlinha dois"}},
        // The blanks after the boundary go, so the second slice starts at "X".
        {"boundary inside blanks", QString(98, u'A') + "    X" + QString(97, u'Y'),
         {QString(98, u'A') + "  ", "X" + QString(97, u'Y')}},
        // Trimming leaves less than a full slice before the second line: that
        // line is short and the count of full slices is kept.
        {"trimmed below a full slice", a100 + QString(60, u' ') + QString(50, u'Z'), {a100, QString(50, u'Z')}},
        {"counted on the trimmed text", a100 + QString(60, u' ') + QString(90, u'Z'),
         {a100, QString(90, u'Z')}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QStringList linhas = TGravaReajuste::LinhasC3(c.texto);
        ASSERT_EQ(linhas.size(), c.fatias.size());
        for (int i = 0; i < linhas.size(); ++i) {
            EXPECT_EQ(linhas[i].size(), 105);
            EXPECT_EQ(linhas[i].left(5), "C3" + Utilitarios::FormataInteiro(i + 1, 3));
            EXPECT_EQ(linhas[i].mid(5), c.fatias[i].leftJustified(100));
        }
    }
    // Three full slices counted before trimming: the third has nothing left
    // and is written blank.
    const QStringList brancas =
        TGravaReajuste::LinhasC3(QString(100, u'A') + QString(150, u' ') + QString(60, u'B'));
    ASSERT_EQ(brancas.size(), 3);
    EXPECT_EQ(brancas[1], "C3002" + QString(60, u'B') + QString(40, u' '));
    EXPECT_EQ(brancas[2], "C3003" + QString(100, u' '));
}

TEST_F(GravaReajusteTest, HeaderItemAndTrailerLines)
{
    // The sequence "  1" is written as "001". The layout is "C1", operator 6, CNPJ 14, name 60,
    // date as day-month-year 8, sequence 3, then system and database versions at 20 each: 133
    // wide.
    const QString c1 = TGravaReajuste::LinhaC1(*dm_->tblOper, kData(), QStringLiteral("  1"),
                                               gravador_->VersaoSistema(), gravador_->VersaoBanco());
    EXPECT_EQ(c1, "C1" + kOper + kCnpj + QStringLiteral("Operadora Saúde Ltda").leftJustified(60) + "31012004" +
                      "001" + QStringLiteral("3.1.5").leftJustified(20) + QStringLiteral("3.1.5").leftJustified(20));
    EXPECT_EQ(c1.size(), 133);

    // The total line count takes 8 digits and counts C1 and C9 too: 2 + 3 + 1 + 2 = 8. Then come
    // C2 with 6 digits, C3 with 6 and C4 with 7.
    EXPECT_EQ(TGravaReajuste::LinhaC9(2, 3, 1), "C9" + QStringLiteral("00000008") + "000002" + "000003" + "0000001");

    Grava({{"LG_INT_FRANQ_COPART", "S"}});
    // 0.005 must round up to one cent. The blank observation of item 3 must come out as blanks
    // only.
    GravaItens({{6, 1234.5, 0.005, 2.5, -1.5, QStringLiteral("Observação")}, {3, 0, 0, 0, 0, QStringLiteral("   ")}});
    TQuery& r = Reajustes();
    // The validation batch reads the items of plan 1, adjustment 1, with their observations as
    // text, and LinhaC4 is fed its values one by one.
    UtilKWS::TLoteValidacao lote(*dm_, kOper, kData(), 1, UtilKWS::TLoteValidacao::TObservacoes::Textos);
    std::map<int, QString> linhas;
    for (const UtilKWS::TLoteValidacao::Item& i : lote.Itens(1, 1))
        linhas[i.codigo.toInt()] = TGravaReajuste::LinhaC4(i.codigo.toInt(), i.va, i.vd, i.pa, i.pd, i.observacao);
    ASSERT_TRUE(linhas.count(6) && linhas.count(3));
    const QString c4 = linhas[6];
    // "C4", code 3, two values of 15 digits, two percentages of 6 and an observation of 150: 197
    // wide.
    EXPECT_EQ(c4.size(), 197);
    EXPECT_EQ(Em(c4, 1, 5), "C4006");
    // 1234.5 becomes 123450 hundredths, zero-filled to 15 digits.
    EXPECT_EQ(Em(c4, 6, 15), "000000000123450");
    EXPECT_EQ(Em(c4, 21, 15), "000000000000001");
    // Percentages carry no sign character and keep a minus where it falls.
    EXPECT_EQ(Em(c4, 36, 12), "00025000-150");
    EXPECT_EQ(Em(c4, 48, 150), QStringLiteral("Observação").leftJustified(150));
    // An item with all zeros and a blank observation gives 42 zeros (15 + 15 + 6 + 6) followed by
    // 150 blanks.
    EXPECT_EQ(linhas[3], "C4003" + QString(42, u'0') + QString(150, u' '));
    EXPECT_FALSE(r.IsEmpty());
}

// The item line's numbers are the format's own, also at its edges: values
// that do not round to a whole number of cents in 64 bits, negative ones and
// those that are no number at all.
TEST(LinhaC4, NumbersAreTheFormatsOwnAtItsEdges)
{
    // 1.0e17 is 1.0e19 in hundredths, beyond the largest signed 64-bit integer, about 9.22e18.
    // 9.2e16 gives 9.2e18, which still fits.
    const double valores[] = {0.0, -0.004, 0.005, -1.5, 1234.5, -123456789.125, 1.0e17, -1.0e17, 9.2e16,
                              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (const double v : valores) {
        // The expected line is built from Centesimos alone, so LinhaC4 must use the same
        // conversion for each field, with widths 15, 15, 6 and 6.
        const QString numeros = TGravaReajuste::Centesimos(v, 15) + TGravaReajuste::Centesimos(-v, 15) +
                                TGravaReajuste::Centesimos(v, 6) + TGravaReajuste::Centesimos(-v, 6);
        EXPECT_EQ(TGravaReajuste::LinhaC4(6, v, -v, v, -v, QString()).toStdString(),
                  ("C4006" + numeros + QString(150, u' ')).toStdString());
    }
}

// The temporary file holds each line in the code page, scrambled or not,
// ended by CR LF, across the blocks handed to the system.
TEST(ArquivoTexto, LinesAreTheCodePagesBytesScrambledAsTheKeySays)
{
    QTemporaryDir dir;
    // Characters inside the code page and outside it, one needing two UTF-16 units, and a
    // 3000-character line. Repeated 100 times, the output spans many writes.
    const QStringList linhas{QStringLiteral("C2 ação ÿ\u00a0"), QStringLiteral("C3 € \u0081 \u0100 \U0001F600 x"),
                             QString(3000, u'A')};
    for (const bool embaralha : {false, true}) {
        const QString nome = dir.filePath(embaralha ? "e.rst" : "p.rst");
        QByteArray esperado;
        {
            // The scope closes before reading, so the file is closed and destroyed first.
            TArquivoTexto arquivo(nome, embaralha);
            for (int i = 0; i < 100; ++i)
                for (const QString& l : linhas) {
                    arquivo.Escreve(l);
                    const QByteArray bytes = Win1252::Encode(l);
                    // The expected bytes are whatever Win1252::Encode produces. Only the line is
                    // scrambled, and CR LF is appended plain.
                    esperado += (embaralha ? Utilitarios::CodificaTexto(bytes, 83, 0) : bytes) + "\r\n";
                }
            arquivo.Fecha();
        }
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), esperado) << embaralha;
    }
}

// Created late, the file does not exist until Cria, and then holds the lines
// written before and after it as a file created at once would, across the
// blocks handed to the system. The lines wait where nobody sees them: the
// temporary folder shows no name, and a file never created leaves nothing.
TEST(ArquivoTexto, FileCreatedLateHoldsEveryLineAndNothingShowsBefore)
{
    QTemporaryDir dir, temporaria;
    const QByteArray tmpdirAntes = qgetenv("TMPDIR");
    // TMPDIR points at an empty folder of this test's own, so any file the writer parks there
    // would show up.
    qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
    const QStringList linhas{QStringLiteral("C2 ação ÿ\u00a0"), QStringLiteral("C3 € \u0081 \u0100 x"),
                             QString(3000, u'A')};
    auto escreve = [&](TArquivoTexto& arquivo, QByteArray& esperado, bool embaralha) {
        for (int i = 0; i < 50; ++i)
            for (const QString& l : linhas) {
                arquivo.Escreve(l);
                const QByteArray bytes = Win1252::Encode(l);
                esperado += (embaralha ? Utilitarios::CodificaTexto(bytes, 83, 0) : bytes) + "\r\n";
            }
    };
    for (const bool embaralha : {false, true}) {
        SCOPED_TRACE(embaralha);
        const QString nome = dir.filePath(embaralha ? "e.rst" : "p.rst");
        QByteArray esperado;
        {
            // With Adiada, lines written before Cria are held until the file exists.
            TArquivoTexto arquivo(nome, embaralha, TArquivoTexto::TCriacao::Adiada);
            escreve(arquivo, esperado, embaralha);
            EXPECT_FALSE(QFile::exists(nome));
            // Checked while lines are pending: nothing may appear in the temporary folder.
            EXPECT_TRUE(QDir(temporaria.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
            arquivo.Cria();
            EXPECT_TRUE(QFile::exists(nome));
            // The second batch is written after Cria; the file must hold both batches in order.
            escreve(arquivo, esperado, embaralha);
            arquivo.Fecha();
        }
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), esperado);
    }
    {
        const QString nome = dir.filePath(QStringLiteral("nunca.rst"));
        QByteArray esperado;
        {
            TArquivoTexto arquivo(nome, true, TArquivoTexto::TCriacao::Adiada);
            escreve(arquivo, esperado, true);
        }
        EXPECT_FALSE(QFile::exists(nome));
    }
    EXPECT_TRUE(QDir(temporaria.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    // The outer TMPDIR is put back, or removed if it was unset.
    if (tmpdirAntes.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdirAntes);
}

TEST_F(GravaReajusteTest, ManualFileIsTheGzipOfTheScrambledLines)
{
    GravaComunicadoCompleto();
    ScriptedDialogs caixas;
    // The success dialog is answered with IDOK; its text has "\r" between the path and the
    // message.
    caixas.Expect("foi gerado com sucesso!", IDOK);
    ASSERT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::Gravado) << MensagensGrade().join(" | ").toStdString();
    EXPECT_EQ(caixas.Texts(), QStringList{"O arquivo [ " + Temporario(".kvd") + " ]\rfoi gerado com sucesso!"});
    EXPECT_EQ(caixas.Shown().at(0).icon, DialogIcon::Information);

    // Only the .kvd remains: the temporary .rst is gone.
    EXPECT_EQ(ArquivosDestino(), QStringList{QFileInfo(Temporario(".kvd")).fileName()});
    const Gzip gz = Descomprime(Temporario(".kvd"));
    // The gzip header keeps the temporary .rst name, and its comment holds the operator code.
    EXPECT_EQ(gz.nome, "C000019_20040131_001.rst");
    EXPECT_EQ(gz.comentario, kOper);
    // No line holds plain text before it is unscrambled.
    EXPECT_FALSE(gz.dados.contains("C1000019"));
    const QStringList linhas = LinhasClaras(gz.dados);

    // 2 C2, 4 C3 and 15 C4 lines plus C1 and C9: 23. Index 20 is the second plan's C2, 21 its C3
    // and 22 the C9.
    ASSERT_EQ(linhas.size(), 2 + 4 + 15 + 2);
    QStringList tipos;
    for (const QString& l : linhas)
        tipos << l.left(2);
    QStringList esperados{"C1", "C2", "C3", "C3", "C3"};
    for (int i = 0; i < 15; ++i)
        esperados << "C4";
    esperados << "C2" << "C3" << "C9";
    EXPECT_EQ(tipos, esperados);
    EXPECT_EQ(linhas[0].size(), 133);
    EXPECT_EQ(Em(linhas[1], 72, 6), "CT-100");
    EXPECT_EQ(linhas[2], "C3001" + QString(100, u'A'));
    EXPECT_EQ(linhas[3], "C3002" + QString(100, u'B'));
    EXPECT_EQ(linhas[4], "C3003" + QString(50, u'C') + QString(50, u' '));
    // Items in the data module's order; the first holds the values.
    EXPECT_EQ(Em(linhas[5], 1, 35), "C4006000000000123450000000000150000");
    EXPECT_EQ(Em(linhas[5], 48, 15), "Consulta é cara");
    // Item 3's percentages 2.5 and 3.75 become "000250" and "000375".
    EXPECT_EQ(Em(linhas[6], 1, 47), "C4003" + QString(30, u'0') + "000250000375");
    EXPECT_EQ(Em(linhas[20], 3, 9), "999999999");
    // Plan 2's 3.25 becomes the sign letter P and 000325.
    EXPECT_EQ(Em(linhas[20], 127, 7), "P000325");
    EXPECT_EQ(linhas[21], "C3001" + QStringLiteral("Curta").leftJustified(100));
    // 23 lines in all, 2 C2, 4 C3 and 15 C4.
    EXPECT_EQ(linhas[22], "C9000000230000020000040000015");

    // A manual write also marks the communication as transmitted but stores no protocol number.
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
    EXPECT_TRUE(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").isNull());
    EXPECT_FALSE(ErrosNaGravacao);
    // The writer publishes the date, the sequence and the error flag in program globals.
    EXPECT_EQ(DataGravacao, kData());
    EXPECT_EQ(SequenciaGravacao, 1);
}

TEST_F(GravaReajusteTest, StopsBeforeWritingWithItsMessage)
{
    Grava();
    struct Caso {
        const char* nome;
        TGravaReajuste::TModo modo;
        QString senha, destino, sequencia;
        QString mensagem;
        TGravaReajuste::TResultado resultado;
    } casos[] = {
        {"no password", TGravaReajuste::mdTransmissao, "  ", destino_.path(), "1", "Senha não informada",
         TGravaReajuste::TResultado::SemSenha},
        {"no destination", TGravaReajuste::mdManual, "", "", "1", "Informe o diretório para gravação do arquivo!",
         TGravaReajuste::TResultado::Interrompido},
        {"no such communication", TGravaReajuste::mdManual, "", destino_.path(), "7",
         "Não há reajuste gravado nesta data!", TGravaReajuste::TResultado::Interrompido},
        {"communication without rows", TGravaReajuste::mdManual, "", destino_.path(), "2",
         "Comunicado não preenchido!\rO arquivo não foi gerado.!", TGravaReajuste::TResultado::Interrompido},
        {"older layout", TGravaReajuste::mdManual, "", destino_.path(), "3", "Não há reajuste gravado nesta data!",
         TGravaReajuste::TResultado::Interrompido},
    };
    Comunicado(2);
    // Communications 2 and 3 are added after the row, which belongs to communication 1.
    Comunicado(3, "2.0.0");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gravador_->SetModo(c.modo);
        gravador_->SetSenha(c.senha);
        gravador_->SetDestino(c.destino);
        gravador_->SetSequencia(c.sequencia);
        ScriptedDialogs caixas;
        caixas.Expect(c.mensagem, IDOK);
        // Each case sets all four fields, so no setting carries over from the case before.
        EXPECT_EQ(gravador_->Grava(), c.resultado);
        EXPECT_EQ(caixas.Texts(), QStringList{c.mensagem});
        EXPECT_TRUE(ArquivosDestino().isEmpty());
    }
    EXPECT_EQ(Valor("SELECT SUM(IN_TRANSMITIDO) FROM TB_COMUNICADO").toInt(), 0);
    EXPECT_FALSE(ErrosNaGravacao);
}

TEST_F(GravaReajusteTest, FailedChecksFillTheGridAndSetTheFlags)
{
    // The changed CNPJ fails validation; the table is reopened so it reads the new value.
    Executa("UPDATE TB_OPERADORA SET CD_CNPJ_OPER = '11222333000100'");
    dm_->tblOper->Close();
    dm_->tblOper->Open();
    // Plan 2 gets a blank name and a registration number that fails its check.
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = ' ', NR_REG_PLANO = '123456780' WHERE SEQ_PLANO = 2");
    // The first row's empty contract matches the empty remembered one; the
    // second's does not.
    Grava({{"NR_CONTRATO", ""}});
    Grava({{"SEQ_PLANO", 2}, {"NR_CONTRATO", " "}});
    // A leftover message in the grid; the run must clear it.
    grade_.SetCells(4, 1, "resto de outra validação");

    ScriptedDialogs caixas;
    caixas.Expect("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!", IDOK);
    EXPECT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::ErrosValidacao);
    EXPECT_TRUE(ArquivosDestino().isEmpty());
    EXPECT_TRUE(ErrosNaGravacao);
    EXPECT_TRUE(ErrosGravacaoNaGrade);
    // A failed write also turns ValidacaoPeloMenu off.
    EXPECT_FALSE(ValidacaoPeloMenu);

    const QStringList mensagens = MensagensGrade();
    ASSERT_GE(mensagens.size(), 4);
    EXPECT_EQ(mensagens[0], "Erro: CNPJ inválido");
    // The operator-level CNPJ message names no plan.
    EXPECT_TRUE(grade_.Cells(1, 1).isEmpty());
    EXPECT_EQ(mensagens.count("Erro: Número do contrato não informado"), 1);
    // The second row's messages carry the first row's plan name and contract.
    int linha = 1;
    while (linha < grade_.RowCount() && grade_.Cells(4, linha) != "Erro: Nome do plano não informado")
        ++linha;
    ASSERT_LT(linha, grade_.RowCount());
    EXPECT_EQ(grade_.Cells(2, linha), "Plano Registrado");
    EXPECT_EQ(grade_.Cells(3, linha), "");
    EXPECT_EQ(grade_.Cells(4, linha + 1), "Erro: Número de registro do plano inválido");
    EXPECT_EQ(grade_.Cells(4, linha + 2), "Erro: Número do contrato não informado");
    EXPECT_FALSE(mensagens.contains("resto de outra validação"));
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

TEST_F(GravaReajusteTest, FailedWritesLeaveNoFileAndNothingMarked)
{
    Grava();
    // The result name is taken by a folder: the compression cannot create it.
    ASSERT_TRUE(QDir(destino_.path()).mkdir(QFileInfo(Temporario(".kvd")).fileName()));
    {
        ScriptedDialogs caixas;
        // Any dialog before the final one is answered IDABORT; the last must be the error saying
        // the file was not generated.
        caixas.ExpectAny(IDABORT);
        caixas.Expect("NÃO foi gerado!", IDOK);
        EXPECT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::NaoGravado);
        EXPECT_EQ(caixas.Shown().back().icon, DialogIcon::Error);
        EXPECT_TRUE(ArquivosDestino().isEmpty());
    }
    // A destination that does not exist: the run raises and leaves nothing.
    gravador_->SetDestino(destino_.filePath(QStringLiteral("nao/existe")));
    ScriptedDialogs caixas;
    // Unlike the compression failure, a missing destination raises rather than returning a result.
    EXPECT_THROW(gravador_->Grava(), EInOutError);
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

namespace {

// A transmitter installed in a folder of its own (the fake program, copied),
// the machine settings naming it, a temporary folder for its parameter files.
class TransmissaoTest : public GravaReajusteTest {
protected:
    void SetUp() override
    {
        GravaReajusteTest::SetUp();
        ASSERT_TRUE(raiz_.isValid());
        jqtDir_ = raiz_.filePath(QStringLiteral("JQT"));
        ASSERT_TRUE(QDir().mkpath(jqtDir_));
        ASSERT_TRUE(QDir().mkpath(raiz_.filePath(QStringLiteral("tmp"))));
        const QString exe = jqtDir_ + QStringLiteral("/jqt");
        // The fake transmitter is built beside the tests and copied as "jqt" into its own folder,
        // because its .ini files live next to it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KVD_TEST_BINARY_DIR "/fake_jqt"), exe)) << "build fake_jqt";
        QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // System-scope INI settings are redirected under raiz_, so the PATH naming the transmitter
        // is written there and not to the machine's settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, raiz_.filePath(QStringLiteral("etc")));
        QSettings ajustes(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("XOG"), QStringLiteral("JQT"));
        ajustes.setValue(QStringLiteral("PATH"), exe);
        ajustes.sync();
        tmpAntes_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(raiz_.filePath(QStringLiteral("tmp"))));

        // The data module reads protocols through this member. The base TearDown destroys the
        // module before the member goes.
        dm_->SetLeitorProtocolo(&jqt_);
        gravador_->SetModo(TGravaReajuste::mdTransmissao);
        gravador_->SetSenha(QStringLiteral("segredo"));
        gravador_->SetHandle(QStringLiteral("4242"));
    }
    void TearDown() override
    {
        if (tmpAntes_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAntes_);
        GravaReajusteTest::TearDown();
    }
    void Configura(const QVariantMap& valores) const
    {
        QSettings cfg(jqtDir_ + QStringLiteral("/fake_jqt.ini"), QSettings::IniFormat);
        // Cleared first, so no key from an earlier case stays in effect.
        cfg.clear();
        for (auto it = valores.begin(); it != valores.end(); ++it)
            cfg.setValue(it.key(), it.value());
        cfg.sync();
    }
    QStringList Campos() const
    {
        // The fields the fake recorded from its call; the list is empty when it never ran.
        return QSettings(jqtDir_ + QStringLiteral("/recebido.ini"), QSettings::IniFormat)
            .value(QStringLiteral("campos"))
            .toStringList();
    }
    QString ArquivoProtocolo() const { return jqtDir_ + QStringLiteral("/Protocolos/") + kProtocolo; }

    QTemporaryDir raiz_;
    QString jqtDir_;
    QByteArray tmpAntes_;
    TJQT jqt_;
};

}  // namespace

TEST_F(TransmissaoTest, PlainCopyIsHandedOverAndTheProtocolStored)
{
    GravaComunicadoCompleto();
    // The manual file, unscrambled, is what the transmitter must receive.
    gravador_->SetModo(TGravaReajuste::mdManual);
    {
        ScriptedDialogs caixas;
        caixas.Expect("foi gerado com sucesso!", IDOK);
        ASSERT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::Gravado);
    }
    QByteArray claro;
    LinhasClaras(Descomprime(Temporario(".kvd")).dados, &claro);
    QFile::remove(Temporario(".kvd"));
    Executa("UPDATE TB_COMUNICADO SET IN_TRANSMITIDO = 0");

    gravador_->SetModo(TGravaReajuste::mdTransmissao);
    // The protocol between the '#' marks, 2004000777, is what gets stored.
    Configura({{QStringLiteral("verificaCrc"), true}, {QStringLiteral("protocoloTX"), QStringLiteral("#2004000777##")}});
    ScriptedDialogs caixas;
    caixas.Expect("Transmissão realizada com sucesso.", IDOK);
    ASSERT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::Gravado);
    // Success is shown with the warning icon.
    EXPECT_EQ(caixas.Shown().at(0).icon, DialogIcon::Warning);

    const QStringList campos = Campos();
    // Field 0 is not checked. After it come the operator, the password, the .KVD copy path, the
    // protocol file name, "KVD", the layout version, the description, the CRC, the handle and an
    // empty field.
    ASSERT_EQ(campos.size(), 11);
    EXPECT_EQ(campos.mid(1, 3), (QStringList{kOper, "segredo", Temporario(".KVD")}));
    EXPECT_EQ(campos.mid(4, 3), (QStringList{kProtocolo, "KVD", "3.1.5"}));
    EXPECT_EQ(campos[7], "Comunicado: 31/01/2004 - Sequencial: 001");
    // The CRC is taken over the unscrambled bytes and written as HexCrc's eight hex digits.
    EXPECT_EQ(campos[8], TCrc32::HexCrc(quint32(crc32(0, reinterpret_cast<const Bytef*>(claro.constData()),
                                                        uInt(claro.size())))));
    EXPECT_EQ(campos.mid(9), (QStringList{"4242", ""}));

    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
    EXPECT_EQ(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").toString(), "2004000777");
    // The protocol date stored is the current date.
    EXPECT_EQ(Valor("SELECT DT_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").toDouble(), Date());
    EXPECT_TRUE(ArquivosDestino().isEmpty());
    // The copy and the protocol file are both consumed after storing.
    EXPECT_FALSE(QFile::exists(ArquivoProtocolo()));
}

TEST_F(TransmissaoTest, TransmitterFailuresStoreNothing)
{
    Grava();
    // Each exit code of the fake maps to its own message, and every one ends in NaoGravado.
    const std::pair<int, QString> casos[] = {
        {0, "Ocorreu um erro desconhecido. Tente novamente."},
        {1, "Erro ao abrir arquivo de parâmetros. Tente novamente."},
        {2, "Erro ao criar arquivo de resposta."},
        {3, "Erro ao abrir arquivo de dados para envio. Tente novamente."},
        {4, "Erro ao transmitir arquivo. Tente novamente."},
        {5, "Erro ao verificar CRC do arquivo. Tente novamente."},
    };
    for (const auto& [saida, mensagem] : casos) {
        SCOPED_TRACE(saida);
        Configura({{QStringLiteral("saida"), saida}});
        ScriptedDialogs caixas;
        caixas.Expect(mensagem, IDOK);
        EXPECT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::NaoGravado);
        EXPECT_EQ(caixas.Texts(), QStringList{mensagem});
        EXPECT_TRUE(ArquivosDestino().isEmpty());
    }
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
    EXPECT_TRUE(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").isNull());
}

TEST_F(TransmissaoTest, ProtocolThatCouldNotBeStoredIsStoredBeforeTheNextRun)
{
    Grava();
    // The trigger aborts every update of the communication, so storing the protocol throws.
    Executa("CREATE TRIGGER bloqueia BEFORE UPDATE ON TB_COMUNICADO BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    Configura({{QStringLiteral("protocoloTX"), QStringLiteral("#2004000888##")}});
    {
        ScriptedDialogs caixas;
        EXPECT_THROW(gravador_->Grava(), Exception);
    }
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
    EXPECT_TRUE(ArquivosDestino().isEmpty());
    // The protocol file is kept when storing fails.
    EXPECT_TRUE(QFile::exists(ArquivoProtocolo())) << "the agency's protocol must not be lost";

    // The next run stores the pending protocol first, and then finds nothing
    // left to send.
    Executa("DROP TRIGGER bloqueia");
    ScriptedDialogs caixas;
    // After the pending protocol is stored the communication counts as transmitted, so nothing is
    // left to send.
    caixas.Expect("Não há reajuste gravado nesta data!", IDOK);
    EXPECT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::Interrompido);
    EXPECT_EQ(Valor("SELECT NR_PROTOCOLO_REGISTRO FROM TB_COMUNICADO").toString(), "2004000888");
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
    EXPECT_FALSE(QFile::exists(ArquivoProtocolo()));
}

TEST_F(TransmissaoTest, DescriptionDoesNotDependOnTheLengthOfTheOperatorCode)
{
    Grava();
    // The code is changed in all four tables so the joins still match, and the table is reopened
    // to read the new code.
    for (const char* tabela : {"TB_OPERADORA", "TB_PLANO_REAJUSTE", "TB_COMUNICADO", "TB_REAJUSTE"})
        Executa(QStringLiteral("UPDATE %1 SET NR_REGS_OPER = '12343'").arg(QString::fromLatin1(tabela)));
    dm_->tblOper->Close();
    dm_->tblOper->Open();
    ScriptedDialogs caixas;
    caixas.Expect("Transmissão realizada com sucesso.", IDOK);
    ASSERT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::Gravado);
    const QStringList campos = Campos();
    ASSERT_EQ(campos.size(), 11);
    EXPECT_EQ(campos[1], "12343");
    // The file name uses the five-digit code as it stands, and the description stays the same.
    EXPECT_EQ(QFileInfo(campos[3]).fileName(), "C12343_20040131_001.KVD");
    EXPECT_EQ(campos[7], "Comunicado: 31/01/2004 - Sequencial: 001");
}

TEST_F(GravaReajusteTest, TextTheFileCannotHoldOrCountIsRefusedNamingWhereItIs)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // outside the code page, two UTF-16 units
    // 99900 characters are exactly 999 slices of 100; adding 100 K makes 1000 lines, one more than
    // three digits can number.
    const QString cheia = QString(99900, u'J');                  // exactly 999 lines of 100
    struct Caso {
        const char* nome;
        QVariantMap linha;
        const char* tabela;  // another table to change first, when not empty
        QString sql;
        QString mensagem;
        QString plano, contrato;  // the row the message names
    };
    const Caso casos[] = {
        {"justification of 1,000 lines", {{"TX_JUST_TECN", cheia + QString(100, u'K')}}, "", {},
         "Erro: A justificativa técnica ocupa 1000 linhas no arquivo; o máximo é 999.", "Plano Registrado", "CT-100"},
        {"emoji in the justification", {{"TX_JUST_TECN", "Custos " + emoji + " subiram"}}, "", {},
         "Erro: O campo \"Justificativa técnica\" contém caracteres que não podem ser gravados no arquivo: \"" + emoji +
             "\"",
         "Plano Registrado", "CT-100"},
        {"letters of other alphabets in the contract", {{"NR_CONTRATO", "CT-1Łó-中"}}, "", {},
         "Erro: O campo \"Número do contrato\" contém caracteres que não podem ser gravados no arquivo: \"Ł\", \"中\"",
         "Plano Registrado", "CT-1Łó-中"},
        {"plan name", {}, "TB_PLANO_REAJUSTE", "UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = 'Plano Ω' WHERE SEQ_PLANO = 1",
         "Erro: O campo \"Nome do plano\" contém caracteres que não podem ser gravados no arquivo: \"Ω\"", "Plano Ω",
         "CT-100"},
        {"operator name", {}, "TB_OPERADORA", "UPDATE TB_OPERADORA SET NM_RAZAO_SOCIAL = 'Operadora Ł'",
         "Erro: O campo \"Razão social\" da operadora contém caracteres que não podem ser gravados no arquivo: \"Ł\"",
         "", ""},
        {"item observation",
         {{"LG_INT_FRANQ_COPART", "S"}, {"PC_REAJ_COPART_FRANQ", 20}},
         "TB_ITEM_DESP_REAJUSTE",
         {},
         "Erro: O campo \"Observação\" do item de cobertura 006 contém caracteres que não podem ser gravados no "
         "arquivo: \"" + emoji + "\"",
         "Plano Registrado", "CT-100"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("DELETE FROM TB_REAJUSTE");
        Executa("DELETE FROM TB_ITEM_DESP_REAJUSTE");
        // The names are reset each time because the plan and operator cases change them.
        Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = 'Plano Registrado' WHERE SEQ_PLANO = 1");
        Executa("UPDATE TB_OPERADORA SET NM_RAZAO_SOCIAL = 'Operadora Saúde Ltda'");
        Grava(c.linha);
        if (QLatin1String(c.tabela) == QLatin1String("TB_ITEM_DESP_REAJUSTE"))
            GravaItens({{6, 10, 12, 0, 0, QStringLiteral("Consulta ") + emoji}});
        else if (!c.sql.isEmpty())
            Executa(c.sql);
        // The table is reopened so the operator case's new name is read.
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        ScriptedDialogs caixas;
        caixas.Expect("Foram encontrados erros de Validação!\rO arquivo não foi gerado.!", IDOK);
        EXPECT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::ErrosValidacao);
        EXPECT_EQ(MensagensGrade(), QStringList{c.mensagem});
        EXPECT_EQ(grade_.Cells(2, 1), c.plano);
        EXPECT_EQ(grade_.Cells(3, 1), c.contrato);
        EXPECT_TRUE(ArquivosDestino().isEmpty());
        EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
    }

    // 999 lines fit the number's three digits: written, the last one numbered 999.
    Executa("DELETE FROM TB_REAJUSTE");
    Executa("UPDATE TB_PLANO_REAJUSTE SET NM_PLANO = 'Plano Registrado' WHERE SEQ_PLANO = 1");
    Grava({{"TX_JUST_TECN", cheia}});
    ScriptedDialogs caixas;
    caixas.Expect("foi gerado com sucesso!", IDOK);
    ASSERT_EQ(gravador_->Grava(), TGravaReajuste::TResultado::Gravado);
    const QStringList linhas = LinhasClaras(Descomprime(Temporario(".kvd")).dados);
    // C1, one C2, 999 C3 and C9: 1002 lines.
    ASSERT_EQ(linhas.size(), 1 + 1 + 999 + 1);
    EXPECT_EQ(Em(linhas[1000], 1, 5), "C3999");
    // 1002 lines in all, 1 C2, 999 C3 and no C4.
    EXPECT_EQ(Em(linhas.last(), 1, 29), "C9" + QStringLiteral("00001002") + "000001" + "000999" + "0000000");
}

TEST_F(GravaReajusteTest, FullDiskWhileWritingNamesTheCauseAndLeavesNothing)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that is always full";
    Grava();
    // The temporary file's name leads to a device on which every write finds the disk full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Temporario(".rst")));
    ScriptedDialogs caixas;
    const QString mensagem = MensagemDeFalhaNaGravacao();
    EXPECT_EQ(mensagem, "Erro ao gravar o arquivo \"" + Temporario(".rst") + "\": o disco está cheio.");
    EXPECT_TRUE(ArquivosDestino().isEmpty());
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}

TEST_F(TransmissaoTest, FullDiskWhileCopyingForTheTransmitterNamesTheCauseAndSendsNothing)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that is always full";
    Grava();
    Configura({{QStringLiteral("protocoloTX"), QStringLiteral("#2004000777##")}});
    // The copy's name leads to a device on which every write finds the disk full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Temporario(".KVD")));
    ScriptedDialogs caixas;
    const QString mensagem = MensagemDeFalhaNaGravacao();
    EXPECT_EQ(mensagem, "Erro ao gravar o arquivo \"" + Temporario(".KVD") + "\": o disco está cheio.");
    EXPECT_TRUE(caixas.Texts().isEmpty()) << "the transmitter never ran";
    // The fake never ran, so it recorded no fields.
    EXPECT_TRUE(Campos().isEmpty());
    EXPECT_TRUE(ArquivosDestino().isEmpty());
    EXPECT_EQ(Valor("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 0);
}
