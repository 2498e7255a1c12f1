// Statements whose answer SQLite alone would give differently from the database
// the client is written for: decimal arithmetic and scales, LEVEL 1 of CONNECT BY,
// scalar sub-selects of several rows, "||" among the arithmetic operators, NULL / 0,
// text limits and allocation failures. Each expected value follows the database's
// documented rules (NUMBER is decimal, ROUND goes half away from zero, a VARCHAR2
// result holds at most 4000 characters), worked out by hand.
#include "SqlTestSupport.h"

#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

using namespace server;
using namespace sqltest;

namespace {

TDateTime FixedNow() { return EncodeDateTime(2026, 3, 15, 10, 20, 30, 0); }

class OracleAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockSource(&FixedNow);
        db.open(QStringLiteral(":memory:"));
        db.executeScript(QString::fromUtf8(kFixture));
        FillDates(db);
    }
    void TearDown() override { SetClockSource(nullptr); }

    struct Case {
        const char* sql;
        QStringList expected;
    };

    void expectRows(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            try {
                EXPECT_EQ(Rows(db.query(QString::fromUtf8(c.sql))), c.expected)
                    << db.rewrite(QString::fromUtf8(c.sql)).toStdString();
            } catch (const Exception& e) {
                ADD_FAILURE() << e.Message.toStdString();
            }
        }
    }

    // Each statement fails with a message holding `part`.
    void expectErrors(const std::vector<std::pair<const char*, const char*>>& cases) {
        for (const auto& [sql, part] : cases) {
            SCOPED_TRACE(sql);
            try {
                db.query(QString::fromUtf8(sql));
                ADD_FAILURE() << "no error; runs as " << db.rewrite(QString::fromUtf8(sql)).toStdString();
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message.contains(QString::fromUtf8(part))) << e.Message.toStdString();
            }
        }
    }

    double number(const char* sql, const QVariantList& params = {}) {
        const QueryResult r = db.query(QString::fromUtf8(sql), params);
        return r.rows.value(0).value(0).toDouble();
    }

    SqlConnection db;
};

TEST_F(OracleAnswers, CastsAndRoundingFollowTheDecimalValue) {
    expectRows({
        // 10.005 is a decimal in the database: the half rounds away from zero.
        {"select cast(10.005 as numeric(12,2)), cast(1.005 as number(5,2)), cast(-1.005 as decimal(5,2)) from dual",
         {"10.01|1.01|-1.01"}},
        {"select cast(2.5 as integer), cast(-2.5 as integer), cast(2.4999999999 as integer), cast(7.5 as number(3)) from dual",
         {"3|-3|2|8"}},
        {"select cast(1234.5678 as number(10,2)), cast(1234.5678 as number), cast(NULL as numeric(12,2)) from dual",
         {"1234.57|1234.5678|NULL"}},
        {"select round(2.4999999999), round(1.005, 2), round(-1.005, 2), trunc(2.4999999999, 9), round(0.285, 2) from dual",
         {"2|1.01|-1.01|2.499999999|0.29"}},
        // The scheduling calculator's total: each sale is cut to the cent first (5.065 -> 5.07).
        {"select sum(cast(VALOR_VENDA as numeric(12,2))) from (select 5.065 VALOR_VENDA from dual union all "
         "select 5.065 from dual)",
         {"10.14"}},
    });
}

