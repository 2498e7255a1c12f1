// Rewriter steps on single words and clauses: the empty text, SYSDATE, MINUS,
// special names, DELETE without FROM, FOR UPDATE, EXTRACT, TRIM ... FROM, LISTAGG
// and the place of NULLs in ORDER BY.
#include "server/sql/RewriteSteps.h"

#include "server/sql/OracleFormats.h"
#include "server/sql/ResultTyper.h"
#include <QSet>

namespace server::rewrite {

// Oracle holds the empty text as NULL, wherever it is written.
void Rewriter::emptyStrings() {
    // The text of a string token keeps its quotes, so only the bare pair matches. The token ''''
    // holds one quote character and stays a text.
    for (auto& k : t)
        if (k.kind == SqlToken::String && k.text == u"''")
            k = W("NULL");
}

// All four words become the same call, sysdate(), so nothing after this step can tell SYSTIMESTAMP
// from SYSDATE.
void Rewriter::sysdate() {
    for (size_t i = 0; i < t.size(); ++i) {
        // k refers into t: the insert below can move the tokens, so k must not be read after it.
        const SqlToken& k = t[i];
        if (!(k.is("SYSDATE") || k.is("SYSTIMESTAMP") || k.is("CURRENT_DATE") || k.is("CURRENT_TIMESTAMP")))
            continue;
        // After a dot the word is a column or field name, and before a parenthesis it is already a
        // call. Both stay as written.
        if ((i > 0 && t[i - 1].kind == SqlToken::Dot) || (i + 1 < t.size() && t[i + 1].kind == SqlToken::LParen))
            continue;
        t[i] = W("sysdate");
        t.insert(t.begin() + qsizetype(i) + 1, {LP(), RP()});
    }
}

void Rewriter::simpleWords() {
    for (auto& k : t) {
        // Replacing one token by one keeps every position. A name with $ or # is quoted because
        // SQLite takes no bare # in a name, and it is folded to upper case as unquoted names are
        // in this dialect: v$instance becomes "V$INSTANCE", the catalogue view's own spelling.
        if (k.is("MINUS"))
            k = W("EXCEPT");
        else if (k.kind == SqlToken::Word && (k.text.contains(u'$') || k.text.contains(u'#')))
            k = SqlToken{SqlToken::QuotedIdent, u'"' + k.text.toUpper() + u'"'};  // V$INSTANCE
    }
}

// "DELETE tbl WHERE ..." is "DELETE FROM tbl WHERE ...".
void Rewriter::deleteWithoutFrom() {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        // With a semicolon next there is no table name to put FROM in front of. The loop bound
        // leaves out a DELETE that is the last token for the same reason.
        if (!t[i].is("DELETE") || t[i + 1].is("FROM") || t[i + 1].kind == SqlToken::Semicolon)
            continue;
        if (i > 0 && t[i - 1].kind != SqlToken::Semicolon)
            continue;  // a trigger event ("AFTER DELETE ON") and the like
        t.insert(t.begin() + qsizetype(i) + 1, W("FROM"));
    }
}

// Row locks are not taken: the database file is locked as a whole while writing.
void Rewriter::forUpdate() {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("FOR") || !t[i + 1].is("UPDATE"))
            continue;
        // j moves past the whole clause, so that [i, j) is what gets erased.
        size_t j = i + 2;
        if (j < t.size() && t[j].is("OF")) {
            ++j;
            // NOWAIT, WAIT and SKIP are words too, so the column list has to stop at them.
            // Otherwise "FOR UPDATE OF e.id WAIT 5" would lose WAIT to the list and leave a stray
            // 5 behind.
            while (j < t.size() && (t[j].kind == SqlToken::Word || t[j].kind == SqlToken::QuotedIdent ||
                                    t[j].kind == SqlToken::Dot || t[j].kind == SqlToken::Comma) &&
                   !t[j].is("NOWAIT") && !t[j].is("WAIT") && !t[j].is("SKIP"))
                ++j;
        }
        if (j < t.size() && t[j].is("NOWAIT"))
            ++j;
        else if (j + 1 < t.size() && t[j].is("WAIT") && t[j + 1].kind == SqlToken::Number)
            j += 2;
        else if (j + 1 < t.size() && t[j].is("SKIP") && t[j + 1].is("LOCKED"))
            j += 2;
        t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(j));
        // The token after the clause now stands at i, and this step back lets ++i land on it. At i
        // = 0 the unsigned index wraps round and ++i brings it back to 0.
        --i;
    }
}

