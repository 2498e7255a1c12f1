// The record of the payroll web integration in a database file made by an
// earlier version: one keyed by the identification text gets the company,
// dealership and period keys from its integrations, its attempts read as
// unknown (they were recorded before the payroll answered), and one made
// before the record existed gets the day it begins; a new file has none.
#include "db/Schema.h"
#include "platform/data/Exceptions.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString Esquema() { return testsupport::SourceDir() + QStringLiteral("/db/schema"); }

QStringList Linhas(const QString& path, const QString& sql)
{
    server::SqlConnection c;
    c.open(path);
    QStringList out;
    for (const QVariantList& row : c.query(sql).rows) {
        QStringList campos;
        for (const QVariant& v : row)
            campos << (v.isNull() ? QStringLiteral("null") : v.toString());
        out << campos.join(u'|');
    }
    return out;
}

const QString kSemRegistro = QStringLiteral(
    "drop table MCC_INTEGRACAO_FOLHA; drop table MCC_INTEGRACAO_FOLHA_FORMULA; drop table MCC_INTEGRACAO_FOLHA_MOVIMENTO; "
    "drop table MCC_INTEGRACAO_FOLHA_INICIO; drop table MCC_INTEGRACAO_FOLHA_PAGAS;");

// Two payments of March: dealership 1.1's scheme 901 and 1.2's 902, the
// first dated a day ahead of the clock (a processing date ahead of it).
const QString kPagamentos = QStringLiteral(
    "INSERT INTO MCC_COMISSAO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, DTA_PAGAMENTO) VALUES "
    "(202503, 1, 1, 901, 'UM', julianday('now', 'localtime') - 2415018.5 + 1), (202503, 1, 2, 902, 'DOIS', 46000);");

// The payments a file held when its record began are what its first
// integrations ask about, whatever their dates: a file upgraded from before
// the record keeps them all; one whose record began before they were kept
// gets those of the periods its dealerships never integrated; a new file none.
TEST(RegistroFolhaUpgrade, ThePaymentsHeldWhenTheRecordBeganAreKept)
{
    testsupport::TempDir dir;
    const struct Caso {
        const char* nome;
        QString antes;
        QStringList pagas;
    } casos[] = {
        {"a new file", QString(), {}},
        {"before the record", kSemRegistro,
         {QStringLiteral("202503|1|1|901"), QStringLiteral("202503|1|2|902")}},
        {"a record begun before its payments were kept",
         QStringLiteral("DROP TABLE MCC_INTEGRACAO_FOLHA_PAGAS; INSERT INTO MCC_INTEGRACAO_FOLHA_INICIO (DTA_INICIO) VALUES "
                        "(46100); INSERT INTO MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, IDENTIFICACAO, "
                        "OPERACAO, SITUACAO) VALUES (1, 2, 202503, 1, '12202503', 'I', 'A');"),
         {QStringLiteral("202503|1|1|901")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString path = dir.file(QStringLiteral("pagas ") + QString::fromLatin1(c.nome) + QStringLiteral(".db"));
        ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, Esquema()));
        {
            server::SqlConnection conexao;
            conexao.open(path);
            conexao.executeScript(kPagamentos + c.antes);
        }
        if (!c.antes.isEmpty()) {
            ASSERT_FALSE(zeltdb::upgradeDatabase(path, Esquema()).current);
        }
        EXPECT_EQ(Linhas(path, QStringLiteral("select COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO from "
                                              "MCC_INTEGRACAO_FOLHA_PAGAS order by COD_COMISSAO")),
                  c.pagas);
        EXPECT_TRUE(zeltdb::upgradeDatabase(path, Esquema()).current);
    }
}

