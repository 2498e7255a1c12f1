#pragma once
// What SQL from a client may do on a session's connection: read and write the
// dealership's tables, and nothing of the server's files or settings. An
// authorizer refuses ATTACH and DETACH (so also VACUUM, which attaches), every
// PRAGMA but the read-only ones the catalogue views and the SQL layer use,
// creating or dropping triggers (the audit log's are the server's), and
// extension loading; the connection runs in SQLite's defensive mode, without
// SQLite's fallback that reads an unknown "X" as a text. The
// refusal of the last statement is kept, so the session can answer a clear
// text instead of SQLite's "not authorized".
#include <QString>
#include <QStringList>
#include <mutex>

struct sqlite3;

namespace server {

class SqlConnection;

class ClientSqlGuard {
public:
    // Installs the authorizer on `db`; the guard must outlive the connection's use.
    void install(sqlite3* db);
    // The same on a connection of the SQL layer, which keeps SQLite's
    // authorizer slot and asks the guard from it.
    void install(SqlConnection& connection);

    // The text for the statement just refused (empty when none), cleared.
    QString takeRefusal();

    // The PRAGMAs allowed (all read-only).
    static const QStringList& allowedPragmas();

private:
    static int authorize(void* self, int action, const char* a, const char* b, const char* db, const char* trigger);
    std::mutex mutex_;
    QString refusal_;
};

}  // namespace server
