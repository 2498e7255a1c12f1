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
#include <functional>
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
                acrescentadas[i] = zeltdb::upgradeDatabase(path, schema).columns;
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
    EXPECT_TRUE(zeltdb::upgradeDatabase(path, schema).current);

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
        zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("depois")));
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

namespace {

// `path`: a file of the schema in `dir` whose part lines `script` made again
// as an earlier version of the system had them.
void ArquivoComLinhasAntigas(const testsupport::TempDir& dir, const QString& script, QString& path)
{
    path = dir.file(QStringLiteral("zelt.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, testsupport::SourceDir() + QStringLiteral("/db/schema")));
    server::SqlConnection c;
    c.open(path);
    c.executeScript(script);
}

// The part lines' keys of the file at `path`, "work order/ORDEM: request.entry"
// in order, "null" for a number missing.
QStringList ChavesDasLinhas(const QString& path)
{
    server::SqlConnection c;
    c.open(path);
    const server::QueryResult r =
        c.query(QStringLiteral("select NRO_OS, ORDEM, NRO_SOLICITACAO, NRO_LANCAMENTO from OFI_PECA_OS order by NRO_OS, ORDEM"));
    const auto numero = [](const QVariant& v) { return v.isNull() ? QStringLiteral("null") : v.toString(); };
    QStringList out;
    for (const auto& row : r.rows)
        out << QStringLiteral("%1/%2: %3.%4").arg(row[0].toString(), row[1].toString(), numero(row[2]), numero(row[3]));
    return out;
}

}  // namespace

// A file made before the part lines were keyed: lines without their request or
// entry number get them from their own place on the work order (request 0,
// the entry its ORDEM), a line with its numbers keeps them, a table without
// the entry number's column gets it, and bringing the file forward again
// changes nothing.
TEST(DatabaseFile, PartLinesOfAnEarlierFileGetTheirKey)
{
    testsupport::TempDir dir;
    const QString schema = testsupport::SourceDir() + QStringLiteral("/db/schema");
    QString path;
    ASSERT_NO_FATAL_FAILURE(ArquivoComLinhasAntigas(dir, QStringLiteral(
            "drop table OFI_PECA_OS; create table OFI_PECA_OS (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, "
            "NRO_OS INTEGER NOT NULL, ORDEM INTEGER NOT NULL, CONTATO INTEGER, ITEM_ESTOQUE INTEGER, QUANTIDADE "
            "NUMERIC(15,4), NRO_SOLICITACAO INTEGER, PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, ORDEM)); "
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, "
            "NRO_SOLICITACAO) values (1, 1, 501, 1, 601, 5001, 2, null), (1, 1, 501, 2, 601, 5001, 1, 3), "
            "(1, 1, 501, 3, 601, 5002, 1, null), (1, 1, 502, 1, 602, 5001, 4, null);"), path));
    const QStringList acrescentadas = zeltdb::upgradeDatabase(path, schema).columns;
    EXPECT_TRUE(acrescentadas.contains(QStringLiteral("OFI_PECA_OS.NRO_LANCAMENTO"))) << acrescentadas.join(u',').toStdString();
    EXPECT_FALSE(acrescentadas.contains(QStringLiteral("OFI_PECA_OS.NRO_SOLICITACAO")));

    // Line 501/2 had its request (3) and no entry number: its ORDEM.
    const QStringList esperadas = {"501/1: 0.1", "501/2: 3.2", "501/3: 0.3", "502/1: 0.1"};
    EXPECT_EQ(ChavesDasLinhas(path), esperadas);
    EXPECT_TRUE(zeltdb::upgradeDatabase(path, schema).columns.isEmpty());
    EXPECT_EQ(ChavesDasLinhas(path), esperadas);
}

// A line that kept its entry number but not its request is given request 0:
// the key it keeps is held before any line is numbered by its ORDEM, so the
// fill never hands that key to another line and refuses the start for a
// collision of its own making. Work order 501: ORDEM 5 has no numbers, ORDEM 7
// and 8 both came with entry 5 and no request; 7 keeps 5, ORDEM 5 and then 8
// take the next free numbers of request 0 (6, then 7).
TEST(DatabaseFile, PartLinesAreGivenOnlyKeysNoLineHolds)
{
    testsupport::TempDir dir;
    const QString schema = testsupport::SourceDir() + QStringLiteral("/db/schema");
    QString path;
    ASSERT_NO_FATAL_FAILURE(ArquivoComLinhasAntigas(dir, QStringLiteral(
            "drop table OFI_PECA_OS; create table OFI_PECA_OS (EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, "
            "NRO_OS INTEGER NOT NULL, ORDEM INTEGER NOT NULL, CONTATO INTEGER, ITEM_ESTOQUE INTEGER, QUANTIDADE "
            "NUMERIC(15,4), NRO_SOLICITACAO INTEGER, NRO_LANCAMENTO INTEGER, PRIMARY KEY (EMPRESA, REVENDA, NRO_OS, "
            "ORDEM)); insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, "
            "NRO_SOLICITACAO, NRO_LANCAMENTO) values (1, 1, 501, 5, 601, 5001, 1, null, null), "
            "(1, 1, 501, 7, 601, 5002, 1, null, 5), (1, 1, 501, 8, 601, 5003, 1, null, 5), "
            "(1, 1, 502, 1, 602, 5001, 1, 0, 1), (1, 1, 502, 2, 602, 5002, 1, null, 1);"), path));
    ASSERT_NO_THROW(zeltdb::upgradeDatabase(path, schema));
    // 502/2 came with entry 1, which 502/1 holds whole: the next free one, 2.
    EXPECT_EQ(ChavesDasLinhas(path), (QStringList{"501/5: 0.6", "501/7: 0.5", "501/8: 0.7", "502/1: 0.1", "502/2: 0.2"}));
}

namespace {

// Every table, "TABLE.COLUMN" and "index NAME" of a database file, upper case.
QStringList Estrutura(const QString& path)
{
    server::SqlConnection c;
    c.open(path);
    QStringList nomes;
    const server::QueryResult objetos = c.query(QStringLiteral(
        "select type, upper(name) from sqlite_master where type in ('table', 'index') and sql is not null order by 2"));
    for (const QVariantList& o : objetos.rows) {
        const QString nome = o[1].toString();
        if (o[0].toString() == u"index") {
            nomes << QStringLiteral("index ") + nome;
            continue;
        }
        nomes << nome;
        for (const QVariantList& col : c.query(QStringLiteral("select upper(name) from pragma_table_info('%1')").arg(nome)).rows)
            nomes << nome + u'.' + col[0].toString();
    }
    nomes.sort();
    return nomes;
}

QString Esquema() { return testsupport::SourceDir() + QStringLiteral("/db/schema"); }

void EscreveArquivo(const QString& path, const QByteArray& texto)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

}  // namespace

// A file of the system that lacks some of the schema: one holding only three of its tables,
// and one of an earlier version (a table, a column and an index it did not have yet). Each gets
// every table, column and index the schema makes, keeps its rows, and is then current.
TEST(DatabaseFile, AFileOfTheSystemGetsEverythingTheSchemaGainedSince)
{
    testsupport::TempDir dir;
    const QString novo = dir.file(QStringLiteral("novo.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(novo, Esquema()));
    const QStringList completo = Estrutura(novo);
    const QStringList mantidas = {QStringLiteral("GER_USUARIO"), QStringLiteral("MCC_REGRA"), QStringLiteral("GER_EMPRESA")};
    struct Caso {
        const char* nome;
        std::function<void(server::SqlConnection&)> tira;
        QStringList tabelas, colunas;  // what the upgrade adds (no table named: all but the three kept)
    };
    const Caso casos[] = {
        {"three tables of the system",
         [&](server::SqlConnection& c) {
             for (const QVariantList& t : c.query(QStringLiteral("select name from sqlite_master where type = 'table'")).rows)
                 if (!mantidas.contains(t[0].toString()))
                     c.exec(QStringLiteral("drop table ") + t[0].toString());
         },
         {}, {}},
        {"an earlier version",
         [](server::SqlConnection& c) {
             c.exec(QStringLiteral("drop table MCC_REGRA_DSR"));
             c.exec(QStringLiteral("alter table MCC_RESUMO_PERIODO drop column TOTAL_BOQUETA"));
             c.exec(QStringLiteral("drop index FAT_PARAMETRO_PK"));
         },
         {QStringLiteral("MCC_REGRA_DSR")}, {QStringLiteral("MCC_RESUMO_PERIODO.TOTAL_BOQUETA")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString path = dir.file(QString::fromLatin1(caso.nome) + QStringLiteral(".db"));
        ASSERT_TRUE(QFile::copy(novo, path));
        {
            server::SqlConnection c;
            c.open(path);
            caso.tira(c);
            c.exec(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN) values (7, 'ANA')"));
        }
        ASSERT_NE(Estrutura(path), completo);

        const zeltdb::SchemaUpgrade u = zeltdb::upgradeDatabase(path, Esquema());
        EXPECT_FALSE(u.current);
        EXPECT_FALSE(u.hadNoTable);
        QStringList tabelas = u.tables, esperadas = caso.tabelas;
        if (esperadas.isEmpty()) {
            // Every table of the fresh file but the three kept.
            for (const QString& n : completo)
                if (!n.contains(u'.') && !n.startsWith(QLatin1String("index ")) && !mantidas.contains(n))
                    esperadas << n;
        }
        tabelas.sort();
        esperadas.sort();
        EXPECT_EQ(tabelas, esperadas);
        EXPECT_EQ(u.columns, caso.colunas);
        EXPECT_EQ(Estrutura(path), completo);
        server::SqlConnection c;
        c.open(path);
        EXPECT_EQ(c.query(QStringLiteral("select LOGIN from GER_USUARIO where USUARIO = 7")).rows.value(0).value(0).toString(),
                  QStringLiteral("ANA"));
        EXPECT_TRUE(zeltdb::upgradeDatabase(path, Esquema()).current);
    }
}

// An upgrade that cannot be done whole is not done at all: the new unique index finds repeated
// rows, so the table and the column the schema gained are not added either, and the refusal
// names what the file lacks. A data upgrade file that removes the repeated rows lets it through,
// run after the new column and before the index.
TEST(DatabaseFile, AnUpgradeIsWholeOrRefusedAndADataStepRunsBeforeTheIndexes)
{
    testsupport::TempDir dir;
    EscreveArquivo(dir.file(QStringLiteral("antes/01_a.sql")), "create table A (X integer, N varchar(10));");
    const QByteArray depois = "create table A (X integer, N varchar(10)); alter table A add column W integer default 0;\n"
                              "create table B (Y integer);\ncreate unique index A_X on A (X);";
    EscreveArquivo(dir.file(QStringLiteral("sem-passo/01_a.sql")), depois);
    EscreveArquivo(dir.file(QStringLiteral("com-passo/01_a.sql")), depois);
    EscreveArquivo(dir.file(QStringLiteral("com-passo/upgrade/01_repetidos.sql")),
                   "delete from A where rowid not in (select min(rowid) from A group by X);");
    const QString antes = dir.file(QStringLiteral("antes.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(antes, dir.file(QStringLiteral("antes"))));
    {
        server::SqlConnection c;
        c.open(antes);
        c.exec(QStringLiteral("insert into A (X, N) values (1, 'ANA'), (1, 'ANA'), (2, 'BIA')"));
    }
    const QStringList estruturaAntes = Estrutura(antes);

    const QString recusado = dir.file(QStringLiteral("recusado.db"));
    ASSERT_TRUE(QFile::copy(antes, recusado));
    try {
        zeltdb::upgradeDatabase(recusado, dir.file(QStringLiteral("sem-passo")));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("não pôde ser atualizado para o esquema deste servidor e ficou como estava: "
                                                      "o índice A_X da tabela A não pôde ser criado")))
            << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Faltam-lhe as tabelas B; as colunas A.W; os índices A_X.")))
            << e.Message.toStdString();
    }
    EXPECT_EQ(Estrutura(recusado), estruturaAntes);

    const QString atualizado = dir.file(QStringLiteral("atualizado.db"));
    ASSERT_TRUE(QFile::copy(antes, atualizado));
    const zeltdb::SchemaUpgrade u = zeltdb::upgradeDatabase(atualizado, dir.file(QStringLiteral("com-passo")));
    EXPECT_EQ(u.tables, QStringList{QStringLiteral("B")});
    EXPECT_EQ(u.columns, QStringList{QStringLiteral("A.W")});
    EXPECT_EQ(u.dataSteps, QStringList{QStringLiteral("01_repetidos.sql")});
    EXPECT_EQ(u.indexes, QStringList{QStringLiteral("A_X")});
    server::SqlConnection c;
    c.open(atualizado);
    const server::QueryResult r = c.query(QStringLiteral("select X, N, W from A order by X"));
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0], (QVariantList{1, QStringLiteral("ANA"), 0}));
    EXPECT_EQ(r.rows[1], (QVariantList{2, QStringLiteral("BIA"), 0}));
}

// A table of the file that lacks rules of the schema's (a required column, a unique key) is made
// again with them, keeping its rows, a column, an index and a trigger of its own; it then refuses
// what a new file refuses. Rows that do not fit the rules refuse the upgrade, named, and the file
// is left as it was.
TEST(DatabaseFile, ATableWithoutTheSchemasRulesGetsThemOrIsRefused)
{
    testsupport::TempDir dir;
    EscreveArquivo(dir.file(QStringLiteral("antes/01_a.sql")), "create table A (X integer, N varchar(10), primary key (X));");
    EscreveArquivo(dir.file(QStringLiteral("depois/01_a.sql")),
                   "create table A (X integer, N varchar(10) not null, primary key (X), unique (N));");
    const auto arquivo = [&](const char* nome, const char* linhas) {
        const QString path = dir.file(QString::fromLatin1(nome));
        EXPECT_TRUE(zeltdb::createDatabaseIfMissing(path, dir.file(QStringLiteral("antes"))));
        server::SqlConnection c;
        c.open(path);
        c.executeScript(QStringLiteral("alter table A add column PROPRIA integer default 7; create index A_PROPRIA on A (PROPRIA); "
                                       "create table CONTA (N integer); insert into CONTA values (0); "
                                       "create trigger A_CONTA after insert on A begin update CONTA set N = N + 1; end; "
                                       "insert into A (X, N) values ") +
                        QString::fromLatin1(linhas));
        return path;
    };
    const QString bom = arquivo("bom.db", "(1, 'ANA'), (2, 'BIA')");
    const zeltdb::SchemaUpgrade u = zeltdb::upgradeDatabase(bom, dir.file(QStringLiteral("depois")));
    EXPECT_EQ(u.rules, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(zeltdb::upgradeDatabase(bom, dir.file(QStringLiteral("depois"))).current);
    {
        server::SqlConnection c;
        c.open(bom);
        EXPECT_EQ(c.query(QStringLiteral("select count(*) from sqlite_master where name in ('A_PROPRIA', 'A_CONTA')")).rows[0][0].toInt(), 2);
        struct Caso {
            const char* linha;
            bool aceita;
        } casos[] = {{"(3, 'CAIO')", true}, {"(4, null)", false}, {"(5, 'ANA')", false}, {"(1, 'DORA')", false}};
        for (const Caso& k : casos) {
            bool aceita = true;
            try {
                c.exec(QStringLiteral("insert into A (X, N) values ") + QString::fromLatin1(k.linha));
            } catch (const EDatabaseError&) {
                aceita = false;
            }
            EXPECT_EQ(aceita, k.aceita) << k.linha;
        }
        const server::QueryResult r = c.query(QStringLiteral("select X, N, PROPRIA from A order by X"));
        ASSERT_EQ(r.rows.size(), 3);
        EXPECT_EQ(r.rows[0], (QVariantList{1, QStringLiteral("ANA"), 7}));
        EXPECT_EQ(r.rows[2], (QVariantList{3, QStringLiteral("CAIO"), 7}));
        // The trigger counted the three rows inserted before the upgrade and the one after it.
        EXPECT_EQ(c.query(QStringLiteral("select N from CONTA")).rows[0][0].toInt(), 3);
    }

    struct Recusa {
        const char* nome;
        const char* linhas;
        const char* motivo;
    } recusas[] = {
        {"sem-nome.db", "(1, 'ANA'), (2, null), (3, null)", "sem N as linhas (X): (2), (3)"},
        {"repetido.db", "(1, 'ANA'), (2, 'BIA'), (3, 'ANA')", "repetem a chave (N) as linhas com ('ANA') em 2 linhas"},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.nome);
        const QString path = arquivo(r.nome, r.linhas);
        const QByteArray antes = testsupport::readFile(path);
        try {
            zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("depois")));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("ficou como estava: as linhas da tabela A não cabem nas regras do esquema: ") +
                                           QString::fromUtf8(r.motivo)))
                << e.Message.toStdString();
            EXPECT_TRUE(e.Message.contains(QStringLiteral("Faltam-lhe as regras das tabelas A ("))) << e.Message.toStdString();
        }
        EXPECT_EQ(testsupport::readFile(path), antes);
    }
}

