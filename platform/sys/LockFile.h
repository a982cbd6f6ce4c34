#pragma once
// Exclusive use of a file by one process: a lock file beside it names the
// holder (computer, process, program) and its time tells since when. A lock
// left by a process of this computer that no longer runs is taken over by
// itself; one of another computer only on request, since that computer's
// processes cannot be seen from here. A lock that names no holder at all
// (empty, garbled or unreadable) is taken over as the lock of an ended
// process.
#include <QDateTime>
#include <QLockFile>
#include <QString>

struct TLockHolder {
    QString host;
    qint64 pid = 0;
    QString program;
    QDateTime since;  // when the lock file was written
};

class TLockFile {
public:
    enum class TResult {
        Locked,         // ours now
        HeldHere,       // by a running process of this computer
        HeldElsewhere,  // by a process of another computer
        Failed,         // the lock file cannot be written (folder missing or read-only)
        Unremovable     // a lock that names no holder, which cannot be removed (a folder of its name)
    };

    // The lock file of a file: its name with ".lock" added, in the same folder.
    static QString For(const QString& file);

    explicit TLockFile(const QString& lockFileName);
    ~TLockFile();  // unlocks
    TLockFile(const TLockFile&) = delete;
    TLockFile& operator=(const TLockFile&) = delete;

    const QString& FileName() const { return fileName_; }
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
    bool RemoveNameless();

    QString fileName_;
    QLockFile lock_;
    TLockHolder holder_;
};
