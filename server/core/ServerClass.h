#pragma once
// Server classes: what a session dispatches "Class.Method" calls to. Each class
// is created once per session, on its first call. The dispatch of a class (its
// argument checks and positions) is generated from the class's method table
// into a stub class (stubs/<Class>Stub.h); the implementation derives from the
// stub and overrides the members it serves. Members it does not override answer
// "not available on this server".
#include <QCborArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>

#include "platform/data/Exceptions.h"

namespace server {

class Session;

// An error the client receives as the call's answer (its text reaches the
// caller's exception unchanged).
class EServerError : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void notAvailable(const QString& classAndMethod);

// What a method may do besides computing its answer: call the client back, and
// reach its session.
class CallContext {
public:
    virtual ~CallContext() = default;
    // Runs the client's callback number `number` with `arg` and waits for its
    // answer (the client runs it while it waits for this call). Raises
    // EServerError when the client answers with an error or has gone.
    virtual QJsonValue invokeCallback(int number, const QJsonValue& arg) = 0;
    virtual Session& session() = 0;
};

// A callback argument as the server sees it.
class CallbackRef {
public:
    CallbackRef(CallContext* ctx, int number) : ctx_(ctx), number_(number) {}
    bool IsNull() const { return number_ < 0; }
    QJsonValue Execute(const QJsonValue& arg) const;

private:
    CallContext* ctx_;
    int number_;
};

class ServerClass {
public:
    explicit ServerClass(Session& session) : session_(session) {}
    virtual ~ServerClass() = default;

    // Runs `method` with the values by position; answers every position (var
    // and out values, then the result). Raises EServerError (or any Exception)
    // for the client.
    virtual QCborArray dispatch(const QString& method, const QCborArray& args, CallContext& ctx) = 0;

    Session& session() const { return session_; }

private:
    Session& session_;
};

using ServerClassFactory = std::function<std::unique_ptr<ServerClass>(Session&)>;

// The classes a server offers, by name.
class ServerClassRegistry {
public:
    void add(const QString& className, ServerClassFactory factory) { factories_.insert(className, std::move(factory)); }
    bool contains(const QString& className) const { return factories_.contains(className); }
    std::unique_ptr<ServerClass> create(const QString& className, Session& session) const;
    QStringList names() const { return factories_.keys(); }

private:
    QHash<QString, ServerClassFactory> factories_;
};

}  // namespace server