TEST(RegistroFolhaUpgrade, AnEarlierRecordGetsItsKeysAndAFileBeforeItGetsItsStart)
{
    testsupport::TempDir dir;
    const struct Caso {
        const char* nome;
        QString antes;  // what the earlier version had, over a file of today's schema
        int inicio;           // rows of MCC_INTEGRACAO_FOLHA_INICIO after the upgrade
        bool registroAntigo;  // it held a record keyed by identification
    } casos[] = {
        {"a new file", QString(), 0, false},
        {"before the record", kSemRegistro, 1, false},
        {"a record keyed by identification",
         kSemRegistro + QStringLiteral(
             "CREATE TABLE MCC_INTEGRACAO_FOLHA (IDENTIFICACAO VARCHAR(40) NOT NULL, SEQUENCIA INTEGER NOT NULL, "
             "COD_PERIODO INTEGER NOT NULL, EMPRESA INTEGER NOT NULL, REVENDA INTEGER NOT NULL, DTA_INTEGRACAO DATE, "
             "USUARIO INTEGER, LOGIN_USUARIO VARCHAR(60), PRIMARY KEY (IDENTIFICACAO, SEQUENCIA));"
             "CREATE TABLE MCC_INTEGRACAO_FOLHA_FORMULA (IDENTIFICACAO VARCHAR(40) NOT NULL, SEQUENCIA INTEGER NOT NULL, "
             "COD_COMISSAO INTEGER NOT NULL, DES_COMISSAO VARCHAR(200), PRIMARY KEY (IDENTIFICACAO, SEQUENCIA, "
             "COD_COMISSAO));"
             "CREATE TABLE MCC_INTEGRACAO_FOLHA_MOVIMENTO (IDENTIFICACAO VARCHAR(40) NOT NULL, SEQUENCIA INTEGER NOT NULL, "
             "ITEM INTEGER NOT NULL, COD_COMISSAO INTEGER NOT NULL, VENDEDOR INTEGER, CPF VARCHAR(11), VERBA "
             "VARCHAR(10), VALOR NUMERIC(15,2), PRIMARY KEY (IDENTIFICACAO, SEQUENCIA, ITEM));"
             // Company 1, dealership 11 and company 11, dealership 1 write the same identification.
             "INSERT INTO MCC_INTEGRACAO_FOLHA (IDENTIFICACAO, SEQUENCIA, COD_PERIODO, EMPRESA, REVENDA) VALUES "
             "('11115', 1, 15, 1, 11), ('11115', 2, 15, 11, 1), ('2315', 1, 15, 2, 3);"
             "INSERT INTO MCC_INTEGRACAO_FOLHA_FORMULA (IDENTIFICACAO, SEQUENCIA, COD_COMISSAO, DES_COMISSAO) VALUES "
             "('11115', 1, 901, 'UM'), ('11115', 2, 902, 'DOIS'), ('9915', 1, 909, 'SEM INTEGRACAO');"
             "INSERT INTO MCC_INTEGRACAO_FOLHA_MOVIMENTO (IDENTIFICACAO, SEQUENCIA, ITEM, COD_COMISSAO, VENDEDOR, CPF, "
             "VERBA, VALOR) VALUES ('11115', 1, 1, 901, 5, '12345678901', '12', 10.5), ('11115', 2, 1, 902, 6, "
             "'98765432100', '12', 7);"),
         0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString path = dir.file(QString::fromLatin1(c.nome) + QStringLiteral(".db"));
        ASSERT_TRUE(zeltdb::createDatabaseIfMissing(path, Esquema()));
        if (c.antes.isEmpty()) {
            EXPECT_TRUE(Linhas(path, QStringLiteral("select * from MCC_INTEGRACAO_FOLHA_INICIO")).isEmpty());
            continue;
        }
        {
            server::SqlConnection conexao;
            conexao.open(path);
            conexao.executeScript(c.antes);
        }
        ASSERT_NO_THROW(zeltdb::upgradeDatabase(path, Esquema()));
        EXPECT_EQ(Linhas(path, QStringLiteral("select count(*) from MCC_INTEGRACAO_FOLHA_INICIO")),
                  QStringList{QString::number(c.inicio)});
        if (!c.registroAntigo)
            continue;
        // Each attempt keeps its own company, dealership and period; its
        // answer is unknown; one that sent nothing withdrew the import; a
        // scheme of no integration is dropped.
        EXPECT_EQ(Linhas(path, QStringLiteral("select EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, IDENTIFICACAO, SITUACAO, "
                                              "OPERACAO from MCC_INTEGRACAO_FOLHA order by EMPRESA, REVENDA, SEQUENCIA")),
                  (QStringList{QStringLiteral("1|11|15|1|11115|D|I"), QStringLiteral("2|3|15|1|2315|D|E"),
                               QStringLiteral("11|1|15|2|11115|D|I")}));
        EXPECT_EQ(Linhas(path, QStringLiteral("select EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, COD_COMISSAO from "
                                              "MCC_INTEGRACAO_FOLHA_FORMULA order by COD_COMISSAO")),
                  (QStringList{QStringLiteral("1|11|15|1|901"), QStringLiteral("11|1|15|2|902")}));
        EXPECT_EQ(Linhas(path, QStringLiteral("select EMPRESA, REVENDA, SEQUENCIA, ITEM, CPF, VALOR from "
                                              "MCC_INTEGRACAO_FOLHA_MOVIMENTO order by EMPRESA")),
                  (QStringList{QStringLiteral("1|11|1|1|12345678901|10.5"), QStringLiteral("11|1|2|1|98765432100|7")}));
        // Keyed by company, dealership, period and sequence from now on.
        server::SqlConnection conexao;
        conexao.open(path);
        EXPECT_NO_THROW(conexao.exec(QStringLiteral(
            "insert into MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, SEQUENCIA, IDENTIFICACAO) values (2, 3, 15, "
            "2, '2315')")));
        EXPECT_THROW(conexao.exec(QStringLiteral("insert into MCC_INTEGRACAO_FOLHA (EMPRESA, REVENDA, COD_PERIODO, "
                                                 "SEQUENCIA, IDENTIFICACAO) values (2, 3, 15, 2, 'X')")),
                     EDatabaseError);
        EXPECT_TRUE(zeltdb::upgradeDatabase(path, Esquema()).current);
    }
}

}  // namespace
