#pragma once
// The tokenizer-level rewriter that turns the Oracle dialect the client writes into
// SQL that SQLite runs with the same meaning. A construct it cannot translate
// faithfully is refused with an EDatabaseError that names it.
#include "server/sql/SqlTokenizer.h"
#include "server/sql/SqlTypes.h"

#include <QList>
#include <QString>

namespace server {

// Rewrites one statement (or a script of statements separated by ";").
QString rewriteOracleSql(const QString& sql, const SqlSchemaInfo& schema);

// Types of the result columns of a (rewritten) SELECT as far as its text tells
// them: casts, date functions, date arithmetic and other known functions, and
// columns known from the schema. Unknown where the text does not tell; an empty
// list when the select list cannot be matched to the columns (a "*").
QList<SqlTypeInfo> inferSelectTypes(const QString& rewrittenSql, const SqlSchemaInfo& schema, int columnCount);

}  // namespace server
