#include "server/core/AppServer.h"

#include <QCborMap>
#include <QHostAddress>
#include <QTcpServer>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <QtEndian>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/data/FailureTexts.h"
#include "platform/net/FrameChannel.h"
#include "platform/net/Memory.h"
#include "platform/net/WireMessage.h"

#include "server/core/RedirecionaServer.h"
#include "server/core/Session.h"

namespace server {

namespace {

// The peer's address as accept gave it, without the port; an IPv4 address
// reached over IPv6 as IPv4. (Asked of the socket later, a peer that has
// reset its connection has no address any more.)
QString peerAddress(const sockaddr_storage& ss)
{
    QHostAddress a(reinterpret_cast<const sockaddr*>(&ss));
    bool v4 = false;
    const quint32 ip4 = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : a.isNull() ? QStringLiteral("?") : a.toString();
}

// Whether the peer's whole first message waits unread: a client sends its
// connect at once, so a connection with a whole frame waiting is a client's.
// Bytes alone say nothing: a peer that sends a few bytes of a header and goes
// silent would otherwise push out, one after another, every connection that
// has gone silent for a while, and be pushed out in turn as it reopens.
bool hasSpoken(qintptr handle, qint64 maxFrameBytes)
{
    int waiting = 0;
    if (::ioctl(int(handle), FIONREAD, &waiting) != 0 || waiting < net::kFrameHeaderSize)
        return false;
    uchar header[net::kFrameHeaderSize];
    if (::recv(int(handle), header, sizeof header, MSG_PEEK | MSG_DONTWAIT) != qsizetype(sizeof header))
        return false;
    const qint64 size = qFromBigEndian<quint32>(header);
    return size <= maxFrameBytes && waiting >= net::kFrameHeaderSize + size;
}

// Ends the listener's wait on its event descriptor at once (-1: no listener).
void wakeListener(int wakeFd)
{
    if (wakeFd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t w = ::write(wakeFd, &one, sizeof one);
    }
}

}  // namespace

AppServer::AppServer(ServerConfig config, ServerClassRegistry classes)
    : config_(std::move(config)),
      plan_(planDescriptors(config_.openFilesLimit > 0 ? config_.openFilesLimit : openFilesLimit(),
                            config_.redirect ? 0 : config_.maxSessions,
                            config_.maxPendingConnections, kMaxWaiting, int(kMaxRefused))),
      classes_(std::move(classes)),
      budget_(config_.messageBudgetBytes, config_.clock, [this] { return stopping_.load(); }),
      logBound_([this] { return config_.clock.now(); }, [this](const QString& line) { writeLog(line); })
{
    // (The redirect service's peers never log in: its bound on sessions is
    // never reached, and it plans none.)
    if (!config_.redirect)
        config_.maxSessions = plan_.sessions;
    config_.maxPendingConnections = plan_.pending;
}

AppServer::~AppServer()
{
    stop();
}

bool AppServer::bind(QString* error)
{
    if (listener_.joinable())
        return true;
    stopping_ = false;
    startDone_ = false;
    accepting_ = false;
    startError_.clear();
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

bool AppServer::start(QString* error)
{
    if (!bind(error))
        return false;
    {
        std::lock_guard lock(startMutex_);
        accepting_ = true;
    }
    started_.notify_all();
    if (config_.redirect)
        config_.redirect->startProbing();
    return true;
}

void AppServer::listenLoop()
{
    QTcpServer listener;
    listener.setListenBacklogSize(kListenBacklog);
    const bool ok = listener.listen(config_.address, config_.port);
    wakeFd_ = ok ? ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
    {
        std::lock_guard lock(startMutex_);
        if (ok)
            port_ = listener.serverPort();
        else
            startError_ = listener.serverError() == QAbstractSocket::AddressInUseError ? data::portTakenMessage(config_.port)
                          : listener.serverError() == QAbstractSocket::SocketAccessError
                              ? data::portRefusedMessage(config_.port)
                          : listener.serverError() == QAbstractSocket::SocketAddressNotAvailableError
                              ? QStringLiteral("O endereço %1 não é um endereço desta máquina: informe em --listen um "
                                               "endereço dela, ou nenhum para escutar em todos.")
                                    .arg(config_.address.toString())
                              : QStringLiteral("Não foi possível escutar no endereço %1, porta %2.")
                                    .arg(config_.address.toString())
                                    .arg(config_.port);
        startDone_ = true;
    }
    started_.notify_all();
    if (!ok)
        return;
    // Bound: connections wait in the backlog until start() (or stop()).
    {
        std::unique_lock lock(startMutex_);
        started_.wait(lock, [this] { return accepting_ || stopping_; });
    }
    // The listener waits for a connection or for a slot freed for a waiting one.
    // Connections are taken here, with the address accept gives (Qt's own
    // accept asks the socket, which a peer that reset has no address in).
    const int listenFd = int(listener.socketDescriptor());
    ::fcntl(listenFd, F_SETFL, ::fcntl(listenFd, F_GETFL, 0) | O_NONBLOCK);
    if (config_.dropTurnedAway)
        filter_ = std::make_unique<ListenerFilter>(listenFd);
    listenFd_ = listenFd;
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    qint64 acceptAgainMs = 0;  // the process was out of descriptors: not before this
    // Looking at every waiting and refused connection costs a system call
    // each: done when a slot frees and every kListenerRoundMs, not at each
    // connection taken, so peers that reconnect as fast as they can do not
    // make the listener go round them all each time.
    qint64 lastRoundMs = 0;
    while (!stopping_) {
        bool waiting = false;
        {
            std::lock_guard lock(mutex_);
            waiting = waiting_ > 0;
        }
        fds[0].revents = fds[1].revents = 0;
        fds[0].fd = ServerClock{}.now() < acceptAgainMs ? -1 : listenFd;
        ::poll(fds, 2, waiting || !refused_.empty() || fds[0].fd < 0 ? 20 : 200);
        const bool slotFreed = fds[1].revents & POLLIN;
        if (slotFreed) {
            quint64 count = 0;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &count, sizeof count);
        }
        joinFinished();
        const qint64 now = ServerClock{}.now();
        const bool round = slotFreed || now - lastRoundMs >= kListenerRoundMs;
        if (round)
            admitWaiting();
        if ((fds[0].revents & POLLIN) && !acceptAll(listenFd))
            acceptAgainMs = now + 100;
        if (round) {
            drainRefused(false);
            lastRoundMs = now;
            if (const QString since = turnedAwaySince(); !since.isEmpty())
                log(since);
        }
        refreshFilter();
        returnEndedSessionsMemory();
        logBound_.solta();
    }
    listenFd_ = -1;
    listener.close();
    filter_.reset();
    {
        // The server stops: connections still waiting are closed unserved.
        std::lock_guard lock(mutex_);
        for (Address& a : addresses_) {
            for (const Waiting& w : a.waiting)
                ::close(int(w.handle));
            a.waiting.clear();
        }
        waiting_ = 0;
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    drainRefused(true);
}

bool AppServer::acceptAll(int listenFd)
{
    for (;;) {
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC);
        if (fd >= 0) {
            if (filter_)
                filter_->accepted(fd);
            accept(fd, peerAddress(ss));
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM)
            return true;  // none waits (or a transient error of one connection)
        // The connections wait in the backlog until descriptors free.
        log(QStringLiteral("Conexões à espera de serem aceitas: o processo não tem descritores de arquivo livres (limite de %1).")
                .arg(openFilesLimit()));
        return false;
    }
}

void AppServer::accept(qintptr handle, const QString& peer)
{
    // The listener takes every connection waiting in the backlog in one go, so
    // finished sessions are joined here, before each new thread, not only when
    // the backlog runs dry.
    joinFinished();
    QString text, logLine, roomLog;
    bool launching = false;
    Waiting gaveWay{-1, 0};
    QString gaveWayPeer;
    qint64 awayUntil = 0;  // turned away: until when
    {
        std::lock_guard lock(mutex_);
        if (loggedIn_ >= config_.maxSessions) {
            text = sessionsFullText();
            logLine = sessionsFullLog();
        } else {
            Address& a = addresses_[peer];
            if (a.pending < config_.maxPendingPerAddress && a.waiting.empty() &&
                (pendingAll_ < config_.maxPendingConnections ||
                 (hasSpoken(handle, config_.transport.maxLoginFrameBytes) && makeRoomFor(peer, roomLog)))) {
                ++a.pending;
                ++pendingAll_;
                ++open_;
                launching = true;
            } else {
                // Every place to wait is held: the one that has waited the
                // longest without sending its first message gives way, so a
                // client, which speaks as soon as it is connected, still finds one.
                // An address that lost a place so just now takes none from another.
                const bool full = waiting_ >= plan_.waiting;
                const bool away = full && turnedAway(peer);
                if (full && !away && int(a.waiting.size()) < config_.maxWaitingPerAddress)
                    gaveWay = giveWaitingPlace(gaveWayPeer);
                if (away) {
                    awayUntil = droppedUntil_.value(peer);
                    text = tooManyWithoutLoginText();
                    logLine = turnedAwayLine(peer);
                } else if ((logLine = floodReason(peer)).isEmpty()) {
                    // Its turn comes as a slot of the address (or one of
                    // all the connections without login) frees.
                    a.waiting.push_back({handle, config_.clock.now()});
                    ++waiting_;
                    changed_.notify_all();
                } else {
                    text = waiting_ >= plan_.waiting ? tooManyWithoutLoginText()
                                                     : QStringLiteral("Conexões demais do endereço %1 sem login (limite de %2); "
                                                                      "tente novamente mais tarde.")
                                                           .arg(peer)
                                                           .arg(config_.maxPendingPerAddress);
                }
            }
        }
    }
    if (gaveWay.handle >= 0)
        refuse(gaveWay.handle, tooManyWithoutLoginText(),
               QStringLiteral("Conexão de %1 encerrada: esperava vaga sem login sem ter enviado a primeira mensagem, e as %2 vagas "
                              "de espera estão tomadas; a sua foi dada a uma conexão de %3.")
                   .arg(gaveWayPeer)
                   .arg(plan_.waiting)
                   .arg(peer));
    if (!roomLog.isEmpty())
        log(roomLog);
    if (awayUntil != 0 && filter_)
        filter_->add(peer, awayUntil);  // its next attempts end in the system
    if (!text.isEmpty())
        refuse(handle, text, logLine);
    else if (launching)
        launch(handle, peer);
}

AppServer::Waiting AppServer::giveWaitingPlace(QString& peer)
{
    auto oldest = addresses_.end();
    for (auto it = addresses_.begin(); it != addresses_.end(); ++it)
        if (!it->waiting.empty() && (oldest == addresses_.end() || it->waiting.front().sinceMs < oldest->waiting.front().sinceMs) &&
            !hasSpoken(it->waiting.front().handle, config_.transport.maxLoginFrameBytes))
            oldest = it;
    if (oldest == addresses_.end())
        return {-1, 0};
    const Waiting w = oldest->waiting.front();
    oldest->waiting.pop_front();
    --waiting_;
    peer = oldest.key();  // (an address left empty is forgotten by admitWaiting)
    droppedSilent(peer);
    return w;
}

void AppServer::droppedSilent(const QString& peer)
{
    const qint64 now = config_.clock.now();
    // Forgotten once their time is past: flooding from ever new addresses
    // keeps no more than those dropped in the last kDroppedTurnAwayMs.
    if (droppedUntil_.size() >= plan_.pending + plan_.waiting)
        droppedUntil_.removeIf([now](const auto& d) { return d.value() <= now; });
    droppedUntil_.insert(peer, now + kDroppedTurnAwayMs);
}

QString AppServer::turnedAwayLine(const QString& peer)
{
    // Such peers come back as fast as they can: a line is made for the
    // first, then one a second at most with the count since, so that turning
    // one away costs no more than its refusal.
    const qint64 now = config_.clock.now();
    lastTurnedAway_ = peer;
    if (turnedAwayLoggedMs_ != 0 && now - turnedAwayLoggedMs_ < kTurnedAwayLogMs) {
        ++turnedAwayUnlogged_;
        return {};
    }
    turnedAwayLoggedMs_ = now;
    return QStringLiteral("Conexão recusada: o endereço %1 teve há menos de %2 s uma conexão encerrada sem ter enviado a primeira "
                          "mensagem, e as %3 vagas de espera estão tomadas.")
        .arg(peer)
        .arg(kDroppedTurnAwayMs / 1000)
        .arg(plan_.waiting);
}

QString AppServer::turnedAwaySince(bool stopping)
{
    std::lock_guard lock(mutex_);
    const qint64 now = config_.clock.now();
    if (turnedAwayUnlogged_ == 0 || (!stopping && now - turnedAwayLoggedMs_ < kTurnedAwayLogMs))
        return {};
    turnedAwayLoggedMs_ = now;
    return QStringLiteral("Conexões recusadas desde a linha anterior: %1 de endereços que tiveram há menos de %2 s uma conexão "
                          "encerrada sem ter enviado a primeira mensagem (a última de %3).")
        .arg(std::exchange(turnedAwayUnlogged_, 0))
        .arg(kDroppedTurnAwayMs / 1000)
        .arg(lastTurnedAway_);
}

bool AppServer::turnedAway(const QString& peer)
{
    const auto found = droppedUntil_.constFind(peer);
    if (found == droppedUntil_.cend())
        return false;
    if (*found > config_.clock.now())
        return true;
    droppedUntil_.erase(found);
    return false;
}

void AppServer::refreshFilter()
{
    const qint64 now = ServerClock{}.now();
    if (!filter_ || now - filterRefreshedMs_ < kFilterRefreshMs)
        return;
    filterRefreshedMs_ = now;
    filter_->refresh(config_.clock.now());
    if (filter_->unavailable()) {
        filter_.reset();
        log(QStringLiteral("O sistema não aceitou o filtro de conexões na porta: as conexões dos endereços recusados por %1 s "
                           "são aceitas e recusadas uma a uma.")
                .arg(kDroppedTurnAwayMs / 1000));
    }
    {
        std::lock_guard lock(mutex_);
        droppedAddresses_ = filter_ ? filter_->size() : 0;
    }
    changed_.notify_all();
}

bool AppServer::waitForDroppedAddresses(int count, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return droppedAddresses_ == count; });
}

