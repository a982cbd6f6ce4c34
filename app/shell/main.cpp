// The program block: splash, data module, main window, event loop.
#include "app/shell/Splash.h"
#include "app/shell/principal.h"
#include "app/udmKWS.h"
#include "submission/uJQT.h"
#include "platform/ui/Application.h"
#include "platform/ui/DefaultAnswers.h"
#include "platform/ui/ProgramFont.h"
#include "platform/ui/SystemTranslations.h"

#include <QIcon>
#include <QTimer>
#include <memory>

int main(int argc, char* argv[])
{
    KvdApplication app(argc, argv);
    UseProgramFont();
    LoadSystemTranslations();
    // Unattended runs answer every box with its default button.
    TDefaultAnswers respostasPadrao;
    if (!qEnvironmentVariableIsEmpty(kDefaultAnswersVariable))
        SetDialogResponder(&respostasPadrao);
    SetApplicationTitle(QStringLiteral("Quorbel"));
    CarregaFigurasShell();
    RegistraFormatosFiguras();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kvd/pictures/kvd.png")));

    auto* splash = new TfrmSplash();  // deletes itself when closed
    splash->MostraPintada();
    QCoreApplication::processEvents();

    auto dm = std::make_unique<TdmKWS>();
    dmKWS = dm.get();
    // The transmitter driver reads the protocols the data module stores.
    auto* jqt = new TJQT(dm.get());
    jqt->setObjectName(QStringLiteral("JQT1"));
    dm->SetLeitorProtocolo(jqt);
    // A parameter file left by a transmission that was killed holds a password.
    TJQT::ApagaParametrosAntigos();
    auto principal = std::make_unique<TfrmPrincipal>();
    frmPrincipal = principal.get();
    principal->SetSplash(splash);
    // Posted, so that it also ends a run whose event loop has not started yet.
    principal->EncerraPrograma = [](int codigo) {
        QTimer::singleShot(0, qApp, [codigo] { QCoreApplication::exit(codigo); });
    };
    splash->SetProgresso(100);

    principal->showMaximized();
    const int rc = app.exec();

    principal.reset();
    dmKWS = nullptr;
    dm.reset();
    RetiraFormatosFiguras();
    SetDialogResponder(nullptr);
    return rc;
}