void Rewriter::extract() {
    // The body reads up to t[i + 3], the place of FROM in EXTRACT(unit FROM source).
    for (size_t i = 0; i + 3 < t.size(); ++i) {
        if (!t[i].is("EXTRACT") || t[i + 1].kind != SqlToken::LParen)
            continue;
        const QString unit = t[i + 2].upper();
        if (!t[i + 3].is("FROM"))
            unsupported(QStringLiteral("EXTRACT(%1 ...)").arg(unit));
        static const QSet<QString> units = {QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                                            QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
        if (!units.contains(unit))
            unsupported(QStringLiteral("EXTRACT(%1 FROM ...)").arg(unit));
        if (unit == u"HOUR" || unit == u"MINUTE" || unit == u"SECOND") {
            // A DATE holds YEAR, MONTH and DAY for EXTRACT; the time of day only a TIMESTAMP.
            const size_t close = closeOf(t, i + 1);
            // In EXTRACT(HOUR FROM SYSDATE) the parenthesis closes at i + 5, so the source is the
            // single token i + 4. Once the sysdate step has run the source is three tokens,
            // sysdate ( ), and its type comes from the Typer instead.
            const bool plainDate = close == i + 5 && (t[i + 4].is("SYSDATE") || t[i + 4].is("CURRENT_DATE"));
            const SqlTypeInfo source = plainDate ? SqlTypeInfo{SqlType::Date} : Typer(t, schema_).type(i + 4, close);
            // Only a source known to be a plain DATE is refused. One whose type stays unknown goes
            // through.
            if (source.type == SqlType::Date && !source.timestamp)
                throw EDatabaseError(QStringLiteral("ORA-30076: campo inválido para a origem do EXTRACT (invalid extract field for "
                                                    "extract source): EXTRACT(%1 FROM %2) de uma DATE")
                                         .arg(unit, joinSqlTokens(t, i + 4, close)));
        }
        // EXTRACT(YEAR FROM d) becomes extract('YEAR', d). Three tokens are replaced where they
        // stand, so no position moves.
        t[i] = W("extract");
        t[i + 2] = makeString(unit);
        t[i + 3] = CM();
    }
}

// TRIM([LEADING | TRAILING | BOTH] [chars] FROM text) -> ltrim/rtrim/trim(text, chars).
void Rewriter::trimFrom() {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("TRIM") || t[i + 1].kind != SqlToken::LParen)
            continue;
        const size_t c = closeOf(t, i + 1);
        // Worked out again for each TRIM, since the rewrite below changes the tokens the depths
        // belong to.
        const auto dep = tokenDepths(t);
        size_t from = npos;
        // Only a FROM directly inside the TRIM's own parentheses counts. That of a subquery, as in
        // TRIM((SELECT x FROM y)), lies deeper, and such a TRIM is left alone.
        for (size_t j = i + 2; j < c; ++j)
            if (dep[j] == dep[i + 1] + 1 && t[j].is("FROM")) {
                from = j;
                break;
            }
        if (from == npos)
            continue;
        size_t a = i + 2;
        const char* fn = "trim";
        if (t[a].is("LEADING") || t[a].is("TRAILING") || t[a].is("BOTH")) {
            fn = t[a].is("LEADING") ? "ltrim" : (t[a].is("TRAILING") ? "rtrim" : "trim");
            ++a;
        }
        // TRIM(LEADING '0' FROM cod) becomes ltrim(cod, '0'), and TRIM(BOTH FROM cod), with no
        // characters given, becomes trim(cod, ' '). The new call is built in full before t
        // changes, because the slices use the old positions.
        T out{W(fn), LP()};
        appendTokens(out, slice(t, from + 1, c));
        out.push_back(CM());
        if (a < from)
            appendTokens(out, slice(t, a, from));
        else
            out.push_back(makeString(QStringLiteral(" ")));
        out.push_back(RP());
        t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(c) + 1);
        // The loop goes on with the token after the new name, so a TRIM ... FROM nested in the
        // copied text gets its turn too.
        t.insert(t.begin() + qsizetype(i), out.begin(), out.end());
    }
}

