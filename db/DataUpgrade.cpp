#include "db/DataUpgrade.h"

#include <sqlite3.h>

#include "db/Schema.h"
#include "platform/data/Exceptions.h"

namespace zeltdb {

// Helpers of this file (a named namespace: the folder builds as unity batches).
namespace dataupgrade {

// The columns of a table of the file, upper case; empty when it has no such table.
QStringList columnsOf(sqlite3* db, const char* table)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("select upper(name) from pragma_table_info('") + table + "')";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

}  // namespace dataupgrade

QStringList fillPartLineKeys(sqlite3* db)
{
    const QStringList columns = dataupgrade::columnsOf(db, "OFI_PECA_OS");
    if (columns.isEmpty())
        return {};
    QStringList added;
    for (const char* key : {"NRO_SOLICITACAO", "NRO_LANCAMENTO"}) {
        const QString column = QString::fromLatin1(key);
        if (columns.contains(column))
            continue;
        exec(db, QStringLiteral("ALTER TABLE OFI_PECA_OS ADD COLUMN %1 INTEGER").arg(column));
        added << QStringLiteral("OFI_PECA_OS.") + column;
    }
    exec(db, QStringLiteral("UPDATE OFI_PECA_OS SET NRO_SOLICITACAO = coalesce(NRO_SOLICITACAO, 0), "
                            "NRO_LANCAMENTO = coalesce(NRO_LANCAMENTO, ORDEM) "
                            "WHERE NRO_SOLICITACAO IS NULL OR NRO_LANCAMENTO IS NULL"),
         QStringLiteral("OFI_PECA_OS"));
    return added;
}

}  // namespace zeltdb
