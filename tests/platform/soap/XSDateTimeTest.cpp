#include "platform/soap/XSDateTime.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct Leitura {
    const char* texto;
    const char* utc;        // the instant in UTC, ISO with milliseconds
    int offsetMinutes;
    const char* escrito;    // how it is written back
};

// Offsets, "Z", fractions (none, short, long), 29 February, no offset.
const Leitura kLeituras[] = {
    {"2026-03-10T08:30:00.000-03:00", "2026-03-10T11:30:00.000", -180, "2026-03-10T08:30:00.000-03:00"},
    {"2026-03-10T08:30:00-03:00", "2026-03-10T11:30:00.000", -180, "2026-03-10T08:30:00.000-03:00"},
    {"2026-03-10T23:45:10.5+05:30", "2026-03-10T18:15:10.500", 330, "2026-03-10T23:45:10.500+05:30"},
    {"2026-03-10T00:15:00.1234567Z", "2026-03-10T00:15:00.123", 0, "2026-03-10T00:15:00.123Z"},
    {"2026-03-10T00:15:00+00:00", "2026-03-10T00:15:00.000", 0, "2026-03-10T00:15:00.000Z"},
    {"2028-02-29T22:00:00.999-02:00", "2028-03-01T00:00:00.999", -120, "2028-02-29T22:00:00.999-02:00"},
    {"2024-02-29T12:00:00", "2024-02-29T12:00:00.000", 0, "2024-02-29T12:00:00.000Z"},
    {"0001-01-01T00:00:00-14:00", "0001-01-01T14:00:00.000", -840, "0001-01-01T00:00:00.000-14:00"},
};

TEST(XSDateTimeTest, ReadsOffsetsFractionsAndLeapDaysAndWritesThemBack)
{
    for (const Leitura& l : kLeituras) {
        SCOPED_TRACE(l.texto);
        TXSDateTime dt;
        dt.XSToNative(QString::fromLatin1(l.texto));
        EXPECT_EQ(dt.Value().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), QLatin1String(l.utc));
        EXPECT_EQ(dt.HourOffset() * 60 + dt.MinuteOffset(), l.offsetMinutes);
        EXPECT_EQ(dt.NativeToXS(), QLatin1String(l.escrito));
    }
}

TEST(XSDateTimeTest, RefusesAnythingElse)
{
    const char* const recusados[] = {
        "2026-02-29T10:00:00Z",       // not a leap year
        "2026-13-01T10:00:00Z",       // month
        "2026-04-31T10:00:00Z",       // day
        "2026-01-01T24:00:00Z",       // hour
        "2026-01-01T10:60:00Z",       // minute
        "2026-01-01T10:00:60Z",       // second
        "2026-01-01 10:00:00Z",       // separator
        "2026-01-01T10:00Z",          // no seconds
        "2026-01-01T10:00:00.Z",      // empty fraction
        "2026-01-01T10:00:00+3:00",   // offset digits
        "2026-01-01T10:00:00+15:00",  // offset beyond 14 h
        "2026-01-01T10:00:00+03:60",  // offset minutes
        "2026-01-01T10:00:00-0300",   // offset without colon
        "26-01-01T10:00:00Z",         // year
        "2026-01-01",                 // date alone
        " 2026-01-01T10:00:00Z",      // blank
        "",
    };
    for (const char* texto : recusados) {
        SCOPED_TRACE(texto);
        TXSDateTime dt;
        EXPECT_THROW(dt.XSToNative(QString::fromLatin1(texto)), EXSDateTimeException);
    }
}

TEST(XSDateTimeTest, KeepsTheOffsetOfTheValueGiven)
{
    const QDateTime brasilia(QDate(2026, 12, 31), QTime(23, 59, 58, 7), Qt::OffsetFromUTC, -3 * 3600);
    TXSDateTime dt(brasilia);
    EXPECT_EQ(dt.NativeToXS(), QStringLiteral("2026-12-31T23:59:58.007-03:00"));
    EXPECT_EQ(dt.AsDateTime(), EncodeDateTime(2026, 12, 31, 23, 59, 58, 7));
    EXPECT_EQ(dt.AsUTCDateTime(), EncodeDateTime(2027, 1, 1, 2, 59, 58, 7));
}

}  // namespace
