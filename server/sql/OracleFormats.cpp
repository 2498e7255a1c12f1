/*
 * Turns dates and numbers into text and back under the database's format masks, and does its
 * rounding, truncation and month arithmetic, in functions that keep no state between calls. Date
 * masks go through SplitDateMask, whose list of parts both formatDate and parseDate walk in order;
 * parseDate also reads today's date to fill what the text omits. The number side works on the
 * 15-digit decimal a double stands for: keepDecimals does the cutting, and formatNumber rounds
 * through it before laying digits over the mask. Unusable masks and date texts raise
 * EConvertError, while parseNumber answers an unreadable text with an empty optional.
 */
#include "server/sql/OracleFormats.h"

#include "platform/data/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace server::oracle {
namespace {

// Indexed by month minus one. The names hold accented letters as UTF-8, so they are read with
// fromUtf8; padding and matching then count characters, not bytes.
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",   "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Indexed by DayOfWeek minus one, so Sunday must stay first.
const char* const kDays[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                             "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

// Date mask elements, longest first so that "HH24" wins over "HH" and "MONTH" over "MON".
const char* const kDateElements[] = {"MONTH", "HH24", "HH12", "YYYY", "RRRR", "SSSSS", "YYY", "MON", "DDD", "DAY",
                                     "YY",    "RR",   "MM",   "DD",   "DY",   "HH",    "MI",  "SS",  "AM",  "PM",
                                     "FF",    "FM",   "Q",    "D",    "Y"};

// One piece of a date mask: either an element or literal text, told apart by whether element is
// empty.
struct MaskPart {
    QString element;  // upper-case element, empty for literal text
    QString literal;
    QString raw;      // the element as written (its case decides the case of names)
};

// Scans the mask left to right and takes the first element of kDateElements that matches at each
// position, ignoring case. "DD/MM" becomes DD, the literal "/", MM. Letters that begin no element
// raise EConvertError, so free words must stand in double quotes.
QList<MaskPart> SplitDateMask(const QString& mask) {
    QList<MaskPart> parts;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask[i];
        if (c == u'"') {
            // Quoted text becomes one literal without its quotes; when the closing quote is
            // absent, the literal runs to the end of the mask.
            const qsizetype end = mask.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            parts.append(MaskPart{QString(), mask.mid(i + 1, stop - i - 1), QString()});
            i = stop + 1;
            continue;
        }
        if (c.isLetter()) {
            bool found = false;
            for (const char* el : kDateElements) {
                const qsizetype len = qsizetype(strlen(el));
                if (mask.mid(i, len).compare(QLatin1String(el), Qt::CaseInsensitive) == 0) {
                    parts.append(MaskPart{QString::fromLatin1(el), QString(), mask.mid(i, len)});
                    i += len;
                    found = true;
                    break;
                }
            }
            if (!found)
                throw EConvertError(QStringLiteral("Elemento de máscara de data desconhecido em '%1'").arg(mask));
            continue;
        }
        // Digits, spaces and punctuation outside quotes become one literal part per character,
        // which lets parseDate match them one at a time.
        parts.append(MaskPart{QString(), QString(c), QString()});
        ++i;
    }
    return parts;
}

// Takes an upper-case name and gives it the case the mask element was written in: "MONTH" gives
// MARÇO, "Month" gives Março, "month" gives março. Only the first two letters of raw decide.
QString CaseLike(const QString& name, const QString& raw) {
    if (raw.size() >= 2 && raw[0].isUpper() && raw[1].isLower())
        return name.left(1) + name.mid(1).toLower();
    if (!raw.isEmpty() && raw[0].isLower())
        return name.toLower();
    return name;
}

QString Pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// Picks the century for a two-digit year from the half of the century that today falls in. With a
// current year of 2024, 49 gives 2049 and 50 gives 1950; with a current year of 2060, 49 gives
// 2149 and 50 gives 2050.
int RrYear(int twoDigits) {
    const int now = YearOf(Date());
    const int century = now / 100 * 100;
    const int nowYy = now % 100;
    if (twoDigits < 50)
        return nowYy < 50 ? century + twoDigits : century + 100 + twoDigits;
    return nowYy < 50 ? century - 100 + twoDigits : century + twoDigits;
}

[[noreturn]] void BadDate(const QString& text, const QString& mask) {
    throw EConvertError(QStringLiteral("Data inválida '%1' para a máscara '%2'").arg(text, mask));
}

}  // namespace

