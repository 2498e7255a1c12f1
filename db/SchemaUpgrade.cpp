// Bringing an existing database file up to the schema.
//
// A file is current when its user version holds the stamp of this schema and of the file's own
// schema counter (schemaStamp): then a start reads two numbers and the schema files' digest and
// changes nothing. Otherwise the schema is built once in memory and compared with the file's
// catalogue, and in one transaction that holds the write lock (servers opening the file together
// do the work once; the others find the stamp when they get the lock):
//   1. the tables the file lacks, as the schema makes them;
//   2. the columns its tables lack (empty in the rows already there, or the column's default);
//   3. the data upgrade files (the schema folder's "upgrade" folder, in file-name order): the
//      place for a step that fills or corrects rows the new structure needs, before
//      the rules and indexes that may require it. They run whenever a file is not current, so
//      each one touches only rows that still need it;
//   4. the rules its tables lack (a NOT NULL, the primary key or a unique key the schema's
//      table declares, which SQLite cannot add to a table): such a table is made again as the
//      schema makes it, keeping its rows, its own columns, indexes and triggers; rows that do
//      not fit the rules refuse the upgrade, named;
//   5. the indexes the file lacks;
//   6. the stamp.
// Anything that fails undoes it all, and the file is refused with what it lacks.
#include "db/Schema.h"
#include "db/DataUpgrade.h"

#include "platform/data/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <algorithm>
#include <sqlite3.h>

