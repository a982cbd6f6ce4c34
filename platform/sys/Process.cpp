/*
 * Wraps one QProcess per Start: each Start replaces the previous one, sends its output straight to
 * this program's own channels, and keeps no process when starting fails, so WaitFor then reports
 * the program ended and ExitCode gives -1. WaitWhilePumping alternates WaitFor with the caller's
 * pump until the program ends.
 */
#include "platform/sys/Process.h"

#include <QFileInfo>
#include <QProcess>

#include <cerrno>

TProcessRunner::TProcessRunner() = default;

TProcessRunner::~TProcessRunner()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        // Leave it running, detached from this object.
        process_->setParent(nullptr);
        // Released from the unique_ptr and deleted by the event loop once it finishes, so the
        // running child is neither killed nor leaked.
        QProcess* orphan = process_.release();
        QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
    }
}

bool TProcessRunner::Start(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    errorCode_ = 0;
    errorText_.clear();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments(arguments);
    if (!workingDir.isEmpty())
        process_->setWorkingDirectory(workingDir);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start();
    if (process_->waitForStarted(-1))
        return true;
    const QFileInfo fi(program);
    // EACCES only when the path exists but is a folder or not executable, and any working folder
    // given is a folder; otherwise ENOENT, so a missing working folder reports ENOENT even for a
    // runnable program.
    if (fi.exists() && (fi.isDir() || !fi.isExecutable()) && (workingDir.isEmpty() || QFileInfo(workingDir).isDir()))
        errorCode_ = EACCES;
    else
        errorCode_ = ENOENT;
    errorText_ = process_->errorString();
    process_.reset();
    return false;
}

bool TProcessRunner::WaitFor(int ms)
{
    if (!process_)
        return true;
    if (process_->state() == QProcess::NotRunning)
        return true;
    process_->waitForFinished(ms);
    return process_->state() == QProcess::NotRunning;
}

bool TProcessRunner::Running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

int TProcessRunner::ExitCode() const
{
    if (!process_ || process_->state() != QProcess::NotRunning || process_->exitStatus() != QProcess::NormalExit)
        return -1;
    return process_->exitCode();
}

qint64 TProcessRunner::ProcessId() const
{
    return process_ ? process_->processId() : 0;
}

int WaitWhilePumping(TProcessRunner& runner, int firstWaitMs, int pollMs, const std::function<void()>& pump)
{
    bool ended = runner.WaitFor(firstWaitMs);
    while (!ended) {
        if (pump)
            pump();
        ended = runner.WaitFor(pollMs);
    }
    if (pump)
        pump();
    return runner.ExitCode();
}