// Tells a number mask from a date mask by the presence of a digit position. The digits inside HH24
// and HH12 are neither 0 nor 9, so those elements do not make a date mask look numeric.
bool isNumberMask(const QString& mask) {
    for (QChar c : mask)
        if (c == u'0' || c == u'9')
            return true;
    return false;
}

// Writes each mask part in turn. Names and numbers keep a fixed width unless FM is on, and the
// case of names follows the mask through CaseLike.
QString formatDate(TDateTime value, const QString& mask) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    bool fm = false;
    QString out;
    for (const MaskPart& p : SplitDateMask(mask)) {
        const QString& e = p.element;
        if (e.isEmpty()) {
            out += p.literal;
        } else if (e == u"FM") {
            // FM is a switch: it affects the parts after it until the next FM. It drops the
            // padding of names, days, months and clock parts, but years, DDD, SSSSS and FF keep
            // their width.
            fm = !fm;
        } else if (e == u"YYYY" || e == u"RRRR") {
            out += Pad(y, 4);
        } else if (e == u"YYY") {
            out += Pad(y % 1000, 3);
        } else if (e == u"YY" || e == u"RR") {
            out += Pad(y % 100, 2);
        } else if (e == u"Y") {
            out += QString::number(y % 10);
        } else if (e == u"Q") {
            out += QString::number((mo - 1) / 3 + 1);
        } else if (e == u"MM") {
            out += fm ? QString::number(mo) : Pad(mo, 2);
        } else if (e == u"MON") {
            out += CaseLike(QString::fromUtf8(kMonthsShort[mo - 1]), p.raw);
        } else if (e == u"MONTH") {
            const QString name = CaseLike(QString::fromUtf8(kMonths[mo - 1]), p.raw);
            // Nine is the length of the longest month name, FEVEREIRO; the day names below pad to
            // 13, the length of SEGUNDA-FEIRA.
            out += fm ? name : name.leftJustified(9);
        } else if (e == u"DD") {
            out += fm ? QString::number(d) : Pad(d, 2);
        } else if (e == u"DDD") {
            // Day of the year counted from 1: 1 February is 31 days after 1 January, so it prints
            // 032.
            out += Pad(int(DateOf(value) - EncodeDate(y, 1, 1)) + 1, 3);
        } else if (e == u"D") {
            out += QString::number(DayOfWeek(value));
        } else if (e == u"DY") {
            out += CaseLike(QString::fromUtf8(kDaysShort[DayOfWeek(value) - 1]), p.raw);
        } else if (e == u"DAY") {
            const QString name = CaseLike(QString::fromUtf8(kDays[DayOfWeek(value) - 1]), p.raw);
            out += fm ? name : name.leftJustified(13);
        } else if (e == u"HH24") {
            out += fm ? QString::number(h) : Pad(h, 2);
        } else if (e == u"HH" || e == u"HH12") {
            // The twelve-hour clock has no zero: hours 0 and 12 both print 12, and 13 prints 1.
            const int h12 = h % 12 == 0 ? 12 : h % 12;
            out += fm ? QString::number(h12) : Pad(h12, 2);
        } else if (e == u"MI") {
            out += fm ? QString::number(mi) : Pad(mi, 2);
        } else if (e == u"SS") {
            out += fm ? QString::number(s) : Pad(s, 2);
        } else if (e == u"SSSSS") {
            out += Pad(h * 3600 + mi * 60 + s, 5);
        } else if (e == u"AM" || e == u"PM") {
            // AM and PM are interchangeable in a mask; the hour decides which of the two is
            // written.
            out += CaseLike(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), p.raw);
        } else if (e == u"FF") {
            out += Pad(ms, 3);
        }
    }
    return out;
}

