/*
 * Lays out the frame every page shares: an outer column without margins or spacing, holding a
 * 41-pixel title bar and, under it, a body widget that takes all the spare height. Subclasses fill
 * the body through Corpo() and can add rows under it through Estrutura(). Titulo and SetTitulo
 * only read and write the title label's text.
 */
#include "app/ModeloQuadroGeral.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfraModeloQuadroGeral::TfraModeloQuadroGeral(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraModeloQuadroGeral"));
    estrutura_ = new QVBoxLayout(this);
    estrutura_->setContentsMargins(0, 0, 0, 0);
    estrutura_->setSpacing(0);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setFrameShadow(QFrame::Raised);
    // A fixed height keeps the bar from growing when the window is resized; all extra height goes
    // to the body, added with stretch 1.
    Panel2->setFixedHeight(41);
    auto* barra = new QHBoxLayout(Panel2);
    barra->setContentsMargins(1, 1, 1, 1);
    barra->setSpacing(0);

    Panel3 = new QFrame(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // A fixed horizontal policy keeps the picture panel as narrow as its content, so the title,
    // added with stretch 1, takes the rest of the width.
    Panel3->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* esquerda = new QHBoxLayout(Panel3);
    esquerda->setContentsMargins(2, 2, 2, 2);
    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    esquerda->addWidget(Image1);
    barra->addWidget(Panel3);

    // Placeholder text, shown until the page calls SetTitulo.
    pnlTituloQuadro = new QLabel(QStringLiteral("Quadro N: Nome Quadro"), Panel2);
    pnlTituloQuadro->setObjectName(QStringLiteral("pnlTituloQuadro"));
    pnlTituloQuadro->setAlignment(Qt::AlignCenter);
    pnlTituloQuadro->setAutoFillBackground(true);
    // Autofill with the Highlight roles paints the title in the palette's selection colours, so it
    // follows the system theme and not a fixed colour.
    pnlTituloQuadro->setBackgroundRole(QPalette::Highlight);
    pnlTituloQuadro->setForegroundRole(QPalette::HighlightedText);
    QFont fonte = pnlTituloQuadro->font();
    fonte.setBold(true);
    pnlTituloQuadro->setFont(fonte);
    barra->addWidget(pnlTituloQuadro, 1);
    estrutura_->addWidget(Panel2);

    auto* corpo = new QWidget(this);
    corpo->setObjectName(QStringLiteral("corpoQuadro"));
    corpo_ = new QVBoxLayout(corpo);
    corpo_->setContentsMargins(4, 4, 4, 4);
    estrutura_->addWidget(corpo, 1);
}

TfraModeloQuadroGeral::~TfraModeloQuadroGeral() = default;

QString TfraModeloQuadroGeral::Titulo() const
{
    return pnlTituloQuadro->text();
}

void TfraModeloQuadroGeral::SetTitulo(const QString& titulo)
{
    pnlTituloQuadro->setText(titulo);
}
