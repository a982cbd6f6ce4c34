/*
 * Imports a no-adjustment file through TLeitorSemReajuste, working on the program's data module
 * dmKWS. The constructor builds the shared import layout and wires the confirm button, the file
 * name's changes and activation to the handlers below. On confirm it asks first, reads under a
 * busy cursor and shows every message the reader left, each with an icon of its kind. Unless the
 * file was unreadable or empty, it then refreshes the operator table and that operator's last
 * validity date, and hides the confirm button.
 */
#include "import_validation/ImportaSemReajuste.h"

#include "app/udmKWS.h"
#include "controls/ToolEdit.h"
#include "import_validation/JanelaImportacao.h"
#include "import_validation/LeitorSemReajuste.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QPushButton>


TfrmImportaSemReajuste::TfrmImportaSemReajuste(QWidget* parent) : TForm(parent)
{
    // The three texts are, in order, the file dialog's filter, btnCria's tool tip and btnCancela's
    // tool tip.
    const TCamposImportacao campos =
        MontaJanelaImportacao(*this, QStringLiteral("frmImportaSemReajuste"),
                              {QStringLiteral("Comunicados de Reajuste|*.*"), QStringLiteral("Confirma Gravação"),
                               QStringLiteral("Sair")});
    Label1 = campos.Label1;
    fnArqComunicado = campos.fnArqComunicado;
    btnCria = campos.btnCria;
    btnCancela = campos.btnCancela;
    setMinimumWidth(420);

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
    IniciaPastaImportacao(*fnArqComunicado);
}

void TfrmImportaSemReajuste::fnArqComunicadoChange()
{
    ArquivoImportacaoMudou(*fnArqComunicado, *btnCria);
}

void TfrmImportaSemReajuste::btnCriaClick()
{
    const QString nome = fnArqComunicado->text();
    // An empty name only informs; nothing is asked or read.
    if (nome.isEmpty()) {
        MessageDlg(QStringLiteral("Informe o nome do arquivo de comunicado!"), mtInformation, {mbOK});
        return;
    }
    if (MessageDlg(QStringLiteral("Confirma a importação do arquivo ") + nome + QStringLiteral(" ?"),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Without the data module there is nowhere to store, so a confirmed import quietly stops here.
    if (!dmKWS)
        return;

    TLeitorSemReajuste leitor(*dmKWS);
    TLeitorSemReajuste::TResultado resultado;
    {
        // The guard lives only for the read, so the normal cursor is back before the message
        // dialogs open.
        BusyCursorGuard ocupado;
        resultado = leitor.Importa(nome);
    }
    for (const TLeitorSemReajuste::TMensagem& m : leitor.Mensagens()) {
        // Erro shows as an error, Aviso as a warning, and any other kind as information.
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
            // The register is trimmed before the last validity date is looked up for it.
            dmKWS->ObtemUltimaVigencia(Trim(oper->FieldByName(QStringLiteral("NR_REGS_OPER")).AsString()));
        } catch (const Exception&) {
            // The stored file stands; the date shown is refreshed at the next choice of operator.
        }
    }
    // Hidden until the file name changes again, so the same confirmation cannot start a second
    // import.
    btnCria->setVisible(false);
}
