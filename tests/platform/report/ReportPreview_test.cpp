// The preview window of a long report, driven with keys and the mouse as a
// user drives it, and the pages of a report printed without it.
#include "platform/report/Report.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLabel.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportSysData.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/DialogResponder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int kLinhas = 400;

// A report of one row per page, counting the rows it is asked for: a page
// laid out twice would ask for its row twice.
class Longo : public ::testing::Test {
protected:
    Longo()
    {
        report.SetReportTitle(QStringLiteral("Relatório longo"));
        auto* header = new TReportBand(&report, rbPageHeader, 40);
        auto* pagina = new TReportSysData(header, qrsPageNumber, QStringLiteral("Página : "));
        pagina->setObjectName(QStringLiteral("sys_Pagina"));
        auto* detail = new TReportBand(&report, rbDetail, 900);
        linha = new TReportLabel(detail);
        linha->setObjectName(QStringLiteral("qrlLinha"));
        report.OnNeedData = [this](TReport&, bool& MoreData) {
            ++pedidas;
            if (esperaMs > 0)
                QThread::msleep(esperaMs);
            MoreData = proxima < kLinhas;
            if (MoreData)
                linha->SetCaption(QStringLiteral("linha %1").arg(++proxima));
        };
    }

    // A file in place before the run, as an earlier one left it.
    static QString ArquivoAntigo(const QTemporaryDir& pasta, const char* nome)
    {
        const QString arquivo = pasta.filePath(QString::fromLatin1(nome));
        QFile antigo(arquivo);
        if (antigo.open(QIODevice::WriteOnly))
            antigo.write("antigo");
        return arquivo;
    }
    static QByteArray Conteudo(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Clicks "Cancelar" in the progress window once it shows, reading what it says.
    void CancelaQuandoAparecer(QWidget& janela)
    {
        olheiro_.setInterval(20);
        QObject::connect(&olheiro_, &QTimer::timeout, &olheiro_, [this, &janela] {
            auto* d = janela.findChild<QProgressDialog*>(QStringLiteral("dlgProgresso"));
            if (!d || !d->isVisible() || !textoDoProgresso.isEmpty())
                return;
            textoDoProgresso = d->labelText();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Cancelar"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        olheiro_.start();
    }

    TReport report;
    TReportLabel* linha = nullptr;
    int proxima = 0;
    int pedidas = 0;
    unsigned long esperaMs = 0;  // a slow source of rows
    QString textoDoProgresso;

private:
    QTimer olheiro_;
};

int PaginasDoPdf(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

TEST_F(Longo, ThePreviewOpensOnTheFirstPageAndLaysOutTheRestWhileTheUserPages)
{
    TReportPreview previa(report);
    // Open on the first page with the rest still to come.
    EXPECT_EQ(previa.CurrentPage(), 1);
    EXPECT_EQ(previa.PagesLaidOut(), 1);
    EXPECT_FALSE(previa.LayoutFinished());
    EXPECT_EQ(previa.Page(1)->Texts("qrlLinha"), QStringList{"linha 1"});
    // No total is claimed before the last page is laid out.
    EXPECT_EQ(previa.lblPagina->text(), "Página 1 de 1 (montando...)");

    previa.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&previa));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(previa.CurrentPage(), 2);
    QTest::mouseClick(previa.btnProxima, Qt::LeftButton);
    EXPECT_EQ(previa.CurrentPage(), 3);
    EXPECT_EQ(previa.Page(3)->Texts("qrlLinha"), QStringList{"linha 3"});
    EXPECT_EQ(previa.Page(3)->Texts("sys_Pagina"), QStringList{"Página : 3"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
    EXPECT_EQ(previa.CurrentPage(), 2);

    // The rest is laid out while the window waits, and the count grows to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return previa.LayoutFinished(); }, 20000));
    EXPECT_EQ(previa.PagesLaidOut(), kLinhas);
    EXPECT_EQ(previa.lblPagina->text(), QStringLiteral("Página 2 de %1").arg(kLinhas));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(previa.CurrentPage(), kLinhas);
    EXPECT_FALSE(previa.btnProxima->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(previa.CurrentPage(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(previa.CurrentPage(), kLinhas);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(previa.CurrentPage(), 1);
    EXPECT_EQ(pedidas, kLinhas + 1);
}

TEST_F(Longo, EndLaysOutEveryPageAndThePdfOfThePreviewPaintsThePagesLaidOut)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("previa.pdf"));
    ScriptedDialogs dialogos;
    dialogos.ExpectFile(arquivo);
    TReportPreview previa(report);
    previa.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&previa));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(previa.CurrentPage(), kLinhas);
    EXPECT_TRUE(previa.LayoutFinished());
    EXPECT_EQ(previa.Page(kLinhas)->Texts("qrlLinha"), QStringList{QStringLiteral("linha %1").arg(kLinhas)});

    QTest::mouseClick(previa.btnPdf, Qt::LeftButton);
    EXPECT_EQ(dialogos.Pending(), 0u);
    EXPECT_EQ(PaginasDoPdf(arquivo), kLinhas);
    // Every page was laid out once, for the screen and the file alike.
    EXPECT_EQ(pedidas, kLinhas + 1);
}

// Laying out what is left of a long report says how far it is and stops at
// the user's word; the rest then comes in the background, each row asked once.
TEST_F(Longo, EndOnASlowReportShowsItsProgressAndCanBeCancelled)
{
    esperaMs = 3;
    TReportPreview previa(report);
    previa.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&previa));
    CancelaQuandoAparecer(previa);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_TRUE(textoDoProgresso.contains(QStringLiteral("páginas montadas"))) << textoDoProgresso.toStdString();
    EXPECT_FALSE(previa.LayoutFinished());
    EXPECT_LT(previa.CurrentPage(), kLinhas);
    EXPECT_EQ(previa.CurrentPage(), previa.PagesLaidOut());
    esperaMs = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return previa.LayoutFinished(); }, 20000));
    EXPECT_EQ(previa.PagesLaidOut(), kLinhas);
    EXPECT_EQ(pedidas, kLinhas + 1);
}