TEST_F(OracleAnswers, SumsAndArithmeticOfMoneyAreExactToTheCent) {
    // The results are compared as doubles: the nearest double to the decimal answer.
    EXPECT_EQ(number("select 1.07 + 68.60 from dual"), 69.67);
    EXPECT_EQ(number("select 0.1 + 0.2 from dual"), 0.3);
    EXPECT_EQ(number("select 3 * 1.1 from dual"), 3.3);
    EXPECT_EQ(number("select sum(v) from (select 0.1 v from dual union all select 0.2 from dual)"), 0.3);
    EXPECT_EQ(number("select sum(0.01) from dual connect by level <= 1000"), 10.0);
    EXPECT_EQ(number("select avg(v) from (select 0.1 v from dual union all select 0.2 from dual)"), 0.15);
    expectRows({
        // Arithmetic compared inside the statement is the decimal result too.
        {"select count(*) from dual where 0.1 + 0.2 = 0.3 and 1.07 + 68.60 = 69.67 and 3 * 1.1 = 3.3", {"1"}},
        {"select case when 0.3 = 0.1 + 0.2 then 'S' else 'N' end, case when 0.1 * 3 > 0.3 then 'S' else 'N' end from dual",
         {"S|N"}},
        // A sum compared inside the statement is the decimal sum too.
        {"select case when sum(v) = 0.3 then 'S' else 'N' end from (select 0.1 v from dual union all select 0.2 from dual)",
         {"S"}},
        {"select sum(USUARIO), avg(USUARIO), sum(NULL) from GER_USUARIO", {"48|16|NULL"}},
        {"select sum(v) over (order by v) from (select 0.1 v from dual union all select 0.2 from dual) order by 1",
         {"0.1", "0.3"}},
    });
    expectErrors({{"select sum(NOME) from GER_USUARIO", "número inválido 'Ana'"}});
}

TEST_F(OracleAnswers, ColumnsWithAScaleRoundOnWrite) {
    db.exec("insert into MCC_REGRA_PECA (COD_REGRA, PER_COMISSAO, FAIXA1_INI) values (9, 10.005, ?)", {2.675});
    db.exec("insert into MCC_REGRA_PECA values (10, '1,115', 'A', 0.125, NULL)");
    db.exec("insert into FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO) values (1, 1, 102, 16.5)");
    EXPECT_EQ(Rows(db.query("select COD_REGRA, PER_COMISSAO, FAIXA1_INI from MCC_REGRA_PECA where COD_REGRA >= 9 order by 1")),
              (QStringList{"9|10.01|2.68", "10|1.12|0.13"}));
    db.exec("update MCC_REGRA_PECA set PER_COMISSAO = PER_COMISSAO * 1.005, FAIXA1_INI = ? where COD_REGRA = 9", {-0.005});
    EXPECT_EQ(Rows(db.query("select PER_COMISSAO, FAIXA1_INI from MCC_REGRA_PECA where COD_REGRA = 9")),
              QStringList{"10.06|-0.01"});  // 10.01 * 1.005 = 10.06005
    EXPECT_EQ(Rows(db.query("select USUARIO from FAT_VENDEDOR where VENDEDOR = 102")), QStringList{"17"});
}

TEST_F(OracleAnswers, ConnectByLevelAlwaysGivesLevelOne) {
    // A period whose end lies before its start, and an absence without an end.
    db.exec("insert into MCC_PERIODO values (3, ?, ?)", {EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 8)});
    db.exec("insert into MCC_FERIAS values (17, ?, NULL)", {EncodeDate(2026, 5, 4)});
    expectRows({
        {"select level from dual connect by level <= 0", {"1"}},
        {"select level from dual connect by level <= -3", {"1"}},
        {"select level from dual connect by level <= NULL", {"1"}},
        {"select level from dual connect by level < 1", {"1"}},
        {"select level from dual connect by level <= 3", {"1", "2", "3"}},
        {"select COD_PERIODO, DTA_INICIO + level - 1 from MCC_PERIODO where COD_PERIODO = 3 "
         "connect by level <= DTA_FIM - DTA_INICIO + 1 and prior COD_PERIODO = COD_PERIODO "
         "and prior sys_guid() is not null",
         {"3|10/04/2026"}},
        {"select USUARIO, DTA_FERIAS_INI + level - 1 from MCC_FERIAS where USUARIO = 17 "
         "connect by level <= DTA_FERIAS_FIM - DTA_FERIAS_INI + 1 and prior USUARIO = USUARIO "
         "and prior DTA_FERIAS_INI = DTA_FERIAS_INI and prior sys_guid() is not null",
         {"17|04/05/2026"}},
        // Each day of each absence once (two absences of user 15, one of user 16).
        {"select USUARIO, count(*) from (select USUARIO, DTA_FERIAS_INI + level - 1 D from MCC_FERIAS where USUARIO <> 17 "
         "connect by level <= DTA_FERIAS_FIM - DTA_FERIAS_INI + 1 and prior USUARIO = USUARIO "
         "and prior DTA_FERIAS_INI = DTA_FERIAS_INI and prior sys_guid() is not null) group by USUARIO order by 1",
         {"15|5", "16|1"}},
    });
}

