// Statements of the Oracle dialect against the rows they must give on SQLite.
#include "SqlTestSupport.h"

#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

using namespace server;
using namespace sqltest;

namespace {

// Runs SQL written for Oracle through SqlConnection on an in-memory SQLite database and compares
// the rows, column types and error messages that come back. The fixture class freezes the clock
// and fills a new database before each test, so results that depend on SYSDATE or on stored rows
// are exact. Lists of statements with their expected rows go through RunCases, while the test of
// writes runs its steps in order, because later steps read what earlier ones left. Refusals are
// recognised by a fragment of their message. The last test stands apart from the fixture and uses
// a clock that moves at each reading.
TDateTime FixedNow() { return EncodeDateTime(2026, 3, 15, 10, 20, 30, 0); }

// googletest builds a new object for each test, so each one gets its own connection and database,
// and rows written by one test cannot reach another.
class OracleDialect : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock source belongs to the process, not to the connection, so it is replaced here
        // and must be put back in TearDown. With it, SYSDATE is 15/03/2026 10:20:30 in each test
        // of this class.
        SetClockSource(&FixedNow);
        db.open(QStringLiteral(":memory:"));
        // The script must run before FillDates, which needs its tables. The script alone leaves
        // MCC_PERIODO empty; the periods these tests read come from FillDates.
        db.executeScript(QString::fromUtf8(kFixture));
        FillDates(db);
    }
    // Without this, tests that run later in the same process would still see the frozen time.
    void TearDown() override { SetClockSource(nullptr); }

    // Flattens a result for comparison: one string per row, the columns joined by '|', a NULL
    // shown as the word NULL and a date as dd/mm/yyyy. A two-column row thus reads "1|01/03/2026".
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return Rows(db.query(sql, params)); }

    SqlConnection db;
};

// One statement and the rows it must give, in order, in the text form that Rows produces. A
// statement with several columns still has one string per row.
struct Case {
    const char* sql;
    QStringList expected;
};

// Runs the cases one after another on the same database. A mismatch or an exception is recorded as
// a failure and the loop goes on, so one run shows all the cases that break. Cases should only
// read, since a write would change what the following ones see.
void RunCases(OracleDialect* self, SqlConnection& db, const std::vector<Case>& cases) {
    (void)self;
    for (const Case& c : cases) {
        // Adds the statement to the failures reported within this iteration, as the line number
        // alone would be the same for all cases.
        SCOPED_TRACE(c.sql);
        try {
            // The text after << is evaluated only when the comparison fails; it then shows the
            // SQLite statement the dialect produced, which is usually the quickest way to see what
            // went wrong.
            EXPECT_EQ(Rows(db.query(QString::fromUtf8(c.sql))), c.expected) << db.rewrite(QString::fromUtf8(c.sql)).toStdString();
        } catch (const Exception& e) {
            // An exception would otherwise end the whole test and hide the cases after it.
            ADD_FAILURE() << e.Message.toStdString();
        }
    }
}

