#include "db/Schema.h"

#include "platform/data/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

void applySchema(sqlite3* db, const QString& schemaDir)
{
    const QStringList files = schemaFiles(schemaDir);
    exec(db, QStringLiteral("BEGIN"));
    try {
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EDatabaseError(QStringLiteral("Não foi possível abrir o arquivo [%1].").arg(path));
            exec(db, QString::fromUtf8(f.readAll()), QFileInfo(path).fileName());
        }
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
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