// Walks the mask parts and the text together, with i as the position in the text that each part
// moves forward. The text may end before the mask does, but text left over after the mask is an
// error. Elements that only make sense for output, such as DDD, DAY or Q, are refused when text
// remains for them. Failures raise EConvertError, which dateArg catches to report the offending
// text.
TDateTime parseDate(const QString& text, const QString& maskIn) {
    const QString mask = maskIn.isEmpty() ? QStringLiteral("DD/MM/RRRR HH24:MI:SS") : maskIn;
    const QList<MaskPart> parts = SplitDateMask(mask);
    // What the text leaves out: the current year and month, the first day, midnight.
    int y = YearOf(Date()), mo = MonthOf(Date()), d = 1, h = 0, mi = 0, s = 0, ms = 0;
    bool pm = false, ampm = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Reads at least one and at most maxDigits digits and returns how many it took, which RRRR and
    // FF need to interpret the value. The limit also lets digits without separators be split:
    // "01022024" under DD/MM/RRRR reads as 01, 02 and 2024.
    auto readInt = [&](int maxDigits, int& out) -> int {
        qsizetype start = i;
        while (i < n && i - start < maxDigits && text[i].isDigit())
            ++i;
        if (i == start)
            BadDate(text, mask);
        out = text.mid(start, i - start).toInt();
        return int(i - start);
    };
    for (const MaskPart& p : parts) {
        // Blanks before a part are skipped, except when the part is itself a space. Otherwise that
        // literal would face the following character and could swallow a punctuation mark meant
        // for a later part.
        while (i < n && text[i].isSpace() && !(p.element.isEmpty() && p.literal == u" "))
            ++i;
        if (i >= n)
            break;  // the rest of the mask takes its defaults (a date without time)
        const QString& e = p.element;
        // A literal consumes one character only if that is not a letter or digit; a separator
        // absent from the text is therefore tolerated and the next element reads on from the same
        // place.
        if (e.isEmpty()) {
            // Punctuation matches any punctuation, as the database is lenient there.
            if (!text[i].isLetterOrNumber())
                ++i;
            continue;
        }
        if (e == u"FM")
            continue;
        if (e == u"YYYY" || e == u"RRRR") {
            const int digits = readInt(4, y);
            // A year of one or two digits under RRRR is given a century; three or four digits are
            // taken as written.
            if (digits <= 2 && e == u"RRRR")
                y = RrYear(y);
        } else if (e == u"YY" || e == u"RR") {
            readInt(2, y);
            // YY always uses the current century, while RR may choose a neighbouring one.
            y = (e == u"RR") ? RrYear(y) : YearOf(Date()) / 100 * 100 + y;
        } else if (e == u"MM") {
            readInt(2, mo);
        } else if (e == u"MON" || e == u"MONTH") {
            bool found = false;
            for (int k = 0; k < 12 && !found; ++k) {
                // The full name is tried before the short one; matching MAR first would leave the
                // rest of MARÇO in the text and fail later.
                for (const char* name : {kMonths[k], kMonthsShort[k]}) {
                    const QString nm = QString::fromUtf8(name);
                    if (text.mid(i, nm.size()).compare(nm, Qt::CaseInsensitive) == 0) {
                        mo = k + 1;
                        i += nm.size();
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                BadDate(text, mask);
        } else if (e == u"DD") {
            readInt(2, d);
        } else if (e == u"HH24" || e == u"HH" || e == u"HH12") {
            readInt(2, h);
            ampm = ampm || e != u"HH24";
        } else if (e == u"MI") {
            readInt(2, mi);
        } else if (e == u"SS") {
            readInt(2, s);
        } else if (e == u"FF") {
            int frac = 0;
            const int digits = readInt(9, frac);
            // Scales the fraction to milliseconds by its digit count: "5" is 5 / 10^-2 = 500, and
            // "123456" is 123456 / 10^3 = 123, the rest being cut. Nine digits still fit an int.
            ms = int(frac / std::pow(10.0, digits - 3));
        } else if (e == u"AM" || e == u"PM") {
            pm = text.mid(i, 2).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
            i += 2;
        } else {
            BadDate(text, mask);
        }
    }
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n)
        BadDate(text, mask);
    // Only a twelve-hour element lets PM shift the hour: 1 PM becomes 13 and 12 PM stays 12.
    if (ampm && pm && h < 12)
        h += 12;
    TDateTime date = 0, time = 0;
    // The range check happens here, not while reading, so a date such as 31/02 is refused at this
    // point.
    if (!TryEncodeDate(y, mo, d, date) || !TryEncodeTime(h, mi, s, ms, time))
        BadDate(text, mask);
    // A TDateTime before day zero keeps its time as the size of the fraction, so the time is
    // subtracted: day -1 at 06:00 is -1.25, not -0.75.
    return date >= 0 ? date + time : date - time;
}

namespace {

// The decimal a double stands for, as the database's NUMBER would hold it: its 15
// significant digits (all a double carries reliably) and the power of ten of the
// first one.
struct Decimal15 {
    bool negative = false;
    qint64 digits = 0;  // 15 digits, 0 for zero
    int exponent = 0;   // value = digits * 10^(exponent - 14)
};

// Lets printf do the decimal rounding and reads its digits back: 2.5 gives digits 250000000000000
// and exponent 0. Zero and non-finite values leave digits at 0, so callers test for them first.
Decimal15 toDecimal15(double value) {
    Decimal15 d;
    if (value == 0 || !std::isfinite(value))
        return d;
    char buf[40];
    const int written = std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));  // d.dddddddddddddde±X
    d.negative = value < 0;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits = d.digits * 10 + (*p - '0');
    const char* e = std::strchr(buf, 'e') + 1;
    // from_chars does not accept a leading plus sign, which printf writes for exponents of zero
    // and above.
    if (*e == '+')
        ++e;
    std::from_chars(e, buf + written, d.exponent);
    return d;
}

// digits * 10^power10 as the nearest double.
double fromDigits(bool negative, qint64 digits, int power10) {
    // Going through text makes the conversion round once; multiplying by a power of ten could
    // round again and miss the nearest double.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llde%d", negative ? "-" : "", static_cast<long long>(digits), power10);
    return std::strtod(buf, nullptr);
}

// Keeps `decimals` decimals of the value's 15-digit decimal; `roundUp` says whether
// a dropped first digit of 5 or more carries (ROUND) or not (TRUNC).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Decides from the double when it is clearly to one side of the cut, and from its decimal digits
// otherwise. Rounding 1.005 to 2 decimals shows why: the product with 100 falls just under 100.5,
// so the slow path takes digits 100500000000000, keeps 100, sees a half, and returns 1.01.
// Negative decimals cut left of the decimal point and use the slow path: 1250 rounded at -2 gives
// 1300.
double keepDecimals(double value, int decimals, bool roundUp) {
    if (!std::isfinite(value))
        return value;
    // Fast path for every value not within a hair of the cut, where the double and its
    // 15-digit decimal (at most 5e-15 apart, relatively) fall on the same side: TRUNC
    // of every date and of most numbers runs once per row.
    if (decimals >= 0 && decimals <= 22) {
        const double power = kPowersOfTen[decimals];
        const double magnitude = std::fabs(value * power);
        if (magnitude >= 4503599627370496.0)  // 2^52: nothing after the cut
            return value;
        const double whole = std::floor(magnitude);
        const double fraction = magnitude - whole;
        const double margin = 1e-13 * std::max(1.0, magnitude);
        if (fraction == 0)
            return value;
        // Rounding is doubtful near a half, truncation only just below the next whole number.
        // Truncating 0.29 to 2 decimals multiplies to slightly under 29; floor would give 0.28, so
        // it goes on to the decimal digits, which give 0.29.
        const bool clear = roundUp ? std::fabs(fraction - 0.5) > margin : 1.0 - fraction > margin;
        if (clear)
            return std::copysign(whole + (roundUp && fraction > 0.5 ? 1.0 : 0.0), value) / power;
    }
    const Decimal15 d = toDecimal15(value);
    if (d.digits == 0)
        return 0;
    const int kept = d.exponent + 1 + decimals;  // significant digits left of the cut
    if (kept >= 15)
        return fromDigits(d.negative, d.digits, d.exponent - 14);
    // With no digit left of the cut and a further zero after it, the value is under a tenth of the
    // last kept unit and cannot round up. Exactly 0 must go on: 0.005 at 2 decimals still becomes
    // 0.01.
    if (kept < 0)
        return 0;
    qint64 divisor = 1;
    for (int i = 0; i < 15 - kept; ++i)
        divisor *= 10;
    qint64 prefix = d.digits / divisor;
    if (roundUp && (d.digits % divisor) * 2 >= divisor)
        ++prefix;  // halves away from zero
    if (prefix == 0)
        return 0;
    return fromDigits(d.negative, prefix, -decimals);
}

}  // namespace

