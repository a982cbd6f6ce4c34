#pragma once
// Running another program: start it with an argument list in a working folder,
// then wait for it in steps of the caller's choosing (letting events run in
// between keeps the windows painted), and read its exit code.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;

class TProcessRunner {
public:
    TProcessRunner();
    // A program still running is left to run on (it is not killed).
    ~TProcessRunner();
    TProcessRunner(const TProcessRunner&) = delete;
    TProcessRunner& operator=(const TProcessRunner&) = delete;

    // False when the program could not be started; ErrorCode() then holds the
    // system's error number (errno: 2 missing, 13 not permitted) and ErrorText() why.
    bool Start(const QString& program, const QStringList& arguments, const QString& workingDir);
    // Waits up to ms milliseconds; true once the program has ended.
    bool WaitFor(int ms);
    bool Running() const;
    // The program's exit code; -1 when it crashed or was killed, or has not ended.
    int ExitCode() const;
    int ErrorCode() const { return errorCode_; }
    const QString& ErrorText() const { return errorText_; }
    qint64 ProcessId() const;

private:
    std::unique_ptr<QProcess> process_;
    int errorCode_ = 0;
    QString errorText_;
};

// Waits firstWaitMs, then, while the program runs, calls pump and waits pollMs more;
// calls pump once more at the end. Returns the exit code (see ExitCode).
int WaitWhilePumping(TProcessRunner& runner, int firstWaitMs, int pollMs, const std::function<void()>& pump);
