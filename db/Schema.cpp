#include "db/Schema.h"

#include "platform/data/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

#ifndef ZELT_DB_SCHEMA_DIR
#define ZELT_DB_SCHEMA_DIR "db/schema"
#endif

namespace zeltdb {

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

}  // namespace

void applySchema(sqlite3* db, const QString& schemaDir, QStringList* deferredIndexes)
{
    const QStringList files = schemaFiles(schemaDir);
    exec(db, QStringLiteral("BEGIN"));
    try {
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EDatabaseError(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(path));
            const QByteArray text = f.readAll();
            if (!deferredIndexes) {
                exec(db, QString::fromUtf8(text), QFileInfo(path).fileName());
                continue;
            }
            QString now;
            for (const QString& s : statements(text)) {
                if (plainIndex(s))
                    deferredIndexes->append(s);
                else
                    now += s;
            }
            exec(db, now, QFileInfo(path).fileName());
        }
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void createIndexes(sqlite3* db, const QStringList& statements)
{
    for (const QString& s : statements)
        exec(db, s);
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
    if (sqlite3_open_v2(partial.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        sqlite3_close(db);
        throw EDatabaseError(QStringLiteral("Não foi possível criar o banco de dados [%1]: %2").arg(path, msg));
    }
    try {
        // Made in WAL mode, which the file keeps: servers opening it together
        // then only read the mode, instead of each switching it (a write that
        // fails at once when another server's switch holds the file).
        exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        applySchema(db, schemaDir);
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

}  // namespace zeltdb