// Pins functions, operators and ordering where Oracle and plain SQLite differ. The empty text
// counts as NULL, 7 / 2 is 3.5 and not the integer 3, LIKE tells 'Ana' from 'abc', and NULLs sort
// last when ascending and first when descending. Numbers turned into text without a mask take a
// decimal comma, so 1.5 becomes "1,5".
TEST_F(OracleDialect, FunctionsGiveTheDatabaseResults) {
    // Some results need working out. months_between gives 1 when both dates end their month, else
    // a fraction over 31 days: (15 - 1) / 31 = 0.451613. add_months carries a month's last day to
    // the next one's, so 28/02/2026 becomes 31/03/2026. round(2.675, 2) must be 2.68 and
    // trunc(0.29, 2) must be 0.29, though as binary doubles both values lie slightly off and naive
    // scaling gives 2.67 and 0.28. A number wider than its mask gives '#' for each position, the
    // sign's included: 12345 under '999' is "####".
    RunCases(this, db, {
        {"select nvl(NULL, 5), nvl(3, 5), nvl2(NULL, 'a', 'b'), nvl2(1, 'a', 'b') from dual", {"5|3|b|a"}},
        {"select decode(2, 1, 'um', 2, 'dois', 'outro'), decode(NULL, NULL, 'nulo', 'x'), decode(9, 1, 'um') from dual",
         {"dois|nulo|NULL"}},
        {"select decode('2', 2, 'num'), decode(1, '1,0', 'sim'), decode(1, '1', 'sim') from dual",
         {"num|NULL|sim"}},
        {"select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') from DUAL", {"15/03/2026 10:20:30"}},
        {"select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL", {"15/03/2026"}},
        {"select to_char(to_date('31/12/2026','dd/mm/yyyy'),'YYYY/MM/DD') from dual", {"2026/12/31"}},
        {"select TO_CHAR(to_date('31/12/2026 23:59:00','dd/mm/yyyy hh24:mi:ss'),'YYYY/MM/DD HH24:MI') from dual",
         {"2026/12/31 23:59"}},
        {"select to_char(to_date('05/01/26','dd/mm/rr'), 'Mon DD YYYY') from dual", {"Jan 05 2026"}},
        {"select to_char(5,'0000000000'), to_char(1234.5, 'FM9G999D00'), to_char(-7, '999'), to_char(1.5) from dual",
         {" 0000000005|1.234,50|  -7|1,5"}},
        {"select to_char(0.5, '9.99'), to_char(0.5, '0.99'), to_char(-1234.567, '9G999D99'), to_char(12345, '999'), "
         "to_char(1.5, 'FM999.99'), to_char(0, '999') from dual",
         {"  .50| 0.50|-1.234,57|####|1.5|   0"}},
        {"select to_char(to_date('05/01/2026 14:07:09', 'dd/mm/yyyy hh24:mi:ss'), "
         "'YYYYMM DDD D DY Day HH:MI:SS PM Q') from dual",
         {"202601 005 2 SEG Segunda-feira 02:07:09 PM 1"}},
        {"select to_number('1.234,56'), to_number('12,5') * 2, to_number('7') from dual", {"1234.56|25|7"}},
        {"select trunc(to_date('15/03/2026 10:00','dd/mm/yyyy hh24:mi')), trunc(to_date('15/03/2026','dd/mm/yyyy'), 'MM') "
         "from dual",
         {"15/03/2026|01/03/2026"}},
        {"select trunc(12.789, 2), trunc(-12.7), trunc(0.29, 2), round(2.675, 2), round(-2.5), round(1234.5678, -2) from dual",
         {"12.78|-12|0.29|2.68|-3|1200"}},
        {"select substr('ABCDEF', 2, 3), substr('ABCDEF', -2), substr('ABC', 5), substr('ABC', 0, 1) from dual",
         {"BCD|EF|NULL|A"}},
        {"select instr('a,b,c', ','), instr('a,b,c', ',', 1, 2), instr('a,b,c', ',', -1), instr('abc', 'z') from dual",
         {"2|4|4|0"}},
        {"select lpad('7', 3, '0'), rpad('ab', 4, '*'), lpad('abcdef', 3), rpad('x', 3) || '|' from dual",
         {"007|ab**|abc|x  |"}},
        {"select upper('ação'), lower('ÁB'), trim('  x  '), ltrim('xxay', 'x'), rtrim('ayxx', 'x'), trim('   ') from dual",
         {"AÇÃO|áb|x|ay|ay|NULL"}},
        {"select trim(leading '0' from '0070'), trim(trailing 'x' from 'axx'), trim(both '*' from '*a*'), "
         "trim(' ' from ' b '), trim(leading from '  c') from dual",
         {"70|a|a|b|c"}},
        {"select replace('abcabc', 'b'), replace('abc', 'b', 'X'), replace('b', 'b') from dual", {"acac|aXc|NULL"}},
        {"select add_months(to_date('31/01/2026','dd/mm/yyyy'), 1), add_months(to_date('28/02/2026','dd/mm/yyyy'), 1), "
         "add_months(to_date('15/03/2026','dd/mm/yyyy'), -3), last_day(to_date('10/02/2024','dd/mm/yyyy')) from dual",
         {"28/02/2026|31/03/2026|15/12/2025|29/02/2024"}},
        {"select months_between(to_date('31/03/2026','dd/mm/yyyy'), to_date('28/02/2026','dd/mm/yyyy')), "
         "round(months_between(to_date('15/03/2026','dd/mm/yyyy'), to_date('01/03/2026','dd/mm/yyyy')), 6) from dual",
         {"1|0.451613"}},
        {"select greatest(1, 5, 3), least('b', 'a', 'c'), greatest(1, NULL), least(2, '10') from dual", {"5|a|NULL|2"}},
        {"select mod(10, 3), mod(-10, 3), mod(5, 0), mod(7.5, 2) from dual", {"1|-1|5|1.5"}},
        {"select sign(-3), sign(0), abs(-2.5), ceil(1.2), floor(-1.2) from dual", {"-1|0|2.5|2|-2"}},
        {"select length(sys_guid()), sys_guid() = sys_guid() from dual", {"32|0"}},
        {"select extract(year from sysdate), EXTRACT(MONTH FROM SYSDATE), extract(day from sysdate) from dual",
         {"2026|3|15"}},
        {"select 'a' || NULL || 'b', NULL || NULL, 'n' || 5 || '-' || 1.5, (1 + 2) || 'x' from dual", {"ab|NULL|n5-1,5|3x"}},
        {"select cast('' as varchar(5)), coalesce('', 'vazio'), nvl('', 'x') from dual", {"NULL|vazio|x"}},
        {"select count(*) from dual where '' is null", {"1"}},
        {"select 7 / 2, 1 / 4 * 2, sum(USUARIO) / count(*) from GER_USUARIO", {"3.5|0.5|16"}},
        {"select count(*) from GER_USUARIO where NOME like 'a%'", {"1"}},
        {"select NOME from GER_USUARIO order by MARCA", {"Ana", "abc", "Bruno"}},
        {"select NOME from GER_USUARIO order by MARCA desc, 1", {"Bruno", "abc", "Ana"}},
        {"select NOME from GER_USUARIO order by MARCA nulls first", {"Bruno", "Ana", "abc"}},
    });
}

