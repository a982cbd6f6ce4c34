// The import window on a temporary database: files written as the agency's
// fixed-width layout, the error rows they give and what ends up stored.
#include "import_validation/ImportaReajuste.h"

#include "app/BancoVazio.h"
#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "import_validation/udmImportaReajuste.h"
#include "platform/ui/GridStringGrid.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/Codec.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString kOper = QStringLiteral("123455");
const QString kCnpj = QStringLiteral("11222333000181");

QString Campo(const QString& s, int largura)
{
    return s.leftJustified(largura, u' ', true);
}

struct Contrato {
    QString registro = QStringLiteral("123456781");
    QString nome = QStringLiteral("PLANO A");
    QString contrato = QStringLiteral("CT-1");
    QString modalidade = QStringLiteral("1");
    QString iniAplic = QStringLiteral("012005"), fimAplic = QStringLiteral("122005");
    QString iniAnl = QStringLiteral("012004"), fimAnl = QStringLiteral("122004");
    QString benef = QStringLiteral("0000000100");
    QString sinal = QStringLiteral("P"), perc = QStringLiteral("001000");
    QString uf = QStringLiteral("SP"), majo = QStringLiteral("E"), motivo = QStringLiteral("1");
    QString linear = QStringLiteral("S"), franq = QStringLiteral("N");
    QString sinalF = QStringLiteral("P"), percF = QStringLiteral("000000");
    QString planoOper = QStringLiteral("999999999");

    QString Linha() const
    {
        return QStringLiteral("C2") + registro + Campo(nome, 60) + Campo(contrato, 20) + modalidade + iniAplic +
               fimAplic + iniAnl + fimAnl + benef + sinal + perc + uf + majo + motivo + linear + franq + sinalF +
               percF + Campo(planoOper, 20);
    }
};

QString C1(const QString& oper = kOper, const QString& cnpj = kCnpj)
{
    return QStringLiteral("C1") + oper + cnpj + Campo(QStringLiteral("OPERADORA IMPORTADA"), 60) +
           QStringLiteral("01012006001");
}

QString C3(const QString& seq, const QString& texto)
{
    return QStringLiteral("C3") + seq + Campo(texto, 100);
}

QString C4(const QString& codigo, const QString& va, const QString& vd, const QString& obs)
{
    return QStringLiteral("C4") + codigo + va.rightJustified(15, u'0') + vd.rightJustified(15, u'0') +
           QStringLiteral("000000000000") + Campo(obs, 150);
}

QString C9(int total, int c2, int c3, int c4)
{
    return QStringLiteral("C9%1%2%3%4")
        .arg(total, 8, 10, QChar(u'0'))
        .arg(c2, 6, 10, QChar(u'0'))
        .arg(c3, 6, 10, QChar(u'0'))
        .arg(c4, 7, 10, QChar(u'0'));
}

