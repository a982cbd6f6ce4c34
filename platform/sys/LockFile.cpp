#include "platform/sys/LockFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

#include <optional>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(Q_OS_LINUX) && !defined(F_OFD_SETLK)
#error "open file description locks (Linux 3.15) are needed"
#endif
#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace {

// What the system says of the process holding a lock file.
enum class Seen { Free, Held, Unknown };

struct SystemLook {
    Seen seen = Seen::Unknown;
    qint64 pid = 0;        // the holding process of this computer, when the system names it
    bool opened = false;  // this user could open the file
};

QByteArray Path(const QString& fileName)
{
    return QFile::encodeName(fileName);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The account owning the file, by name (its number when it has none); empty
// when it is this process's own.
QString OtherOwner(const struct stat& st)
{
    if (st.st_uid == geteuid())
        return {};
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (getpwuid_r(st.st_uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(st.st_uid);
}

#ifdef Q_OS_LINUX
// The disks whose every lock the kernel's table shows, whoever holds it; on a
// network or cluster disk it shows only the holders of this computer.
bool LocalDisk(const QString& folder)
{
    struct statfs fs {};
    if (statfs(Path(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
    case 0x794C7630UL:  // overlay
    case 0x2FC12FC1UL:  // zfs
    case 0xF2F52010UL:  // f2fs
    case 0x52654973UL:  // reiserfs
    case 0x3153464AUL:  // jfs
    case 0xCA451A4EUL:  // bcachefs
    case 0x4D44UL:      // fat
    case 0x2011BAB0UL:  // exfat
    case 0x7366746EUL:  // ntfs3
        return true;
    default:
        return false;
    }
}

struct TableLook {
    bool read = false;
    bool found = false;
    qint64 pid = 0;
};

// The kernel's table of locks ("1: FLOCK ADVISORY WRITE 4321 fe:00:1234 0 EOF",
// a waiter's line with "->" after its number): who holds a lock on the file.
TableLook LockTable(const struct stat& st)
{
    TableLook r;
    const int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return r;
    QByteArray text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    ::close(fd);
    if (n < 0)
        return r;
    r.read = true;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() < 6 || w[1] == "->")
            continue;
        const QList<QByteArray> id = w[5].split(':');
        if (id.size() != 3)
            continue;
        bool ok[3] = {};
        const unsigned maj = id[0].toUInt(&ok[0], 16), min = id[1].toUInt(&ok[1], 16);
        const qulonglong ino = id[2].toULongLong(&ok[2]);
        if (ok[0] && ok[1] && ok[2] && maj == major(st.st_dev) && min == minor(st.st_dev) && ino == st.st_ino) {
            r.found = true;
            r.pid = qMax<qint64>(0, w[4].toLongLong());
            return r;
        }
    }
    return r;
}

// Whether the table names the locks of this folder's files as the folder
// names the files: a lock taken here on a file of our own must show in it.
bool TableSeesFolder(const QString& lockFileName)
{
    QTemporaryFile probe(lockFileName + QStringLiteral(".XXXXXX"));
    if (!probe.open())
        return false;
    struct stat st {};
    if (::fstat(probe.handle(), &st) != 0 || ::flock(probe.handle(), LOCK_EX | LOCK_NB) != 0)
        return false;
    return LockTable(st).found;
}
#endif

// Whether a running process holds the system's lock on the file. A program
// keeps it from before it writes its name into the file until it ends, so
// the system's word holds also for a lock whose text was lost or cannot be
// read by this user.
SystemLook LookAt(const QString& fileName, const struct stat& st)
{
    SystemLook r;
    const int fd = ::open(Path(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        r.opened = true;
        // A shared lock: another look at the same moment does not count as a holder.
        if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            r.seen = errno == EWOULDBLOCK ? Seen::Held : Seen::Unknown;
        } else {
            ::flock(fd, LOCK_UN);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_GETLK, &fl) != 0)
                r.seen = Seen::Unknown;
            else
                r.seen = fl.l_type == F_UNLCK ? Seen::Free : Seen::Held;
        }
        ::close(fd);
#ifdef Q_OS_LINUX
        if (r.seen == Seen::Held) {
            const TableLook t = LockTable(st);
            r.pid = t.found ? t.pid : 0;
        }
#endif
        return r;
    }
    if (errno != EACCES && errno != EPERM)
        return r;
#ifdef Q_OS_LINUX
    // Not even opened by this user: the system's table of locks still shows
    // a holder of this computer; one of another computer only where the disk
    // is local, so that none can exist.
    const TableLook t = LockTable(st);
    if (t.found)
        return {Seen::Held, t.pid, false};
    if (t.read && LocalDisk(QFileInfo(fileName).absolutePath()) && TableSeesFolder(fileName))
        r.seen = Seen::Free;
#else
    Q_UNUSED(st);
#endif
    return r;
}

// The byte of the guarded file that its holder locks. The database engine
// locks bytes of its own from 1 GiB on with the process's record locks, and
// a record lock of the process is dropped whenever any descriptor of the file
// is closed; this lock belongs to the holder's open file description alone
// (it neither merges with those nor goes with them), and lies far beyond them
// and beyond any file the engine can write, so that it never conflicts with
// them either, also where a network disk keeps the locks.
constexpr off_t kGuardedByte = off_t(1) << 48;

struct flock GuardedRange()
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kGuardedByte;
    fl.l_len = 1;
    return fl;
}

}  // namespace

