// Rewriter steps for CONNECT BY LEVEL: a recursive list of levels joined to the
// rows of the query block.
#include "server/sql/RewriteSteps.h"

#include "server/sql/OracleFormats.h"

namespace server::rewrite {

// The query block around position p: its SELECT, FROM and WHERE at the same depth.
Rewriter::Block Rewriter::blockAt(const std::vector<int>& dep, size_t p) const {
    Block b;
    const int d = dep[p];
    for (size_t i = p + 1; i-- > 0;) {
        if (dep[i] < d)
            break;
        if (dep[i] == d && t[i].is("SELECT")) {
            b.select = i;
            break;
        }
    }
    b.end = t.size();
    for (size_t i = p; i < t.size(); ++i) {
        if (dep[i] < d || (dep[i] == d && t[i].kind == SqlToken::Semicolon)) {
            b.end = i;
            break;
        }
    }
    if (b.select == npos)
        return b;
    for (size_t i = b.select + 1; i < p; ++i) {
        if (dep[i] != d)
            continue;
        if (t[i].is("FROM") && b.from == npos)
            b.from = i;
        else if (t[i].is("WHERE") && b.from != npos && b.where == npos)
            b.where = i;
        else if (t[i].is("SELECT")) {  // an earlier block of a compound
            b.from = b.where = npos;
        }
    }
    return b;
}

void Rewriter::replaceLevel(T& part) const {
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i].is("LEVEL") && !(i > 0 && part[i - 1].kind == SqlToken::Dot) &&
            !(i + 1 < part.size() && part[i + 1].kind == SqlToken::LParen)) {
            part[i] = W("connect_by_level");
            part.insert(part.begin() + qsizetype(i) + 1, {DOT(), W("lvl")});
            i += 2;
        }
    }
}

// SELECT ... FROM ... [WHERE ...] CONNECT BY LEVEL <= n [AND PRIOR key = key ...]
// [AND PRIOR SYS_GUID() IS NOT NULL]: every row of the block is repeated for
// LEVEL 1 to n, through a recursive list of levels.
bool Rewriter::connectBy() {
    const auto dep = tokenDepths(t);
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("CONNECT") || !t[i + 1].is("BY"))
            continue;
        const int d = dep[i];
        const Block b = blockAt(dep, i);
        if (b.select == npos || b.from == npos)
            unsupported(QStringLiteral("CONNECT BY fora de um SELECT ... FROM"));
        size_t condEnd = b.end;
        for (size_t j = i + 2; j < b.end; ++j) {
            if (dep[j] == d && isClauseEnd(t[j])) {
                condEnd = j;
                break;
            }
        }
        for (size_t j = b.select; j < b.end; ++j)
            if (dep[j] == d && t[j].is("START") && j + 1 < b.end && t[j + 1].is("WITH"))
                unsupported(QStringLiteral("CONNECT BY com START WITH"));
        const ConnectByCondition condition = readConnectBy(i + 2, condEnd);
        const T out = levelListQuery(b, i, condEnd, condition);
        if (b.select > 0 && t[b.select - 1].kind != SqlToken::LParen && t[b.select - 1].kind != SqlToken::Semicolon)
            unsupported(QStringLiteral("CONNECT BY em parte de uma consulta composta"));
        t.erase(t.begin() + qsizetype(b.select), t.begin() + qsizetype(b.end));
        t.insert(t.begin() + qsizetype(b.select), out.begin(), out.end());
        return true;
    }
    return false;
}

// The conditions after CONNECT BY, in [from, to): LEVEL <= n (or < n), PRIOR k = k
// and the PRIOR SYS_GUID() IS NOT NULL that keeps each row's chain its own.
Rewriter::ConnectByCondition Rewriter::readConnectBy(size_t from, size_t to) const {
    ConnectByCondition c;
    for (auto [a, e] : splitTopLevel(t, from, to, isAnd)) {
        const QString text = joinSqlTokens(t, a, e);
        if (e - a >= 3 && t[a].is("LEVEL") && (t[a + 1].isOp("<=") || t[a + 1].isOp("<")) && c.bound.empty()) {
            c.strict = t[a + 1].isOp("<");
            c.bound = slice(t, a + 2, e);
            continue;
        }
        const QString compact = text.toUpper().remove(u' ');
        if (compact == u"PRIORSYS_GUID()ISNOTNULL" || compact == u"PRIORDBMS_RANDOM.VALUEISNOTNULL")
            continue;
        if (T key = priorSameColumn(a, e); !key.empty()) {
            c.keyed = true;
            c.keys.push_back(std::move(key));
            continue;
        }
        unsupported(QStringLiteral("CONNECT BY %1").arg(text));
    }
    if (c.bound.empty())
        unsupported(QStringLiteral("CONNECT BY sem LEVEL <= n"));
    return c;
}

