#pragma once
// Whether a running SQLite statement must stop. Installed as the connection's
// progress handler, it looks at the statement's time limit and the owner's
// check (server stopping, client gone) at most every 20 ms, interrupts the
// statement when either gives a reason, and keeps that reason for the
// statement's error text (SQLite itself only says "interrupted").
#include <QString>
#include <functional>

struct sqlite3;

namespace server {

class StatementWatch {
public:
    // Asks this watch from `db`'s progress handler; the watch must live as long
    // as the connection runs statements.
    void install(sqlite3* db);
    // `check` answers why to stop (empty: go on; may be null); a time limit of
    // 0 or less has none.
    void set(std::function<QString()> check, qint64 timeLimitMs);
    const std::function<QString()>& check() const { return check_; }

    // The time limit counts from now (a use of the connection that is not a
    // statement of its own, such as the schema look-ups before one).
    void restartClock() const;
    // A statement begins: its time counts from now and it has no reason yet.
    void start();
    // Why the last statement was interrupted; empty when it was not.
    const QString& reason() const { return reason_; }

private:
    static int progress(void* self);

    std::function<QString()> check_;
    qint64 timeLimitMs_ = 0;
    mutable qint64 startMs_ = 0;
    qint64 lastCheckMs_ = 0;
    QString reason_;
};

}  // namespace server
