#include "db/DataUpgrade.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <optional>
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

// A part line as the fill reads it.
struct PartLine {
    sqlite3_int64 rowid = 0;
    QString workOrder;  // company, dealership and work order
    bool hasContact = false;
    sqlite3_int64 contact = 0, order = 0;
    std::optional<sqlite3_int64> request, entry;
};

QList<PartLine> partLines(sqlite3* db)
{
    QList<PartLine> lines;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select rowid, EMPRESA || '/' || REVENDA || '/' || NRO_OS, CONTATO, ORDEM, NRO_SOLICITACAO, "
                           "NRO_LANCAMENTO from OFI_PECA_OS order by EMPRESA, REVENDA, NRO_OS, ORDEM",
                           -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const auto value = [st](int i) {
        return sqlite3_column_type(st, i) == SQLITE_NULL ? std::optional<sqlite3_int64>() : sqlite3_column_int64(st, i);
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        PartLine l;
        l.rowid = sqlite3_column_int64(st, 0);
        l.workOrder = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        l.hasContact = sqlite3_column_type(st, 2) != SQLITE_NULL;
        l.contact = sqlite3_column_int64(st, 2);
        l.order = sqlite3_column_int64(st, 3);
        l.request = value(4);
        l.entry = value(5);
        lines << l;
    }
    sqlite3_finalize(st);
    return lines;
}

// Gives every line without its numbers request 0 and, as entry number, its
// own entry number or its ORDEM, or where another line of its work order and
// contact already holds that key, the next entry number none of them uses.
// The keys lines keep (both numbers, or an entry number under request 0) are
// held before any is given, so a line numbered by its ORDEM never takes the
// key a line further on keeps; two lines that came with the same whole key
// are left to the key's check, which names both.
void numberPartLines(sqlite3* db)
{
    const QList<PartLine> lines = partLines(db);
    // The keys in use and, per work order, contact and request, the highest entry number.
    QSet<QString> keys;
    QHash<QString, sqlite3_int64> highest;
    const auto group = [](const PartLine& l, sqlite3_int64 request) {
        return QStringLiteral("%1/%2/%3").arg(l.workOrder).arg(l.contact).arg(request);
    };
    const auto take = [&](const PartLine& l, sqlite3_int64 request, sqlite3_int64 entry) {
        const QString g = group(l, request);
        keys.insert(g + u'/' + QString::number(entry));
        highest[g] = std::max(highest.value(g, entry), entry);
    };
    for (const PartLine& l : lines)
        if (l.hasContact && l.request && l.entry)
            take(l, *l.request, *l.entry);
    // An entry number kept under the request 0 the fill gives: held next, the
    // first line to come with it keeping it.
    QSet<sqlite3_int64> keeps;
    for (const PartLine& l : lines) {
        if (!l.hasContact || l.request || !l.entry)
            continue;
        const QString key = group(l, 0) + u'/' + QString::number(*l.entry);
        if (keys.contains(key))
            continue;
        take(l, 0, *l.entry);
        keeps.insert(l.rowid);
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "update OFI_PECA_OS set NRO_SOLICITACAO = ?, NRO_LANCAMENTO = ? where rowid = ?", -1, &st,
                           nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const auto finalize = qScopeGuard([st] { sqlite3_finalize(st); });
    for (const PartLine& l : lines) {
        if (l.request && l.entry)
            continue;
        const sqlite3_int64 request = l.request.value_or(0);
        sqlite3_int64 entry = l.entry.value_or(l.order);
        // A kept whole key or an entry number held above stays; any other
        // number the fill hands out is one no line of the group uses.
        if (l.hasContact && !keeps.contains(l.rowid)) {
            if (keys.contains(group(l, request) + u'/' + QString::number(entry)))
                entry = highest.value(group(l, request)) + 1;
            take(l, request, entry);
        }
        sqlite3_bind_int64(st, 1, request);
        sqlite3_bind_int64(st, 2, entry);
        sqlite3_bind_int64(st, 3, l.rowid);
        if (sqlite3_step(st) != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("OFI_PECA_OS: ") + QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(st);
    }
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
    dataupgrade::numberPartLines(db);
    return added;
}

QStringList fillPayrollRecordKeys(sqlite3* db)
{
    const QStringList header = dataupgrade::columnsOf(db, "MCC_INTEGRACAO_FOLHA");
    if (header.isEmpty())
        return {};
    QStringList added;
    for (const char* column : {"OPERACAO", "SITUACAO"})
        if (!header.contains(QString::fromLatin1(column))) {
            exec(db, QStringLiteral("ALTER TABLE MCC_INTEGRACAO_FOLHA ADD COLUMN %1 CHAR(1)").arg(QLatin1String(column)));
            added << QStringLiteral("MCC_INTEGRACAO_FOLHA.") + QLatin1String(column);
        }
    for (const char* table : {"MCC_INTEGRACAO_FOLHA_FORMULA", "MCC_INTEGRACAO_FOLHA_MOVIMENTO"}) {
        const QStringList columns = dataupgrade::columnsOf(db, table);
        if (columns.isEmpty() || columns.contains(QStringLiteral("EMPRESA")))
            continue;
        const QString t = QString::fromLatin1(table);
        for (const char* column : {"EMPRESA", "REVENDA", "COD_PERIODO"}) {
            exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(t, QLatin1String(column)));
            added << t + u'.' + QLatin1String(column);
        }
        exec(db, QStringLiteral("UPDATE %1 SET EMPRESA = (SELECT I.EMPRESA FROM MCC_INTEGRACAO_FOLHA I WHERE I.IDENTIFICACAO = "
                                "%1.IDENTIFICACAO AND I.SEQUENCIA = %1.SEQUENCIA), REVENDA = (SELECT I.REVENDA FROM "
                                "MCC_INTEGRACAO_FOLHA I WHERE I.IDENTIFICACAO = %1.IDENTIFICACAO AND I.SEQUENCIA = "
                                "%1.SEQUENCIA), COD_PERIODO = (SELECT I.COD_PERIODO FROM MCC_INTEGRACAO_FOLHA I WHERE "
                                "I.IDENTIFICACAO = %1.IDENTIFICACAO AND I.SEQUENCIA = %1.SEQUENCIA)")
                     .arg(t));
        exec(db, QStringLiteral("DELETE FROM %1 WHERE EMPRESA IS NULL OR REVENDA IS NULL OR COD_PERIODO IS NULL").arg(t));
    }
    // Recorded before the send, as the earlier version did: the answer is not known.
    const bool movimentos = !dataupgrade::columnsOf(db, "MCC_INTEGRACAO_FOLHA_MOVIMENTO").isEmpty();
    exec(db, QStringLiteral("UPDATE MCC_INTEGRACAO_FOLHA SET SITUACAO = 'D', OPERACAO = %1 WHERE SITUACAO IS NULL")
                 .arg(movimentos ? QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM MCC_INTEGRACAO_FOLHA_MOVIMENTO M WHERE "
                                                  "M.EMPRESA = MCC_INTEGRACAO_FOLHA.EMPRESA AND M.REVENDA = "
                                                  "MCC_INTEGRACAO_FOLHA.REVENDA AND M.COD_PERIODO = "
                                                  "MCC_INTEGRACAO_FOLHA.COD_PERIODO AND M.SEQUENCIA = "
                                                  "MCC_INTEGRACAO_FOLHA.SEQUENCIA) THEN 'I' ELSE 'E' END")
                                 : QStringLiteral("'E'")));
    return added;
}

