/*
 * Finds the type of an expression by recursive descent over a half-open token range, without
 * building a tree. The public entry strips outer brackets, then tries window functions, operators,
 * single tokens, columns and calls, in that order. CASE, sub-selects and calls go to private
 * helpers, which pick the part that decides the type and hand that smaller range back to the
 * entry. Whatever the text does not settle comes out as Unknown.
 */
#pragma once
// Types of expressions of a rewritten statement as far as its text tells them:
// casts, date functions and date arithmetic, known functions, sub-selects and
// columns known from the schema. Private to server/sql.
#include "server/sql/OracleFormats.h"
#include "server/sql/RewriteTokens.h"
#include "server/sql/SqlTypes.h"

namespace server::rewrite {

class Typer {
public:
    Typer(const T& tokens, const SqlSchemaInfo& schema) : t(tokens), schema_(schema) {}

    SqlTypeInfo type(size_t a, size_t b) const {
        if (a >= b)
            return {};
        // The bracket opened at a must close at the very last token: (x) is stripped, while (x) +
        // (y) starts and ends with brackets and has to reach the operator scan whole.
        if (t[a].kind == SqlToken::LParen && closeOf(t, a) == b - 1)
            return type(a + 1, b - 1);
        if (t[a].is("SELECT"))
            return scalarSelect(a, b);
        // A window function has the type of its function: MAX(date) OVER (...) is a date.
        if (b - a >= 4 && t[b - 1].kind == SqlToken::RParen) {
            // For MAX(d) OVER () the last bracket opens at token 5 and OVER is token 4, so the
            // range typed is tokens 0 to 3, MAX(d).
            const size_t open = openOf(t, b - 1);
            if (open > a + 1 && t[open - 1].is("OVER"))
                return type(a, open - 1);
        }
        // Top-level operators.
        std::vector<size_t> addOps;
        bool mulDiv = false;
        int depth = 0;
        // Only operators outside brackets count, and only after a complete operand, so the minus
        // in x * -1 does not split the expression. The scan stops at CASE because the comparisons
        // in its WHEN parts would otherwise end it as Unknown.
        for (size_t i = a; i < b; ++i) {
            if (t[i].kind == SqlToken::LParen)
                ++depth;
            else if (t[i].kind == SqlToken::RParen)
                --depth;
            else if (depth == 0 && t[i].is("CASE"))
                break;
            else if (depth == 0 && t[i].kind == SqlToken::Op && i > a && endsOperand(t[i - 1])) {
                // Any other operator between two operands, such as = or <, gives Unknown at once,
                // whatever was collected before it.
                if (t[i].isOp("+") || t[i].isOp("-"))
                    addOps.push_back(i);
                else if (t[i].isOp("*") || t[i].isOp("/") || t[i].isOp("%"))
                    mulDiv = true;
                else
                    return {};
            }
        }
        // Additions and subtractions bind loosest, so they are split first; a product such as y *
        // 2 in x + y * 2 is typed as one operand by the recursive call.
        if (!addOps.empty()) {
            const SqlTypeInfo first = type(a, addOps[0]);
            int dates = first.type == SqlType::Date ? 1 : 0;
            bool dateAdded = dates == 1;  // date + n and n + date are dates; n - date is none
            bool allInt = first.type == SqlType::Integer;
            for (size_t k = 0; k < addOps.size(); ++k) {
                const SqlTypeInfo o = type(addOps[k] + 1, k + 1 < addOps.size() ? addOps[k + 1] : b);
                if (o.type == SqlType::Date) {
                    ++dates;
                    // Overwritten by each later date, which does no harm: the flag is read only
                    // when there is exactly one date, and then it holds that date's own sign.
                    dateAdded = t[addOps[k]].isOp("+");
                }
                allInt = allInt && o.type == SqlType::Integer;
            }
            // With dates d and e: d + 1 and 1 + d are dates; d - e counts two dates and falls
            // through to Float, a number of days; 5 - d has one date, but subtracted, and is Float
            // too.
            if (dates == 1 && dateAdded)
                return {SqlType::Date};
            // An operand of Unknown type is not an Integer, so one is enough to make the sum
            // Float.
            return {allInt ? SqlType::Integer : SqlType::Float};
        }
        // Products are Float even between integers: 2 * 3 is Float here, while 2 + 3 is Integer.
        if (mulDiv)
            return {SqlType::Float};
        if (b - a == 1) {
            const SqlToken& k = t[a];
            if (k.kind == SqlToken::Number)
                return {k.text.contains(u'.') || k.text.contains(u'e', Qt::CaseInsensitive) ? SqlType::Float : SqlType::Integer};
            if (k.kind == SqlToken::String)
                return {SqlType::Text, int(k.stringValue().size())};
        }
        // The lookup passes a name and no table. A column the schema does not know ends here as
        // Unknown.
        const QString col = columnNameOf(t, a, b);
        if (!col.isEmpty()) {
            if (const SqlTypeInfo* info = schema_.anyColumn(col))
                return *info;
            return {};
        }
        if (t[a].is("CASE"))
            return caseType(a, b);
        // The call must fill the whole range. Its name goes on in upper case, to match the tables
        // in function(), with only the tokens between the brackets.
        if (t[a].kind == SqlToken::Word && a + 1 < b && t[a + 1].kind == SqlToken::LParen && closeOf(t, a + 1) == b - 1)
            return function(t[a].upper(), a + 2, b - 1);
        return {};
    }

private:
    // Held by reference: the token list and the schema must outlive this object, and the positions
    // passed in are only valid while the tokens stay unchanged.
    const T& t;
    const SqlSchemaInfo& schema_;