TEST_F(OracleAnswers, ScalarSubselectsGiveOneRowOrTheDatabaseError) {
    expectRows({
        {"select (select NOME from GER_USUARIO where USUARIO = 15) from dual", {"Ana"}},
        {"select (select NOME from GER_USUARIO where USUARIO = 99) from dual", {"NULL"}},
        {"select U.USUARIO, (select V.NOME from FAT_VENDEDOR V where V.USUARIO = U.USUARIO) from GER_USUARIO U order by 1",
         {"15|ANA V", "16|BRUNO V", "17|NULL"}},
        {"select count(*) from GER_USUARIO where USUARIO in (select USUARIO from FAT_VENDEDOR)", {"2"}},
        {"select count(*) from GER_USUARIO U where exists (select USUARIO from FAT_VENDEDOR V where V.USUARIO = U.USUARIO)",
         {"2"}},
        {"select count(*) from (select USUARIO from GER_USUARIO) A, (select VENDEDOR from FAT_VENDEDOR) B", {"6"}},
        {"select nvl((select max(NOME) from GER_USUARIO), 'x'), (select count(*) from FAT_VENDEDOR) from dual",
         {"abc|2"}},
    });
    expectErrors({
        {"select (select NOME from GER_USUARIO) from dual", "single-row subquery returns more than one row"},
        {"select count(*) from GER_USUARIO where USUARIO = (select USUARIO from FAT_VENDEDOR)",
         "single-row subquery returns more than one row"},
        {"select NOME, (select VENDEDOR from FAT_VENDEDOR where EMPRESA = 1) from GER_USUARIO",
         "single-row subquery returns more than one row"},
    });
}

TEST_F(OracleAnswers, ConcatenationBindsLikeAdditionAndDivisionOfNullIsNull) {
    QString longChain = QStringLiteral("select 'a'");
    for (int i = 1; i < 130; ++i)
        longChain += QStringLiteral(" || 'a'");
    longChain += QStringLiteral(" from dual");
    EXPECT_EQ(Rows(db.query(longChain)), QStringList{QString(130, u'a')});
    expectRows({
        {"select 1 + 2 || 'x', 'x' || 2 * 3, 10 - 2 || '', -1 || 'x', 2 * 3 || 4 from dual", {"3x|x6|8|-1x|64"}},
        {"select NULL / 0, 0 / 5, nvl(NULL, 1) / 2 from dual", {"NULL|0|0.5"}},
    });
    expectErrors({{"select 5 / 0 from dual", "Divisão por zero"}});
}

TEST_F(OracleAnswers, TextsStopAtTheLimitOfTheDatabase) {
    expectRows({
        {"select length(lpad('x', 5000, 'y')), length(rpad('x', 4001)), length(lpad('x', 2000000000, 'y')) from dual",
         {"4000|4000|4000"}},
        {"select lpad('7', 3, '0'), length(lpad('x', 4000, 'y')) from dual", {"007|4000"}},
    });
}

TEST_F(OracleAnswers, GroupedSelectListsNameOnlyGroupedColumns) {
    expectRows({
        {"select USUARIO, count(*) from FAT_VENDEDOR group by USUARIO order by 1", {"15|1", "16|1"}},
        {"select count(*), max(NOME) from GER_USUARIO", {"3|abc"}},
        {"select V.EMPRESA, sum(V.VENDEDOR) from FAT_VENDEDOR V group by EMPRESA", {"1|201"}},
        {"select EMPRESA + 1, count(*) total from FAT_VENDEDOR group by EMPRESA + 1", {"2|2"}},
        {"select NOME, count(*) over () from GER_USUARIO where USUARIO = 15", {"Ana|1"}},
    });
    expectErrors({
        {"select NOME, count(*) from GER_USUARIO", "not a GROUP BY expression"},
        {"select EMPRESA, VENDEDOR, count(*) from FAT_VENDEDOR group by EMPRESA", "not a GROUP BY expression"},
        {"select sum(VENDEDOR) + USUARIO from FAT_VENDEDOR group by EMPRESA", "not a GROUP BY expression"},
    });
}

