#include "db/Schema.h"

#include "platform/data/Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <sqlite3.h>

#ifndef ZELT_DB_SCHEMA_DIR
#define ZELT_DB_SCHEMA_DIR "db/schema"
#endif

namespace zeltdb {

namespace {
// How long a server bringing a file up to the schema waits for another one holding it.
constexpr int kUpgradeBusyMs = 30000;
}  // namespace

QString defaultSchemaDir()
{
    const QByteArray env = qgetenv("ZELT_SCHEMA_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(ZELT_DB_SCHEMA_DIR);
}

QStringList schemaFiles(const QString& schemaDir)
{
    QDir dir(schemaDir);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    if (files.isEmpty())
        throw EDatabaseError(QStringLiteral("Nenhum arquivo de esquema em %1").arg(schemaDir));
    return files;
}

void exec(sqlite3* db, const QString& sql, const QString& context)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        if (!context.isEmpty())
            msg = context + QStringLiteral(": ") + msg;
        throw EDatabaseError(msg);
    }
}

int pragmaValue(sqlite3* db, const char* pragma)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("PRAGMA ") + pragma;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    const int rc = sqlite3_step(st);
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    return value;
}

namespace {

// The statements of a schema file, each with its ";" (a ";" inside a quoted
// text or a comment does not end one).
QStringList statements(const QByteArray& text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = text.indexOf(';'); i >= 0; i = text.indexOf(';', i + 1)) {
        const QByteArray piece = text.mid(start, i + 1 - start);
        if (sqlite3_complete(piece.constData())) {
            out.append(QString::fromUtf8(piece));
            start = i + 1;
        }
    }
    const QString rest = QString::fromUtf8(text.mid(start));
    if (!rest.trimmed().isEmpty())
        out.append(rest);
    return out;
}

bool plainIndex(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^(\\s*--[^\\n]*\\n)*\\s*CREATE\\s+INDEX\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

// The table a statement creates, alters or drops (upper case), and which of the three it does.
enum class TableStep { None, Create, Alter, Drop };
std::pair<TableStep, QString> tableStep(const QString& statement)
{
    static const QRegularExpression re(
        QStringLiteral("^(?:\\s*--[^\\n]*\\n)*\\s*(CREATE\\s+TABLE(?:\\s+IF\\s+NOT\\s+EXISTS)?|ALTER\\s+TABLE|"
                       "DROP\\s+TABLE(?:\\s+IF\\s+EXISTS)?)\\s+\"?([A-Za-z0-9_$#]+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(statement);
    if (!m.hasMatch())
        return {TableStep::None, {}};
    const QChar verb = m.captured(1).at(0).toUpper();
    return {verb == u'C' ? TableStep::Create : verb == u'A' ? TableStep::Alter : TableStep::Drop,
            m.captured(2).toUpper()};
}

// A schema file split into statements, each with its ";".
struct SchemaStatements {
    QString file;
    QStringList statements;
};

// Folds every ALTER TABLE of a table into the CREATE TABLE that made it, as the table's text
// would read after the changes. SQLite reads its whole catalogue again after each column
// added or dropped, so hundreds of such steps on a catalogue of hundreds of tables cost
// seconds at every new file; here each table's changes run on a catalogue of that table
// alone, and the fresh file gets the same table text in one step. A change of a table the
// source has not created (or has dropped since) stays where it stands.
void foldTableChanges(QList<SchemaStatements>& files)
{
    struct Place {
        int file = -1, statement = -1;
        QList<std::pair<int, QString>> changes;  // file and statement
    };
    QHash<QString, int> current;  // table -> its CREATE in `made`
    QList<Place> made;
    for (int f = 0; f < files.size(); ++f) {
        QStringList& list = files[f].statements;
        for (int i = 0; i < list.size(); ++i) {
            const auto [step, table] = tableStep(list[i]);
            if (step == TableStep::Create) {
                current.insert(table, int(made.size()));
                made.append({f, i, {}});
            } else if (step == TableStep::Drop) {
                current.remove(table);
            } else if (step == TableStep::Alter && current.contains(table)) {
                made[current.value(table)].changes.append({f, list[i]});
                list[i].clear();
            }
        }
    }
    for (const Place& place : std::as_const(made)) {
        if (place.changes.isEmpty())
            continue;
        QString& create = files[place.file].statements[place.statement];
        sqlite3* scratch = nullptr;
        const auto closeScratch = qScopeGuard([&] { sqlite3_close(scratch); });
        if (sqlite3_open(":memory:", &scratch) != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("sem memória"));
        exec(scratch, create, files[place.file].file);
        for (const auto& [file, change] : place.changes)
            exec(scratch, change, files[file].file);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(scratch, "select sql from sqlite_master where type = 'table'", -1, &st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(scratch)));
        if (sqlite3_step(st) == SQLITE_ROW)
            create = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u';';
        sqlite3_finalize(st);
    }
}

}  // namespace

SchemaSource readSchemaSource(const QString& schemaDir)
{
    SchemaSource source;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // What the upgrade compares besides the files: the names, then the rules (NOT NULL, keys) of
    // the tables. A file stamped by an upgrade that compared less is compared again.
    digest.addData("regras\0");
    const auto read = [&digest](const QString& path, QList<std::pair<QString, QByteArray>>& into) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(path));
        const QString name = QFileInfo(path).fileName();
        into.append({name, f.readAll()});
        // Name and size before the text: no two sets of files digest alike.
        digest.addData(name.toUtf8() + '\0' + QByteArray::number(into.last().second.size()) + '\0');
        digest.addData(into.last().second);
    };
    for (const QString& path : schemaFiles(schemaDir))
        read(path, source.files);
    digest.addData("upgrade\0");
    const QDir upgrades(QDir(schemaDir).filePath(QStringLiteral("upgrade")));
    for (const QString& name : upgrades.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        read(upgrades.filePath(name), source.upgrades);
    source.fingerprint = digest.result();
    return source;
}

