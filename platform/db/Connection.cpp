#include "platform/db/Connection.h"
#include "platform/db/ConexaoInterna.h"

#include "platform/db/Collation.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sys/LockFile.h"
#include "platform/sys/Memory.h"

#include <QByteArray>
#include <QDir>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString EngineMessage(sqlite3* db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// The texts the error translation looks for; the engine's own message follows.
// A file that cannot be opened in the middle of a statement is the journal
// beside the database, which a write creates: the database cannot be written.
QString MessageFor(int rc, const QString& engineText, const QString& file, bool opening = true)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("Could not update; currently locked by another user. (%1)").arg(engineText);
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        return QStringLiteral(
                   "The changes you requested to the table were not successful because they would "
                   "create duplicate values in the index, primary key, or relationship. (%1)")
            .arg(engineText);
    if (primary == SQLITE_CANTOPEN && !opening)
        return QStringLiteral("attempt to write a readonly database: the file that records a write cannot be "
                              "created beside '%1' (%2)")
            .arg(file, engineText);
    if (primary == SQLITE_CANTOPEN)
        return QStringLiteral("Could not find file '%1'.").arg(file);
    if (primary == SQLITE_NOTADB)
        return QStringLiteral("Unrecognized database format '%1'.").arg(file);
    return engineText;
}

// The engine's error code, with a write that failed for want of room (no
// space, quota or file-size limit reached) told as a full disk: the engine
// calls only the first of these so.
int ErrorCode(sqlite3* db)
{
    const int rc = sqlite3_extended_errcode(db);
    if ((rc & 0xff) == SQLITE_IOERR) {
        const int e = sqlite3_system_errno(db);
        if (e == ENOSPC || e == EDQUOT || e == EFBIG)
            return SQLITE_FULL;
    }
    return rc;
}

void Exec(sqlite3* db, const char* sql, const QString& file)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const int code = ErrorCode(db);
        const QString text = code == SQLITE_FULL ? QString::fromUtf8(sqlite3_errstr(SQLITE_FULL))
                             : err               ? QString::fromUtf8(err)
                                                 : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw EDatabaseError(MessageFor(code, text, file, false), code);
    }
}

// Whether the file lies on a disk or share mounted read-only. Asked of the
// mount, not by opening the file: closing any descriptor of the database
// would drop the engine's record locks on it.
bool OnReadOnlyDisk(const QString& file)
{
    struct statvfs fs {};
    return ::statvfs(QFile::encodeName(file).constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// Why no file can be created in a directory (0 when one can), by creating and
// removing one, as the journal of every write will be.
int DirectoryWriteError(const QString& dir)
{
    const QByteArray probe = QFile::encodeName(
        dir + QStringLiteral("/.KVD.MDB-%1-%2").arg(::getpid()).arg(QRandomGenerator::global()->generate(), 0, 16));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(probe.constData());
    return 0;
}

// Every write of the database creates its journal beside it and writes the
// file itself: a file or directory that cannot be written is refused at the
// connection, with the reason, instead of failing every save later.
void CheckWritable(sqlite3* db, const QString& file)
{
    if (sqlite3_db_readonly(db, "main") == 1) {
        const QString why = OnReadOnlyDisk(file)
                                ? QStringLiteral("o disco ou compartilhamento em que ele está só permite leitura")
                                : QStringLiteral("o arquivo está protegido contra gravação (somente leitura)");
        throw EDatabaseError(QStringLiteral("O banco de dados \"%1\" não pode ser gravado: %2.").arg(file, why),
                             SQLITE_READONLY);
    }
    const QString dir = QFileInfo(file).absolutePath();
    const int e = DirectoryWriteError(dir);
    if (e == EACCES || e == EPERM || e == EROFS) {
        const QString why =
            e == EROFS ? QStringLiteral("o disco ou compartilhamento do diretório \"%1\" só permite leitura").arg(dir)
                       : QStringLiteral("não há permissão de gravação no diretório \"%1\", onde cada gravação cria o "
                                        "seu arquivo de controle")
                             .arg(dir);
        throw EDatabaseError(QStringLiteral("O banco de dados \"%1\" não pode ser gravado: %2.").arg(file, why),
                             SQLITE_READONLY);
    }
}

// The first line of every problem the integrity check reports (older engines
// return them all in one row, one per line), without its section headers.
QStringList IntegrityProblems(const QString& row)
{
    QStringList out;
    for (const QString& line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("***")))
            out << t;
    }
    return out;
}

}  // namespace