// Covers whole statement forms: CONNECT BY day lists, LISTAGG, the catalogue views, FOR UPDATE,
// (+) joins and MINUS. The spacing and glued words such as "16order" are part of the cases, so
// tidying the texts would drop the check that a number ends where a letter begins.
TEST_F(OracleDialect, SpecificStatementsOfTheClient) {
    // In the day lists each row is repeated once per LEVEL up to its length in days. Period 1 runs
    // from 01/03 to 03/03, so the limit is 3 + 1 - 1 = 3 and levels 1 to 3 give the three days;
    // period 2 gives two. In the (+) cases a condition such as VEN.EMPRESA(+) = 1 has to belong to
    // the join: applied as an ordinary filter, it would drop "abc", the user without a matching
    // row, which is the very row expected.
    RunCases(this, db, {
        // The day list of the periods screen.
        {" select cod_periodo,         dta_inicio + LEVEL - 1 as data     from mcc_periodo                       "
         "connect by level <= dta_fim + 1 - dta_inicio                  and  PRIOR cod_periodo  = cod_periodo            "
         "      and  PRIOR SYS_GUID () IS NOT NULL      order by 1 , 2    ",
         {"1|01/03/2026", "1|02/03/2026", "1|03/03/2026", "2|10/03/2026", "2|11/03/2026"}},
        // The day list of one salesperson's absences, chained on each absence: the
        // code is glued to "connect".
        {"select mme.usuario,        DTA_FERIAS_INI + LEVEL - 1 as data   from mcc_ferias  mme, ger_usuario fve  "
         "where mme.usuario = fve.usuario   and fve.usuario = 15connect by level <= DTA_FERIAS_FIM + 1 - DTA_FERIAS_INI    "
         "and  PRIOR mme.usuario  = mme.usuario  and  PRIOR fve.usuario  = mme.usuario  "
         "and PRIOR mme.DTA_FERIAS_INI = mme.DTA_FERIAS_INI and  PRIOR SYS_GUID () IS NOT NULL   "
         "order by 1 , 2  ",
         {"15|05/01/2026", "15|06/01/2026", "15|07/01/2026", "15|01/02/2026", "15|02/02/2026"}},
        {"select level from dual connect by level <= 3", {"1", "2", "3"}},
        {"select USUARIO from GER_USUARIO where USUARIO <> 16order by USUARIO", {"15", "17"}},
        {"select listagg(NOME_FANTASIA,',') within group (order by NOME_FANTASIA) from GER_REVENDA", {"Filial,Matriz,Outra"}},
        {"select listagg(REVENDA, '-') within group (order by REVENDA desc) from GER_REVENDA where EMPRESA = 1", {"2-1"}},
        {"select substr(VERSION,1,2) VERSAO from v$instance", {"19"}},
        {" select *   from all_objects   where object_type = 'TABLE'  and object_name = 'MCC_PERIODO'",
         {"ZELT|MCC_PERIODO|TABLE|VALID"}},
        {"select ACC.COLUMN_NAME from USER_CONS_COLUMNS ACC      inner join USER_CONSTRAINTS ACO on          "
         "(ACC.TABLE_NAME = ACO.TABLE_NAME       and ACC.CONSTRAINT_NAME = ACO.CONSTRAINT_NAME) where ACO.TABLE_NAME = "
         "'GER_REVENDA' and ACO.CONSTRAINT_TYPE = 'P' order by POSITION",
         {"EMPRESA", "REVENDA"}},
        {" select column_name nome_campo    from user_tab_columns   where table_name =   'GER_REVENDA'   and column_name = "
         "'PCT_PIS'",
         {"PCT_PIS"}},
        {"select DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE from user_tab_columns where table_name = "
         "'GER_REVENDA' and column_name in ('CNPJ', 'PCT_PIS') order by COLUMN_ID",
         {"VARCHAR2|14|NULL|NULL|Y", "NUMBER|22|7|2|Y"}},
        {"select CONSTRAINT_TYPE, R_CONSTRAINT_NAME from user_constraints where table_name = 'MCC_FERIAS'", {"R|PK_GER_USUARIO"}},
        {"SELECT EMPRESA FROM GER_REVENDA where EMPRESA = 1 and REVENDA = 1 for update nowait", {"1"}},
        {"SELECT EMPRESA FROM GER_REVENDA where REVENDA = 2 FOR UPDATE", {"1"}},
        {"select count(*) from GER_USUARIO where (INSTR(',' || MARCA || ',', ',3,') > 0)", {"1"}},
        {"select USU.NOME, VEN.VENDEDOR from GER_USUARIO USU, FAT_VENDEDOR VEN where USU.USUARIO = VEN.USUARIO(+) "
         "order by USU.USUARIO",
         {"Ana|100", "Bruno|101", "abc|NULL"}},
        {"select USU.NOME from GER_USUARIO USU, FAT_VENDEDOR VEN where VEN.USUARIO(+) = USU.USUARIO and VEN.EMPRESA(+) = 1 "
         "and VEN.VENDEDOR is null",
         {"abc"}},
        {"select U.NOME, V.VENDEDOR, F.DTA_FERIAS_INI from GER_USUARIO U, FAT_VENDEDOR V, MCC_FERIAS F "
         "where U.USUARIO = V.USUARIO(+) and U.USUARIO = F.USUARIO(+) and U.USUARIO > 15 order by 1",
         {"Bruno|101|06/01/2026", "abc|NULL|NULL"}},
        {"select count(*) from GER_USUARIO where USUARIO in (select USUARIO from GER_USUARIO minus select USUARIO from "
         "FAT_VENDEDOR)",
         {"1"}},
        // A plain name in ORDER BY is the select list's column of that name,
        // though two tables of the join have it.
        {"select VEN.USUARIO, USU.NOME from GER_USUARIO USU, FAT_VENDEDOR VEN where USU.USUARIO = VEN.USUARIO "
         "group by VEN.USUARIO, USU.NOME order by USUARIO desc",
         {"16|Bruno", "15|Ana"}},
    });
}

