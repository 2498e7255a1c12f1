#include "platform/os/Clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace os {

namespace {
SystemClock g_system;
Clock* g_current = &g_system;

QElapsedTimer& monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
}  // namespace

qint64 SystemClock::nowMs() { return monotonic().elapsed(); }

void SystemClock::sleepMs(qint64 ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void ManualClock::sleepMs(qint64 ms)
{
    if (ms < 0)
        ms = 0;
    now_ += ms;
    slept_ += ms;
    ++sleeps_;
}

Clock& clock() { return *g_current; }

void setClock(Clock* c) { g_current = c ? c : &g_system; }

ClockGuard::ClockGuard(Clock& c) : saved_(g_current) { g_current = &c; }
ClockGuard::~ClockGuard() { g_current = saved_; }

qint64 Deadline::remainingMs() const
{
    const qint64 left = end_ - clock().nowMs();
    return left > 0 ? left : 0;
}

}  // namespace os
