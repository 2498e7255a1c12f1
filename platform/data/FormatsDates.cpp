// Dates and times as text with the platform's rules: FormatDateTime's tokens and the
// scanning of StrToDate, StrToTime and StrToDateTime in the settings' order.
#include "platform/data/Formats.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/Exceptions.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// FormatDateTime
// ---------------------------------------------------------------------------

namespace {

struct DateParts {
    TDateTime value;
    bool dateDone = false;
    bool timeDone = false;
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;

    void needDate()
    {
        if (!dateDone)
            DecodeDate(value, year, month, day);
        dateDone = true;
    }
    void needTime()
    {
        if (!timeDone)
            DecodeTime(value, hour, minute, second, msec);
        timeDone = true;
    }
};

QString padded(int n, int minDigits)
{
    return QStringLiteral("%1").arg(n, minDigits, 10, QLatin1Char('0'));
}

// Length of the half-day specifier at `at` ("am/pm" 5, "a/p" 3, "ampm" 4, any
// letter case), or 0.
int halfDaySpecifierAt(const QString& f, int at)
{
    const QStringView rest = QStringView(f).mid(at);
    if (rest.startsWith(u"am/pm", Qt::CaseInsensitive))
        return 5;
    if (rest.startsWith(u"a/p", Qt::CaseInsensitive))
        return 3;
    if (rest.startsWith(u"ampm", Qt::CaseInsensitive))
        return 4;
    return 0;
}

// Whether the hour token ending before `from` counts on a 12-hour clock: the
// first 'a' after it (outside quotes, before another hour token) starts a
// half-day specifier.
bool twelveHourClockAhead(const QString& f, int from)
{
    QChar quote;
    for (int j = from; j < int(f.size()); ++j) {
        const QChar c = f[j];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'h' || c == u'H') {
            return false;
        } else if (c == u'a' || c == u'A') {
            return halfDaySpecifierAt(f, j) != 0;
        }
    }
    return false;
}

// The platform's rules: letters are read case-insensitively in runs of the same
// character; "m" right after an hour token means minutes; "ddddd" and
// "dddddd" are the short and long date formats, "t"/"tt" the short and long
// time formats, "c" the short date plus the long time unless it is midnight;
// '/' and ':' are the settings' separators; text in quotes is copied. Formats
// nest at most two levels deep.
void appendFormat(QString& out, const QString& f, DateParts& p, int level);

// A date token (Y, M or D) written `c` times.
void appendDateToken(QString& out, QChar token, int c, DateParts& p, int level)
{
    const TFormatSettings& fs = FormatSettings();
    switch (token.unicode()) {
    case u'Y':
        p.needDate();
        out += c <= 2 ? padded(p.year % 100, 2) : padded(p.year, 4);
        break;
    case u'M':
        p.needDate();
        if (c <= 2)
            out += padded(p.month, c);
        else if (c == 3)
            out += fs.ShortMonthNames[size_t(p.month - 1)];
        else
            out += fs.LongMonthNames[size_t(p.month - 1)];
        break;
    default:  // 'D'
        if (c <= 2) {
            p.needDate();
            out += padded(p.day, c);
        } else if (c == 3) {
            out += fs.ShortDayNames[size_t(DayOfWeek(p.value) - 1)];
        } else if (c == 4) {
            out += fs.LongDayNames[size_t(DayOfWeek(p.value) - 1)];
        } else if (c == 5) {
            appendFormat(out, fs.ShortDateFormat, p, level + 1);
        } else {
            appendFormat(out, fs.LongDateFormat, p, level + 1);
        }
    }
}

// A time token (H, N, S or Z) written `c` times; the hour counts 12, 1..11 when
// `twelveHour`.
void appendTimeToken(QString& out, QChar token, int c, bool twelveHour, DateParts& p)
{
    p.needTime();
    switch (token.unicode()) {
    case u'H': {
        int hour = p.hour;
        if (twelveHour) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        out += padded(hour, std::min(c, 2));
        break;
    }
    case u'N': out += padded(p.minute, std::min(c, 2)); break;
    case u'S': out += padded(p.second, std::min(c, 2)); break;
    default: out += padded(p.msec, std::min(c, 3)); break;  // 'Z'
    }
}

