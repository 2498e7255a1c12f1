/*
 * Implements Oracle's scalar functions as SQLite callbacks and installs them on a connection,
 * together with the aggregates. Arguments arrive as sqlite3_value and answers leave through the
 * sqlite3_result_* calls; the number and date rules themselves sit in server::oracle, while the
 * code here settles NULLs, argument kinds and positions. Dates travel as plain doubles, so a
 * function tells a date from a number by its mask or format, not by the value. The callbacks keep
 * no state between calls, and nothing here can be used in SQL until registerOracleFunctions has
 * run on that connection.
 */
#include "server/sql/OracleFunctions.h"

#include "server/sql/FunctionSupport.h"

#include "platform/data/Characters.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "server/sql/OracleFormats.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace server {

namespace {

using namespace sqlfunctions;

// ---- the functions ---------------------------------------------------------------

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]); }

// The second argument answers for a value that is present, the third for NULL: NVL2(NULL, 'a',
// 'b') is 'b'.
void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]); }

// Walks the search/result pairs from the left and returns the result of the first match. When the
// first search value is NULL it has no kind to give, so the expression's own kind decides between
// numeric and text comparison.
void fnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3)
        fail(ctx, QStringLiteral("número de argumentos inválido"));
    sqlite3_value* e = argv[0];
    // The expression and every search value take the kind of the first search value:
    // DECODE('01', 1, ...) compares numbers, and a text that is no number is an error.
    const bool numeric = isNull(argv[1]) ? isNumeric(e) : isNumeric(argv[1]);
    int i = 1;
    // The condition i + 1 < argc admits complete pairs only, so a single argument left at the end
    // is the default. With 4 arguments the pair is (1, 2) and argv[3] is the default; with 5 the
    // pairs are (1, 2) and (3, 4), and no match gives NULL.
    for (; i + 1 < argc; i += 2) {
        sqlite3_value* s = argv[i];
        // Unlike SQL's "=", a NULL expression matches a NULL search value: DECODE(NULL, NULL, 'x',
        // 'y') is 'x'. Both sides are known to be present by the time compareAs is reached.
        const bool match = isNull(e) ? isNull(s) : (!isNull(s) && compareAs(ctx, e, s, numeric) == 0);
        if (match) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);
    else
        sqlite3_result_null(ctx);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // A value that is not text is taken as a date already in its double form, so the mask plays no
    // part in it.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_double(ctx, number(ctx, argv[0]));
        return;
    }
    // A NULL mask counts as an omitted one; the empty QString makes parseDate use its default
    // mask.
    const QString mask = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : QString();
    try {
        sqlite3_result_double(ctx, oracle::parseDate(text(argv[0]), mask));
    } catch (const EConvertError& e) {
        fail(ctx, e.Message);
    }
}

// The mask, not the value's type, chooses between number and date formatting, because a date
// reaches this function as a double just like a decimal does.
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString mask = argc > 1 && !isNull(argv[1]) ? text(argv[1]) : QString();
    if (mask.isEmpty()) {
        // Without a mask the storage type decides. Integers are written from their 64-bit value
        // and so keep digits that a double would lose; text is already in its final form and
        // passes through.
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER: return resultText(ctx, QString::number(sqlite3_value_int64(argv[0])));
        case SQLITE_FLOAT: return resultText(ctx, oracle::numberToText(sqlite3_value_double(argv[0])));
        default: return sqlite3_result_value(ctx, argv[0]);
        }
    }
    if (oracle::isNumberMask(mask))
        return resultText(ctx, oracle::formatNumber(number(ctx, argv[0]), mask));
    return resultText(ctx, oracle::formatDate(dateArg(ctx, argv[0]), mask));
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultNumber(ctx, number(ctx, argv[0]));
}

// Serves both TRUNC(number, decimals) and TRUNC(date, format). The second argument tells them
// apart: text that does not read as a number, such as 'MM', is a date format, while '2' is still a
// count of decimals.
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT && !oracle::parseNumber(text(argv[1])))
        return sqlite3_result_double(ctx, oracle::truncDate(dateArg(ctx, argv[0]), text(argv[1])));
    // A date without a format also comes this way: it is cut at 0 decimals like any double, which
    // drops its time of day.
    const int decimals = argc > 1 ? intArg(ctx, argv[1]) : 0;
    // An integer has nothing to cut at 0 or more decimals, and returning it untouched spares it
    // the trip through double, which is exact only up to 2^53. Negative decimals must go on:
    // TRUNC(1250, -2) is 1200.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && decimals >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    resultNumber(ctx, oracle::truncDecimals(number(ctx, argv[0]), decimals));
}