namespace zeltdb {

namespace {

// How long a server waits for another one bringing the same file up to the schema.
constexpr int kWaitForOtherServerMs = 30000;

// A table or index of a database's catalogue.
struct CatalogueObject {
    QString name, table, sql;
};

// The tables and indexes of a database, by upper-case name (SQLite's own left out).
struct Catalogue {
    QMap<QString, CatalogueObject> tables, indexes;
};

Catalogue readCatalogue(sqlite3* db)
{
    Catalogue c;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select type, name, tbl_name, sql from sqlite_master where type in ('table', 'index') "
                           "and sql is not null and name not like 'sqlite\\_%' escape '\\' order by rowid",
                           -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const auto text = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const CatalogueObject o{text(1), text(2), text(3)};
        (text(0) == u"table" ? c.tables : c.indexes).insert(o.name.toUpper(), o);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    return c;
}

// A column as PRAGMA table_info gives it.
struct TableColumn {
    QString name, type, defaultValue;
    bool notNull = false;
    int pk = 0;  // place in the primary key, 0 outside it
};

// What a table of the file lacks of its schema table's rules.
struct TableRules {
    QString table;       // as the schema names it
    QString fileTable;   // as the file names it
    QStringList notNull;  // columns the schema requires
    QList<QStringList> keys;  // primary and unique keys, upper-case column names in the schema's order
    QStringList primaryKey;  // the schema's, in its order (rows are named by it)
    bool empty() const { return notNull.isEmpty() && keys.isEmpty(); }
};

QList<TableColumn> tableColumns(sqlite3* db, const QString& table)
{
    QList<TableColumn> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "PRAGMA table_info(\"" + table.toUtf8().replace('"', "\"\"") + "\")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const auto text = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    while (sqlite3_step(st) == SQLITE_ROW)
        out.append({text(1), text(2), sqlite3_column_type(st, 4) == SQLITE_NULL ? QString() : text(4),
                    sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 5)});
    sqlite3_finalize(st);
    return out;
}

// A key of a table: the upper-case names of its columns in the order the table declares them.
using Key = QStringList;

// Two keys refuse the same rows whatever the order of their columns.
bool sameKey(Key a, Key b)
{
    a.sort();
    b.sort();
    return a == b;
}

bool holdsKey(const QList<Key>& keys, const Key& k)
{
    return std::any_of(keys.cbegin(), keys.cend(), [&](const Key& o) { return sameKey(o, k); });
}

// The primary key's columns in their place in the key.
Key primaryKeyOf(const QList<TableColumn>& columns)
{
    QList<TableColumn> inKey;
    for (const TableColumn& c : columns)
        if (c.pk > 0)
            inKey << c;
    std::sort(inKey.begin(), inKey.end(), [](const TableColumn& a, const TableColumn& b) { return a.pk < b.pk; });
    Key k;
    for (const TableColumn& c : inKey)
        k << c.name.toUpper();
    return k;
}

QString keyText(const Key& k)
{
    return u'(' + k.join(QStringLiteral(", ")) + u')';
}

// The unique keys of a table: its primary key and, with `declared` only, the UNIQUE constraints
// of its CREATE TABLE, otherwise every unique index on whole columns without a WHERE.
QList<Key> uniqueKeys(sqlite3* db, const QString& table, const QList<TableColumn>& columns, bool declared)
{
    QList<Key> keys;
    const Key primary = primaryKeyOf(columns);
    if (!primary.isEmpty())
        keys << primary;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* info = nullptr;
    const auto finalize = qScopeGuard([&] {
        sqlite3_finalize(list);
        sqlite3_finalize(info);
    });
    if (sqlite3_prepare_v2(db, "select name, origin from pragma_index_list(?) where \"unique\" = 1 and partial = 0", -1, &list,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "select name from pragma_index_info(?) order by seqno", -1, &info, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(list, 1, name.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(list) == SQLITE_ROW) {
        const QByteArray origin(reinterpret_cast<const char*>(sqlite3_column_text(list, 1)));
        if (declared && origin != "u")
            continue;
        sqlite3_reset(info);
        sqlite3_bind_text(info, 1, reinterpret_cast<const char*>(sqlite3_column_text(list, 0)), -1, SQLITE_TRANSIENT);
        Key k;
        bool wholeColumns = true;
        while (sqlite3_step(info) == SQLITE_ROW) {
            if (sqlite3_column_type(info, 0) == SQLITE_NULL)
                wholeColumns = false;  // an expression
            else
                k << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toUpper();
        }
        if (wholeColumns && !holdsKey(keys, k))
            keys << k;
    }
    return keys;
}

// The rules of a schema's table the file's table lacks: the columns the schema requires and
// the file lets empty, and the keys the schema declares and the file does not hold.
TableRules lackedRules(sqlite3* db, const QString& fileTable, sqlite3* schemaDb, const QString& schemaTable)
{
    const QList<TableColumn> fileColumns = tableColumns(db, fileTable);
    const QList<TableColumn> schemaColumns = tableColumns(schemaDb, schemaTable);
    TableRules lacked{schemaTable, fileTable, {}, {}, primaryKeyOf(schemaColumns)};
    for (const TableColumn& c : schemaColumns) {
        if (!c.notNull)
            continue;
        for (const TableColumn& f : fileColumns)
            if (f.name.compare(c.name, Qt::CaseInsensitive) == 0 && !f.notNull)
                lacked.notNull << c.name;
    }
    const QList<Key> fileKeys = uniqueKeys(db, fileTable, fileColumns, false);
    for (const Key& k : uniqueKeys(schemaDb, schemaTable, schemaColumns, true))
        if (!holdsKey(fileKeys, k))
            lacked.keys << k;
    return lacked;
}

// A column to add to a table of the file.
struct NewColumn {
    QString table;
    TableColumn column;
};

// What the file lacks of the schema.
struct Missing {
    QStringList tables;  // upper-case keys of the schema's catalogue
    QList<NewColumn> columns;
    QList<TableRules> rules;  // tables of the file that lack rules of the schema's
    QStringList indexes;  // upper-case keys
};

Missing compare(sqlite3* db, const Catalogue& file, sqlite3* schemaDb, const Catalogue& schema)
{
    Missing m;
    for (auto t = schema.tables.cbegin(); t != schema.tables.cend(); ++t) {
        if (!file.tables.contains(t.key())) {
            m.tables << t.key();
            continue;
        }
        QStringList present;
        for (const TableColumn& c : tableColumns(db, file.tables[t.key()].name))
            present << c.name.toUpper();
        for (const TableColumn& c : tableColumns(schemaDb, t->name))
            if (!present.contains(c.name.toUpper()))
                m.columns.append({t->name, c});
        const TableRules lacked = lackedRules(db, file.tables[t.key()].name, schemaDb, t->name);
        if (!lacked.empty())
            m.rules << lacked;
    }
    for (auto i = schema.indexes.cbegin(); i != schema.indexes.cend(); ++i)
        if (!file.indexes.contains(i.key()))
            m.indexes << i.key();
    return m;
}

// "A, B, C" of at most ten names, then how many more.
QString someOf(const QStringList& names)
{
    constexpr int kShown = 10;
    QString s = names.mid(0, kShown).join(QStringLiteral(", "));
    if (names.size() > kShown)
        s += QStringLiteral(" e mais %1").arg(names.size() - kShown);
    return s;
}

// What the file lacks, in words for its operator.
QString describe(const Missing& m, const Catalogue& schema)
{
    QStringList parts, names;
    for (const QString& t : m.tables)
        names << schema.tables[t].name;
    if (!names.isEmpty())
        parts << QStringLiteral("as tabelas ") + someOf(names);
    names.clear();
    for (const NewColumn& c : m.columns)
        names << c.table + u'.' + c.column.name;
    if (!names.isEmpty())
        parts << QStringLiteral("as colunas ") + someOf(names);
    names.clear();
    for (const TableRules& r : m.rules) {
        QStringList rules;
        for (const QString& c : r.notNull)
            rules << c + QStringLiteral(" obrigatória");
        for (const QStringList& k : r.keys)
            rules << QStringLiteral("a chave ") + keyText(k);
        names << r.table + QStringLiteral(" (") + rules.join(QStringLiteral("; ")) + u')';
    }
    if (!names.isEmpty())
        parts << QStringLiteral("as regras das tabelas ") + someOf(names);
    names.clear();
    for (const QString& i : m.indexes)
        names << schema.indexes[i].name;
    if (!names.isEmpty())
        parts << QStringLiteral("os índices ") + someOf(names);
    return parts.join(QStringLiteral("; "));
}

// Runs one step of the upgrade; a failure is told as `what` with SQLite's reason.
void step(sqlite3* db, const QString& sql, const QString& what)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw EDatabaseError(what + QStringLiteral(" (") + reason + u')');
    }
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// One row of a query: its values as the operator reads them ("1, 1, 501, 'ANA'").
QString rowText(sqlite3_stmt* st, int from, int count)
{
    QStringList values;
    for (int i = from; i < from + count; ++i) {
        const QString v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        values << (sqlite3_column_type(st, i) == SQLITE_NULL   ? QStringLiteral("NULL")
                   : sqlite3_column_type(st, i) == SQLITE_TEXT ? u'\'' + v + u'\''
                                                                : v);
    }
    return values.join(QStringLiteral(", "));
}

// The rows a query finds, each as rowText of its first `count` columns and, when it has one
// more, that column's number ("... em 2 linhas").
QStringList rowsOf(sqlite3* db, const QString& sql, int count)
{
    QStringList rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString row = u'(' + rowText(st, 0, count) + u')';
        if (sqlite3_column_count(st) > count)
            row += QStringLiteral(" em %1 linhas").arg(sqlite3_column_int64(st, count));
        rows << row;
    }
    sqlite3_finalize(st);
    return rows;
}

// Refuses a table whose rows do not fit the rules it is to get, naming them: the rows without
// a column the schema requires (by the schema's primary key, or the row number), and the
// values of a key that rows repeat.
void checkRowsFit(sqlite3* db, const TableRules& r)
{
    const QString table = quoted(r.fileTable);
    QStringList present;
    for (const TableColumn& c : tableColumns(db, r.fileTable))
        present << c.name.toUpper();
    const bool byKey = !r.primaryKey.isEmpty() &&
                       std::all_of(r.primaryKey.cbegin(), r.primaryKey.cend(), [&](const QString& c) { return present.contains(c); });
    const QStringList naming = byKey ? r.primaryKey : QStringList{QStringLiteral("ROWID")};
    QStringList quotedNaming;
    for (const QString& c : naming)
        quotedNaming << quoted(c);
    // The first ten the query found (it asks for eleven), then that there are more.
    const auto listed = [](const QStringList& rows) {
        return rows.mid(0, 10).join(QStringLiteral(", ")) + (rows.size() > 10 ? QStringLiteral(" e outras") : QString());
    };
    QStringList faults;
    for (const QString& c : r.notNull) {
        const QStringList rows = rowsOf(db,
                                        QStringLiteral("select %1 from %2 where %3 is null order by %1 limit 11")
                                            .arg(quotedNaming.join(u','), table, quoted(c)),
                                        int(naming.size()));
        if (!rows.isEmpty())
            faults << QStringLiteral("sem %1 as linhas %2: %3").arg(c, keyText(naming), listed(rows));
    }
    for (const QStringList& k : r.keys) {
        QStringList columns, filled;
        for (const QString& c : k) {
            columns << quoted(c);
            filled << quoted(c) + QStringLiteral(" is not null");
        }
        if (std::any_of(k.cbegin(), k.cend(), [&](const QString& c) { return !present.contains(c); }))
            continue;  // a column it is to get: empty in every row, no two rows alike
        const QStringList rows = rowsOf(db,
                                        QStringLiteral("select %1, count(*) from %2 where %3 group by %1 having count(*) > 1 "
                                                       "order by %1 limit 11")
                                            .arg(columns.join(u','), table, filled.join(QStringLiteral(" and "))),
                                        int(k.size()));
        if (!rows.isEmpty())
            faults << QStringLiteral("repetem a chave %1 as linhas com %2").arg(keyText(k), listed(rows));
    }
    if (!faults.isEmpty())
        throw EDatabaseError(QStringLiteral("as linhas da tabela %1 não cabem nas regras do esquema: %2")
                                 .arg(r.table, faults.join(QStringLiteral("; "))));
}

// Makes a table of the file again as the schema makes it, keeping its rows, the columns only
// the file has, and the file's own indexes and triggers on it. Runs inside the upgrade's
// transaction.
void rebuild(sqlite3* db, const TableRules& r, const CatalogueObject& schemaTable, sqlite3* schemaDb)
{
    checkRowsFit(db, r);
    const QString what = QStringLiteral("a tabela %1 não pôde ser refeita com as regras do esquema").arg(r.table);
    QStringList keep;  // the file's own indexes and triggers on the table
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select sql from sqlite_master where type in ('index', 'trigger') and sql is not null and "
                               "upper(tbl_name) = upper(?) order by rowid",
                               -1, &st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        const QByteArray name = r.fileTable.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            keep << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    const QList<TableColumn> fileColumns = tableColumns(db, r.fileTable);
    QStringList schemaNames;
    for (const TableColumn& c : tableColumns(schemaDb, schemaTable.name))
        schemaNames << c.name.toUpper();
    const QString previous = quoted(r.fileTable + QStringLiteral("_ANTERIOR_AO_ESQUEMA"));
    // The old table moves aside with its indexes and triggers, untouched by the rename.
    step(db, QStringLiteral("PRAGMA legacy_alter_table = ON"), what);
    step(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(r.fileTable), previous), what);
    step(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"), what);
    step(db, schemaTable.sql, what);
    QStringList copied;
    for (const TableColumn& c : fileColumns) {
        copied << quoted(c.name);
        if (schemaNames.contains(c.name.toUpper()))
            continue;
        // A column of the file's own: kept, with its default.
        QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(schemaTable.name), quoted(c.name), c.type);
        if (!c.defaultValue.isEmpty())
            sql += QStringLiteral(" DEFAULT ") + c.defaultValue + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
        step(db, sql, what);
    }
    step(db,
         QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoted(schemaTable.name), copied.join(u','), previous),
         what);
    step(db, QStringLiteral("DROP TABLE ") + previous, what);
    for (const QString& sql : keep)
        step(db, sql, what);
}