double roundHalfAway(double value, int decimals) { return keepDecimals(value, decimals, true); }

double truncDecimals(double value, int decimals) { return keepDecimals(value, decimals, false); }

// Replaces a double by the one nearest its 15-digit decimal, which removes the noise of binary
// addition. For 0.1 + 0.2, k is 15, the scaled value rounds to 300000000000000, and dividing gives
// 0.3.
double toDecimal(double value) {
    if (value == 0 || !std::isfinite(value))
        return value;
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-7)
        return value;  // whole numbers a double holds exactly, or too small to matter
    // The power of ten that makes 15 significant digits whole; both factors exact.
    const int k = 14 - int(std::floor(std::log10(magnitude)));
    // Keeps the index inside kPowersOfTen: just below 1e15, log10 can round up to 15 and make k
    // -1.
    if (k < 0 || k > 22)
        return value;
    return std::nearbyint(value * kPowersOfTen[k]) / kPowersOfTen[k];
}

// Only builds the message; raising the error is left to the caller.
QString valueTooLarge(const QString& column, qsizetype actual, int maximum) {
    return QStringLiteral("ORA-12899: valor grande demais para a coluna %1 (real: %2, máximo: %3) (value too large for column)")
        .arg(column)
        .arg(actual)
        .arg(maximum);
}