// Two contracts: one with items 001 and 009, one without registration (its
// line in lower case) and without items.
QStringList ArquivoBom()
{
    Contrato a;
    a.franq = QStringLiteral("S");
    a.percF = QStringLiteral("002000");
    Contrato b;
    b.registro = QStringLiteral("999999999");
    b.nome = QStringLiteral("Plano b");
    b.contrato = QStringLiteral("CT-2");
    b.modalidade = QStringLiteral("2");
    b.planoOper = QStringLiteral("COD-B");
    return {C1(),
            a.Linha(),
            C3(QStringLiteral("001"), QStringLiteral("CUSTOS ")),
            C3(QStringLiteral("002"), QStringLiteral("MEDICOS")),
            C4(QStringLiteral("001"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("CONSULTA")),
            C4(QStringLiteral("009"), QStringLiteral("5000"), QStringLiteral("6000"), QStringLiteral("INTERNACAO")),
            b.Linha().toLower(),
            C3(QStringLiteral("001"), QStringLiteral("SEM ITENS")),
            C9(9, 2, 3, 2)};
}

class ImportaReajusteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The staging file lives in the temporary folder: one of this test's own.
        tmpAnterior_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir_.path().toLocal8Bit());
        ReiniciaEstadoPrograma();
        VersaoSistema = QStringLiteral("3.1.5");
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) VALUES (?, 'Antiga', ?), "
                    "('000002', 'Outra', NULL)",
                    {kOper, kCnpj});
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (7, '000002', 'De outra', '111111111')");
        dm_ = std::make_unique<TdmKWS>();
        dmKWS = dm_.get();
        db_.Conecta(*dm_->adoconKWS);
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

    std::unique_ptr<TfrmImportaReajuste> Janela()
    {
        auto frm = std::make_unique<TfrmImportaReajuste>();
        frm->SetOperadoraAtiva(kOper, kCnpj);
        frm->ImprimeErros = [this](TfrmImportaReajuste& j, const QString& titulo, const QString& data) {
            titulos_ << titulo;
            EXPECT_TRUE(j.ImprimindoErros());
            EXPECT_EQ(j.NomeArquivo(), arquivo_);
            datas_ << data;
        };
        return frm;
    }

    // Writes the lines (CR LF) and runs the confirm button, answering Yes,
    // then the closing box.
    QStringList Importa(TfrmImportaReajuste& frm, const QByteArray& bytes, const QString& caixaFinal)
    {
        arquivo_ = dir_.path() + QStringLiteral("/comunicado.txt");
        QFile f(arquivo_);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        frm.fnArqComunicado->setText(arquivo_);
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação do arquivo ") + arquivo_, mrYes);
        caixas.Expect(caixaFinal, mrOk);
        frm.btnCriaClick();
        return Linhas(frm);
    }
    QStringList Importa(TfrmImportaReajuste& frm, const QStringList& linhas, const QString& caixaFinal)
    {
        return Importa(frm, Win1252::Encode(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
                       caixaFinal);
    }
    static QStringList Linhas(TfrmImportaReajuste& frm)
    {
        // Read as a plain string grid: the test also includes the report engine.
        const auto* grade = frm.findChild<TStringGrid*>(QStringLiteral("stgValida"));
        QStringList r;
        for (int i = 1; grade && i < grade->RowCount(); ++i)
            if (!grade->Cells(3, i).isEmpty())
                r << grade->Cells(3, i);
        return r;
    }
    int Conta(const char* tabela) const
    {
        return db_.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela)).toInt();
    }

    TempDatabase db_;
    QTemporaryDir dir_;
    std::unique_ptr<TdmKWS> dm_;
    QString arquivo_;
    QStringList titulos_, datas_;
    QByteArray tmpAnterior_;
};

const QString kConcluida = QStringLiteral("Importação concluída!");
const QString kErros = QStringLiteral("Foram encontrados erros na importação!");