// LISTAGG(value, sep) WITHIN GROUP (ORDER BY keys) -> ora_listagg(value, sep, 'dirs', keys).
void Rewriter::listagg() {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("LISTAGG") || t[i + 1].kind != SqlToken::LParen)
            continue;
        const size_t c = closeOf(t, i + 1);
        const auto args = splitTopLevel(t, i + 2, c, isComma);
        if (args.size() > 2)
            unsupported(QStringLiteral("LISTAGG com mais de dois argumentos"));
        // LISTAGG(n, ',') WITHIN GROUP (ORDER BY a DESC, b) becomes ora_listagg(n, ',', 'DA', a,
        // b): one letter in dirs for each key, in the same order. Without WITHIN GROUP the letters
        // are just 'A' and no key follows.
        T out{W("ora_listagg"), LP()};
        appendTokens(out, slice(t, args[0]));
        out.push_back(CM());
        if (args.size() > 1)
            appendTokens(out, slice(t, args[1]));
        else
            out.push_back(W("NULL"));
        // Without WITHIN GROUP the replaced stretch ends at the call's own parenthesis.
        size_t end = c + 1;
        QString dirs;
        T keys;
        if (c + 3 < t.size() && t[c + 1].is("WITHIN") && t[c + 2].is("GROUP") && t[c + 3].kind == SqlToken::LParen) {
            const size_t c2 = closeOf(t, c + 3);
            if (c2 < c + 6 || !(t[c + 4].is("ORDER") && t[c + 5].is("BY")))
                unsupported(QStringLiteral("LISTAGG ... WITHIN GROUP sem ORDER BY"));
            for (auto [a, b] : splitTopLevel(t, c + 6, c2, isComma)) {
                QChar dir = u'A';
                // NULLS FIRST or LAST comes off before the direction is looked for, as ASC or DESC
                // stands in front of it.
                if (b > a + 1 && (t[b - 1].is("FIRST") || t[b - 1].is("LAST")) && t[b - 2].is("NULLS"))
                    b -= 2;
                if (b > a && (t[b - 1].is("ASC") || t[b - 1].is("DESC"))) {
                    dir = t[b - 1].is("DESC") ? u'D' : u'A';
                    --b;
                }
                dirs += dir;
                keys.push_back(CM());
                appendTokens(keys, slice(t, a, b));
            }
            end = c2 + 1;
        }
        out.push_back(CM());
        out.push_back(makeString(dirs.isEmpty() ? QStringLiteral("A") : dirs));
        appendTokens(out, keys);
        out.push_back(RP());
        t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(end));
        t.insert(t.begin() + qsizetype(i), out.begin(), out.end());
    }
}