void applySchema(sqlite3* db, const QString& schemaDir, QStringList* deferredIndexes)
{
    applySchema(db, readSchemaSource(schemaDir), deferredIndexes);
}

void applySchema(sqlite3* db, const SchemaSource& source, QStringList* deferredIndexes)
{
    QList<SchemaStatements> files;
    for (const auto& [name, text] : source.files)
        files.append({name, statements(text)});
    foldTableChanges(files);
    exec(db, QStringLiteral("BEGIN"));
    try {
        for (const SchemaStatements& file : std::as_const(files)) {
            QString now;
            for (const QString& s : file.statements) {
                if (deferredIndexes && plainIndex(s))
                    deferredIndexes->append(s);
                else
                    now += s;
            }
            exec(db, now, file.file);
        }
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int schemaStamp(const QByteArray& fingerprint, int fileSchemaVersion)
{
    const QByteArray d =
        QCryptographicHash::hash(fingerprint + '\0' + QByteArray::number(fileSchemaVersion), QCryptographicHash::Sha256);
    const quint32 v = (quint32(quint8(d[0])) << 24) | (quint32(quint8(d[1])) << 16) | (quint32(quint8(d[2])) << 8) | quint8(d[3]);
    return v == 0 ? 1 : int(v);
}

void createIndexes(sqlite3* db, const QStringList& statements)
{
    for (const QString& s : statements)
        exec(db, s);
}

QString readOnlyText(const QString& path)
{
    return QStringLiteral("O banco de dados [%1] não pode ser gravado: o arquivo ou a sua pasta é somente leitura. "
                          "Libere a gravação ou informe outro arquivo.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

bool createDatabaseIfMissing(const QString& path, const QString& schemaDir)
{
    if (QFileInfo::exists(path))
        return false;
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw EDatabaseError(QStringLiteral("Não foi possível criar a pasta [%1].").arg(dir));
    const QString partial = path + QStringLiteral(".novo");
    QFile::remove(partial);
    sqlite3* db = nullptr;
    // The file cannot be made where the folder refuses it.
    if (sqlite3_open_v2(partial.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw EDatabaseError(readOnlyText(path));
    }
    try {
        // Made in WAL mode, which the file keeps: servers opening it together
        // then only read the mode, instead of each switching it (a write that
        // fails at once when another server's switch holds the file).
        exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        const SchemaSource source = readSchemaSource(schemaDir);
        applySchema(db, source);
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaStamp(source.fingerprint, pragmaValue(db, "schema_version"))));
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(partial);
        throw;
    }
    sqlite3_close(db);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw EDatabaseError(QStringLiteral("Não foi possível criar o banco de dados [%1].").arg(path));
    }
    return true;
}

namespace {

QStringList tableNames(sqlite3* db)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' order by name", -1, &st, nullptr) !=
        SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

}  // namespace

DatabaseFile inspectDatabaseFile(const QString& path)
{
    const QFileInfo arquivo(path);
    const QString pasta = arquivo.absolutePath();
    if (!QFileInfo(pasta).isDir())
        throw EDatabaseError(QStringLiteral("A pasta do banco de dados não existe: [%1]. Crie a pasta ou corrija o "
                                            "caminho do banco.")
                                 .arg(QDir::toNativeSeparators(pasta)));
    const QString somenteLeitura = readOnlyText(path);
    // A new file is made in the folder.
    if (!arquivo.exists()) {
        if (!QFileInfo(pasta).isWritable())
            throw EDatabaseError(somenteLeitura);
        return DatabaseFile::Missing;
    }
    const QString nome = QDir::toNativeSeparators(arquivo.absoluteFilePath());
    if (arquivo.isDir())
        throw EDatabaseError(QStringLiteral("O caminho do banco de dados é uma pasta: [%1].").arg(nome));
    // The journal files are written beside the database.
    if (!QFileInfo(pasta).isWritable())
        throw EDatabaseError(somenteLeitura);
    sqlite3* db = nullptr;
    // Opened for writing, never created: SQLite falls back to reading only
    // when the system refuses the writes.
    const int aberto = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto fecha = qScopeGuard([&] { sqlite3_close(db); });
    if (aberto != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados [%1].").arg(nome));
    if (sqlite3_db_readonly(db, "main") == 1)
        throw EDatabaseError(somenteLeitura);
    sqlite3_busy_timeout(db, kUpgradeBusyMs);
    // The write turn, taken and given back: a journal that cannot be written
    // beside the file fails here too.
    const int turno = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (turno != SQLITE_OK) {
        switch (turno & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            throw EDatabaseError(somenteLeitura);
        case SQLITE_NOTADB:
            throw EDatabaseError(QStringLiteral("O arquivo [%1] não é um banco de dados.").arg(nome));
        case SQLITE_BUSY:
            throw EDatabaseError(QStringLiteral("O banco de dados [%1] está bloqueado por outro processo.").arg(nome));
        default:
            throw EDatabaseError(QStringLiteral("Não foi possível gravar no banco de dados [%1].").arg(nome));
        }
    }
    const auto devolve = qScopeGuard([&] { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); });
    QStringList nomes;
    try {
        nomes = tableNames(db);
    } catch (const EDatabaseError&) {
        throw EDatabaseError(QStringLiteral("Não foi possível ler o banco de dados [%1].").arg(nome));
    }
    for (const QString& tabela : nomes) {
        if (tabela.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = "select 1 from \"" + tabela.toUtf8().replace('"', "\"\"") + "\" limit 1";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Não foi possível ler o banco de dados [%1].").arg(nome));
        const bool linha = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (linha)
            return DatabaseFile::HasRows;
    }
    return DatabaseFile::Empty;
}

}  // namespace zeltdb