TEST_F(OracleAnswers, ImplicitConversionsFollowTheSessionFormats) {
    expectRows({
        // A text column against a number converts the text, with the decimal comma.
        {"select NOME from GER_USUARIO where MARCA = 1.3", {"Ana"}},
        {"select count(*) from GER_USUARIO where MARCA > 1.5", {"1"}},
        // A date against text in the session's format: =, IN, LIKE.
        {"select COD_PERIODO from MCC_PERIODO where DTA_INICIO = '10/03/2026'", {"2"}},
        {"select COD_PERIODO from MCC_PERIODO where DTA_INICIO in ('01/03/2026', '10/03/2026') order by 1", {"1", "2"}},
        {"select COD_PERIODO from MCC_PERIODO where DTA_FIM like '%/03/2026' order by 1", {"1", "2"}},
        {"select COD_PERIODO from MCC_PERIODO where DTA_FIM like '03/%'", {"1"}},
        // A date used as text is written in the session's format.
        {"select substr(DTA_INICIO, 1, 5), length(DTA_INICIO), DTA_INICIO || '!' from MCC_PERIODO where COD_PERIODO = 1",
         {"01/03|10|01/03/2026!"}},
        {"select listagg(DTA_INICIO, ';') within group (order by DTA_INICIO) from MCC_PERIODO", {"01/03/2026;10/03/2026"}},
        // Numbers written as text: decimal comma, no leading zero.
        {"select lpad(2.5, 5, '0'), to_char(0.75), 'v' || 0.75, substr(1.25, 1, 3) from dual", {"002,5|,75|v,75|1,2"}},
        // DECODE takes the kind of its first search value.
        {"select decode('01', 1, 'um', 'outro'), decode(1, '01', 'texto', 'outro') from dual", {"um|outro"}},
        // CHAR literals and columns compare blank-padded; VARCHAR2 does not.
        {"select count(*) from dual where 'a ' = 'a'", {"1"}},
        {"select count(*) from GER_REVENDA where EMPRESA_REVENDA_MATRIZ = 'S  '", {"1"}},
        {"select count(*) from GER_USUARIO where LOGIN = 'ana '", {"0"}},
        // Parts of a date the mask leaves out: the current month, the first day.
        {"select to_date('2026', 'YYYY'), to_date('20', 'DD') from dual", {"01/03/2026|20/03/2026"}},
        // Date expressions stay dates.
        {"select DTA_INICIO + 1, max(DTA_INICIO) over () from MCC_PERIODO where COD_PERIODO = 1",
         {"02/03/2026|01/03/2026"}},
    });
    expectErrors({
        {"select NOME from GER_USUARIO where LOGIN = 1", "texto não numérico: 'ana'"},
        {"select decode('a', 1, 'um', 'outro') from dual", "número inválido"},
    });
}

// A number, a short text, a CHAR and a date column to convert into, and two tables
// for an outer join listed in the opposite order of its LEFT JOIN.
class OracleConversions : public OracleAnswers {
protected:
    void SetUp() override {
        OracleAnswers::SetUp();
        db.executeScript(QStringLiteral(
            "CREATE TABLE T_VALOR (COD INTEGER PRIMARY KEY, N NUMBER, V VARCHAR2(3), C CHAR(3), DTA DATE);"
            "INSERT INTO T_VALOR VALUES (1, NULL, '10', NULL, NULL), (2, 3, '0,5', NULL, NULL);"
            "CREATE TABLE T_A (A_COD INTEGER, A_NOME VARCHAR2(10));"
            "CREATE TABLE T_B (B_COD INTEGER, B_VALOR NUMBER);"
            "INSERT INTO T_A VALUES (1, 'um'), (2, 'dois');"
            "INSERT INTO T_B VALUES (1, 10);"));
    }
};