qint64 AppServer::listenerDrops() const
{
    const int fd = listenFd_;
    return fd < 0 ? -1 : segmentfilter::dropped(fd);
}

QString AppServer::tooManyWithoutLoginText() const
{
    return QStringLiteral("O servidor de aplicação tem conexões demais sem login (limite de %1); tente novamente mais tarde.")
        .arg(config_.maxPendingConnections);
}

bool AppServer::makeRoomFor(const QString& peer, QString& logLine)
{
    // Whatever the newcomer's address, a silent connection gives way to one
    // that has spoken: one from each of a thousand addresses (one host holds
    // many over IPv6) must not keep a client that speaks at once waiting,
    // while newcomers as silent as they are wait their turn instead of
    // pushing each other out. The address holding the most connections
    // without login gives first, its oldest silent one (sessions_ is in the
    // order of arrival), so a flood from few addresses pays before the
    // others. One that sends, however slowly, keeps its place.
    const qint64 now = config_.clock.now();
    std::shared_ptr<Session> victim;
    int most = 0;
    for (const auto& [id, r] : sessions_) {
        const auto theirs = addresses_.constFind(r.session->peer());
        if (theirs == addresses_.cend() || theirs->pending <= most || r.session->evicted() ||
            !r.session->silentFor(now, kSilentSlotMs))
            continue;
        victim = r.session;
        most = theirs->pending;
    }
    if (!victim || !victim->evict())
        return false;
    droppedSilent(victim->peer());
    logLine = QStringLiteral("Conexão de %1 encerrada: nada enviou nos últimos %2 s e as %3 vagas sem login estão tomadas; a "
                             "sua foi dada a uma conexão de %4.")
                  .arg(victim->peer())
                  .arg(kSilentSlotMs / 1000)
                  .arg(config_.maxPendingConnections)
                  .arg(peer);
    return true;
}

