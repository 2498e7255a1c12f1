#include "server/core/LoginThrottle.h"

#include <chrono>
#include <thread>

namespace server {

qint64 ServerClock::now() const
{
    if (nowMs)
        return nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ServerClock::wait(qint64 ms, const std::function<bool()>& stop) const
{
    if (ms <= 0)
        return;
    if (waitMs) {
        waitMs(ms, stop);
        return;
    }
    // Short slices, so a stopping server is not held up by a waiting peer.
    const qint64 end = now() + ms;
    for (qint64 left = ms; left > 0 && !(stop && stop()); left = end - now())
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 100)));
}

bool sameSecret(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    unsigned diff = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        diff |= unsigned(quint8(i < x.size() ? x[i] : 0) ^ quint8(i < y.size() ? y[i] : 0));
    return diff == 0;
}

namespace {

// A user name as the log shows it: control characters out, at most 64 characters.
QString loggedUser(QString user)
{
    for (QChar& c : user)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    return user.size() > 64 ? user.left(64) + QStringLiteral("...") : user;
}

}  // namespace

qint64 LoginThrottle::delayAfter(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    const int doublings = std::min(failures - kFreeFailures, 30);
    return std::min(kMaxDelayMs, kFirstDelayMs << doublings);
}

LoginThrottle::Entry& LoginThrottle::entry(const QString& peer, qint64 nowMs)
{
    const auto quiet = [nowMs](const Entry& e) { return e.pending == 0 && nowMs - e.lastMs >= kForgetAfterMs; };
    auto found = peers_.find(peer);
    if (found == peers_.end() && peers_.size() >= kMaxPeers) {
        // Forget the quiet addresses; when none is quiet, the oldest without a check under way.
        for (auto it = peers_.begin(); it != peers_.end();)
            it = quiet(*it) ? peers_.erase(it) : std::next(it);
        if (peers_.size() >= kMaxPeers) {
            auto oldest = peers_.end();
            for (auto it = peers_.begin(); it != peers_.end(); ++it)
                if (it->pending == 0 && (oldest == peers_.end() || it->lastMs < oldest->lastMs))
                    oldest = it;
            if (oldest != peers_.end())
                peers_.erase(oldest);
        }
    }
    if (found == peers_.end())
        found = peers_.insert(peer, Entry{});
    else if (quiet(*found))
        *found = Entry{};
    return *found;
}

qint64 LoginThrottle::delayFor(const QString& peer, qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    const Entry& e = entry(peer, nowMs);
    return std::max<qint64>(0, e.turnMs + delayAfter(e.failures + e.pending) - nowMs);
}

int LoginThrottle::failed(const QString& peer, qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    Entry& e = entry(peer, nowMs);
    ++e.failures;
    e.lastMs = nowMs;
    e.turnMs = std::max(e.turnMs, nowMs);
    return e.failures;
}

LoginThrottle::Result LoginThrottle::check(const Attempt& a, const std::function<bool()>& matches)
{
    const ServerClock clock = a.clock ? *a.clock : ServerClock{};
    const auto log = [&a](const QString& line) {
        if (a.log)
            a.log(line);
    };
    const QString who = QStringLiteral("(%1): usuário \"%2\", endereço %3").arg(a.route, loggedUser(a.user), a.peer);
    qint64 wait = 0;
    {
        std::unique_lock lock(mutex_);
        const qint64 now = clock.now();
        Entry& e = entry(a.peer, now);
        // Checks in flight count as failures: they run after one another.
        const qint64 turn = std::max(now, e.turnMs + delayAfter(e.failures + e.pending));
        if (turn - now > a.maxWaitMs || (a.stop && a.stop())) {
            e.lastMs = now;
            if (e.refusalLogged) {
                ++e.unlogged;
                return {Outcome::Throttled, turn - now};
            }
            e.refusalLogged = true;
            lock.unlock();
            log(QStringLiteral("Login recusado sem verificação %1: tentativas demais deste endereço; a próxima será verificada "
                               "em %2 s.")
                    .arg(who)
                    .arg((turn - now + 999) / 1000));
            return {Outcome::Throttled, turn - now};
        }
        e.turnMs = turn;
        e.lastMs = now;
        ++e.pending;
        wait = turn - now;
    }
    clock.wait(wait, a.stop);
    const bool stopped = a.stop && a.stop();
    bool ok = false;
    try {
        ok = !stopped && matches();
    } catch (...) {
        // The comparison could not be made (the database failed): no verdict.
        std::lock_guard lock(mutex_);
        Entry& e = entry(a.peer, clock.now());
        e.pending = std::max(0, e.pending - 1);
        throw;
    }

    std::unique_lock lock(mutex_);
    const qint64 now = clock.now();
    Entry& e = entry(a.peer, now);
    e.pending = std::max(0, e.pending - 1);
    e.lastMs = now;
    e.refusalLogged = false;
    const int unlogged = std::exchange(e.unlogged, 0);
    const QString alsoRefused =
        unlogged > 0 ? QStringLiteral("; antes desta, %1 tentativa(s) recusada(s) sem verificação").arg(unlogged) : QString();
    if (stopped)
        return {Outcome::Throttled, 0};
    if (ok) {
        lock.unlock();
        if (unlogged > 0)
            log(QStringLiteral("Login aceito %1%2.").arg(who, alsoRefused));
        return {Outcome::Accepted, 0};
    }
    const int failures = ++e.failures;
    lock.unlock();
    log(QStringLiteral("Login recusado %1 (%2ª falha seguida deste endereço)%3.").arg(who).arg(failures).arg(alsoRefused));
    return {Outcome::Refused, 0};
}

}  // namespace server