// Tells a date from a number exactly as fnTrunc does, so the two need to change together.
// ROUND(date) without a format goes to the nearest whole day, since it is rounded as a double at 0
// decimals.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT && !oracle::parseNumber(text(argv[1])))
        return sqlite3_result_double(ctx, oracle::roundDate(dateArg(ctx, argv[0]), text(argv[1])));
    const int decimals = argc > 1 ? intArg(ctx, argv[1]) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && decimals >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    resultNumber(ctx, oracle::roundHalfAway(number(ctx, argv[0]), decimals));
}

// Positions count from 1 in whole characters, because the text is held as UTF-32. A start outside
// the text or a length below 1 gives NULL, not an empty text.
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::u32string s = chars(argv[0]);
    const int size = int(s.size());
    int pos = intArg(ctx, argv[1]);
    if (pos == 0)
        pos = 1;
    // A negative start counts back from the end: with 5 characters, -3 becomes 5 - 3 + 1 = 3, so
    // SUBSTR('abcde', -3, 2) is 'cd'. A start before the first character, such as -6 here, becomes
    // 0 and is caught by the range check below.
    if (pos < 0)
        pos = size + pos + 1;
    if (pos < 1 || pos > size)
        return sqlite3_result_null(ctx);
    if (argc > 2) {
        const int len = intArg(ctx, argv[2]);
        if (len < 1)
            return sqlite3_result_null(ctx);
        // A length that runs past the end needs no check of its own, as substr stops at the last
        // character.
        return resultChars(ctx, s.substr(size_t(pos - 1), size_t(len)));
    }
    resultChars(ctx, s.substr(size_t(pos - 1)));
}

// LENGTH in characters (an emoji is one); a decimal counts as the database writes
// it, with the decimal comma and without a leading zero: LENGTH(0.5) is 2 (",5").
void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_BLOB: return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    case SQLITE_FLOAT: return sqlite3_result_int64(ctx, oracle::numberToText(sqlite3_value_double(argv[0])).size());
    default: {
        // The text must be fetched before the byte count: sqlite3_value_text may convert an
        // integer to text, and sqlite3_value_bytes then measures that form. LENGTH(-12) is thus 3.
        const auto* p = sqlite3_value_text(argv[0]);
        const int n = sqlite3_value_bytes(argv[0]);
        sqlite3_int64 count = 0;
        for (int i = 0; i < n; ++i)
            count += (p[i] & 0xC0) != 0x80;  // one per UTF-8 lead byte
        sqlite3_result_int64(ctx, count);
    }
    }
}

// Returns the 1-based position of the requested occurrence, or 0 when there is none. A positive
// start searches forwards and a negative one backwards; start 0 finds nothing.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::u32string s = chars(argv[0]), sub = chars(argv[1]);
    const int pos = argc > 2 ? intArg(ctx, argv[2]) : 1;
    const int occurrence = argc > 3 ? intArg(ctx, argv[3]) : 1;
    if (pos == 0 || occurrence < 1) {
        if (occurrence < 1)
            fail(ctx, QStringLiteral("ocorrência fora do intervalo: %1").arg(occurrence));
        return sqlite3_result_int(ctx, 0);
    }
    constexpr auto none = std::u32string::npos;
    size_t found = none;
    if (pos > 0) {
        size_t from = size_t(pos - 1);
        for (int k = 0; k < occurrence; ++k) {
            found = from <= s.size() ? s.find(sub, from) : none;
            if (found == none)
                break;
            // Moving on by one character, not by the length of the match, lets occurrences
            // overlap: INSTR('aaa', 'aa', 1, 2) is 2.
            from = found + 1;
        }
    } else {
        // For 'banana' (6 characters) and start -1, from is 5, the last index. INSTR('banana',
        // 'a', -1, 2) finds index 5, goes on from 4, finds index 3 and returns 4.
        qint64 from = qint64(s.size()) + pos;  // searching backwards from that character
        for (int k = 0; k < occurrence; ++k) {
            // The signed type is needed for this test. After a match at index 0, from is -1, and
            // as a size_t that would make rfind start again at the end of the text.
            if (from < 0) {
                found = none;
                break;
            }
            found = s.rfind(sub, size_t(from));
            if (found == none)
                break;
            from = qint64(found) - 1;
        }
    }
    sqlite3_result_int64(ctx, found == none ? 0 : sqlite3_int64(found) + 1);
}

