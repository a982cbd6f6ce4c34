#include "platform/sys/LockFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

QString TLockFile::For(const QString& file)
{
    return file + QStringLiteral(".lock");
}

QString TLockFile::HostName()
{
    return QSysInfo::machineHostName();
}

TLockFile::TLockFile(const QString& lockFileName) : fileName_(lockFileName), lock_(lockFileName)
{
    // A program stays connected for hours: a lock is never stale by its age,
    // only when its process is gone.
    lock_.setStaleLockTime(0);
}

TLockFile::~TLockFile()
{
    Unlock();
}

TLockFile::TResult TLockFile::TryLock()
{
    if (lock_.isLocked())
        return TResult::Locked;
    holder_ = {};
    // A lock of a process of this computer that has ended is removed by tryLock.
    if (lock_.tryLock(0))
        return TResult::Locked;
    if (lock_.error() != QLockFile::LockFailedError)
        return TResult::Failed;
    if (!lock_.getLockInfo(&holder_.pid, &holder_.host, &holder_.program)) {
        // Taken or released between the two looks: once more.
        if (lock_.tryLock(0))
            return TResult::Locked;
        if (!lock_.getLockInfo(&holder_.pid, &holder_.host, &holder_.program)) {
            // A lock that names no holder was left by a program stopped between
            // creating it and writing its name (a power cut), or is no lock at
            // all: it keeps no one out. A running program holds the system's
            // lock on its file from before it writes until it ends, so its
            // lock is never removed here.
            holder_ = {};
            if (RemoveNameless() && lock_.tryLock(0))
                return TResult::Locked;
            if (!lock_.getLockInfo(&holder_.pid, &holder_.host, &holder_.program)) {
                holder_ = {};
                return TResult::Unremovable;
            }
        }
    }
    holder_.since = QFileInfo(fileName_).lastModified();
    return holder_.host.isEmpty() || holder_.host == HostName() ? TResult::HeldHere : TResult::HeldElsewhere;
}

TLockFile::TResult TLockFile::TakeOver()
{
    if (lock_.isLocked())
        return TResult::Locked;
    lock_.removeStaleLockFile();
    return TryLock();
}

bool TLockFile::RemoveNameless()
{
    if (lock_.removeStaleLockFile())
        return true;
    // A file we may not even open for writing cannot be locked by us either,
    // but its folder may still let us remove it.
    QFile f(fileName_);
    return QFileInfo(fileName_).isFile() && !f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly) &&
           QFile::remove(fileName_);
}

void TLockFile::Unlock()
{
    if (lock_.isLocked())
        lock_.unlock();
}
