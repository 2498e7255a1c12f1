#include "platform/data/Exceptions.h"
#include "platform/os/SystemInfo.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(SystemInfo, MemoryCountersAndStationNames)
{
    const QByteArray status = "Name:\tx\nVmPeak:\t  9000 kB\nVmSize:\t  8000 kB\nVmHWM:\t  3000 kB\nVmRSS:\t  2500 kB\n";
    const os::MemoryCounters c = os::parseProcStatus(status);
    EXPECT_EQ(c.residentKb, 2500);
    EXPECT_EQ(c.peakResidentKb, 3000);
    EXPECT_EQ(c.virtualKb, 8000);
    EXPECT_GT(os::usedMemoryKb(), 0);
    os::trimMemory();
    EXPECT_FALSE(os::computerName().isEmpty());
    EXPECT_FALSE(os::localIP().isEmpty());
}
