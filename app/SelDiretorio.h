#pragma once
// The base-directory window: the user points the program at the folder that
// holds "KVD.MDB" (possibly a network folder shared by several workstations);
// the folder is remembered in "KVD.INI" beside the executable.
#include "platform/ui/Form.h"

#include <QString>
#include <functional>

class QPushButton;
class TDirectoryEdit;

class TfrmSelDiretorio : public TForm {
    Q_OBJECT
public:
    // iniFileName: the configuration file; empty means "KVD.INI" in the
    // executable's folder. exeDir: the folder offered when the file names none
    // (empty: the executable's folder).
    explicit TfrmSelDiretorio(QWidget* parent = nullptr, const QString& iniFileName = QString(),
                              const QString& exeDir = QString());
    ~TfrmSelDiretorio() override;

    TDirectoryEdit* dedtDirBanco = nullptr;
    QPushButton* btnConfirma = nullptr;
    QPushButton* btnCancela = nullptr;

    void FormCreate(QObject* Sender);
    void btnConfirmaClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);

    // The window may close: after a confirmed directory or a cancel.
    bool PodeFechar() const { return podeFechar_; }
    QString IniFileName() const { return iniFileName_; }

private:
    QString iniFileName_;
    QString exeDir_;
    bool podeFechar_ = false;
};

// "KVD.INI" in the executable's folder.
QString ArquivoIni();

// Runs the base-directory window modally. True when the user confirmed a folder
// holding "KVD.MDB", which is then written to "Defaults"/"DiretorioBase";
// conecta (when given) then runs, to connect to the new database. False when
// cancelled: nothing is written.
bool ExecutaSelDiretorio(QWidget* parent = nullptr, const std::function<void()>& conecta = {},
                         const QString& iniFileName = QString());