void BindValue(sqlite3_stmt* stmt, int index, const QVariant& value, int fieldType)
{
    const auto type = TFieldType(fieldType);
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    auto bindText = [&](const QString& s) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        bindText(DateToIso(FromQDate(value.toDate())));
        return;
    case QMetaType::QDateTime:
        bindText(DateToIso(FromQDateTime(value.toDateTime())));
        return;
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        if (type == TFieldType::ftDate || type == TFieldType::ftDateTime)
            bindText(DateToIso(double(value.toLongLong())));
        else
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        if (type == TFieldType::ftDate || type == TFieldType::ftDateTime)
            bindText(DateToIso(value.toDouble()));
        else if (IsIntegerType(type))
            sqlite3_bind_int64(stmt, index, qint64(value.toDouble()));
        else
            sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    default:
        bindText(value.toString());
        return;
    }
}

TConnection::TConnection(QObject* parent) : QObject(parent) {}

TConnection::~TConnection()
{
    Close();
}

sqlite3* TConnection::OpenHandle(const QString& file, const QString& key, int busyTimeoutMs)
{
    // The engine takes an empty file for an empty database and would write a
    // new one into it: such a file is not ours and must stay as it is.
    const QFileInfo info(file);
    if (info.isFile() && info.size() == 0)
        throw EDatabaseError(MessageFor(SQLITE_NOTADB, {}, file), SQLITE_NOTADB);
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(file);
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw EDatabaseError(MessageFor(rc, EngineMessage(db, rc), file), rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        const QByteArray k = key.toUtf8();
        rc = sqlite3_key(db, k.constData(), int(k.size()));
        if (rc != SQLITE_OK)
            throw EDatabaseError(MessageFor(rc, EngineMessage(db, rc), file), rc);
        // The key is only checked when the first page is read; a keyed file
        // without a single table is not one of ours either.
        sqlite3_stmt* count = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &count, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(count);
        const int tables = rc == SQLITE_ROW ? sqlite3_column_int(count, 0) : 0;
        sqlite3_finalize(count);
        if (rc != SQLITE_ROW)
            throw EDatabaseError(MessageFor(rc, EngineMessage(db, rc), file), rc);
        if (tables == 0)
            throw EDatabaseError(MessageFor(SQLITE_NOTADB, {}, file), SQLITE_NOTADB);
        CheckWritable(db, file);
        // The base directory may be a network share: a rollback journal, never WAL.
        Exec(db, "PRAGMA journal_mode=DELETE", file);
        RegisterPortugueseCollation(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

void TConnection::Open()
{
    if (db_)
        return;
    db_ = OpenHandle(file_, key_, busyTimeoutMs_);
    depth_ = 0;
    serials_.clear();
    emit connectionChanged();
}

void TConnection::Close()
{
    if (!db_) {
        lock_.reset();
        return;
    }
    if (depth_ > 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
    serials_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Only now: the lock's own descriptor of the file, closed while the
    // engine still had the file open, would drop the engine's record locks.
    lock_.reset();
    emit connectionChanged();
}

void TConnection::SetLock(std::unique_ptr<TLockFile> lock)
{
    lock_ = std::move(lock);
}

std::unique_ptr<TLockFile> TConnection::TakeLock()
{
    return std::move(lock_);
}

int TConnection::MaxPathLength()
{
    // The journal's name is the file's with "-journal" added.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return (vfs ? vfs->mxPathname : 512) - 8;
}

QString TConnection::FailureText(const EDatabaseError& error, const QString& file)
{
    QString shown = file;
    while (shown.contains(QStringLiteral("//")))
        shown.replace(QStringLiteral("//"), QStringLiteral("/"));
    const QString quoted = QLatin1Char('"') + shown + QLatin1Char('"');
    const int primary = error.Code() & 0xff;
    QString text;
    if (primary == SQLITE_CANTOPEN) {
        const QString absolute = QDir::isAbsolutePath(file) ? file : QDir::currentPath() + QLatin1Char('/') + file;
        const qsizetype length = QFile::encodeName(absolute).size();
        if (length > MaxPathLength())
            text = QStringLiteral("O caminho do banco de dados %1 é longo demais: tem %2 caracteres e o limite é %3. "
                                  "Coloque o banco de dados num diretório de caminho mais curto.")
                       .arg(quoted)
                       .arg(length)
                       .arg(MaxPathLength());
        else if (!QFileInfo::exists(file))
            text = QStringLiteral("O banco de dados %1 não foi encontrado.").arg(quoted);
        else
            text = QStringLiteral("O banco de dados %1 não pôde ser aberto (sem permissão de acesso ao arquivo ou ao "
                                  "seu diretório).")
                       .arg(quoted);
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        text = QStringLiteral("O banco de dados %1 está em uso por outro programa, que o mantém bloqueado. Feche o "
                              "outro programa e tente novamente.")
                   .arg(quoted);
    } else if (primary == SQLITE_FULL) {
        text = QStringLiteral("O disco do banco de dados %1 está cheio: libere espaço no disco e tente novamente.")
                   .arg(quoted);
    } else if (primary == SQLITE_NOTADB) {
        text = QStringLiteral("O arquivo %1 não é um banco de dados do sistema (formato desconhecido ou senha "
                              "diferente).")
                   .arg(quoted);
    } else {
        text = error.Message();
        text.replace(file, shown);
    }
    return text;
}

void TConnection::RaiseError(int rc, const QString& context) const
{
    const int ext = db_ ? ErrorCode(db_) : rc;
    QString text = MessageFor(ext, ext == SQLITE_FULL ? QString::fromUtf8(sqlite3_errstr(ext)) : EngineMessage(db_, rc),
                              file_, false);
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw EDatabaseError(text, ext);
}

static void CheckConnected(sqlite3* db)
{
    if (!db)
        throw EDatabaseError(QStringLiteral("Connection is not open"));
}

int TConnection::BeginTrans()
{
    CheckConnected(db_);
    const QByteArray sql = "SAVEPOINT kvd_" + QByteArray::number(depth_ + 1);
    Exec(db_, sql.constData(), file_);
    serials_.push_back(++lastSerial_);
    return ++depth_;
}

quint64 TConnection::TransactionSerial(int level) const
{
    if (!db_ || level < 1 || level > depth_)
        return 0;
    return serials_[size_t(level - 1)];
}

namespace {

// The levels from `level` up are gone.
void EndLevels(int level, int& depth, std::vector<quint64>& serials)
{
    depth = level - 1;
    serials.resize(size_t(depth));
}

}  // namespace

void TConnection::CommitTrans()
{
    CheckConnected(db_);
    if (depth_ == 0)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    const QByteArray sql = "RELEASE kvd_" + QByteArray::number(depth_);
    try {
        Exec(db_, sql.constData(), file_);
    } catch (const EDatabaseError&) {
        // A commit that fails must not leave the level half open.
        try {
            RollbackTrans(depth_);
        } catch (const EDatabaseError&) {
            // The commit's own failure is the one to report; a level that
            // could not be rolled back stays counted, and the guard that owns
            // it ends it.
        }
        throw;
    }
    EndLevels(depth_, depth_, serials_);
}

void TConnection::RollbackTrans(int level)
{
    CheckConnected(db_);
    if (level < 1 || level > depth_)
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    const QByteArray n = QByteArray::number(level);
    int rc = sqlite3_exec(db_, ("ROLLBACK TO kvd_" + n).constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db_, ("RELEASE kvd_" + n).constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        EndLevels(level, depth_, serials_);
        return;
    }
    // After some errors the engine rolls the whole transaction back by itself:
    // every level is gone, which is more than was asked and nothing to undo.
    if (sqlite3_get_autocommit(db_)) {
        EndLevels(1, depth_, serials_);
        return;
    }
    // The outermost level can still be ended as a whole.
    if (level == 1 && sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK) {
        EndLevels(1, depth_, serials_);
        return;
    }
    // The level's changes are still there: it stays counted, so that no
    // commit of a level around it takes them for undone.
    RaiseError(rc, QStringLiteral("ROLLBACK TO kvd_") + QString::fromLatin1(n));
}

sqlite3_stmt* TConnection::Prepare(const QString& sql) const
{
    CheckConnected(db_);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray u = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, u.constData(), int(u.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        RaiseError(rc);
    }
    return stmt;
}

void TConnection::Bind(sqlite3_stmt* stmt, const TParams& params) const
{
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        if (!raw)
            throw EDatabaseError(QStringLiteral("Positional parameter in a statement with named parameters"));
        const QString name = QString::fromUtf8(raw + 1);
        const TParam* p = params.FindParam(name);
        if (!p)
            throw EDatabaseError(QStringLiteral("Parameter '%1' has no value").arg(name));
        BindValue(stmt, i, p->Value(), int(p->DataType()));
    }
}

void TConnection::Bind(sqlite3_stmt* stmt, const QVariantList& values) const
{
    const int count = sqlite3_bind_parameter_count(stmt);
    if (count != values.size())
        throw EDatabaseError(QStringLiteral("Statement expects %1 values, %2 given").arg(count).arg(values.size()));
    for (int i = 1; i <= count; ++i)
        BindValue(stmt, i, values[i - 1], int(TFieldType::ftUnknown));
}

namespace {

struct StmtGuard {
    sqlite3_stmt* s;
    ~StmtGuard() { sqlite3_finalize(s); }
};

}  // namespace

int TConnection::Execute(const QString& sql, const QVariantList& values)
{
    StmtGuard g{Prepare(sql)};
    Bind(g.s, values);
    int rc;
    while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        RaiseError(rc);
    return sqlite3_changes(db_);
}

int TConnection::Execute(const QString& sql, const TParams& params)
{
    StmtGuard g{Prepare(sql)};
    Bind(g.s, params);
    int rc;
    while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        RaiseError(rc);
    return sqlite3_changes(db_);
}

QString TConnection::QuoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

static QList<QPair<QString, int>> TableInfo(const TConnection& c, const QString& table)
{
    QList<QPair<QString, int>> out;
    StmtGuard g{TConexaoInterna::Prepare(c, QStringLiteral("PRAGMA table_info(%1)").arg(TConnection::QuoteIdentifier(table)))};
    while (sqlite3_step(g.s) == SQLITE_ROW)
        out.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(g.s, 1))),
                    sqlite3_column_int(g.s, 5)});
    return out;
}

