#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Julian day number of 30/12/1899, day 0 of the system's calendar.
constexpr qint64 kEpochJulianDay = 2415019;
constexpr double kMsPerDay = 86400000.0;
constexpr qint64 kMsPerDayInt = 86400000;
// 31/12/9999, the last day the calendar encodes, with a day of margin.
constexpr double kMaxSerial = 2958466.0;

// Whole days and milliseconds of the time of day, the way the platform splits a
// date-time: the whole value is rounded to milliseconds (halves to even), the
// day part is that count divided towards zero and the time of day is the
// remainder's absolute value, so -1.25 is day -1 at 06:00.
void splitDayAndMs(TDateTime t, qint64& days, qint64& ms)
{
    if (!std::isfinite(t) || std::fabs(t) > kMaxSerial)
        throw EConvertError(QStringLiteral("Invalid date value"));
    const auto total = static_cast<qint64>(std::nearbyint(t * kMsPerDay));
    days = total / kMsPerDayInt;
    ms = (total < 0 ? -total : total) % kMsPerDayInt;
}

TDateTime combineDayAndMs(qint64 days, qint64 ms)
{
    const double frac = ms / kMsPerDay;
    return days < 0 ? days - frac : days + frac;
}

std::atomic<ClockSource> g_clock{nullptr};

}  // namespace

TDateTime FromQDate(const QDate& d)
{
    if (!d.isValid())
        return 0;
    return static_cast<double>(d.toJulianDay() - kEpochJulianDay);
}

TDateTime FromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const qint64 days = dt.date().toJulianDay() - kEpochJulianDay;
    return combineDayAndMs(days, dt.time().msecsSinceStartOfDay());
}

QDate ToQDate(TDateTime t)
{
    qint64 days, ms;
    splitDayAndMs(t, days, ms);
    return QDate::fromJulianDay(days + kEpochJulianDay);
}

QTime ToQTime(TDateTime t)
{
    qint64 days, ms;
    splitDayAndMs(t, days, ms);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime ToQDateTime(TDateTime t)
{
    return QDateTime(ToQDate(t), ToQTime(t));
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    out = FromQDate(QDate(year, month, day));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime t;
    if (!TryEncodeDate(year, month, day, t))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return t;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    out = ((hour * 3600000.0) + (min * 60000.0) + (sec * 1000.0) + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    const TDateTime d = EncodeDate(year, month, day);
    const TDateTime tm = EncodeTime(hour, min, sec, msec);
    return d < 0 ? d - tm : d + tm;
}

void DecodeDate(TDateTime t, int& year, int& month, int& day)
{
    ToQDate(t).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime t, int& hour, int& min, int& sec, int& msec)
{
    const QTime tm = ToQTime(t);
    hour = tm.hour();
    min = tm.minute();
    sec = tm.second();
    msec = tm.msec();
}

void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec)
{
    DecodeDate(t, year, month, day);
    DecodeTime(t, hour, min, sec, msec);
}

TDateTime DateOf(TDateTime t)
{
    qint64 days, ms;
    splitDayAndMs(t, days, ms);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime t)
{
    qint64 days, ms;
    splitDayAndMs(t, days, ms);
    return ms / kMsPerDay;
}

int YearOf(TDateTime t) { return ToQDate(t).year(); }
int MonthOf(TDateTime t) { return ToQDate(t).month(); }
int DayOf(TDateTime t) { return ToQDate(t).day(); }

int DayOfWeek(TDateTime t)
{
    return ToQDate(t).dayOfWeek() % 7 + 1;
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Keeps the time of day also when the result crosses the epoch (the plain sum
// t + days would turn 30/12/1899 06:00 minus one day into 29/12/1899 18:00).
TDateTime IncDay(TDateTime t, int days)
{
    qint64 d, ms;
    splitDayAndMs(t, d, ms);
    return combineDayAndMs(d + days, ms);
}

// Moves by whole months; a day past the end of the target month becomes its
// last day (31/01 + 1 month = 28/02 or 29/02). Years outside 1..9999 are refused.
TDateTime IncMonth(TDateTime t, int months)
{
    qint64 d, ms;
    splitDayAndMs(t, d, ms);
    int year, month, day;
    QDate::fromJulianDay(d + kEpochJulianDay).getDate(&year, &month, &day);
    const qint64 index = qint64(year) * 12 + (month - 1) + months;
    const auto newYear = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    const auto newMonth = static_cast<int>(index - qint64(newYear) * 12) + 1;
    if (newYear < 1 || newYear > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    day = std::min(day, DaysInAMonth(newYear, newMonth));
    return combineDayAndMs(static_cast<qint64>(EncodeDate(newYear, newMonth, day)), ms);
}

TDateTime IncYear(TDateTime t, int years)
{
    return IncMonth(t, years * 12);
}

TDateTime StartOfTheMonth(TDateTime t)
{
    const QDate d = ToQDate(t);
    return FromQDate(QDate(d.year(), d.month(), 1));
}

TDateTime EndOfTheMonth(TDateTime t)
{
    const QDate d = ToQDate(t);
    return EncodeDateTime(d.year(), d.month(), d.daysInMonth(), 23, 59, 59, 999);
}

// Whole days between two moments, counted on the millisecond time line so that
// dates before the epoch (whose fraction counts forward) measure correctly.
int DaysBetween(TDateTime a, TDateTime b)
{
    qint64 da, ma, db, mb;
    splitDayAndMs(a, da, ma);
    splitDayAndMs(b, db, mb);
    const qint64 span = (da * kMsPerDayInt + ma) - (db * kMsPerDayInt + mb);
    return static_cast<int>((span < 0 ? -span : span) / kMsPerDayInt);
}

TDateTime Now()
{
    if (ClockSource c = g_clock.load())
        return c();
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return DateOf(Now());
}

void SetClockSource(ClockSource source)
{
    g_clock.store(source);
}
