#pragma once
// A fresh "KVD.MDB" from the program's schema in a temporary directory.
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

class TConnection;

class TempDatabase {
public:
    TempDatabase();
    const QString& Dir() const { return dirPath_; }   // with a trailing "/"
    QString File() const { return dirPath_ + QStringLiteral("KVD.MDB"); }
    // Points the connection at the file, with the program's key, and opens it.
    void Conecta(TConnection& con) const;
    // Runs a statement on the file through a connection of its own.
    void Execute(const QString& sql, const QVariantList& values = {}) const;
    QVariant Scalar(const QString& sql) const;

private:
    QTemporaryDir dir_;
    QString dirPath_;
};
