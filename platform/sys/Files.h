#pragma once
// Files, folders and file names. Paths use "/" as their separator.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;
class QSaveFile;

inline constexpr QChar PathDelim = u'/';

// The executable's folder and the system's temporary folder, each ending in "/".
QString ExeDir();
QString TempDir();

// Milliseconds since the system started, wrapping around like a 32-bit counter.
quint32 GetTickCount();

// True for an existing file (a folder is not a file).
bool FileExists(const QString& fileName);
bool DirectoryExists(const QString& dir);
// Creates the folder and any missing parent; true when it exists afterwards.
bool ForceDirectories(const QString& dir);

// Copies src over dst (refused when failIfExists and dst exists). dst is replaced
// whole or not at all.
bool CopyFile(const QString& src, const QString& dst, bool failIfExists);
// Refused when newName exists.
bool RenameFile(const QString& oldName, const QString& newName);
// Files only; false when the file is missing or cannot be removed.
bool DeleteFile(const QString& fileName);

// Writes data to a temporary file in the target's folder, flushes it to disk and
// renames it over path: the target is either the old file or the complete new one.
// On failure returns false (with the reason in *error when given) and leaves the
// old file untouched.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// Ends a QSaveFile: its buffered bytes are written and checked (a full disk
// met only then is a failure, which the commit alone does not report), the
// data reaches the disk, and the file takes the target's name. On failure
// the target stays as it was and false is returned.
bool CommitSaveFile(QSaveFile& file);

// The whole file; raises EInOutError, with the reason, when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

// Why a file could not be opened, read or written, in the user's words, from
// the system's error number ("o disco está cheio", "o acesso foi negado", ...).
QString SystemErrorReason(int errnum);
// Opens the file for reading; when it cannot (a folder cannot either) returns
// false with SystemErrorReason's words in *reason.
bool OpenForReading(QFile& file, QString* reason);

QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
// Up to and including the last "/" ("" when there is none).
QString ExtractFilePath(const QString& fileName);
// Up to the last "/", without it.
QString ExtractFileDir(const QString& fileName);
// After the last "/".
QString ExtractFileName(const QString& fileName);
// The extension with its dot ("" when the name has none).
QString ExtractFileExt(const QString& fileName);
// Replaces (or adds) the extension; ext includes the dot, "" removes it.
QString ChangeFileExt(const QString& fileName, const QString& ext);
// An absolute, cleaned path.
QString ExpandFileName(const QString& fileName);