QString AppServer::floodReason(const QString& peer) const
{
    const auto found = addresses_.constFind(peer);
    if (found == addresses_.cend())
        return {};
    const Address& a = *found;
    if (int(a.waiting.size()) >= config_.maxWaitingPerAddress || waiting_ >= plan_.waiting)
        return QStringLiteral("Conexão recusada: o endereço %1 já tem %2 conexões sem login e %3 esperando vez.")
            .arg(peer)
            .arg(a.pending)
            .arg(a.waiting.size());
    if (a.pending < config_.maxPendingPerAddress)
        return {};
    // Every slot held by a connection that has sent nothing for a while: the
    // address is flooding, and a waiting one would only be refused after its
    // wait. One that sends, however slowly, goes at its deadline: the next
    // waits for its slot.
    const qint64 now = config_.clock.now();
    int silent = 0;
    for (const auto& [id, r] : sessions_)
        if (r.session->peer() == peer && r.session->silentFor(now, kSilentSlotMs))
            ++silent;
    if (silent < a.pending)
        return {};
    return QStringLiteral("Conexão recusada: o endereço %1 ocupa as %2 vagas sem login com conexões que nada enviaram nos "
                          "últimos %3 s.")
        .arg(peer)
        .arg(a.pending)
        .arg(kSilentSlotMs / 1000);
}