// The half-day specifier starting at `start`, if one does; its length, or 0.
int appendHalfDay(QString& out, const QString& f, int start, DateParts& p)
{
    const int length = halfDaySpecifierAt(f, start);
    if (length == 0)
        return 0;
    const TFormatSettings& fs = FormatSettings();
    p.needTime();
    const bool afternoon = p.hour >= 12;
    if (length == 5)  // am/pm, in the letters' own case
        out += f.mid(afternoon ? start + 3 : start, 2);
    else if (length == 3)  // a/p
        out += f[afternoon ? start + 2 : start];
    else
        out += afternoon ? fs.TimePMString : fs.TimeAMString;
    return length;
}

// "c": the short date, then the long time unless it is midnight.
void appendDateAndTime(QString& out, DateParts& p, int level)
{
    const TFormatSettings& fs = FormatSettings();
    appendFormat(out, fs.ShortDateFormat, p, level + 1);
    p.needTime();
    if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
        out += u' ';
        appendFormat(out, fs.LongTimeFormat, p, level + 1);
    }
}

void appendFormat(QString& out, const QString& f, DateParts& p, int level)
{
    if (level >= 2)
        return;
    const TFormatSettings& fs = FormatSettings();
    QChar lastToken = u' ';
    int i = 0;
    const int n = int(f.size());
    while (i < n) {
        const QChar starter = f[i++];
        auto count = [&] {
            int c = 1;
            while (i < n && f[i] == starter) {
                ++i;
                ++c;
            }
            return c;
        };
        QChar token = starter.unicode() < 128 ? starter.toUpper() : starter;
        if (token >= u'A' && token <= u'Z') {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        switch (token.unicode()) {
        case u'Y':
        case u'M':
        case u'D':
            appendDateToken(out, token, count(), p, level);
            break;
        case u'H': {
            const int c = count();
            appendTimeToken(out, token, c, twelveHourClockAhead(f, i), p);
            break;
        }
        case u'N':
        case u'S':
        case u'Z':
            appendTimeToken(out, token, count(), false, p);
            break;
        case u'A': {
            const int length = appendHalfDay(out, f, i - 1, p);
            if (length == 0)
                out += starter;
            else
                i += length - 1;
            break;
        }
        case u'T':
            appendFormat(out, count() == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, level + 1);
            break;
        case u'C':
            count();
            appendDateAndTime(out, p, level);
            break;
        case u'/':
            if (!fs.DateSeparator.isNull())
                out += fs.DateSeparator;
            break;
        case u':':
            if (!fs.TimeSeparator.isNull())
                out += fs.TimeSeparator;
            break;
        case u'\'':
        case u'"': {
            const int start = i;
            while (i < n && f[i] != starter)
                ++i;
            out += f.mid(start, i - start);
            if (i < n)
                ++i;
            break;
        }
        default:
            out += starter;
        }
    }
}

}  // namespace

QString FormatDateTime(const QString& format, TDateTime t)
{
    DateParts parts{t};
    QString out;
    appendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, parts, 0);
    return out;
}

QString DateToStr(TDateTime t)
{
    return FormatDateTime(FormatSettings().ShortDateFormat, t);
}

QString TimeToStr(TDateTime t)
{
    return FormatDateTime(FormatSettings().LongTimeFormat, t);
}

QString DateTimeToStr(TDateTime t)
{
    return FormatDateTime(QStringLiteral("c"), t);
}

// ---------------------------------------------------------------------------
// Text to date and time
// ---------------------------------------------------------------------------

namespace {

// A cursor over the text with the platform's scanning steps; each step skips
// blanks first.
class Scanner {
public:
    explicit Scanner(const QString& s) : s_(s) {}

