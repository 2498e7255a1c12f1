#pragma once
// The one check for names taken from data (tables, columns, providers' tables)
// before they are written into SQL text: plain identifiers only, so no name can
// close a statement, open a comment or add a clause.
#include <QString>

namespace data {

// True when the name is one or more of [A-Za-z0-9_$#], the characters of an
// unquoted identifier in both database dialects the system writes.
bool isSqlIdentifier(const QString& name);

}  // namespace data
