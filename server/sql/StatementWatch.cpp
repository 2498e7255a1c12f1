/*
 * Lets SQLite's progress handler stop a statement that runs too long or that the owner's check
 * rejects. start() resets the clock and the reason before a statement; progress() then runs inside
 * it and leaves the reason behind.
 */
#include "server/sql/StatementWatch.h"

#include <chrono>
#include <sqlite3.h>

namespace server {

namespace {

// How often, at most, a running statement looks at its clock and its check.
constexpr qint64 kCheckEveryMs = 20;
// SQLite's virtual-machine instructions between two calls of the handler.
constexpr int kInstructionsPerCall = 1000;

// A steady clock, so changes to the system time neither shorten nor extend a limit.
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void StatementWatch::install(sqlite3* db)
{
    // SQLite keeps this object's address, so the watch must stay where it is while installed.
    sqlite3_progress_handler(db, kInstructionsPerCall, &StatementWatch::progress, this);
}

void StatementWatch::set(std::function<QString()> check, qint64 timeLimitMs)
{
    check_ = std::move(check);
    timeLimitMs_ = timeLimitMs;
}

void StatementWatch::restartClock() const
{
    startMs_ = steadyMs();
}

void StatementWatch::start()
{
    restartClock();
    reason_.clear();
}

int StatementWatch::progress(void* self)
{
    auto* w = static_cast<StatementWatch*>(self);
    if (!w->check_ && w->timeLimitMs_ <= 0)
        return 0;
    const qint64 now = steadyMs();
    if (now - w->lastCheckMs_ < kCheckEveryMs)
        return 0;
    w->lastCheckMs_ = now;
    QString stop;
    // The limit is tested first, so the check is not called once time is up.
    if (w->timeLimitMs_ > 0 && now - w->startMs_ > w->timeLimitMs_)
        stop = QStringLiteral("O comando SQL foi interrompido: passou do tempo limite de %1 s do servidor.").arg(w->timeLimitMs_ / 1000);
    else if (w->check_)
        stop = w->check_();
    if (stop.isEmpty())
        return 0;
    w->reason_ = stop;
    // A non-zero answer makes SQLite interrupt the statement.
    return 1;
}

}  // namespace server
