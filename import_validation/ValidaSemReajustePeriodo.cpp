/*
 * Builds the page for validating contracts without adjustment and runs its checks. The constructor
 * stacks a start panel, a waiting panel, a result grid and a print footer, and the page shows only
 * some of them at a time. CarregaQuadro refreshes the operator, fills the year list through
 * CarregaPeriodos and opens the operator's plans. SelecionaPeriodo keeps the chosen year in
 * DataSemReajuste and brings back the start button. btnConfirmaClick switches to the waiting panel
 * and calls Valida between two pauses. Valida writes one message per grid row through Escreve,
 * which moves linha_ on, and sets semErros_ to false whenever it writes a problem.
 */
#include "import_validation/ValidaSemReajustePeriodo.h"

#include "app/ComunicadoSemReajuste.h"
#include "app/PaginaValidacao.h"
#include "app/UtilKWS.h"
#include "app/udmKWS.h"
#include "import_validation/RelValidaSemReajuste.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridStringGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

// Keeps the page painted while it waits; the user's clicks wait too.
void Espera(int ms)
{
    QDeadlineTimer fim(ms);
    // The loop is do-while, so queued events are handled at least once even when ms is 0 and the
    // timer has already expired; the repaint asked for just before then still reaches the screen.
    // With ms 50 the loop makes about five rounds of sleeps of at most 10 ms.
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!fim.hasExpired())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, fim.remainingTime())));
    } while (!fim.hasExpired());
}

}  // namespace

TfraValidaSemReajustePeriodo::TfraValidaSemReajustePeriodo(QWidget* parent) : TfraModeloQuadroPeriodo(parent)
{
    setObjectName(QStringLiteral("fraValidaSemReaj"));

    // Widgets are added top to bottom in this order: start button, waiting panel, result grid,
    // print footer. The waiting panel and the grid take the spare height (stretch 1) when they are
    // shown.
    pnlInicio = PainelSemBorda(this, "pnlInicio");
    auto* inicio = new QHBoxLayout(pnlInicio);
    btnConfirma = new QPushButton(QStringLiteral("Iniciar Validação"), pnlInicio);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    inicio->addWidget(btnConfirma);
    inicio->addStretch(1);
    Corpo()->addWidget(pnlInicio);

    pnlAguarda = CriaPainelAguarde(this, false, lblAguarde, imgAguarde);
    Corpo()->addWidget(pnlAguarda, 1);

    pnlResultado = PainelSemBorda(this, "pnlResultado");
    auto* resultado = new QVBoxLayout(pnlResultado);
    resultado->setContentsMargins(0, 0, 0, 0);
    stgValida = new TStringGrid(pnlResultado);
    stgValida->setObjectName(QStringLiteral("stgValida"));
    // Column 0 is a narrow fixed column 10 wide and column 1 holds the messages. Row 0 is the
    // header. The second row gives Escreve its first data row, and AvancaLinha adds any further
    // rows.
    stgValida->SetColCount(2);
    stgValida->SetRowCount(2);
    stgValida->SetFixedCols(1);
    stgValida->SetFixedRows(1);
    stgValida->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    stgValida->SetColWidths(0, 10);
    stgValida->SetColWidths(1, 900);
    stgValida->SetCells(1, 0, QStringLiteral("Descrição"));
    resultado->addWidget(stgValida, 1);
    Panel5 = PainelSemBorda(pnlResultado, "Panel5");
    resultado->addWidget(Panel5);
    Corpo()->addWidget(pnlResultado, 1);
    // Takes the room the hidden panels leave, so that the start button stays
    // at the top instead of floating in the middle of the page.
    Corpo()->addStretch(0);

    Panel1 = CriaRodapeImpressao(this, Panel4, sbtImprime);
    Corpo()->addWidget(Panel1);

    // Both clicks go through Guarded, which is where the exception rethrown by btnConfirmaClick
    // ends up.
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(sbtImprime, &QToolButton::clicked, this, [this] { Guarded([this] { sbtImprimeClick(sbtImprime); }); });
    // Only the start panel and the footer frame start out visible. The print button appears only
    // after a run.
    pnlAguarda->hide();
    pnlResultado->hide();
    sbtImprime->hide();
}

TfraValidaSemReajustePeriodo::~TfraValidaSemReajustePeriodo() = default;

