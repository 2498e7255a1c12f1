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

// A file made before the paid summary kept the commission by kind: servers
// opening it together (three at once) add the columns once, the rows paid
// before keep every value and show the new columns empty, and opening it
// again adds nothing.
TEST(DatabaseFile, AFileMadeBeforeNewColumnsGetsThemOnceAndKeepsItsRows)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zelt.db"));
    const QString schema = testsupport::SourceDir() + QStringLiteral("/db/schema");
    const QStringList porTipo = {"TOTAL_VENDA_NORMAL", "TOTAL_VENDA_DIRETA", "TOTAL_USADOS", "TOTAL_COMPRA_USADOS",
                                 "TOTAL_PECAS_OFICINA", "TOTAL_SERVICOS", "TOTAL_BOQUETA", "TOTAL_AGENDAMENTO"};
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, schema));
    {
        server::SqlConnection c;
        c.open(path);
        for (const QString& coluna : porTipo)
            c.exec(QStringLiteral("alter table MCC_RESUMO_PERIODO drop column ") + coluna);
        c.exec(QStringLiteral("insert into MCC_RESUMO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, VENDEDOR, "
                              "NOME, TOTAL_PECAS, TOTAL_COMISSAO, TOTAL_SALARIO) "
                              "values (202501, 1, 1, 5, 10, 'ANA', 0, 6365.04, 6365.04)"));
    }

    constexpr int kServidores = 3;
    std::latch juntos(kServidores);
    std::vector<QStringList> acrescentadas(kServidores);
    std::vector<QString> erros(kServidores);
    std::vector<std::thread> servidores;
    for (int i = 0; i < kServidores; ++i)
        servidores.emplace_back([&, i] {
            juntos.arrive_and_wait();
            try {
                acrescentadas[i] = zeltdb::addMissingColumns(path, schema);
            } catch (const EDatabaseError& e) {
                erros[i] = e.Message;
            }
        });
    for (std::thread& t : servidores)
        t.join();
    QStringList todas;
    for (int i = 0; i < kServidores; ++i) {
        EXPECT_TRUE(erros[i].isEmpty()) << erros[i].toStdString();
        todas += acrescentadas[i];
    }
    QStringList esperadas;
    for (const QString& coluna : porTipo)
        esperadas << QStringLiteral("MCC_RESUMO_PERIODO.") + coluna;
    todas.sort();
    esperadas.sort();
    EXPECT_EQ(todas, esperadas);
    EXPECT_TRUE(zeltdb::addMissingColumns(path, schema).isEmpty());

    server::SqlConnection c;
    c.open(path);
    const server::QueryResult r = c.query(
        QStringLiteral("select NOME, TOTAL_COMISSAO, TOTAL_SALARIO, ") + porTipo.join(QStringLiteral(", ")) +
        QStringLiteral(" from MCC_RESUMO_PERIODO"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("ANA"));
    EXPECT_EQ(r.rows[0][1].toDouble(), 6365.04);
    EXPECT_EQ(r.rows[0][2].toDouble(), 6365.04);
    for (int i = 3; i < r.rows[0].size(); ++i)
        EXPECT_TRUE(r.rows[0][i].isNull()) << porTipo[i - 3].toStdString();
}

// A new column that must hold a value and has no default cannot be given to
// the rows already there: the file is left as it was and the column named.
TEST(DatabaseFile, ARequiredNewColumnWithoutDefaultIsRefusedByName)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("antes")));
    QDir().mkpath(dir.file(QStringLiteral("depois")));
    const auto escreve = [&](const char* pasta, const char* sql) {
        QFile f(dir.file(QString::fromLatin1(pasta) + QStringLiteral("/01_a.sql")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sql);
    };
    escreve("antes", "create table A (X integer);");
    escreve("depois", "create table A (X integer, Y varchar(5), Z integer not null);");
    const QString path = dir.file(QStringLiteral("zelt.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, dir.file(QStringLiteral("antes"))));
    try {
        zeltdb::addMissingColumns(path, dir.file(QStringLiteral("depois")));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("A.Z"))) << e.Message.toStdString();
    }
    server::SqlConnection c;
    c.open(path);
    EXPECT_EQ(c.query(QStringLiteral("select count(*) from pragma_table_info('A')")).rows[0][0].toInt(), 1);
}

