// Every window of the program, created as its command creates it, shown with the
// program's font: the text of each label, button and group box, and every
// title of every grid, fits the rectangle the window gives it, so that
// nothing is shown cut.
#include "app/NovaOperadora.h"
#include "app/SelDiretorio.h"
#include "app/SelOperadora.h"
#include "app/shell/Finaliza.h"
#include "app/shell/Sobre.h"
#include "app/shell/Splash.h"
#include "app/shell/TutorialTransmissao.h"
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "controls/PickDate.h"
#include "entry/Contrato.h"
#include "entry/DadosSemReajuste.h"
#include "entry/DataReajuste.h"
#include "entry/EditaObservacao.h"
#include "entry/IncorporaDados.h"
#include "entry/ItensDespesaComunicado.h"
#include "entry/ItensDespesaComunicado30.h"
#include "entry/Plano.h"
#include "import_validation/DataValidaReajuste.h"
#include "import_validation/ImportaReajuste.h"
#include "import_validation/ImportaSemReajuste.h"
#include "import_validation/ImprimeReajuste.h"
#include "import_validation/ImprimeSemReajuste.h"
#include "import_validation/RelSemReajuste.h"
#include "import_validation/RelValidaReajuste.h"
#include "import_validation/RelValidaSemReajuste.h"
#include "import_validation/ValidaReajuste.h"
#include "import_validation/ValidaSemReajustePeriodo.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/GridStringGrid.h"
#include "platform/ui/ProgramFont.h"
#include "submission/frmGravaSemReajuste.h"
#include "submission/frmGravaReajuste.h"
#include "tests/app/JanelaPrincipalTeste.h"
#include "tests/support/DialogResponder.h"
#include "tests/support/app/TempDatabase.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// The text as shown: a single "&" marks the mnemonic and takes no room.
QString Mostrado(QString texto)
{
    // Protects escaped ampersands first. Example: "A&&B &Sair" becomes "A\x01B &Sair", then
    // "A\x01B Sair", then "A&B Sair".
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(u'&');
    texto.replace(u'\x01', u'&');
    return texto;
}

// Width is the widest line; height is the line count times the font height. For example,
// "Um\nDois" needs two line heights.
QSize Necessario(const QFontMetrics& fm, const QString& texto)
{
    const QStringList linhas = texto.split(u'\n');
    int largura = 0;
    for (const QString& l : linhas)
        largura = std::max(largura, fm.horizontalAdvance(l));
    return {largura, int(linhas.size()) * fm.height()};
}