TEST_F(ImportaReajusteTest, StoresAGoodFileAndNumbersTheNextImportOfTheSameDate)
{
    auto frm = Janela();
    const QString staging = frm->dtmImportaReajuste->ArquivoImportacao();
    EXPECT_TRUE(staging.startsWith(dir_.path()));
    EXPECT_EQ(Importa(*frm, ArquivoBom(), kConcluida), QStringList());
    EXPECT_TRUE(titulos_.isEmpty());
    EXPECT_FALSE(QFile::exists(staging)) << "the staging file goes with the close";

    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(),
              QStringLiteral("OPERADORA IMPORTADA"));
    EXPECT_EQ(db_.Scalar("SELECT SEQ_COMUNICADO || ' ' || DT_INIC_VIGN || ' ' || VERSAO_KVD || ' ' || "
                         "IN_TRANSMITIDO FROM TB_COMUNICADO WHERE NR_REGS_OPER = '123455'")
                  .toString(),
              QStringLiteral("1 2006-01-01 3.1.5 0"));
    // New plans follow the highest number of the whole table, another
    // operator's included; the lower-case line is stored upper case.
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_PLANO || ':' || NR_REG_PLANO || ':' || NM_PLANO, '|') FROM "
                         "(SELECT * FROM TB_PLANO_REAJUSTE WHERE NR_REGS_OPER = '123455' ORDER BY SEQ_PLANO)")
                  .toString(),
              QStringLiteral("8:123456781:PLANO A|9:999999999:PLANO B"));
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT SEQ_PLANO || ',' || SEQ_REAJUSTE || ',' || "
                         "NR_CONTRATO || ',' || IN_PATR || ',' || DT_INIC_APLIC_REAJ || ',' || DT_FIM_APLIC_REAJ || "
                         "',' || DT_INIC_ANLS || ',' || DT_FIM_ANLS || ',' || PC_REAJ || ',' || NR_BENE || ',' || "
                         "TX_JUST_TECN || ',' || SG_UF_CONTRATO_REAJ || CD_UF_CONTRATO_MAJO || CD_MOTIVO_REAJUSTE || "
                         "LG_REAJUSTE_LINEAR || LG_INT_FRANQ_COPART || ',' || PC_REAJ_COPART_FRANQ || ',' || "
                         "CD_PLANO_OPER AS R FROM TB_REAJUSTE ORDER BY SEQ_PLANO)")
                  .toString(),
              QStringLiteral("8,1,CT-1,2,2005-01-01,2005-12-01,2004-01-01,2004-12-01,10.0,100,CUSTOSMEDICOS,SPE1SS,"
                             "20.0,999999999|9,1,CT-2,3,2005-01-01,2005-12-01,2004-01-01,2004-12-01,10.0,100,"
                             "SEM ITENS,SPE1SN,0.0,COD-B"));
    // Every contract has the fifteen item types; the file's items keep their values.
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 8").toInt(), 15);
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 9 AND "
                         "VL_FRANQUIA_ITEM_ANTES = 0 AND VL_FRANQUIA_ITEM_APOS = 0 AND TX_OBSERVACAO = ''")
                  .toInt(),
              15);
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT CD_ITEM_DESP_ASST || ',' || "
                         "VL_FRANQUIA_ITEM_ANTES || ',' || VL_FRANQUIA_ITEM_APOS || ',' || TX_OBSERVACAO AS R FROM "
                         "TB_ITEM_DESP_REAJUSTE WHERE SEQ_PLANO = 8 AND TX_OBSERVACAO <> '' ORDER BY 1)")
                  .toString(),
              QStringLiteral("20,50.0,60.0,INTERNACAO|6,10.0,12.0,CONSULTA"));

    // The same file again: a second communication, the plans found again.
    auto outra = Janela();
    EXPECT_EQ(Importa(*outra, ArquivoBom(), kConcluida), QStringList());
    EXPECT_EQ(db_.Scalar("SELECT MAX(SEQ_COMUNICADO) FROM TB_COMUNICADO WHERE NR_REGS_OPER = '123455'").toInt(), 2);
    EXPECT_EQ(Conta("TB_PLANO_REAJUSTE"), 3);
    EXPECT_EQ(Conta("TB_REAJUSTE"), 4);
    EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 60);
}

TEST_F(ImportaReajusteTest, ACommunicationOfTheOlderLayoutOnTheSameDateKeepsItsSequence)
{
    db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                "VALUES (?, '2006-01-01', 1, 1, '2.7.0')",
                {kOper});
    auto frm = Janela();
    EXPECT_EQ(Importa(*frm, ArquivoBom(), kConcluida), QStringList());
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_COMUNICADO || VERSAO_KVD, ' ') FROM (SELECT * FROM TB_COMUNICADO "
                         "ORDER BY SEQ_COMUNICADO)")
                  .toString(),
              QStringLiteral("12.7.0 23.1.5"));
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TB_REAJUSTE WHERE SEQ_COMUNICADO = 2").toInt(), 2);
}

