/*
 * Treats a statement as a flat vector of tokens, with no syntax tree: structure is worked out from
 * bracket counts, positions are indexes and ranges are half-open. A step finds its place with the
 * depth and bracket searches, cuts lists with splitTopLevel, then builds the replacement from
 * slices and new tokens. Indexes and depth lists describe the vector as it was when they were
 * computed, so an insert or erase before a position makes them stale. Unbalanced brackets met by
 * the searches and constructs that a step refuses end in an EDatabaseError.
 */
#pragma once
// Token helpers shared by the steps of the Oracle rewriter and the result typer:
// brackets, depths, top-level splits, operands and short token makers. Private to
// server/sql.
#include "platform/data/Exceptions.h"
#include "server/sql/SqlTokenizer.h"

#include <QSet>
#include <utility>
#include <vector>

namespace server::rewrite {

using T = SqlTokens;
// The "not found" position. It is the largest size_t, so test for it before doing arithmetic: npos
// + 1 wraps to 0.
inline constexpr size_t npos = size_t(-1);
// How a date becomes text where the statement gives no mask.
inline constexpr const char* kDateText = "DD/MM/YYYY";

// Never returns, so the code after a failed check can rely on the condition that was checked.
[[noreturn]] inline void unsupported(const QString& construct) {
    throw EDatabaseError(QStringLiteral("Construção SQL não suportada pela base local: %1").arg(construct));
}

// Words that never end or start an operand.
inline bool isKeyword(const SqlToken& t) {
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),    QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),    QStringLiteral("ON"),       QStringLiteral("BY"),
        QStringLiteral("THEN"),   QStringLiteral("ELSE"),   QStringLiteral("WHEN"),     QStringLiteral("CASE"),
        QStringLiteral("AS"),     QStringLiteral("IN"),     QStringLiteral("IS"),       QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"),   QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("UNION"),  QStringLiteral("EXCEPT"),   QStringLiteral("INTERSECT"),
        QStringLiteral("GROUP"),  QStringLiteral("ORDER"),  QStringLiteral("HAVING"),   QStringLiteral("JOIN"),
        QStringLiteral("LEFT"),   QStringLiteral("INNER"),  QStringLiteral("OUTER"),    QStringLiteral("RETURN"),
        QStringLiteral("WITH"),   QStringLiteral("INTO"),   QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("INSERT"), QStringLiteral("PRIOR"),  QStringLiteral("ESCAPE"),   QStringLiteral("EXISTS"),
        QStringLiteral("END"),    QStringLiteral("ASC"),    QStringLiteral("DESC"),     QStringLiteral("LIMIT"),
    };
    // A quoted name spelled like a keyword is still a name, because only the Word kind matches.
    return t.kind == SqlToken::Word && words.contains(t.upper());
}

inline bool endsOperand(const SqlToken& t) {
    switch (t.kind) {
    // END is in the keyword set, yet it closes a CASE expression, which is a complete operand.
    case SqlToken::Word: return !isKeyword(t) || t.is("END") || t.is("NULL");
    case SqlToken::QuotedIdent:
    case SqlToken::String:
    case SqlToken::Number:
    case SqlToken::Param:
    case SqlToken::RParen: return true;
    default: return false;
    }
}

// `open` must be the index of a "(", since the count starts there: in "( a ( b ) )" index 0 gives
// 5, the outer bracket.
inline size_t closeOf(const T& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == SqlToken::LParen)
            ++depth;
        else if (t[i].kind == SqlToken::RParen && --depth == 0)
            return i;
    }
    // Throws instead of giving npos, so callers use the result without a test.
    throw EDatabaseError(QStringLiteral("Texto SQL com parênteses sem fechamento"));
}

inline size_t openOf(const T& t, size_t close) {
    int depth = 0;
    // Starts on `close` itself; testing before the decrement lets index 0 be examined without the
    // unsigned index wrapping.
    for (size_t i = close + 1; i-- > 0;) {
        if (t[i].kind == SqlToken::RParen)
            ++depth;
        else if (t[i].kind == SqlToken::LParen && --depth == 0)
            return i;
    }
    throw EDatabaseError(QStringLiteral("Texto SQL com parênteses sem abertura"));
}