void AppServer::admitWaiting()
{
    struct Turn {
        qintptr handle;
        QString peer;
        bool admitted;
        bool addressFull;  // refused for its address's cap, not for all the connections without login
    };
    std::vector<Turn> turns;
    QStringList roomLogs;
    {
        std::lock_guard lock(mutex_);
        if (waiting_ == 0)
            return;
        const qint64 now = config_.clock.now();
        for (auto it = addresses_.begin(); it != addresses_.end();) {
            Address& a = it.value();
            while (!a.waiting.empty()) {
                const Waiting w = a.waiting.front();
                const bool addressFull = a.pending >= config_.maxPendingPerAddress;
                QString roomLog;
                const bool admitted =
                    !addressFull && loggedIn_ < config_.maxSessions &&
                    (pendingAll_ < config_.maxPendingConnections ||
                     (hasSpoken(w.handle, config_.transport.maxLoginFrameBytes) && makeRoomFor(it.key(), roomLog)));
                if (!roomLog.isEmpty())
                    roomLogs << roomLog;
                if (!admitted && now - w.sinceMs < config_.pendingWaitMs)
                    break;
                a.waiting.pop_front();
                --waiting_;
                if (admitted) {
                    ++a.pending;
                    ++pendingAll_;
                    ++open_;
                }
                turns.push_back({w.handle, it.key(), admitted, addressFull});
            }
            if (a.pending == 0 && a.waiting.empty())
                it = addresses_.erase(it);
            else
                ++it;
        }
    }
    if (!turns.empty())
        changed_.notify_all();
    for (const QString& line : roomLogs)
        log(line);
    for (const Turn& t : turns) {
        if (t.admitted)
            launch(t.handle, t.peer);
        else
            refuse(t.handle,
                   t.addressFull ? QStringLiteral("Conexões demais do endereço %1 sem login (limite de %2); tente novamente mais tarde.")
                                       .arg(t.peer)
                                       .arg(config_.maxPendingPerAddress)
                                 : tooManyWithoutLoginText(),
                   QStringLiteral("Conexão recusada: o endereço %1 esperou %2 s por uma vaga sem login.")
                       .arg(t.peer)
                       .arg(config_.pendingWaitMs / 1000));
    }
}

