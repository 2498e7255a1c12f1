/*
 * Decides when a password comparison may run and books its outcome. check() takes a turn under the
 * lock from the counts that apply to the attempt, waits and compares without the lock, then locks
 * again to record the result. The counts share one map, and entry() is the way to them: it
 * creates, restarts, forgives and evicts as it looks up, so no timer is needed. delayFor() and
 * failed() work on the address count of the connection's route without going through check().
 */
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
    // The rest is measured against the fixed end, so slices that oversleep do not add up. A
    // replaced nowMs without a replaced waitMs has to advance by itself, or only `stop` ends the
    // loop.
    for (qint64 left = ms; left > 0 && !(stop && stop()); left = end - now())
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 100)));
}

bool sameSecret(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Differing lengths set a bit here already, so a text and the same text with a zero byte added
    // are unequal although missing bytes read as 0 below. The loop runs over the longer length and
    // gathers the differences instead of leaving at the first.
    unsigned diff = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        diff |= unsigned(quint8(i < x.size() ? x[i] : 0) ^ quint8(i < y.size() ? y[i] : 0));
    return diff == 0;
}

namespace {

// A user name as the log shows it: control characters out, at most 64 characters.
QString loggedUser(QString user)
{
    // A line break inside a name would otherwise split the log line.
    for (QChar& c : user)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    return user.size() > 64 ? user.left(64) + QStringLiteral("...") : user;
}

}  // namespace

qint64 LoginThrottle::delayAfter(int failures, int freeFailures)
{
    if (failures < freeFailures)
        return 0;
    // With 3 free failures, the third gives 500 ms, the fourth 1000 and the eighth 500 << 5 =
    // 16000, the maximum. The limit of 30 keeps the shift within 64 bits however many failures
    // there are.
    const int doublings = std::min(failures - freeFailures, 30);
    return std::min(kMaxDelayMs, kFirstDelayMs << doublings);
}

// The counts an attempt is checked against; the first is the one its refused
// passwords are logged by. A key holds the address and, per user, the user
// (an address never holds the separator).
QList<LoginThrottle::Count> LoginThrottle::countsOf(const Attempt& a)
{
    if (!a.perUser)
        return {{a.peer, Rule{kFreeFailures, false, false, 0, "deste endereço"}}};
    // The "u" and "s" parts keep a pair's key apart from the key shared by the address's users.
    // The shared count is not cleared by a right password, so one user's success does not wipe out
    // the failures of the others.
    const QChar sep(0x1f);
    return {{a.peer + sep + QStringLiteral("u") + sep + a.user, Rule{kFreeFailures, true, true, 0, "deste usuário neste endereço"}},
            {a.peer + sep + QStringLiteral("s"),
             Rule{kFreeFailuresAcrossUsers, true, false, kForgiveAcrossUsersMs, "dos usuários deste endereço"}}};
}

// When a check arriving now may run by this count: at once while it allows
// free failures, else its wait after the latest admitted check.
qint64 LoginThrottle::nextTurn(const Entry& e, const Rule& r, qint64 nowMs)
{
    // With 2 failures and one check under way, a count that includes those in flight is at 3 and
    // already waits 500 ms. With the latest turn at 10000 and now at 10200, that check may run at
    // 10500.
    const qint64 delay = delayAfter(e.failures + (r.inFlightCounts ? e.pending : 0), r.freeFailures);
    return delay == 0 ? nowMs : std::max(nowMs, e.turnMs + delay);
}

// The reference points into the hash and holds only until the next call that may insert or erase,
// so callers fetch it again for each count.
LoginThrottle::Entry& LoginThrottle::entry(const QString& key, const Rule& rule, qint64 nowMs)
{
    // A count with a check under way is never quiet: restarting or erasing it would lose its
    // pending number.
    const auto quiet = [nowMs](const Entry& e) { return e.pending == 0 && nowMs - e.lastMs >= kForgetAfterMs; };
    auto found = peers_.find(key);
    if (found == peers_.end() && peers_.size() >= kMaxPeers) {
        // Forget the quiet counts; when none is quiet, the oldest without a check under way.
        for (auto it = peers_.begin(); it != peers_.end();)
            it = quiet(*it) ? peers_.erase(it) : std::next(it);
        if (peers_.size() >= kMaxPeers) {
            auto oldest = peers_.end();
            for (auto it = peers_.begin(); it != peers_.end(); ++it)
                if (it->pending == 0 && (oldest == peers_.end() || it->lastMs < oldest->lastMs))
                    oldest = it;
            // When all counts have a check under way none is dropped, and the map grows past
            // kMaxPeers.
            if (oldest != peers_.end())
                peers_.erase(oldest);
        }
    }
    if (found == peers_.end())
        found = peers_.insert(key, Entry{});
    else if (quiet(*found))
        *found = Entry{};
    Entry& e = *found;
    if (rule.forgiveEveryMs > 0) {
        if (e.failures == 0 || e.forgivenMs == 0) {
            e.forgivenMs = nowMs;
        } else {
            // With 5 failures and 150 s since the last forgiveness, 2 are forgiven and the mark
            // moves on 120 s, so the other 30 s count toward the next one. While there are no
            // failures the mark follows the present, so idle time earns nothing in advance.
            const qint64 forgiven = std::min<qint64>(e.failures, (nowMs - e.forgivenMs) / rule.forgiveEveryMs);
            e.failures -= int(forgiven);
            e.forgivenMs = e.failures == 0 ? nowMs : e.forgivenMs + forgiven * rule.forgiveEveryMs;
        }
    }
    return e;
}

