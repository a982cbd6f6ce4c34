#pragma once
// Exclusive use of a file by one process. The holder keeps a system lock on
// the file itself, on a descriptor it keeps open for as long as it uses the
// file: every name of the file (links, mounts, another PID namespace) meets
// it, whatever became of the lock file. Beside the file, a lock file names
// the holder (computer, process, program) and its time tells since when.
//
// While the system lock is free no running process holds the file: a lock
// file found then is taken over, unless it names another computer (whose
// processes cannot be seen from here: taken only on request) or a process
// still keeps the lock file's own system lock. Where the file cannot be
// locked (missing, or on a disk without locks), the lock file alone decides,
// as follows. A lock left by a process of this computer that no longer runs
// is taken over by itself; one of another computer only on request. A lock
// that names no holder (empty, garbled, unreadable, or a link to nothing) is
// taken over only when the system says no running process holds it: one that
// this user cannot read is another account's, unless the system shows its
// holder gone.
#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <optional>

struct stat;

struct TLockHolder {
    QString host;
    qint64 pid = 0;
    QString program;
    QDateTime since;  // when the lock file was written
    QString user;     // the account owning the lock file, when it is not this one
};

class TLockFile {
public:
    enum class TResult {
        Locked,         // ours now
        HeldHere,       // by a running process of this computer
        HeldElsewhere,  // by a process of another computer
        HeldUnnamed,    // by a running process that the lock does not name (emptied, or unreadable to this user)
        Unverifiable,   // unreadable to this user, on a disk whose holders cannot be seen from here
        Failed,         // the lock file cannot be written (folder missing or read-only)
        Unremovable,    // a lock that names no holder, which cannot be removed (a folder of its name)
        InUse           // the system lock on the file itself is another's; Holder() is what is known of it
    };

    // The lock file of a file: the name of the file itself (links resolved,
    // so every path to it meets the same lock) with ".lock" added, in the
    // folder that holds it.
    static QString For(const QString& file);

    // A lock file alone, or (given the file it guards) also the system lock
    // on that file.
    explicit TLockFile(const QString& lockFileName, const QString& guardedFile = {});
    ~TLockFile();  // unlocks
    TLockFile(const TLockFile&) = delete;
    TLockFile& operator=(const TLockFile&) = delete;

    const QString& FileName() const { return fileName_; }
    // Whether this lock holds the system lock on that file, by whatever name.
    bool Guards(const QString& file) const;
    // Whether it holds the system lock on the file it guards (also where no
    // lock file could be written).
    bool HoldsGuarded() const { return guardedFd_ >= 0; }
    bool IsLocked() const { return lock_.isLocked(); }
    // Never waits: a lock held by a running process fails at once.
    TResult TryLock();
    // The holder found by the last TryLock that failed.
    const TLockHolder& Holder() const { return holder_; }
    // Removes the lock of another computer (whose user said it is no longer
    // in use) and takes it; fails when its holder still keeps it locked.
    TResult TakeOver();
    void Unlock();

    // The name of this computer as a lock records it.
    static QString HostName();

private:
    enum class TSystem { Taken, Held, Unavailable };
    TSystem LockGuarded();
    void UnlockGuarded();
    // With the guarded file's system lock ours: the lock file of no running
    // copy is taken over.
    TResult LockFree();
    // With the guarded file's system lock another's: what names its holder.
    TResult DescribeHolder();
    bool ReadHolder();
    // Each: the result, or nothing when the lock was found gone (or removed)
    // and may be taken at the next turn.
    std::optional<TResult> Held();
    std::optional<TResult> Nameless();
    std::optional<TResult> Remove(const struct stat& seen, bool link);

    QString fileName_;
    QString guarded_;
    int guardedFd_ = -1;
    QLockFile lock_;
    TLockHolder holder_;
};