QString Nome(const QWidget* w)
{
    // Falls back to the class name for widgets that have no object name.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Room a title bar keeps beside its caption: the window manager's icon, its
// three buttons and the margins between them.
constexpr int kEspacoDaBarra = 120;

// The texts of a window that do not fit, one description each.
QStringList TextosCortados(QWidget* janela)
{
    QStringList cortados;
    // The caption on the title bar, in the bold face window managers draw it
    // in, somewhat larger than the program's own.
    // A report's holder window is never shown: its preview is.
    if (janela->isWindow() && !janela->windowTitle().isEmpty() &&
        !janela->windowFlags().testFlag(Qt::FramelessWindowHint) && !janela->findChild<TReport*>()) {
        QFont titulo = janela->font();
        titulo.setBold(true);
        // The caption width is scaled by 6/5 for the larger bold face. A 300-pixel caption needs
        // 360+120=480, so a 450-wide window is reported.
        const int precisa = QFontMetrics(titulo).horizontalAdvance(janela->windowTitle()) * 6 / 5 + kEspacoDaBarra;
        if (precisa > janela->width())
            cortados << QStringLiteral("%1 caption \"%2\": %3 in %4")
                            .arg(Nome(janela), janela->windowTitle())
                            .arg(precisa)
                            .arg(janela->width());
    }
    // Records a cut when either the width or the height exceeds the room available.
    auto corta = [&](const QWidget* w, const QString& texto, QSize precisa, QSize tem) {
        if (precisa.width() > tem.width() || precisa.height() > tem.height())
            cortados << QStringLiteral("%1.%2 \"%3\": %4x%5 in %6x%7")
                            .arg(Nome(janela), Nome(w), texto)
                            .arg(precisa.width())
                            .arg(precisa.height())
                            .arg(tem.width())
                            .arg(tem.height());
    };
    for (QLabel* l : janela->findChildren<QLabel*>()) {
        // Rich text is skipped because plain font metrics cannot measure it.
        if (!l->isVisibleTo(janela) || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            continue;
        // Only labels with a buddy turn "&" into a mnemonic; other labels show it literally.
        const QString texto = l->buddy() ? Mostrado(l->text()) : l->text();
        // The label's margin is taken off every side of its contents rectangle.
        const QRect area = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics fm = l->fontMetrics();
        if (l->wordWrap()) {
            // Measures within the label width at an effectively unbounded height. The width is
            // clamped to the area, so for wrapped labels only the height can be reported.
            const QRect r = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap, texto);
            corta(l, texto, {std::min(r.width(), area.width()), r.height()}, area.size());
        } else {
            corta(l, texto, Necessario(fm, texto), area.size());
        }
    }
    for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(janela) || b->text().isEmpty())
            continue;
        const QString texto = Mostrado(b->text());
        const QFontMetrics fm = b->fontMetrics();
        QSize precisa = Necessario(fm, texto);
        QRect area;
        if (auto* t = qobject_cast<QToolButton*>(b)) {
            // Tool buttons are inset by 2 pixels, then the icon's room is taken above or beside
            // the text, depending on the style.
            area = t->rect().adjusted(2, 2, -2, -2);
            if (t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !t->icon().isNull())
                area.setTop(area.top() + t->iconSize().height());
            else if (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
                area.setLeft(area.left() + t->iconSize().width() + 4);
        } else {
            // Other buttons ask the style for the contents rectangle of their kind: push button,
            // check box or radio button.
            QStyleOptionButton opcao;
            opcao.initFrom(b);
            opcao.text = b->text();
            QStyle::SubElement parte = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(b))
                parte = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(b))
                parte = QStyle::SE_RadioButtonContents;
            area = b->style()->subElementRect(parte, &opcao, b);
            // An icon adds its width plus a 4-pixel gap to the room the text needs.
            if (!b->icon().isNull())
                precisa.rwidth() += b->iconSize().width() + 4;
        }
        corta(b, texto, precisa, area.size());
    }
    for (QGroupBox* g : janela->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(janela) || g->title().isEmpty())
            continue;
        const QString texto = Mostrado(g->title());
        // The title sits on the frame, past its left corner.
        corta(g, texto, Necessario(g->fontMetrics(), texto), g->size() - QSize(16, 0));
    }
    // The heading rows of the grids: each line of a heading (HTML tags aside)
    // within its column and all the lines within the row.
    for (TStringGrid* g : janela->findChildren<TStringGrid*>()) {
        if (!g->isVisibleTo(janela))
            continue;
        const QFontMetrics fm(g->font());
        for (int r = 0; r < g->FixedRows(); ++r)
            for (int c = 0; c < g->ColCount(); ++c) {
                QString texto = g->Cells(c, r);
                // Tags are stripped and line breaks normalised. Example: "<b>Valor</b>\r\nTotal"
                // becomes two lines, "Valor" and "Total", which need two line heights within the
                // row height minus 2.
                texto.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
                texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                // Blank headings and zero-width columns are skipped.
                if (texto.trimmed().isEmpty() || g->ColWidths(c) <= 0)
                    continue;
                QStringList linhas = texto.split(u'\n');
                for (QString& l : linhas)
                    l = l.trimmed();
                QSize precisa = Necessario(fm, linhas.join(u'\n'));
                corta(g, QStringLiteral("[%1,%2] ").arg(c).arg(r) + linhas.join(u'|'), precisa,
                      QSize(g->ColWidths(c) - 4, g->RowHeights(r) - 2));
            }
    }
    // The titles of the other grids and tables: each within its column, past
    // the few pixels the header keeps on either side.
    for (QHeaderView* h : janela->findChildren<QHeaderView*>()) {
        // Only visible horizontal headers with a model have titles to measure.
        if (!h->isVisibleTo(janela) || h->orientation() != Qt::Horizontal || !h->model())
            continue;
        const QFontMetrics fm = h->fontMetrics();
        for (int s = 0; s < h->count(); ++s) {
            if (h->isSectionHidden(s) || h->sectionSize(s) <= 0)
                continue;
            const QString texto = h->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
            if (texto.trimmed().isEmpty())
                continue;
            // The cut is reported under the widget that holds the header, when there is one.
            corta(h->parentWidget() ? h->parentWidget() : h, QStringLiteral("[%1] ").arg(s) + texto,
                  Necessario(fm, texto), QSize(h->sectionSize(s) - 6, h->height() - 2));
        }
    }
    return cortados;
}

