#include "server/core/AppServer.h"

#include <QCborMap>
#include <QHostAddress>
#include <QTcpServer>
#include <QTextStream>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/FrameChannel.h"
#include "platform/net/Memory.h"
#include "platform/net/WireMessage.h"

#include "server/core/RedirecionaServer.h"
#include "server/core/Session.h"

namespace server {

namespace {

// The peer's address without the port; an IPv4 address reached over IPv6 as IPv4.
QString peerAddress(int fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return QStringLiteral("?");
    QHostAddress a(reinterpret_cast<sockaddr*>(&ss));
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : a.toString();
}

// Hands each accepted connection's descriptor to a session instead of making a
// socket on the listener's thread.
class Listener : public QTcpServer {
public:
    std::function<void(qintptr)> OnConnection;

protected:
    void incomingConnection(qintptr handle) override { OnConnection(handle); }
};

}  // namespace

AppServer::AppServer(ServerConfig config, ServerClassRegistry classes)
    : config_(std::move(config)),
      classes_(std::move(classes)),
      budget_(config_.messageBudgetBytes, config_.clock, [this] { return stopping_.load(); })
{
}

AppServer::~AppServer()
{
    stop();
}

bool AppServer::start(QString* error)
{
    stopping_ = false;
    startDone_ = false;
    listener_ = std::thread([this] { listenLoop(); });
    std::unique_lock lock(startMutex_);
    started_.wait(lock, [this] { return startDone_; });
    if (!startError_.isEmpty()) {
        lock.unlock();
        listener_.join();
        if (error)
            *error = startError_;
        return false;
    }
    if (config_.redirect)
        config_.redirect->startProbing();
    return true;
}

void AppServer::listenLoop()
{
    Listener listener;
    listener.OnConnection = [this](qintptr handle) { accept(handle); };
    listener.setListenBacklogSize(kListenBacklog);
    const bool ok = listener.listen(config_.address, config_.port);
    {
        std::lock_guard lock(startMutex_);
        if (ok)
            port_ = listener.serverPort();
        else
            startError_ = QStringLiteral("Não foi possível escutar na porta %1: %2").arg(config_.port).arg(listener.errorString());
        startDone_ = true;
    }
    started_.notify_all();
    if (!ok)
        return;
    while (!stopping_) {
        listener.waitForNewConnection(refused_.empty() ? 200 : 20);
        joinFinished();
        drainRefused(false);
        returnEndedSessionsMemory();
    }
    listener.close();
    drainRefused(true);
}

void AppServer::accept(qintptr handle)
{
    // The listener takes every connection waiting in the backlog in one go, so
    // finished sessions are joined here, before each new thread, not only when
    // the backlog runs dry.
    joinFinished();
    const QString peer = peerAddress(int(handle));
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        if (open_ >= config_.maxSessions) {
            refuse(handle,
                   QStringLiteral("O servidor de aplicação atingiu o limite de %1 sessões simultâneas; tente novamente "
                                  "mais tarde.")
                       .arg(config_.maxSessions),
                   QStringLiteral("Conexão recusada: limite de %1 sessões simultâneas atingido.").arg(config_.maxSessions));
            return;
        }
        int& pending = pending_[peer];
        if (pending >= config_.maxPendingPerAddress) {
            refuse(handle,
                   QStringLiteral("Conexões demais do endereço %1 sem login (limite de %2); tente novamente mais tarde.")
                       .arg(peer)
                       .arg(config_.maxPendingPerAddress),
                   QStringLiteral("Conexão recusada: o endereço %1 já tem %2 conexões sem login.").arg(peer).arg(pending));
            return;
        }
        ++pending;
        ++open_;
        session = std::make_shared<Session>(*this, handle, nextSession_++, peer);
    }
    try {
        auto body = [session] { session->run(); };
        std::thread thread = config_.startThread ? config_.startThread(body) : std::thread(body);
        std::lock_guard lock(mutex_);
        sessions_.emplace(session->id(), Running{session, std::move(thread)});
    } catch (const std::exception& e) {
        // No thread (the process is at its thread or map limit): this one
        // connection is refused, the server and its sessions go on.
        {
            std::lock_guard lock(mutex_);
            --open_;
            if (--pending_[peer] <= 0)
                pending_.remove(peer);
        }
        refuse(handle, QStringLiteral("O servidor de aplicação não pôde atender a conexão agora; tente novamente mais tarde."),
               QStringLiteral("Conexão recusada: não foi possível criar a linha de execução da sessão (%1).")
                   .arg(QString::fromLocal8Bit(e.what())));
        changed_.notify_all();
    }
}

