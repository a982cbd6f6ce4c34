#pragma once
// The exception hierarchy that carries every error of the program. No exception
// crosses Qt's event loop: the application's event boundary catches and shows it.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : msg_(std::move(message)), utf8_(msg_.toStdString()) {}
    const QString& Message() const noexcept { return msg_; }
    void SetMessage(const QString& m) { msg_ = m; utf8_ = m.toStdString(); }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString msg_;
    std::string utf8_;
};

// Silent exception: unwinds an operation without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    explicit EAbort(QString m) : Exception(std::move(m)) {}
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A value outside the range a control accepts.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// Carries the SQLite result code (0 when the error is not the engine's).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString m, int code = 0) : Exception(std::move(m)), code_(code) {}
    int Code() const noexcept { return code_; }

private:
    int code_;
};

class EExtGridError : public Exception {
public:
    using Exception::Exception;
};

// Silently aborts the current operation (the old framework's Abort).
[[noreturn]] inline void Abort() { throw EAbort(); }