// Shared body of LPAD and RPAD; left says on which side the fill goes. A target length of 0 or
// less gives NULL.
void Pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const std::u32string s = chars(argv[0]);
    int n = intArg(ctx, argv[1]);
    const std::u32string pad = argc > 2 ? chars(argv[2]) : std::u32string(U" ");
    if (n <= 0)
        return sqlite3_result_null(ctx);
    // The cap comes before the fill is built, so that a huge length in the SQL cannot ask for as
    // much memory.
    n = std::min(n, kMaxTextLength);
    // A text that is too long loses its end on both sides' variants: LPAD('abcdef', 4) is 'abcd'.
    // This return also keeps the unsigned n - s.size() below from wrapping around.
    if (s.size() >= size_t(n))
        return resultChars(ctx, s.substr(0, size_t(n)));
    std::u32string fill;
    while (fill.size() < size_t(n) - s.size())
        fill += pad;
    // Whole copies of the pad may overshoot, so the last one is cut. LPAD('7', 4, 'xy') needs 3
    // characters: the fill grows to 'xyxy', shrinks to 'xyx' and gives 'xyx7'.
    fill.resize(size_t(n) - s.size());
    resultChars(ctx, left ? fill + s : s + fill);
}
void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, false); }

// Goes through QString because its case mapping covers accented letters ('ação' becomes 'AÇÃO'),
// where SQLite's own upper changes ASCII letters only. The same holds for fnLower.
void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, text(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, text(argv[0]).toLower());
}

// Treats set as single characters in any order, not as a word: trimming 'xyxabcyx' on both sides
// with 'xy' leaves 'abc'. The b < e and e > b tests stop the scan when every character belongs to
// the set, which leaves an empty text.
std::u32string TrimSet(const std::u32string& s, const std::u32string& set, bool left, bool right) {
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && set.find(s[b]) != std::u32string::npos)
            ++b;
    if (right)
        while (e > b && set.find(s[e - 1]) != std::u32string::npos)
            --e;
    return s.substr(b, e - b);
}

void TrimCommon(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left, bool right) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // By default only the blank is trimmed; tabs and line breaks stay.
    const std::u32string set = argc > 1 ? chars(argv[1]) : std::u32string(U" ");
    resultChars(ctx, TrimSet(chars(argv[0]), set, left, right));
}
void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { TrimCommon(ctx, argc, argv, true, true); }
void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { TrimCommon(ctx, argc, argv, true, false); }
void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { TrimCommon(ctx, argc, argv, false, true); }

// NULL is handled argument by argument here. A NULL search leaves the text as it is, while a NULL
// or omitted replacement deletes the matches: REPLACE('a-b', '-') is 'ab'.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (isNull(argv[1]))
        return sqlite3_result_value(ctx, argv[0]);
    QString s = text(argv[0]);
    const QString to = argc > 2 && !isNull(argv[2]) ? text(argv[2]) : QString();
    resultText(ctx, s.replace(text(argv[1]), to));
}

void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, oracle::addMonths(dateArg(ctx, argv[0]), intArg(ctx, argv[1])));
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, oracle::lastDay(dateArg(ctx, argv[0])));
}

void fnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultNumber(ctx, oracle::monthsBetween(dateArg(ctx, argv[0]), dateArg(ctx, argv[1])));
}

// Shared body of GREATEST (wanted 1) and LEAST (wanted -1). One NULL makes the whole result NULL,
// and the first argument alone decides whether all are compared as numbers or as text.
void Extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, int wanted) {
    if (argc < 1)
        fail(ctx, QStringLiteral("número de argumentos inválido"));
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const bool numeric = isNumeric(argv[0]);
    int best = 0;
    // Multiplying by wanted turns the comparison round for LEAST: in LEAST(3, 1, 2), 1 against 3
    // compares below zero, times -1 is above zero, so 1 becomes the best and 2 does not replace
    // it. The strict test keeps the earlier of two equal values.
    for (int i = 1; i < argc; ++i)
        if (compareAs(ctx, argv[i], argv[best], numeric) * wanted > 0)
            best = i;
    sqlite3_result_value(ctx, argv[best]);
}
void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Extreme(ctx, argc, argv, 1); }
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Extreme(ctx, argc, argv, -1); }

