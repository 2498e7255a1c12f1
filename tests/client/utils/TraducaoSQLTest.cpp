// The SQL dialect translator: price columns, SQL Server rewrite (joins, aggregates
// over sub-selects, concatenation, names) and the record picker's variant.
#include "client/utils/TraducaoSQL.h"

#include "ImprimeQString.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Runs of blanks shown as one, for cases whose exact blank count is of no account.
QString UmBranco(QString s)
{
    static const QRegularExpression brancos(QStringLiteral(" +"));
    return s.replace(brancos, QStringLiteral(" "));
}

const QString kSqlServer = QStringLiteral("SQLSERVER");

// The price look-up of PRECO_PUBLICO_ATUAL for the qualifier A and dealership 5.
const QString kPrecoA5 = QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join PEC_PARAMETRO PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = 5                       and PPZ.PRECO_PUBLICO_ATUAL = ZZY.TABELA)           where ZZY.EMPRESA      = A.EMPRESA             and ZZY.ITEM_ESTOQUE = A.ITEM_ESTOQUE),A.PRECO_PUBLICO_ATUAL) PRECO_PUBLICO_ATUAL");

struct Caso {
    const char* nome;
    const char* entrada;
    const char* esperado;
};

void ConfereTabela(const std::vector<Caso>& casos, const QString& banco, bool colapsa = false)
{
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString r = TraduzSQL(QString::fromUtf8(c.entrada), banco, 1);
        if (colapsa) EXPECT_EQ(UmBranco(r), UmBranco(QString::fromUtf8(c.esperado)));
        else EXPECT_EQ(r, QString::fromUtf8(c.esperado));
    }
}

}  // namespace

TEST(MontaPrecoTabela, QualifiedAndTableNameLookUps)
{
    EXPECT_EQ(MontaPrecoTabela(QStringLiteral("PRECO_PUBLICO_ATUAL"), QStringLiteral("A"), 5), kPrecoA5);
    const QString semQualificador = MontaPrecoTabela(QStringLiteral("PRECO_A_VISTA"), QString(), 12);
    EXPECT_TRUE(semQualificador.contains(QStringLiteral("and PPZ.REVENDA = 12 ")));
    EXPECT_TRUE(semQualificador.contains(QStringLiteral("= PEC_ITEM_ESTOQUE.ITEM_ESTOQUE),")));
    EXPECT_TRUE(semQualificador.endsWith(
        QStringLiteral("),PEC_ITEM_ESTOQUE.PRECO_A_VISTA) PRECO_A_VISTA")));
}

TEST(TrocaColunaPreco, QualifiedColumnKeepsItsName)
{
    const QString sql = QStringLiteral("select A.ITEM_ESTOQUE, A.PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE A");
    EXPECT_EQ(TrocaColunaPreco(sql, 5),
              QStringLiteral("select A.ITEM_ESTOQUE, ") + kPrecoA5 + QStringLiteral(" from PEC_ITEM_ESTOQUE A"));
    // The same through the translator, on Oracle and on SQL Server.
    EXPECT_EQ(TraduzSQL(sql, QStringLiteral("ORACLE"), 5), TrocaColunaPreco(sql, 5));
}

TEST(TrocaColunaPreco, WhenTheStatementIsLeftAlone)
{
    const std::vector<std::pair<QString, bool>> casos = {
        // no stock item table
        {QStringLiteral("select A.PRECO_PUBLICO_ATUAL from PEC_OUTRA A"), false},
        // ":" parameter markers without the force flag
        {QStringLiteral("select A.PRECO_A_VISTA from PEC_ITEM_ESTOQUE A where A.ITEM = :ITEM"), false},
        // the price table is already read
        {QStringLiteral("select A.PRECO_A_VISTA from PEC_ITEM_ESTOQUE A, PEC_TABELA_PRECO_ITEM PTP where 1=1"), false},
        // the alias after a parenthesis and the column inside max( stay
        {QStringLiteral("select (select max(PRECO_A_VISTA) from PEC_ITEM_ESTOQUE) PRECO_A_VISTA from DUAL"), false},
        // the table name in lower case is not recognised
        {QStringLiteral("select A.PRECO_A_VISTA from pec_item_estoque A"), false},
    };
    for (const auto& [sql, forca] : casos) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(TrocaColunaPreco(sql, 5, forca), sql);
    }
    // The force flag rewrites in spite of the marker.
    const QString comMarcador = QStringLiteral("select A.PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE A where A.ITEM = :ITEM");
    EXPECT_EQ(TrocaColunaPreco(comMarcador, 5, true),
              QStringLiteral("select ") + kPrecoA5 + QStringLiteral(" from PEC_ITEM_ESTOQUE A where A.ITEM = :ITEM"));
}

