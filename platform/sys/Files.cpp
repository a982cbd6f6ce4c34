/*
 * Wraps Qt and POSIX calls into small file helpers: folder lookups, existence checks, copy,
 * rename, delete, and splitting path strings on "/". Replacing writes go through QSaveFile.
 * WriteFileAtomically and CopyFile stage bytes in a temporary file beside the target, then flush
 * it and, on Unix, fsync it before the commit renames it over the target. A failing step cancels
 * the temporary and leaves the old file. OpenForReading turns open failures into
 * SystemErrorReason's words, which ReadFileBytes raises as EInOutError. The Extract* and
 * ChangeFileExt helpers share LastDelimiter, so a dot before the last "/" never counts as an
 * extension.
 */
#include "platform/sys/Files.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The last "/" of the name, or -1.
qsizetype LastDelimiter(const QString& s)
{
    return s.lastIndexOf(PathDelim);
}

#ifdef Q_OS_UNIX
// Fsyncs the folder so that the rename done by a commit is itself on disk; a folder that cannot be
// opened is skipped without a report.
void SyncDirectory(const QString& dir)
{
    const QByteArray native = QFile::encodeName(dir);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

// Lets callers write "return Fail(...)": the text goes to *error only when a pointer is given, and
// the result is always false.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString ExeDir()
{
    QString dir;
    // Without a QCoreApplication the running binary's link under /proc is resolved instead, and
    // section(PathDelim, 0, -2) drops its last part, e.g. "/opt/app/bin/tool" gives
    // "/opt/app/bin".
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(PathDelim, 0, -2);
    return IncludeTrailingPathDelimiter(dir);
}

QString TempDir()
{
    // A TMPDIR naming a missing folder makes Qt answer "" (and "/" here):
    // fall back to the system's temporary folder then.
    const QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir() || dir == QStringLiteral("/"))
        return QStringLiteral("/tmp/");
    return IncludeTrailingPathDelimiter(dir);
}

quint32 GetTickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Only the low 32 bits survive the casts, so the count wraps after 2^32 ms (about 49.7 days);
    // a difference taken in unsigned 32-bit arithmetic stays right across one wrap.
    return static_cast<quint32>(static_cast<quint64>(ms.count()));
}

bool FileExists(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo fi(fileName);
    return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const QString& dir)
{
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

bool ForceDirectories(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    // mkpath also succeeds when the folder already exists; DirectoryExists confirms that the path
    // is a folder afterwards.
    return QDir().mkpath(dir) && DirectoryExists(dir);
}

bool CopyFile(const QString& src, const QString& dst, bool failIfExists)
{
    // A dst that is a folder is refused even when failIfExists is false.
    if (!FileExists(src) || (failIfExists && QFileInfo::exists(dst)) || QFileInfo(dst).isDir())
        return false;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Bytes go to a temporary beside dst; dst itself is untouched until CommitSaveFile renames
    // over it.
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer;
    while (!in.atEnd()) {
        // Reads in 64 KiB chunks (1 << 16 = 65536 bytes); an empty chunk without an error only
        // ends the loop through atEnd.
        buffer = in.read(1 << 16);
        if (buffer.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (!CommitSaveFile(out))
        return false;
    // Permissions are copied after the commit and their result is ignored, so the copy still
    // reports true when they cannot be set.
    QFile::setPermissions(dst, QFile::permissions(src));
    return true;
}

bool CommitSaveFile(QSaveFile& file)
{
    // flush pushes QSaveFile's buffered bytes to the temporary, and a full disk first shows here.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
#endif
    return file.commit();
}

bool RenameFile(const QString& oldName, const QString& newName)
{
    // Checking newName first keeps the rename from replacing an existing file.
    if (oldName.isEmpty() || newName.isEmpty() || QFileInfo::exists(newName))
        return false;
    return QFile::rename(oldName, newName);
}

bool DeleteFile(const QString& fileName)
{
    if (!FileExists(fileName))
        return false;
    return QFile::remove(fileName);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("Nome de arquivo vazio"));
    if (QFileInfo(path).isDir())
        return Fail(error, QStringLiteral("\"%1\" é uma pasta").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, file.errorString());
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(error, reason);
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return Fail(error, QStringLiteral("Falha ao gravar no disco"));
    }
#endif
    if (!file.commit())
        return Fail(error, file.errorString());
#ifdef Q_OS_UNIX
    // Run after the commit; a failure here is not reported, since the new file is already in
    // place.
    SyncDirectory(QFileInfo(path).absolutePath());
#endif
    return true;
}

QString SystemErrorReason(int errnum)
{
    switch (errnum) {
    case ENOSPC:
#ifdef EDQUOT
    // A full quota reads to the user the same as a full disk.
    case EDQUOT:
#endif
        return QStringLiteral("o disco está cheio");
    case EACCES:
    case EPERM:
        return QStringLiteral("o acesso foi negado");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case EFBIG:
        return QStringLiteral("o arquivo excede o tamanho que o disco permite");
    case EIO:
        return QStringLiteral("houve um erro de leitura ou gravação no disco");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("o arquivo ou o diretório não existe");
    case EISDIR:
        return QStringLiteral("o nome é de uma pasta");
    default:
        // Unmapped numbers show both the number and the system's own text for it.
        return QStringLiteral("o sistema reportou o erro de número %1 (%2)")
            .arg(errnum)
            .arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

bool OpenForReading(QFile& file, QString* reason)
{
    // Computed first because both platform branches report it.
    const QString isFolder = SystemErrorReason(EISDIR);
#ifdef Q_OS_UNIX
    // Opened here so that the reason is the system's own error number.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(reason, SystemErrorReason(errno));
    struct stat st {};
    // On Unix a folder opens read-only without error, so fstat is what tells it apart.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(reason, isFolder);
    }
    // AutoCloseHandle hands fd to the QFile, which closes it; only when that fails is fd closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(reason, file.errorString());
    }
#else
    if (QFileInfo(file.fileName()).isDir())
        return Fail(reason, isFolder);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(reason, file.errorString());
#endif
    return true;
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    QString reason;
    if (!OpenForReading(f, &reason))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.").arg(path, reason));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo \"%1\"").arg(path));
    return data;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    if (path.endsWith(PathDelim))
        return path;
    return path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString p = path;
    // The size > 1 test keeps a lone "/" as the root.
    if (p.size() > 1 && p.endsWith(PathDelim))
        p.chop(1);
    return p;
}

QString ExtractFilePath(const QString& fileName)
{
    // With no "/", LastDelimiter gives -1 and left(0) gives ""; "a/b.txt" gives "a/".
    return fileName.left(LastDelimiter(fileName) + 1);
}

QString ExtractFileDir(const QString& fileName)
{
    const qsizetype i = LastDelimiter(fileName);
    if (i < 0)
        return QString();
    // A name directly under the root, such as "/x", gives "/" instead of "".
    return i == 0 ? QString(PathDelim) : fileName.left(i);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(LastDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot before the last "/" belongs to a folder: "dir.v1/file" has no extension.
    if (dot < 0 || dot < LastDelimiter(fileName))
        return QString();
    return fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& ext)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < LastDelimiter(fileName))
        return fileName + ext;
    return fileName.left(dot) + ext;
}

QString ExpandFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    // A relative name is taken from the current folder; cleanPath folds "." and ".." as text,
    // without following links.
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}