// Whole numbers print as integers, others with up to 15 significant digits, a decimal comma and no
// zero before it.
QString numberToText(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 9e18)
        return QString::number(qint64(value));
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // The 'g' format turns to an exponent for small values, so they are written again in plain
        // decimals: 0.00001234 ends as ",00001234". Decimals past the fifteenth place are lost.
        s = QString::number(value, 'f', 15);
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);  // a whole number has no decimal separator
    }
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    s.replace(u'.', u',');
    return s;
}

// Strips FM, S and MI from the mask, rounds to the mask's decimals, lays the whole digits over the
// mask from the right, then adds decimals and sign. For 1234.5 under 9G990D00 the result is "
// 1.234,50", the leading blank being the place of the sign. Any other mask character raises
// EConvertError.
QString formatNumber(double value, const QString& maskIn) {
    QString mask = maskIn.trimmed().toUpper();
    bool fm = false;
    if (mask.startsWith(QLatin1String("FM"))) {
        fm = true;
        mask.remove(0, 2);
    }
    bool signFront = false, minusBack = false;
    if (mask.startsWith(u'S')) {
        signFront = true;
        mask.remove(0, 1);
    }
    if (mask.endsWith(QLatin1String("MI"))) {
        minusBack = true;
        mask.chop(2);
    }
    qsizetype dec = mask.indexOf(u'.');
    if (dec < 0)
        dec = mask.indexOf(u'D');
    const QString intMask = dec < 0 ? mask : mask.left(dec);
    const QString fracMask = dec < 0 ? QString() : mask.mid(dec + 1);
    for (QChar c : mask)
        if (!QStringLiteral("09,.GD").contains(c))
            throw EConvertError(QStringLiteral("Máscara numérica não suportada: '%1'").arg(maskIn));
    const int fracDigits = int(fracMask.count(u'0') + fracMask.count(u'9'));
    const bool negative = value < 0;
    // Rounding comes before the width check because a carry can add a digit: 99.995 under 90D00
    // becomes 100.00, which no longer fits two positions.
    const double rounded = roundHalfAway(std::fabs(value), fracDigits);
    QString digits = QString::number(rounded, 'f', fracDigits);
    QString intDigits = digits.section(u'.', 0, 0);
    QString fracText = fracDigits > 0 ? digits.section(u'.', 1, 1) : QString();
    const int intPositions = int(intMask.count(u'0') + intMask.count(u'9'));
    if (intDigits == u"0" && intMask.indexOf(u'0') < 0 && fracDigits > 0)
        intDigits.clear();  // ".50" for 9.99 masks, as the database writes it
    // A number too wide for its mask is not cut but shown as # signs, one more than the mask's
    // length to cover the sign: 1000 under 990 gives "####".
    if (intDigits.size() > intPositions) {
        return QString(mask.size() + 1, u'#');
    }
    // Integer part, right to left over the mask.
    QString intOut;
    qsizetype di = intDigits.size() - 1;
    const qsizetype firstZero = intMask.indexOf(u'0');
    for (qsizetype m = intMask.size() - 1; m >= 0; --m) {
        const QChar mc = intMask[m];
        if (mc == u'0' || mc == u'9') {
            if (di >= 0)
                intOut.prepend(intDigits[di--]);
            else if (firstZero >= 0 && m >= firstZero)
                intOut.prepend(u'0');
            else
                intOut.prepend(u' ');
        } else {  // group separator
            // A separator appears only when a digit or a filling zero stands to its left;
            // otherwise a blank holds its place, so 12 under 9G990 shows no dot.
            const bool digitsLeft = di >= 0 || (firstZero >= 0 && m > firstZero);
            intOut.prepend(digitsLeft ? (mc == u'G' ? u'.' : mc) : u' ');
        }
    }
    if (intDigits.isEmpty() && fracDigits == 0 && intOut.trimmed().isEmpty())
        intOut[intOut.size() - 1] = u'0';
    QString fracOut;
    if (dec >= 0) {
        fracOut = (mask[dec] == u'D') ? QStringLiteral(",") : QStringLiteral(".");
        fracOut += fracText;
        if (fm) {
            // FM drops the trailing zeros of 9 positions.
            qsizetype keep = fracOut.size();
            // Trimming stops at the first 0 position or nonzero digit and never takes the
            // separator: under FM990D99, 1.5 gives "1,5" and 2 gives "2,".
            for (qsizetype m = fracMask.size() - 1; m >= 0 && keep > 1; --m) {
                if (fracMask[m] == u'9' && fracOut[keep - 1] == u'0')
                    --keep;
                else
                    break;
            }
            fracOut.truncate(keep);
        }
    }
    QString body = intOut + fracOut;
    // The sign depends on the rounded value, so -0.001 under 990D00 prints as 0,00 without a
    // minus.
    QString sign = negative && rounded != 0 ? QStringLiteral("-") : (signFront ? QStringLiteral("+") : QStringLiteral(" "));
    QString out;
    if (minusBack) {
        out = body + (negative && rounded != 0 ? QStringLiteral("-") : QStringLiteral(" "));
    } else {
        // The sign sits just left of the first printed character.
        qsizetype firstChar = 0;
        while (firstChar < body.size() && body[firstChar] == u' ')
            ++firstChar;
        out = QString(firstChar, u' ') + sign + body.mid(firstChar);
    }
    if (fm)
        out = out.trimmed();
    return out;
}

