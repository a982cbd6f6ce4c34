#include "platform/ui/Botao.h"

#include <QPushButton>

QPushButton* CriaBotao(QWidget* pai, const char* nome, const QString& texto, const QString& dica, QRect onde)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setGeometry(onde);
    // Without auto-default, a focused button inside a QDialog does not become the one Enter
    // presses.
    b->setAutoDefault(false);
    return b;
}
