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