// The database sorts NULLs after the other values in ascending order and before
// them in descending order; SQLite does the opposite unless told.
void Rewriter::nullsOrder() {
    const auto dep = tokenDepths(t);
    // Positions are only collected here: an insert during the scan would put dep out of step with
    // t.
    std::vector<std::pair<size_t, bool>> inserts;  // position, descending
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("ORDER") || !t[i + 1].is("BY"))
            continue;
        const int d = dep[i];
        size_t end = t.size();
        for (size_t j = i + 2; j < t.size(); ++j) {
            // A lower depth means the parentheses around this ORDER BY have closed. ROWS, RANGE
            // and GROUPS open a window frame, which must come after the NULLS words. FOR is not an
            // end word, so forUpdate has to run before this step.
            if (dep[j] < d || (dep[j] == d && (t[j].kind == SqlToken::Semicolon || t[j].is("LIMIT") || t[j].is("OFFSET") ||
                                               t[j].is("UNION") || t[j].is("INTERSECT") || t[j].is("EXCEPT") ||
                                               t[j].is("ROWS") || t[j].is("RANGE") || t[j].is("GROUPS")))) {
                end = j;
                break;
            }
        }
        for (auto [a, b] : splitTopLevel(t, i + 2, end, isComma)) {
            if (b <= a || (b - a >= 2 && t[b - 2].is("NULLS")))
                continue;
            // "ORDER BY a, b DESC" becomes "ORDER BY a NULLS LAST, b DESC NULLS FIRST". A key that
            // already says NULLS keeps its own choice.
            inserts.emplace_back(b, t[b - 1].is("DESC"));
        }
    }
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        t.insert(t.begin() + qsizetype(it->first), {W("NULLS"), it->second ? W("FIRST") : W("LAST")});
}

// In "SELECT c.nome FROM c JOIN d ... ORDER BY nome", SQLite finds nome ambiguous when both tables
// have it. Writing "c.nome AS nome" makes the key match the output column. Only the outermost
// query is handled.
void Rewriter::orderByOutputNames() {
    const auto dep = tokenDepths(t);
    size_t select = npos, from = npos, order = npos;
    for (size_t i = 0; i < t.size(); ++i) {
        if (dep[i] != 0)
            continue;
        if (t[i].is("UNION") || t[i].is("INTERSECT") || t[i].is("EXCEPT") || t[i].is("MINUS"))
            return;  // a compound query's ORDER BY already names its result columns
        if (t[i].is("SELECT") && select == npos)
            select = i;
        else if (t[i].is("FROM") && select != npos && from == npos)
            from = i;
        else if (t[i].is("ORDER") && i + 1 < t.size() && t[i + 1].is("BY"))
            order = i;
    }
    if (select == npos || from == npos || order == npos)
        return;
    size_t end = t.size();
    for (size_t j = order + 2; j < t.size(); ++j)
        if (dep[j] == 0 && (t[j].kind == SqlToken::Semicolon || t[j].is("LIMIT") || t[j].is("OFFSET") || t[j].is("FOR"))) {
            end = j;
            break;
        }
    QSet<QString> nomes;
    for (auto [a, b] : splitTopLevel(t, order + 2, end, isComma)) {
        if (b > a && (t[b - 1].is("ASC") || t[b - 1].is("DESC")))
            --b;
        // Only a key that is a bare name counts. One with NULLS FIRST or LAST has more tokens and
        // is passed over, so this step has to run before nullsOrder.
        if (b == a + 1 && t[a].kind == SqlToken::Word && !isKeyword(t[a]))
            nomes.insert(t[a].text.toUpper());
    }
    if (nomes.isEmpty())
        return;
    const auto itens = splitTopLevel(t, select + 1, from, isComma);
    // Names some item already carries as its alias are left to SQLite.
    for (auto [a, b] : itens)
        if (b >= a + 2 && t[b - 1].kind == SqlToken::Word && t[b - 2].kind != SqlToken::Dot)
            nomes.remove(t[b - 1].text.toUpper());
    std::vector<std::pair<size_t, QString>> inserts;
    for (auto [a, b] : itens) {
        if (b != a + 3 || t[a + 1].kind != SqlToken::Dot || t[a + 2].kind != SqlToken::Word)
            continue;
        const QString nome = t[a + 2].text.toUpper();
        // remove() answers true once per name, so of c.nome and d.nome only the first item gets
        // the alias.
        if (nomes.remove(nome))
            inserts.emplace_back(b, t[a + 2].text);
    }
    // The items were walked from left to right, so inserting from the last back keeps the earlier
    // positions valid.
    for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
        t.insert(t.begin() + qsizetype(it->first), {W("AS"), makeWord(it->second)});
}

}  // namespace server::rewrite