QStringList TConnection::TableColumns(const QString& table)
{
    QStringList out;
    for (const auto& c : TableInfo(*this, table))
        out << c.first;
    return out;
}

QStringList TConnection::PrimaryKey(const QString& table)
{
    QMap<int, QString> byOrder;
    for (const auto& c : TableInfo(*this, table))
        if (c.second > 0)
            byOrder.insert(c.second, c.first);
    return byOrder.values();
}

void TConnection::CompactDatabase(const QString& file, const QString& key, int busyTimeoutMs)
{
    sqlite3* db = OpenHandle(file, key, busyTimeoutMs);
    try {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK)
            throw EDatabaseError(MessageFor(rc, EngineMessage(db, rc), file), rc);
        QStringList problems;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (line != QLatin1String("ok"))
                problems << IntegrityProblems(line);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw EDatabaseError(MessageFor(rc, EngineMessage(db, rc), file), rc);
        if (!problems.isEmpty()) {
            // One line each, at most three: the box must fit on the screen.
            QString text = QStringLiteral("O arquivo do banco de dados \"%1\" está danificado:").arg(file);
            for (const QString& p : problems.mid(0, 3))
                text += QLatin1Char('\r') + p.left(200);
            if (problems.size() > 3)
                text += QStringLiteral("\r(e mais %1 problemas)").arg(problems.size() - 3);
            throw EDatabaseError(text, SQLITE_CORRUPT);
        }
        // VACUUM rebuilds through a journal: the file is replaced atomically or left as it was.
        Exec(db, "VACUUM", file);
    } catch (...) {
        sqlite3_close(db);
        ReturnFreedMemory();
        throw;
    }
    sqlite3_close(db);
    // The check and the rebuild went through every page of the file.
    ReturnFreedMemory();
}

void TConnection::CreateDatabase(const QString& file, const QString& key, const QString& script)
{
    if (QFileInfo::exists(file))
        throw EDatabaseError(QStringLiteral("The file '%1' already exists").arg(file), SQLITE_CANTOPEN);
    QTemporaryFile tmp(file + QStringLiteral(".XXXXXX"));
    if (!tmp.open())
        throw EDatabaseError(QStringLiteral("Could not create '%1': %2").arg(file, tmp.errorString()), SQLITE_CANTOPEN);
    tmp.close();
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(tmp.fileName());
    int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw EDatabaseError(MessageFor(rc, EngineMessage(db, rc), file), rc);
        const QByteArray k = key.toUtf8();
        sqlite3_key(db, k.constData(), int(k.size()));
        Exec(db, "BEGIN", file);
        Exec(db, script.toUtf8().constData(), file);
        Exec(db, "COMMIT", file);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    // rename() does not replace a file that appeared meanwhile.
    if (!tmp.rename(file))
        throw EDatabaseError(QStringLiteral("Could not create '%1': %2").arg(file, tmp.errorString()), SQLITE_CANTOPEN);
    tmp.setAutoRemove(false);
}