// The result takes the sign of the dividend, and a zero divisor returns the dividend instead of
// failing: MOD(-7, 3) is -1 and MOD(7, 0) is 7.
void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
        return sqlite3_result_int64(ctx, b == 0 ? a : a % b);
    }
    const double a = number(ctx, argv[0]), b = number(ctx, argv[1]);
    // trunc keeps decimals in line with the integer branch, where % also cuts toward zero; floor
    // would change the sign for negative operands. MOD(7.5, 2) is 7.5 - 2 * 3 = 1.5.
    resultNumber(ctx, b == 0 ? a : a - b * std::trunc(a / b));
}

void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double d = number(ctx, argv[0]);
    sqlite3_result_int(ctx, d > 0 ? 1 : (d < 0 ? -1 : 0));
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
        return sqlite3_result_int64(ctx, v < 0 ? -v : v);
    }
    resultNumber(ctx, std::fabs(number(ctx, argv[0])));
}

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultNumber(ctx, std::ceil(number(ctx, argv[0])));
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultNumber(ctx, std::floor(number(ctx, argv[0])));
}

// Four random 32-bit words make 16 bytes, written as 32 uppercase hexadecimal digits.
// SQLITE_TRANSIENT makes SQLite copy them, which is needed because hex ends with this call.
void fnSysGuid(sqlite3_context* ctx, int, sqlite3_value**) {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex().toUpper();
    sqlite3_result_text(ctx, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_double(ctx, Now());
}

// Takes the unit's name first and the date second. The name is compared in upper case, so its
// spelling in the SQL may be in either case.
void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    const QString unit = text(argv[0]).toUpper();
    const TDateTime d = dateArg(ctx, argv[1]);
    int y, mo, dd, h, mi, s, ms;
    DecodeDateTime(d, y, mo, dd, h, mi, s, ms);
    if (unit == u"YEAR") return sqlite3_result_int(ctx, y);
    if (unit == u"MONTH") return sqlite3_result_int(ctx, mo);
    if (unit == u"DAY") return sqlite3_result_int(ctx, dd);
    if (unit == u"HOUR") return sqlite3_result_int(ctx, h);
    if (unit == u"MINUTE") return sqlite3_result_int(ctx, mi);
    // Seconds carry their milliseconds as a fraction, so 30 s and 250 ms give 30.25; the other
    // units are whole numbers.
    if (unit == u"SECOND") return sqlite3_result_double(ctx, s + ms / 1000.0);
    fail(ctx, QStringLiteral("unidade não suportada '%1'").arg(unit));
}

// "a || b": a NULL operand counts as the empty text; the result is NULL only when
// every operand is. Decimals are written with the decimal comma; everything else as
// SQLite writes it. Runs for every row of a select list, so the parts stay on the
// stack unless the chain is long.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    constexpr int kInlineParts = 16;
    std::pair<const char*, int> inlineParts[kInlineParts];
    std::vector<std::pair<const char*, int>> heapParts;
    std::pair<const char*, int>* parts = inlineParts;
    if (argc > kInlineParts) {
        heapParts.resize(size_t(argc));
        parts = heapParts.data();
    }
    std::vector<QByteArray> decimals;  // the parts point into these texts
    int count = 0;
    qint64 total = 0;
    for (int i = 0; i < argc; ++i) {
        sqlite3_value* v = argv[i];
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: continue;
        case SQLITE_FLOAT:
            // Room for argc texts is reserved at the first decimal, so later push_backs do not
            // move the elements that parts already refers to.
            if (decimals.empty())
                decimals.reserve(size_t(argc));
            decimals.push_back(oracle::numberToText(sqlite3_value_double(v)).toUtf8());
            parts[count] = {decimals.back().constData(), int(decimals.back().size())};
            break;
        default:
            // The braces evaluate from left to right, so any conversion to text happens before the
            // bytes are counted. Swapping them into separate calls must keep that order.
            parts[count] = {reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)};
            break;
        }
        total += parts[count++].second;
    }
    // This also catches operands that are present but have no bytes. It has to come before the
    // allocation, since sqlite3_malloc64(0) returns a null pointer and would be reported as lack
    // of memory.
    if (total == 0)
        return sqlite3_result_null(ctx);
    char* out = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(total)));
    if (!out)
        return sqlite3_result_error_nomem(ctx);
    char* w = out;
    for (int i = 0; i < count; ++i) {
        memcpy(w, parts[i].first, size_t(parts[i].second));
        w += parts[i].second;
    }
    // Hands the buffer over to SQLite, which releases it with sqlite3_free, so it must not be
    // freed or touched afterwards. The length is passed explicitly because no terminating zero is
    // written.
    sqlite3_result_text64(ctx, out, sqlite3_uint64(total), sqlite3_free, SQLITE_UTF8);
}

