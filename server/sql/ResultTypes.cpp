// Result types of a rewritten SELECT, read from its text: casts, date functions and
// date arithmetic, known functions, sub-selects and columns known from the schema.
#include "server/sql/OracleRewriter.h"

#include "server/sql/ResultTyper.h"

namespace server {

using namespace rewrite;

QList<SqlTypeInfo> inferSelectTypes(const QString& rewrittenSql, const SqlSchemaInfo& schema, int columnCount) {
    T t;
    try {
        t = tokenizeSql(rewrittenSql);
    } catch (const Exception&) {
        // Types are only a help to the caller, so text that cannot be tokenized gives an empty
        // list and no error.
        return {};
    }
    const auto dep = tokenDepths(t);
    size_t select = npos, from = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
        if (dep[i] != 0)
            continue;
        // Taking only depth 0 skips the bracketed SELECTs of a leading WITH, such as the level
        // list connectBy() writes.
        if (select == npos && t[i].is("SELECT")) {
            select = i;
        } else if (select != npos && (t[i].is("FROM") || isClauseEndWord(t[i]))) {
            from = i;
            break;
        }
    }
    if (select == npos)
        return {};
    size_t a0 = select + 1;
    if (a0 < from && (t[a0].is("DISTINCT") || t[a0].is("ALL")))
        ++a0;
    const auto items = splitTopLevel(t, a0, from, isComma);
    if (int(items.size()) != columnCount)
        return {};
    QList<SqlTypeInfo> types;
    const Typer typer(t, schema);
    for (auto [a, b] : items) {
        // A star can pass the count check above when it stands for a single column, yet its text
        // names no column to type.
        if (b > a && t[b - 1].isOp("*"))
            return {};
        b = withoutAlias(t, a, b);
        try {
            types.append(typer.type(a, b));
        } catch (const Exception&) {
            // A failed item still takes its place, so that the later types stay aligned with their
            // columns.
            types.append(SqlTypeInfo{});
        }
    }
    return types;
}

}  // namespace server