TEST(TrocaColunaPreco, AliasesUnqualifiedColumnsAndGrouping)
{
    const QString expr = MontaPrecoTabela(QStringLiteral("PRECO_GARANTIA"), QString(), 3);
    // An unqualified column with its own alias: the expression stands without alias.
    EXPECT_EQ(TrocaColunaPreco(QStringLiteral("select PRECO_GARANTIA GAR from PEC_ITEM_ESTOQUE"), 3),
              QStringLiteral("select") + expr.left(expr.size() - QStringLiteral("PRECO_GARANTIA").size()) +
                  QStringLiteral(" GAR from PEC_ITEM_ESTOQUE"));
    // The grouping is set aside and comes back unchanged; a comma keeps the column's name.
    EXPECT_EQ(TrocaColunaPreco(QStringLiteral("select PRECO_GARANTIA, count(*) from PEC_ITEM_ESTOQUE group by PRECO_GARANTIA"), 3),
              QStringLiteral("select") + expr + QStringLiteral(", count(*) from PEC_ITEM_ESTOQUE group by PRECO_GARANTIA"));
    // Two blanks before a price name become one; line breaks become blanks.
    const QString a = MontaPrecoTabela(QStringLiteral("PRECO_A_VISTA"), QStringLiteral("I"), 3);
    EXPECT_EQ(TrocaColunaPreco(QStringLiteral("select I.ITEM,\r\n I.PRECO_A_VISTA\r\nfrom PEC_ITEM_ESTOQUE I"), 3),
              QStringLiteral("select I.ITEM,  ") + a + QStringLiteral(" from PEC_ITEM_ESTOQUE I"));
}

TEST(TrocaColunaPreco, WarrantyPriceNeedsAComma)
{
    const QString g = MontaPrecoTabela(QStringLiteral("PRECO_GARANTIA"), QStringLiteral("A"), 2);
    // Followed by a comma, the qualified warranty price is rewritten and keeps its name.
    EXPECT_EQ(TrocaColunaPreco(QStringLiteral("select A.PRECO_GARANTIA, A.ITEM from PEC_ITEM_ESTOQUE A"), 2),
              QStringLiteral("select ") + g + QStringLiteral(", A.ITEM from PEC_ITEM_ESTOQUE A"));
    // Without a comma after it the warranty price is left alone.
    const QString semVirgula = QStringLiteral("select A.PRECO_GARANTIA from PEC_ITEM_ESTOQUE A");
    EXPECT_EQ(TrocaColunaPreco(semVirgula, 2), semVirgula);
}

TEST(TraduzSQL, DatabaseKinds)
{
    const QString sql = QStringLiteral("select A.NOME || A.CIDADE from CLIENTE A");
    EXPECT_EQ(TraduzSQL(sql, QStringLiteral("ORACLE"), 1), sql);
    EXPECT_EQ(TraduzSQL(sql, QStringLiteral("INTERBASE"), 1), sql);
    EXPECT_EQ(TraduzSQL(sql, QStringLiteral("MSSQL"), 1), sql);
    const QString esperado = QStringLiteral("select cast(A.NOME as varchar(1000))+cast(A.CIDADE as varchar(1000))from CLIENTE A");
    EXPECT_EQ(TraduzSQL(sql, QStringLiteral("sqlserver"), 1), esperado);
    EXPECT_EQ(TraduzSQL(sql, kSqlServer, 1), esperado);
}