void AppServer::launch(qintptr handle, const QString& peer)
{
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(mutex_);
        session = std::make_shared<Session>(*this, handle, nextSession_++, peer);
    }
    try {
        auto body = [session] { session->run(); };
        std::thread thread = config_.startThread ? config_.startThread(body) : std::thread(body);
        {
            std::lock_guard lock(mutex_);
            sessions_.emplace(session->id(), Running{session, std::move(thread)});
        }
        changed_.notify_all();
    } catch (const std::exception& e) {
        // No thread (the process is at its thread or map limit): this one
        // connection is refused, the server and its sessions go on.
        {
            std::lock_guard lock(mutex_);
            --open_;
            slotFreed(peer);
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
    if (!done.empty())
        returnMemoryDue_ = true;
}

void AppServer::returnEndedSessionsMemory()
{
    // A session's database connections cache pages and its thread has a
    // heap of its own: freed when it ends or goes idle, that memory stays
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

bool AppServer::loggedIn(const QString& peer)
{
    {
        std::lock_guard lock(mutex_);
        if (loggedIn_ < config_.maxSessions) {
            ++loggedIn_;
            slotFreed(peer);
            changed_.notify_all();
            return true;
        }
    }
    log(sessionsFullLog());
    return false;
}

QString AppServer::sessionsFullText() const
{
    return QStringLiteral("O servidor de aplicação atingiu o limite de %1 sessões simultâneas; tente novamente mais tarde.")
        .arg(config_.maxSessions);
}

QString AppServer::sessionsFullLog() const
{
    return QStringLiteral("Conexão recusada: limite de %1 sessões simultâneas atingido.").arg(config_.maxSessions);
}

void AppServer::slotFreed(const QString& peer)
{
    --pendingAll_;
    const auto it = addresses_.find(peer);
    if (it != addresses_.end()) {
        --it->pending;
        if (it->pending <= 0 && it->waiting.empty())
            addresses_.erase(it);
    }
    // A connection waits for this address's slot, or for one of all.
    if (waiting_ > 0)
        wakeListener(wakeFd_);
}

void AppServer::refuse(qintptr handle, const QString& text, const QString& logLine)
{
    if (!logLine.isEmpty())
        log(logLine);  // before the peer can read why
    // One small unfiltered error frame (the peer's filters are not known yet),
    // written without waiting, then the connection closes. Every refusal here
    // is for now: the client may try again.
    const QByteArray frame = net::makeFrame(net::msg::busy(text).toCborValue().toCbor(), 0);
    const int fd = int(handle);
    [[maybe_unused]] const ssize_t w = ::send(fd, frame.constData(), size_t(frame.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    if (refused_.size() >= size_t(plan_.refused)) {
        ::close(fd);
    } else {
        refused_.push_back({fd, ServerClock{}.now() + kRefusedLingerMs});
    }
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
    if (config_.logEveryLine)
        writeLog(line);
    else
        logBound_.anota(line);
}

void AppServer::writeLog(const QString& line) const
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
        if (pending)
            slotFreed(peer);
        else
            --loggedIn_;
        finished_.push_back(id);
    }
    changed_.notify_all();
}

void AppServer::stop()
{
    if (!listener_.joinable())
        return;
    {
        // Wakes a listener bound and not yet accepting.
        std::lock_guard lock(startMutex_);
        stopping_ = true;
    }
    started_.notify_all();
    {
        // The listener sees the stop now, not at the end of its poll (a fifth of a second).
        std::lock_guard lock(mutex_);
        wakeListener(wakeFd_);
    }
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
    if (const QString since = turnedAwaySince(true); !since.isEmpty())
        log(since);
    logBound_.solta(true);  // the counts of lines left out are not lost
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

int AppServer::waitingCount() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

bool AppServer::waitForPendingCount(int count, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pendingAll_ == count; });
}

bool AppServer::waitForWaitingCount(int count, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiting_ == count; });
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