    // CASE ... THEN x ...: the type of its first result.
    SqlTypeInfo caseType(size_t a, size_t b) const {
        int d = 0;
        for (size_t i = a; i < b; ++i) {
            if (t[i].kind == SqlToken::LParen)
                ++d;
            else if (t[i].kind == SqlToken::RParen)
                --d;
            else if (d == 0 && t[i].is("THEN")) {
                size_t e = i + 1;
                int dd = 0, cases = 0;
                // Finds where the first result ends. The counter of open inner CASEs keeps their
                // WHEN, ELSE and END from ending it: in THEN CASE WHEN p THEN 1 END ELSE 2 END the
                // range stops at the outer ELSE. Later results are not tried, even if this one is
                // Unknown.
                for (; e < b; ++e) {
                    if (t[e].kind == SqlToken::LParen)
                        ++dd;
                    else if (t[e].kind == SqlToken::RParen)
                        --dd;
                    else if (dd == 0 && t[e].is("CASE"))
                        ++cases;
                    else if (dd == 0 && t[e].is("END") && cases > 0)
                        --cases;
                    else if (dd == 0 && cases == 0 && (t[e].is("WHEN") || t[e].is("ELSE") || t[e].is("END")))
                        break;
                }
                return type(i + 1, e);
            }
        }
        return {};
    }

    // A sub-select used as a value: the type of its one column.
    SqlTypeInfo scalarSelect(size_t a, size_t b) const {
        int depth = 0;
        size_t end = b;
        // A FROM inside brackets belongs to something nested, so only one at depth 0 ends the
        // select list. Without any, the list runs to the end of the range.
        for (size_t i = a + 1; i < b; ++i) {
            if (t[i].kind == SqlToken::LParen)
                ++depth;
            else if (t[i].kind == SqlToken::RParen)
                --depth;
            else if (depth == 0 && (t[i].is("FROM") || isClauseEndWord(t[i]))) {
                end = i;
                break;
            }
        }
        size_t from = a + 1;
        if (from < end && (t[from].is("DISTINCT") || t[from].is("ALL")))
            ++from;
        if (from < end)
            end = withoutAlias(t, from, end);
        return type(from, end);
    }