QString TLockFile::For(const QString& file)
{
    const QFileInfo fi(file);
    QString real = fi.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
        real = folder.isEmpty() ? file : folder + u'/' + fi.fileName();
    }
    return real + QStringLiteral(".lock");
}

QString TLockFile::HostName()
{
    return QSysInfo::machineHostName();
}

TLockFile::TLockFile(const QString& lockFileName, const QString& guardedFile)
    : fileName_(lockFileName), guarded_(guardedFile), lock_(lockFileName)
{
    // A program stays connected for hours: a lock is never stale by its age,
    // only when its process is gone.
    lock_.setStaleLockTime(0);
}

TLockFile::~TLockFile()
{
    Unlock();
}

bool TLockFile::Guards(const QString& file) const
{
    struct stat mine {}, theirs {};
    return guardedFd_ >= 0 && ::fstat(guardedFd_, &mine) == 0 &&
           ::stat(Path(file).constData(), &theirs) == 0 && SameFile(mine, theirs);
}

TLockFile::TSystem TLockFile::LockGuarded()
{
    if (guarded_.isEmpty())
        return TSystem::Unavailable;
    if (guardedFd_ >= 0)
        return TSystem::Taken;
    const QByteArray path = Path(guarded_);
    struct flock fl = GuardedRange();
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != EACCES && errno != EPERM && errno != EROFS)
            return TSystem::Unavailable;
        // A file this user may only read is no use to it; whether another
        // program holds it still says who is using it.
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return TSystem::Unavailable;
        const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        ::close(fd);
        return held ? TSystem::Held : TSystem::Unavailable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return TSystem::Unavailable;
    }
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
        guardedFd_ = fd;
        return TSystem::Taken;
    }
    const int e = errno;
    ::close(fd);
    // Anything else: a disk that keeps no locks, where the lock file alone decides.
    return e == EAGAIN || e == EACCES ? TSystem::Held : TSystem::Unavailable;
}

void TLockFile::UnlockGuarded()
{
    if (guardedFd_ >= 0)
        ::close(guardedFd_);
    guardedFd_ = -1;
}

TLockFile::TResult TLockFile::TryLock()
{
    if (lock_.isLocked())
        return TResult::Locked;
    switch (LockGuarded()) {
    case TSystem::Taken: {
        const TResult r = LockFree();
        // Kept while the user is asked about another computer's lock, and
        // where no lock file can be written at all: the file is still ours.
        if (r != TResult::Locked && r != TResult::HeldElsewhere && r != TResult::Failed)
            UnlockGuarded();
        return r;
    }
    case TSystem::Held:
        return DescribeHolder();
    case TSystem::Unavailable:
        break;
    }
    // A lock found free is removed and the next turn takes it; a lock of a
    // process of this computer that has ended is removed by tryLock itself.
    for (int turn = 0; turn < 3; ++turn) {
        holder_ = {};
        if (lock_.tryLock(0))
            return TResult::Locked;
        if (lock_.error() != QLockFile::LockFailedError)
            return TResult::Failed;
        std::optional<TResult> r = ReadHolder() ? Held() : Nameless();
        if (r)
            return *r;
    }
    // Removed, and each time taken by another program before this one.
    return TResult::Unremovable;
}

TLockFile::TResult TLockFile::LockFree()
{
    const QByteArray path = Path(fileName_);
    for (int turn = 0; turn < 3; ++turn) {
        holder_ = {};
        if (lock_.tryLock(0))
            return TResult::Locked;
        if (lock_.error() != QLockFile::LockFailedError)
            return TResult::Failed;
        struct stat ls {}, st {};
        if (::lstat(path.constData(), &ls) != 0) {
            if (errno == ENOENT)
                continue;
            return TResult::Failed;
        }
        const bool named = ReadHolder();
        const bool linkToNothing = ::stat(path.constData(), &st) != 0;
        if (linkToNothing && (!S_ISLNK(ls.st_mode) || errno != ENOENT))
            return TResult::Unremovable;
        if (!linkToNothing) {
            if (!S_ISREG(st.st_mode))
                return TResult::Unremovable;
            holder_.user = OtherOwner(st);
            holder_.since = QFileInfo(fileName_).lastModified();
            if (named && !holder_.host.isEmpty() && holder_.host != HostName())
                return TResult::HeldElsewhere;
            // A program that keeps the lock file's own system lock but not
            // the file's (an older copy) still holds it.
            const SystemLook look = LookAt(fileName_, st);
            if (look.seen == Seen::Held) {
                if (named)
                    return TResult::HeldHere;
                holder_.pid = look.pid;
                if (look.pid > 0)
                    holder_.host = HostName();
                return TResult::HeldUnnamed;
            }
        }
        // Whatever it names (a process that ended, or one of another PID
        // namespace, whose number may run here), no running copy holds the
        // file: the lock goes, and the next turn takes it.
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return TResult::Unremovable;
    }
    return TResult::Unremovable;
}

