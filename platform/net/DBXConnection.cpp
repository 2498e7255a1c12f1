#include "platform/net/DBXConnection.h"

#include <QCborMap>
#include <QTcpSocket>

#include "platform/data/FailureTexts.h"
#include "platform/net/FrameChannel.h"
#include "platform/net/NetSettings.h"
#include "platform/net/WireMessage.h"

using namespace net;

namespace {

QString ParamOf(const net::ConnectionParams& params, const QString& name)
{
    for (const auto& [k, v] : params)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

int TimeoutOf(const net::ConnectionParams& params, const QString& name, int fallback)
{
    bool ok = false;
    const int v = ParamOf(params, name).trimmed().toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

// The socket's reason in the user's terms; its own text is the system's, in
// English.
data::ConnectFailure connectFailureOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return data::ConnectFailure::Refused;
    case QAbstractSocket::HostNotFoundError:
        return data::ConnectFailure::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return data::ConnectFailure::TimedOut;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return data::ConnectFailure::Network;
    default:
        return data::ConnectFailure::Other;
    }
}

}  // namespace

TDBXConnection::TDBXConnection() = default;

TDBXConnection::~TDBXConnection()
{
    Close();
}

bool TDBXConnection::IsOpen() const
{
    return socket_ && channel_ && channel_->isOpen();
}

void TDBXConnection::Close()
{
    channel_.reset();
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    sessionId_ = 0;
}

void TDBXConnection::Fail(data::ServerCallFailure kind)
{
    Fail(kind, data::serverCallMessage(kind));
}

void TDBXConnection::Fail(data::ServerCallFailure kind, const QString& text)
{
    Close();
    throw ECommunicationError(kind, text);
}

void TDBXConnection::Open(const net::ConnectionParams& params)
{
    Close();
    const QString host = ParamOf(params, QStringLiteral("HostName"));
    bool portOk = false;
    const int port = ParamOf(params, QStringLiteral("Port")).trimmed().toInt(&portOk);
    if (host.trimmed().isEmpty() || !portOk || port <= 0 || port > 65535)
        throw ECommunicationError(data::ServerCallFailure::NotOpen,
                                  QStringLiteral("Endereço do servidor de aplicação inválido (HostName=%1, Port=%2).")
                                      .arg(host, ParamOf(params, QStringLiteral("Port"))));
    const int connectTimeout = TimeoutOf(params, QStringLiteral("ConnectTimeout"), 60000);
    communicationTimeout_ = TimeoutOf(params, QStringLiteral("CommunicationTimeout"), -1);

    const FilterChain filters = FilterChain::fromParam(ParamOf(params, QStringLiteral("Filters")));

    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(host.trimmed(), quint16(port));
    if (!socket_->waitForConnected(connectTimeout)) {
        const data::ConnectFailure reason = connectFailureOf(socket_->error());
        socket_.reset();
        throw ECommunicationError(data::ServerCallFailure::NotOpen, data::connectFailureMessage(reason, host, port));
    }
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    channel_ = std::make_unique<FrameChannel>(socket_->socketDescriptor(), transport().maxFrameBytes);
    channel_->setSendFilters(filters);
    channel_->setDecodeFilters(filters);
    pc1_ = filters.hasPc1();

    QCborMap p;
    for (const auto& [k, v] : params) {
        if (k.compare(QStringLiteral("Filters"), Qt::CaseInsensitive) == 0)
            p.insert(k, filters.paramWithoutKey());
        else
            p.insert(k, v);
    }
    QCborMap connect;
    connect.insert(msg::kType, msg::kConnect);
    connect.insert(msg::kParams, p);
    try {
        channel_->send(connect);
        const auto answer = channel_->receive(connectTimeout);
        const QString type = answer.message.value(msg::kType).toString();
        if (type == msg::kErrorType) {
            const QString text = answer.message.value(msg::kError).toString();
            const bool busy = answer.message.value(msg::kBusy).toBool();
            Close();
            if (busy)
                throw EServerBusy(text);
            throw EServerMethodError(text);
        }
        if (type != msg::kConnected)
            Fail(data::ServerCallFailure::NotOpen,
                 QStringLiteral("Resposta inesperada do servidor de aplicação ao conectar."));
        sessionId_ = answer.message.value(msg::kSession).toInteger();
    } catch (const ETransportError& e) {
        Fail(data::ServerCallFailure::NotOpen,
             QStringLiteral("Erro de comunicação com o servidor de aplicação: %1").arg(e.Message));
    }
}

std::unique_ptr<TDBXCommand> TDBXConnection::CreateCommand()
{
    return std::make_unique<TDBXCommand>(this);
}

