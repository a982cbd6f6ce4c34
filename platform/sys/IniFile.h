#pragma once
// A configuration file of "[Section]" headers and "key=value" lines. Names are
// compared without regard to case; sections, keys, comments and blank lines keep
// their order; values are plain text (no quoting, no escapes, blanks around them
// dropped). The file is read at every call and each write saves it at once, whole
// or not at all. It is written in Windows-1252 with CR LF (UTF-8 only when a value
// holds a character that code page lacks); either encoding and either line end is
// read, and so is UTF-16 as Windows editors save it, which a write keeps. A
// missing file reads as empty; a file that is not text (zero bytes that are not
// UTF-16, or an encoding broken inside: a lone half of a UTF-16 pair, bytes
// that are no UTF-8 after its mark) reads as empty and is never written over.
#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    // Not a whole number: def.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    // "0" is false, any other number true; a value that is no number gives def.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;

    // Failures raise EInOutError "Unable to write to <file>". Line breaks inside a
    // value become blanks (a value is one line).
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteBool(const QString& section, const QString& ident, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    // The keys of a section, in file order.
    QStringList ReadSection(const QString& section) const;
    QStringList ReadSections() const;
    // "key=value" for each key of the section.
    QStringList ReadSectionValues(const QString& section) const;

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

    // Empty when the file is missing or is read as text; otherwise, in
    // Portuguese, why it cannot be read: it then reads as empty and no write
    // changes it.
    QString ReadError() const;

    // Writes are immediate; kept for callers that flush explicitly.
    void UpdateFile() {}

private:
    QStringList Load() const;

    QString fileName_;
};
