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
//      the indexes that may require it. They run whenever a file is not current, so each one
//      touches only rows that still need it;
//   4. the indexes the file lacks;
//   5. the stamp.
// Anything that fails undoes it all, and the file is refused with what it lacks.
#include "db/Schema.h"
#include "db/DataUpgrade.h"

#include "platform/data/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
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
                    sqlite3_column_int(st, 3) != 0});
    sqlite3_finalize(st);
    return out;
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

// Steps 1 to 4 on the file inside its transaction; `result` names what was done.
void bringUp(sqlite3* db, const Missing& m, const Catalogue& schema, const SchemaSource& source, SchemaUpgrade& result)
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
        // Required columns that rows already there must be given first: each such step adds
        // its columns itself and fills them (DataUpgrade.h).
        if (!result.hadNoTable) {
            try {
                result.columns += fillPartLineKeys(db);
            } catch (const EDatabaseError& e) {
                throw EDatabaseError(QStringLiteral("O banco de dados [%1] não pôde ser atualizado para o esquema deste servidor e "
                                                    "ficou como estava: %2.")
                                         .arg(name, e.Message));
            }
            file = readCatalogue(db);
        }
        missing = compare(db, file, schemaDb, schema);
        try {
            bringUp(db, missing, schema, source, result);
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
