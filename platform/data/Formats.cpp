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
FloatRec toDecimal(double v, int precision, int decimals)
{
    FloatRec r;
    r.negative = std::signbit(v);
    if (v == 0)
        return r;
    char buf[40];
    const int written = std::snprintf(buf, sizeof buf, "%.*e", kMaxDigits - 1, std::fabs(v));
    // "d.ddddddddddddddddde+XX"
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    const char* e = p + 1;
    if (e < buf + written && *e == '+')
        ++e;
    int exponent = 0;
    std::from_chars(e, buf + written, exponent);
    ++exponent;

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

QString specialText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// The general format (ffGeneral): shortest text with `precision` significant
// digits; scientific when the value has more integer digits than the
// precision (1E15 and up for FloatToStr) or is below 0.0001 ("1E-5").
QString generalText(const FloatRec& r, int precision)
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

QString generalText(double v, int precision)
{
    if (!std::isfinite(v))
        return specialText(v);
    return generalText(toDecimal(v, precision, kNoLimit), precision);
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

Sections splitSections(const QString& f)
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

bool isExponentAt(const QString& f, int i, int end)
{
    return (f[i] == u'E' || f[i] == u'e') && i + 1 < end && (f[i + 1] == u'+' || f[i + 1] == u'-');
}

SectionInfo scanSection(const QString& f, int begin, int end)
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
        } else if (!s.scientific && isExponentAt(f, i, end)) {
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

// Writes the exponent mark at `at` ("E+00", "e-0"...) with the exponent in as many
// digits as the mask's zeros ask for; answers the position of its last character.
int appendExponent(QString& out, const QString& f, int at, int end, int exponent)
{
    out += f[at];
    const bool plus = f[at + 1] == u'+';
    int i = at + 2;
    int width = 0;
    while (i < end && f[i] == u'0') {
        ++width;
        ++i;
    }
    if (exponent < 0)
        out += u'-';
    else if (plus)
        out += u'+';
    out += QStringLiteral("%1").arg(std::abs(exponent), width, 10, QLatin1Char('0'));
    return i - 1;
}

// Writes the number through the section's placeholders, like the platform:
// placeholders are filled from the decimal point outwards; integer digits
// beyond the placeholders all go where the first placeholder is; '0' forces a
// digit, '#' writes one only when significant.
QString applySection(const QString& f, int begin, int end, const SectionInfo& s, const FloatRec& r,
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
        } else if (s.scientific && !exponentWritten && isExponentAt(f, i, end)) {
            exponentWritten = true;
            i = appendExponent(out, f, i, end, exponentShown);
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
        return specialText(v);
    const Sections sections = splitSections(format);
    if (!sections.present(0))
        return generalText(v, kGeneralDigits);

    int section = v > 0 ? 0 : v < 0 ? 1 : 2;
    bool minus = false;
    if (!sections.present(section)) {
        minus = section == 1;
        section = 0;
    }
    SectionInfo info = scanSection(format, sections.start[section], sections.end[section]);
    FloatRec r = info.scientific ? toDecimal(v, std::max(1, info.digitCount), kNoLimit)
                                 : toDecimal(v, kMaxDigits, info.digitCount - info.decimalIndex);
    // More integer digits than the extended type holds: general format.
    if (!info.scientific && r.exponent > kMaxDigits)
        return generalText(v, kGeneralDigits);

    if (r.digits.empty()) {
        // Rounded to zero: the zero section, else the positive one, never "-0".
        const int zeroSection = sections.present(2) ? 2 : 0;
        if (zeroSection != section) {
            section = zeroSection;
            info = scanSection(format, sections.start[section], sections.end[section]);
        }
        r = FloatRec{};
        minus = false;
    }
    return applySection(format, sections.start[section], sections.end[section], info, r, minus);
}

QString FloatToStr(double v)
{
    return generalText(v, kGeneralDigits);
}

QString FloatToStrF2(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDigits);
    if (!std::isfinite(v))
        return specialText(v);
    const FloatRec r = toDecimal(v, kGeneralDigits, decimals);
    if (r.exponent > kGeneralDigits)
        return generalText(v, kGeneralDigits);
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
    const FloatRec r = toDecimal(v, kMaxDigits, std::clamp(decimals, 0, kMaxDigits));
    if (r.digits.empty())
        return 0.0;
    const std::string text = (r.negative ? "-0." : "0.") + r.digits + "e" + std::to_string(r.exponent);
    return std::strtod(text.c_str(), nullptr);
}

QString currencyText(double v, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDigits);
    if (!std::isfinite(v))
        return specialText(v);
    const TFormatSettings& fs = FormatSettings();
    const FloatRec r = toDecimal(v, kGeneralDigits, decimals);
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
        return specialText(v);
    return generalText(toDecimal(v, kMaxDigits, 4), kMaxDigits + 1);
}
