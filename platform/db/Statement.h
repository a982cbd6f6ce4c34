#pragma once
// One prepared statement of the connection, finalised with its owner. Every
// value reaches the engine as a bound parameter; nothing of the engine's own
// interface leaves this unit, so the program never holds a raw handle.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3_stmt;
class TConnection;
class TParams;

class TStatement {
public:
    enum class ColumnKind { Integer, Float, Text, Blob, Null };

    // Prepares the text; raises EDatabaseError (with the engine's message)
    // when it cannot be prepared or the connection is closed.
    TStatement(const TConnection& connection, const QString& sql);
    ~TStatement();
    TStatement(TStatement&& other) noexcept;
    TStatement& operator=(TStatement&& other) noexcept;
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    int ParamCount() const;

    // Parameters count from 1. A null or invalid variant binds NULL; dates
    // bind as ISO text and booleans as 0/1, as the datasets store them.
    void Bind(int index, const QVariant& value);
    void Bind(int index, qint64 value);
    void Bind(int index, int value) { Bind(index, qint64(value)); }
    void Bind(int index, double value);
    void Bind(int index, const QString& value);
    void BindNull(int index);
    // Every "?" in order (the count must match) or every named parameter.
    void Bind(const QVariantList& values);
    void Bind(const TParams& params);

    // Binds the values in the order of the statement's "?" (the count must
    // match), each as its own type, and runs the statement to its end; the
    // statement is reset so that nothing stays active between calls.
    template <class... T>
    int Run(const T&... values)
    {
        Reset();
        CheckCount(int(sizeof...(T)));
        int index = 0;
        (Bind(++index, values), ...);
        return Execute();
    }

    // Steps once: true with a row to read, false at the end (the statement
    // is then reset). Raises on failure, after resetting.
    bool Step();
    // Steps to the end, resets, and returns the rows changed.
    int Execute();
    // Back to the start with no values bound.
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    ColumnKind Kind(int column) const;
    bool IsNull(int column) const { return Kind(column) == ColumnKind::Null; }
    qint64 Int(int column) const;
    double Double(int column) const;
    QString Text(int column) const;
    // The column's bytes as stored (text as UTF-8), without conversion.
    QByteArray Bytes(int column) const;
    // The same bytes without a copy: valid until the next Step or Reset.
    QByteArrayView View(int column) const;
    // Integer, double, QString, QByteArray (blobs) or a null QVariant.
    QVariant Value(int column) const;

private:
    void CheckCount(int given) const;
    const TConnection* connection_;
    sqlite3_stmt* stmt_ = nullptr;
};
