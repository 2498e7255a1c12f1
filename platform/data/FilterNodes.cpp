/*
 * Evaluates the computed side of filter expressions: looks functions up, runs them on a row,
 * converts between numbers and texts, and compares or pattern-matches the results. FuncValue::eval
 * lets its first argument write into the caller's Val and then replaces that with the result, so a
 * null there passes straight through; input that can't be converted also ends as null. compareVals
 * builds on asNumber and asText.
 */
#include "platform/data/FilterNodes.h"
#include "platform/data/Formats.h"
#include <algorithm>

namespace data::filter {

namespace {

// Names must be upper case, because findFunction upper-cases the name it is given and then matches
// exactly. The two numbers are the fewest and most arguments; FuncValue::eval indexes its
// arguments unchecked, so a node must be built with a count in that range.
constexpr FnInfo kFunctions[] = {
    {"UPPER", Fn::Upper, 1, 1, VType::Str},         {"LOWER", Fn::Lower, 1, 1, VType::Str},
    {"SUBSTRING", Fn::Substring, 2, 3, VType::Str}, {"TRIM", Fn::Trim, 1, 2, VType::Str},
    {"TRIMLEFT", Fn::TrimLeft, 1, 2, VType::Str},   {"TRIMRIGHT", Fn::TrimRight, 1, 2, VType::Str},
    {"YEAR", Fn::Year, 1, 1, VType::Num},           {"MONTH", Fn::Month, 1, 1, VType::Num},
    {"DAY", Fn::Day, 1, 1, VType::Num},             {"HOUR", Fn::Hour, 1, 1, VType::Num},
    {"MINUTE", Fn::Minute, 1, 1, VType::Num},       {"SECOND", Fn::Second, 1, 1, VType::Num},
    {"DATE", Fn::Date, 1, 1, VType::Date},          {"TIME", Fn::Time, 1, 1, VType::Date},
    {"GETDATE", Fn::GetDate, 0, 0, VType::Date},
};

// A text without the given character (blanks when none is given) at its start, end or both.
QString trimChar(const QString& s, QChar c, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == c) ++b;
    if (right)
        while (e > b && s[e - 1] == c) --e;
    return s.mid(b, e - b);
}

}  // namespace

bool textToNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok || TryStrToFloat(text, out);
}

bool asNumber(const Val& v, double& out)
{
    if (v.kind == Val::Num || v.kind == Val::Bool) {
        out = v.num;
        return true;
    }
    return v.kind == Val::Str && textToNumber(v.str, out);
}

QString asText(const Val& v, VType type)
{
    switch (v.kind) {
    case Val::Str: return v.str;
    case Val::Bool: return v.num != 0 ? QStringLiteral("True") : QStringLiteral("False");
    // Dates and plain numbers are both Num, so only the type passed in tells them apart.
    case Val::Num: return type == VType::Date ? DateTimeToStr(v.num) : FloatToStr(v.num);
    default: return {};
    }
}

const FnInfo* findFunction(const QString& name)
{
    const QString up = name.toUpper();
    for (const FnInfo& f : kFunctions)
        if (up == QLatin1String(f.name)) return &f;
    return nullptr;
}

void FuncValue::eval(const RowStore& s, uint32_t slot, Val& out) const
{
    // Must precede args_[0], since GETDATE has no arguments. The clock is read on each evaluation,
    // so rows may see different times.
    if (fn_ == Fn::GetDate) return out.setNum(Now());
    args_[0]->eval(s, slot, out);
    if (out.kind == Val::Null) return;
    switch (fn_) {
    case Fn::Upper: return out.setStr(asText(out, args_[0]->type()).toUpper());
    case Fn::Lower: return out.setStr(asText(out, args_[0]->type()).toLower());
    case Fn::Substring: {
        const QString text = asText(out, args_[0]->type());
        Val a;
        double start = 0, length = double(text.size());
        args_[1]->eval(s, slot, a);
        if (!asNumber(a, start)) return out.setNull();
        if (args_.size() > 2) {
            args_[2]->eval(s, slot, a);
            if (!asNumber(a, length)) return out.setNull();
        }
        // Positions count from 1; a start before the text begins at its first character.
        const qsizetype from = std::max<qsizetype>(qsizetype(start) - 1, 0);
        // SUBSTRING('ABCDE', 2, 3) takes mid(1, 3), "BCD". A negative length is raised to 0
        // because mid would read it as "to the end".
        return out.setStr(text.mid(from, std::max<qsizetype>(qsizetype(length), 0)));
    }
    case Fn::Trim:
    case Fn::TrimLeft:
    case Fn::TrimRight: {
        QChar c = u' ';
        if (args_.size() > 1) {
            Val a;
            args_[1]->eval(s, slot, a);
            const QString t = asText(a, args_[1]->type());
            if (a.kind == Val::Null || t.isEmpty()) return out.setNull();
            // Only the first character counts: 'xy' trims x alone.
            c = t[0];
        }
        return out.setStr(trimChar(asText(out, args_[0]->type()), c, fn_ != Fn::TrimRight, fn_ != Fn::TrimLeft));
    }
    default: break;
    }
    // Date parts: of a date-time, or of a text that reads as one.
    double t = out.num;
    if (out.kind == Val::Str && !TryStrToDateTime(out.str, t)) return out.setNull();
    if (out.kind == Val::Bool) return out.setNull();
    int year, month, day, hour, minute, second, msec;
    try {
        DecodeDateTime(t, year, month, day, hour, minute, second, msec);
    } catch (const EConvertError&) {
        return out.setNull();
    }
    switch (fn_) {
    case Fn::Year: return out.setNum(year);
    case Fn::Month: return out.setNum(month);
    case Fn::Day: return out.setNum(day);
    case Fn::Hour: return out.setNum(hour);
    case Fn::Minute: return out.setNum(minute);
    case Fn::Second: return out.setNum(second);
    case Fn::Date: return out.setNum(DateOf(t));
    // Only Fn::Time gets here; the other functions have returned above.
    default: return out.setNum(TimeOf(t));
    }
}

bool compareVals(const Val& a, const Val& b, VType ta, VType tb, Qt::CaseSensitivity cs, int& c)
{
    // Two texts are never read as numbers, so "10" sorts before "9", while "10" against the number
    // 9 is greater.
    if (a.kind == Val::Str && b.kind == Val::Str) {
        c = QString::compare(a.str, b.str, cs);
        return true;
    }
    double x, y;
    if (asNumber(a, x) && asNumber(b, y)) {
        c = x < y ? -1 : (y < x ? 1 : 0);
        return true;
    }
    c = QString::compare(asText(a, ta), asText(b, tb), cs);
    return true;
}

bool likeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs)
{
    // starP is the latest '%' and starT the text position where its run ends for now; going back
    // to that one is enough.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto same = [&](QChar a, QChar b) { return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded(); };
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && same(pattern[p], text[t])))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            // Lets the '%' take one more character and retries. "abcbd" against "a%bd" fails at
            // 'c', then the run grows to "bc" and "bd" matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%') ++p;
    // Leftover pattern other than '%' still needs characters, so "ab" fails "ab_".
    return p == pattern.size();
}

}  // namespace data::filter