TEST_F(ImportaReajusteTest, EachFaultIsReportedAtItsLineAndNothingIsStored)
{
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> altera;
        QStringList esperadas;  // rows that must be among the grid's
    };
    auto c2 = [](QStringList& l, const std::function<void(Contrato&)>& f) {
        Contrato c;
        c.franq = QStringLiteral("S");
        c.percF = QStringLiteral("002000");
        f(c);
        l[1] = c.Linha();
    };
    const std::vector<Caso> casos = {
        {"blank line", [](QStringList& l) { l.insert(2, QString()); },
         {"Linha 3: Está diferente do padrão definido no layout do KVD"}},
        {"sequence jumps", [](QStringList& l) { l[3] = C3(QStringLiteral("003"), QStringLiteral("X")); },
         {"Linha 4: Seqüência de justificativa técniva inválida"}},
        {"sequence repeats", [](QStringList& l) { l[3] = C3(QStringLiteral("001"), QStringLiteral("X")); },
         {"Linha 4: Seqüência de justificativa menor ou igual a anterior"}},
        {"thirteen months", [&](QStringList& l) { c2(l, [](Contrato& c) { c.fimAplic = QStringLiteral("012006"); }); },
         {"Linha 2: Período de Aplicação não pode ser superior a  12 meses"}},
        {"other operator", [](QStringList& l) { l[0] = C1(QStringLiteral("345679")); },
         {"Linha 1: Cnpj e Registro XOG não conferem com os da operadora Ativa"}},
        {"bad header date", [](QStringList& l) { l[0].replace(82, 8, QStringLiteral("32132005")); },
         {"Linha 1: Data de cadastramento do comunicado inválida"}},
        {"trailer counts", [](QStringList& l) { l.last() = C9(9, 3, 3, 2); },
         {"Linha 9: Total de linhas do tipo \"C2\" informado não confere com o total encontrado"}},
        {"unreadable trailer", [](QStringList& l) { l.last() = QStringLiteral("C9ABC"); },
         {"Linha 9: A informação do total de linhas do arquivo não confere com o total encontrado."}},
        {"no justification", [](QStringList& l) { l.removeAt(3); l.removeAt(2); l.last() = C9(7, 2, 1, 2); },
         {"Linha 2: Não foram informados dados da Justificativa Técnica do contrato",
          "Linha 3: Não foram informados dados da Justificativa Técnica do contrato"}},
        {"value not a number",
         [](QStringList& l) { l[4] = C4(QStringLiteral("001"), QStringLiteral("1O00"), QStringLiteral("1200"), "X"); },
         {"Linha 5: \"Valor Antes da Alteração de Franquia/Co-participaçãodeve\" não pode ser menor que zero"}},
        {"code without a type",
         [](QStringList& l) { l[4] = C4(QStringLiteral("016"), QStringLiteral("1000"), QStringLiteral("1200"), "X"); },
         {"Linha 5: Código do item de cobertura inválido"}},
        {"same item twice",
         [](QStringList& l) { l[5] = C4(QStringLiteral("001"), QStringLiteral("100"), QStringLiteral("200"), "X"); },
         {"Foi informado mais de um registro para o mesmo item de cobertura"}},
        {"percentages not above",
         [&](QStringList& l) { c2(l, [](Contrato& c) { c.percF = QStringLiteral("000500"); }); },
         {"Linha 2: \"Percentual de Reajuste acrescido de Franquia e Co-participação\"  deve ser superior ao "
          "\"Percentual de Reajuste\""}},
        {"unknown state", [&](QStringList& l) { c2(l, [](Contrato& c) { c.uf = QStringLiteral("XX"); }); },
         {"Linha 2: Campo \"UF do contrato\" com preenchimento inválido"}},
        {"no code of its own",
         [&](QStringList& l) { c2(l, [](Contrato& c) { c.registro = QStringLiteral("999999999"); }); },
         {"Linha 2: \"Código do Plano na Operadora\" com preenchimento inválido"}},
        {"no adjustment with a percentage",
         [&](QStringList& l) { c2(l, [](Contrato& c) { c.motivo = QStringLiteral("3"); }); },
         {"Linha 2: Quando a característica do Reajuste for \"3\"- \"Sem Reajuste\", o percentual de reajuste deve "
          "ser igual a zero."}},
        {"application not begun",
         [&](QStringList& l) {
             c2(l, [](Contrato& c) {
                 c.iniAplic = QStringLiteral("012099");
                 c.fimAplic = QStringLiteral("122099");
             });
         },
         {"Linha 2: Mês/Ano de início da aplicação não pode ser maior que a data atual"}},
        {"franchise without items",
         [](QStringList& l) { l.removeAt(5); l.removeAt(4); l.last() = C9(7, 2, 3, 0); },
         {"Linha 2: Pelo menos para um item de cobertura devem ser informados  Valores ou Percentuais (%)"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        titulos_.clear();
        QStringList linhas = ArquivoBom();
        caso.altera(linhas);
        auto frm = Janela();
        const QStringList linhasGrade = Importa(*frm, linhas, kErros);
        for (const QString& esperada : caso.esperadas)
            EXPECT_TRUE(linhasGrade.contains(esperada)) << esperada.toStdString() << "\n in \n"
                                                        << linhasGrade.join(u'\n').toStdString();
        EXPECT_EQ(titulos_, QStringList{QStringLiteral("Erros na importação do arquivo")});
        EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
        EXPECT_EQ(Conta("TB_PLANO_REAJUSTE"), 1);
        EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(),
                  QStringLiteral("Antiga"));
    }
}

