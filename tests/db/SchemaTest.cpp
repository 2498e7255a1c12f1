#include "db/Schema.h"
#include "platform/data/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QString SchemaDir() { return testsupport::SourceDir() + QStringLiteral("/db/schema"); }

struct Db {
    sqlite3* db = nullptr;
    Db() { sqlite3_open(":memory:", &db); }
    ~Db() { sqlite3_close(db); }
};

// Every "TABLE" and "TABLE.COLUMN" of the database, upper case.
QSet<QString> NamesIn(sqlite3* db)
{
    QSet<QString> names;
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        names << t;
        const QByteArray sql = "pragma table_info(" + t.toUtf8() + ")";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            names << t + '.' + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
        sqlite3_finalize(st);
    }
    return names;
}

}  // namespace

TEST(Schema, LoadsIntoAnEmptyDatabase)
{
    Db d;
    ASSERT_NO_THROW(zeltdb::applySchema(d.db, SchemaDir()));
    const QSet<QString> names = NamesIn(d.db);
    // A few tables every calculator reads, with their keys.
    for (const char* n : {"MCC_REGRA.COD_REGRA", "MCC_COMISSAO_PERIODO.DTA_PAGAMENTO",
                          "FAT_MOVIMENTO_CAPA.FATOPERACAO_ORIGINAL", "GER_CALENDARIO.TIPO_DA_DATA",
                          "OFI_ORDEM_SERVICO.SERVICO_REVISAO", "CAC_CONTATO.USUARIO_ABRIU",
                          "MET_COMISSAO.QUANTIDADEVALOR"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
}

TEST(Schema, PaidMarkerKeepsItsColumnOrder)
{
    // The marker row is inserted without a column list: the payment's identity
    // comes after the six columns it always had.
    Db d;
    zeltdb::applySchema(d.db, SchemaDir());
    QStringList cols;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(d.db, "pragma table_info(MCC_COMISSAO_PERIODO)", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    EXPECT_EQ(cols.join(','), QStringLiteral("COD_PERIODO,EMPRESA,REVENDA,COD_COMISSAO,DES_COMISSAO,DTA_PAGAMENTO,ID_PAGAMENTO"));
}

TEST(Schema, FailingFileIsNamedAndNothingIsLeft)
{
    testsupport::TempDir dir;
    QFile a(dir.file("01_a.sql")), b(dir.file("02_b.sql"));
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    a.write("CREATE TABLE T1 (A INTEGER);");
    a.close();
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("CREATE TABLE T2 (A INTEGER;");
    b.close();
    Db d;
    try {
        zeltdb::applySchema(d.db, dir.path());
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.startsWith("02_b.sql: ")) << e.Message.toStdString();
    }
    EXPECT_FALSE(NamesIn(d.db).contains("T1"));
    EXPECT_THROW(zeltdb::applySchema(d.db, dir.file("none")), EDatabaseError);
}

namespace {

// Every table and index of the database with its text, in catalogue order.
QStringList CatalogueOf(sqlite3* db)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select type, name, sql from sqlite_master order by rowid", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < 3; ++i)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        out << row.join('|');
    }
    sqlite3_finalize(st);
    return out;
}

// The catalogue the files give when each runs as it is written, statement after statement.
QStringList CatalogueRunAsWritten(const QString& dir)
{
    Db d;
    for (const auto& [name, text] : zeltdb::readSchemaSource(dir).files)
        EXPECT_EQ(sqlite3_exec(d.db, text.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << name.toStdString();
    return CatalogueOf(d.db);
}

void WriteFile(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(Schema, ColumnChangesMakeTheTablesTheFilesDescribe)
{
    // A new file gets each table's added and dropped columns folded into its creation; the
    // tables, their column order and their stored text are what running the files one statement
    // after another gives, for the project's schema and for the shapes it does not hold yet.
    testsupport::TempDir dir;
    WriteFile(dir.file("01_a.sql"),
              "CREATE TABLE T1 (A INTEGER NOT NULL, B TEXT, PRIMARY KEY (A));\n"
              "CREATE TABLE T3 (X INTEGER);\n"
              "-- a column given after the key\n"
              "ALTER TABLE T1 ADD COLUMN C INTEGER DEFAULT 0;\n");
    WriteFile(dir.file("02_b.sql"),
              "ALTER TABLE t1 ADD COLUMN D TEXT;\n"
              "ALTER TABLE T1 DROP COLUMN B;\n"
              "DROP TABLE T3;\n"
              "CREATE TABLE T3 (Y INTEGER, Z INTEGER);\n"
              "ALTER TABLE T3 ADD COLUMN W REAL;\n"
              "CREATE UNIQUE INDEX T1_D ON T1 (D);\n");
    for (const QString& schema : {dir.path(), SchemaDir()}) {
        Db d;
        zeltdb::applySchema(d.db, schema);
        EXPECT_EQ(CatalogueOf(d.db), CatalogueRunAsWritten(schema)) << schema.toStdString();
    }

    // A change the table cannot take is named by its own file.
    WriteFile(dir.file("03_c.sql"), "ALTER TABLE T1 ADD COLUMN C INTEGER;\n");
    Db d;
    try {
        zeltdb::applySchema(d.db, dir.path());
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.startsWith("03_c.sql: ")) << e.Message.toStdString();
    }
    EXPECT_TRUE(CatalogueOf(d.db).isEmpty());
}