// A work order's part line is keyed by its contact, request and entry number:
// the schema refuses a line without them, and two lines of one work order
// with one key.
TEST(DatabaseFile, APartLineNeedsItsRequestAndEntryNumbers)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zelt.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, testsupport::SourceDir() + QStringLiteral("/db/schema")));
    server::SqlConnection c;
    c.open(path);
    const QString linha = QStringLiteral("insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, "
                                         "QUANTIDADE, VAL_UNITARIO, SITUACAO, NRO_SOLICITACAO, NRO_LANCAMENTO) values "
                                         "(1, 1, 501, %1, 601, 5001, 1, 250, 'N', %2, %3)");
    struct Caso {
        const char* nome;
        int ordem;
        const char *solicitacao, *lancamento;
        bool aceita;
    } casos[] = {
        {"com a chave", 1, "1", "1", true},
        {"sem a solicitacao", 2, "NULL", "2", false},
        {"sem o lancamento", 3, "1", "NULL", false},
        {"sem os dois", 4, "NULL", "NULL", false},
        {"a chave de outra linha", 5, "1", "1", false},
        {"outro lancamento da solicitacao", 6, "1", "2", true},
    };
    for (const Caso& k : casos) {
        bool aceita = true;
        try {
            c.exec(linha.arg(k.ordem).arg(QString::fromLatin1(k.solicitacao), QString::fromLatin1(k.lancamento)));
        } catch (const EDatabaseError&) {
            aceita = false;
        }
        EXPECT_EQ(aceita, k.aceita) << k.nome;
    }
    EXPECT_EQ(c.query(QStringLiteral("select count(*) from OFI_PECA_OS")).rows[0][0].toInt(), 2);
}

// A file made before the part lines were keyed: lines without their request or
// entry number get them from their own place on the work order (request 0,
// the entry its ORDEM), a line with its numbers keeps them, a table without
// the entry number's column gets it, and bringing the file forward again
// changes nothing.
TEST(DatabaseFile, PartLinesOfAnEarlierFileGetTheirKey)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("zelt.db"));
    const QString schema = testsupport::SourceDir() + QStringLiteral("/db/schema");
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, schema));
    {
        server::SqlConnection c;
        c.open(path);
        c.executeScript(QStringLiteral(
            "drop table OFI_PECA_OS; create table OFI_PECA_OS (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, "
            "NRO_OS INTEGER NOT NULL, ORDEM INTEGER NOT NULL, CONTATO INTEGER, ITEM_ESTOQUE INTEGER, QUANTIDADE "
            "NUMERIC(15,4), NRO_SOLICITACAO INTEGER, PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, ORDEM)); "
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, "
            "NRO_SOLICITACAO) values (1, 1, 501, 1, 601, 5001, 2, null), (1, 1, 501, 2, 601, 5001, 1, 3), "
            "(1, 1, 501, 3, 601, 5002, 1, null), (1, 1, 502, 1, 602, 5001, 4, null);"));
    }
    const QStringList acrescentadas = zeltdb::addMissingColumns(path, schema);
    EXPECT_TRUE(acrescentadas.contains(QStringLiteral("OFI_PECA_OS.NRO_LANCAMENTO"))) << acrescentadas.join(u',').toStdString();
    EXPECT_FALSE(acrescentadas.contains(QStringLiteral("OFI_PECA_OS.NRO_SOLICITACAO")));

    auto chaves = [&] {
        server::SqlConnection c;
        c.open(path);
        const server::QueryResult r = c.query(QStringLiteral(
            "select NRO_OS, ORDEM, NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_PECA_OS order by NRO_OS, ORDEM"));
        QStringList out;
        for (const auto& row : r.rows)
            out << QStringLiteral("%1/%2: %3.%4").arg(row[0].toString(), row[1].toString(),
                                                      row[2].isNull() ? QStringLiteral("null") : row[2].toString(),
                                                      row[3].isNull() ? QStringLiteral("null") : row[3].toString());
        return out;
    };
    // Line 501/2 had its request (3) and no entry number: its ORDEM.
    const QStringList esperadas = {"501/1: 0.1", "501/2: 3.2", "501/3: 0.3", "502/1: 0.1"};
    EXPECT_EQ(chaves(), esperadas);
    EXPECT_TRUE(zeltdb::addMissingColumns(path, schema).isEmpty());
    EXPECT_EQ(chaves(), esperadas);
}