TEST_F(OracleConversions, TextsBecomeNumbersWhereTheDatabaseConvertsThem) {
    db.exec("insert into T_VALOR (COD, N) select 9, '1,5' from dual");
    expectRows({
        // NVL's second argument takes the first one's type: 0.5 * 2 = 1.
        {"select nvl(N, '0,5') * 2 from T_VALOR where COD = 1", {"1"}},
        {"select cast('1,5' as number), cast('-2,25' as number) from dual", {"1.5|-2.25"}},
        // The text '1,5' was stored as the number 1.5.
        {"select N, typeof(N) from T_VALOR where COD = 9", {"1.5|real"}},
        // A text compared with a number is read as a number: '10' is 10, '0' 0, '0,5' 0.5.
        {"select COD from T_VALOR where nvl(V, '0') = 10", {"1"}},
        {"select COD from T_VALOR where nvl(V, '0') < 1 order by 1", {"2", "9"}},
        {"select count(*) from dual where 1 = '1' and '1,5' > 1 and 2 >= '02'", {"1"}},
    });
    expectErrors({
        {"select nvl(N, 'x') from T_VALOR", "ORA-01722"},
        // || and + bind alike, left to right: ('x' || 1) + 2.
        {"select 'x' || 1 + 2 from dual", "ORA-01722"},
        {"select count(*) from dual where 'a' = 1", "ORA-01722"},
    });
}

TEST_F(OracleConversions, TextsBecomeDatesWhereTheDatabaseConvertsThem) {
    // Periods: 1 is 01/03/2026 to 03/03/2026, 2 is 10/03/2026 to 11/03/2026; now is
    // 15/03/2026 10:20:30.
    expectRows({
        {"select COD_PERIODO from MCC_PERIODO where '02/03/2026' between DTA_INICIO and DTA_FIM", {"1"}},
        {"select COD_PERIODO from MCC_PERIODO where trunc(DTA_INICIO) = '10/03/2026'", {"2"}},
        // 01/01/2000 is a date: a day later is 02/01/2000.
        {"select nvl(DTA, '01/01/2000'), nvl(DTA, '01/01/2000') + 1 from T_VALOR where COD = 1", {"01/01/2000|02/01/2000"}},
        // '01' and '10' compared with 9 as numbers: 1 < 9, 10 > 9.
        {"select COD_PERIODO from MCC_PERIODO where to_char(DTA_INICIO, 'DD') < 9", {"1"}},
        {"select count(*) from MCC_PERIODO where to_char(DTA_INICIO, 'YYYY') = 2026", {"2"}},
        // TO_DATE of a date reads its text in the session's format, which has no time.
        {"select to_char(to_date(sysdate), 'DD/MM/YYYY HH24:MI') from dual", {"15/03/2026 00:00"}},
        {"select 1 + to_date('01/03/2026', 'DD/MM/YYYY'), to_date('01/03/2026', 'DD/MM/YYYY') - 1 from dual",
         {"02/03/2026|28/02/2026"}},
        // A TIMESTAMP has a time of day to extract.
        {"select extract(hour from systimestamp), extract(year from sysdate) from dual", {"10|2026"}},
    });
    expectErrors({
        // A DATE has only YEAR, MONTH and DAY for EXTRACT.
        {"select extract(hour from sysdate) from dual", "ORA-30076"},
        {"select extract(minute from DTA_INICIO) from MCC_PERIODO", "ORA-30076"},
        {"select COD_PERIODO from MCC_PERIODO where '32/03/2026' between DTA_INICIO and DTA_FIM", "Data inválida '32/03/2026'"},
    });
}

TEST_F(OracleConversions, NumbersAreWrittenAsTextWithTheDecimalComma) {
    expectRows({
        {"select to_char(1234567890123456), to_char(-1234567890123456), to_char(100) from dual",
         {"1234567890123456|-1234567890123456|100"}},
        // ",5", "12,25", "-,5".
        {"select length(0.5), length(12.25), length(-0.5), length(10) from dual", {"2|5|3|2"}},
        {"select listagg(VAL, ';') within group (order by ORD) from (select 1.5 VAL, 1 ORD from dual union all "
         "select 2, 2 from dual union all select 0.25, 3 from dual)",
         {"1,5;2;,25"}},
    });
}

