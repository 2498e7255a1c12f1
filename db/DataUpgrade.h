#pragma once
// Data steps that bring the rows of a database file made by an earlier version
// to what the schema now requires of them. Each runs inside the caller's
// transaction (the write lock held), before the schema's missing columns are
// added, and changes nothing in a file already brought forward.
#include <QStringList>

struct sqlite3;

namespace zeltdb {

// The part lines of work orders (OFI_PECA_OS) are keyed by contact, request
// and entry number (NRO_SOLICITACAO, NRO_LANCAMENTO), which the schema
// requires. A line of an earlier file without them gets them from its own
// place on its work order: the entry number its ORDEM (unique on the work
// order) and request 0, which numbers no request (requests count from 1), so
// no two lines of a work order come to share a key. A table that lacks the
// columns gets them first (as plain columns: SQLite cannot add a required
// column without a default to rows already there).
// Answers the columns added, as "TABLE.COLUMN". Throws EDatabaseError.
QStringList fillPartLineKeys(sqlite3* db);

}  // namespace zeltdb