// A file stamped with the schema is current: left without being compared (and unwritten) until
// the schema gains something or the file's own tables change; a demo database is made current.
TEST(DatabaseFile, AStampedFileIsCurrentUntilTheSchemaOrItsTablesChange)
{
    testsupport::TempDir dir;
    EscreveArquivo(dir.file(QStringLiteral("esquema/01_a.sql")), "create table A (X integer);");
    const QString path = dir.file(QStringLiteral("zelt.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, dir.file(QStringLiteral("esquema"))));
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_TRUE(zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("esquema"))).current);
    EXPECT_EQ(testsupport::readFile(path), bytes);

    EscreveArquivo(dir.file(QStringLiteral("esquema/02_b.sql")), "create table B (Y integer);");
    zeltdb::SchemaUpgrade u = zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("esquema")));
    EXPECT_FALSE(u.current);
    EXPECT_EQ(u.tables, QStringList{QStringLiteral("B")});
    EXPECT_TRUE(zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("esquema"))).current);

    {
        server::SqlConnection c;
        c.open(path);
        c.exec(QStringLiteral("drop table B"));
    }
    u = zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("esquema")));
    EXPECT_FALSE(u.current);
    EXPECT_EQ(u.tables, QStringList{QStringLiteral("B")});

    const QString demo = dir.file(QStringLiteral("demo.db"));
    zeltdb::DemoOptions o;
    o.documents = 20;
    zeltdb::createDemoDatabase(demo, o, Esquema());
    EXPECT_TRUE(zeltdb::upgradeDatabase(demo, Esquema()).current);
}