// Steps 1 to 5 on the file inside its transaction; `result` names what was done.
void bringUp(sqlite3* db, const Missing& m, sqlite3* schemaDb, const Catalogue& schema, const SchemaSource& source,
            SchemaUpgrade& result)
{
    for (const NewColumn& c : m.columns)
        if (c.column.notNull && c.column.defaultValue.isEmpty())
            throw EDatabaseError(QStringLiteral("a coluna %1.%2 é obrigatória e não tem valor padrão: não pode ser acrescentada às "
                                                "linhas que o banco já tem")
                                     .arg(c.table, c.column.name));
    for (const QString& t : m.tables) {
        step(db, schema.tables[t].sql, QStringLiteral("a tabela %1 não pôde ser criada").arg(schema.tables[t].name));
        result.tables << schema.tables[t].name;
    }
    for (const NewColumn& c : m.columns) {
        QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(quoted(c.table), quoted(c.column.name), c.column.type);
        if (!c.column.defaultValue.isEmpty())
            sql += QStringLiteral(" DEFAULT ") + c.column.defaultValue;
        if (c.column.notNull)
            sql += QStringLiteral(" NOT NULL");
        step(db, sql, QStringLiteral("a coluna %1.%2 não pôde ser acrescentada").arg(c.table, c.column.name));
        result.columns << c.table + u'.' + c.column.name;
    }
    // A file that had no table has no row to upgrade.
    if (!result.hadNoTable)
        for (const auto& [name, text] : source.upgrades) {
            step(db, QString::fromUtf8(text), QStringLiteral("a atualização de dados %1 falhou").arg(name));
            result.dataSteps << name;
        }
    for (const TableRules& r : m.rules) {
        rebuild(db, r, schema.tables[r.table.toUpper()], schemaDb);
        result.rules << r.table;
    }
    // A data step may have made an index itself.
    const Catalogue now = readCatalogue(db);
    for (const QString& i : m.indexes) {
        if (now.indexes.contains(i))
            continue;
        const CatalogueObject& index = schema.indexes[i];
        step(db, index.sql, QStringLiteral("o índice %1 da tabela %2 não pôde ser criado").arg(index.name, index.table));
        result.indexes << index.name;
    }
}

