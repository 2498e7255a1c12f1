#include "server/core/Session.h"

#include <QCborMap>
#include <QHostAddress>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/data/FailureTexts.h"
#include "platform/net/FrameChannel.h"
#include "platform/net/Memory.h"
#include "platform/net/WireMessage.h"
#include "server/core/AppServer.h"
#include "server/sql/SqliteMemory.h"

namespace server {

using namespace net;

// The context of one call: callbacks go to the client on this connection.
class Session::Context : public CallContext {
public:
    Context(Session& s, qint64 callId) : s_(s), callId_(callId) {}

    QJsonValue invokeCallback(int number, const QJsonValue& arg) override
    {
        if (s_.dropped_)
            throw EServerError(QStringLiteral("A conexão com o cliente foi encerrada."));
        QCborMap m;
        m.insert(msg::kType, msg::kCallback);
        m.insert(msg::kId, callId_);
        m.insert(msg::kNumber, number);
        m.insert(msg::kValue, QCborValue::fromJsonValue(arg));
        s_.channel_->send(m);
        const auto in = s_.channel_->receive(-1, [this] { return s_.server_.stopping(); });
        const QString type = in.message.value(msg::kType).toString();
        if (in.message.value(msg::kId).toInteger(-1) != callId_)
            throw ETransportError(QStringLiteral("Resposta de callback fora de ordem."));
        if (type == msg::kCallbackAnswer)
            return in.message.value(msg::kValue).toJsonValue();
        if (type == msg::kCallbackError)
            throw EServerError(in.message.value(msg::kError).toString());
        throw ETransportError(QStringLiteral("Mensagem inesperada durante um callback: %1").arg(type));
    }

    Session& session() override { return s_; }

private:
    Session& s_;
    qint64 callId_;
};

namespace {

// The client's keep-alive: it says the client is there, not that its
// transaction is doing anything.
const QString kKeepAlive = QStringLiteral("TdmConexaoServer.VerificaAtividadeCliente");

}  // namespace

Session::Session(AppServer& server, qintptr descriptor, qint64 id, const QString& peer)
    : server_(server), descriptor_(descriptor), id_(id), fd_(int(descriptor)), peer_(peer),
      acceptedMs_(server.config().clock.now()), lastBytesMs_(acceptedMs_)
{
}

bool Session::silentFor(qint64 now, qint64 ms)
{
    if (heard_ || now - lastBytesMs_ < ms)
        return false;
    std::lock_guard lock(fdMutex_);
    if (fd_ < 0)
        return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

Session::~Session() = default;

SqlSession& Session::sql()
{
    if (!sql_) {
        const auto& factory = server_.config().sql;
        sql_ = factory ? factory() : std::make_unique<SqliteSqlSession>(QString());
        // What the audit log's triggers record of the session: the station and
        // the operating-system user the client named when it connected (else
        // the address it reported or the peer's), and the program and system
        // user that IncluiSessaoUsuario registered.
        sql_->setContext([this](const QString& nome) -> QVariant {
            const auto texto = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); };
            if (nome == u"TERMINAL") {
                QString estacao = params_.value(QStringLiteral("client_computer"));
                if (estacao.isEmpty())
                    estacao = values.value(QStringLiteral("IP")).toString();
                return texto(estacao.isEmpty() ? peer_ : estacao);
            }
            if (nome == u"OS_USER")
                return texto(params_.value(QStringLiteral("client_currentuser")));
            if (nome == u"MODULE")
                return texto(values.value(QStringLiteral("ExeName")).toString());
            if (nome == u"CLIENT_IDENTIFIER") {
                bool ok = false;
                const qint64 usuario = values.value(QStringLiteral("Usuario")).toLongLong(&ok);
                return ok ? QVariant(usuario) : QVariant();
            }
            return {};
        });
        sql_->setStatementCheck([this] { return statementStop(); }, server_.config().statementTimeoutMs);
        sql_->setHolderName(holderName());
    }
    return *sql_;
}

SqlSession& Session::sideSql()
{
    const auto& factory = server_.config().sql;
    if (!factory)
        return sql();
    if (!side_) {
        side_ = factory();
        side_->setStatementCheck([this] { return statementStop(); }, server_.config().statementTimeoutMs);
        side_->setHolderName(holderName());
    }
    return *side_;
}

