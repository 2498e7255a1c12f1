#pragma once
// The exception family the system's code raises and catches. `Exception` carries
// a message text like the platform's base exception; `EAbort` is the silent one
// that unwinds an action without any message being shown.
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.constData(); }
    QString Message;

private:
    QByteArray utf8_;
};

// Conversion of a text into a number or date failed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Arithmetic that the platform would have trapped (division by zero, overflow).
class EMathError : public Exception {
public:
    using Exception::Exception;
};

// Dataset and field errors.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Silent exception: stops the current action; nothing is shown to the user.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }
