/*
 * Builds the layout shared by the import windows and provides two handlers they reuse.
 * MontaJanelaImportacao names, captions and centres the window with dialog borders, creates the
 * label, the file name editor, a hidden confirm button and a cancel button, and stacks them
 * vertically with the buttons right-aligned in a row. It returns the created widgets so each
 * window keeps its own pointers. IniciaPastaImportacao sets the file dialog's starting folder, and
 * ArquivoImportacaoMudou tidies a typed name and shows or hides the confirm button.
 */
#include "import_validation/JanelaImportacao.h"

#include "controls/ToolEdit.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCamposImportacao MontaJanelaImportacao(TForm& janela, const QString& nome, const TTextosImportacao& textos)
{
    janela.setObjectName(nome);
    janela.SetCaption(QStringLiteral("Importa Arquivo de Reajuste"));
    janela.SetPosition(poScreenCenter);
    // Dialog borders with the fixed-size hint, so the window is not meant to be resized.
    janela.setWindowFlags(FlagsBordaDialogo({}) | Qt::MSWindowsFixedSizeDialogHint);

    TCamposImportacao c{};
    c.Label1 = new QLabel(QStringLiteral("Origem"), &janela);
    c.Label1->setObjectName(QStringLiteral("Label1"));
    c.fnArqComunicado = new TFilenameEdit(&janela);
    c.fnArqComunicado->setObjectName(QStringLiteral("fnArqComunicado"));
    c.fnArqComunicado->SetFilter(textos.filtro);
    c.fnArqComunicado->SetDialogTitle(QStringLiteral("Comunicado de Reajuste"));
    c.btnCria = new QPushButton(QStringLiteral("Confirmar"), &janela);
    c.btnCria->setObjectName(QStringLiteral("btnCria"));
    c.btnCria->setToolTip(textos.dicaConfirmar);
    // Confirm stays hidden until ArquivoImportacaoMudou sees a name.
    c.btnCria->setVisible(false);
    c.btnCancela = new QPushButton(QStringLiteral("Cancelar"), &janela);
    c.btnCancela->setObjectName(QStringLiteral("btnCancela"));
    c.btnCancela->setToolTip(textos.dicaCancelar);

    c.layout = new QVBoxLayout(&janela);
    c.layout->addWidget(c.Label1);
    c.layout->addWidget(c.fnArqComunicado);
    auto* botoes = new QHBoxLayout;
    // The stretch pushes both buttons to the row's right end.
    botoes->addStretch();
    botoes->addWidget(c.btnCria);
    botoes->addWidget(c.btnCancela);
    c.layout->addLayout(botoes);

    janela.SetCancelButton(c.btnCancela, mrCancel);
    return c;
}

void IniciaPastaImportacao(TFilenameEdit& arquivo)
{
    QString dir = QCoreApplication::applicationDirPath();
    // Trailing separators are chopped, but a single character is kept, so a root "/" survives;
    // e.g. "/opt/app/" becomes "/opt/app".
    while (dir.size() > 1 && (dir.endsWith(u'/') || dir.endsWith(u'\\')))
        dir.chop(1);
    arquivo.SetInitialDir(dir);
}

void ArquivoImportacaoMudou(TFilenameEdit& arquivo, QPushButton& btnCria)
{
    QString texto = arquivo.text();
    if (texto.isEmpty()) {
        btnCria.setVisible(false);
        return;
    }
    // Quotes pasted around a path are removed and the cleaned text is written back; e.g.
    // "\"D:\\x.txt\"" becomes D:\x.txt.
    if (texto.contains(u'"')) {
        texto.remove(u'"');
        arquivo.setText(texto);
    }
    btnCria.setVisible(true);
}
