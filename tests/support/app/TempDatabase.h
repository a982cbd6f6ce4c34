#pragma once
// A fresh "KVD.MDB" from the program's schema in a temporary directory: a copy
// of the empty database the build makes for the tests.
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

class TConnection;

class TempDatabase {
public:
    TempDatabase();
    const QString& Dir() const { return dirPath_; }   // with a trailing "/"
    QString File() const { return dirPath_ + QStringLiteral("KVD.MDB"); }
    // The file's key as the cipher derives it from the program's password,
    // given raw ("x'…'"): a connection keyed with it skips the derivation,
    // which is most of what opening a keyed file costs. The file opens with
    // the password as well, as the program opens it; the tests of opening
    // and keying use that.
    static QString Chave();
    // Points the connection at the file, with the derived key, and opens it.
    void Conecta(TConnection& con) const;
    // Runs a statement on the file through a connection of its own.
    void Execute(const QString& sql, const QVariantList& values = {}) const;
    QVariant Scalar(const QString& sql) const;

private:
    QTemporaryDir dir_;
    QString dirPath_;
};
