#include "app/shell/Finaliza.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

TfrmFinaliza::TfrmFinaliza(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmFinaliza"));
    setWindowTitle(QStringLiteral("Finalizando ..."));
    gagFinaliza = new QProgressBar(this);
    gagFinaliza->setObjectName(QStringLiteral("gagFinaliza"));
    gagFinaliza->setRange(0, 10);
    gagFinaliza->setValue(0);
    gagFinaliza->setTextVisible(false);
    QPalette pal = gagFinaliza->palette();
    pal.setColor(QPalette::Highlight, QColor(0, 0, 128));
    gagFinaliza->setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gagFinaliza);
    setFixedSize(300, 60);
}

void TfrmFinaliza::Executa(int pausaMs)
{
    show();
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    for (int i = 0; i <= 10; ++i) {
        QThread::msleep(static_cast<unsigned long>(pausaMs));
        gagFinaliza->setValue(i);
        repaint();
    }
    close();
}