inline std::vector<int> tokenDepths(const T& t) {
    std::vector<int> d(t.size());
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == SqlToken::RParen)
            --depth;
        // Stored after a ")" is subtracted and before a "(" is added, so both brackets have the
        // depth of the text around them: "f ( a )" gives 0 0 1 0.
        d[i] = depth;
        if (t[i].kind == SqlToken::LParen)
            ++depth;
    }
    return d;
}

// Splits [from, to) at top-level tokens for which `sep` holds.
template <typename Pred>
inline std::vector<std::pair<size_t, size_t>> splitTopLevel(const T& t, size_t from, size_t to, Pred sep) {
    std::vector<std::pair<size_t, size_t>> parts;
    // Depth is relative to `from`, so a range inside brackets splits too. "a , f ( b , c )" gives
    // [0, 1) and [2, 8).
    int depth = 0;
    size_t start = from;
    for (size_t i = from; i < to; ++i) {
        if (t[i].kind == SqlToken::LParen)
            ++depth;
        else if (t[i].kind == SqlToken::RParen)
            --depth;
        else if (depth == 0 && sep(t[i])) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    // The last part is added even when empty, so an empty range gives one empty part; callers must
    // check a part's length before reading it.
    parts.emplace_back(start, to);
    return parts;
}

// WHERE counts here, while Rewriter::isClauseEnd leaves it out.
inline bool isClauseEndWord(const SqlToken& k) {
    return k.is("ORDER") || k.is("GROUP") || k.is("HAVING") || k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") ||
           k.is("CONNECT") || k.is("START") || k.is("WHERE");
}

inline const auto isComma = [](const SqlToken& k) { return k.kind == SqlToken::Comma; };
inline const auto isAnd = [](const SqlToken& k) { return k.is("AND"); };

// Copies the tokens, so the slice survives later changes to `t`.
inline T slice(const T& t, size_t from, size_t to) { return T(t.begin() + qsizetype(from), t.begin() + qsizetype(to)); }
inline T slice(const T& t, std::pair<size_t, size_t> r) { return slice(t, r.first, r.second); }
// `more` must not be `out` itself: a vector cannot insert a range of its own elements.
inline void appendTokens(T& out, const T& more) { out.insert(out.end(), more.begin(), more.end()); }
inline void appendTokens(T& out, std::initializer_list<SqlToken> more) { out.insert(out.end(), more.begin(), more.end()); }
inline SqlToken W(const char* s) { return makeWord(QString::fromLatin1(s)); }
inline SqlToken LP() { return makePunct(SqlToken::LParen); }
inline SqlToken RP() { return makePunct(SqlToken::RParen); }
inline SqlToken CM() { return makePunct(SqlToken::Comma); }
inline SqlToken DOT() { return makePunct(SqlToken::Dot); }

// A column reference [qualifier .] name: returns its last word, or empty.
inline QString columnNameOf(const T& t, size_t from, size_t to) {
    if (to == from + 1 && (t[from].kind == SqlToken::Word || t[from].kind == SqlToken::QuotedIdent) && !isKeyword(t[from]))
        return t[from].text.toUpper().remove(u'"');
    // "D.COL" gives COL, while "D.*" gives nothing because the star is an operator. Upper case
    // without quotes makes names comparable.
    if (to == from + 3 && t[from + 1].kind == SqlToken::Dot && t[from + 2].kind != SqlToken::Op)
        return t[from + 2].text.toUpper().remove(u'"');
    return QString();
}

// The end of a select list item [a, b) without its alias ("x AS a", "x a").
inline size_t withoutAlias(const T& t, size_t a, size_t b) {
    if (b - a >= 2 && t[b - 2].is("AS"))
        return b - 2;
    // The word before must end an operand, so "a + b" keeps b and "D.COL" keeps COL, but "COUNT(*)
    // N" loses N. A closing END belongs to its CASE and is no alias.
    if (b - a >= 2 && (t[b - 1].kind == SqlToken::Word || t[b - 1].kind == SqlToken::QuotedIdent) && !t[b - 1].is("END") &&
        t[b - 2].kind != SqlToken::Dot && t[b - 2].kind != SqlToken::Op && endsOperand(t[b - 2]))
        return b - 1;
    return b;
}

}  // namespace server::rewrite
