/*
 * Lets the user choose the network folder that holds the database. On creation the dialog shows
 * the folder saved in the ini file, or the executable's folder. It accepts only a folder that
 * exists and contains KVD.MDB, and writes that folder back to the ini. The dialog closes only
 * through its buttons: each handler sets podeFechar_, and the close query checks it.
 * ExecutaSelDiretorio runs the dialog modally and calls the connect callback only after a confirm.
 */
#include "app/SelDiretorio.h"

#include "controls/ToolEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/Files.h"
#include "platform/sys/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/BorderIcons.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The ini section and key that hold the chosen folder.
const QString kSecao = QStringLiteral("Defaults");
const QString kChave = QStringLiteral("DiretorioBase");

} // namespace

QString ArquivoIni()
{
    return ExeDir() + QStringLiteral("KVD.INI");
}

TfrmSelDiretorio::TfrmSelDiretorio(QWidget* parent, const QString& iniFileName, const QString& exeDir)
    : TForm(parent), iniFileName_(iniFileName.isEmpty() ? ArquivoIni() : iniFileName),
      exeDir_(exeDir.isEmpty() ? ExeDir() : exeDir)
{
    setObjectName(QStringLiteral("frmSelDiretorio"));
    SetCaption(QStringLiteral("Diretório de Rede"));
    // Single border with the system menu only: no resizing, no minimise or maximise.
    setWindowFlags(FlagsBordaDialogo(biSystemMenu));
    setFixedSize(420, 96);
    SetPosition(poScreenCenter);

    auto* rotulo = new QLabel(QStringLiteral("Diretório do banco de dados:"), this);
    rotulo->setGeometry(12, 8, 396, 16);

    dedtDirBanco = new TDirectoryEdit(this);
    dedtDirBanco->setObjectName(QStringLiteral("dedtDirBanco"));
    dedtDirBanco->setGeometry(12, 26, 396, 21);
    dedtDirBanco->SetDialogKind(dkWin32);
    dedtDirBanco->SetButtonHint(QStringLiteral("Clique para selecionar o diretório"));
    dedtDirBanco->SetNumGlyphs(1);
    dedtDirBanco->setToolTip(QStringLiteral("Diretório de rede do banco de dados"));
    rotulo->setBuddy(dedtDirBanco);

    btnConfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirma->setObjectName(QStringLiteral("btnConfirma"));
    btnConfirma->setToolTip(QStringLiteral("Confirmar"));
    btnConfirma->setGeometry(228, 60, 88, 25);
    btnConfirma->setAutoDefault(false);

    btnCancela = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setToolTip(QStringLiteral("Cancelar"));
    btnCancela->setGeometry(320, 60, 88, 25);
    btnCancela->setAutoDefault(false);

    // A click on either button ends the modal loop with that result unless the close query
    // refuses.
    SetButtonModalResult(btnConfirma, mrOk);
    SetButtonModalResult(btnCancela, mrCancel);
    SetCancelButton(btnCancela);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { Guarded([this] { btnConfirmaClick(btnConfirma); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Guarded([this] { btnCancelaClick(btnCancela); }); });
    // Set before DoCreate so that FormCreate fills the folder field while the dialog is being
    // built.
    OnCreate = [this] { FormCreate(this); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(this, canClose); };
    SetActiveControl(dedtDirBanco);
    DoCreate();
}

TfrmSelDiretorio::~TfrmSelDiretorio()
{
    DoDestroy();
}

void TfrmSelDiretorio::FormCreate(QObject*)
{
    // Until a button handler accepts, the close query refuses every close, including a close from
    // the system menu.
    podeFechar_ = false;
    const TIniFile ini(iniFileName_);
    // When the key is missing, the field shows the executable's folder.
    if (ini.ValueExists(kSecao, kChave))
        dedtDirBanco->setText(ini.ReadString(kSecao, kChave, exeDir_));
    else
        dedtDirBanco->setText(exeDir_);
}

void TfrmSelDiretorio::btnConfirmaClick(QObject*)
{
    const QString diretorio = dedtDirBanco->text();
    // Abort ends the handler at this point, so podeFechar_ stays false and the dialog stays open
    // for another choice.
    if (diretorio.isEmpty() || !DirectoryExists(diretorio)) {
        MessageDlg(QStringLiteral("Diretório Inválido"), mtError, {mbOK});
        dedtDirBanco->setFocus();
        Abort();
    }
    // The separator is added even after a trailing one: the file system accepts "//".
    if (!FileExists(diretorio + QStringLiteral("/KVD.MDB"))) {
        MessageDlg(QStringLiteral("Banco de Dados não localizado"), mtError, {mbOK});
        dedtDirBanco->setFocus();
        Abort();
    }
    // The folder is confirmed also when "KVD.INI" cannot be written (a
    // read-only folder, another account's file): the write fails without a
    // message of the program's own.
    try {
        TIniFile ini(iniFileName_);
        ini.WriteString(kSecao, kChave, diretorio);
    } catch (const Exception&) {
    }
    // Set only after both checks have passed, whether or not the ini write succeeded.
    podeFechar_ = true;
}

void TfrmSelDiretorio::btnCancelaClick(QObject*)
{
    // Cancel always lets the dialog close, and nothing is written.
    podeFechar_ = true;
}

void TfrmSelDiretorio::FormCloseQuery(QObject*, bool& CanClose)
{
    CanClose = podeFechar_;
}

bool ExecutaSelDiretorio(QWidget* parent, const std::function<void()>& conecta, const QString& iniFileName)
{
    bool confirmado = false;
    {
        TfrmSelDiretorio frm(parent, iniFileName);
        confirmado = frm.ShowModal() == mrOk;
    }
    // An empty callback is skipped, and the result is still returned.
    if (confirmado && conecta)
        conecta();
    return confirmado;
}
