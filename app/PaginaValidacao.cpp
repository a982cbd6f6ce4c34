/*
 * Builds widgets that the validation pages share. Each function creates its frames under the given
 * parent, passes the inner widgets back through its reference parameters and returns the outer
 * frame, which the caller places in its own layout and wires up.
 */
#include "app/PaginaValidacao.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

QFrame* PainelSemBorda(QWidget* pai, const char* nome)
{
    auto* p = new QFrame(pai);
    p->setObjectName(QString::fromLatin1(nome));
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

QFrame* CriaPainelAguarde(QWidget* pai, bool quebraLinhas, QLabel*& lblAguarde, QLabel*& imgAguarde)
{
    QFrame* painel = PainelSemBorda(pai, "pnlAguarda");
    auto* aguarda = new QVBoxLayout(painel);
    lblAguarde = new QLabel(QStringLiteral("Aguarde o processamento das validações..."), painel);
    lblAguarde->setObjectName(QStringLiteral("lblAguarde"));
    lblAguarde->setAlignment(Qt::AlignCenter);
    lblAguarde->setWordWrap(quebraLinhas);
    QFont fonte = lblAguarde->font();
    fonte.setBold(true);
    // Four points above the font the label inherits.
    fonte.setPointSize(fonte.pointSize() + 4);
    lblAguarde->setFont(fonte);
    imgAguarde = new QLabel(painel);
    imgAguarde->setObjectName(QStringLiteral("imgAguarde"));
    imgAguarde->setAlignment(Qt::AlignCenter);
    // A 48 x 48 standard reload icon serves as the wait picture; it is a still image.
    imgAguarde->setPixmap(painel->style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    // The stretches above and below keep the message and picture centred vertically at any page
    // height.
    aguarda->addStretch(1);
    aguarda->addWidget(lblAguarde);
    aguarda->addWidget(imgAguarde);
    aguarda->addStretch(1);
    return painel;
}

QFrame* CriaRodapeImpressao(QWidget* pai, QFrame*& Panel4, QToolButton*& sbtImprime)
{
    QFrame* Panel1 = PainelSemBorda(pai, "Panel1");
    auto* rodape = new QHBoxLayout(Panel1);
    rodape->setContentsMargins(0, 2, 0, 0);
    Panel4 = PainelSemBorda(Panel1, "Panel4");
    auto* botoes = new QHBoxLayout(Panel4);
    botoes->setContentsMargins(0, 0, 0, 0);
    sbtImprime = new QToolButton(Panel4);
    sbtImprime->setObjectName(QStringLiteral("sbtImprime"));
    sbtImprime->setText(QStringLiteral("Imprimir"));
    sbtImprime->setToolTip(QStringLiteral("Imprime relatório de validação"));
    sbtImprime->setIcon(Panel4->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    sbtImprime->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sbtImprime->setAutoRaise(true);
    botoes->addWidget(sbtImprime);
    // The stretch placed before Panel4 pushes the print button to the right edge. Connecting
    // sbtImprime is left to the caller.
    rodape->addStretch(1);
    rodape->addWidget(Panel4);
    return Panel1;
}