QString Session::holderName() const
{
    const QVariant usuario = values.value(QStringLiteral("Usuario"));
    return usuario.isValid() ? QStringLiteral("a sessão %1 (%2, usuário %3)").arg(id_).arg(peer_, usuario.toString())
                             : QStringLiteral("a sessão %1 (%2)").arg(id_).arg(peer_);
}

QString Session::statementStop()
{
    if (server_.stopping())
        return QStringLiteral("O comando SQL foi interrompido: o servidor de aplicação está sendo encerrado.");
    // The client is synchronous: while its call runs it sends nothing, so a
    // hang-up (or a reset) is all the socket can show.
    pollfd p{fd_, POLLRDHUP, 0};
    if (fd_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
        return QStringLiteral("O comando SQL foi interrompido: o cliente desconectou.");
    return {};
}

void Session::checkIdleTransaction()
{
    const qint64 limit = server_.config().transactionIdleMs;
    if (limit <= 0 || !sql_ || !sql_->holdsWriteLock() || server_.config().clock.now() - lastWorkMs_ < limit)
        return;
    sql_->abandonTransaction(QStringLiteral("A transação desta sessão foi desfeita pelo servidor: ficou %1 s sem atividade "
                                            "retendo a gravação no banco.")
                                 .arg(limit / 1000));
    server_.log(QStringLiteral("Sessão %1 (%2): transação desfeita após %3 s sem atividade retendo a gravação no banco.")
                    .arg(id_)
                    .arg(peer_)
                    .arg(limit / 1000));
}

void Session::interrupt()
{
    std::lock_guard lock(fdMutex_);
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

bool Session::evict()
{
    if (evicted_.exchange(true))
        return false;
    interrupt();
    return true;
}

void Session::dropConnection()
{
    dropped_ = true;
    interrupt();
}

void Session::run()
{
    const int one = 1;
    ::setsockopt(int(descriptor_), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Until the connect is accepted, a peer may make this session hold only a
    // small frame; a logged-in one gets the full limits.
    const auto& t = server_.config().transport;
    channel_ = std::make_unique<FrameChannel>(
        descriptor_, MessageLimits{std::min(t.maxLoginFrameBytes, t.maxFrameBytes), t.maxMessageElements, t.maxMessageDepth});
    channel_->setBudget(&server_.messageBudget());
    channel_->setOnBytes([this] { lastBytesMs_ = server_.config().clock.now(); });
    FilterChain decode;
    decode.addPc1(server_.config().transport.filterKey.toUtf8());
    channel_->setDecodeFilters(decode);
    try {
        serve();
    } catch (const EConnectionClosed&) {
        // the client went away (or the server stops, or the session was idle): nothing to answer
        if (silent_ && channel_->bytesReceived() == 0)
            server_.log(QStringLiteral("Conexão de %1 encerrada: nada recebido em %2 s antes do login.")
                            .arg(peer_)
                            .arg(server_.config().connectTimeoutMs / 1000.0));
        else if (silent_)
            server_.log(QStringLiteral("Conexão de %1 encerrada: %2 em %3 s antes do login, sem completar a primeira mensagem.")
                            .arg(peer_, channel_->bytesReceived() == 1
                                            ? QStringLiteral("1 byte recebido")
                                            : QStringLiteral("%1 bytes recebidos").arg(channel_->bytesReceived()))
                            .arg(server_.config().connectTimeoutMs / 1000.0));
        else if (idle_ && pending_)
            server_.log(QStringLiteral("Conexão de %1 encerrada: %2 s sem atividade sem login.")
                            .arg(peer_)
                            .arg(server_.config().connectTimeoutMs / 1000.0));
        else if (idle_)
            server_.log(QStringLiteral("Sessão %1 (%2) encerrada após %3 minuto(s) sem atividade; a transação aberta foi desfeita.")
                            .arg(id_)
                            .arg(peer_)
                            .arg(server_.config().idleTimeoutMs / 60000));
    } catch (const Exception& e) {
        // A malformed frame or message: answer without filters (the client's
        // filters may be what failed) and close the connection. Before login
        // the operator sees it: a client whose filter key is not this
        // server's fails here, at its first message.
        if (pending_)
            server_.log(QStringLiteral("Conexão de %1 recusada antes do login: %2").arg(peer_, e.Message));
        else if (dynamic_cast<const net::EMessageTooLarge*>(&e))
            server_.log(QStringLiteral("Sessão %1 (%2): %3").arg(id_).arg(peer_, e.Message));
        try {
            if (!dropped_)
                channel_->sendPlain(msg::error(e.Message));
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            if (!dropped_)
                channel_->sendPlain(msg::error(QStringLiteral("Erro interno do servidor: %1").arg(QString::fromUtf8(e.what()))));
        } catch (...) {
        }
    }
    endSession();
}

void Session::serve()
{
    // A peer that sends nothing (or half a message) holds its address's slot
    // only until the deadline.
    const auto& clock = server_.config().clock;
    const qint64 limit = server_.config().connectTimeoutMs;
    const auto stopOrSilent = [this, &clock, limit] {
        silent_ = limit > 0 && clock.now() - acceptedMs_ >= limit;
        return server_.stopping() || silent_;
    };
    const auto first = channel_->receive(-1, stopOrSilent);
    heard_ = true;
    channel_->setOnBytes({});
    if (first.message.value(msg::kType).toString() != msg::kConnect)
        throw ETransportError(QStringLiteral("A primeira mensagem da conexão deve ser a de conexão."));
    const QCborValue p = first.message.value(msg::kParams);
    if (!p.isMap())
        throw ETransportError(QStringLiteral("Mensagem de conexão sem parâmetros."));
    QMap<QString, QString> all;
    const QCborMap pm = p.toMap();
    for (auto it = pm.begin(); it != pm.end(); ++it)
        all.insert(it.key().toString(), it.value().toString());

    // Answers use the filters the client declared, with this server's key.
    const QString key = server_.config().transport.filterKey;
    FilterChain reply = FilterChain::fromParam(all.value(QStringLiteral("Filters")), &key);
    if (reply.isEmpty() && first.flags != 0)
        reply = FilterChain::fromFlags(first.flags, key.toUtf8(), server_.config().transport.compressMoreThan);
    channel_->setSendFilters(reply);

    const QString user = all.value(QStringLiteral("DSAuthenticationUser"));
    const QString password = all.value(QStringLiteral("DSAuthenticationPassword"));
    all.remove(QStringLiteral("DSAuthenticationPassword"));
    params_ = all;
    if (server_.config().requireAuthentication) {
        if (!authenticate(user, password))
            return;
        // Logged in: a session, no longer counted against the address, with
        // the full limits; or refused for now when the sessions are at their bound.
        if (!server_.loggedIn(peer_)) {
            channel_->send(msg::busy(server_.sessionsFullText()));
            return;
        }
        pending_ = false;
        const auto& t = server_.config().transport;
        channel_->setLimits({t.maxFrameBytes, t.maxMessageElements, t.maxMessageDepth});
    }
    // (The redirect service takes no login: its peers keep the limits of one
    // that has not logged in, and count against their address while connected.)
    QCborMap ok;
    ok.insert(msg::kType, msg::kConnected);
    ok.insert(msg::kSession, id_);
    // Idle time counts from the last answer, stamped before it leaves (the
    // client may act on it at once).
    lastActivityMs_ = server_.config().clock.now();
    lastWorkMs_ = lastActivityMs_;
    channel_->send(ok);

    const auto stopOrIdle = [this] {
        checkIdleTransaction();
        releaseIdleMemory();
        return server_.stopping() || idleTooLong();
    };
    for (;;) {
        const auto in = channel_->receive(-1, stopOrIdle);
        memoryReleased_ = false;
        const QCborMap& m = in.message;
        if (m.value(msg::kType).toString() != msg::kCall || !m.value(msg::kId).isInteger())
            throw ETransportError(QStringLiteral("Mensagem inesperada: esperada uma chamada."));
        const qint64 id = m.value(msg::kId).toInteger();
        const QCborValue method = m.value(msg::kMethod);
        const QCborValue args = m.value(msg::kArgs);
        if (!method.isString() || !args.isArray()) {
            lastActivityMs_ = server_.config().clock.now();
            channel_->send(msg::error(QStringLiteral("Chamada malformada: método ou argumentos ausentes."), id));
            continue;
        }
        // What the database does for the call and the rows its answer is
        // built from are counted in the budget as they are made, and held
        // until the answer is out.
        SqliteMemoryScope memory(&server_.messageBudget());
        QCborArray answer;
        QString error;
        try {
            answer = call(id, method.toString(), args.toArray());
        } catch (const ETransportError&) {
            throw;  // the connection itself failed (during a callback)
        } catch (const Exception& e) {
            error = e.Message;
        } catch (const std::exception& e) {
            error = QStringLiteral("Erro interno do servidor: %1").arg(QString::fromUtf8(e.what()));
        }
        if (dropped_)
            throw EConnectionClosed(QStringLiteral("Conexão encerrada pelo servidor."));
        if (memory.refused()) {
            // The memory for messages is spent: the answer was not built, the
            // session goes on.
            answer = QCborArray();
            error = answerRefused(method.toString(), memory.refused(), memory.neverFits(), memory.refusedValues(),
                                  memory.refusedRowBytes());
        }
        lastActivityMs_ = server_.config().clock.now();
        if (method.toString() != kKeepAlive)
            lastWorkMs_ = lastActivityMs_;
        if (!error.isNull()) {
            // The client words a refusal of the database for its user; the
            // engine's own text is kept here.
            if (data::isEngineText(error))
                server_.log(QStringLiteral("Sessão %1: o banco recusou %2: %3").arg(id_).arg(method.toString(), error));
            channel_->send(msg::error(error, id));
            continue;
        }
        QCborMap a;
        a.insert(msg::kType, msg::kAnswer);
        a.insert(msg::kId, id);
        a.insert(msg::kResult, answer);
        try {
            // What a large answer used is given back to the system once it is out.
            if (channel_->send(a, memory.held()) > 0)
                server_.memoryFreed();
        } catch (const EBudgetExhausted& e) {
            // The memory for messages is spent: this call is refused, the
            // session goes on.
            a = QCborMap();
            answer = QCborArray();
            channel_->send(msg::error(answerRefused(method.toString(), e.bytes, e.never), id));
        }
    }
}

QString Session::answerRefused(const QString& method, qint64 bytes, bool never, qint64 values, qint64 rowBytes)
{
    server_.memoryFreed();
    const qint64 budgetMB = server_.config().messageBudgetBytes >> 20;
    const qint64 megabytes = net::MessageBudget::megabytesOf(bytes);
    if (never) {
        // An answer is counted at kSentFactor times its encoded size and a
        // copy for each filter of its client; it may use the whole budget.
        const qint64 largest = std::min(server_.config().transport.maxFrameBytes,
                                        server_.config().messageBudgetBytes /
                                            (net::MessageBudget::kSentFactor + channel_->sendFilterCount()));
        server_.log(QStringLiteral("Sessão %1 (%2): resposta de %3 recusada por ser grande demais: ocuparia %4 MB da memória para "
                                   "mensagens (%5 MB).")
                        .arg(id_)
                        .arg(peer_, method)
                        .arg(megabytes)
                        .arg(budgetMB));
        // Rows within the largest answer: what passes is what the database
        // holds while it builds them (a copy for each function over a large
        // value), not the answer.
        if (values > 0 && rowBytes <= largest)
            return QStringLiteral("A resposta desta chamada ocuparia %1 MB da memória para mensagens do servidor de aplicação, que tem "
                                  "%2 MB: %3 MB com os valores que o banco de dados monta para ela (cada função aplicada a um valor "
                                  "grande guarda mais uma cópia dele) e %4 MB com as suas linhas; ela nunca será aceita. Peça menos "
                                  "dados de uma vez, ou com menos funções sobre eles.")
                .arg(megabytes)
                .arg(budgetMB)
                .arg(net::MessageBudget::megabytesOf(values))
                .arg(megabytes - net::MessageBudget::megabytesOf(values));
        return QStringLiteral("A resposta desta chamada ocuparia %1 MB da memória para mensagens do servidor de aplicação, que tem "
                              "%2 MB, onde cabem respostas de até %3; ela nunca será aceita. Peça menos dados de uma vez.")
            .arg(megabytes)
            .arg(budgetMB)
            .arg(largest >= (qint64(10) << 20) ? QStringLiteral("%1 MB").arg(largest >> 20)
                                               : QStringLiteral("%1 KB").arg(largest >> 10));
    }
    server_.log(QStringLiteral("Sessão %1 (%2): resposta de %3 recusada: a memória para mensagens (%4 MB) está tomada.")
                    .arg(id_)
                    .arg(peer_, method)
                    .arg(budgetMB));
    return QStringLiteral("A resposta desta chamada ocuparia %1 MB da memória do servidor de aplicação, que não a tem livre "
                          "agora; tente novamente mais tarde ou peça menos dados de uma vez.")
        .arg(megabytes);
}

bool Session::authenticate(const QString& user, const QString& password)
{
    // A peer that keeps failing waits its turn before its attempt is even checked.
    const auto& t = server_.config().transport;
    const LoginThrottle::Result r = server_.loginThrottle().check(
        passwordAttempt(QStringLiteral("conexão"), user),
        [&] { return sameSecret(user, t.authenticationUser) && sameSecret(password, t.authenticationPassword); });
    if (r.outcome == LoginThrottle::Outcome::Accepted)
        return true;
    channel_->send(msg::error(r.outcome == LoginThrottle::Outcome::Throttled ? tooManyAttempts(r.retryAfterMs)
                                                                             : QStringLiteral("Usuário ou senha de autenticação do servidor de aplicação inválidos.")));
    return false;
}

LoginThrottle::Attempt Session::passwordAttempt(const QString& route, const QString& user)
{
    LoginThrottle::Attempt a;
    a.route = route;
    a.user = user;
    a.peer = peer_;
    a.clock = &server_.config().clock;
    a.stop = [this] { return server_.stopping(); };
    a.log = [this](const QString& line) { server_.log(line); };
    return a;
}

QString Session::tooManyAttempts(qint64 retryAfterMs)
{
    return QStringLiteral("Tentativas de senha demais deste endereço; tente novamente em %1 s.").arg((retryAfterMs + 999) / 1000);
}

void Session::releaseIdleMemory()
{
    if (memoryReleased_ || !sql_ || server_.config().clock.now() - lastActivityMs_ < kIdleMemoryMs)
        return;
    memoryReleased_ = true;
    sql_->releaseMemory();
    if (side_)
        side_->releaseMemory();
    net::returnThreadFreedMemory();
    server_.memoryFreed();
}

bool Session::idleTooLong()
{
    // A redirect-service peer holds a slot of its address while it lasts: it
    // keeps it only as long as a connection that has not logged in may.
    const qint64 limit = pending_ ? server_.config().connectTimeoutMs : server_.config().idleTimeoutMs;
    if (limit > 0 && server_.config().clock.now() - lastActivityMs_ >= limit)
        idle_ = true;
    return idle_;
}

QCborArray Session::call(qint64 id, const QString& method, const QCborArray& args)
{
    const qsizetype dot = method.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == method.size() - 1)
        notAvailable(method);
    const QString className = method.left(dot);
    std::shared_ptr<ServerClass> instance = classes_.value(className);
    if (!instance) {
        std::unique_ptr<ServerClass> created = server_.classes().create(className, *this);
        if (!created)
            notAvailable(method);
        instance = std::move(created);
        classes_.insert(className, instance);
    }
    if (sql_)
        sql_->setHolderName(holderName());
    Context ctx(*this, id);
    return instance->dispatch(method.mid(dot + 1), args, ctx);
}

void Session::endSession()
{
    // Server classes first (they may hold statements), then the transaction.
    classes_.clear();
    side_.reset();
    if (sql_) {
        try {
            if (sql_->inTransaction())
                sql_->rollback();
        } catch (...) {
        }
        sql_.reset();
    }
    {
        std::lock_guard lock(fdMutex_);
        channel_.reset();
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // What the session's thread freed on its own heap goes back to the
    // system (the listener gives back the rest once the thread is joined).
    net::returnThreadFreedMemory();
    server_.sessionEnded(id_, peer_, pending_);
}

}  // namespace server
