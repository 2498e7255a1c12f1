// The audit log the stand-in's sessions write: every insert, change and
// delete of a logged table becomes an entry with the session's station,
// operating-system user, program and system user, the row's keys by type and
// the changed columns as texts; a statement that changes nothing, a table
// that is not logged and a connection without a session write nothing.
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/Schema.h"
#include "server/core/OracleSqlSession.h"
#include "tests/support/TestSupport.h"

namespace {

class LogSistema : public ::testing::Test {
protected:
    // The schema is made once and copied for each database.
    static void SetUpTestSuite()
    {
        modeloDir = std::make_unique<testsupport::TempDir>();
        modelo = modeloDir->file(QStringLiteral("modelo.db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(modelo.toUtf8().constData(), &db), SQLITE_OK);
        zeltdb::applySchema(db);
        sqlite3_close(db);
    }
    static void TearDownTestSuite() { modeloDir.reset(); }

    void SetUp() override
    {
        arquivo = dir.file(QStringLiteral("log%1.db").arg(++arquivos));
        ASSERT_TRUE(QFile::copy(modelo, arquivo));
        sessao = std::make_unique<server::OracleSqlSession>(arquivo);
        sessao->setContext([](const QString& nome) -> QVariant {
            if (nome == u"TERMINAL")
                return QStringLiteral("ESTACAO-09");
            if (nome == u"OS_USER")
                return QStringLiteral("joana");
            if (nome == u"MODULE")
                return QStringLiteral("comissoes");
            if (nome == u"CLIENT_IDENTIFIER")
                return qint64(7);
            return {};
        });
    }
    // Schema and rows put in past the session, as the database's own.
    void direto(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &db), SQLITE_OK);
        char* erro = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
        sqlite3_free(erro);
        sqlite3_close(db);
    }
    int gatilhosDaSessao()
    {
        auto& oracle = static_cast<server::OracleSqlSession&>(*sessao);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(oracle.connection().handle(), "select count(*) from temp.sqlite_master where type = 'trigger'", -1, &st,
                           nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }
    QStringList linhas(const QString& sql)
    {
        QStringList out;
        for (const QVariantList& r : sessao->query(sql).rows) {
            QStringList valores;
            for (const QVariant& v : r)
                valores << (v.isNull() ? QStringLiteral("null") : v.toString());
            out << valores.join(u'|');
        }
        return out;
    }

    testsupport::TempDir dir;
    static inline std::unique_ptr<testsupport::TempDir> modeloDir;
    static inline QString modelo;
    int arquivos = 0;
    QString arquivo;
    std::unique_ptr<server::OracleSqlSession> sessao;
};

TEST_F(LogSistema, InsertsChangesAndDeletesAreLoggedWithTheSession)
{
    sessao->execute(QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, PERMISSAO) "
                                   "values (1, 2, 30, 'VENDAS', 'N')"));
    sessao->execute(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'VENDAS NOVOS' where COD_COMISSAO = 30"));
    sessao->execute(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'VENDAS NOVOS' where COD_COMISSAO = 30"));
    sessao->execute(QStringLiteral("insert into MCC_REGRA_PECA (COD_REGRA, PER_COMISSAO) values (5, 1.5)"));
    sessao->execute(QStringLiteral("delete from MCC_REGRA_PECA where COD_REGRA = 5"));
    sessao->execute(QStringLiteral("insert into MCC_TIPO (TIPO_FORMULA, DESCRICAO) values (9, 'OUTROS')"));

    EXPECT_EQ(linhas(QStringLiteral("select LOG_NUM, TABELA, TIPO, COMPUTADOR, USUARIO, PROGRAMA, USUARIO_TARVEK "
                                    "from GER_LOG_SISTEMA order by LOG_NUM")),
              (QStringList{"1|MCC_COMISSAO|I|ESTACAO-09|joana|comissoes|7", "2|MCC_COMISSAO|A|ESTACAO-09|joana|comissoes|7",
                           "3|MCC_REGRA_PECA|I|ESTACAO-09|joana|comissoes|7", "4|MCC_REGRA_PECA|E|ESTACAO-09|joana|comissoes|7"}));
    EXPECT_EQ(linhas(QStringLiteral("select LOG_NUM, CAMPO, VALOR from GER_LOG_CHAVE_NUMBER order by LOG_NUM, CAMPO")),
              (QStringList{"1|COD_COMISSAO|30", "1|EMPRESA|1", "1|REVENDA|2", "2|COD_COMISSAO|30", "2|EMPRESA|1",
                           "2|REVENDA|2", "3|COD_REGRA|5", "4|COD_REGRA|5"}));
    EXPECT_EQ(linhas(QStringLiteral("select LOG_NUM, CAMPO, VAL_ANTERIOR, VAL_POSTERIOR from GER_LOG_SISTEMA_CLOB "
                                    "order by LOG_NUM, CAMPO")),
              (QStringList{"1|COD_COMISSAO|null|30", "1|DES_COMISSAO|null|VENDAS", "1|EMPRESA|null|1", "1|PERMISSAO|null|N",
                           "1|REVENDA|null|2", "2|DES_COMISSAO|VENDAS|VENDAS NOVOS", "3|COD_REGRA|null|5",
                           "3|PER_COMISSAO|null|1,5", "4|COD_REGRA|5|null", "4|PER_COMISSAO|1,5|null"}));
}

// The session makes its triggers just before its first statement that
// changes a logged table, however the statement reaches it: SQLite compiles
// the database's own triggers and the foreign keys' actions into the
// statement, and these count as its writes.
TEST_F(LogSistema, AChangeReachingALoggedTableIndirectlyIsLoggedAsTheFirstStatement)
{
    const struct {
        const char* primeiro;
        const char* log;
    } casos[] = {
        {"delete from GRUPO_DSR where ID = 1", "MCC_REGRA_DSR|E|8"},  // the foreign key's cascade
        {"insert into PEDIDO_DSR values (9)", "MCC_REGRA_DSR|I|9"},   // the table's trigger
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.primeiro);
        SetUp();  // a database and a session of its own
        direto("create table GRUPO_DSR (ID integer primary key);"
               "alter table MCC_REGRA_DSR add column GRUPO integer references GRUPO_DSR (ID) on delete cascade;"
               "insert into GRUPO_DSR values (1); insert into MCC_REGRA_DSR (COD_REGRA, GRUPO) values (8, 1);"
               "create table PEDIDO_DSR (COD integer);"
               "create trigger PEDIDO_CRIA after insert on PEDIDO_DSR begin insert into MCC_REGRA_DSR (COD_REGRA) values (new.COD); "
               "end;");
        sessao->execute(QString::fromLatin1(caso.primeiro));
        EXPECT_EQ(linhas(QStringLiteral("select TABELA, TIPO, VALOR from GER_LOG_SISTEMA L join GER_LOG_CHAVE_NUMBER C on C.LOG_NUM = L.LOG_NUM")),
                  QStringList{QString::fromLatin1(caso.log)});
    }
}

// Reading, and changing only tables that are not logged (a session's start
// registers its row), compile no trigger: making them is most of what a
// session would cost at its start.
TEST_F(LogSistema, TriggersAreMadeOnlyForAChangeToALoggedTable)
{
    linhas(QStringLiteral("select count(*) from MCC_COMISSAO"));
    sessao->execute(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO) values (1, 7)"));
    EXPECT_EQ(gatilhosDaSessao(), 0);
    sessao->execute(QStringLiteral("update MCC_COMISSAO set DES_COMISSAO = 'X' where 1 = 0"));
    EXPECT_EQ(gatilhosDaSessao(), 18) << "an update of a logged table makes them even when it changes no row";
}

// Triggers made inside a transaction go with its rollback (or with a
// savepoint's, taken before them): the next change to a logged table makes
// them again and is logged.
TEST_F(LogSistema, TriggersTakenByARollbackAreMadeAgain)
{
    const QString insere = QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, PERMISSAO) "
                                          "values (1, 2, %1, 'VENDAS', 'N')");
    const struct {
        const char* nome;
        std::function<void(server::SqlSession&)> antes;   // opens the transaction and writes in it
        std::function<void(server::SqlSession&)> desfaz;  // takes the write back
    } casos[] = {
        {"a savepoint opened the transaction",
         [](server::SqlSession& s) {
             s.begin();
             s.savepoint(QStringLiteral("P"));
         },
         [](server::SqlSession& s) { s.rollback(); }},
        {"a table not logged was written first",
         [](server::SqlSession& s) {
             s.begin();
             s.execute(QStringLiteral("insert into MCC_TIPO (TIPO_FORMULA, DESCRICAO) values (9, 'OUTROS')"));
         },
         [](server::SqlSession& s) { s.rollback(); }},
        {"rolled back to a savepoint before the write",
         [](server::SqlSession& s) {
             s.begin();
             s.execute(QStringLiteral("insert into MCC_TIPO (TIPO_FORMULA, DESCRICAO) values (9, 'OUTROS')"));
             s.savepoint(QStringLiteral("P"));
         },
         [](server::SqlSession& s) { s.rollbackToSavepoint(QStringLiteral("P")); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();  // a database and a session of its own
        caso.antes(*sessao);
        sessao->execute(insere.arg(30));
        caso.desfaz(*sessao);
        sessao->execute(insere.arg(31));
        if (sessao->inTransaction())
            sessao->commit();
        EXPECT_EQ(linhas(QStringLiteral("select TABELA, TIPO, VALOR from GER_LOG_SISTEMA L join GER_LOG_CHAVE_NUMBER C "
                                        "on C.LOG_NUM = L.LOG_NUM where CAMPO = 'COD_COMISSAO'")),
                  QStringList{QStringLiteral("MCC_COMISSAO|I|31")});
    }
}

TEST_F(LogSistema, ARolledBackChangeLeavesNoEntry)
{
    sessao->begin();
    sessao->execute(QStringLiteral("insert into MCC_REGRA_DSR (COD_REGRA) values (8)"));
    sessao->rollback();
    EXPECT_TRUE(linhas(QStringLiteral("select LOG_NUM from GER_LOG_SISTEMA")).isEmpty());
}

// A client that could drop the session's triggers (or put its own beside
// them) would change logged tables unrecorded: its SQL may do neither, and
// the change after the refusal is logged all the same.
TEST_F(LogSistema, ClientSqlCanNeitherDropNorCreateTriggers)
{
    // The session builds its triggers before its first write.
    sessao->execute(QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, PERMISSAO) "
                                   "values (1, 2, 30, 'VEICULOS', 'N')"));
    for (const char* sql : {"drop trigger temp.LOG_I_MCC_COMISSAO", "drop trigger LOG_A_MCC_COMISSAO",
                            "create temp trigger SOMBRA after insert on main.MCC_COMISSAO begin delete from GER_LOG_SISTEMA; end",
                            "create trigger SOMBRA after insert on MCC_COMISSAO begin delete from GER_LOG_SISTEMA; end"}) {
        SCOPED_TRACE(sql);
        try {
            sessao->execute(QString::fromLatin1(sql));
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Comando SQL não permitido neste servidor: "))) << e.Message.toStdString();
        }
    }
    sessao->execute(QStringLiteral("insert into MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, PERMISSAO) "
                                   "values (1, 2, 31, 'PECAS', 'N')"));
    EXPECT_EQ(linhas(QStringLiteral("select TABELA, TIPO from GER_LOG_SISTEMA")), (QStringList{"MCC_COMISSAO|I", "MCC_COMISSAO|I"}));
}

}  // namespace
