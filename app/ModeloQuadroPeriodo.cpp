/*
 * Adds the period box at the top of the page body, a list and two tool buttons, and connects each
 * control to a virtual handler. Each handler calls the page's virtual operations, which are empty
 * here. Carrega and Grava are the calls the main window makes. A choice in the list runs three
 * steps in a fixed order: save, select, load.
 */
#include "app/ModeloQuadroPeriodo.h"

#include "platform/ui/Application.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfraModeloQuadroPeriodo::TfraModeloQuadroPeriodo(QWidget* parent) : TfraModeloQuadroGeral(parent)
{
    setObjectName(QStringLiteral("fraModeloQuadroPeriodo"));

    gbxPeriodo = new QGroupBox(QStringLiteral("Período:"), this);
    gbxPeriodo->setObjectName(QStringLiteral("gbxPeriodo"));
    gbxPeriodo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* linha = new QHBoxLayout(gbxPeriodo);
    linha->setContentsMargins(6, 2, 6, 4);

    cbxPeriodo = new QComboBox(gbxPeriodo);
    cbxPeriodo->setObjectName(QStringLiteral("cbxPeriodo"));
    cbxPeriodo->setEditable(false);
    cbxPeriodo->setMinimumWidth(220);
    linha->addWidget(cbxPeriodo);

    // Makes a flat tool button in the group box with a standard style icon and a tooltip. Lookups
    // by name go through the object name it sets.
    auto botao = [this](const char* nome, QStyle::StandardPixmap icone, const QString& dica) {
        auto* b = new QToolButton(gbxPeriodo);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(style()->standardIcon(icone));
        b->setToolTip(dica);
        b->setAutoRaise(true);
        return b;
    };
    btnIncluiPeriodo = botao("btnIncluiPeriodo", QStyle::SP_FileDialogNewFolder, QStringLiteral("Incluir nova Operadora"));
    btnEditaPeriodo = botao("btnEditaPeriodo", QStyle::SP_FileDialogDetailedView,
                            QStringLiteral("Alterar identificação da Operadora"));
    // Editing starts off, so a period can't be edited before a page has chosen one and enabled the
    // button.
    btnEditaPeriodo->setEnabled(false);
    linha->addWidget(btnIncluiPeriodo);
    linha->addWidget(btnEditaPeriodo);
    linha->addStretch(1);
    Corpo()->addWidget(gbxPeriodo);

    // The frame is the context of each connection, so an embedding window can
    // take a button over by disconnecting the frame from it.
    connect(btnIncluiPeriodo, &QToolButton::clicked, this,
            [this] { Guarded([this] { btnIncluiPeriodoClick(btnIncluiPeriodo); }); });
    connect(btnEditaPeriodo, &QToolButton::clicked, this,
            [this] { Guarded([this] { btnEditaPeriodoClick(btnEditaPeriodo); }); });
    // activated is emitted only when the user picks an item, not when CarregaPeriodos refills the
    // list in code, so refilling the list never triggers a save.
    connect(cbxPeriodo, &QComboBox::activated, this, [this] { Guarded([this] { cbxPeriodoChange(cbxPeriodo); }); });
}

TfraModeloQuadroPeriodo::~TfraModeloQuadroPeriodo() = default;

void TfraModeloQuadroPeriodo::Carrega()
{
    CarregaQuadro();
}

void TfraModeloQuadroPeriodo::Grava()
{
    GravaQuadro();
}

void TfraModeloQuadroPeriodo::btnIncluiPeriodoClick(QObject*)
{
    IncluiPeriodo();
}

void TfraModeloQuadroPeriodo::cbxPeriodoChange(QObject*)
{
    // If SelecionaPeriodo ran first, the pending edits would be written against the newly chosen
    // period and not the one they were made on.
    GravaQuadro();
    SelecionaPeriodo();
    CarregaQuadro();
}

void TfraModeloQuadroPeriodo::btnEditaPeriodoClick(QObject*)
{
    EditaPeriodo();
}