QString TfraValidaSemReajustePeriodo::CodigoOperadora() const
{
    // Returns an empty code when there is no data module, or when the operator table is closed or
    // has no rows.
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return QString();
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

void TfraValidaSemReajustePeriodo::CarregaQuadro()
{
    SetTitulo(QStringLiteral("Validação Contratos Sem Reajuste"));
    gbxPeriodo->setTitle(QStringLiteral("Ano:"));
    btnIncluiPeriodo->hide();
    btnEditaPeriodo->hide();
    pnlAguarda->hide();
    pnlResultado->hide();
    sbtImprime->hide();
    // Repainting here lets the hidden panels disappear from the screen before the database calls
    // below. Without a data module the page keeps its title and nothing else changes.
    repaint();
    if (!dmKWS)
        return;
    dmKWS->AtualizaTabelaOperadora();
    CarregaPeriodos();
    // Without this the start button stays hidden after a run until another
    // year is chosen.
    pnlInicio->setVisible(cbxPeriodo->count() > 0);
    dmKWS->AbrePlanosOperadora(CodigoOperadora());
}

void TfraValidaSemReajustePeriodo::CarregaPeriodos()
{
    const std::vector<ComunicadoSemReajuste::TAno> anos = ComunicadoSemReajuste::AbreAnos(*dmKWS, CodigoOperadora());
    // The blocker keeps clearing and refilling the list from firing the selection handling halfway
    // through. Each item shows the year and carries the full date as its data.
    const QSignalBlocker bloqueio(cbxPeriodo);
    cbxPeriodo->clear();
    for (const ComunicadoSemReajuste::TAno& ano : anos)
        cbxPeriodo->addItem(QString::number(ComunicadoSemReajuste::Ano(ano.data)), ano.data);
    const int escolhido = ComunicadoSemReajuste::AnoEscolhido(anos, DataSemReajuste);
    if (escolhido < 0)
        return;
    // The latest year of this operator when the year handled is not among
    // its own: a later year of another operator would leave the page on a
    // year it does not list.
    DataSemReajuste = anos[size_t(escolhido)].data;
    cbxPeriodo->setCurrentIndex(escolhido);
}

void TfraValidaSemReajustePeriodo::SelecionaPeriodo()
{
    const int indice = cbxPeriodo->currentIndex();
    // The index is -1 when the list is empty, and DataSemReajuste then keeps its value. Otherwise
    // the date stored as item data by CarregaPeriodos is read back.
    if (indice >= 0)
        DataSemReajuste = cbxPeriodo->itemData(indice).toDouble();
    pnlInicio->show();
    pnlAguarda->hide();
    pnlResultado->hide();
}

void TfraValidaSemReajustePeriodo::btnConfirmaClick(QObject*)
{
    // The start panel stays hidden after a run, whether it worked or failed. Only SelecionaPeriodo
    // or CarregaQuadro shows it again.
    pnlInicio->hide();
    pnlAguarda->show();
    pnlResultado->hide();
    sbtImprime->hide();
    repaint();
    Espera(pausaAntes_);
    try {
        Valida();
    } catch (...) {
        // What was found so far stays readable; the failure is shown above.
        pnlAguarda->hide();
        pnlResultado->show();
        sbtImprime->show();
        throw;
    }
    // This pause is skipped when Valida throws, so a failure shows its partial grid at once.
    Espera(pausaDepois_);
    pnlInicio->hide();
    pnlAguarda->hide();
    pnlResultado->show();
    sbtImprime->show();
}

void TfraValidaSemReajustePeriodo::AvancaLinha()
{
    ++linha_;
    // The grid grows one row at a time and never shrinks. On a fresh grid with 2 rows, the first
    // message lands in row 1; the second sets linha_ to 2, which is not below 2, so the grid grows
    // to 3 rows.
    if (linha_ >= stgValida->RowCount())
        stgValida->SetRowCount(stgValida->RowCount() + 1);
}

void TfraValidaSemReajustePeriodo::Escreve(const QString& texto)
{
    AvancaLinha();
    stgValida->SetCells(1, linha_, texto);
}

void TfraValidaSemReajustePeriodo::Valida()
{
    semErros_ = true;
    // Rows left over from a longer earlier run are blanked, not removed, so they stay as empty
    // rows below the new messages.
    for (int r = 1; r < stgValida->RowCount(); ++r)
        for (int c = 1; c < stgValida->ColCount(); ++c)
            stgValida->SetCells(c, r, QString());
    stgValida->SetCells(1, 0, QStringLiteral("Descrição"));
    linha_ = 0;
    // The year row is written even when there is no data module.
    Escreve(QStringLiteral("Ano: ") + cbxPeriodo->currentText());
    if (!dmKWS)
        return;

    const QString operadora = CodigoOperadora();
    // The query is owned here and freed on return or on an exception.
    const std::unique_ptr<TQuery> ano(dmKWS->NovaConsulta(QStringLiteral("qryTxComunicado"), nullptr));
    dmKWS->AbreAnoNaoTransmitido(*ano, operadora, DataSemReajuste);
    TQuery* q = ano.get();

    bool encontrouContrato = false;
    for (q->First(); !q->Eof(); q->Next()) {
        dmKWS->AbrePlanosOperadora(operadora);
        // The contracts of the year being checked, whatever the entry page
        // left open.
        dmKWS->AbreSemReajustesAno(operadora, q->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime());
        TQuery* c = dmKWS->qrySemReajContr;
        // What the file cannot hold would keep it from being written.
        if (!c->IsEmpty() && dmKWS->tblOper->Active() && !dmKWS->tblOper->IsEmpty())
            for (const QString& erro : UtilKWS::ErrosCodigoOperadora(*dmKWS->tblOper)) {
                semErros_ = false;
                Escreve(erro);
            }
        for (c->First(); !c->Eof(); c->Next()) {
            encontrouContrato = true;
            if (c->FieldByName(QStringLiteral("NR_BENE")).AsInteger() < 1) {
                semErros_ = false;
                Escreve(QStringLiteral("Valor da quantidade de beneficiários tem que ser maior que 0 (zero)"));
            }
            for (const QString& erro : UtilKWS::ErrosCodigoSemReajuste(*c)) {
                semErros_ = false;
                Escreve(erro);
            }
        }
    }
    // The "not filled" message covers an empty year query and communications with no contracts.
    // The success message needs at least one contract and no message written.
    if (!encontrouContrato)
        Escreve(QStringLiteral("Comunicado não preenchido"));
    else if (semErros_)
        Escreve(QStringLiteral("Comunicado sem erros de preenchimento"));
}

void TfraValidaSemReajustePeriodo::sbtImprimeClick(QObject*)
{
    // The report gets the grid itself, so it prints whatever the last run left in it.
    TfrmRelValidaSemReajuste relatorio;
    relatorio.SetGrade(stgValida);
    relatorio.Preview();
}
