#pragma once
// Slows down password guessing: a peer address whose logins keep failing waits
// before each further attempt is checked, longer after every failure (bounded),
// until a login from it succeeds or it has been quiet for a while. The wait is
// per address, so the right user on another machine is never held up.
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace server {

// Time and waits of the server, replaced by tests: a monotonic clock in
// milliseconds and a wait that ends early when `stop` says so.
struct ServerClock {
    std::function<qint64()> nowMs;                                                // empty: the steady clock
    std::function<void(qint64 ms, const std::function<bool()>& stop)> waitMs;     // empty: a real wait
    qint64 now() const;
    void wait(qint64 ms, const std::function<bool()>& stop) const;
};

class LoginThrottle {
public:
    static constexpr int kFreeFailures = 3;             // failures without any wait
    static constexpr qint64 kFirstDelayMs = 500;        // then this, doubling per failure
    static constexpr qint64 kMaxDelayMs = 16000;        // up to this
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;  // a quiet address starts over
    static constexpr int kMaxPeers = 4096;              // addresses remembered at most

    // How long the next login from `peer` waits before it is checked.
    qint64 delayFor(const QString& peer, qint64 nowMs);
    // Records a refused login; answers the address's failures in a row.
    int failed(const QString& peer, qint64 nowMs);
    void succeeded(const QString& peer);

private:
    struct Entry {
        int failures = 0;
        qint64 lastMs = 0;
    };
    std::mutex mutex_;
    QHash<QString, Entry> peers_;
};

}  // namespace server
