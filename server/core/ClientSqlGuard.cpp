#include "server/core/ClientSqlGuard.h"

#include <sqlite3.h>

#include "server/sql/SqlConnection.h"

namespace server {

const QStringList& ClientSqlGuard::allowedPragmas()
{
    // The catalogue views (user_tab_columns, user_constraints, ...), the
    // server's own primary-key look-up and the SQL layer's schema check.
    static const QStringList pragmas{QStringLiteral("table_info"),   QStringLiteral("table_xinfo"),
                                     QStringLiteral("index_list"),   QStringLiteral("index_info"),
                                     QStringLiteral("index_xinfo"),  QStringLiteral("foreign_key_list"),
                                     QStringLiteral("schema_version")};
    return pragmas;
}

namespace {

void configure(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // "X" names a column, never a text (as in the database the client writes for).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

}  // namespace

void ClientSqlGuard::install(sqlite3* db)
{
    configure(db);
    sqlite3_set_authorizer(db, &ClientSqlGuard::authorize, this);
}

void ClientSqlGuard::install(SqlConnection& connection)
{
    configure(connection.handle());
    connection.setAuthorizer(&ClientSqlGuard::authorize, this);
}

QString ClientSqlGuard::takeRefusal()
{
    std::lock_guard lock(mutex_);
    return std::exchange(refusal_, QString());
}

int ClientSqlGuard::authorize(void* self, int action, const char* a, const char* b, const char*, const char*)
{
    QString what;
    switch (action) {
    case SQLITE_ATTACH:
        what = QStringLiteral("ATTACH ou VACUUM");
        break;
    case SQLITE_DETACH:
        what = QStringLiteral("DETACH");
        break;
    case SQLITE_PRAGMA: {
        const QString name = QString::fromUtf8(a ? a : "").toLower();
        // schema_version is read-only only without a value.
        if (allowedPragmas().contains(name) && !(name == QLatin1String("schema_version") && b))
            return SQLITE_OK;
        what = QStringLiteral("PRAGMA ") + name;
        break;
    }
    // The session's audit triggers are the server's own, made past the
    // guard: a client that could drop them would change tables unrecorded.
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        what = QStringLiteral("CREATE TRIGGER ") + QString::fromUtf8(a ? a : "");
        break;
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
        what = QStringLiteral("DROP TRIGGER ") + QString::fromUtf8(a ? a : "");
        break;
    case SQLITE_FUNCTION:
        if (qstricmp(b, "load_extension") != 0)
            return SQLITE_OK;
        what = QStringLiteral("load_extension");
        break;
    default:
        return SQLITE_OK;
    }
    auto* guard = static_cast<ClientSqlGuard*>(self);
    std::lock_guard lock(guard->mutex_);
    guard->refusal_ = QStringLiteral("Comando SQL não permitido neste servidor: %1.").arg(what);
    return SQLITE_DENY;
}

}  // namespace server
