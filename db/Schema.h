#pragma once
// The database schema of the stand-in server: the SQL files of db/schema, applied in file-name
// order to a fresh SQLite database.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace zeltdb {

// The folder holding the schema files: $ZELT_SCHEMA_DIR when set, else the source tree's
// db/schema (fixed at build time).
QString defaultSchemaDir();

// The "*.sql" files of a schema folder, sorted by name. Throws EDatabaseError when the folder
// holds none.
QStringList schemaFiles(const QString& schemaDir);

// Runs every schema file on the connection, inside one transaction. Throws EDatabaseError
// naming the file and SQLite's message when a statement fails; nothing is left half-created.
// With `deferredIndexes` the plain secondary indexes (CREATE INDEX, not UNIQUE: they constrain
// no row) are not created but handed back in file order, for a bulk load to build them once its
// rows are in (createIndexes).
void applySchema(sqlite3* db, const QString& schemaDir = defaultSchemaDir(), QStringList* deferredIndexes = nullptr);

// Runs the CREATE INDEX statements applySchema handed back.
void createIndexes(sqlite3* db, const QStringList& statements);

// Makes sure a database file exists: when `path` is missing it is created with every schema
// file (written under a temporary name and renamed, so a failed creation leaves no file), in
// WAL mode.
// Answers true when it created the file. Throws EDatabaseError naming the file.
bool createDatabaseIfMissing(const QString& path, const QString& schemaDir = defaultSchemaDir());

// Brings a database file made with an earlier schema up to the schema's columns: every
// column a schema table declares and the file's table of that name lacks is added, in one
// transaction that holds the write lock (servers opening the file together add each column
// once). Added columns start empty in the rows already there, as the schema's new columns are
// nullable; a new column that is NOT NULL without a default cannot be added and throws
// EDatabaseError naming it, leaving the file as it was. Tables the file lacks are left out.
// The data steps of DataUpgrade.h run first, in the same transaction.
// Answers the columns added, as "TABLE.COLUMN". Throws EDatabaseError naming the file.
QStringList addMissingColumns(const QString& path, const QString& schemaDir = defaultSchemaDir());

// What a server finds at its database path before serving it.
enum class DatabaseFile {
    Missing,  // no file yet, in a folder that exists
    Empty,    // a database (or an empty file) without a single row
    HasRows,  // a database holding rows
};

// Looks at the database a server is to serve, without changing it: the file's
// folder must exist (a mistyped path is never served as a new, empty system),
// and an existing file must be a database the server can write (the write
// turn is taken and given back). Throws EDatabaseError with a Portuguese
// sentence naming the folder or the file otherwise.
DatabaseFile inspectDatabaseFile(const QString& path);

// Runs one or more statements; throws EDatabaseError with SQLite's message and `context`.
void exec(sqlite3* db, const QString& sql, const QString& context = {});

}  // namespace zeltdb
