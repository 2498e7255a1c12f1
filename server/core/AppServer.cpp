#include "server/core/AppServer.h"

#include <QTcpServer>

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
    return true;
}

void AppServer::listenLoop()
{
    Listener listener;
    listener.OnConnection = [this](qintptr handle) {
        std::lock_guard lock(mutex_);
        auto session = std::make_shared<Session>(*this, handle, nextSession_++);
        ++open_;
        sessions_.push_back({session, std::thread([session] { session->run(); })});
    };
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
        listener.waitForNewConnection(200);
        reap(false);
    }
    listener.close();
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