// Pins the conversion of a text by what it is compared with: against a date column it is read as a
// date, against a numeric column as a number. The literal may stand on either side or in BETWEEN,
// and a date may also be written as 2026-03-05.
TEST_F(OracleDialect, TextsMeetDatesAndNumbersAsInTheDatabase) {
    RunCases(this, db, {
        // A date literal written as text is read as a date, not compared as a text with a number.
        {"select COD_PERIODO from MCC_PERIODO where DTA_INICIO = '10/03/2026'", {"2"}},
        {"select COD_PERIODO from MCC_PERIODO where '03/03/2026' >= DTA_FIM", {"1"}},
        {"select COD_PERIODO from MCC_PERIODO where DTA_FIM between '01/03/2026' and '2026-03-05'", {"1"}},
        // Numbers written as text, with the decimal comma.
        {"select EMPRESA, REVENDA from GER_REVENDA where PCT_PIS = '1,65'", {"1|1"}},
        {"select count(*) from GER_USUARIO where USUARIO > '15'", {"2"}},
        // Dates become texts in the date format, not as day numbers.
        {"select to_char(DTA_INICIO), 'Início: ' || DTA_INICIO from MCC_PERIODO where COD_PERIODO = 1",
         {"01/03/2026|Início: 01/03/2026"}},
    });
}