void LoginThrottle::release(const QList<Count>& counts, qint64 nowMs)
{
    // entry() neither erases nor restarts a count that has a check pending, so the entries found
    // here are those check() raised.
    for (const Count& c : counts) {
        Entry& e = entry(c.key, c.rule, nowMs);
        e.pending = std::max(0, e.pending - 1);
    }
}

qint64 LoginThrottle::delayFor(const QString& peer, qint64 nowMs)
{
    // Takes no turn, so the answer holds just for this moment: a check admitted afterwards can
    // lengthen the wait.
    std::lock_guard lock(mutex_);
    Attempt a;
    a.peer = peer;
    const Count c = countsOf(a).first();
    return nextTurn(entry(c.key, c.rule, nowMs), c.rule, nowMs) - nowMs;
}

int LoginThrottle::failed(const QString& peer, qint64 nowMs)
{
    std::lock_guard lock(mutex_);
    Attempt a;
    a.peer = peer;
    const Count c = countsOf(a).first();
    Entry& e = entry(c.key, c.rule, nowMs);
    ++e.failures;
    e.lastMs = nowMs;
    // No check() booked a turn for this failure, so the next wait is measured from now.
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
    const QList<Count> counts = countsOf(a);
    qint64 wait = 0;
    {
        std::unique_lock lock(mutex_);
        const qint64 now = clock.now();
        // The latest turn any of the counts gives; the count that gives it refuses.
        qint64 turn = now;
        int limiting = 0;
        for (int i = 0; i < counts.size(); ++i) {
            const qint64 t = nextTurn(entry(counts[i].key, counts[i].rule, now), counts[i].rule, now);
            if (t > turn) {
                turn = t;
                limiting = i;
            }
        }
        // A refused attempt books no turn and no pending check, so repeating it does not push back
        // the checks already waiting. It does renew lastMs, which keeps the count from being
        // forgotten.
        if (turn - now > a.maxWaitMs || (a.stop && a.stop())) {
            Entry& e = entry(counts[limiting].key, counts[limiting].rule, now);
            e.lastMs = now;
            if (e.refusalLogged) {
                ++e.unlogged;
                return {Outcome::Throttled, turn - now};
            }
            e.refusalLogged = true;
            // The log is called without the lock, so a slow writer does not hold up other logins;
            // `e` must not be used from here on.
            lock.unlock();
            // Rounded up to whole seconds: 1500 ms is told as 2 s.
            log(QStringLiteral("Login recusado sem verificação %1: tentativas demais %2; a próxima será verificada em %3 s.")
                    .arg(who, QString::fromUtf8(counts[limiting].rule.whose), QString::number((turn - now + 999) / 1000)));
            return {Outcome::Throttled, turn - now};
        }
        // The turn is booked before waiting, so the next arrival queues behind it. With 3 failures
        // and the last turn now, a first user check runs in 500 ms; a second at the same moment
        // sees 3 + 1, waits 1000 ms after that turn and runs in 1500.
        for (const Count& c : counts) {
            Entry& e = entry(c.key, c.rule, now);
            e.turnMs = std::max(e.turnMs, turn);
            e.lastMs = now;
            ++e.pending;
        }
        wait = turn - now;
    }
    clock.wait(wait, a.stop);
    // The wait does not tell why it ended, so `stop` is asked again, and a stopped attempt
    // compares nothing.
    const bool stopped = a.stop && a.stop();
    bool ok = false;
    try {
        ok = !stopped && matches();
    } catch (...) {
        // The comparison could not be made (the database failed): no verdict.
        std::lock_guard lock(mutex_);
        // Without this the pending number would stay raised, counting as a failure for users and
        // keeping the entry from ever becoming quiet.
        release(counts, clock.now());
        throw;
    }

    std::unique_lock lock(mutex_);
    const qint64 now = clock.now();
    release(counts, now);
    int unlogged = 0;
    int failures = 0;
    for (const Count& c : counts) {
        Entry& e = entry(c.key, c.rule, now);
        e.lastMs = now;
        // A check that got its turn reopens the log for the next refusal and collects the refusals
        // counted since the last one.
        e.refusalLogged = false;
        unlogged += std::exchange(e.unlogged, 0);
        if (stopped)
            continue;
        if (!ok)
            ++e.failures;
        else if (c.rule.rightClears)
            e.failures = 0;
        if (&c == &counts.first())
            failures = e.failures;
    }
    const QString alsoRefused =
        unlogged > 0 ? QStringLiteral("; antes desta, %1 tentativa(s) recusada(s) sem verificação").arg(unlogged) : QString();
    if (stopped)
        return {Outcome::Throttled, 0};
    lock.unlock();
    // An accepted login is logged only when there are uncounted refusals to tell.
    if (ok) {
        if (unlogged > 0)
            log(QStringLiteral("Login aceito %1%2.").arg(who, alsoRefused));
        return {Outcome::Accepted, 0};
    }
    log(QStringLiteral("Login recusado %1 (%2ª falha seguida %3)%4.")
            .arg(who, QString::number(failures), QString::fromUtf8(counts.first().rule.whose), alsoRefused));
    return {Outcome::Refused, 0};
}

}  // namespace server