TEST_F(OracleConversions, ColumnTypesAndOperandsAreChecked) {
    db.exec("insert into T_VALOR (COD, V, C) values (20, '😀ab', 'S')");
    db.exec("insert into T_VALOR (COD, V, C) values (21, 1.5, ?)", {QStringLiteral("ab")});
    db.exec("update T_VALOR set C = 'N' where COD = 2");
    expectRows({
        // The emoji is one character of three; CHAR(3) pads with blanks to its size.
        {"select V, C, length(C) from T_VALOR where COD >= 20 order by COD", {"😀ab|S  |3", "1,5|ab |3"}},
        {"select COD from T_VALOR where C = 'S ' or C = 'N' order by 1", {"2", "20"}},
        // A (+) inside brackets, and an OR inside a CASE (no operand of the condition).
        {"select U.NOME, V.VENDEDOR from GER_USUARIO U, FAT_VENDEDOR V where (U.USUARIO = V.USUARIO(+)) "
         "and V.EMPRESA(+) = case when 1 = 2 or 1 = 1 then 1 end order by 1",
         {"Ana|100", "Bruno|101", "abc|NULL"}},
    });
    expectErrors({
        {"insert into T_VALOR (COD, V) values (30, 'abcd')", "ORA-12899"},
        {"update T_VALOR set V = V || 'xy' where COD = 1", "ORA-12899"},
        {"insert into T_VALOR (COD, C) select 31, 'abcd' from dual", "ORA-12899"},
        {"select case when 1 = 1 then 1 else 'a' end from dual", "ORA-00932"},
        {"select case when 1 = 1 then sysdate else 'a' end from dual", "ORA-00932"},
        {"select U.NOME from GER_USUARIO U, FAT_VENDEDOR V where (U.USUARIO = V.USUARIO(+) or U.USUARIO = 1)", "ORA-01719"},
        {"select U.NOME from GER_USUARIO U, FAT_VENDEDOR V where U.USUARIO = V.USUARIO(+) "
         "and (V.EMPRESA(+) = 1 or V.EMPRESA(+) = 2)",
         "ORA-01719"},
    });
    try {
        db.exec("insert into T_VALOR (COD, V) values (32, ?)", {QStringLiteral("abcd")});
        ADD_FAILURE() << "a text of four characters went into VARCHAR2(3)";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("ORA-12899"))) << e.Message.toStdString();
    }
    EXPECT_EQ(Rows(db.query("select count(*) from T_VALOR where COD >= 30")), QStringList{"0"});
}

TEST_F(OracleConversions, SelectStarOverAnOuterJoinKeepsTheFromOrder) {
    const QueryResult r = db.query("select * from T_B B, T_A A where B.B_COD(+) = A.A_COD order by A.A_COD");
    QStringList names;
    for (const QueryColumn& c : r.columns)
        names << c.name;
    EXPECT_EQ(names, (QStringList{"B_COD", "B_VALOR", "A_COD", "A_NOME"}));
    EXPECT_EQ(Rows(r), (QStringList{"1|10|1|um", "NULL|NULL|2|dois"}));
}

TEST_F(OracleConversions, CharactersOutsideTheBasicPlaneCountAsOne) {
    expectRows({
        {"select lpad('😀', 3, '*'), rpad('😀', 2, '*'), lpad('😀😀😀', 2), substr('😀abc', 2), substr('a😀b', 2, 1) from dual",
         {"**😀|😀*|😀😀|abc|😀"}},
        {"select length('😀abc'), instr('😀a😀b', 'b'), instr('😀a😀b', '😀', -1), rtrim('x😀😀', '😀') from dual",
         {"4|4|3|x"}},
    });
}

// The process's current address space, from /proc.
rlim_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// In a child process under a memory limit: REPLACE that puts 4000 characters for
// each of 16 million asks for far more than the limit. Exits 0 when the statement
// failed with "out of memory".
[[noreturn]] void RunOutOfMemory() {
    SqlConnection db;
    db.open(QStringLiteral(":memory:"));
    const rlimit limit{AddressSpaceInUse() + (rlim_t(160) << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    int code = 1;
    try {
        db.query(QStringLiteral("select length(replace(replace(s, 'x', s), 'x', s)) "
                                "from (select rpad('x', 4000, 'x') s from dual)"));
    } catch (const EDatabaseError& e) {
        code = e.Message.contains(QStringLiteral("out of memory")) ? 0 : 2;
    }
    _exit(code);
}

TEST(OracleAnswersMemory, AnAllocationFailureInAFunctionIsAnSqlError) {
    EXPECT_EXIT(RunOutOfMemory(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