// Fixture on the main window, with one operator, plan, notice and adjustment inserted, so windows
// that list data have rows to show.
class TextosCabem : public JanelaPrincipalTeste {
protected:
    void SetUp() override
    {
        db_.Execute("INSERT INTO TB_OPERADORA (NR_REGS_OPER, NM_RAZAO_SOCIAL, CD_CNPJ_OPER) "
                    "VALUES ('000019', 'Operadora Um', '11222333000181')");
        db_.Execute("INSERT INTO TB_PLANO_REAJUSTE (SEQ_PLANO, NR_REGS_OPER, NM_PLANO, NR_REG_PLANO) "
                    "VALUES (1, '000019', 'Plano A', '999999999')");
        db_.Execute("INSERT INTO TB_COMUNICADO (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, IN_TRANSMITIDO, VERSAO_KVD) "
                    "VALUES ('000019', '2005-06-01', 1, 0, '3.1.5')");
        db_.Execute("INSERT INTO TB_REAJUSTE (NR_REGS_OPER, DT_INIC_VIGN, SEQ_COMUNICADO, SEQ_PLANO, SEQ_REAJUSTE, "
                    "NR_CONTRATO, IN_PATR, PC_REAJ, NR_BENE, LG_INT_FRANQ_COPART) "
                    "VALUES ('000019', '2005-06-01', 1, 1, 1, 'C-1', 2, 12.5, 10, 'N')");
        CriaModulo();
        Principal();
        // Stubs these two commands, so showing the main window opens neither the operator nor the
        // folder window.
        p_->CadastraOperadora = [](QWidget*) {};
        p_->SelecionaDiretorio = [](QWidget*) { return false; };
        ScriptedDialogs dialogs;
        // A fixed 1024x720 size gives the main window's pages the same room on every run.
        p_->resize(1024, 720);
        p_->show();
        QApplication::processEvents();
    }

};

