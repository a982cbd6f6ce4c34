#pragma once
// The run's connection to its database, without a window: where "KVD.INI"
// puts the database, the lock that keeps a second program off the file, the
// compaction, the opening with the remembered operator, the start-up upgrade
// of the schema and the version check; and, at closing, what "KVD.INI" keeps
// of the run.
//
// It shows its own messages through the dialogs. The main window wires it:
// the busy cursor, the splash's bar (Progresso), its menus and header, and
// closing the program when the version is refused.
#include <QString>
#include <functional>

class TdmKWS;

class TConexaoBanco {
public:
    // The version the database must have; it is also written back as the
    // system's version of a database that passes the check.
    static QString VersaoPrograma();

    // Reads and writes "KVD.INI" in the executable's directory (ending in a
    // separator), and connects the data module's connection.
    TConexaoBanco(TdmKWS& dm, const QString& diretorioExecutavel);

    void SetDiretorioExecutavel(const QString& dir) { dirExe_ = dir; }
    TdmKWS& Modulo() const { return dm_; }

    // The position of the start-up bar, which the compaction moves.
    std::function<void(int posicao)> Progresso;
    // The operator current once the operators are open (the remembered one,
    // else the first by name), before the schema is upgraded and checked.
    std::function<void(const QString& codigo, const QString& cnpj)> OperadoraAtual;

    // Connects to the database "KVD.INI" names (after reserving and compacting
    // it), opens the operators on the remembered one, upgrades the schema and
    // checks the version. Failures are told to the user; the connection is
    // then left closed, or open with VersaoInvalida() set.
    void Conecta();
    // Compacts the file in place; false after the failure has been told.
    bool CompactaBanco(const QString& fileName);
    // True when the items table has the four franchise columns.
    bool VerificaCamposItem();

    // After Conecta: the database is of another version, or lacks item
    // columns; the user has been told, and the program may not go on.
    bool VersaoInvalida() const { return versaoInvalida_; }

    // At closing: the base directory when "KVD.INI" has none, and the current
    // operator (none when the operators are not open) to be offered next time,
    // unless another copy kept this one out.
    void GravaConfiguracaoAoFechar();

private:
    void VerificaVersao();

    TdmKWS& dm_;
    QString dirExe_;
    bool versaoInvalida_ = false;
    // The last Conecta found the database held by another copy of the program.
    bool recusadoPorOutraCopia_ = false;
};
