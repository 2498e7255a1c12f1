#pragma once
// The clock and the sleep every wait of the program goes through (timers aside):
// retries, "wait 10 s and try again", polling loops. Tests install a manual clock
// whose sleep only moves its own time forward, so waits cost nothing.
#include <QtGlobal>

namespace os {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale (the origin means nothing).
    virtual qint64 nowMs() = 0;
    virtual void sleepMs(qint64 ms) = 0;
};

// The real one: a monotonic timer and a thread sleep.
class SystemClock : public Clock {
public:
    qint64 nowMs() override;
    void sleepMs(qint64 ms) override;
};

// For tests: time moves only when someone sleeps or calls advance().
class ManualClock : public Clock {
public:
    qint64 nowMs() override { return now_; }
    void sleepMs(qint64 ms) override;
    void advance(qint64 ms) { now_ += ms; }
    qint64 totalSlept() const { return slept_; }
    int sleeps() const { return sleeps_; }

private:
    qint64 now_ = 0;
    qint64 slept_ = 0;
    int sleeps_ = 0;
};

// The process clock (the system clock unless one was installed).
Clock& clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(Clock* c);

// Installs a clock for a scope and restores the previous one.
class ClockGuard {
public:
    explicit ClockGuard(Clock& c);
    ~ClockGuard();
    ClockGuard(const ClockGuard&) = delete;
    ClockGuard& operator=(const ClockGuard&) = delete;

private:
    Clock* saved_;
};

inline void sleep(qint64 ms) { clock().sleepMs(ms); }

// A point in time on the process clock after which a wait gives up.
class Deadline {
public:
    explicit Deadline(qint64 boundMs) : end_(clock().nowMs() + boundMs) {}
    bool expired() const { return clock().nowMs() >= end_; }
    qint64 remainingMs() const;

private:
    qint64 end_;
};

}  // namespace os