// Lines belong to the contract of the last "C2" above them, whatever stands
// between: a header after the contracts, a trailer in the middle, items
// before any contract (counted, never checked or stored), kinds in lower case.
TEST_F(ImportaReajusteTest, LinesAnywhereInTheFileKeepTheirContractAndTheirLineNumbers)
{
    Contrato a;
    a.franq = QStringLiteral("S");
    a.percF = QStringLiteral("002000");
    Contrato b;
    b.registro = QStringLiteral("999999999");
    b.nome = QStringLiteral("Plano b");
    b.contrato = QStringLiteral("CT-2");
    b.planoOper = QStringLiteral("COD-B");
    const QString orfao =
        C4(QStringLiteral("001"), QStringLiteral("700"), QStringLiteral("800"), QStringLiteral("ORFAO")).toLower();
    const QString item1 =
        C4(QStringLiteral("001"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("CONSULTA"));
    const QString item9 =
        C4(QStringLiteral("009"), QStringLiteral("5000"), QStringLiteral("6000"), QStringLiteral("INTERNACAO"));

    // With faults: each row at its own line, in the order of the file.
    {
        const QStringList linhas{orfao,
                                 C3(QStringLiteral("001"), QStringLiteral("SEM CONTRATO")),
                                 a.Linha(),
                                 C3(QStringLiteral("001"), QStringLiteral("CUSTOS")),
                                 QStringLiteral("XX"),
                                 item1,
                                 C1(),
                                 item9,
                                 b.Linha().toLower(),
                                 C9(10, 2, 3, 3),
                                 C1()};
        auto frm = Janela();
        EXPECT_EQ(Importa(*frm, linhas, kErros),
                  (QStringList{QStringLiteral("Linha 5: Está diferente do padrão definido no layout do KVD"),
                               QStringLiteral("Linha 9: Não foram informados dados da Justificativa Técnica do "
                                              "contrato"),
                               QStringLiteral("Linha 10: Total de linhas do tipo \"C3\" informado não confere com o "
                                              "total encontrado")}));
        EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
    }
    // Without them: stored, each contract with its own justification and items.
    {
        const QStringList linhas{orfao,
                                 a.Linha(),
                                 C3(QStringLiteral("001"), QStringLiteral("CUSTOS ")),
                                 C9(10, 2, 3, 3),
                                 item1,
                                 C3(QStringLiteral("002"), QStringLiteral("  MEDICOS")),
                                 item9,
                                 b.Linha().toLower(),
                                 C3(QStringLiteral("001"), QStringLiteral("SEM ITENS")),
                                 C1()};
        auto frm = Janela();
        EXPECT_EQ(Importa(*frm, linhas, kConcluida), QStringList());
        EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT NR_CONTRATO || ',' || TX_JUST_TECN || ',' || "
                             "LG_INT_FRANQ_COPART AS R FROM TB_REAJUSTE ORDER BY NR_CONTRATO)")
                      .toString(),
                  QStringLiteral("CT-1,CUSTOSMEDICOS,S|CT-2,SEM ITENS,N"));
        EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(R, '|') FROM (SELECT R.NR_CONTRATO || ',' || I.CD_ITEM_DESP_ASST || "
                             "',' || I.VL_FRANQUIA_ITEM_ANTES || ',' || I.TX_OBSERVACAO AS R FROM "
                             "TB_ITEM_DESP_REAJUSTE I JOIN TB_REAJUSTE R ON R.SEQ_PLANO = I.SEQ_PLANO AND "
                             "R.SEQ_REAJUSTE = I.SEQ_REAJUSTE WHERE I.TX_OBSERVACAO <> '' ORDER BY 1)")
                      .toString(),
                  QStringLiteral("CT-1,20,50.0,INTERNACAO|CT-1,6,10.0,CONSULTA"));
        EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 30);
    }
}