void MessageBudget::takeWithin(qint64 bytes, qint64 held)
{
    const qint64 whole = held + bytes;
    const qint64 limit = limitFor(whole);
    const auto refused = [&](bool never) {
        const qint64 megabytes = megabytesOf(whole);
        return net::EBudgetExhausted(
            never ? QStringLiteral("Mensagem recusada por ser grande demais: ocuparia %1 MB da memória para mensagens do servidor, "
                                   "que tem %2 MB; ela nunca será aceita. Envie menos dados de uma vez.")
                        .arg(megabytes)
                        .arg(capacity_ >> 20)
                  : QStringLiteral("Mensagem recusada: o servidor de aplicação não tem memória livre para ela agora (%1 MB); "
                                   "tente novamente mais tarde.")
                        .arg(megabytes),
            whole, never);
    };
    // No wait makes room for a share that passes its limit with nothing else in use.
    if (whole > limit)
        throw refused(true);
    // The wait is counted in the slices asked for, so a test clock that does
    // not move still ends it.
    for (qint64 waited = 0;; waited += 50) {
        {
            std::lock_guard lock(mutex_);
            if (used_ + bytes <= limit) {
                used_ += bytes;
                changed_.notify_all();
                return;
            }
        }
        if (waited >= kBudgetWaitMs || stopping_())
            throw refused(false);
        clock_.wait(50, [this, bytes, limit] {
            std::lock_guard lock(mutex_);
            return stopping_() || used_ + bytes <= limit;
        });
    }
}

MemoryStore::Taken MessageBudget::takeBytes(qint64 bytes, qint64 held)
{
    try {
        takeMore(bytes, held);
        return Taken::Yes;
    } catch (const net::EBudgetExhausted& e) {
        return e.never ? Taken::Never : Taken::NotNow;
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

bool MessageBudget::waitForInUse(qint64 bytes, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return used_ >= bytes; });
}

}  // namespace server
