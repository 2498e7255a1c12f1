// Rewriter step for sub-selects used as values: the database raises an error when
// one gives more than one row, where SQLite would take the first.
#include "server/sql/RewriteSteps.h"

namespace server::rewrite {

namespace {

// Functions that make a select list one row (no GROUP BY): their presence means the
// sub-select needs no check.
bool isAggregateName(const SqlToken& k) {
    return k.is("COUNT") || k.is("SUM") || k.is("MIN") || k.is("MAX") || k.is("AVG") || k.is("ORA_LISTAGG") ||
           k.is("LISTAGG") || k.is("ORA_SINGLE") || k.is("TOTAL") || k.is("GROUP_CONCAT");
}

// Tokens before "(" that make the sub-select a set of rows, not a value.
bool introducesRowSet(const SqlToken& k) {
    return k.is("IN") || k.is("EXISTS") || k.is("ANY") || k.is("ALL") || k.is("SOME") || k.is("FROM") ||
           k.is("JOIN") || k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") || k.is("AS") || k.is("INTO") ||
           k.is("TABLE") || k.is("VALUES") || k.kind == SqlToken::Semicolon;
}

}  // namespace

// Whether the "(" at `open`, followed by SELECT, is a value: not a table of a FROM
// list, not the list of IN, EXISTS or a set operation, not the statement itself.
bool Rewriter::isValueSubselect(const std::vector<int>& dep, size_t open) const {
    if (open == 0 || introducesRowSet(t[open - 1]))
        return false;
    if (t[open - 1].kind == SqlToken::LParen) {
        // A function's first argument is a value; a bracket of its own is what its own
        // opening is ("((SELECT ...))").
        if (open >= 2 && (t[open - 2].kind == SqlToken::Word || t[open - 2].kind == SqlToken::QuotedIdent) &&
            !isKeyword(t[open - 2]))
            return true;
        return isValueSubselect(dep, open - 1);
    }
    if (t[open - 1].kind != SqlToken::Comma)
        return true;
    // After a comma: a value in a select list, SET or a function's arguments; a table in FROM.
    for (size_t j = open; j-- > 0;) {
        if (dep[j] < dep[open])
            return true;  // inside a function's arguments or a VALUES row
        if (dep[j] == dep[open] && t[j].kind == SqlToken::Word) {
            if (t[j].is("FROM"))
                return false;
            if (t[j].is("SELECT") || t[j].is("SET") || t[j].is("WHERE") || t[j].is("BY") || t[j].is("HAVING"))
                return true;
        }
    }
    return false;
}

void Rewriter::scalarSubselects() {
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i].kind != SqlToken::LParen || !t[i + 1].is("SELECT"))
            continue;
        const auto dep = tokenDepths(t);
        if (!isValueSubselect(dep, i))
            continue;
        const size_t close = closeOf(t, i);
        const int d = dep[i + 1];
        size_t from = npos;
        bool plain = true;
        for (size_t j = i + 2; j < close && plain; ++j) {
            if (dep[j] != d)
                continue;
            if (from == npos && t[j].is("FROM"))
                from = j;
            else if (t[j].is("GROUP") || t[j].is("UNION") || t[j].is("INTERSECT") || t[j].is("EXCEPT") ||
                     t[j].is("DISTINCT") || (t[j].kind == SqlToken::Comma && from == npos))
                plain = false;
        }
        if (!plain || from == npos || from == i + 2)
            continue;
        for (size_t j = i + 2; j < from && plain; ++j)
            if (isAggregateName(t[j]) || (t[j].kind == SqlToken::Op && t[j].text == u"*" && j + 1 == from))
                plain = false;
        // An alias after the value ("(SELECT x AS y FROM ...)") is left alone.
        const bool aliased = from >= i + 4 && (t[from - 2].is("AS") ||
                                                ((t[from - 1].kind == SqlToken::Word || t[from - 1].kind == SqlToken::QuotedIdent) &&
                                                 endsOperand(t[from - 2]) && t[from - 2].kind != SqlToken::Dot &&
                                                 !t[from - 1].is("END") && !t[from - 1].is("NULL")));
        if (!plain || aliased)
            continue;
        t.insert(t.begin() + qsizetype(from), RP());
        t.insert(t.begin() + qsizetype(i) + 2, {W("ora_single"), LP()});
    }
}

}  // namespace server::rewrite
