#include "import_validation/ImportaSemReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "import_validation/LeitorSemReajuste.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


TfrmImportaSemReajuste::TfrmImportaSemReajuste(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmImportaSemReajuste"));
    SetCaption(QStringLiteral("Importa Arquivo de Reajuste"));
    SetPosition(poScreenCenter);
    setWindowFlags(FlagsBordaDialogo({}) | Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("Origem"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    fnArqComunicado = new TFilenameEdit(this);
    fnArqComunicado->setObjectName(QStringLiteral("fnArqComunicado"));
    fnArqComunicado->SetFilter(QStringLiteral("Comunicados de Reajuste|*.*"));
    fnArqComunicado->SetDialogTitle(QStringLiteral("Comunicado de Reajuste"));
    btnCria = new QPushButton(QStringLiteral("Confirmar"), this);
    btnCria->setObjectName(QStringLiteral("btnCria"));
    btnCria->setToolTip(QStringLiteral("Confirma Gravação"));
    btnCria->setVisible(false);
    btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Sair"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(fnArqComunicado);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCria);
    botoes->addWidget(btnCancela);
    layout->addLayout(botoes);
    setMinimumWidth(420);

    SetCancelButton(btnCancela, mrCancel);
    SetButtonModalResult(btnCancela, mrCancel);
    connect(btnCria, &QPushButton::clicked, this, [this] { btnCriaClick(); });
    fnArqComunicado->OnChange = [this](QObject*) { fnArqComunicadoChange(); };
    OnActivate = [this] { FormActivate(); };
    DoCreate();
}

TfrmImportaSemReajuste::~TfrmImportaSemReajuste()
{
    DoDestroy();
}

void TfrmImportaSemReajuste::FormActivate()
{
    QString dir = QCoreApplication::applicationDirPath();
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    fnArqComunicado->SetInitialDir(dir);
}

void TfrmImportaSemReajuste::fnArqComunicadoChange()
{
    QString texto = fnArqComunicado->text();
    if (texto.isEmpty()) {
        btnCria->setVisible(false);
        return;
    }
    if (texto.contains(u'"')) {
        texto.remove(u'"');
        fnArqComunicado->setText(texto);
    }
    btnCria->setVisible(true);
}

void TfrmImportaSemReajuste::btnCriaClick()
{
    const QString nome = fnArqComunicado->text();
    if (nome.isEmpty()) {
        MessageDlg(QStringLiteral("Informe o nome do arquivo de comunicado!"), mtInformation, {mbOK});
        return;
    }
    if (MessageDlg(QStringLiteral("Confirma a importação do arquivo ") + nome + QStringLiteral(" ?"),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    if (!dmKWS)
        return;

    TLeitorSemReajuste leitor(*dmKWS->adoconKWS);
    TLeitorSemReajuste::TResultado resultado;
    {
        BusyCursorGuard ocupado;
        resultado = leitor.Importa(nome);
    }
    for (const TLeitorSemReajuste::TMensagem& m : leitor.Mensagens()) {
        const TMsgDlgType tipo = m.tipo == TLeitorSemReajuste::TTipoMensagem::Erro    ? mtError
                                 : m.tipo == TLeitorSemReajuste::TTipoMensagem::Aviso ? mtWarning
                                                                                      : mtInformation;
        MessageDlg(m.texto, tipo, {mbOK});
    }
    // Nothing was begun for a file that could not be read or holds nothing.
    if (resultado == TLeitorSemReajuste::TResultado::Ilegivel || resultado == TLeitorSemReajuste::TResultado::Vazio)
        return;

    dmKWS->AtualizaTabelaOperadora();
    TTable* oper = dmKWS->tblOper;
    if (oper->Active() && !oper->IsEmpty()) {
        try {
            dmKWS->ObtemUltimaVigencia(Trim(oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString()));
        } catch (const Exception&) {
            // The stored file stands; the date shown is refreshed at the next choice of operator.
        }
    }
    btnCria->setVisible(false);
}