TEST(TraduzSQL, SqlServerRewrites)
{
    ConfereTabela({
        {"concatenation with a literal",
         "select A.NOME || ' - ' || A.CIDADE from CLIENTE A",
         "select cast(A.NOME as varchar(1000))+' - '+cast(A.CIDADE as varchar(1000))from CLIENTE A"},
        {"current date", "select CURRENT_DATE from DUAL", "select CURRENT_TIMESTAMP from DUAL"},
        {"number type", "select cast(X as NUMBER(10)) from T", "select cast(X as NUMERIC(10)) from T"},
        {"number and date types", "select cast(X as number) N, cast(Y as date) D from T",
         "select cast(X as NUMERIC) N, cast(Y as DATETIME) D from T"},
        {"substr in parentheses", "select (SUBSTR(A.NOME,1,3)) from T A", "select (SUBSTRING(A.NOME,1,3)) from T A"},
        {"substr after a blank", "select SUBSTR(A.NOME,1,3) from T A", "select SUBSTRING( A.NOME,1,3) from T A"},
        {"aggregate spacing", "select sum (A.V), max (A.W),count (*) from T A",
         "select SUM(A.V), MAX(A.W),COUNT(*) from T A"},
        {"aggregate without sub-select", "select A.X, sum(A.VALOR) from FAT_NOTA A group by A.X",
         "select A.X, SUM(A.VALOR) from FAT_NOTA A group by A.X"},
        {"hidden MAX call stays untranslated",
         "select A.VALOR_MAXIMO, max((select B.X from FAT_ITEM B where B.Y = A.Y)) from FAT_NOTA A",
         "select A.VALOR_MAXIMO, max((select B.X from FAT_ITEM B where B.Y = A.Y)) from FAT_NOTA A"},
        {"line feeds become blanks", "select A.X\nfrom T A", "select A.X from T A"},
    }, kSqlServer);
}

TEST(TraduzSQL, JoinConditions)
{
    ConfereTabela({
        {"parenthesised condition followed by another ON",
         "select * from A inner join B on (A.X = B.X) inner join C on C.Y = B.Y where A.Y = 1",
         "select * from A inner join B on(A.X = B.X) inner join C on (C.Y = B.Y) where A.Y = 1"},
        {"condition before WHERE", "select * from A inner join B on A.X = B.X where A.Y = 1",
         "select * from A inner join B on (A.X = B.X) where A.Y = 1"},
        {"no LEFT/RIGHT/INNER/FULL/WHERE after: unwrapped",
         "select * from A join B on A.X = B.X join C on C.Y = B.Y",
         "select * from A join B on A.X = B.X join C on C.Y = B.Y"},
        {"condition ends at a comma",
         "select * from A left join B on B.X = A.X, C where C.Y = A.Y",
         "select * from A left join B on (B.X = A.X) , C where C.Y = A.Y"},
        {"two conditions wrapped",
         "select * from A left join B on B.X = A.X left join C on C.Y = A.Y where 1 = 1",
         "select * from A left join B on (B.X = A.X) left join C on (C.Y = A.Y) where 1 = 1"},
    }, kSqlServer);
}

