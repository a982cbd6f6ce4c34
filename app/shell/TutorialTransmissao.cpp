/*
 * Builds the notice shown before a transmission as a TForm dialog centred on its owner form. The
 * dialog holds bold headings, numbered instructions that include the receiving server's name, and
 * Confirma and Cancela buttons. Each button both sets the form's modal result and triggers its own
 * action; actCancelar is connected here to Close(). The caller reads the user's choice from
 * ShowModal, as the main window's AvisoTransmissao does when it compares the result with mrOk.
 */
#include "app/shell/TutorialTransmissao.h"

#include "platform/ui/BorderIcons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The agency's receiving server, as the notice names it.
const char* const kServidorRecepcao = "recepcao.xog.gov.br";
}  // namespace

TfrmTutorialTransmissao::TfrmTutorialTransmissao(QWidget* parent)
    : TForm(parent)
{
    setObjectName(QStringLiteral("frmTutorialTransmissao"));
    SetCaption(QStringLiteral("Aviso Importante"));
    setWindowFlags(FlagsBordaDialogo({}));
    SetPosition(poOwnerFormCenter);

    // Makes a label in the form's font, turned bold, and parents it to the form so it is freed
    // with the form.
    auto negrito = [this](const QString& texto) {
        auto* l = new QLabel(texto, this);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(negrito(QStringLiteral("Leia com atenção as instruções a seguir, antes de fazer a Transmissão de Dados.")));
    layout->addSpacing(8);
    layout->addWidget(negrito(QStringLiteral("Conexão com a Internet via Modem:")));
    layout->addWidget(new QLabel(QStringLiteral("1. Conecte o seu computador a Internet."), this));
    layout->addSpacing(8);
    layout->addWidget(negrito(QStringLiteral("Conexão com a Internet via Rede Local:")));
    // The %1 placeholder receives the server name from kServidorRecepcao, so the instruction text
    // and that constant cannot drift apart.
    layout->addWidget(new QLabel(
        QStringLiteral("1. Certifique-se junto ao pessoal responsável pela rede da sua empresa de que a porta 80\n"
                       "está liberada para acesso, via protocolo TCP/IP, ao servidor de recepção da XOG\n"
                       "(%1).")
            .arg(QLatin1String(kServidorRecepcao)),
        this));

    actTransmitir = new QAction(this);
    actTransmitir->setObjectName(QStringLiteral("actTransmitir"));
    actCancelar = new QAction(this);
    actCancelar->setObjectName(QStringLiteral("actCancelar"));

    btnConfirma = new QPushButton(QStringLiteral("&Confirma"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setToolTip(QStringLiteral("Confirma"));
    btnCancela = new QPushButton(QStringLiteral("C&ancela"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Cancela"));
    // The modal results make a click on either button end ShowModal with mrOk or mrCancel, besides
    // triggering the button's action.
    SetButtonModalResult(btnConfirma, mrOk);
    SetButtonModalResult(btnCancela, mrCancel);
    SetCancelButton(btnCancela);
    connect(btnConfirma, &QPushButton::clicked, actTransmitir, &QAction::trigger);
    connect(btnCancela, &QPushButton::clicked, actCancelar, &QAction::trigger);
    connect(actCancelar, &QAction::triggered, this, [this] { Close(); });

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    botoes->addWidget(btnConfirma);
    botoes->addWidget(btnCancela);
    layout->addSpacing(12);
    layout->addLayout(botoes);
    // DoCreate runs last, once every control and connection above exists.
    DoCreate();
}