// PRIOR x = y with x and y the same column (of the same or a joined table): the
// tokens of the child's side, the one without PRIOR; empty for anything else.
T Rewriter::priorSameColumn(size_t a, size_t e) const {
    size_t eq = npos;
    for (size_t j = a; j < e; ++j)
        if (t[j].isOp("="))
            eq = j;
    if (eq == npos)
        return {};
    size_t la = a, rb = eq + 1;
    bool priorLeft = false, priorRight = false;
    if (t[la].is("PRIOR")) {
        ++la;
        priorLeft = true;
    }
    if (rb < e && t[rb].is("PRIOR")) {
        ++rb;
        priorRight = true;
    }
    const QString l = columnNameOf(t, la, eq), r = columnNameOf(t, rb, e);
    if (priorLeft == priorRight || l.isEmpty() || l != r)
        return {};
    return priorLeft ? slice(t, rb, e) : slice(t, la, eq);
}

// The block rewritten over a recursive list of levels. LEVEL 1 is always there, as
// in the database, whatever the bound (0, negative or NULL): the first row of each
// chain is produced before the condition is tested.
T Rewriter::levelListQuery(const Block& b, size_t connect, size_t condEnd, const ConnectByCondition& c) const {
    const size_t fromEnd = b.where != npos ? b.where : connect;
    const T fromList = slice(t, b.from + 1, fromEnd);
    if (!c.keyed && !(fromList.size() == 1 && fromList[0].is("DUAL")))
        unsupported(QStringLiteral("CONNECT BY sem PRIOR sobre uma tabela de várias linhas"));
    T where = b.where != npos ? slice(t, b.where + 1, connect) : T();
    T items = slice(t, b.select + 1, b.from);
    T rest = slice(t, condEnd, b.end);
    replaceLevel(items);
    replaceLevel(where);
    replaceLevel(rest);
    // FROM ... [WHERE ...] of the block as written: its rows, for the largest
    // bound and for the key guard.
    T rowsOfBlock{W("FROM")};
    appendTokens(rowsOfBlock, fromList);
    if (!where.empty()) {
        rowsOfBlock.push_back(W("WHERE"));
        appendTokens(rowsOfBlock, slice(t, b.where + 1, connect));
    }

    T out{W("WITH"), W("RECURSIVE"), W("connect_by_level"), LP(), W("lvl"), RP(), W("AS"), LP(), W("SELECT"),
          makeToken(SqlToken::Number, "1"), W("UNION"), W("ALL"), W("SELECT"), W("lvl"), makeOp(QStringLiteral("+")),
          makeToken(SqlToken::Number, "1"), W("FROM"), W("connect_by_level"), W("WHERE"), W("lvl"),
          makeOp(QStringLiteral("<")), LP(), W("SELECT"), W("max"), LP()};
    appendTokens(out, c.bound);
    out.push_back(RP());
    appendTokens(out, rowsOfBlock);
    appendTokens(out, {RP(), RP(), W("SELECT")});
    appendTokens(out, items);
    out.push_back(W("FROM"));
    appendTokens(out, fromList);
    appendTokens(out, {CM(), W("connect_by_level"), W("WHERE")});
    if (!where.empty()) {
        out.push_back(LP());
        appendTokens(out, where);
        appendTokens(out, {RP(), W("AND")});
    }
    if (!c.keys.empty()) {
        // The database chains every row to each row of the same key, so rows
        // sharing a key multiply level by level; one chain per row is its
        // answer only while the keys are unique, and anything else is refused.
        appendTokens(out, {W("ora_connect_by_keys"), LP(), LP(), W("SELECT"), W("count"), LP(),
                           makeOp(QStringLiteral("*")), RP()});
        appendTokens(out, rowsOfBlock);
        appendTokens(out, {RP(), CM(), LP(), W("SELECT"), W("count"), LP(), makeOp(QStringLiteral("*")), RP(), W("FROM"),
                           LP(), W("SELECT"), W("DISTINCT")});
        for (size_t k = 0; k < c.keys.size(); ++k) {
            if (k > 0)
                out.push_back(CM());
            appendTokens(out, c.keys[k]);
        }
        appendTokens(out, rowsOfBlock);
        appendTokens(out, {RP(), RP(), RP(), makeOp(QStringLiteral("=")), makeToken(SqlToken::Number, "1"), W("AND")});
    }
    appendTokens(out, {LP(), W("connect_by_level"), DOT(), W("lvl"), makeOp(QStringLiteral("=")),
                       makeToken(SqlToken::Number, "1"), W("OR"), W("connect_by_level"), DOT(), W("lvl"),
                       makeOp(c.strict ? QStringLiteral("<") : QStringLiteral("<=")), LP()});
    appendTokens(out, c.bound);
    appendTokens(out, {RP(), RP()});
    appendTokens(out, rest);
    return out;
}

}  // namespace server::rewrite