    SqlTypeInfo function(const QString& name, size_t a, size_t b) const {
        const auto args = splitTopLevel(t, a, b, isComma);
        // An argument that is not there is Unknown, so callers may ask for any position without
        // checking the count.
        auto argType = [&](size_t n) { return n < args.size() ? type(args[n].first, args[n].second) : SqlTypeInfo{}; };
        auto firstKnown = [&](size_t from, size_t step) {
            for (size_t n = from; n < args.size(); n += step) {
                const SqlTypeInfo ti = argType(n);
                if (ti.type != SqlType::Unknown)
                    return ti;
            }
            return SqlTypeInfo{};
        };
        if (name == u"CAST") {
            // Searches backwards because the value may hold an AS of its own: in CAST(CAST(x AS
            // DATE) AS NUMBER) the last AS precedes the outer type.
            for (size_t i = b; i-- > a;)
                if (t[i].is("AS"))
                    return parseDeclaredType(joinSqlTokens(t, i + 1, b));
            return {};
        }
        // The answers from these four tables ignore the arguments: SUM over an integer column is
        // still Float. Functions whose type follows their arguments are handled below them.
        static const QSet<QString> dates = {QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"),
                                            QStringLiteral("SYSDATE")};
        static const QSet<QString> texts = {
            QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"), QStringLiteral("LPAD"),       QStringLiteral("RPAD"),
            QStringLiteral("UPPER"),   QStringLiteral("LOWER"),  QStringLiteral("TRIM"),       QStringLiteral("LTRIM"),
            QStringLiteral("RTRIM"),   QStringLiteral("REPLACE"), QStringLiteral("ORA_CONCAT"), QStringLiteral("ORA_LISTAGG"),
            QStringLiteral("SYS_GUID"), QStringLiteral("GROUP_CONCAT")};
        static const QSet<QString> integers = {QStringLiteral("COUNT"), QStringLiteral("INSTR"), QStringLiteral("LENGTH"),
                                               QStringLiteral("SIGN"), QStringLiteral("EXTRACT")};
        static const QSet<QString> floats = {QStringLiteral("TO_NUMBER"), QStringLiteral("MOD"),  QStringLiteral("MONTHS_BETWEEN"),
                                             QStringLiteral("SUM"),       QStringLiteral("AVG"),  QStringLiteral("ABS"),
                                             QStringLiteral("CEIL"),      QStringLiteral("FLOOR"), QStringLiteral("ORA_NUM"), QStringLiteral("ORA_DIVISOR"),
                                             QStringLiteral("TOTAL")};
        if (dates.contains(name))
            return {SqlType::Date};
        if (texts.contains(name))
            return {SqlType::Text};
        if (integers.contains(name))
            return {SqlType::Integer};
        if (floats.contains(name))
            return {SqlType::Float};
        if (name == u"TRUNC" || name == u"ROUND") {
            const SqlTypeInfo first = argType(0);
            // A text literal as second argument is taken as a date format, so TRUNC(x, 'MM') is a
            // Date even when the type of x is Unknown.
            if (args.size() > 1 && args[1].second == args[1].first + 1 && t[args[1].first].kind == SqlToken::String)
                return {SqlType::Date};
            if (first.type == SqlType::Date && args.size() == 1)
                return first;
            return {first.type == SqlType::Integer ? SqlType::Integer : SqlType::Float};
        }
        if (name == u"NVL" || name == u"COALESCE" || name == u"GREATEST" || name == u"LEAST" || name == u"MAX" ||
            name == u"MIN" || name == u"IFNULL" || name == u"ORA_SINGLE")
            return firstKnown(0, 1);
        // The first argument is only tested for NULL and never returned, so the search starts at
        // the second.
        if (name == u"NVL2")
            return firstKnown(1, 1);
        if (name == u"DECODE") {
            // Results stand at positions 2, 4 and so on. An even count means a default at the end:
            // DECODE(x, 1, 'a', 2, 'b', 'c') has six arguments, results at 2 and 4 and the default
            // at 5.
            SqlTypeInfo ti = firstKnown(2, 2);
            if (ti.type == SqlType::Unknown && args.size() % 2 == 0)
                ti = argType(args.size() - 1);
            return ti;
        }
        return {};
    }
};

}  // namespace server::rewrite