    void blanks()
    {
        while (pos_ < s_.size() && s_[pos_] == u' ')
            ++pos_;
    }
    // Up to four digits (the platform stops once the number reaches 1000).
    bool number(int& value, int& length)
    {
        blanks();
        qsizetype i = pos_;
        int n = 0;
        while (i < s_.size() && s_[i] >= u'0' && s_[i] <= u'9' && n < 1000)
            n = n * 10 + (s_[i++].unicode() - u'0');
        if (i == pos_)
            return false;
        length = int(i - pos_);
        pos_ = i;
        value = n;
        return true;
    }
    bool character(QChar c)
    {
        blanks();
        if (pos_ < s_.size() && s_[pos_] == c && !c.isNull()) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool atEnd() const { return pos_ >= s_.size(); }

private:
    const QString& s_;
    qsizetype pos_ = 0;
};

enum class DateOrder { MDY, DMY, YMD };

DateOrder orderOf(const QString& shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        switch (c.toUpper().unicode()) {
        case u'Y':
        case u'E':
            return DateOrder::YMD;
        case u'M':
            return DateOrder::MDY;
        case u'D':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// Day, month and year in the order of the short date format; a year of one or
// two digits is placed in the century window; a missing year is the current one.
bool scanDate(Scanner& sc, TDateTime& out)
{
    const TFormatSettings& fs = FormatSettings();
    const DateOrder order = orderOf(fs.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(sc.number(n1, l1) && sc.character(fs.DateSeparator) && sc.number(n2, l2)))
        return false;
    int y, m, d;
    if (sc.character(fs.DateSeparator)) {
        if (!sc.number(n3, l3))
            return false;
        int yearLength;
        switch (order) {
        case DateOrder::MDY: y = n3; yearLength = l3; m = n1; d = n2; break;
        case DateOrder::DMY: y = n3; yearLength = l3; m = n2; d = n1; break;
        default: y = n1; yearLength = l1; m = n2; d = n3; break;
        }
        if (yearLength <= 2) {
            const int base = YearOf(Now()) - fs.TwoDigitYearCenturyWindow;
            y += base / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && y < base)
                y += 100;
        }
    } else {
        y = YearOf(Now());
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    sc.character(fs.DateSeparator);  // a closing separator is allowed
    sc.blanks();
    return TryEncodeDate(y, m, d, out);
}

// Hour, then optional minutes, seconds and a millisecond count after the
// decimal separator (read as a whole number: ",5" is 5 ms, as the platform reads it).
bool scanTime(Scanner& sc, TDateTime& out)
{
    const TFormatSettings& fs = FormatSettings();
    int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
    if (!sc.number(hour, len))
        return false;
    if (sc.character(fs.TimeSeparator)) {
        if (!sc.number(minute, len))
            return false;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(second, len))
                return false;
            if (sc.character(fs.DecimalSeparator) && !sc.number(msec, len))
                return false;
        }
    }
    sc.blanks();
    return TryEncodeTime(hour, minute, second, msec, out);
}

TDateTime require(bool ok, TDateTime v, const QString& s, data::ConversionFailure what)
{
    if (!ok)
        throw EConvertError(data::conversionMessage(what, s));
    return v;
}

}  // namespace

bool TryStrToDate(const QString& s, TDateTime& out)
{
    Scanner sc(s);
    TDateTime v = 0;
    if (!scanDate(sc, v) || !sc.atEnd())
        return false;
    out = v;
    return true;
}

bool TryStrToTime(const QString& s, TDateTime& out)
{
    Scanner sc(s);
    TDateTime v = 0;
    if (!scanTime(sc, v) || !sc.atEnd())
        return false;
    out = v;
    return true;
}

// A date with an optional time after it, or a time alone (on day 0). Text left
// after the time is refused.
bool TryStrToDateTime(const QString& s, TDateTime& out)
{
    Scanner sc(s);
    TDateTime date = 0, time = 0;
    if (!scanDate(sc, date))
        return TryStrToTime(s, out);
    if (!sc.atEnd() && (!scanTime(sc, time) || !sc.atEnd()))
        return false;
    out = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const QString& s)
{
    TDateTime v = 0;
    const bool ok = TryStrToDate(s, v);
    return require(ok, v, s, data::ConversionFailure::Date);
}

TDateTime StrToDateTime(const QString& s)
{
    TDateTime v = 0;
    const bool ok = TryStrToDateTime(s, v);
    return require(ok, v, s, data::ConversionFailure::DateTime);
}

TDateTime StrToTime(const QString& s)
{
    TDateTime v = 0;
    const bool ok = TryStrToTime(s, v);
    return require(ok, v, s, data::ConversionFailure::Time);
}

TDateTime StrToDateDef(const QString& s, TDateTime def)
{
    TDateTime v = 0;
    return TryStrToDate(s, v) ? v : def;
}