// The steps share one database and build on each other, so their order matters: the values
// expected near the end contain the effects of several earlier updates and deletes.
TEST_F(OracleDialect, WritesFollowTheDatabaseRules) {
    // DELETE without FROM.
    EXPECT_EQ(db.exec("DELETE MCC_FERIAS  where USUARIO = 16"), 1);
    // Decimal-comma texts into numeric columns, the empty text as NULL.
    db.exec("insert into MCC_REGRA_PECA (COD_REGRA, PER_COMISSAO, TIPO_FAIXA, FAIXA1_INI, DTA_VALIDADE) "
            "values (7, '1,5', '', '1000', '31/12/2026')");
    // Conversion applies to SET as it does to INSERT: '2,25' must be stored as 2.25, which
    // replaces the 1.5 written just before.
    db.exec("update MCC_REGRA_PECA set PER_COMISSAO = '2,25', TIPO_FAIXA = 'V' where COD_REGRA = 7");
    // Without a column list the values go by the table's column order, so the conversion has to
    // find the numeric column by position.
    db.exec("insert into MCC_REGRA_PECA values (8, '-0,5', 'P', NULL, NULL)");
    // typeof shows how SQLite stored the value. "real" proves the comma text became a number; a
    // text kept as it was would give "text" here.
    EXPECT_EQ(rows("select COD_REGRA, PER_COMISSAO, TIPO_FAIXA, FAIXA1_INI, DTA_VALIDADE, typeof(PER_COMISSAO) "
                   "from MCC_REGRA_PECA order by 1"),
              (QStringList{"7|2.25|V|1000|31/12/2026|real", "8|-0.5|P|NULL|NULL|real"}));
    // A statement that fails on one row changes no row.
    EXPECT_THROW(db.exec("update GER_USUARIO set LOGIN = to_char(100 / (USUARIO - 16))"), EDatabaseError);
    // User 15 alone would have succeeded, with 100 / (15 - 16) = -100, and user 16 then divides by
    // zero. The login "ana" must still be there, so a row already changed has to be undone when a
    // later one fails.
    EXPECT_EQ(rows("select LOGIN from GER_USUARIO order by USUARIO"), (QStringList{"ana", "bruno", "c"}));
    // Two ways to the same NULL: an empty literal in the statement and a null QString bound as a
    // parameter.
    db.exec("insert into GER_USUARIO (USUARIO, NOME, LOGIN) values (20, '', ?)", {QString()});
    EXPECT_EQ(rows("select count(*) from GER_USUARIO where USUARIO = 20 and NOME is null and LOGIN is null"),
              QStringList{"1"});
    // An update of a join view copies the origin dealership's columns to the destination's.
    db.exec("update (select d.EMPRESA EMPRESA_d, d.REVENDA REVENDA_d, d.PCT_PIS PCT_PIS_d, d.MODELO_NFPECAS "
            "MODELO_NFPECAS_d, o.EMPRESA EMPRESA_o, o.REVENDA REVENDA_o, o.PCT_PIS PCT_PIS_o, o.MODELO_NFPECAS "
            "MODELO_NFPECAS_o from GER_REVENDA d, GER_REVENDA o where o.EMPRESA = 1 and o.REVENDA = 1 and d.EMPRESA = 2 "
            "and d.REVENDA = o.REVENDA) set PCT_PIS_d = PCT_PIS_o, MODELO_NFPECAS_d = MODELO_NFPECAS_o");
    // Only dealership 2|1 changes: it takes 1.65 and M1 from 1|1, whose REVENDA is the same. The
    // row 1|2 stays as it was, which shows that the inner WHERE limits the update.
    EXPECT_EQ(rows("select EMPRESA, REVENDA, PCT_PIS, MODELO_NFPECAS from GER_REVENDA order by 1, 2"),
              (QStringList{"1|1|1.65|M1", "1|2|0.65|M2", "2|1|1.65|M1"}));
    // Aliases of the changed table.
    db.exec("update GER_REVENDA R set R.NOME_FANTASIA = concat(R.NOME_FANTASIA, NULL) || '*' where R.EMPRESA = 2");
    // The text is compared as a date here too. Both absences of user 15, starting on 05/01/2026
    // and 01/02/2026, are later and go.
    db.exec("delete from MCC_FERIAS F where F.USUARIO = 15 and F.DTA_FERIAS_INI > '01/01/2026'");
    // The '*' shows that the alias was resolved on both sides of the assignment, and the kept name
    // that concat treats a NULL as an empty text rather than giving NULL.
    EXPECT_EQ(rows("select NOME_FANTASIA from GER_REVENDA where EMPRESA = 2"), QStringList{"Outra*"});
    // The table's own name qualifying the set columns.
    db.exec("update GER_REVENDA set GER_REVENDA.NOME_FANTASIA = GER_REVENDA.NOME_FANTASIA || '#', GER_REVENDA.MODELO_NFPECAS = 'M9' "
            "where GER_REVENDA.EMPRESA = 2");
    // Contains the '*' of the previous update and the '#' of this one, so it depends on both
    // having run in this order.
    EXPECT_EQ(rows("select NOME_FANTASIA, MODELO_NFPECAS from GER_REVENDA where EMPRESA = 2"), QStringList{"Outra*#|M9"});
    // The first statement of the test removed user 16's absence and the aliased delete the two of
    // user 15, so the table is empty.
    EXPECT_EQ(rows("select count(*) from MCC_FERIAS"), QStringList{"0"});
    // The head-office statement: no WHERE, every row gets its flag.
    db.exec("UPDATE GER_REVENDA                         \rSET    EMPRESA_REVENDA_MATRIZ =  CASE      \r"
            "                                   WHEN EMPRESA = 1\r                                   AND  REVENDA = 2 THEN\r"
            "                                     'S' \r                                 ELSE      \r"
            "                                     'N' \r                                 END       ");
    // Only the row 1|2 meets both conditions, so the flags in key order are N, S, N. The statement
    // also has bare carriage returns between its words, which have to count as white space.
    EXPECT_EQ(rows("select EMPRESA_REVENDA_MATRIZ from GER_REVENDA order by EMPRESA, REVENDA"),
              (QStringList{"N", "S", "N"}));
}

