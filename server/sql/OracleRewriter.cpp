/*
 * Splits a script at its semicolons and runs each statement through a fixed chain of steps in its
 * own Rewriter. The steps share one token list, so their order matters.
 */
#include "server/sql/OracleRewriter.h"

#include "server/sql/RewriteSteps.h"

namespace server {

namespace rewrite {

T Rewriter::run() {
    emptyStrings();
    extract();  // before SYSDATE and SYSTIMESTAMP become one function
    sysdate();
    simpleWords();
    deleteWithoutFrom();
    forUpdate();
    trimFrom();
    listagg();
    // Runs before connectBy(), which turns LEVEL, exempt from this check, into a column lvl that
    // would be refused as ungrouped.
    groupByCheck();
    scalarSubselects();
    while (connectBy()) {
    }
    outerJoins();
    updateJoinView();
    dmlAliases();
    writtenValues();
    castScale();
    comparedLiterals();
    dateToText();
    concat();
    caseTypes();
    implicitConversions();
    arithmetic();
    division();
    decimalComparisons();
    orderByOutputNames();
    nullsOrder();
    return std::move(t);
}

}  // namespace rewrite

using namespace rewrite;

QString rewriteOracleSql(const QString& sql, const SqlSchemaInfo& schema) {
    const T all = tokenizeSql(sql);
    QString out;
    size_t start = 0;
    // Goes one past the last token so that a final statement without a semicolon is flushed too.
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i].kind != SqlToken::Semicolon)
            continue;
        if (i > start) {
            if (!out.isEmpty())
                out += QLatin1String(";\n");
            out += joinSqlTokens(Rewriter(slice(all, start, i), schema).run());
        }
        start = i + 1;
    }
    return out;
}

}  // namespace server
