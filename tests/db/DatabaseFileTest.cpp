// A database file the server opens: created with the schema when missing, left as it is
// when present, and never left half-made.
#include "db/DemoData.h"
#include "db/Schema.h"
#include "platform/data/Exceptions.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <latch>
#include <sqlite3.h>
#include <thread>
#include <vector>

TEST(DatabaseFile, CreatedWithTheSchemaOnlyWhenMissing)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("dados/zelt.db"));
    const QString schema = testsupport::SourceDir() + QStringLiteral("/db/schema");
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, schema));
    {
        server::SqlConnection c;
        c.open(path);
        const server::QueryResult r = c.query(QStringLiteral("select count(*) from user_tables where TABLE_NAME in ('MCC_REGRA', 'FAT_MOVIMENTO_CAPA')"));
        EXPECT_EQ(r.rows[0][0].toInt(), 2);
        c.exec(QStringLiteral("create table MARCA_LOCAL (A integer)"));
    }
    EXPECT_FALSE(zeltdb::createDatabaseIfMissing(path, schema));  // kept as it is
    server::SqlConnection c;
    c.open(path);
    EXPECT_EQ(c.query(QStringLiteral("select count(*) from MARCA_LOCAL")).rows[0][0].toInt(), 0);
}

TEST(DatabaseFile, ABrokenSchemaLeavesNoFile)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("esquema")));
    QFile bad(dir.file(QStringLiteral("esquema/01_x.sql")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("create table A (X integer); create tabel B (Y integer);");
    bad.close();
    const QString path = dir.file(QStringLiteral("zelt.db"));
    try {
        zeltdb::createDatabaseIfMissing(path, dir.file(QStringLiteral("esquema")));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("01_x.sql"))) << e.Message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".novo")));
}

// Servers started together on a database made for them (with the schema, or
// the demo data) open it at once while one of them already writes (a session
// starting): each server's sessions get in, none told "database is locked".
TEST(DatabaseFile, ServersOpeningANewDatabaseTogetherAllGetIn)
{
    struct Caso {
        const char* nome;
        std::function<void(const QString&)> cria;
    };
    const Caso casos[] = {
        {"schema", [](const QString& path) { zeltdb::createDatabaseIfMissing(path, testsupport::SourceDir() + QStringLiteral("/db/schema")); }},
        {"demo", [](const QString& path) {
             zeltdb::DemoOptions o;
             o.documents = 50;
             zeltdb::createDemoDatabase(path, o, testsupport::SourceDir() + QStringLiteral("/db/schema"));
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("zelt.db"));
        caso.cria(path);

        sqlite3* primeiro = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &primeiro), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(primeiro, "BEGIN IMMEDIATE; delete from GER_SESSAO_USUARIO", nullptr, nullptr, nullptr), SQLITE_OK);
        constexpr int kServidores = 3, kSessoes = 4;
        std::latch juntos(kServidores * kSessoes);
        std::vector<QString> erros(kServidores * kSessoes);
        std::vector<std::thread> sessoes;
        for (int i = 0; i < kServidores * kSessoes; ++i)
            sessoes.emplace_back([&, i] {
                juntos.arrive_and_wait();
                try {
                    server::SqlConnection c;
                    c.open(path);
                    c.query(QStringLiteral("select count(*) from GER_USUARIO"));
                } catch (const EDatabaseError& e) {
                    erros[i] = e.Message;
                }
            });
        for (std::thread& t : sessoes)
            t.join();
        EXPECT_EQ(sqlite3_exec(primeiro, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(primeiro);
        for (const QString& e : erros)
            EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    }
}
