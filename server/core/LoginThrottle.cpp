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

qint64 LoginThrottle::delayFor(const QString& peer, qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    const auto it = peers_.constFind(peer);
    if (it == peers_.cend() || nowMs - it->lastMs >= kForgetAfterMs || it->failures < kFreeFailures)
        return 0;
    const int doublings = std::min(it->failures - kFreeFailures, 30);
    return std::min(kMaxDelayMs, kFirstDelayMs << doublings);
}

int LoginThrottle::failed(const QString& peer, qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    if (!peers_.contains(peer) && peers_.size() >= kMaxPeers) {
        // Forget the quiet addresses; when none is quiet, the oldest.
        for (auto it = peers_.begin(); it != peers_.end();)
            it = nowMs - it->lastMs >= kForgetAfterMs ? peers_.erase(it) : std::next(it);
        if (peers_.size() >= kMaxPeers) {
            auto oldest = peers_.begin();
            for (auto it = peers_.begin(); it != peers_.end(); ++it)
                if (it->lastMs < oldest->lastMs)
                    oldest = it;
            peers_.erase(oldest);
        }
    }
    Entry& e = peers_[peer];
    if (nowMs - e.lastMs >= kForgetAfterMs)
        e.failures = 0;
    ++e.failures;
    e.lastMs = nowMs;
    return e.failures;
}

void LoginThrottle::succeeded(const QString& peer)
{
    std::lock_guard lock(mutex_);
    peers_.remove(peer);
}

}  // namespace server
