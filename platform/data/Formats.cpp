// Text conversions of numbers and dates with the platform's rules.
//
// Numbers: a double is first turned into its 18-significant-digit decimal form,
// correctly rounded (the precision of the platform's extended type, whose float
// formatting works on 18 digits). Every later rounding (to a mask's decimals, to
// the 15 digits of FloatToStr) is done on that decimal text, halves away from
// zero. So 1.005, whose double is 1.00499999999999989..., gives "1,00" with
// "0.00", and 0.125 gives "0,13".
#include "platform/data/Formats.h"
#include "platform/data/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

// ---------------------------------------------------------------------------
// Decimal form of a double
// ---------------------------------------------------------------------------

namespace {

constexpr int kMaxDigits = 18;     // significant digits kept of any value
constexpr int kGeneralDigits = 15;  // FloatToStr
constexpr int kNoLimit = 9999;      // "any number of decimals"

// value = 0.<digits> x 10^exponent; digits has no trailing zeros and is empty
// for zero (exponent 0 then).
struct FloatRec {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The value rounded to at most `precision` significant digits and at most
// `decimals` decimal places.
FloatRec ToDecimal(double v, int precision, int decimals)
{
    FloatRec r;
    r.negative = std::signbit(v);
    if (v == 0)
        return r;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", kMaxDigits - 1, std::fabs(v));
    // "d.ddddddddddddddddde+XX"
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    int exponent = std::atoi(p + 1) + 1;

    const long keep = std::min<long>(precision, long(exponent) + decimals);
    if (keep < 0)
        return FloatRec{r.negative, {}, 0};
    if (keep < long(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = int(keep) - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        exponent = 0;
    r.digits = std::move(digits);
    r.exponent = exponent;
    return r;
}

QString SpecialText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// The general format (ffGeneral): shortest text with `precision` significant
// digits; scientific when the value has more integer digits than the
// precision (1E15 and up for FloatToStr) or is below 0.0001 ("1E-5").
QString GeneralText(const FloatRec& r, int precision)
{
    if (r.digits.empty())
        return QStringLiteral("0");
    const QChar dec = FormatSettings().DecimalSeparator;
    QString out;
    if (r.negative)
        out += u'-';
    const auto digits = QString::fromLatin1(r.digits);
    if (r.exponent > precision || r.exponent < -3) {
        out += digits[0];
        if (digits.size() > 1)
            out += dec + digits.mid(1);
        const int e = r.exponent - 1;
        out += u'E';
        if (e < 0)
            out += u'-';
        out += QString::number(std::abs(e));
    } else if (r.exponent <= 0) {
        out += u'0' + QString(dec) + QString(-r.exponent, u'0') + digits;
    } else if (digits.size() <= r.exponent) {
        out += digits + QString(int(r.exponent - digits.size()), u'0');
    } else {
        out += digits.left(r.exponent) + dec + digits.mid(r.exponent);
    }
    return out;
}

QString GeneralText(double v, int precision)
{
    if (!std::isfinite(v))
        return SpecialText(v);
    return GeneralText(ToDecimal(v, precision, kNoLimit), precision);
}

// ---------------------------------------------------------------------------
// FormatFloat
// ---------------------------------------------------------------------------

// Start and end of each section of a mask (at most three), ';' inside quotes
// not counting.
struct Sections {
    int start[3] = {0, -1, -1};
    int end[3] = {0, -1, -1};
    int count = 1;

    bool present(int i) const { return i < count && end[i] > start[i]; }
};

Sections SplitSections(const QString& f)
{
    Sections s;
    int i = 0;
    for (int n = 0; n < 3; ++n) {
        s.start[n] = i;
        while (i < f.size() && f[i] != u';') {
            const QChar c = f[i++];
            if (c == u'"' || c == u'\'') {
                while (i < f.size() && f[i] != c)
                    ++i;
                if (i < f.size())
                    ++i;
            }
        }
        s.end[n] = i;
        s.count = n + 1;
        if (i >= f.size())
            break;
        ++i;  // the ';'
    }
    return s;
}

// What a section asks for.
struct SectionInfo {
    int digitCount = 0;     // '#' and '0' placeholders
    int decimalIndex = -1;  // placeholders before the first '.'
    int firstDigit = 0;     // integer digits always written
    int lastDigit = 0;      // minus the decimal digits always written
    bool thousands = false;
    bool scientific = false;
};

bool IsExponentAt(const QString& f, int i, int end)
{
    return (f[i] == u'E' || f[i] == u'e') && i + 1 < end && (f[i + 1] == u'+' || f[i + 1] == u'-');
}

SectionInfo ScanSection(const QString& f, int begin, int end)
{
    SectionInfo s;
    int first = std::numeric_limits<int>::max();
    int last = 0;
    for (int i = begin; i < end; ++i) {
        const QChar c = f[i];
        if (c == u'#' || c == u'0') {
            if (c == u'0') {
                first = std::min(first, s.digitCount);
                last = s.digitCount + 1;
            }
            ++s.digitCount;
        } else if (c == u'.') {
            if (s.decimalIndex < 0)
                s.decimalIndex = s.digitCount;
        } else if (c == u',') {
            s.thousands = true;
        } else if (c == u'"' || c == u'\'') {
            ++i;
            while (i < end && f[i] != c)
                ++i;
        } else if (!s.scientific && IsExponentAt(f, i, end)) {
            s.scientific = true;
            i += 2;
            while (i < end && f[i] == u'0')
                ++i;
            --i;
        }
    }
    if (s.decimalIndex < 0)
        s.decimalIndex = s.digitCount;
    s.lastDigit = std::min(0, s.decimalIndex - last);
    s.firstDigit = first == std::numeric_limits<int>::max() ? 0 : std::max(0, s.decimalIndex - first);
    return s;
}

// Writes the number through the section's placeholders, like the platform:
// placeholders are filled from the decimal point outwards; integer digits
// beyond the placeholders all go where the first placeholder is; '0' forces a
// digit, '#' writes one only when significant.
QString ApplySection(const QString& f, int begin, int end, const SectionInfo& s, const FloatRec& r,
                     bool minus)
{
    const TFormatSettings& fs = FormatSettings();
    QString out;
    if (minus)
        out += u'-';

    int digitPlace;
    int digitDelta;
    int exponentShown = 0;
    if (s.scientific) {
        digitPlace = s.decimalIndex;
        digitDelta = 0;
        exponentShown = r.digits.empty() ? 0 : r.exponent - s.decimalIndex;
    } else {
        digitDelta = r.exponent - s.decimalIndex;
        digitPlace = std::max(r.exponent, s.decimalIndex);
    }
    size_t next = 0;
    bool decimalWritten = false;

    auto write = [&](char digit) {
        if (digitPlace <= 0 && !decimalWritten) {
            out += fs.DecimalSeparator;
            decimalWritten = true;
        }
        out += QLatin1Char(digit);
        if (s.thousands && !fs.ThousandSeparator.isNull() && digitPlace > 1 && (digitPlace - 1) % 3 == 0)
            out += fs.ThousandSeparator;
    };
    auto putNext = [&] {
        if (next < r.digits.size())
            write(r.digits[next++]);
        else if (digitPlace > s.lastDigit)
            write('0');
        --digitPlace;
    };

    bool exponentWritten = false;
    for (int i = begin; i < end; ++i) {
        const QChar c = f[i];
        if (c == u'#' || c == u'0') {
            if (digitDelta < 0) {
                ++digitDelta;
                if (digitPlace <= s.firstDigit)
                    write('0');
                --digitPlace;
            } else {
                for (; digitDelta > 0; --digitDelta)
                    putNext();
                putNext();
            }
        } else if (c == u'.' || c == u',') {
            // placed by the digits
        } else if (c == u'"' || c == u'\'') {
            int j = i + 1;
            while (j < end && f[j] != c)
                ++j;
            out += f.mid(i + 1, j - i - 1);
            i = j;
        } else if (s.scientific && !exponentWritten && IsExponentAt(f, i, end)) {
            exponentWritten = true;
            out += c;
            const bool plus = f[i + 1] == u'+';
            i += 2;
            int width = 0;
            while (i < end && f[i] == u'0') {
                ++width;
                ++i;
            }
            --i;
            if (exponentShown < 0)
                out += u'-';
            else if (plus)
                out += u'+';
            out += QStringLiteral("%1").arg(std::abs(exponentShown), width, 10, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString FormatFloat(const QString& format, double v)
{
    if (!std::isfinite(v))
        return SpecialText(v);
    const Sections sections = SplitSections(format);
    if (!sections.present(0))
        return GeneralText(v, kGeneralDigits);

    int section = v > 0 ? 0 : v < 0 ? 1 : 2;
    bool minus = false;
    if (!sections.present(section)) {
        minus = section == 1;
        section = 0;
    }
    SectionInfo info = ScanSection(format, sections.start[section], sections.end[section]);
    FloatRec r = info.scientific ? ToDecimal(v, std::max(1, info.digitCount), kNoLimit)
                                 : ToDecimal(v, kMaxDigits, info.digitCount - info.decimalIndex);
    // More integer digits than the extended type holds: general format.
    if (!info.scientific && r.exponent > kMaxDigits)
        return GeneralText(v, kGeneralDigits);

    if (r.digits.empty()) {
        // Rounded to zero: the zero section, else the positive one, never "-0".
        const int zeroSection = sections.present(2) ? 2 : 0;
        if (zeroSection != section) {
            section = zeroSection;
            info = ScanSection(format, sections.start[section], sections.end[section]);
        }
        r = FloatRec{};
        minus = false;
    }
    return ApplySection(format, sections.start[section], sections.end[section], info, r, minus);
}

QString FloatToStr(double v)
{
    return GeneralText(v, kGeneralDigits);
}

QString FloatToStrF2(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDigits);
    if (!std::isfinite(v))
        return SpecialText(v);
    const FloatRec r = ToDecimal(v, kGeneralDigits, decimals);
    if (r.exponent > kGeneralDigits)
        return GeneralText(v, kGeneralDigits);
    QString out;
    if (r.negative && !r.digits.empty())
        out += u'-';
    const auto digits = QString::fromLatin1(r.digits);
    if (r.exponent <= 0)
        out += u'0';
    else
        out += digits.left(r.exponent).leftJustified(r.exponent, u'0');
    if (decimals > 0) {
        QString frac = r.exponent < 0 ? QString(-r.exponent, u'0') + digits
                                      : digits.mid(std::max(0, r.exponent));
        out += FormatSettings().DecimalSeparator + frac.leftJustified(decimals, u'0');
    }
    return out;
}

namespace data {

double roundDecimal(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    const FloatRec r = ToDecimal(v, kMaxDigits, std::clamp(decimals, 0, kMaxDigits));
    if (r.digits.empty())
        return 0.0;
    const std::string text = (r.negative ? "-0." : "0.") + r.digits + "e" + std::to_string(r.exponent);
    return std::strtod(text.c_str(), nullptr);
}

QString currencyText(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDigits);
    if (!std::isfinite(v))
        return SpecialText(v);
    const TFormatSettings& fs = FormatSettings();
    const FloatRec r = ToDecimal(v, kGeneralDigits, decimals);
    const auto digits = QString::fromLatin1(r.digits);
    QString whole = r.exponent <= 0 ? QStringLiteral("0") : digits.left(r.exponent).leftJustified(r.exponent, u'0');
    if (!fs.ThousandSeparator.isNull())
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, fs.ThousandSeparator);
    QString amount = whole;
    if (decimals > 0) {
        const QString frac = r.exponent < 0 ? QString(-r.exponent, u'0') + digits : digits.mid(std::max(0, r.exponent));
        amount += fs.DecimalSeparator + frac.leftJustified(decimals, u'0');
    }
    const QString& cur = fs.CurrencyString;
    if (!r.negative || r.digits.empty()) {
        switch (fs.CurrencyFormat) {
        case 0: return cur + amount;
        case 1: return amount + cur;
        case 3: return amount + u' ' + cur;
        default: return cur + u' ' + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + cur + amount + u')';
    case 1: return u'-' + cur + amount;
    case 2: return cur + u'-' + amount;
    case 3: return cur + amount + u'-';
    case 4: return u'(' + amount + cur + u')';
    case 5: return u'-' + amount + cur;
    case 6: return amount + u'-' + cur;
    case 7: return amount + cur + u'-';
    case 8: return u'-' + amount + u' ' + cur;
    case 10: return amount + u' ' + cur + u'-';
    case 11: return cur + u' ' + amount + u'-';
    case 12: return cur + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + cur;
    case 14: return QStringLiteral("(") + cur + u' ' + amount + u')';
    case 15: return u'(' + amount + u' ' + cur + u')';
    default: return u'-' + cur + u' ' + amount;
    }
}

}  // namespace data

QString CurrToStr(double v)
{
    // A currency value holds four decimals.
    if (!std::isfinite(v))
        return SpecialText(v);
    return GeneralText(ToDecimal(v, kMaxDigits, 4), kMaxDigits + 1);
}

// ---------------------------------------------------------------------------
// Text to number
// ---------------------------------------------------------------------------

namespace {

// Position of the first significant digit of a well-formed number text relative
// to the decimal point (1 for "5", 0 for "0.5", 3 for "1e2").
long DecimalMagnitude(const std::string& text)
{
    long magnitude = 0;
    bool seenPoint = false, significant = false;
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        const char c = text[i];
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0')
                significant = true;
            if (significant && !seenPoint)
                ++magnitude;
            else if (!significant && seenPoint)
                --magnitude;
        }
    }
    if (i < text.size())
        magnitude += std::strtol(text.c_str() + i + 1, nullptr, 10);
    return magnitude;
}

}  // namespace

bool TryStrToFloat(const QString& s, double& out)
{
    const QChar dec = FormatSettings().DecimalSeparator;
    int i = 0;
    const int n = int(s.size());
    auto skipBlanks = [&] {
        while (i < n && s[i] == u' ')
            ++i;
    };
    auto isDigit = [&](int k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    std::string text;
    skipBlanks();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        text.push_back(char(s[i++].unicode()));
    int digits = 0;
    for (; isDigit(i); ++i, ++digits)
        text.push_back(char(s[i].unicode()));
    if (i < n && s[i] == dec) {
        ++i;
        text.push_back('.');
        for (; isDigit(i); ++i, ++digits)
            text.push_back(char(s[i].unicode()));
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        text.push_back('e');
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            text.push_back(char(s[i++].unicode()));
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            text.push_back(char(s[i].unicode()));
    }
    skipBlanks();
    if (i != n)
        return false;
    const char* first = text.c_str();
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, text.c_str() + text.size(), value);
    if (end != text.c_str() + text.size())
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too small becomes zero; too large is not a number the system holds.
        if (DecimalMagnitude(text) > 0)
            return false;
        value = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

double StrToFloat(const QString& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

double StrToFloatDef(const QString& s, double def)
{
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

QString IntToStr(qint64 v)
{
    return QString::number(v);
}

namespace {

// Leading blanks, a sign, then decimal digits or '$' and hexadecimal digits; a
// hexadecimal text is a bit pattern of `bits` bits ("$FFFFFFFF" is -1 as int).
bool ParseInteger(const QString& s, int bits, qint64& out)
{
    const int n = int(s.size());
    int i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    quint64 value = 0;
    if (i < n && s[i] == u'$') {
        ++i;
        const int first = i;
        for (; i < n; ++i) {
            const QChar c = s[i];
            int d;
            if (c >= u'0' && c <= u'9')
                d = c.unicode() - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c.unicode() - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c.unicode() - u'A' + 10;
            else
                return false;
            if (i - first >= bits / 4)
                return false;
            value = value * 16 + quint64(d);
        }
        if (i == first)
            return false;
        if (bits == 32)
            value = quint64(qint64(qint32(quint32(value))));
        out = qint64(value);
        if (negative)
            out = qint64(0 - quint64(out));
        return true;
    }
    const int first = i;
    const quint64 limit = bits == 32 ? (negative ? 2147483648ull : 2147483647ull)
                                     : (negative ? 9223372036854775808ull : 9223372036854775807ull);
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + quint64(c.unicode() - u'0');
        if (value > limit)
            return false;
    }
    if (i == first)
        return false;
    out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

[[noreturn]] void ThrowInteger(const QString& s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

}  // namespace

bool TryStrToInt64(const QString& s, qint64& out)
{
    qint64 v = 0;
    if (!ParseInteger(s, 64, v))
        return false;
    out = v;
    return true;
}

bool TryStrToInt(const QString& s, int& out)
{
    qint64 v = 0;
    if (!ParseInteger(s, 32, v))
        return false;
    out = int(v);
    return true;
}

qint64 StrToInt64(const QString& s)
{
    qint64 v = 0;
    if (!TryStrToInt64(s, v))
        ThrowInteger(s);
    return v;
}

int StrToInt(const QString& s)
{
    int v = 0;
    if (!TryStrToInt(s, v))
        ThrowInteger(s);
    return v;
}

int StrToIntDef(const QString& s, int def)
{
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

QString QuotedStr(const QString& s)
{
    QString inner = s;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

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

QString Number(int n, int minDigits)
{
    return QStringLiteral("%1").arg(n, minDigits, 10, QLatin1Char('0'));
}

// Length of the half-day specifier at `at` ("am/pm" 5, "a/p" 3, "ampm" 4, any
// letter case), or 0.
int HalfDaySpecifierAt(const QString& f, int at)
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
bool TwelveHourClockAhead(const QString& f, int from)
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
            return HalfDaySpecifierAt(f, j) != 0;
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
void AppendFormat(QString& out, const QString& f, DateParts& p, int level)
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
        case u'Y': {
            const int c = count();
            p.needDate();
            out += c <= 2 ? Number(p.year % 100, 2) : Number(p.year, 4);
            break;
        }
        case u'M': {
            const int c = count();
            p.needDate();
            if (c <= 2)
                out += Number(p.month, c);
            else if (c == 3)
                out += fs.ShortMonthNames[size_t(p.month - 1)];
            else
                out += fs.LongMonthNames[size_t(p.month - 1)];
            break;
        }
        case u'D': {
            const int c = count();
            if (c <= 2) {
                p.needDate();
                out += Number(p.day, c);
            } else if (c == 3) {
                out += fs.ShortDayNames[size_t(DayOfWeek(p.value) - 1)];
            } else if (c == 4) {
                out += fs.LongDayNames[size_t(DayOfWeek(p.value) - 1)];
            } else if (c == 5) {
                AppendFormat(out, fs.ShortDateFormat, p, level + 1);
            } else {
                AppendFormat(out, fs.LongDateFormat, p, level + 1);
            }
            break;
        }
        case u'H': {
            const int c = count();
            p.needTime();
            int hour = p.hour;
            if (TwelveHourClockAhead(f, i)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += Number(hour, std::min(c, 2));
            break;
        }
        case u'A': {
            const int start = i - 1;
            const int length = HalfDaySpecifierAt(f, start);
            if (length == 0) {
                out += starter;
                break;
            }
            p.needTime();
            const bool afternoon = p.hour >= 12;
            if (length == 5)  // am/pm, in the letters' own case
                out += f.mid(afternoon ? start + 3 : start, 2);
            else if (length == 3)  // a/p
                out += f[afternoon ? start + 2 : start];
            else
                out += afternoon ? fs.TimePMString : fs.TimeAMString;
            i = start + length;
            break;
        }
        case u'N': {
            const int c = count();
            p.needTime();
            out += Number(p.minute, std::min(c, 2));
            break;
        }
        case u'S': {
            const int c = count();
            p.needTime();
            out += Number(p.second, std::min(c, 2));
            break;
        }
        case u'Z': {
            const int c = count();
            p.needTime();
            out += Number(p.msec, std::min(c, 3));
            break;
        }
        case u'T': {
            const int c = count();
            AppendFormat(out, c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, level + 1);
            break;
        }
        case u'C': {
            count();
            AppendFormat(out, fs.ShortDateFormat, p, level + 1);
            p.needTime();
            if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
                out += u' ';
                AppendFormat(out, fs.LongTimeFormat, p, level + 1);
            }
            break;
        }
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
    AppendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, parts, 0);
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

DateOrder OrderOf(const QString& shortDateFormat)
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
bool ScanDate(Scanner& sc, TDateTime& out)
{
    const TFormatSettings& fs = FormatSettings();
    const DateOrder order = OrderOf(fs.ShortDateFormat);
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
bool ScanTime(Scanner& sc, TDateTime& out)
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

TDateTime Require(bool ok, TDateTime v, const QString& s, const char* what)
{
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(s, QLatin1String(what)));
    return v;
}

}  // namespace

bool TryStrToDate(const QString& s, TDateTime& out)
{
    Scanner sc(s);
    TDateTime v = 0;
    if (!ScanDate(sc, v) || !sc.atEnd())
        return false;
    out = v;
    return true;
}

bool TryStrToTime(const QString& s, TDateTime& out)
{
    Scanner sc(s);
    TDateTime v = 0;
    if (!ScanTime(sc, v) || !sc.atEnd())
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
    if (!ScanDate(sc, date))
        return TryStrToTime(s, out);
    if (!sc.atEnd() && (!ScanTime(sc, time) || !sc.atEnd()))
        return false;
    out = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const QString& s)
{
    TDateTime v = 0;
    const bool ok = TryStrToDate(s, v);
    return Require(ok, v, s, "date");
}

TDateTime StrToDateTime(const QString& s)
{
    TDateTime v = 0;
    const bool ok = TryStrToDateTime(s, v);
    return Require(ok, v, s, "date and time");
}

TDateTime StrToTime(const QString& s)
{
    TDateTime v = 0;
    const bool ok = TryStrToTime(s, v);
    return Require(ok, v, s, "time");
}

TDateTime StrToDateDef(const QString& s, TDateTime def)
{
    TDateTime v = 0;
    return TryStrToDate(s, v) ? v : def;
}