// Checks that a statement which cannot be answered faithfully raises EDatabaseError and that the
// message names the offending part, instead of returning wrong rows. Some fail on their form, as
// START WITH does, others only on the data, as the division by USUARIO - 15 does at user 15.
TEST_F(OracleDialect, WhatCannotRunFailsNamingIt) {
    struct Bad {
        const char* sql;
        // A fragment, looked for anywhere in the message without regard to case, so the wording
        // around it may change.
        const char* message;
    };
    // When a form listed here becomes supported, its case belongs in one of the lists of expected
    // rows. Values in the messages are those of the statement or of the stored rows: 'abc' in the
    // second case is the name of user 17.
    const Bad cases[] = {
        {"select 'a' + 'b' from dual", "texto não numérico: 'a'"},
        {"select NOME + 1 from GER_USUARIO where USUARIO = 17", "texto não numérico: 'abc'"},
        {"select mod('x', 2) from dual", "MOD: número inválido 'x'"},
        {"select USUARIO / (USUARIO - 15) from GER_USUARIO", "Divisão por zero"},
        {"select to_date('31/02/2026', 'dd/mm/yyyy') from dual", "Data inválida '31/02/2026'"},
        {"select extract(week from sysdate) from dual", "EXTRACT(WEEK"},
        {"select level from dual connect by level <= 3 start with 1 = 1", "START WITH"},
        {"select cod_periodo from mcc_periodo connect by level <= 2 and prior cod_periodo = dta_inicio",
         "CONNECT BY prior cod_periodo = dta_inicio"},
        {"select cod_periodo from mcc_periodo connect by level <= 2", "CONNECT BY sem PRIOR"},
        // Two absences of one salesperson chained on the salesperson alone: the
        // database multiplies them level by level, one chain per row is no answer.
        {"select mme.usuario, DTA_FERIAS_INI + LEVEL - 1 from mcc_ferias mme where mme.usuario = 15 "
         "connect by level <= DTA_FERIAS_FIM + 1 - DTA_FERIAS_INI and PRIOR mme.usuario = mme.usuario "
         "and PRIOR SYS_GUID () IS NOT NULL",
         "CONNECT BY com chave repetida"},
        {"insert into MCC_REGRA_PECA (COD_REGRA, PER_COMISSAO) values (9, 'abc')",
         "Número inválido 'abc' para a coluna MCC_REGRA_PECA.PER_COMISSAO"},
        {"insert into MCC_REGRA_PECA (COD_REGRA, DTA_VALIDADE) values (9, '32/01/2026')", "Data inválida '32/01/2026'"},
        {"select U.NOME from GER_USUARIO U, FAT_VENDEDOR V where U.USUARIO = V.USUARIO(+) or U.USUARIO = 1",
         "junção externa (+) dentro de OR"},
        {"select to_char(sysdate, 'DD/XX') from dual", "máscara"},
        {"select 1 from MCC_PERIODO where DTA_INICIO = 'ontem'", "Data inválida 'ontem' para a coluna DTA_INICIO"},
        {"select 1 from GER_USUARIO where USUARIO = 'x'", "Número inválido 'x' para a coluna USUARIO"},
        {"select rownum from dual", "rownum"},
        {"select 'abc from dual", "sem fim"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            const QueryResult r = db.query(QString::fromUtf8(c.sql));
            // Reached only when the statement was accepted; the rows it gave are printed to show
            // what answer replaced the error.
            ADD_FAILURE() << "no error; rows: " << Rows(r).join(u';').toStdString();
        } catch (const EDatabaseError& e) {
            // Only EDatabaseError is caught, so an exception of another type leaves the loop and
            // fails the test.
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.message), Qt::CaseInsensitive)) << e.Message.toStdString();
            // The connection keeps the same text as the exception, so code that reads lastError
            // afterwards reports the same reason.
            EXPECT_EQ(db.lastError(), e.Message);
        }
    }
    // Nothing was written by the refused statements.
    EXPECT_EQ(rows("select count(*) from MCC_REGRA_PECA"), QStringList{"0"});
}