TLockFile::TResult TLockFile::DescribeHolder()
{
    holder_ = {};
    const QByteArray path = Path(fileName_);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return TResult::InUse;
    const QString user = OtherOwner(st);
    const QDateTime since = QFileInfo(fileName_).lastModified();
    if (ReadHolder()) {
        // A lock naming a process of this computer that has ended was not
        // written by the holder: it names nobody.
        const bool here = holder_.host.isEmpty() || holder_.host == HostName();
        if (!here || holder_.pid <= 0 || ::kill(static_cast<pid_t>(holder_.pid), 0) == 0 || errno != ESRCH) {
            holder_.user = user;
            holder_.since = since;
            return TResult::InUse;
        }
    }
    holder_ = {};
    // Unnamed: the lock file's own system lock may still show its holder.
    const SystemLook look = LookAt(fileName_, st);
    if (look.seen == Seen::Held) {
        holder_.pid = look.pid;
        if (look.pid > 0)
            holder_.host = HostName();
    }
    if (look.seen == Seen::Held || !user.isEmpty()) {
        holder_.user = user;
        holder_.since = since;
    }
    return TResult::InUse;
}

bool TLockFile::ReadHolder()
{
    return lock_.getLockInfo(&holder_.pid, &holder_.host, &holder_.program);
}

std::optional<TLockFile::TResult> TLockFile::Held()
{
    const bool here = holder_.host.isEmpty() || holder_.host == HostName();
    struct stat st {};
    if (::stat(Path(fileName_).constData(), &st) == 0)
        holder_.user = OtherOwner(st);
    holder_.since = QFileInfo(fileName_).lastModified();
    // Left by a process of this computer that has ended, in a file this user
    // may not write (another account's): the system says whether it is free.
    if (here && holder_.pid > 0 && ::kill(static_cast<pid_t>(holder_.pid), 0) != 0 && errno == ESRCH) {
        const TLockHolder named = holder_;
        const std::optional<TResult> r = Nameless();
        if (!r || *r == TResult::Locked)
            return r;
        holder_ = named;
    }
    return here ? TResult::HeldHere : TResult::HeldElsewhere;
}

std::optional<TLockFile::TResult> TLockFile::Nameless()
{
    const QByteArray path = Path(fileName_);
    struct stat ls {}, st {};
    if (::lstat(path.constData(), &ls) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(TResult::Failed);
    if (::stat(path.constData(), &st) != 0) {
        // A link to nothing holds no lock and is no one's: the link itself goes.
        if (!S_ISLNK(ls.st_mode) || errno != ENOENT)
            return TResult::Unremovable;
        return Remove(ls, true);
    }
    if (!S_ISREG(st.st_mode))
        return TResult::Unremovable;
    holder_.user = OtherOwner(st);
    holder_.since = QFileInfo(fileName_).lastModified();
    const SystemLook look = LookAt(fileName_, st);
    switch (look.seen) {
    case Seen::Held:
        holder_.pid = look.pid;
        if (look.pid > 0)
            holder_.host = HostName();
        return TResult::HeldUnnamed;
    case Seen::Unknown:
        return look.opened ? TResult::Unremovable : TResult::Unverifiable;
    case Seen::Free:
        break;
    }
    return Remove(ls, false);
}

// Removes the lock file seen as ls, once more found free, while no other
// program removes it: nullopt when it is gone and the next turn may take it.
std::optional<TLockFile::TResult> TLockFile::Remove(const struct stat& seen, bool link)
{
    // Another program starting at the same moment may be removing it: its
    // removal takes an instant, and then its lock is found at the next turn.
    QLockFile guard(fileName_ + QStringLiteral(".rmlock"));
    if (!guard.tryLock(1000))
        return std::nullopt;
    const QByteArray path = Path(fileName_);
    struct stat ls {}, st {};
    if (::lstat(path.constData(), &ls) != 0 || !SameFile(ls, seen))
        return std::nullopt;  // already replaced by another program
    if (link ? ::stat(path.constData(), &st) == 0 || errno != ENOENT
             : ::stat(path.constData(), &st) != 0 || LookAt(fileName_, st).seen != Seen::Free)
        return std::nullopt;
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return TResult::Unremovable;
    return std::nullopt;
}

TLockFile::TResult TLockFile::TakeOver()
{
    if (lock_.isLocked())
        return TResult::Locked;
    // With the file's own lock ours, the other computer's copy no longer
    // holds it: its lock goes even where its system lock cannot be taken.
    if (!lock_.removeStaleLockFile() && guardedFd_ >= 0)
        ::unlink(Path(fileName_).constData());
    return TryLock();
}

void TLockFile::Unlock()
{
    // The lock file first: a copy that then takes the file finds none.
    if (lock_.isLocked())
        lock_.unlock();
    UnlockGuarded();
}