void AppServer::joinFinished()
{
    std::vector<std::thread> done;
    {
        std::lock_guard lock(mutex_);
        for (const qint64 id : finished_) {
            const auto it = sessions_.find(id);
            if (it == sessions_.end())
                continue;
            done.push_back(std::move(it->second.thread));
            sessions_.erase(it);
        }
        finished_.clear();
    }
    for (std::thread& t : done)
        if (t.joinable())
            t.join();
    returnMemoryDue_ = returnMemoryDue_ || !done.empty();
}

void AppServer::returnEndedSessionsMemory()
{
    // A session's database connection caches up to 2 MB of pages and its
    // thread has a heap of its own: freed when it ends, that memory stays
    // with the process (it keeps freed memory for the next messages): a
    // morning of 300 sessions left 300 MB behind. Given back once a second at
    // most, so a stream of short connections costs little; what the running
    // sessions have freed goes too, and comes back on their next messages.
    const qint64 now = ServerClock{}.now();
    if (!returnMemoryDue_ || now - memoryReturnedMs_ < kReturnMemoryEveryMs)
        return;
    returnMemoryDue_ = false;
    memoryReturnedMs_ = now;
    net::returnFreedMemory();
}

void AppServer::loggedIn(const QString& peer)
{
    std::lock_guard lock(mutex_);
    if (--pending_[peer] <= 0)
        pending_.remove(peer);
}

void AppServer::refuse(qintptr handle, const QString& text, const QString& logLine)
{
    // One small unfiltered error frame (the peer's filters are not known yet),
    // written without waiting, then the connection closes.
    const QByteArray frame = net::makeFrame(net::msg::error(text).toCborValue().toCbor(), 0);
    const int fd = int(handle);
    [[maybe_unused]] const ssize_t w = ::send(fd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    if (refused_.size() >= kMaxRefused) {
        ::close(fd);
    } else {
        refused_.push_back({fd, ServerClock{}.now() + kRefusedLingerMs});
    }
    log(logLine);
}

void AppServer::drainRefused(bool all)
{
    const qint64 now = ServerClock{}.now();
    for (auto it = refused_.begin(); it != refused_.end();) {
        char sink[4096];
        ssize_t r;
        while ((r = ::recv(it->fd, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
        }
        const bool open = r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        if (all || !open || now >= it->untilMs) {
            ::close(it->fd);
            it = refused_.erase(it);
        } else {
            ++it;
        }
    }
}

void AppServer::log(const QString& line) const
{
    if (config_.log) {
        config_.log(line);
        return;
    }
    static std::mutex m;
    std::lock_guard lock(m);
    QTextStream(stderr) << "appserver: " << line << "\n" << Qt::flush;
}

void AppServer::sessionEnded(qint64 id, const QString& peer, bool pending)
{
    {
        std::lock_guard lock(mutex_);
        --open_;
        if (pending && --pending_[peer] <= 0)
            pending_.remove(peer);
        finished_.push_back(id);
    }
    changed_.notify_all();
}

void AppServer::stop()
{
    if (!listener_.joinable())
        return;
    stopping_ = true;
    if (config_.redirect)
        config_.redirect->stopProbing();
    listener_.join();
    std::vector<std::thread> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, r] : sessions_) {
            r.session->interrupt();
            all.push_back(std::move(r.thread));
        }
        sessions_.clear();
        finished_.clear();
    }
    for (std::thread& t : all)
        if (t.joinable())
            t.join();
}

int AppServer::sessionCount() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

int AppServer::threadCount() const
{
    std::lock_guard lock(mutex_);
    return int(sessions_.size());
}

void AppServer::waitForSessionCount(int count)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_ <= count; });
}

bool AppServer::waitForSessionCount(int count, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return open_ <= count; });
}

void MessageBudget::take(qint64 bytes)
{
    // The wait is counted in the slices asked for, so a test clock that does
    // not move still ends it.
    for (qint64 waited = 0;; waited += 50) {
        {
            std::lock_guard lock(mutex_);
            if (used_ + bytes <= capacity_) {
                used_ += bytes;
                return;
            }
        }
        if (bytes > capacity_ || waited >= kBudgetWaitMs || stopping_())
            throw net::ETransportError(
                QStringLiteral("Mensagem recusada: o servidor de aplicação não tem memória livre para ela agora (%1 MB); "
                               "tente novamente mais tarde.")
                    .arg((bytes + (1 << 20) - 1) >> 20));
        clock_.wait(50, [this, bytes] {
            std::lock_guard lock(mutex_);
            return stopping_() || used_ + bytes <= capacity_;
        });
    }
}

void MessageBudget::give(qint64 bytes)
{
    std::lock_guard lock(mutex_);
    used_ -= bytes;
}

qint64 MessageBudget::inUse() const
{
    std::lock_guard lock(mutex_);
    return used_;
}

}  // namespace server