TEST(TraduzSQL, AggregatesOverSubSelectsBecomeJoins)
{
    ConfereTabela({
        {"sum over a sub-select",
         "select A.VENDEDOR, sum((select B.VALOR from FAT_ITEM B where B.EMPRESA = A.EMPRESA and B.NUMERO = A.NUMERO)) from FAT_NOTA A group by A.VENDEDOR",
         "select A.VENDEDOR, SUM((T1.VALOR)) from FAT_NOTA A  left outer join (select B.NUMERO,  B.EMPRESA, B.VALOR  VALOR from FAT_ITEM B) T1 on ( T1.EMPRESA = A.EMPRESA and  T1.NUMERO = A.NUMERO)group by A.VENDEDOR"},
        {"aggregated column of the sub-select is grouped",
         "select A.VENDEDOR, sum((select sum(B.VALOR) from FAT_ITEM B where B.EMPRESA = A.EMPRESA and B.NUMERO = A.NUMERO)) from FAT_NOTA A group by A.VENDEDOR",
         "select A.VENDEDOR, SUM((T1.VALOR)) from FAT_NOTA A  left outer join (select B.NUMERO,  B.EMPRESA, SUM(B.VALOR) VALOR  from FAT_ITEM B     Group by B.EMPRESA, B.NUMERO) T1 on ( T1.EMPRESA = A.EMPRESA and  T1.NUMERO = A.NUMERO)group by A.VENDEDOR"},
        {"count like sum",
         "select A.VENDEDOR, count((select B.NUMERO from FAT_ITEM B where B.EMPRESA = A.EMPRESA)) from FAT_NOTA A group by A.VENDEDOR",
         "select A.VENDEDOR, COUNT((T1.VALOR)) from FAT_NOTA A  left outer join (select B.EMPRESA,  B.NUMERO  VALOR from FAT_ITEM B) T1 on ( T1.EMPRESA = A.EMPRESA)group by A.VENDEDOR"},
        {"outer table joined with ON: the join follows its condition",
         "select A.X, sum((select B.V from FAT_ITEM B where B.N = C.N)) from FAT_NOTA A inner join FAT_CAPA C on (C.N = A.N) group by A.X",
         "select A.X, SUM((T1.VALOR)) from FAT_NOTA A inner join FAT_CAPA C on (C.N = A.N) left outer join (select B.N,  B.V  VALOR from FAT_ITEM B) T1 on ( T1.N = C.N) group by A.X"},
        {"outer table before a comma",
         "select max((select B.V from FAT_ITEM B where B.N = A.N)) from FAT_NOTA A, FAT_X X where X.N = A.N",
         "select MAX((T1.VALOR)) from FAT_NOTA A left outer join (select B.N,  B.V  VALOR from FAT_ITEM B) T1 on ( T1.N = A.N), FAT_X X where X.N = A.N"},
        {"the join goes to the first place only (not also after \"A,\" of the grouping)",
         "select sum((select B.V from FAT_ITEM B where B.N = A.N)) from FAT_NOTA A , FAT_X X group by A, X.Y",
         "select SUM((T1.VALOR)) from FAT_NOTA A  left outer join (select B.N,  B.V  VALOR from FAT_ITEM B) T1 on ( T1.N = A.N), FAT_X X group by A, X.Y"},
        {"outer table as the last word",
         "select min((select B.V from FAT_ITEM B where B.N = A.N)) from FAT_NOTA A",
         "select MIN((T1.VALOR)) from FAT_NOTA A left outer join (select B.N,  B.V  VALOR from FAT_ITEM B) T1 on ( T1.N = A.N)"},
        {"two sub-selects: T1 and T2",
         "select sum((select B.V from FAT_ITEM B where B.N = A.N)), avg((select C.W from FAT_C C where C.N = A.N)) from FAT_NOTA A group by A.N",
         "select SUM((T2.VALOR)), AVG((T1.VALOR)) from FAT_NOTA A  left outer join (select B.N,  B.V  VALOR from FAT_ITEM B) T2 on ( T2.N = A.N) left outer join (select C.N,  C.W  VALOR from FAT_C C) T1 on ( T1.N = A.N)group by A.N"},
    }, kSqlServer);
}