// Operand of arithmetic: numbers pass, numeric text is converted, other text is an error.
void fnArithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_result_value(ctx, argv[0]);
    case SQLITE_TEXT: {
        const QString t = text(argv[0]);
        if (const auto n = oracle::parseNumber(t))
            return resultNumber(ctx, *n);
        throw FunctionError{QStringLiteral("Operação aritmética com texto não numérico: '%1'").arg(t) +
                            QLatin1String(oracle::kInvalidNumber)};
    }
    default: throw FunctionError{QStringLiteral("Operação aritmética com valor binário")};
    }
}

// Divisor of "a / b", called as ora_divisor(b, a): a decimal, never zero, except
// that NULL / anything is NULL (also NULL / 0).
// The guard of a hierarchy chained by key: the rows' count and the count of
// their distinct keys must agree (see the CONNECT BY rewrite).
void fnConnectByKeys(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Five rows with four distinct keys stop the statement with this error; equal counts give 1.
    if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))
        throw FunctionError{QStringLiteral("CONNECT BY com chave repetida: linhas de mesma chave se encadeiam umas às outras "
                                           "e se multiplicam a cada nível; inclua no PRIOR a coluna que distingue cada linha")};
    sqlite3_result_int(ctx, 1);
}

// The divisor is the first argument and the optional dividend the second, there only for its NULL.
// The result is a double even for an integer divisor, which keeps SQLite from doing integer
// division: 7 / 2 is 3.5, not 3.
void fnDivisor(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Must stay ahead of the zero test, otherwise NULL / 0 would raise the division error instead
    // of giving NULL.
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(ctx);
    double d = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const QString t = text(argv[0]);
        const auto n = oracle::parseNumber(t);
        if (!n)
            throw FunctionError{QStringLiteral("Operação aritmética com texto não numérico: '%1'").arg(t)};
        d = *n;
    } else {
        d = sqlite3_value_double(argv[0]);
    }
    if (d == 0)
        throw FunctionError{QStringLiteral("Divisão por zero")};
    sqlite3_result_double(ctx, d);
}

// ora_scale(value, scale): a value written into, or cast to, NUMBER(p, s) (INTEGER
// is scale 0) rounds at its scale, halves away from zero: 10.005 is 10.01.
void fnScale(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const int scale = intArg(ctx, argv[1]);
    // Integers already fit a scale of 0 or more. A negative scale still rounds them: 1250 at scale
    // -2 is 1300.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && scale >= 0)
        return sqlite3_result_value(ctx, argv[0]);
    resultNumber(ctx, oracle::roundHalfAway(number(ctx, argv[0]), scale));
}

// ora_fit(value, size, padded, column): a value written into a VARCHAR2(size) or
// CHAR(size) column. A number becomes its text (decimal comma), a text longer than
// the column is refused, and CHAR pads with blanks to its size, as the database stores it.
void fnFit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_BLOB)
        return sqlite3_result_value(ctx, argv[0]);
    const int size = int(sqlite3_value_int64(argv[1]));
    const QString s = text(argv[0]);
    // The length is counted in characters, not in the UTF-16 units of s.size(), so the limit and
    // the padding below agree with how a person counts the text.
    const qsizetype n = data::characterCount(s);
    if (n > size)
        throw FunctionError{oracle::valueTooLarge(text(argv[3]), n, size)};
    // A nonzero third argument asks for CHAR's padding: 'ab' at size 5 gets three blanks. The
    // refusal above has already ruled out n > size, and n == size needs none.
    if (sqlite3_value_int(argv[2]) && n < size)
        return resultText(ctx, s + QString(size - n, u' '));
    if (type == SQLITE_TEXT)
        return sqlite3_result_value(ctx, argv[0]);
    resultText(ctx, s);
}

// ora_decimal(x): a number as its 15-digit decimal (see decimalComparisons).
void fnDecimal(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only doubles carry binary rounding noise; NULL, integers, text and blobs go back as they
    // came.
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT)
        return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, oracle::toDecimal(sqlite3_value_double(argv[0])));
}

// ---- registration ----------------------------------------------------------------

