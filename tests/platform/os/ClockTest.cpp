/*
 * Runs a wait loop on a manual clock, where os::sleep moves the time forward without waiting: ten
 * sleeps of 1000 reach the 10000 ms deadline exactly.
 */
#include "platform/data/Exceptions.h"
#include "platform/os/Clock.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(Clock, ManualClockMakesWaitsFree)
{
    os::ManualClock manual;
    os::ClockGuard guard(manual);
    const os::Deadline deadline(10000);
    int tries = 0;
    while (!deadline.expired()) {
        ++tries;
        os::sleep(1000);
    }
    EXPECT_EQ(tries, 10);
    EXPECT_EQ(manual.totalSlept(), 10000);
    EXPECT_EQ(deadline.remainingMs(), 0);
}
