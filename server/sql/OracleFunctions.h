#pragma once
// SQL functions of the Oracle dialect, registered on a SQLite connection. They
// follow the database's rules: the empty text is NULL, numbers written as text are
// read with the decimal comma, and a text that is no number is an error that names
// the function (never a silent 0).
struct sqlite3;

namespace server {

void registerOracleFunctions(sqlite3* db);

}  // namespace server