// Feeds every prefix of each statement to the rewriter, so input can end in the middle of a word,
// a text or a parenthesis. A prefix may be accepted or refused with EDatabaseError; any other
// exception, a crash or an endless loop breaks the test. A new dialect form is covered by adding a
// statement that uses it.
TEST_F(OracleDialect, TruncatedStatementsAreRefusedWithoutHarm) {
    // Every cut of the dialect's forms either rewrites or fails with a database error.
    const char* statements[] = {
        "select cod_periodo, dta_inicio + LEVEL - 1 as data from mcc_periodo connect by level <= dta_fim + 1 - dta_inicio "
        "and PRIOR cod_periodo = cod_periodo and PRIOR SYS_GUID () IS NOT NULL order by 1 , 2",
        "select listagg(NOME, ',') within group (order by NOME desc) from GER_USUARIO",
        "update (select d.PCT_PIS PCT_PIS_d, o.PCT_PIS PCT_PIS_o from GER_REVENDA d, GER_REVENDA o where d.REVENDA = "
        "o.REVENDA) set PCT_PIS_d = PCT_PIS_o where PCT_PIS_o > 1",
        "select U.NOME || '-' || case when U.USUARIO / 2 > 1 then 'a' end from GER_USUARIO U, FAT_VENDEDOR V "
        "where U.USUARIO = V.USUARIO(+) and NOME + 1 > '2' and DTA between '01/01/2026' and '02/01/2026' for update nowait",
        "insert into MCC_REGRA_PECA (COD_REGRA, PER_COMISSAO) values (1, '1,5'), (2, '')",
        "select extract(year from sysdate), to_char(sysdate) from dual",
    };
    int refused = 0;
    for (const char* full : statements) {
        const QString sql = QString::fromUtf8(full);
        // Both ends are included: n = 0 gives the empty text and n = sql.size() the whole
        // statement.
        for (qsizetype n = 0; n <= sql.size(); ++n) {
            try {
                db.rewrite(sql.left(n));
            } catch (const EDatabaseError&) {
                ++refused;
            }
        }
    }
    // Keeps the loop from passing emptily: a rewriter that accepted all the prefixes would raise
    // nothing and fail here.
    EXPECT_GT(refused, 0);
}

