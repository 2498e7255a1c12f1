#pragma once
// The audit log of the commission schemes and rules, as the database's
// triggers write it: every insert ("I"), change ("A") and delete ("E") of a
// row of a logged table adds an entry to GER_LOG_SISTEMA (table, date and
// time, station, operating-system user, program and the system user's code,
// read with sys_context from the session that made the change), the row's
// key columns to GER_LOG_CHAVE_NUMBER, _VARCHAR or _DATE by their type and
// the changed columns, old and new values as texts, to GER_LOG_SISTEMA_CLOB.
//
// The triggers are made per connection (TEMP triggers on the main tables,
// by the session's connection just before its first statement that writes a
// logged table, SqlConnection::setBeforeWriting), built from the tables' own
// columns and keys: so only the server's sessions log, which carry a session,
// and the demo loader and the schema's plain SQLite connections write their
// rows without a trace.
#include <QStringList>

namespace server {

class SqlConnection;

// The tables whose changes are logged.
const QStringList& loggedTables();

// Makes the log triggers on the connection unless the ones an earlier call
// made are all still there: `made` is what that call answered (-1 before
// the first), and the answer is how many there are now. Triggers made inside
// a transaction go when it is rolled back (or a savepoint before them is),
// and the next call makes them again. A database without the log tables or a
// logged table (a bare test database) gets none of its triggers.
int ensureSystemLog(SqlConnection& connection, int made);

}  // namespace server
