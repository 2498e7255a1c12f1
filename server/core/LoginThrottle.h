#pragma once
// Slows down password guessing: every route that checks a password (the
// connection's login, the application user's password check, the web API's
// token) asks the one throttle of its server. A count of refused passwords
// whose checks keep failing gets its next check only after a wait that grows
// with every failure (bounded), and its checks run one after another, so
// parallel connections share that rate instead of multiplying it. A check
// that would have to wait longer than its route allows is refused without
// comparing anything.
//
// The connection's credentials ship with every client, so their route counts
// per address and a right password forgives nothing there. An application
// user's password counts per address and user: one user's typos do not slow
// the colleagues behind the same address, and that user's right password
// clears the pair. Across the users of one address a much higher ceiling,
// which forgets a failure a minute, slows one password tried on many users.
// A count left quiet for 15 minutes starts over.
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

// A comparison of secrets whose time does not depend on where the texts differ.
bool sameSecret(const QString& a, const QString& b);

class LoginThrottle {
public:
    static constexpr int kFreeFailures = 3;             // failures without any wait
    static constexpr qint64 kFirstDelayMs = 500;        // then this, doubling per failure
    static constexpr qint64 kMaxDelayMs = 16000;        // up to this
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;  // a quiet count starts over
    static constexpr int kFreeFailuresAcrossUsers = 30; // an address's users' failures without any wait
    static constexpr qint64 kForgiveAcrossUsersMs = 60 * 1000;  // and one of them forgotten this often
    static constexpr int kMaxPeers = 4096;              // counts remembered at most

    // One password check as a route asks for it. The log gets a line for
    // every refused password and for the throttle's refusals (the first after
    // each check; the others are counted into the address's next line); never
    // the password.
    struct Attempt {
        QString route;                                  // "conexão", "ValidaSenhaUsuario", "/token"
        QString user;                                   // as the log shows it
        QString peer;                                   // the address
        bool perUser = false;                           // counted per address and user (an application user's password)
        const ServerClock* clock = nullptr;
        qint64 maxWaitMs = kMaxDelayMs;                 // longer: refused at once (0: never waits)
        std::function<bool()> stop;                     // ends a wait early (refused)
        std::function<void(const QString&)> log;
    };
    enum class Outcome { Accepted, Refused, Throttled };
    struct Result {
        Outcome outcome = Outcome::Refused;
        qint64 retryAfterMs = 0;                        // Throttled: when the attempt may be made again
    };
    // Waits the attempt's turn, then runs `matches` (the comparison); a
    // refused password counts against the attempt's counts.
    Result check(const Attempt& attempt, const std::function<bool()>& matches);

    // How long a check of the connection's route from `peer` arriving now
    // would wait (0 for none).
    qint64 delayFor(const QString& peer, qint64 nowMs);
    // Records a refused password of that route outside check(); answers the
    // address's failures in a row.
    int failed(const QString& peer, qint64 nowMs);

private:
    // How a count admits checks.
    struct Rule {
        int freeFailures = kFreeFailures;
        bool inFlightCounts = false;    // checks under way count as failures (no one checks one password twice at once)
        bool rightClears = false;       // a right password starts the count over
        qint64 forgiveEveryMs = 0;      // one failure forgotten this often (0: none)
        const char* whose = "";         // for the log: "deste endereço"...
    };
    struct Entry {
        int failures = 0;       // refused passwords in a row
        int pending = 0;        // checks admitted and not finished
        qint64 lastMs = 0;      // last activity
        qint64 turnMs = 0;      // when the latest admitted check runs
        qint64 forgivenMs = 0;  // when a failure was last forgotten
        int unlogged = 0;       // throttled attempts not yet in the log
        bool refusalLogged = false;
    };
    struct Count {
        QString key;
        Rule rule;
    };
    static qint64 delayAfter(int failures, int freeFailures);
    static QList<Count> countsOf(const Attempt& a);
    static qint64 nextTurn(const Entry& e, const Rule& r, qint64 nowMs);
    Entry& entry(const QString& key, const Rule& rule, qint64 nowMs);
    void release(const QList<Count>& counts, qint64 nowMs);
    std::mutex mutex_;
    QHash<QString, Entry> peers_;
};

}  // namespace server