TEST_F(ImportaReajusteTest, AKnownPlanKeepsItsNumberAndTakesTheLastNameTheFileGivesIt)
{
    db_.Execute("INSERT INTO TB_PLANO_REAJUSTE VALUES (3, ?, 'NOME ANTIGO', '123456781')", {kOper});
    Contrato a;
    Contrato a2;
    a2.nome = QStringLiteral("PLANO A2");
    a2.contrato = QStringLiteral("CT-3");
    Contrato a3;
    a3.contrato = QStringLiteral("CT-4");
    const QStringList linhas{C1(),
                             a.Linha(),
                             C3(QStringLiteral("001"), QStringLiteral("UM")),
                             a2.Linha(),
                             C3(QStringLiteral("001"), QStringLiteral("DOIS")),
                             a3.Linha(),
                             C3(QStringLiteral("001"), QStringLiteral("TRES")),
                             C9(8, 3, 3, 0)};
    auto frm = Janela();
    EXPECT_EQ(Importa(*frm, linhas, kConcluida), QStringList());
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_PLANO || ':' || NM_PLANO, '|') FROM TB_PLANO_REAJUSTE "
                         "WHERE NR_REGS_OPER = '123455'")
                  .toString(),
              QStringLiteral("3:PLANO A"));
    EXPECT_EQ(db_.Scalar("SELECT GROUP_CONCAT(SEQ_REAJUSTE || ':' || NR_CONTRATO, '|') FROM (SELECT * FROM "
                         "TB_REAJUSTE WHERE SEQ_PLANO = 3 ORDER BY SEQ_REAJUSTE)")
                  .toString(),
              QStringLiteral("1:CT-1|2:CT-3|3:CT-4"));
}

TEST_F(ImportaReajusteTest, EmptyOneLineAndGarbageFilesEndInErrorRows)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("C1123455\r\n")}) {
        auto frm = Janela();
        titulos_.clear();
        EXPECT_EQ(Importa(*frm, bytes, kErros),
                  QStringList{QStringLiteral("Arquivo não contém informações de reajuste!")});
        EXPECT_EQ(titulos_, QStringList{QStringLiteral("Erros na importação de arquivo")});
    }
    // Bytes of any value, a line far past the layout's width, a lone CR.
    QByteArray lixo("C2\x00\xff\x81\r", 6);
    lixo += QByteArray(100000, 'Z') + "\nC4abc\nC9\n";
    auto frm = Janela();
    const QStringList linhas = Importa(*frm, lixo, kErros);
    EXPECT_TRUE(linhas.contains(QStringLiteral("Linha 1: Arquivo não contém a linha de identificação da operadora "
                                               "(header)")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Linha 2: Está diferente do padrão definido no layout do KVD")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Arquivo não possui linhas de Justificativa Técnica \"C3\"")));
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
}

TEST_F(ImportaReajusteTest, AFailureWhileStoringKeepsNothingOfTheCommunication)
{
    db_.Execute("CREATE TRIGGER recusa BEFORE INSERT ON TB_REAJUSTE WHEN NEW.NR_CONTRATO = 'CT-2' "
                "BEGIN SELECT RAISE(ABORT, 'contrato recusado'); END");
    auto frm = Janela();
    const QStringList linhas = Importa(*frm, ArquivoBom(), QStringLiteral("Foram encontrados erros na gravação dos dados!"));
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("Erro na gravação das informações de Reajuste no banco de dados!")));
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("contrato recusado")));
    EXPECT_EQ(titulos_, QStringList{QStringLiteral("Erros na Gravação dos arquivos")});
    EXPECT_EQ(datas_, QStringList{QStringLiteral("01/01/2006")});
    EXPECT_FALSE(dm_->adoconKWS->InTransaction());
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
    EXPECT_EQ(Conta("TB_PLANO_REAJUSTE"), 1);
    EXPECT_EQ(Conta("TB_REAJUSTE"), 0);
    EXPECT_EQ(Conta("TB_ITEM_DESP_REAJUSTE"), 0);
    EXPECT_EQ(db_.Scalar("SELECT NM_RAZAO_SOCIAL FROM TB_OPERADORA WHERE NR_REGS_OPER = '123455'").toString(),
              QStringLiteral("Antiga"));
}

