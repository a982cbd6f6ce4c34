#include "app/shell/Finaliza.h"

#include "platform/ui/BorderIcons.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

TfrmFinaliza::TfrmFinaliza(QWidget* parent)
    : QDialog(parent, FlagsBordaDialogo({}))
{
    setObjectName(QStringLiteral("frmFinaliza"));
    setWindowTitle(QStringLiteral("Finalizando ..."));
    setWindowModality(Qt::ApplicationModal);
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
    // Centred on the screen, not on the main window, which after a refused
    // start never reached its place.
    if (QScreen* tela = parentWidget() ? parentWidget()->screen() : screen())
        move(tela->availableGeometry().center() - rect().center());
    show();
    // Nothing may be clicked meanwhile; the window only needs to paint.
    const auto soPintura = QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(soPintura);
    for (int i = 0; i <= 10; ++i) {
        QThread::msleep(static_cast<unsigned long>(pausaMs));
        gagFinaliza->setValue(i);
        repaint();
        QCoreApplication::processEvents(soPintura);
    }
    close();
}
