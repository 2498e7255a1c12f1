#pragma once
// The client end of the protocol: a connection to the application server, the
// commands that run server methods on it, their positional parameters, and the
// callbacks the server may run while a method is in progress.
//
// A call is synchronous: the calling thread writes the call and then reads its
// own socket until the answer arrives. Callback requests that arrive meanwhile
// are run on that same thread and answered; nothing else is dispatched (no
// general event loop runs, so the user cannot start another action).
#include <QCborArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

#include "platform/data/Exceptions.h"
#include "platform/data/FailureTexts.h"
#include "platform/net/WireValue.h"

class QTcpSocket;

namespace net {
class FrameChannel;

// The connection parameters in the order they are sent.
using ConnectionParams = QList<QPair<QString, QString>>;
}  // namespace net

// An error the server raised in a method: the message is the server's text.
class EServerMethodError : public Exception {
public:
    using Exception::Exception;
};

// The server refused the connection for now (its limits are taken): trying
// again a little later may succeed.
class EServerBusy : public EServerMethodError {
public:
    using EServerMethodError::EServerMethodError;
};

// A transport failure: the connection is closed afterwards. Its kind says
// whether the call left (and so whether the server may have done it); its text
// is the failure table's sentence for that kind, or, for a connection that
// could not be opened, the reason it could not.
class ECommunicationError : public Exception {
public:
    explicit ECommunicationError(data::ServerCallFailure kind)
        : Exception(data::serverCallMessage(kind)), kind_(kind)
    {
    }
    ECommunicationError(data::ServerCallFailure kind, const QString& text) : Exception(text), kind_(kind) {}
    data::ServerCallFailure Kind() const { return kind_; }

private:
    data::ServerCallFailure kind_;
};

// A client object the server may call while a method runs (a JSON value in, a
// JSON value out). Runs on the thread that made the call.
class TDBXCallback {
public:
    virtual ~TDBXCallback() = default;
    virtual QJsonValue Execute(const QJsonValue& arg) = 0;
};

class TDBXConnection {
public:
    TDBXConnection();
    ~TDBXConnection();
    TDBXConnection(const TDBXConnection&) = delete;
    TDBXConnection& operator=(const TDBXConnection&) = delete;

    // Opens the TCP connection and sends the connection parameters. Recognised:
    // HostName, Port, ConnectTimeout, CommunicationTimeout (ms), Filters,
    // DSAuthenticationUser, DSAuthenticationPassword; every parameter goes to
    // the server (the filter key stays here). Raises on failure.
    void Open(const net::ConnectionParams& params);
    void Close();
    bool IsOpen() const;
    qint64 SessionId() const { return sessionId_; }

    std::unique_ptr<class TDBXCommand> CreateCommand();

    // Runs one server method: `args` by position, `callbacks` by the number
    // their callback values carry. Answers every position the server sent.
    QCborArray Call(const QString& method, const QCborArray& args, const QHash<int, TDBXCallback*>& callbacks = {});

    // Commands prepared on this connection so far (each member prepares once).
    int PreparedCount() const { return prepared_; }
    void NotePrepared() { ++prepared_; }

private:
    [[noreturn]] void Fail(data::ServerCallFailure kind);
    [[noreturn]] void Fail(data::ServerCallFailure kind, const QString& text);

    std::unique_ptr<QTcpSocket> socket_;
    std::unique_ptr<net::FrameChannel> channel_;
    qint64 sessionId_ = 0;
    qint64 nextId_ = 1;
    int communicationTimeout_ = -1;
    int prepared_ = 0;
    bool inCall_ = false;
    bool pc1_ = false;
};

// One positional parameter of a command: written before the call, read after.
class TDBXParameter {
public:
    void SetWideString(const QString& v) { Set(net::wireString(v)); }
    void SetAnsiString(const QString& v) { Set(net::wireString(v)); }
    void SetInt32(int v) { Set(net::wireInteger(v)); }
    void SetBoolean(bool v) { Set(net::wireBoolean(v)); }
    void SetDouble(double v) { Set(net::wireDouble(v)); }
    void SetTimeStamp(TDateTime v) { Set(net::wireDateTime(v)); }
    void SetVariant(const QVariant& v) { Set(net::wireVariant(v)); }
    void SetDBXReader(const net::DataSetReader* v) { Set(net::wireReader(v)); }
    void SetStreamValue(const std::optional<QByteArray>& v) { Set(net::wireStreamValue(v)); }
    void SetStream(const QByteArray& v) { Set(net::wireStream(v)); }
    void SetCallbackValue(TDBXCallback* cb);
    void SetJSONValue(const QJsonValue& v) { Set(net::wireJson(v)); }
    void SetNull() { Set(QCborValue(QCborValue::Null)); }

    QString GetWideString() const { return net::readString(Value(), Where()); }
    int GetInt32() const { return net::readInteger(Value(), Where()); }
    bool GetBoolean() const { return net::readBoolean(Value(), Where()); }
    double GetDouble() const { return net::readDouble(Value(), Where()); }
    TDateTime GetTimeStamp() const { return net::readDateTime(Value(), Where()); }
    QVariant GetVariant() const { return net::readVariant(Value(), Where()); }
    std::optional<QByteArray> GetStreamValue() const { return net::readStreamValue(Value(), Where()); }
    QByteArray GetStream() const { return net::readStream(Value(), Where()); }
    QJsonValue GetJSONValue() const { return net::readJson(Value(), Where()); }

    const QCborValue& Value() const;
    TDBXCallback* Callback() const { return callback_; }

private:
    friend class TDBXCommand;
    void Set(const QCborValue& v)
    {
        value_ = v;
        callback_ = nullptr;
        answered_ = false;
    }
    QString Where() const;

    QCborValue value_{QCborValue::Null};
    TDBXCallback* callback_ = nullptr;
    int ordinal_ = 0;
    bool answered_ = false;
    const class TDBXCommand* command_ = nullptr;
};

// A server method made ready on a connection: type "DataSnap.ServerMethod",
// text "Class.Method". Prepared once, executed as often as needed.
class TDBXCommand {
public:
    explicit TDBXCommand(TDBXConnection* connection) : connection_(connection) {}

    QString CommandType;
    QString Text;

    // Fixes the number of argument positions (the result, when there is one,
    // follows them). Raises when the text is not "Class.Method".
    void Prepare(int argumentCount);
    bool IsPrepared() const { return prepared_; }

    TDBXParameter& Parameter(int ordinal);
    int ArgumentCount() const { return argumentCount_; }

    // Sends the call and waits for its answer; afterwards the var and out
    // positions and the result position hold what the server answered.
    void ExecuteUpdate();

private:
    TDBXConnection* connection_;
    std::vector<std::unique_ptr<TDBXParameter>> params_;
    int argumentCount_ = 0;
    bool prepared_ = false;
};
