// A database file the server opens: created with the schema when missing, left as it is
// when present, and never left half-made.
#include "db/Schema.h"
#include "platform/data/Exceptions.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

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
