// A communication file in the agency's layout, imported and written again for
// manual delivery: the file read back (un-gzipped, unscrambled) holds the same
// plan and contract lines, the same justification lines and the same items
// (under the database's own item codes), with accents and the widest values
// the layout allows. Reader and writer share one layout; this is where a drift
// between them shows.
#include "import_validation/ImportaReajuste.h"
#include "submission/GravaReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "grid/ExtGrid.h"
#include "platform/db/Table.h"
#include "platform/rtl/Codec.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/GzipLido.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QString kOper = QStringLiteral("123455");
const QString kCnpj = QStringLiteral("11222333000181");

QString Brancos(const QString& s, int largura)
{
    return s.leftJustified(largura, u' ');
}

QString Zeros(qint64 v, int largura)
{
    return QString::number(v).rightJustified(largura, u'0');
}

struct C2 {
    QString registro, nome, contrato, modalidade;
    qint64 beneficiarios;
    QString percentual;  // sign and six digits
    QString uf, dispersao, motivo, linear, franquia, percentualFranquia, codigo;
    QString aplicacao = QStringLiteral("012005122005"), analise = QStringLiteral("012004122004");

    QString Linha() const
    {
        return QStringLiteral("C2") + registro + Brancos(nome, 60) + Brancos(contrato, 20) + modalidade + aplicacao +
               analise + Zeros(beneficiarios, 10) + percentual + uf + dispersao + motivo + linear + franquia +
               percentualFranquia + Brancos(codigo, 20);
    }
};

QStringList C3(const QString& texto)
{
    QStringList r;
    for (int i = 0; i * 100 < texto.size(); ++i)
        r << QStringLiteral("C3") + Zeros(i + 1, 3) + Brancos(texto.mid(i * 100, 100), 100);
    return r;
}

QString C4(int codigo, qint64 antes, qint64 apos, int pAntes, int pApos, const QString& obs)
{
    return QStringLiteral("C4") + Zeros(codigo, 3) + Zeros(antes, 15) + Zeros(apos, 15) + Zeros(pAntes, 6) +
           Zeros(pApos, 6) + Brancos(obs, 150);
}