TEST_F(TextosCabem, TheProgramRunsWithItsOwnFont)
{
    EXPECT_EQ(QFontInfo(p_->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(p_->font()).pixelSize(), 11);
}

TEST_F(TextosCabem, EveryWindowShowsItsTextsWhole)
{
    QWidget* pai = p_.get();
    // Built first because the ReportPreview entry uses its qrpValidaReajuste.
    TfrmRelValidaReajuste relatorio(pai);
    // The "principal" factory returns null, so that entry measures the main window itself.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> janelas = {
        {"principal", [&]() -> QWidget* { return nullptr; }},
        {"NovaOperadora", [&] { return new TfrmNovaOperadora(pai); }},
        {"SelOperadora", [&] { return new TfrmSelOperadora(pai); }},
        {"SelDiretorio", [&] { return new TfrmSelDiretorio(pai, db_.Dir() + "KVD.INI", db_.Dir()); }},
        {"Sobre", [&] { return new TfrmSobre(pai); }},
        {"Finaliza", [&] { return new TfrmFinaliza(pai); }},
        {"Splash", [&] { return new TfrmSplash(); }},
        {"TutorialTransmissao", [&] { return new TfrmTutorialTransmissao(pai); }},
        {"Contrato", [&] { return new TfrmContrato(pai); }},
        {"Plano", [&] { return new TfrmPlano(pai); }},
        {"DadosSemReajuste", [&] { return new TfrmDadosSemReajuste(pai); }},
        {"EditaObservacao", [&] { return new TfrmEditaObservacao(pai); }},
        {"ItensDespesaComunicado30", [&] { return new TfrmItensDespesaComunicado30(pai); }},
        {"ItensDespesaComunicado", [&] { return new TfrmItensDespesaComunicado(pai); }},
        {"IncorporaDados", [&] { return new TfrmIncorporaDados(QStringLiteral("000019"), pai); }},
        {"DataReajuste", [&] { return new TfrmDataReajuste(pai); }},
        {"ImportaReajuste", [&] { return new TfrmImportaReajuste(pai); }},
        {"ImprimeReajuste", [&] { return new TfrmImprimeReajuste(pai); }},
        {"ImportaSemReajuste", [&] { return new TfrmImportaSemReajuste(pai); }},
        {"RelValidaReajuste", [&] { return new TfrmRelValidaReajuste(pai); }},
        {"DataValidaReajuste", [&] { return new TfrmDataValidaReajuste(pai); }},
        {"RelSemReajuste", [&] { return new TfrmRelSemReajuste(*dmKWS, *dmKWS->qryTxComunicado, pai); }},
        {"RelValidaSemReajuste", [&] { return new TfrmRelValidaSemReajuste(pai); }},
        {"ImprimeSemReajuste", [&] { return new TfrmImprimeSemReajuste(pai); }},
        {"GravaSemReajuste", [&] { return new TfrmGravaSemReajuste(pai); }},
        {"GravaReajuste", [&] { return new TfrmGravaReajuste(p_->fraValidaReaj->stgValida, pai); }},
        {"SelectDateDlg", [&] { return new TSelectDateDlg(pai); }},
        {"ReportPreview", [&] { return new TReportPreview(*relatorio.qrpValidaReajuste, pai); }},
    };
    QStringList cortados;
    for (const auto& [nome, cria] : janelas) {
        SCOPED_TRACE(nome);
        ScriptedDialogs dialogs;
        // Up to three dialogs per window are answered OK; Clear drops any answers left unused.
        dialogs.ExpectAny(mrOk).ExpectAny(mrOk).ExpectAny(mrOk);
        // Each window is deleted before the next is created, even though pai is its parent.
        std::unique_ptr<QWidget> janela(cria());
        QWidget* alvo = janela ? janela.get() : p_.get();
        if (janela) {
            janela->show();
            QApplication::processEvents();
        }
        cortados << TextosCortados(alvo);
        if (janela)
            janela->hide();
        dialogs.Clear();
    }
    // The main window's pages, each shown as its command shows it.
    {
        ScriptedDialogs dialogs;
        dialogs.ExpectAny(mrOk).ExpectAny(mrOk).ExpectAny(mrOk);
        // Shows the collective-contract page through its command, then asserts that this page is
        // current.
        p_->acContratoColetivoExecute();
        QApplication::processEvents();
        ASSERT_EQ(p_->pgcFrames->currentWidget(), p_->tbsContrColetivo);
        cortados << TextosCortados(p_.get());
        p_->MostraPagina(0);
        for (QWidget* folha : {p_->tbsValidaReajuste, p_->tbsContrColetivoSem, p_->tbsValidaSemReajuste}) {
            p_->pgcFrames->setCurrentWidget(folha);
            QApplication::processEvents();
            cortados << TextosCortados(p_.get());
        }
        // The result grids of the two validation pages, with their titles.
        p_->pgcFrames->setCurrentWidget(p_->tbsValidaReajuste);
        // Running the validation fills the result grid, so its titles are measured too.
        p_->fraValidaReaj->ValidaComunicado();
        QApplication::processEvents();
        cortados << TextosCortados(p_.get());
        p_->pgcFrames->setCurrentWidget(p_->tbsValidaSemReajuste);
        QApplication::processEvents();
        auto* semReajuste = static_cast<TfraValidaSemReajustePeriodo*>(p_->fraValidaSemReaj);
        semReajuste->SetPausas(0, 0);
        QTest::mouseClick(semReajuste->btnConfirma, Qt::LeftButton);
        // The period validation runs asynchronously, so the test waits up to 5 s for the result
        // panel.
        EXPECT_TRUE(QTest::qWaitFor([&] { return semReajuste->pnlResultado->isVisible(); }, 5000));
        cortados << TextosCortados(p_.get());
        p_->pgcFrames->setCurrentWidget(p_->tbsInicial);
        dialogs.Clear();
    }
    // Every cut text is gathered first and reported in one failure, one per line.
    EXPECT_TRUE(cortados.isEmpty()) << cortados.join(u'\n').toStdString();
}

}  // namespace