void refuseForeign(const Catalogue& file, const Catalogue& schema, const QString& name)
{
    QStringList tables;
    for (auto t = file.tables.cbegin(); t != file.tables.cend(); ++t) {
        if (schema.tables.contains(t.key()))
            return;
        tables << t.key();
    }
    throw EDatabaseError(QStringLiteral("O arquivo [%1] não é um banco de dados deste sistema: as suas tabelas (%2) não são as do "
                                        "sistema. Informe o banco do sistema, ou um arquivo novo ou vazio para criá-lo.")
                             .arg(name, tables.mid(0, 5).join(QStringLiteral(", ")) +
                                            (tables.size() > 5 ? QStringLiteral(", ...") : QString())));
}

}  // namespace

SchemaUpgrade upgradeDatabase(const QString& path, const QString& schemaDir)
{
    const QString name = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const SchemaSource source = readSchemaSource(schemaDir);
    sqlite3* db = nullptr;
    const auto close = qScopeGuard([&] { sqlite3_close(db); });
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados [%1].").arg(name));
    sqlite3_busy_timeout(db, kWaitForOtherServerMs);
    SchemaUpgrade result;
    const auto stamped = [&] {
        return pragmaValue(db, "user_version") == schemaStamp(source.fingerprint, pragmaValue(db, "schema_version"));
    };
    if (stamped()) {
        result.current = true;
        return result;
    }
    // A file without a table is made as a new one is, in WAL mode (which needs no transaction
    // open); should another server hold it, it does the same.
    if (readCatalogue(db).tables.isEmpty())
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("O banco de dados [%1] está bloqueado por outro processo: não pôde ser comparado com "
                                            "o esquema deste servidor.")
                                 .arg(name));
    Missing missing;
    Catalogue schema;
    try {
        // Another server may have brought it up while this one waited for the lock.
        if (stamped()) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            result.current = true;
            return result;
        }
        Catalogue file = readCatalogue(db);
        sqlite3* schemaDb = nullptr;
        const auto closeSchema = qScopeGuard([&] { sqlite3_close(schemaDb); });
        if (sqlite3_open(":memory:", &schemaDb) != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("sem memória"));
        applySchema(schemaDb, source);
        schema = readCatalogue(schemaDb);
        if (!file.tables.isEmpty())
            refuseForeign(file, schema, name);
        result.hadNoTable = file.tables.isEmpty();
        const bool semRegistroFolha = !result.hadNoTable && payrollRecordMissing(db);
        const bool semPagasDoInicio = !result.hadNoTable && payrollStartPaymentsMissing(db);
        // Required columns that rows already there must be given first: each such step adds
        // its columns itself and fills them (DataUpgrade.h).
        if (!result.hadNoTable) {
            try {
                result.columns += fillPartLineKeys(db);
                result.columns += fillPayrollRecordKeys(db);
            } catch (const EDatabaseError& e) {
                throw EDatabaseError(QStringLiteral("O banco de dados [%1] não pôde ser atualizado para o esquema deste servidor e "
                                                    "ficou como estava: %2.")
                                         .arg(name, e.Message));
            }
            file = readCatalogue(db);
        }
        missing = compare(db, file, schemaDb, schema);
        try {
            bringUp(db, missing, schemaDb, schema, source, result);
            if (semRegistroFolha)
                markPayrollRecordStart(db);
            else if (semPagasDoInicio)
                carryPayrollStartPayments(db);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(QStringLiteral("O banco de dados [%1] não pôde ser atualizado para o esquema deste servidor e "
                                                "ficou como estava: %2. Faltam-lhe %3.")
                                     .arg(name, e.Message, describe(missing, schema)));
        }
        step(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaStamp(source.fingerprint, pragmaValue(db, "schema_version"))),
             QStringLiteral("o banco não pôde ser marcado com a versão do esquema"));
        step(db, QStringLiteral("COMMIT"), QStringLiteral("O banco de dados [%1] não pôde ser atualizado").arg(name));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return result;
}

}  // namespace zeltdb