// The file: three contracts of two plans; the first with two items, the
// second with the widest texts and a negative adjustment, the third with the
// largest money value and the item percentages at their bounds.
QStringList Arquivo()
{
    QStringList l;
    l << QStringLiteral("C1") + kOper + kCnpj + Brancos(QStringLiteral("Operadora Saúde São João"), 60) +
             QStringLiteral("01012006001");
    l << C2{QStringLiteral("123456781"), QStringLiteral("Plano Ação Ômega"), QStringLiteral("CT-001/2005"),
            QStringLiteral("1"), 150, QStringLiteral("P001250"), QStringLiteral("SP"), QStringLiteral("E"),
            QStringLiteral("1"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("P001575"),
            QStringLiteral("999999999")}
             .Linha();
    // No blank where a line ends or starts: the import trims each line
    // before joining them, and the blank would be lost on the way.
    QString justificativa = QString(QStringLiteral("Variação de custos e índice de utilização; ")).repeated(6).left(250);
    for (int i : {99, 100, 199, 200})
        if (justificativa[i] == u' ')
            justificativa[i] = u'-';
    l << C3(justificativa);
    l << C4(1, 1000, 1550, 0, 0, QStringLiteral("Consulta eletiva"));
    l << C4(2, 0, 0, 1000, 2000, QStringLiteral("Exames: co-participação"));
    l << C2{QStringLiteral("999999999"), QString(QStringLiteral("Plano Coletivo Ébano Ítalo Úrsula Ñandu ")).repeated(2).left(60),
            QStringLiteral("12345678901234567890"), QStringLiteral("2"), 2147483647,
            QStringLiteral("N001000"), QStringLiteral("RJ"), QStringLiteral("M"), QStringLiteral("4"),
            QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("P000000"), QStringLiteral("ABCDEFGHIJ0123456789")}
             .Linha();
    l << C3(QStringLiteral("Exatamente cem: ") + QString(84, QChar(0xE1)));
    l << C2{QStringLiteral("123456781"), QStringLiteral("Plano Ação Ômega"), QStringLiteral("Ap 9"),
            QStringLiteral("1"), 1, QStringLiteral("P100000"), QStringLiteral("DF"), QStringLiteral("E"),
            QStringLiteral("2"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("P200000"),
            QStringLiteral("999999999")}
             .Linha();
    l << C3(QStringLiteral("Curta."));
    l << C4(3, 999999999999999, 100, 0, 0, QString(QStringLiteral("Observação máxima ")).repeated(9).left(150));
    l << C4(15, 0, 0, 9999, 1, QStringLiteral("ç"));
    int c2 = 0, c3 = 0, c4 = 0;
    for (const QString& s : l) {
        c2 += s.startsWith(QStringLiteral("C2"));
        c3 += s.startsWith(QStringLiteral("C3"));
        c4 += s.startsWith(QStringLiteral("C4"));
    }
    l << QStringLiteral("C9") + Zeros(c2 + c3 + c4 + 2, 8) + Zeros(c2, 6) + Zeros(c3, 6) + Zeros(c4, 7);
    return l;
}

// Un-gzips a manual-mode file and unscrambles each line.
QStringList LinhasDoArquivo(const QString& nome)
{
    const TGzLido gz = DescomprimeArquivoGzip(nome);
    if (!gz.ok || !gz.dados.endsWith("\r\n"))
        return {};
    QByteArray texto = gz.dados;
    texto.chop(2);
    QStringList linhas;
    for (QByteArray l : texto.split('\n')) {
        if (l.endsWith('\r'))
            l.chop(1);
        for (char& c : l)
            c = char((uchar(c) + 14) & 0xFF);
        linhas << Win1252::Decode(l);
    }
    return linhas;
}

QStringList DoTipo(const QStringList& linhas, const char* tipo)
{
    QStringList r;
    for (const QString& l : linhas)
        if (l.startsWith(QLatin1String(tipo)))
            r << l;
    std::sort(r.begin(), r.end());
    return r;
}

class IdaEVoltaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporario_.isValid());
        ASSERT_TRUE(destino_.isValid());
        // The import's staging file lives in the temporary folder: one of this test's own.
        tmpAnterior_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporario_.path().toLocal8Bit());
        ReiniciaEstadoPrograma();
        VersaoSistema = QStringLiteral("3.1.5");
        VersaoComunicado = VersaoSistema;
        OrdemReajustes = 1;
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, ?, ?)",
                    {kOper, "Operadora", kCnpj});
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
        grade_.SetColCount(5);
        grade_.SetRowCount(2);
        grade_.SetFixedRows(1);
    }
    void TearDown() override
    {
        ReiniciaEstadoPrograma();
        dm_.reset();
        if (tmpAnterior_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpAnterior_);
    }

    // Imports the lines through the import window, which must store them.
    void Importa(const QStringList& origem)
    {
        const QString arquivo = temporario_.filePath(QStringLiteral("comunicado.txt"));
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Win1252::Encode(origem.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        }
        TfrmImportaReajuste importa;
        importa.SetOperadoraAtiva(kOper, kCnpj);
        QStringList errosImportacao;
        importa.ImprimeErros = [&](TfrmImportaReajuste& janela, const QString& titulo, const QString&) {
            errosImportacao << titulo;
            if (const TLeitorReajuste* leitor = janela.Leitor())
                errosImportacao << leitor->Erros().Textos();
        };
        // As the user does: the file's name typed, the confirm button clicked.
        importa.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&importa));
        importa.fnArqComunicado->setFocus();
        QTest::keyClicks(importa.fnArqComunicado, arquivo);
        ASSERT_TRUE(importa.btnCria->isVisible());
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação do arquivo ") + arquivo, mrYes);
        caixas.Expect(QStringLiteral("Importação concluída!"), mrOk);
        QTest::mouseClick(importa.btnCria, Qt::LeftButton);
        ASSERT_TRUE(errosImportacao.isEmpty())
            << errosImportacao.join('|').toStdString() << " / " << caixas.Texts().join('|').toStdString();
    }

    // Writes the communication imported for manual delivery and reads the
    // file back: its lines, un-gzipped and unscrambled.
    QStringList Grava()
    {
        dm_->tblOper->Close();
        dm_->tblOper->Open();
        EXPECT_TRUE(dm_->tblOper->Locate("NR_REGS_OPER", kOper));
        TGravaReajuste gravador(*dm_);
        gravador.SetGradeErros(&grade_);
        gravador.SetModo(TGravaReajuste::mdManual);
        gravador.SetDestino(destino_.path());
        gravador.SetData(EncodeDate(2006, 1, 1));
        gravador.SetSequencia(QStringLiteral("      1"));
        gravador.LeVersoesSistema();
        const QString kvd = destino_.filePath(QStringLiteral("C123455_20060101_001.kvd"));
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("O arquivo [ ") + kvd + QStringLiteral(" ]\rfoi gerado com sucesso!"), mrOk);
        QStringList grade;
        const TGravaReajuste::TResultado r = gravador.Grava();
        for (int l = 1; l < grade_.RowCount(); ++l)
            grade << grade_.Cells(4, l);
        EXPECT_EQ(r, TGravaReajuste::TResultado::Gravado) << grade.join('|').toStdString();
        const QStringList escrito = LinhasDoArquivo(kvd);
        EXPECT_FALSE(escrito.isEmpty());
        return escrito;
    }

    TempDatabase db_;
    QTemporaryDir temporario_, destino_;
    QByteArray tmpAnterior_;
    std::unique_ptr<TdmKWS> dm_;
    TExtStringGrid grade_;
};

}  // namespace