// A key the schema gains is named with its columns in the schema's order, in
// the list of what the file lacks and in the refusal of rows that repeat it;
// rows without a required column are named by the primary key in its order.
TEST(DatabaseFile, ARefusalNamesAKeysColumnsInTheSchemasOrder)
{
    testsupport::TempDir dir;
    EscreveArquivo(dir.file(QStringLiteral("antes/01_b.sql")),
                   "create table B (A integer, Z integer, NOME varchar(10), COD integer, primary key (Z, A));");
    EscreveArquivo(dir.file(QStringLiteral("depois/01_b.sql")),
                   "create table B (A integer, Z integer, NOME varchar(10) not null, COD integer, primary key (Z, A), "
                   "unique (NOME, COD));");
    const QString path = dir.file(QStringLiteral("b.db"));
    ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, dir.file(QStringLiteral("antes"))));
    {
        server::SqlConnection c;
        c.open(path);
        c.exec(QStringLiteral("insert into B (A, Z, NOME, COD) values (1, 9, 'ANA', 1), (2, 8, 'ANA', 1), (3, 7, null, 2)"));
    }
    try {
        zeltdb::upgradeDatabase(path, dir.file(QStringLiteral("depois")));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        for (const char* parte : {"Faltam-lhe as regras das tabelas B (NOME obrigatória; a chave (NOME, COD))",
                                  "sem NOME as linhas (Z, A): (7, 3)",
                                  "repetem a chave (NOME, COD) as linhas com ('ANA', 1) em 2 linhas"})
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(parte))) << parte << " in " << e.Message.toStdString();
    }
}

