// The audit log the stand-in's sessions write: every insert, change and
// delete of a logged table becomes an entry with the session's station,
// operating-system user, program and system user, the row's keys by type and
// the changed columns as texts; a statement that changes nothing, a table
// that is not logged and a connection without a session write nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/Schema.h"
#include "server/core/OracleSqlSession.h"
#include "tests/support/TestSupport.h"

namespace {

class LogSistema : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &db), SQLITE_OK);
        zeltdb::applySchema(db);
        sqlite3_close(db);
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
    QString arquivo = dir.file(QStringLiteral("log.db"));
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