// The report's output, kept as texts by element name.
class SaidaPrevia : public ReportOutputResponder {
public:
    SaidaPrevia() : anterior_(SetReportOutputResponder(this)) {}
    ~SaidaPrevia() override { SetReportOutputResponder(anterior_); }
    void Preview(TReport& r) override
    {
        ++previas;
        for (const char* nome : {"QRLabel2", "QRLabel4", "qrlOperadora", "QRLabel9", "QRLabel10", "qrlDescricao"})
            textos[QString::fromLatin1(nome)] = r.Pages().front().Texts(QString::fromLatin1(nome));
    }
    void Print(TReport&) override { ADD_FAILURE() << "nothing is printed directly"; }
    int previas = 0;
    QHash<QString, QStringList> textos;

private:
    ReportOutputResponder* anterior_;
};

TEST_F(ImportaReajusteTest, TheErrorListIsPreviewedWithTheFileInPlaceOfTheOperator)
{
    SaidaPrevia saida;
    auto frm = Janela();
    frm->ImprimeErros = nullptr;
    QStringList linhas = ArquivoBom();
    linhas[3] = C3(QStringLiteral("003"), QStringLiteral("X"));
    Importa(*frm, linhas, kErros);
    ASSERT_EQ(saida.previas, 1);
    EXPECT_EQ(saida.textos["QRLabel2"], QStringList{QStringLiteral("Erros na importação do arquivo")});
    EXPECT_EQ(saida.textos["QRLabel4"], QStringList{QStringLiteral("Arquivo:")});
    EXPECT_EQ(saida.textos["qrlOperadora"], QStringList{arquivo_});
    EXPECT_EQ(saida.textos["QRLabel10"], QStringList{QStringLiteral("01/01/2006")});
    EXPECT_FALSE(saida.textos["QRLabel9"].join(QString()).contains(QStringLiteral("Comunicado")));
    EXPECT_EQ(saida.textos["qrlDescricao"],
              QStringList{QStringLiteral("Linha 4: Seqüência de justificativa técniva inválida")});
}

TEST_F(ImportaReajusteTest, AskingComesBeforeReading)
{
    auto frm = Janela();
    EXPECT_FALSE(frm->btnCria->isVisibleTo(frm.get()));
    frm->fnArqComunicado->setText(QStringLiteral("\"") + dir_.path() + QStringLiteral("/nenhum.txt\""));
    EXPECT_EQ(frm->fnArqComunicado->text(), dir_.path() + QStringLiteral("/nenhum.txt"));
    EXPECT_TRUE(frm->btnCria->isVisibleTo(frm.get()));
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Arquivo não preenchido!"), mrOk);
        frm->btnCriaClick();
    }
    // Declining the question reads nothing.
    QFile f(dir_.path() + QStringLiteral("/nenhum.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Win1252::Encode(ArquivoBom().join(QStringLiteral("\r\n"))));
    f.close();
    {
        ScriptedDialogs caixas;
        caixas.Expect(QStringLiteral("Confirma a importação"), mrNo);
        frm->btnCriaClick();
    }
    EXPECT_EQ(Linhas(*frm), QStringList());
    EXPECT_EQ(Conta("TB_COMUNICADO"), 0);
}

// The window opens wide enough for its caption on a title bar (with the icon
// and the buttons a window manager puts there) and for a file name of some
// folders' depth, which the user types or picks.
TEST_F(ImportaReajusteTest, TheWindowShowsItsCaptionAndAPathWhole)
{
    auto frm = Janela();
    frm->show();
    QApplication::processEvents();
    QFont negrito = frm->font();
    negrito.setBold(true);
    EXPECT_GE(frm->width(), QFontMetrics(negrito).horizontalAdvance(frm->windowTitle()) + 100);
    const QString caminho = QStringLiteral("/home/operadora/Documentos/Comunicados/reajuste-2024.txt");
    EXPECT_GE(frm->fnArqComunicado->width(), frm->fontMetrics().horizontalAdvance(caminho) + 30);
    frm->hide();
}

}  // namespace