bool payrollRecordMissing(sqlite3* db)
{
    return dataupgrade::columnsOf(db, "MCC_INTEGRACAO_FOLHA").isEmpty();
}

void markPayrollRecordStart(sqlite3* db)
{
    if (dataupgrade::columnsOf(db, "MCC_INTEGRACAO_FOLHA_INICIO").isEmpty())
        return;
    exec(db, QStringLiteral("INSERT INTO MCC_INTEGRACAO_FOLHA_INICIO (DTA_INICIO) SELECT julianday('now', 'localtime') - "
                            "2415018.5 WHERE NOT EXISTS (SELECT 1 FROM MCC_INTEGRACAO_FOLHA_INICIO)"));
    exec(db, QStringLiteral("INSERT OR IGNORE INTO MCC_INTEGRACAO_FOLHA_PAGAS (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO) "
                            "SELECT COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO FROM MCC_COMISSAO_PERIODO"));
}

bool payrollStartPaymentsMissing(sqlite3* db)
{
    return !dataupgrade::columnsOf(db, "MCC_INTEGRACAO_FOLHA_INICIO").isEmpty() &&
           dataupgrade::columnsOf(db, "MCC_INTEGRACAO_FOLHA_PAGAS").isEmpty();
}

void carryPayrollStartPayments(sqlite3* db)
{
    exec(db, QStringLiteral("INSERT OR IGNORE INTO MCC_INTEGRACAO_FOLHA_PAGAS (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO) "
                            "SELECT P.COD_PERIODO, P.EMPRESA, P.REVENDA, P.COD_COMISSAO FROM MCC_COMISSAO_PERIODO P WHERE "
                            "EXISTS (SELECT 1 FROM MCC_INTEGRACAO_FOLHA_INICIO) AND NOT EXISTS (SELECT 1 FROM "
                            "MCC_INTEGRACAO_FOLHA I WHERE I.EMPRESA = P.EMPRESA AND I.REVENDA = P.REVENDA AND "
                            "I.COD_PERIODO = P.COD_PERIODO)"));
}

}  // namespace zeltdb