// A comma, when present, is the decimal separator and dots are grouping: "1.234,56" is 1234.56.
// Without a comma, one dot is decimal ("2.5") and several are grouping ("1.234.567"). Empty text
// gives no value.
std::optional<double> parseNumber(const QString& textIn) {
    QString text = textIn.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.contains(u',')) {
        text.remove(u'.');
        text.replace(u',', u'.');
    } else if (text.count(u'.') > 1) {
        text.remove(u'.');
    }
    bool ok = false;
    for (QChar c : text)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Gives the start of the period that contains the value; an empty format means the day, and an
// unknown one raises EConvertError.
TDateTime truncDate(TDateTime value, const QString& fmtIn) {
    const QString fmt = fmtIn.trimmed().toUpper();
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    const TDateTime day = DateOf(value);
    if (fmt.isEmpty() || fmt == u"DD" || fmt == u"DDD" || fmt == u"J")
        return day;
    if (fmt == u"MM" || fmt == u"MON" || fmt == u"MONTH" || fmt == u"RM")
        return EncodeDate(y, mo, 1);
    if (fmt == u"YYYY" || fmt == u"YYY" || fmt == u"YY" || fmt == u"Y" || fmt == u"YEAR" || fmt == u"RRRR" || fmt == u"RR" ||
        fmt == u"SYYYY")
        return EncodeDate(y, 1, 1);
    if (fmt == u"Q")
        return EncodeDate(y, (mo - 1) / 3 * 3 + 1, 1);
    // The week starts on Sunday: Thursday 14/03/2024 is day 5, so four days are taken off, giving
    // 10/03/2024.
    if (fmt == u"D" || fmt == u"DY" || fmt == u"DAY")
        return day - (DayOfWeek(value) - 1);
    if (fmt == u"HH" || fmt == u"HH24" || fmt == u"HH12")
        return day + EncodeTime(h, 0, 0, 0);
    if (fmt == u"MI")
        return day + EncodeTime(h, mi, 0, 0);
    throw EConvertError(QStringLiteral("Formato de TRUNC de data não suportado: '%1'").arg(fmtIn));
}

