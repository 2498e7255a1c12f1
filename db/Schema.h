#pragma once
// The database schema of the stand-in server: the SQL files of db/schema, applied in file-name
// order to a fresh SQLite database.
#include <QString>
#include <QList>
#include <QStringList>
#include <utility>

struct sqlite3;

namespace zeltdb {

// The folder holding the schema files: $ZELT_SCHEMA_DIR when set, else the source tree's
// db/schema (fixed at build time).
QString defaultSchemaDir();

// The "*.sql" files of a schema folder, sorted by name. Throws EDatabaseError when the folder
// holds none.
QStringList schemaFiles(const QString& schemaDir);

// The schema as read once from its folder: the schema files, the data upgrade files of its
// "upgrade" sub-folder (none when it is missing), each as file name and text, in file-name
// order, and a fingerprint of all of them (SHA-256 of names and texts).
struct SchemaSource {
    QList<std::pair<QString, QByteArray>> files;
    QList<std::pair<QString, QByteArray>> upgrades;
    QByteArray fingerprint;
};
// Throws EDatabaseError when the folder holds no schema file or one cannot be read.
SchemaSource readSchemaSource(const QString& schemaDir = defaultSchemaDir());

// Runs every schema file on the connection, inside one transaction. Throws EDatabaseError
// naming the file and SQLite's message when a statement fails; nothing is left half-created.
// With `deferredIndexes` the plain secondary indexes (CREATE INDEX, not UNIQUE: they constrain
// no row) are not created but handed back in file order, for a bulk load to build them once its
// rows are in (createIndexes).
void applySchema(sqlite3* db, const QString& schemaDir = defaultSchemaDir(), QStringList* deferredIndexes = nullptr);
void applySchema(sqlite3* db, const SchemaSource& source, QStringList* deferredIndexes = nullptr);

// The stamp upgradeDatabase leaves in a file's user version: a digest of the schema's
// fingerprint and of the file's own schema counter, which SQLite moves at every change of
// its tables or indexes. Never 0 (a file nobody stamped).
int schemaStamp(const QByteArray& fingerprint, int fileSchemaVersion);

// Runs the CREATE INDEX statements applySchema handed back.
void createIndexes(sqlite3* db, const QStringList& statements);

// Makes sure a database file exists: when `path` is missing it is created with every schema
// file (written under a temporary name and renamed, so a failed creation leaves no file), in
// WAL mode.
// The new file is stamped as current (schemaStamp).
// Answers true when it created the file. Throws EDatabaseError naming the file.
bool createDatabaseIfMissing(const QString& path, const QString& schemaDir = defaultSchemaDir());

// The refusal of a database file that cannot be written (the file or its folder read-only,
// or a new file the folder does not let be made), naming the file.
QString readOnlyText(const QString& path);

// What upgradeDatabase did to a file.
struct SchemaUpgrade {
    bool current = false;  // the file was stamped with this schema: nothing was read nor written
    bool hadNoTable = false;  // the file had no table and got the whole schema
    QStringList tables;    // tables added
    QStringList columns;   // columns added, as "TABLE.COLUMN"
    QStringList dataSteps; // data upgrade files run
    QStringList rules;     // tables made again with the rules the schema gives them (NOT NULL, keys)
    QStringList indexes;   // indexes added
};

// Brings an existing database file up to the schema, see SchemaUpgrade.cpp. A file stamped
// with this schema (and unchanged in its structure since) is left at once; otherwise, in
// one transaction that holds the write lock: the tables the file lacks, the columns its
// tables lack, the data upgrade files, the indexes it lacks, and the stamp. A file that
// has tables but none of the schema's is another program's: refused, untouched. Throws
// EDatabaseError with a Portuguese sentence naming the file and what it lacks; nothing is
// changed then.
SchemaUpgrade upgradeDatabase(const QString& path, const QString& schemaDir = defaultSchemaDir());

// What a server finds at its database path before serving it.
enum class DatabaseFile {
    Missing,  // no file yet, in a folder that exists
    Empty,    // a database (or an empty file) without a single row
    HasRows,  // a database holding rows
};

// Looks at the database a server is to serve, without changing it: the file's
// folder must exist (a mistyped path is never served as a new, empty system),
// a missing file a folder it can be made in, and an existing file a database
// the server can write (the write turn is taken and given back). Throws EDatabaseError with a Portuguese
// sentence naming the folder or the file otherwise.
DatabaseFile inspectDatabaseFile(const QString& path);

// The value of a PRAGMA that answers one number ("schema_version", "user_version").
int pragmaValue(sqlite3* db, const char* pragma);

// Runs one or more statements; throws EDatabaseError with SQLite's message and `context`.
void exec(sqlite3* db, const QString& sql, const QString& context = {});

}  // namespace zeltdb
