#include "server/core/AppServer.h"

#include <QCborMap>
#include <QHostAddress>
#include <QTcpServer>
#include <QTextStream>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/net/FrameChannel.h"
#include "platform/net/WireMessage.h"

#include "server/core/RedirecionaServer.h"
#include "server/core/Session.h"

namespace server {

namespace {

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
    : config_(std::move(config)), classes_(std::move(classes))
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
    listener.OnConnection = [this](qintptr handle) {
        std::lock_guard lock(mutex_);
        if (open_ >= config_.maxSessions) {
            refuse(handle, QStringLiteral("O servidor de aplicação atingiu o limite de %1 sessões simultâneas; tente novamente "
                                          "mais tarde.")
                               .arg(config_.maxSessions));
            return;
        }
        auto session = std::make_shared<Session>(*this, handle, nextSession_++);
        ++open_;
        sessions_.push_back({session, std::thread([session] { session->run(); })});
    };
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
        reap(false);
        drainRefused(false);
    }
    listener.close();
    drainRefused(true);
}

void AppServer::reap(bool all)
{
    std::list<Running> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (all || it->session.use_count() == 1) {
                done.splice(done.end(), sessions_, it++);
            } else {
                ++it;
            }
        }
    }
    for (Running& r : done)
        if (r.thread.joinable())
            r.thread.join();
}

void AppServer::refuse(qintptr handle, const QString& text)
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
    log(QStringLiteral("Conexão recusada: limite de %1 sessões simultâneas atingido.").arg(config_.maxSessions));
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

void AppServer::sessionEnded()
{
    {
        std::lock_guard lock(mutex_);
        --open_;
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
    {
        std::lock_guard lock(mutex_);
        for (Running& r : sessions_)
            r.session->interrupt();
    }
    reap(true);
}

int AppServer::sessionCount() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

void AppServer::waitForSessionCount(int count)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_ <= count; });
}

}  // namespace server
