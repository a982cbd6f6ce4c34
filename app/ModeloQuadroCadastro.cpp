/*
 * Builds the strip along the bottom of an editing page, under everything the period page has
 * placed in the outer column: a raised frame whose right part holds the undo button. Clicks and
 * Esc both reach btnDesfazClick, which only calls the virtual Desfaz that each page overrides.
 */
#include "app/ModeloQuadroCadastro.h"

#include "platform/ui/Application.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TfraModeloQuadroCadastro::TfraModeloQuadroCadastro(QWidget* parent) : TfraModeloQuadroPeriodo(parent)
{
    setObjectName(QStringLiteral("fraModeloQuadroCadastro"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);
    auto* rodape = new QHBoxLayout(Panel1);
    rodape->setContentsMargins(1, 1, 1, 1);
    rodape->addStretch(1);

    Panel5 = new QFrame(Panel1);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* direita = new QHBoxLayout(Panel5);
    direita->setContentsMargins(4, 4, 4, 4);
    btnDesfaz = new QPushButton(QStringLiteral("Desfazer"), Panel5);
    btnDesfaz->setObjectName(QStringLiteral("btnDesfaz"));
    btnDesfaz->setToolTip(QStringLiteral("Desfaz alterações no quadro"));
    btnDesfaz->setAutoDefault(false);
    direita->addWidget(btnDesfaz);
    rodape->addWidget(Panel5);
    Estrutura()->addWidget(Panel1);

    connect(btnDesfaz, &QPushButton::clicked, this, [this] { Guarded([this] { btnDesfazClick(btnDesfaz); }); });
    // Esc anywhere inside the page, as long as the button can be pressed.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With this context, Esc fires only while focus is on this page or a child of it, so other
    // pages and windows keep their own Esc.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        // A page that hides or disables the button also turns Esc off; click() goes through the
        // same connection as a mouse click.
        if (btnDesfaz->isVisible() && btnDesfaz->isEnabled())
            btnDesfaz->click();
    });
}

TfraModeloQuadroCadastro::~TfraModeloQuadroCadastro() = default;

void TfraModeloQuadroCadastro::btnDesfazClick(QObject*)
{
    Desfaz();
}
