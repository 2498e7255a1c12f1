// Rewriter check of grouped select lists: SQLite runs a select list that mixes
// aggregates with columns that are not grouped (it takes a value of some row); the
// database refuses it with "not a GROUP BY expression".
#include "server/sql/RewriteSteps.h"

#include <QSet>

namespace server::rewrite {

namespace {

bool isAggregateCall(const SqlTokens& t, size_t i) {
    const SqlToken& k = t[i];
    return i + 1 < t.size() && t[i + 1].kind == SqlToken::LParen &&
           (k.is("COUNT") || k.is("SUM") || k.is("MIN") || k.is("MAX") || k.is("AVG") || k.is("ORA_LISTAGG") ||
            k.is("STDDEV") || k.is("VARIANCE") || k.is("GROUP_CONCAT") || k.is("TOTAL"));
}

// Words that look like column names and are not.
bool isPseudoColumn(const SqlToken& k) {
    return k.is("LEVEL") || k.is("ROWNUM") || k.is("SYSDATE") || k.is("NULL") || k.is("TRUE") || k.is("FALSE") ||
           k.is("CURRENT_DATE") || k.is("CURRENT_TIMESTAMP") || k.is("SYSTIMESTAMP");
}

}  // namespace

void Rewriter::groupByCheck() {
    const auto dep = tokenDepths(t);
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].is("SELECT"))
            checkGroupedBlock(i, dep);
}

// Column names of [a, e) outside aggregate calls, window functions and sub-selects;
// `star` tells that a "*" stands for columns outside them.
std::vector<QString> Rewriter::columnsOutsideAggregates(size_t a, size_t e, bool& star) const {
    std::vector<QString> names;
    for (size_t j = a; j < e; ++j) {
        const SqlToken& k = t[j];
        if (k.kind == SqlToken::LParen && j + 1 < e && t[j + 1].is("SELECT")) {
            j = closeOf(t, j);  // a sub-select answers for itself
            continue;
        }
        if (isAggregateCall(t, j) || (k.is("OVER") && j + 1 < e && t[j + 1].kind == SqlToken::LParen)) {
            j = closeOf(t, j + 1);
            continue;
        }
        if (k.isOp("*") && (j == a || t[j - 1].kind == SqlToken::Dot || t[j - 1].kind == SqlToken::Comma))
            star = true;
        if (k.is("AS") && j + 1 < e) {
            ++j;  // the type of a CAST
            continue;
        }
        if ((k.kind != SqlToken::Word && k.kind != SqlToken::QuotedIdent) || isKeyword(k) || isPseudoColumn(k))
            continue;
        if (j + 1 < e && (t[j + 1].kind == SqlToken::LParen || t[j + 1].kind == SqlToken::Dot || t[j + 1].kind == SqlToken::String))
            continue;  // a function, a qualifier or a typed literal
        names.push_back(k.text.toUpper().remove(u'"'));
    }
    return names;
}

void Rewriter::checkGroupedBlock(size_t select, const std::vector<int>& dep) {
    const int d = dep[select];
    size_t from = npos, group = npos, groupEnd = npos, end = t.size();
    for (size_t j = select + 1; j < t.size(); ++j) {
        if (dep[j] < d || (dep[j] == d && (t[j].is("SELECT") || t[j].is("UNION") || t[j].is("INTERSECT") ||
                                           t[j].is("EXCEPT") || t[j].kind == SqlToken::Semicolon))) {
            end = j;
            break;
        }
        if (dep[j] != d)
            continue;
        if (from == npos && t[j].is("FROM"))
            from = j;
        else if (t[j].is("GROUP") && j + 1 < t.size() && t[j + 1].is("BY"))
            group = j + 2;
        else if (group != npos && groupEnd == npos && (t[j].is("HAVING") || t[j].is("ORDER") || t[j].is("CONNECT")))
            groupEnd = j;
    }
    if (group != npos && groupEnd == npos)
        groupEnd = end;
    size_t first = select + 1;
    if (first < t.size() && (t[first].is("DISTINCT") || t[first].is("ALL")))
        ++first;
    const size_t listEnd = from != npos ? from : end;
    auto items = splitTopLevel(t, first, listEnd, isComma);
    bool aggregated = group != npos;
    for (size_t j = first; j < listEnd && !aggregated; ++j)
        aggregated = dep[j] == d && isAggregateCall(t, j) &&
                     !(closeOf(t, j + 1) + 1 < listEnd && t[closeOf(t, j + 1) + 1].is("OVER"));
    if (!aggregated)
        return;
    QSet<QString> groupExprs, groupColumns;
    if (group != npos) {
        for (auto [a, e] : splitTopLevel(t, group, groupEnd, isComma)) {
            groupExprs.insert(joinSqlTokens(t, a, e).toUpper());
            bool star = false;
            for (const QString& c : columnsOutsideAggregates(a, e, star))
                groupColumns.insert(c);
        }
    }
    for (auto [a, e] : items) {
        // The alias goes: "expr AS name" or "expr name".
        if (e - a >= 2 && t[e - 2].is("AS"))
            e -= 2;
        else if (e - a >= 2 && (t[e - 1].kind == SqlToken::Word || t[e - 1].kind == SqlToken::QuotedIdent) &&
                 !t[e - 1].is("END") && !isPseudoColumn(t[e - 1]) && t[e - 2].kind != SqlToken::Dot &&
                 t[e - 2].kind != SqlToken::Op && endsOperand(t[e - 2]))
            e -= 1;
        if (groupExprs.contains(joinSqlTokens(t, a, e).toUpper()))
            continue;
        bool star = false;
        for (const QString& c : columnsOutsideAggregates(a, e, star))
            if (!groupColumns.contains(c))
                throw EDatabaseError(QStringLiteral("ORA-00979: não é uma expressão GROUP BY (not a GROUP BY expression): %1")
                                         .arg(joinSqlTokens(t, a, e)));
        if (star)
            throw EDatabaseError(QStringLiteral("ORA-00979: não é uma expressão GROUP BY (not a GROUP BY expression): *"));
    }
}

}  // namespace server::rewrite
