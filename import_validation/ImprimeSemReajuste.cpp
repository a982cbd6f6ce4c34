/*
 * Prints the no-adjustment communication of a chosen year for the current operator. Each
 * activation empties the year combo, disables printing and refills the combo from
 * ComunicadoSemReajuste::AbreAnos, each item showing a year and holding its date key, with nothing
 * selected. A user's pick enables printing only while an item is selected. Printing opens a
 * communication query of its own for that year, then the operator's plans and that year's
 * no-adjustment contracts in the data module, and previews the report when any contract is found.
 * The window closes after the attempt whether or not anything was shown.
 */
#include "import_validation/ImprimeSemReajuste.h"

#include "app/ComunicadoSemReajuste.h"
#include "app/udmKWS.h"
#include "import_validation/RelSemReajuste.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

TfrmImprimeSemReajuste::TfrmImprimeSemReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmImprimeSemReajuste"));
    SetCaption(QStringLiteral("Imprime Relatório de Contratos Sem Reajuste"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Wide enough for the caption to be read whole on the title bar, beside
    // the icon and buttons a window manager puts there; title bars commonly
    // draw a larger bold face than the program's own.
    QFont titulo = font();
    titulo.setBold(true);
    // E.g. a bold caption 300 pixels wide gives 300 * 3 / 2 + 100 = 550; a short caption still
    // gets 250. The height is fixed at 110.
    setFixedSize(std::max(250, QFontMetrics(titulo).horizontalAdvance(windowTitle()) * 3 / 2 + 100), 110);
    SetPosition(poScreenCenter);

    Label2 = new QLabel(QStringLiteral("Ano"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 8, 100, 16);
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setEditable(false);
    DBLookupComboBox1->setGeometry(8, 26, 120, 22);
    // The "Ano" label's buddy is the combo, giving the combo focus through the label.
    Label2->setBuddy(DBLookupComboBox1);

    // Both buttons share the row at y 70 and a width of 110; auto-default is off so a focused
    // button does not become the dialog's default.
    auto botao = [this](const char* nome, const QString& texto, const QString& dica, int x) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setGeometry(x, 70, 110, 27);
        b->setAutoDefault(false);
        return b;
    };
    btnImprime = botao("btnImprime", QStringLiteral("&Imprimir"), QStringLiteral("Imprime o comunicado"), 8);
    btnCancela = botao("btnCancela", QStringLiteral("&Cancelar"), QStringLiteral("cancela"), 130);
    // Printing stays off until a year is picked.
    btnImprime->setEnabled(false);
    // btnCancela answers Esc without a modal result; the closing comes from btnCancelaClick.
    SetCancelButton(btnCancela, mrNone);

    connect(DBLookupComboBox1, &QComboBox::activated, this,
            [this] { Guarded([this] { DBLookupComboBox1Click(DBLookupComboBox1); }); });
    connect(btnImprime, &QPushButton::clicked, this, [this] { Guarded([this] { btnImprimeClick(btnImprime); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });

    // Reloading at every activation keeps the list on the operator current at that moment.
    OnActivate = [this] { Guarded([this] { FormActivate(this); }); };
    SetActiveControl(DBLookupComboBox1);
    DoCreate();
}

TfrmImprimeSemReajuste::~TfrmImprimeSemReajuste()
{
    DoDestroy();
}

TDateTime TfrmImprimeSemReajuste::KeyValue() const
{
    // The item data holds the date key as a number; with no item selected the key is 0.
    return DBLookupComboBox1->currentIndex() < 0 ? 0.0 : DBLookupComboBox1->currentData().toDouble();
}

void TfrmImprimeSemReajuste::SetKeyValue(TDateTime data)
{
    const QSignalBlocker bloqueio(DBLookupComboBox1);
    // The key is floored to whole days before the look-up; a date without an item gives index -1,
    // clearing the choice. Signals are blocked, so printing is not enabled by it.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(std::floor(data)));
}

QString TfrmImprimeSemReajuste::CodigoOperadora() const
{
    // Empty without the data module or with the operator table closed or empty.
    if (!dmKWS || !dmKWS->tblOper->Active() || dmKWS->tblOper->IsEmpty())
        return {};
    return dmKWS->tblOper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
}

void TfrmImprimeSemReajuste::FormActivate(QObject*)
{
    btnImprime->setEnabled(false);
    {
        // Blocked only for the clearing; a second blocker covers the refill below.
        const QSignalBlocker bloqueio(DBLookupComboBox1);
        DBLookupComboBox1->clear();
    }
    if (!dmKWS)
        return;
    const std::vector<ComunicadoSemReajuste::TAno> anos = ComunicadoSemReajuste::AbreAnos(*dmKWS, CodigoOperadora());
    const QSignalBlocker bloqueio(DBLookupComboBox1);
    for (const ComunicadoSemReajuste::TAno& ano : anos)
        DBLookupComboBox1->addItem(QString::number(ComunicadoSemReajuste::Ano(ano.data)), ano.data);
    // Nothing is preselected, so printing waits for a pick.
    DBLookupComboBox1->setCurrentIndex(-1);
}

void TfrmImprimeSemReajuste::DBLookupComboBox1Click(QObject*)
{
    // A pick that leaves no selection keeps printing disabled.
    btnImprime->setEnabled(DBLookupComboBox1->currentIndex() >= 0);
}

void TfrmImprimeSemReajuste::btnImprimeClick(QObject*)
{
    // Without a data module or a selected year nothing is printed, yet the window still closes
    // below.
    if (dmKWS && DBLookupComboBox1->currentIndex() >= 0) {
        // The year printed is the window's own, which no other window reopens.
        const std::unique_ptr<TQuery> tx(dmKWS->NovaConsulta(QStringLiteral("qryTxComunicado"), nullptr));
        // The contracts are read for the communication found; without one, what
        // another page left open is not printed under this year.
        if (dmKWS->AbreAnoNaoTransmitido(*tx, CodigoOperadora(), KeyValue())) {
            const QString operadora = tx->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString();
            dmKWS->AbrePlanosOperadora(operadora);
            dmKWS->AbreSemReajustesAno(operadora, tx->FieldByName(QStringLiteral("DT_INIC_VIGN")).AsDateTime());
            if (!dmKWS->qrySemReajContr->IsEmpty()) {
                // The report lives on the stack and is destroyed once Preview returns.
                TfrmRelSemReajuste relatorio(*dmKWS, *tx);
                relatorio.Preview();
            }
        }
    }
    // Closing after every attempt makes the next opening reload the years.
    Close();
}

void TfrmImprimeSemReajuste::btnCancelaClick(QObject*)
{
    Close();
}
