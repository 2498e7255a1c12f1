/*
 * Pins down the calendar arithmetic on TDateTime, a double whose whole part counts days from
 * 30/12/1899 and whose fraction is the time of day. Before that epoch the fraction still counts
 * forward from midnight, so the values are not a continuous number line, and many cases here exist
 * to catch plain addition or flooring. The tests go from encoding and decoding to month and day
 * steps, the replaceable clock, Qt conversions and refused input. Only the clock source outlives a
 * call, and the test that replaces it also restores it.
 */
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DateTime, DayNumbersFollowTheSystemEpoch)
{
    struct Case { int y, m, d; double serial; };
    // The cases sit on both sides of day 0, and each is checked in both directions. For
    // 29/02/2000, 1 January is 36526 and 59 days more give 36585.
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
    // The way back: the day is -1, so the quarter day for 06:00 is subtracted, giving -1.25 and
    // not -0.75.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
}

TEST(DateTime, IncMonthClampsToTheLastDay)
{
    // The day is cut to the length of the target month, never carried into the next one: 31
    // January plus one month is 29 February in 2024 and 28 February in 2023.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2023, 1, 31), 1), EncodeDate(2023, 2, 28));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 3, 31), -1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 12, 15), 1), EncodeDate(2025, 1, 15));
    // The clamp touches only the day; the time of noon is kept.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(2024, 1, 31, 12, 0, 0, 0), 1),
                     EncodeDateTime(2024, 2, 29, 12, 0, 0, 0));
}

TEST(DateTime, InvalidPartsAreRefused)
{
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2023, 13, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    TDateTime t;
    // The Try form reports year 0 through its result instead of raising.
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, t));
}

TEST(DateTime, TodayIsTheDayTheReplacedClockShows)
{
    // The destructor puts the default clock back on every way out of the test, including an
    // exception, so later tests do not see a replaced clock.
    struct RestoreClock {
        ~RestoreClock() { SetClockSource(nullptr); }
    } restore;
    // The last millisecond of a day is still that day; before the epoch the time of
    // day counts forward from midnight, so 06:00 of 29/12/1899 (-1.25) is on the 29th.
    SetClockSource([] { return EncodeDateTime(2026, 3, 7, 23, 59, 59, 999); });
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(2026, 3, 7));
    SetClockSource([] { return -1.25; });
    EXPECT_DOUBLE_EQ(Date(), EncodeDate(1899, 12, 29));
    // The day is the value cut towards zero: -1.25 gives -1 and -0.75 gives 0. Flooring would give
    // -2 and -1, a day early in both cases.
    SetClockSource([] { return -0.75; });  // 30/12/1899 18:00
    EXPECT_DOUBLE_EQ(Date(), 0.0);
}

TEST(DateTime, ArithmeticAcrossTheEpochKeepsTheTimeOfDay)
{
    // 29/12/1899 06:00 is -1.25; 30/12/1899 06:00 is 0.25; 28/12/1899 06:00 is -2.25.
    EXPECT_DOUBLE_EQ(IncDay(-1.25, 1), 0.25);
    // Plain subtraction would give 0.25 - 1 = -0.75, which reads as 30/12/1899 18:00. The day and
    // the time have to be separated, the day moved, and the two joined again with the sign of the
    // new day.
    EXPECT_DOUBLE_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_DOUBLE_EQ(IncDay(0.25, -2), -2.25);
    EXPECT_DOUBLE_EQ(IncDay(EncodeDate(2024, 2, 28), 1), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(IncMonth(-1.25, 1), EncodeDateTime(1900, 1, 29, 6, 0, 0, 0));
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(1900, 1, 29, 6, 0, 0, 0), -1), -1.25);
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDateTime(1899, 1, 31, 18, 0, 0, 0), 1), EncodeDateTime(1899, 2, 28, 18, 0, 0, 0));
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    EXPECT_DOUBLE_EQ(DateOf(-0.75), 0);  // 30/12/1899 18:00
    EXPECT_DOUBLE_EQ(TimeOf(-0.75), 0.75);
    // The count is of full 24-hour periods, whatever the order of the arguments. Subtracting the
    // raw values is not enough: -1.25 to 0.2 differs by 1.45, yet less than one day has passed.
    EXPECT_EQ(DaysBetween(-1.25, 0.25), 1);
    EXPECT_EQ(DaysBetween(0.25, -1.25), 1);
    EXPECT_EQ(DaysBetween(-1.25, 0.2), 0);  // 22 h 48 min
    EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
    // One millisecond short of a full day, so the result is 0.
    EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 3, 1, 10, 0, 0, 0), EncodeDateTime(2024, 2, 29, 10, 0, 0, 1)), 0);
}