QCborArray TDBXConnection::Call(const QString& method, const QCborArray& args, const QHash<int, TDBXCallback*>& callbacks)
{
    if (!IsOpen())
        throw ECommunicationError(data::ServerCallFailure::NotOpen);
    if (inCall_)
        throw Exception(
            QStringLiteral("Chamada a %1 durante outra chamada ao servidor na mesma conexão.").arg(method));
    inCall_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inCall_};

    const bool filtersRequired = pc1_;
    const qint64 id = nextId_++;
    QCborMap call;
    call.insert(msg::kType, msg::kCall);
    call.insert(msg::kId, id);
    call.insert(msg::kMethod, method);
    call.insert(msg::kArgs, args);
    // A server that closed the connection since the last call never sees this one.
    if (channel_->peerClosed())
        Fail(data::ServerCallFailure::Lost);
    bool sent = false;
    try {
        channel_->send(call);
        sent = true;
        for (;;) {
            const auto in = channel_->receive(communicationTimeout_);
            const QCborMap& m = in.message;
            const QString type = m.value(msg::kType).toString();
            if (filtersRequired && !(in.flags & FrameFlag::Pc1) && type != msg::kErrorType)
                Fail(data::ServerCallFailure::Communication);
            if (m.value(msg::kId).toInteger(-1) != id)
                Fail(data::ServerCallFailure::Communication);
            if (type == msg::kAnswer) {
                const QCborValue r = m.value(msg::kResult);
                if (!r.isArray())
                    Fail(data::ServerCallFailure::Communication);
                return r.toArray();
            }
            if (type == msg::kErrorType)
                throw EServerMethodError(m.value(msg::kError).toString());
            if (type != msg::kCallback)
                Fail(data::ServerCallFailure::Communication);

            // A callback request while the call waits: run it here and answer.
            QCborMap reply;
            reply.insert(msg::kId, id);
            TDBXCallback* cb = callbacks.value(int(m.value(msg::kNumber).toInteger(-1)), nullptr);
            if (!cb) {
                reply.insert(msg::kType, msg::kCallbackError);
                reply.insert(msg::kError, QStringLiteral("Callback desconhecido nesta chamada."));
            } else {
                try {
                    const QJsonValue v = cb->Execute(m.value(msg::kValue).toJsonValue());
                    reply.insert(msg::kType, msg::kCallbackAnswer);
                    reply.insert(msg::kValue, QCborValue::fromJsonValue(v));
                } catch (const Exception& e) {
                    reply.insert(msg::kType, msg::kCallbackError);
                    reply.insert(msg::kError, e.Message);
                }
            }
            channel_->send(reply);
        }
    } catch (const EConnectionClosed&) {
        Fail(sent ? data::ServerCallFailure::LostAwaitingAnswer : data::ServerCallFailure::Lost);
    } catch (const ETimeout&) {
        Fail(data::ServerCallFailure::NoAnswer);
    } catch (const ETransportError&) {
        Fail(data::ServerCallFailure::Communication);
    }
}

// ---- parameters and commands ----------------------------------------------

void TDBXParameter::SetCallbackValue(TDBXCallback* cb)
{
    Set(cb ? wireCallback(ordinal_) : QCborValue(QCborValue::Null));
    callback_ = cb;
}

const QCborValue& TDBXParameter::Value() const
{
    return value_;
}

QString TDBXParameter::Where() const
{
    return QStringLiteral("%1, posição %2").arg(command_ ? command_->Text : QString()).arg(ordinal_);
}

void TDBXCommand::Prepare(int argumentCount)
{
    const qsizetype dot = Text.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == Text.size() - 1)
        throw EDatabaseError(QStringLiteral("Texto de comando inválido: \"%1\" (esperado Classe.Método).").arg(Text));
    argumentCount_ = argumentCount;
    prepared_ = true;
    connection_->NotePrepared();
}

TDBXParameter& TDBXCommand::Parameter(int ordinal)
{
    Q_ASSERT(ordinal >= 0);
    while (int(params_.size()) <= ordinal) {
        auto p = std::make_unique<TDBXParameter>();
        p->ordinal_ = int(params_.size());
        p->command_ = this;
        params_.push_back(std::move(p));
    }
    return *params_[size_t(ordinal)];
}

void TDBXCommand::ExecuteUpdate()
{
    if (!prepared_)
        throw EDatabaseError(QStringLiteral("Comando %1 não preparado.").arg(Text));
    QCborArray args;
    QHash<int, TDBXCallback*> callbacks;
    for (int i = 0; i < argumentCount_; ++i) {
        TDBXParameter& p = Parameter(i);
        args.append(p.value_);
        if (p.callback_)
            callbacks.insert(i, p.callback_);
    }
    const QCborArray answer = connection_->Call(Text, args, callbacks);
    // The answer carries every position: var and out values and the result;
    // input positions come back null and are not read again.
    for (qsizetype i = 0; i < answer.size(); ++i) {
        TDBXParameter& p = Parameter(int(i));
        p.value_ = answer.at(i);
        p.callback_ = nullptr;
        p.answered_ = true;
    }
}
