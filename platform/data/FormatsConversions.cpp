// Text to numbers with the platform's rules: floats in the settings' decimal form,
// integers in decimal or '$' hexadecimal, and quoting of texts.
#include "platform/data/Formats.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/Exceptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// ---------------------------------------------------------------------------
// Text to number
// ---------------------------------------------------------------------------

namespace {

// Position of the first significant digit of a well-formed number text relative
// to the decimal point (1 for "5", 0 for "0.5", 3 for "1e2").
long decimalMagnitude(const std::string& text)
{
    // Counts integer digits from the first nonzero one, or goes down for each zero between the
    // point and that digit: "123.4" gives 3, "0.05" gives -1.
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
    // The exponent shifts the position, so "0.05e3" (50) gives -1 + 3 = 2. TryStrToFloat tells
    // overflow from underflow by the sign of this result.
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
    // The bounds test comes first, and only ASCII digits pass, so the casts to char below lose
    // nothing.
    auto isDigit = [&](int k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    // The number is rebuilt with '.' and 'e' because std::from_chars reads that form whatever the
    // settings or the locale.
    std::string text;
    skipBlanks();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        text.push_back(char(s[i++].unicode()));
    // Counts digits on both sides of the separator, so ",5" and "5," pass while a lone "," or sign
    // is refused.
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
    // With ',' as the decimal separator, "1.234" stops at the '.' and is refused here.
    if (i != n)
        return false;
    const char* first = text.c_str();
    // std::from_chars takes a leading '-' but not a '+'.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, text.c_str() + text.size(), value);
    if (end != text.c_str() + text.size())
        return false;
    // std::from_chars reports overflow and underflow with the same code and leaves value
    // unchanged, so the magnitude decides: "1e400" gives 401 and is refused, "1e-400" gives -399
    // and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Too small becomes zero; too large is not a number the system holds.
        if (decimalMagnitude(text) > 0)
            return false;
        value = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    // Written only on success, so the caller's value survives a refused text.
    out = value;
    return true;
}

double StrToFloat(const QString& s)
{
    double v = 0;
    if (!TryStrToFloat(s, v))
        throw EConvertError(data::conversionMessage(data::ConversionFailure::Float, s));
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
bool parseInteger(const QString& s, int bits, qint64& out)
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
            // At most 8 digits for 32 bits and 16 for 64, leading zeros included: "$000000001" is
            // refused as int.
            if (i - first >= bits / 4)
                return false;
            value = value * 16 + quint64(d);
        }
        if (i == first)
            return false;
        // Extends the sign from bit 31, so "$80000000" gives -2147483648 rather than 2147483648.
        if (bits == 32)
            value = quint64(qint64(qint32(quint32(value))));
        out = qint64(value);
        // Negating as unsigned wraps instead of overflowing; "-$FFFFFFFF" as int gives 1.
        if (negative)
            out = qint64(0 - quint64(out));
        return true;
    }
    const int first = i;
    // The negative range reaches one further: "-2147483648" is an int, "2147483648" is not.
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
    // Refuses an empty text, blanks alone and a sign with nothing after it.
    if (i == first)
        return false;
    // The magnitude 9223372036854775808 has no positive qint64, so the negation is done unsigned,
    // before the cast.
    out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

[[noreturn]] void ThrowInteger(const QString& s)
{
    throw EConvertError(data::conversionMessage(data::ConversionFailure::Integer, s));
}

}  // namespace

bool TryStrToInt64(const QString& s, qint64& out)
{
    qint64 v = 0;
    if (!parseInteger(s, 64, v))
        return false;
    out = v;
    return true;
}

bool TryStrToInt(const QString& s, int& out)
{
    qint64 v = 0;
    // The width of 32 makes parseInteger apply the int limits and the sign extension before the
    // value is narrowed.
    if (!parseInteger(s, 32, v))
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
    // A decimal number outside the int range gives def, just as a malformed text does.
    return TryStrToInt(s, v) ? v : def;
}

QString QuotedStr(const QString& s)
{
    QString inner = s;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too:
    // d'água becomes 'd''água', and an empty text becomes ''.
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}