// A PDF stopped by the user writes nothing: an earlier file stays as it was.
TEST_F(Longo, ACancelledPdfLeavesTheEarlierFileInPlace)
{
    QTemporaryDir pasta;
    const QString arquivo = ArquivoAntigo(pasta, "previa.pdf");
    esperaMs = 3;
    ScriptedDialogs dialogos;
    dialogos.ExpectFile(arquivo);
    TReportPreview previa(report);
    previa.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&previa));
    CancelaQuandoAparecer(previa);
    QTest::mouseClick(previa.btnPdf, Qt::LeftButton);
    EXPECT_FALSE(textoDoProgresso.isEmpty());
    EXPECT_EQ(dialogos.Pending(), 0u);
    EXPECT_EQ(Conteudo(arquivo), QByteArray("antigo"));
}

// A PDF or a printer takes each page as it is laid out: the report keeps no
// page of it, and asks for each row once.
TEST_F(Longo, APdfIsPaintedPageByPageWithoutKeepingThePages)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("relatorio.pdf"));
    report.ExportToPdf(arquivo);
    EXPECT_EQ(PaginasDoPdf(arquivo), kLinhas);
    EXPECT_EQ(report.PageNumber(), kLinhas);
    EXPECT_TRUE(report.Pages().empty());
    EXPECT_EQ(pedidas, kLinhas + 1);
}

// A row that fails halfway ends the run with the error, and the file that was
// there stays as it was.
TEST_F(Longo, AnErrorInTheLayoutLeavesTheEarlierFileInPlace)
{
    QTemporaryDir pasta;
    const QString arquivo = ArquivoAntigo(pasta, "relatorio.pdf");
    report.OnNeedData = [this](TReport&, bool& MoreData) {
        if (++proxima == 5)
            throw Exception(QStringLiteral("falhou"));
        MoreData = true;
    };
    EXPECT_THROW(report.ExportToPdf(arquivo), Exception);
    EXPECT_EQ(Conteudo(arquivo), QByteArray("antigo"));
}

}  // namespace
