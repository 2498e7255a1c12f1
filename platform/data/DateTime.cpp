#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"

#include <atomic>
#include <cmath>

namespace {

// Julian day number of 30/12/1899, day 0 of the system's calendar.
constexpr qint64 kEpochJulianDay = 2415019;
constexpr double kMsPerDay = 86400000.0;

// Whole days and milliseconds of the time of day. For negative values the day
// part is truncated towards zero and the fraction is still the time of day.
void Split(TDateTime t, qint64& days, qint64& ms)
{
    days = static_cast<qint64>(std::trunc(t));
    ms = std::llround(std::fabs(t - std::trunc(t)) * kMsPerDay);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += t < 0 ? -1 : 1;
    }
}

TDateTime Combine(qint64 days, qint64 ms)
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
    return Combine(days, dt.time().msecsSinceStartOfDay());
}

QDate ToQDate(TDateTime t)
{
    qint64 days, ms;
    Split(t, days, ms);
    return QDate::fromJulianDay(days + kEpochJulianDay);
}

QTime ToQTime(TDateTime t)
{
    qint64 days, ms;
    Split(t, days, ms);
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
    return std::trunc(t);
}

TDateTime TimeOf(TDateTime t)
{
    return std::fabs(t - std::trunc(t));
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
    return QDate::isLeapYear(year);
}

int DaysInAMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

TDateTime IncDay(TDateTime t, int days)
{
    qint64 d, ms;
    Split(t, d, ms);
    return Combine(d + days, ms);
}

TDateTime IncMonth(TDateTime t, int months)
{
    qint64 d, ms;
    Split(t, d, ms);
    const QDate date = QDate::fromJulianDay(d + kEpochJulianDay);
    // QDate::addMonths clamps the day to the last day of the target month.
    const QDate moved = date.addMonths(months);
    return Combine(moved.toJulianDay() - kEpochJulianDay, ms);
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

int DaysBetween(TDateTime a, TDateTime b)
{
    return static_cast<int>(std::trunc(std::fabs(a - b) + 1e-9));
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