// Checks the name, type, size, precision and scale reported for result columns. They have to come
// out the same with and without rows, so for most forms they cannot be taken from the first value.
TEST_F(OracleDialect, ColumnsAreTyped) {
    struct Expect {
        const char* name;
        SqlType type;
        // Size is the declared length of a text column, precision and scale those of a number; 0
        // stands for not declared. numeric(7,2) is thus 0, 7, 2 and varchar(3) is 3, 0, 0.
        int size, precision, scale;
    };
    // Runs a statement and compares its columns in order. It is a lambda so that the ASSERT
    // inside, which returns from the enclosing function, leaves only this check and lets the
    // following ones run.
    auto check = [&](const QString& sql, const std::vector<Expect>& expected) {
        SCOPED_TRACE(sql.toStdString());
        const QueryResult r = db.query(sql);
        // Stops here on a different count, since the loop indexes both lists by the same position.
        ASSERT_EQ(r.columns.size(), qsizetype(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const QueryColumn& c = r.columns[qsizetype(i)];
            // Names written without quotes are expected in upper case, so "amanha" in the
            // statement is AMANHA here.
            EXPECT_EQ(c.name, QString::fromUtf8(expected[i].name));
            // Compares the names of the types rather than the enum values, so that a failure
            // prints readable words.
            EXPECT_EQ(sqlTypeName(c.type), sqlTypeName(expected[i].type)) << c.name.toStdString();
            EXPECT_EQ(c.size, expected[i].size) << c.name.toStdString();
            EXPECT_EQ(c.precision, expected[i].precision) << c.name.toStdString();
            EXPECT_EQ(c.scale, expected[i].scale) << c.name.toStdString();
        }
    };
    // Declared types, also for a result without rows.
    check("select COD_PERIODO, DTA_INICIO, NOME, PCT_PIS from MCC_PERIODO, GER_USUARIO, GER_REVENDA where 1 = 0",
          {{"COD_PERIODO", SqlType::Integer, 0, 0, 0},
           {"DTA_INICIO", SqlType::Date, 0, 0, 0},
           {"NOME", SqlType::Text, 40, 0, 0},
           {"PCT_PIS", SqlType::Float, 0, 7, 2}});
    // Expressions: casts, date arithmetic, date and text functions; with and without rows.
    for (const char* where : {"1 = 1", "1 = 0"}) {
        // The two passes differ only in the WHERE. With 1 = 0 the grouped query gives no rows, so
        // the types must follow from the expressions: a date plus 1 is a date, a date minus a date
        // is a number of days, and max(NOME) in the subquery keeps the 40 of its column.
        check(QStringLiteral("select cast(0 as numeric(7,2)) VAL, cast('' as date) DTA, cast('' as varchar(3)) TXT, "
                             "dta_inicio + 1 as amanha, dta_fim - dta_inicio dias, to_char(dta_inicio, 'YYYY') ano, "
                             "trunc(sysdate) hoje, nvl(dta_fim, sysdate) fim, count(*) qtd, "
                             "case when cod_periodo = 1 then 'um' else 'outro' end nome, "
                             "(select max(NOME) from GER_USUARIO where USUARIO = cod_periodo) NOME_USUARIO "
                             "from mcc_periodo where %1 group by cod_periodo, dta_inicio, dta_fim")
                  .arg(QLatin1String(where)),
              {{"VAL", SqlType::Float, 0, 7, 2},
               {"DTA", SqlType::Date, 0, 0, 0},
               {"TXT", SqlType::Text, 3, 0, 0},
               {"AMANHA", SqlType::Date, 0, 0, 0},
               {"DIAS", SqlType::Float, 0, 0, 0},
               {"ANO", SqlType::Text, 0, 0, 0},
               {"HOJE", SqlType::Date, 0, 0, 0},
               {"FIM", SqlType::Date, 0, 0, 0},
               {"QTD", SqlType::Integer, 0, 0, 0},
               {"NOME", SqlType::Text, 2, 0, 0},
               {"NOME_USUARIO", SqlType::Text, 40, 0, 0}});
    }
    // Values follow their column's type (SQLite keeps whole REALs as integers); a quoted
    // name keeps its case.
    {
        const QueryResult r = db.query("select DTA_INICIO, PCT_PIS, 1 \"Um\" from MCC_PERIODO, GER_REVENDA "
                                       "where COD_PERIODO = 1 and EMPRESA = 2");
        // Period 1 and the single dealership of company 2 make one row; the checks below index it.
        ASSERT_EQ(r.rows.size(), 1);
        // Dates travel as doubles that count days. This one falls on a whole day, so it is a value
        // that could come back as an integer.
        EXPECT_EQ(r.rows[0][0].typeId(), QMetaType::Double);
        EXPECT_EQ(r.rows[0][1].typeId(), QMetaType::Double);
        // A whole number without a declared type stays an integer, so the conversion to double
        // must not be applied to all columns.
        EXPECT_EQ(r.rows[0][2].typeId(), QMetaType::LongLong);
        EXPECT_EQ(r.columns[2].name, QStringLiteral("Um"));
    }
    // Without a declaration or a telling text, the first value decides.
    check("select max(x) m from (select 1.5 x union all select null)", {{"M", SqlType::Float, 0, 0, 0}});
    // A column of NULLs, as "'' IMPOSTOS_PECAS" gives, is a text column.
    check("select COD_PERIODO, '' IMPOSTOS_PECAS from MCC_PERIODO",
          {{"COD_PERIODO", SqlType::Integer, 0, 0, 0}, {"IMPOSTOS_PECAS", SqlType::Text, 0, 0, 0}});
}

// Values are taken in the order in which the placeholders first appear, whether written as ?,
// :name or :1.
TEST_F(OracleDialect, ParametersBindByPosition) {
    // Three placeholders but two values: the second :nome reuses the value of the first, so a
    // repeated name takes no further place in the list.
    EXPECT_EQ(rows("select ?, :nome, :nome || '!' from dual", {42, QStringLiteral("Ana")}), QStringList{"42|Ana|Ana!"});
    // A QDate has to be bound in the form in which date columns are stored, or the comparison
    // would find no row.
    EXPECT_EQ(rows("select count(*) from MCC_PERIODO where DTA_INICIO = ?", {QDate(2026, 3, 10)}), QStringList{"1"});
    EXPECT_EQ(rows("select nvl(?, 'vazio') from dual", {QString()}), QStringList{"vazio"});
    EXPECT_EQ(rows("select :1 + :2 from dual", {1, 2.5}), QStringList{"3.5"});
    // A placeholder without a value is an error. SQLite itself would read an unbound parameter as
    // NULL and answer a row.
    EXPECT_THROW(db.query("select ? from dual", {}), EDatabaseError);
}

}  // namespace

namespace {

double tickingClock = 46000.25;
// Moves on by 0.001 of a day, 86.4 seconds, at each call, so two readings differ even when shown
// to the second.
TDateTime TickingNow() { return tickingClock += 0.001; }

// Oracle gives one SYSDATE for a whole statement. Running the same text twice also checks that the
// moment belongs to the run and is not kept with a statement reused from the first one.
TEST(OracleSysdate, OneValuePerRunOfAStatement) {
    SetClockSource(&TickingNow);
    SqlConnection db;
    db.open(QStringLiteral(":memory:"));
    // Three rows, so that a clock read once per row would give three different moments.
    const QString sql = QStringLiteral("select sysdate from (select 1 x union all select 2 union all select 3)");
    const QStringList first = Rows(db.query(sql)), second = Rows(db.query(sql));
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise keep
    // the ticking clock in place for later tests.
    SetClockSource(nullptr);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first.count(first[0]), 3);    // every row of one run sees the same moment
    EXPECT_EQ(second.count(second[0]), 3);
    EXPECT_NE(first[0], second[0]);          // the next run reads the clock again
}

}  // namespace