TEST_F(IdaEVoltaTest, ImportedFileIsWrittenBackWithTheSameLines)
{
    const QStringList origem = Arquivo();
    ASSERT_NO_FATAL_FAILURE(Importa(origem));
    QStringList escrito;
    ASSERT_NO_FATAL_FAILURE(escrito = Grava());
    ASSERT_FALSE(escrito.isEmpty());
    // The import stores its texts upper case; everything else comes back as it went.
    QStringList maiusculas;
    for (const QString& l : origem)
        maiusculas << l.toUpper();
    EXPECT_EQ(escrito.first(), QStringLiteral("C1") + kOper + kCnpj +
                                   Brancos(QStringLiteral("OPERADORA SAÚDE SÃO JOÃO"), 60) +
                                   QStringLiteral("01012006001") + Brancos(QStringLiteral("3.1.5"), 20) +
                                   Brancos(QStringLiteral("3.1.5"), 20));
    EXPECT_EQ(DoTipo(escrito, "C2"), DoTipo(maiusculas, "C2"));
    EXPECT_EQ(DoTipo(escrito, "C3"), DoTipo(maiusculas, "C3"));

    // Items: every stored type is written, the file's ones under the
    // database's code and with their values.
    const std::map<int, int> tipoDoCodigo{{1, 6}, {2, 3}, {3, 4}, {15, 7}};
    QStringList itensOrigem;
    for (const QString& l : DoTipo(maiusculas, "C4"))
        itensOrigem << QStringLiteral("C4") + Zeros(tipoDoCodigo.at(l.mid(2, 3).toInt()), 3) + l.mid(5);
    std::sort(itensOrigem.begin(), itensOrigem.end());
    QStringList itensComValor;
    const QStringList c4 = DoTipo(escrito, "C4");
    for (const QString& l : c4)
        if (l.mid(5, 42) != QString(42, u'0'))
            itensComValor << l;
    EXPECT_EQ(itensComValor, itensOrigem);
    EXPECT_EQ(c4.size(), 2 * 15) << "the two contracts with franchise carry the whole item table";

    const qsizetype c2 = DoTipo(escrito, "C2").size(), c3 = DoTipo(escrito, "C3").size();
    EXPECT_EQ(escrito.last(), QStringLiteral("C9") + Zeros(c2 + c3 + c4.size() + 2, 8) + Zeros(c2, 6) +
                                  Zeros(c3, 6) + Zeros(c4.size(), 7));
    EXPECT_EQ(escrito.size(), c2 + c3 + c4.size() + 2);
    EXPECT_EQ(db_.Scalar("SELECT IN_TRANSMITIDO FROM TB_COMUNICADO").toInt(), 1);
}

// Letters whose capital is not one character of the code page: "ß" (two
// letters), "µ" (Greek); and "ÿ", whose capital is. Each field of the file
// comes back at its place, upper-cased character by character.
TEST_F(IdaEVoltaTest, LettersWithoutASingleCapitalKeepEveryFieldInPlace)
{
    auto u = [](const char* s) { return QString::fromUtf8(s); };
    const C2 contrato{QStringLiteral("999999999"), u("Plano Straße"), u("CT-ß/µ-1"), QStringLiteral("1"), 10,
                      QStringLiteral("P001000"), QStringLiteral("SP"), QStringLiteral("E"), QStringLiteral("1"),
                      QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("P002000"), u("Cód-ÿ-µ")};
    const QString justificativa = u("Dose de 5 µg ao dia; ÿ e ß ficam onde estão");
    const QString observacao = u("Dose de 5 µg, Straße");
    QStringList origem;
    origem << QStringLiteral("C1") + kOper + kCnpj + Brancos(QStringLiteral("Operadora"), 60) +
                  QStringLiteral("01012006001");
    origem << contrato.Linha() << C3(justificativa) << C4(1, 1000, 1550, 0, 0, observacao);
    origem << QStringLiteral("C9") + Zeros(5, 8) + Zeros(1, 6) + Zeros(1, 6) + Zeros(1, 7);

    ASSERT_NO_FATAL_FAILURE(Importa(origem));
    EXPECT_EQ(db_.Scalar("SELECT NM_PLANO FROM TB_PLANO_REAJUSTE").toString(), u("PLANO STRAßE"));
    QStringList escrito;
    ASSERT_NO_FATAL_FAILURE(escrito = Grava());

    C2 esperado = contrato;
    esperado.nome = u("PLANO STRAßE");
    esperado.contrato = u("CT-ß/µ-1");
    esperado.codigo = u("CÓD-Ÿ-µ");
    EXPECT_EQ(DoTipo(escrito, "C2"), QStringList{esperado.Linha()});
    EXPECT_EQ(DoTipo(escrito, "C3"), C3(u("DOSE DE 5 µG AO DIA; Ÿ E ß FICAM ONDE ESTÃO")));
    QStringList itensComValor;
    for (const QString& l : DoTipo(escrito, "C4"))
        if (l.mid(5, 42) != QString(42, u'0'))
            itensComValor << l;
    // File code 001 is stored (and written) as item type 6.
    EXPECT_EQ(itensComValor, QStringList{C4(6, 1000, 1550, 0, 0, u("DOSE DE 5 µG, STRAßE"))});
    for (const QString& l : escrito)
        EXPECT_TRUE(std::all_of(l.cbegin(), l.cend(), [](QChar c) { return Win1252::CanEncode(c); }))
            << l.toStdString();
}