struct Scalar {
    const char* name;
    // A negative value asks for one registration that takes any number of arguments, and maxArgs
    // is then not read.
    int minArgs;
    int maxArgs;  // -1: any number
    // Holds the guarded<> form, not the bare function: the functions throw, and a C++ exception
    // must not unwind into SQLite's C code.
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    // Allows SQLite to compute a call with constant arguments once and reuse the value. It has to
    // be false for sys_guid, or several rows could share one identifier.
    bool deterministic;
};

}  // namespace

// Installs the table on one connection, so it has to run for each connection that uses these
// functions. Where a name and argument count match a SQLite built-in, such as round or substr, the
// entry here replaces the built-in on that connection.
void registerOracleFunctions(sqlite3* db) {
    static const Scalar scalars[] = {
        {"nvl", 2, 2, guarded<fnNvl>, true},
        {"nvl2", 3, 3, guarded<fnNvl2>, true},
        {"decode", -1, -1, guarded<fnDecode>, true},
        {"to_date", 1, 2, guarded<fnToDate>, true},
        {"to_char", 1, 2, guarded<fnToChar>, true},
        {"to_number", 1, 2, guarded<fnToNumber>, true},
        {"trunc", 1, 2, guarded<fnTrunc>, true},
        {"round", 1, 2, guarded<fnRound>, true},
        {"substr", 2, 3, guarded<fnSubstr>, true},
        {"length", 1, 1, guarded<fnLength>, true},
        {"instr", 2, 4, guarded<fnInstr>, true},
        {"lpad", 2, 3, guarded<fnLpad>, true},
        {"rpad", 2, 3, guarded<fnRpad>, true},
        {"upper", 1, 1, guarded<fnUpper>, true},
        {"lower", 1, 1, guarded<fnLower>, true},
        {"trim", 1, 2, guarded<fnTrim>, true},
        {"ltrim", 1, 2, guarded<fnLtrim>, true},
        {"rtrim", 1, 2, guarded<fnRtrim>, true},
        {"replace", 2, 3, guarded<fnReplace>, true},
        {"add_months", 2, 2, guarded<fnAddMonths>, true},
        {"last_day", 1, 1, guarded<fnLastDay>, true},
        {"months_between", 2, 2, guarded<fnMonthsBetween>, true},
        {"greatest", -1, -1, guarded<fnGreatest>, true},
        {"least", -1, -1, guarded<fnLeast>, true},
        {"mod", 2, 2, guarded<fnMod>, true},
        {"sign", 1, 1, guarded<fnSign>, true},
        {"abs", 1, 1, guarded<fnAbs>, true},
        {"ceil", 1, 1, guarded<fnCeil>, true},
        {"floor", 1, 1, guarded<fnFloor>, true},
        {"sys_guid", 0, 0, guarded<fnSysGuid>, false},
        {"sysdate", 0, 0, guarded<fnSysdate>, true},  // one value per run of a statement
        {"extract", 2, 2, guarded<fnExtract>, true},
        {"ora_concat", -1, -1, guarded<fnConcat>, true},
        {"concat", -1, -1, guarded<fnConcat>, true},
        {"ora_num", 1, 1, guarded<fnArithmetic>, true},
        {"ora_divisor", 1, 2, guarded<fnDivisor>, true},
        {"ora_scale", 2, 2, guarded<fnScale>, true},
        {"ora_decimal", 1, 1, guarded<fnDecimal>, true},
        {"ora_fit", 4, 4, guarded<fnFit>, true},
        {"ora_connect_by_keys", 2, 2, guarded<fnConnectByKeys>, true},
    };
    for (const Scalar& s : scalars) {
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The name goes along as the registration's user data, within reach of sqlite3_user_data
        // during a call. It points to a string literal that lives as long as the program, so no
        // destructor is passed.
        void* name = const_cast<char*>(s.name);
        if (s.minArgs < 0) {
            sqlite3_create_function_v2(db, s.name, -1, flags, name, s.fn, nullptr, nullptr, nullptr);
            continue;
        }
        // SQLite chooses a function by name and argument count, so each count gets its own
        // registration: instr with 2 to 4 arguments takes three. Other counts do not reach these
        // entries, which is why fnNvl and its like index argv without looking at argc.
        for (int n = s.minArgs; n <= s.maxArgs; ++n)
            sqlite3_create_function_v2(db, s.name, n, flags, name, s.fn, nullptr, nullptr, nullptr);
    }
    sqlfunctions::registerOracleAggregates(db);
}

}  // namespace server