// A new database file that cannot be made where it is asked for is refused in
// the words of the other files that cannot be written, never in the engine's.
// The place is taken by a folder of the same name (a folder the process may
// not write would do, but a test run as root writes every folder).
TEST(DatabaseFile, ANewFileThatCannotBeMadeIsRefusedInTheReadOnlyWords)
{
    testsupport::TempDir dir;
    const QString novo = dir.file(QStringLiteral("novo.db"));
    ASSERT_TRUE(QDir().mkpath(novo + QStringLiteral(".novo")));
    const QString demo = dir.file(QStringLiteral("demo.db"));
    ASSERT_TRUE(QDir().mkpath(demo));
    const auto somenteLeitura = [](const QString& path) {
        return QStringLiteral("O banco de dados [%1] não pode ser gravado: o arquivo ou a sua pasta é somente leitura. "
                              "Libere a gravação ou informe outro arquivo.")
            .arg(QDir::toNativeSeparators(path));
    };
    struct Caso {
        const char* nome;
        std::function<void()> cria;
        QString esperado;
    } casos[] = {
        {"from the schema", [&] { zeltdb::createDatabaseIfMissing(novo, Esquema()); }, somenteLeitura(novo)},
        {"with demo data",
         [&] {
             zeltdb::DemoOptions o;
             o.documents = 1;
             zeltdb::createDemoDatabase(demo, o, Esquema());
         },
         somenteLeitura(demo)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.cria();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message, c.esperado);
            EXPECT_FALSE(e.Message.contains(QStringLiteral("unable"))) << e.Message.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(novo));
}