// Goes to the nearer period start, with fixed turning points: noon for days, the 16th for months
// whatever their length, and 1 July for years. It accepts fewer formats than truncDate, and those
// it passes on must be known there too.
TDateTime roundDate(TDateTime value, const QString& fmtIn) {
    const QString fmt = fmtIn.trimmed().toUpper();
    if (fmt.isEmpty() || fmt == u"DD" || fmt == u"DDD" || fmt == u"J")
        return DateOf(value + 0.5);
    if (fmt == u"MM" || fmt == u"MON" || fmt == u"MONTH") {
        const TDateTime first = truncDate(value, fmt);
        return DayOf(value) >= 16 ? IncMonth(first, 1) : first;
    }
    if (fmt == u"YYYY" || fmt == u"YEAR" || fmt == u"YY" || fmt == u"RRRR") {
        const TDateTime first = truncDate(value, fmt);
        return MonthOf(value) >= 7 ? IncYear(first, 1) : first;
    }
    throw EConvertError(QStringLiteral("Formato de ROUND de data não suportado: '%1'").arg(fmtIn));
}

// Counts months from zero so that division gives the year and the remainder the month. The last
// day of a month stays a last day: 31/01/2024 plus 1 is 29/02/2024, and 29/02/2024 plus 1 is
// 31/03/2024. The time of day is kept.
TDateTime addMonths(TDateTime value, int months) {
    int y, mo, d;
    DecodeDate(value, y, mo, d);
    const bool wasLastDay = d == DaysInAMonth(y, mo);
    int total = y * 12 + (mo - 1) + months;
    const int ny = total / 12, nm = total % 12 + 1;
    const int days = DaysInAMonth(ny, nm);
    const int nd = (wasLastDay || d > days) ? days : d;
    return EncodeDate(ny, nm, nd) + (value - DateOf(value));
}

// Moves to the month's last day but keeps the time of day.
TDateTime lastDay(TDateTime value) {
    int y, mo, d;
    DecodeDate(value, y, mo, d);
    return EncodeDate(y, mo, DaysInAMonth(y, mo)) + (value - DateOf(value));
}

// Positive when a is later than b. Equal day numbers, or two month ends, give a whole number and
// ignore the time; otherwise the remainder counts in 31-day months, whatever the real length:
// 15/03/2024 against 01/02/2024 is 1 + 14/31.
double monthsBetween(TDateTime a, TDateTime b) {
    int ya, ma, da, yb, mb, db;
    DecodeDate(a, ya, ma, da);
    DecodeDate(b, yb, mb, db);
    const double whole = (ya - yb) * 12.0 + (ma - mb);
    if (da == db || (da == DaysInAMonth(ya, ma) && db == DaysInAMonth(yb, mb)))
        return whole;
    const double ta = a - DateOf(a), tb = b - DateOf(b);
    return whole + ((da - db) + (ta - tb)) / 31.0;
}

}  // namespace server::oracle