TEST(TraduzSQL, StatementsItCannotTranslateAreRefused)
{
    // No condition ties the sub-select to the outer query: the join would have an
    // empty condition.
    EXPECT_THROW(TraduzSQL(QStringLiteral("select sum((select B.V from FAT_ITEM B)) from FAT_NOTA A group by A.X"), kSqlServer, 1),
                 utils::ETraducaoSQL);
    EXPECT_THROW(TraduzSQL(QStringLiteral("select sum((select B.V from FAT_ITEM B where B.N = 1)) from FAT_NOTA A group by A.X"), kSqlServer, 1),
                 utils::ETraducaoSQL);
    // More FROM items than the alias table holds: 20 pass, 21 do not; the picker's
    // variant holds 15.
    auto comTabelas = [](int n) {
        QString from;
        for (int i = 1; i <= n; ++i) from += QStringLiteral("%1TAB%2 B%2").arg(i > 1 ? QStringLiteral(", ") : QString()).arg(i);
        return QStringLiteral("select sum((select B1.V from ") + from +
               QStringLiteral(" where B1.N = A.N)) from FAT_NOTA A group by A.N");
    };
    EXPECT_NO_THROW(TraduzSQL(comTabelas(20), kSqlServer, 1));
    try {
        TraduzSQL(comTabelas(21), kSqlServer, 1);
        ADD_FAILURE() << "21 tables were accepted";
    } catch (const utils::ETraducaoSQL& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("mais de 20 tabelas"))) << e.what();
    }
    EXPECT_NO_THROW(TraduzSQLSelRegistro(comTabelas(15), kSqlServer, 1));
    EXPECT_THROW(TraduzSQLSelRegistro(comTabelas(16), kSqlServer, 1), utils::ETraducaoSQL);
    // Oracle never reaches the rewrite.
    EXPECT_NO_THROW(TraduzSQL(comTabelas(30), QStringLiteral("ORACLE"), 1));
}

TEST(TraduzSQLSelRegistro, DiffersInSpacingAndJoins)
{
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("select sum (A.V), A.X from T A group by A.X"),
         QStringLiteral("select SUM(A.V), A.X from T A group by A.X")},
        {QStringLiteral("select * from A join B on A.X = B.X where A.Y = 1"),
         QStringLiteral("select * from A join B on (A.X = B.X) where A.Y = 1")},
        {QStringLiteral("select * from A join B on A.X = B.X"),
         QStringLiteral("select * from A join B on (A.X = B.X)")},
    };
    for (const auto& [entrada, esperado] : casos) {
        SCOPED_TRACE(entrada.toStdString());
        EXPECT_EQ(TraduzSQLSelRegistro(entrada, kSqlServer, 1), esperado);
    }
    // The common form leaves the last two unwrapped.
    EXPECT_EQ(TraduzSQL(QStringLiteral("select * from A join B on A.X = B.X"), kSqlServer, 1),
              QStringLiteral("select * from A join B on A.X = B.X"));
}

TEST(TraduzSQL, UnfinishedStatementsDoNotBreakTheTranslator)
{
    // Texts cut short or made of fragments: each either translates or raises utils::ETraducaoSQL.
    const char* const textos[] = {
        "", " ", "||", "select A.X from T A inner join B on", "select * from A join B on   ",
        "select sum(", "select sum((select", "select max((select B.X from B where B.Y = A.Y",
        "select A.X || ", "select coalesce(A.X || 'a'", "( ( (", ") ) )", "select count (",
        "select * from A left join B on B.X = A.X left join", "SUBSTITUIMA(A.X) from T A",
    };
    for (const char* t : textos) {
        SCOPED_TRACE(t);
        for (bool selecao : {false, true}) {
            try {
                const QString r = selecao ? TraduzSQLSelRegistro(QString::fromUtf8(t), kSqlServer, 1)
                                          : TraduzSQL(QString::fromUtf8(t), kSqlServer, 1);
                EXPECT_FALSE(r.contains(QChar(0xE000)));
            } catch (const utils::ETraducaoSQL&) {
            }
        }
    }
    EXPECT_EQ(TraduzSQL(QStringLiteral("select * from A join B on"), kSqlServer, 1),
              QStringLiteral("select * from A join B on"));
    EXPECT_EQ(TraduzSQLSelRegistro(QStringLiteral("select * from A join B on  "), kSqlServer, 1),
              QStringLiteral("select * from A join B on ()"));
    // A marker text already in the statement comes back as its keyword.
    EXPECT_EQ(TraduzSQL(QStringLiteral("select SUBSTITUIMA(A.X) from T A"), kSqlServer, 1),
              QStringLiteral("select MAX(A.X) from T A"));
}
