// Rewriter steps for the (+) outer joins, UPDATE of a join view and the aliases
// of UPDATE and DELETE targets.
#include "server/sql/RewriteSteps.h"

#include "server/sql/OracleFormats.h"

#include <algorithm>

namespace server::rewrite {

bool Rewriter::isOuterMark(const T& t, size_t j) {
    return j + 2 < t.size() && t[j].kind == SqlToken::LParen && t[j + 1].isOp("+") && t[j + 2].kind == SqlToken::RParen;
}

// a.x = b.y(+): b becomes "LEFT JOIN b ON a.x = b.y" after the other tables of the
// FROM list, with every condition that marks b; one block at a time.
void Rewriter::outerJoins() {
    for (;;) {
        const auto dep = tokenDepths(t);
        size_t mark = npos;
        for (size_t i = 0; i < t.size() && mark == npos; ++i)
            if (isOuterMark(t, i))
                mark = i;
        if (mark == npos)
            return;
        // The mark's query block: out of the brackets around it that are no sub-select
        // ("(a.x = b.y(+) OR ...)", "nvl(b.y(+), 0)").
        size_t at = mark;
        while (dep[at] > 0) {
            size_t open = at;
            while (open > 0 && !(t[open - 1].kind == SqlToken::LParen && dep[open - 1] == dep[at] - 1))
                --open;
            if (open == 0 || t[open].is("SELECT"))
                break;
            at = open - 1;
        }
        const Block b = blockAt(dep, at);
        if (b.select == npos || b.from == npos || b.where == npos || mark < b.where)
            unsupported(QStringLiteral("junção externa (+) fora da cláusula WHERE"));
        const int d = dep[b.where];
        size_t whereEnd = b.end;
        for (size_t j = b.where + 1; j < b.end; ++j)
            if (dep[j] == d && isClauseEnd(t[j])) {
                whereEnd = j;
                break;
            }
        // Conditions by the table their (+) marks.
        QHash<QString, T> joinConds;
        T whereRest;
        for (auto [a, e] : splitTopLevel(t, b.where + 1, whereEnd, isAnd)) {
            QString q;
            for (size_t j = a; j < e; ++j) {
                if (!isOuterMark(t, j))
                    continue;
                if (j < a + 3 || t[j - 2].kind != SqlToken::Dot)
                    unsupported(QStringLiteral("junção externa (+) sem coluna qualificada"));
                const QString mq = t[j - 3].upper();
                if (!q.isEmpty() && q != mq)
                    unsupported(QStringLiteral("junção externa (+) sobre duas tabelas na mesma condição"));
                q = mq;
            }
            if (!q.isEmpty() && combinesWithOr(a, e))
                throw EDatabaseError(QStringLiteral("ORA-01719: operador de junção externa (+) não permitido em operando de OR "
                                                    "(outer join operator (+) not allowed in operand of OR): "
                                                    "junção externa (+) dentro de OR"));
            T part;
            for (size_t j = a; j < e; ++j) {
                if (isOuterMark(t, j)) {
                    j += 2;
                    continue;
                }
                part.push_back(t[j]);
            }
            T& dest = q.isEmpty() ? whereRest : joinConds[q];
            if (!dest.empty())
                dest.push_back(W("AND"));
            appendTokens(dest, part);
        }
        // The FROM entries of the marked tables leave the list and come back as LEFT JOINs.
        T fromKept, joins;
        int joined = 0;
        bool reordered = false;  // an entry stays in the list after one that moves to a LEFT JOIN
        for (auto [a, e] : splitTopLevel(t, b.from + 1, b.where, isComma)) {
            const bool simple = (e - a == 1) || (e - a == 2) || (e - a == 3 && t[a + 1].is("AS"));
            const QString alias = t[e - 1].upper();
            if (simple && joinConds.contains(alias) &&
                (t[a].kind == SqlToken::Word || t[a].kind == SqlToken::QuotedIdent)) {
                appendTokens(joins, {W("LEFT"), W("JOIN")});
                appendTokens(joins, slice(t, a, e));
                joins.push_back(W("ON"));
                appendTokens(joins, joinConds.value(alias));
                ++joined;
                continue;
            }
            reordered = reordered || joined > 0;
            if (!fromKept.empty())
                fromKept.push_back(CM());
            appendTokens(fromKept, slice(t, a, e));
        }
        if (joined != joinConds.size() || fromKept.empty())
            unsupported(QStringLiteral("junção externa (+) sobre %1").arg(QStringList(joinConds.keys()).join(u',')));
        // "SELECT *" lists the columns in the order of the FROM list, which the LEFT
        // JOINs at its end would change: the star becomes each entry's "alias.*".
        T star;
        if (reordered && b.from == b.select + 2 && t[b.select + 1].isOp("*")) {
            for (auto [a, e] : splitTopLevel(t, b.from + 1, b.where, isComma)) {
                if (e <= a || (t[e - 1].kind != SqlToken::Word && t[e - 1].kind != SqlToken::QuotedIdent))
                    unsupported(QStringLiteral("SELECT * com junção externa (+) sobre uma consulta sem nome"));
                if (!star.empty())
                    star.push_back(CM());
                appendTokens(star, {t[e - 1], DOT(), makeOp(QStringLiteral("*"))});
            }
        }
        T out{W("FROM")};
        appendTokens(out, fromKept);
        appendTokens(out, joins);
        if (!whereRest.empty()) {
            out.push_back(W("WHERE"));
            appendTokens(out, whereRest);
        }
        t.erase(t.begin() + qsizetype(b.from), t.begin() + qsizetype(whereEnd));
        t.insert(t.begin() + qsizetype(b.from), out.begin(), out.end());
        if (!star.empty()) {
            t.erase(t.begin() + qsizetype(b.select) + 1);
            t.insert(t.begin() + qsizetype(b.select) + 1, star.begin(), star.end());
        }
    }
}

// An OR in [a, e) outside the sub-selects and CASE expressions there (whose
// conditions are values of the condition, not operands of it): a (+) in [a, e) is
// in one of its operands.
bool Rewriter::combinesWithOr(size_t a, size_t e) const {
    std::vector<bool> subselect;  // one entry per open bracket
    int cases = 0;
    for (size_t j = a; j < e; ++j) {
        if (t[j].kind == SqlToken::LParen)
            subselect.push_back(j + 1 < e && t[j + 1].is("SELECT"));
        else if (t[j].kind == SqlToken::RParen && !subselect.empty())
            subselect.pop_back();
        else if (t[j].is("CASE"))
            ++cases;
        else if (t[j].is("END") && cases > 0)
            --cases;
        else if (t[j].is("OR") && cases == 0 && std::find(subselect.begin(), subselect.end(), true) == subselect.end())
            return true;
    }
    return false;
}

// UPDATE (SELECT d.c c_d, o.c c_o FROM T d, T o WHERE ...) SET c_d = c_o
// -> UPDATE T AS d SET c = o.c FROM T AS o WHERE ...
// The select list and FROM list of "UPDATE (SELECT ...)": which column of which
// table each view column is, and the tables with their aliases.
Rewriter::JoinView Rewriter::readJoinView() const {
    JoinView view;
    view.close = closeOf(t, 1);
    const auto dep = tokenDepths(t);
    size_t from = npos;
    for (size_t j = 3; j < view.close; ++j) {
        if (dep[j] != 1)
            continue;
        if (t[j].is("FROM") && from == npos)
            from = j;
        else if (t[j].is("WHERE") && from != npos && view.where == npos)
            view.where = j;
        else if (isClauseEnd(t[j]) || t[j].is("DISTINCT"))
            unsupported(QStringLiteral("UPDATE de visão com %1").arg(t[j].upper()));
    }
    if (from == npos)
        unsupported(QStringLiteral("UPDATE de visão sem FROM"));
    for (auto [a, e] : splitTopLevel(t, 3, from, isComma)) {
        if (e - a < 3 || t[a + 1].kind != SqlToken::Dot)
            unsupported(QStringLiteral("UPDATE de visão com coluna calculada: %1").arg(joinSqlTokens(t, a, e)));
        const JoinViewColumn column{t[a].upper(), t[a + 2].text};
        QString alias = t[a + 2].upper();
        if (e - a == 4)
            alias = t[a + 3].upper();
        else if (e - a == 5 && t[a + 3].is("AS"))
            alias = t[a + 4].upper();
        else if (e - a != 3)
            unsupported(QStringLiteral("UPDATE de visão com coluna calculada: %1").arg(joinSqlTokens(t, a, e)));
        view.columns.insert(alias, column);
    }
    for (auto [a, e] : splitTopLevel(t, from + 1, view.where != npos ? view.where : view.close, isComma)) {
        if (e - a == 2)
            view.tables.push_back({slice(t, a, a + 1), t[a + 1].upper()});
        else if (e - a == 3 && t[a + 1].is("AS"))
            view.tables.push_back({slice(t, a, a + 1), t[a + 2].upper()});
        else if (e - a == 1)
            view.tables.push_back({slice(t, a, a + 1), t[a].upper()});
        else
            unsupported(QStringLiteral("UPDATE de visão com junção %1").arg(joinSqlTokens(t, a, e)));
    }
    return view;
}

// Tokens [a, e) with the view's column names written as the table columns they are.
T Rewriter::mapViewColumns(const JoinView& view, size_t a, size_t e) const {
    T out;
    for (size_t j = a; j < e; ++j) {
        const auto it = view.columns.constFind(t[j].upper());
        if (t[j].kind == SqlToken::Word && it != view.columns.cend() && !(j > a && t[j - 1].kind == SqlToken::Dot) &&
            !(j + 1 < e && t[j + 1].kind == SqlToken::LParen)) {
            appendTokens(out, {makeWord(it->qualifier), DOT(), makeWord(it->column)});
        } else {
            out.push_back(t[j]);
        }
    }
    return out;
}

// The assignments of SET [from, to) on the table's own columns; `target` gets the
// alias of the one table they change.
T Rewriter::joinViewSets(const JoinView& view, size_t from, size_t to, QString& target) const {
    T sets;
    for (auto [a, e] : splitTopLevel(t, from, to, isComma)) {
        if (e - a < 3 || !t[a + 1].isOp("="))
            unsupported(QStringLiteral("UPDATE de visão: SET %1").arg(joinSqlTokens(t, a, e)));
        const auto it = view.columns.constFind(t[a].upper());
        if (it == view.columns.cend())
            unsupported(QStringLiteral("UPDATE de visão: coluna %1 não está na visão").arg(t[a].text));
        if (!target.isEmpty() && target != it->qualifier)
            unsupported(QStringLiteral("UPDATE de visão que altera duas tabelas"));
        target = it->qualifier;
        if (!sets.empty())
            sets.push_back(CM());
        appendTokens(sets, {makeWord(it->column), makeOp(QStringLiteral("="))});
        appendTokens(sets, mapViewColumns(view, a + 2, e));
    }
    return sets;
}

void Rewriter::updateJoinView() {
    if (t.size() < 4 || !t[0].is("UPDATE") || t[1].kind != SqlToken::LParen || !t[2].is("SELECT"))
        return;
    const JoinView view = readJoinView();
    const auto dep = tokenDepths(t);
    size_t k = view.close + 1;
    if (k < t.size() && !t[k].is("SET"))
        ++k;  // alias of the view
    if (k >= t.size() || !t[k].is("SET"))
        unsupported(QStringLiteral("UPDATE de visão sem SET"));
    size_t setEnd = t.size(), extraWhere = npos;
    for (size_t j = k + 1; j < t.size(); ++j) {
        if (dep[j] == 0 && (t[j].is("WHERE") || t[j].kind == SqlToken::Semicolon)) {
            setEnd = j;
            if (t[j].is("WHERE"))
                extraWhere = j;
            break;
        }
    }
    QString target;
    const T sets = joinViewSets(view, k + 1, setEnd, target);
    T out{W("UPDATE")};
    T others;
    bool found = false;
    for (const JoinViewTable& table : view.tables) {
        T& into = table.alias == target && !found ? out : others;
        if (&into == &out)
            found = true;
        else if (!others.empty())
            others.push_back(CM());
        appendTokens(into, table.table);
        appendTokens(into, {W("AS"), makeWord(table.alias)});
    }
    if (!found)
        unsupported(QStringLiteral("UPDATE de visão: tabela %1 não encontrada").arg(target));
    out.push_back(W("SET"));
    appendTokens(out, sets);
    if (!others.empty()) {
        out.push_back(W("FROM"));
        appendTokens(out, others);
    }
    if (view.where != npos || extraWhere != npos) {
        out.push_back(W("WHERE"));
        if (view.where != npos) {
            out.push_back(LP());
            appendTokens(out, slice(t, view.where + 1, view.close));
            out.push_back(RP());
        }
        if (extraWhere != npos) {
            if (view.where != npos)
                out.push_back(W("AND"));
            out.push_back(LP());
            appendTokens(out, mapViewColumns(view, extraWhere + 1, t.size()));
            out.push_back(RP());
        }
    }
    t = std::move(out);
}

// "UPDATE T A SET A.C = ..." and "DELETE FROM T A WHERE ...": SQLite wants "AS"
// before the alias and plain column names after SET.
void Rewriter::dmlAliases() {
    // "UPDATE T SET T.COL = ...": the table's own name qualifies the set columns.
    if (t.size() > 3 && t[0].is("UPDATE") && t[1].kind == SqlToken::Word && t[2].is("SET")) {
        unqualifySetColumns(t[1].upper(), 2);
        return;
    }
    size_t k = npos;
    if (t.size() > 3 && t[0].is("UPDATE"))
        k = 2;
    else if (t.size() > 4 && t[0].is("DELETE") && t[1].is("FROM"))
        k = 3;
    if (k == npos || t[k - 1].kind == SqlToken::LParen || t[k].kind != SqlToken::Word || isKeyword(t[k]) ||
        t[k].is("AS") || t[k].kind == SqlToken::Dot)
        return;
    if (k + 1 < t.size() && t[k + 1].kind == SqlToken::Dot)
        return;  // a schema-qualified name
    const QString alias = t[k].upper();
    t.insert(t.begin() + qsizetype(k), W("AS"));
    if (!t[0].is("UPDATE"))
        return;
    const size_t set = k + 2;
    if (set >= t.size() || !t[set].is("SET"))
        return;
    unqualifySetColumns(alias, set);
}

// SQLite's SET takes bare column names: "Q.COL = ..." loses its qualifier Q.
void Rewriter::unqualifySetColumns(const QString& qualifier, size_t set) {
    const auto dep = tokenDepths(t);
    size_t end = t.size();
    for (size_t j = set + 1; j < t.size(); ++j)
        if (dep[j] == 0 && (t[j].is("WHERE") || t[j].is("FROM") || t[j].kind == SqlToken::Semicolon)) {
            end = j;
            break;
        }
    std::vector<size_t> drop;
    for (auto [a, e] : splitTopLevel(t, set + 1, end, isComma))
        if (e - a >= 4 && t[a].upper() == qualifier && t[a + 1].kind == SqlToken::Dot && t[a + 3].isOp("="))
            drop.push_back(a);
    for (auto it = drop.rbegin(); it != drop.rend(); ++it)
        t.erase(t.begin() + qsizetype(*it), t.begin() + qsizetype(*it) + 2);
}

}  // namespace server::rewrite
