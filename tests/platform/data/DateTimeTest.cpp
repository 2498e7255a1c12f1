#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

TEST(DateTime, DayNumbersFollowTheSystemEpoch)
{
    struct Case { int y, m, d; double serial; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1899, 12, 29, -1},
        {2000, 2, 29, 36585}, {2026, 12, 31, 46387}, {1800, 1, 1, -36522},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(DateTime, NegativeFractionIsStillTheTimeOfDay)
{
    // -1.25: one day before the epoch, at 06:00.
    int h, n, s, ms;
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DayOf(-1.25), 29);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(DateTime, IncMonthClampsToTheLastDay)
{
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2023, 1, 31), 1), EncodeDate(2023, 2, 28));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 12, 15), 1), EncodeDate(2025, 1, 15));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2024, 1, 31, 12, 0, 0, 0), 1),
                     EncodeDateTime(2024, 2, 29, 12, 0, 0, 0));
}

TEST(DateTime, InvalidPartsAreRefused)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    TDateTime t;
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, t));
}

TEST(DateTime, ClockCanBeReplaced)
{
    SetClockSource([] { return 46000.5; });
    EXPECT_DOUBLE_EQ(Now(), 46000.5);
    EXPECT_DOUBLE_EQ(Date(), 46000.0);
    SetClockSource(nullptr);
    EXPECT_GT(Now(), 46000.0);
}