TEST(DateTime, IncMonthTable)
{
    struct Case { int y, m, d, months, ey, em, ed; };
    // Negative steps must borrow years correctly: January 2024 minus 13 months is December 2022.
    // The February cases cover leap years, including 1900, which is not one, and 2000, which is.
    // The last two stay just inside years 1 and 9999.
    const Case cases[] = {
        {2024, 1, 15, -1, 2023, 12, 15}, {2024, 1, 15, -13, 2022, 12, 15}, {2024, 1, 15, 12, 2025, 1, 15},
        {2024, 1, 15, 0, 2024, 1, 15},   {2024, 2, 29, 12, 2025, 2, 28},   {2024, 2, 29, -48, 2020, 2, 29},
        {2024, 5, 31, 1, 2024, 6, 30},   {2024, 8, 31, -6, 2024, 2, 29},   {1900, 3, 31, -1, 1900, 2, 28},
        {2000, 3, 31, -1, 2000, 2, 29},  {1, 1, 31, 1, 1, 2, 28},          {9999, 11, 30, 1, 9999, 12, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d << " + " << c.months);
        EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(c.y, c.m, c.d), c.months), EncodeDate(c.ey, c.em, c.ed));
    }
    EXPECT_DOUBLE_EQ(IncYear(EncodeDate(2024, 2, 29), 1), EncodeDate(2025, 2, 28));
    // One step beyond either end of the supported years raises instead of wrapping or clamping.
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTime, CalendarFacts)
{
    // Days of the week run from 1 for Sunday to 7 for Saturday, and the count must also work
    // backwards from day 0, so -1 is Friday, 6.
    EXPECT_EQ(DayOfWeek(0), 7);  // 30/12/1899 was a Saturday
    EXPECT_EQ(DayOfWeek(-1), 6);
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 3, 8)), 1);
    const int years[] = {1900, 2000, 2023, 2024, 2100};
    const bool leap[] = {false, true, false, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(IsLeapYear(years[i]), leap[i]) << years[i];
        EXPECT_EQ(DaysInAMonth(years[i], 2), leap[i] ? 29 : 28) << years[i];
    }
    // An impossible month yields 0 days and no exception, so callers have to check for it.
    EXPECT_EQ(DaysInAMonth(2024, 13), 0);
    EXPECT_DOUBLE_EQ(StartOfTheMonth(EncodeDateTime(2024, 2, 10, 8, 0, 0, 0)), EncodeDate(2024, 2, 1));
    EXPECT_DOUBLE_EQ(EndOfTheMonth(EncodeDate(2024, 2, 10)), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(YearOf(EncodeDate(1800, 1, 1)), 1800);
    // a value a hair below midnight is midnight of the next day, as the platform rounds
    EXPECT_EQ(DayOf(1 - 1e-12), 31);
    // 1e-12 of a day is under a microsecond, so rounding to milliseconds reaches midnight. The
    // carry must go into the day, leaving a time of 0 and not a full 1.
    EXPECT_DOUBLE_EQ(TimeOf(1 - 1e-12), 0);
}

TEST(DateTime, QtConversionsRoundTrip)
{
    // Covers day 0, a value before the epoch with a fraction, and the last millisecond of a leap
    // day, the finest step QDateTime can hold.
    const TDateTime values[] = {0, 0.25, -1.25, EncodeDateTime(2024, 2, 29, 23, 59, 59, 999),
                                EncodeDateTime(1800, 6, 1, 12, 0, 0, 0)};
    for (TDateTime t : values) {
        SCOPED_TRACE(t);
        EXPECT_DOUBLE_EQ(FromQDateTime(ToQDateTime(t)), t);
    }
    EXPECT_EQ(ToQDate(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(ToQTime(-1.25), QTime(6, 0));
    // An invalid QDate becomes 0, the same value as 30/12/1899, so the two cannot be told apart
    // afterwards.
    EXPECT_DOUBLE_EQ(FromQDate(QDate()), 0);
    EXPECT_DOUBLE_EQ(FromQDate(QDate(2024, 2, 29)), EncodeDate(2024, 2, 29));
}

TEST(DateTime, ValuesOutsideTheCalendarAreRefused)
{
    int y, m, d;
    // NaN compares false with every bound, so a range check written as "below the minimum or above
    // the maximum" would let it through. 1e300 and infinity do not fit an integer day number and
    // must be refused before any conversion.
    EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError);
    EXPECT_THROW(ToQDate(std::numeric_limits<double>::infinity()), EConvertError);
}
