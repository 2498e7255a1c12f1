// The statements the commission calculators, the screens of periods and vacations and
// the session start-up send, as their builders write them (Oracle dialect, date
// literals of the Oracle kind, filter fragments of the list builders), run through the
// SQL layer on a database filled by the demo generator. Each statement's rows are
// checked against a plain SQLite query over the same data, written independently.
//
// This is also what keeps the stand-in's schema complete: every dealership table and
// column the client's own SQL names must exist in db/schema for these statements to
// run, so a statement the client comes to send goes here as its builder writes it.
#include "client/commissions/CalculoOficina.h"
#include "client/commissions/CalculoPecas.h"
#include "client/session/uAplicacao.h"
#include "db/DemoData.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "server/core/ClientSqlGuard.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// The calculation period: March 2025, dealership 1.1.
const QString kIni = QStringLiteral("to_date('01/03/2025','dd/mm/yyyy')");
// This bound is midnight at the start of 31 March, so "between kIni and kFim" takes a date stored
// without a time on the 31st (45747) but not one that carries a time, such as 45747.6. The plain
// queries use the bare number 45747 and cut at the same point. Statements that must reach into the
// last day spell out 23:59:00 instead.
const QString kFim = QStringLiteral("to_date('31/03/2025','dd/mm/yyyy')");
// Dates are compared as day numbers counted from 30/12/1899, the zero day of TDateTime; 45717 is 1
// March 2025. The plain queries repeat this number as a literal because their text is fixed, so a
// change of period has to be made here, in kIni and in each of those queries together.
const int kIniDia = 45717;  // 01/03/2025
// 45717 + 30 = 45747, which gives 31 days with both ends included. CalculatorFrameLookUps counts
// on exactly that many calendar rows.
const int kFimDia = 45747;  // 31/03/2025

// Holds one generated database for the whole suite and two ways into it. Run sends a statement
// through the SQL layer, Raw sends plain SQLite through a second connection, and a test passes
// when both give the same rows, totals or types. The members are static because generating the
// data is done once per suite; the tests shown read from it and write nothing, so they can run in
// any order.
class Corpus : public ::testing::Test {
protected:
    // Holds the database file. It is created first and released last, since both connections keep
    // that file open.
    static inline std::unique_ptr<testsupport::TempDir> dir;
    // The connection under test. Run is the way the tests reach it, and it exists between
    // SetUpTestSuite and TearDownTestSuite.
    static inline std::unique_ptr<server::SqlConnection> db;
    // The corpus runs under the authorizer every client session runs under, so
    // it also proves the guard refuses none of the client's own statements.
    static inline server::ClientSqlGuard guard;
    // A second connection to the same file that goes round the SQL layer and the guard, so a
    // mistake in either cannot change the expected values as well. It is opened read-only, which
    // keeps the queries that supply the expected values from altering the data.
    static inline sqlite3* raw = nullptr;
    static inline QString vendedores;  // the scheme's salespeople: "'10','11',..." as the list builder quotes them

    // The order matters: the file has to be generated before either connection opens it, the guard
    // needs an open connection to be installed on, and the list of salespeople is read with Raw,
    // which needs the raw handle.
    static void SetUpTestSuite()
    {
        dir = std::make_unique<testsupport::TempDir>();
        const QString path = dir->file(QStringLiteral("corpus.db"));
        // Several tests demand that certain situations occur in the data, such as returns of
        // earlier sales, two lines of one part on a work order, or a work order worth 180.25.
        // Another seed or a smaller number of documents could leave such a precondition unmet, and
        // the test would then stop at its ASSERT.
        zeltdb::DemoOptions o;
        o.seed = 3;
        o.documents = 3000;
        zeltdb::createDemoDatabase(path, o, testsupport::SourceDir() + QStringLiteral("/db/schema"));
        // The layer's connection is opened after the generator has returned, so it finds the
        // schema and the rows complete.
        db = std::make_unique<server::SqlConnection>();
        db->open(path);
        // Installed before the first statement of a test, so whatever Run sends passes the
        // authorizer. The guard is a static member and therefore still exists when db is reset in
        // TearDownTestSuite.
        guard.install(*db);
        // The temporary byte array from toUtf8 lives until the end of this full expression, which
        // covers the call that reads its pointer. SQLITE_OPEN_READONLY also means that a missing
        // file is not created here as an empty database.
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // Collects the user codes (USUARIO) and not the salesperson codes (VENDEDOR), because the
        // filters built from this list test USU.USUARIO. Users 10 and 11 become '10' and '11',
        // each in quotes although the codes are numbers.
        QStringList ids;
        for (const QVariantList& r : Raw("select USUARIO from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1 order by VENDEDOR"))
            ids << QStringLiteral("'%1'").arg(r[0].toLongLong());
        // The result reads "'10', '11'" and can go straight between the brackets of an "in (...)".
        // Pecas and Oficina take the quotes and blanks off again, because the calculators expect
        // the bare form "10,11".
        vendedores = ids.join(QStringLiteral(", "));
    }
    // Both connections are closed before the directory object is released, because some platforms
    // refuse to delete a file that is still open.
    static void TearDownTestSuite()
    {
        // sqlite3_close succeeds only when no prepared statement is left on the connection, which
        // is why Raw finalizes its statement before it returns.
        sqlite3_close(raw);
        // Clears the pointer so that nothing later can reach a closed connection through it;
        // sqlite3_close accepts a null pointer and does nothing.
        raw = nullptr;
        db.reset();
        dir.reset();
    }

    // A plain SQLite query, without the layer.
    static QList<QVariantList> Raw(const char* sql)
    {
        // Filled row by row in the order SQLite delivers them. A query that fails to compile gives
        // an empty list, which is also what a query without rows gives; the recorded failure tells
        // the two apart.
        QList<QVariantList> out;
        sqlite3_stmt* st = nullptr;
        // The length -1 makes SQLite read up to the terminating zero, so callers must pass a
        // zero-terminated text. When compiling fails, st stays null and there is nothing to
        // finalize, so the early return leaks no statement.
        if (sqlite3_prepare_v2(raw, sql, -1, &st, nullptr) != SQLITE_OK) {
            // ADD_FAILURE records the error and lets the function go on to its return. The ASSERT
            // macros cannot be used here, because they return without a value and this function
            // must return a list.
            ADD_FAILURE() << sqlite3_errmsg(raw) << "\n" << sql;
            return out;
        }
        // The loop ends on any result other than a row, so the end of the data and an error while
        // stepping both finish it. The column values must be taken before the next step, which
        // makes the pointers of the current row invalid.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row << QVariant(qint64(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, i)); break;
                case SQLITE_NULL: row << QVariant(); break;
                // Text ends up here. fromUtf8 copies the characters, which is needed because
                // SQLite's buffer does not survive the next step or the finalize.
                default: row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                }
            }
            out << row;
        }
        // Releases the statement whether or not it gave rows; an open statement would keep the
        // connection from closing at the end of the suite.
        sqlite3_finalize(st);
        return out;
    }
    // value(0) returns a default where an index does not exist, so an empty result or a NULL
    // counts as 0 instead of reading past the list. A failed query therefore gives 0 too, next to
    // the failure Raw has recorded.
    static qint64 RawCount(const char* sql) { return Raw(sql).value(0).value(0).toLongLong(); }
    // As with RawCount, a sum over no rows is NULL in SQL and comes back as 0.0.
    static double RawSum(const char* sql) { return Raw(sql).value(0).value(0).toDouble(); }

    // Sends a statement through the layer and turns a database error into a recorded failure with
    // an empty result. The test keeps running, so a loop over many statements reports each one
    // that fails and not just the first.
    static server::QueryResult Run(const QString& sql)
    {
        try {
            return db->query(sql);
        } catch (const EDatabaseError& e) {
            // The statement's text is put beside the message because most statements are assembled
            // from pieces and cannot be found in the source as they were sent.
            ADD_FAILURE() << e.Message.toStdString() << "\n" << sql.toStdString();
            return {};
        }
    }
    // Adds up one column over all rows. NULL values count as 0, which matches how SQL's sum passes
    // over them.
    static double Sum(const server::QueryResult& r, const char* column)
    {
        // A missing column gives a negative index. The check below records it, and row.value(c)
        // then yields an invalid variant, so the sum ends at 0 instead of reading outside the row.
        const int c = r.columnIndex(QString::fromLatin1(column));
        EXPECT_GE(c, 0) << column;
        double s = 0;
        for (const QVariantList& row : r.rows)
            s += row.value(c).toDouble();
        return s;
    }
    // Gives the type the layer reports for a column. This belongs to the result and not to a row,
    // so it can be checked on results that are empty or hold NULL alone.
    static server::SqlType TypeOf(const server::QueryResult& r, const char* column)
    {
        const int c = r.columnIndex(QString::fromLatin1(column));
        // A column that is not there answers Unknown, which makes the caller's comparison fail
        // without indexing the column list with a negative number.
        return c < 0 ? server::SqlType::Unknown : r.columns[c].type;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Session look-ups at start-up and login.

TEST_F(Corpus, SessionLookUps)
{
    // User 10 is an ordinary user of the demo and appears again below in the e-mail look-up and
    // the function check. The double blanks are part of the statement as it is sent and are left
    // as they are.
    const server::QueryResult links = Run(QStringLiteral("select EMPRESA, REVENDA, CAIXA, IMPRESSORA, PADRAO  from GER_USUARIO_REVENDA  where USUARIO = 10"));
    // Asked for separately because the comparison below would also hold with zero rows on both
    // sides and would then prove nothing. The same pairing of "more than none" and "equal" recurs
    // through these tests.
    EXPECT_GT(links.rows.size(), 0);
    EXPECT_EQ(links.rows.size(), RawCount("select count(*) from GER_USUARIO_REVENDA where USUARIO = 10"));

    // The e-mail is upper-cased by the client and compared with upper(EMAIL).
    const server::QueryResult fed = Run(QStringLiteral("select USUARIO, LOGIN, SENHA  from GER_USUARIO  where upper(EMAIL) = 'U10@ZELT.EXAMPLE'"));
    // ASSERT and not EXPECT, because the next lines index row 0 and the test must stop when it is
    // missing.
    ASSERT_EQ(fed.rows.size(), 1);
    EXPECT_EQ(fed.rows[0][0].toLongLong(), 10);
    // Column 1 is LOGIN by its place in the select list. The expected login is read from the data,
    // so the test does not depend on what the generator calls the user.
    EXPECT_EQ(fed.rows[0][1].toString(), Raw("select LOGIN from GER_USUARIO where USUARIO = 10")[0][0].toString());

    // Checks that the star form is accepted and loses no company; the column list is whatever the
    // schema holds.
    EXPECT_EQ(Run(QStringLiteral("select * from GER_EMPRESA order by EMPRESA")).rows.size(), RawCount("select count(*) from GER_EMPRESA"));
    // The long column list is much of the point here: a column missing from the schema makes the
    // statement fail inside Run, although the checks below look at just two of the columns.
    const server::QueryResult revendas = Run(QStringLiteral(
        "select REVENDA, RAZAO_SOCIAL, CNPJ, CLIENTE,        REVENDA_MONTADORA, NOME_FANTASIA,        USA_NOME_FANTASIA_RODAPE, "
        "QDT_HORAS_DIF_SERVIDOR,        MARCA, TIPO_MARCA, DIR_ARQUIVOS, DIR_ARQUIVOS_WEB,        DIR_ARQUIVOS_EXPORTACAO, "
        "EXTENSAO_RELATORIO,        UF, ESTPECAS_ST, IPI_VENDA, USA_PAF_ECF,        HOMOLOGACAO, ID_NO_ICARROS, USA_NFCE,        "
        "NFCE_ENDERECO, SISTEMA_SAT, URL_ZELT_DMS,        DOWNLOAD_DOC_CNPJ_REVENDA  from GER_REVENDA  where EMPRESA = 1 order by REVENDA"));
    // Company 1 has exactly two dealerships, and "order by REVENDA" fixes that row 0 is dealership
    // 1 and row 1 is dealership 2.
    ASSERT_EQ(revendas.rows.size(), 2);
    EXPECT_EQ(revendas.rows[0][0].toInt(), 1);
    EXPECT_EQ(revendas.rows[1][0].toInt(), 2);
    // Text columns must be reported as Text and not as Unknown.
    EXPECT_EQ(TypeOf(revendas, "RAZAO_SOCIAL"), server::SqlType::Text);

    // ADMIN may process on another date (function 247); an ordinary user may not.
    EXPECT_EQ(Run(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = 1 and    FUNCAO =  247")).rows.size(), 1);
    EXPECT_EQ(Run(QStringLiteral(" select USUARIO from GER_FUNCAO_USUARIO  where  USUARIO = 10 and    FUNCAO =  247")).rows.size(), 0);
}

// ---------------------------------------------------------------------------
// Calculator frame: salesperson data, paid weekly rest days.

TEST_F(Corpus, CalculatorFrameLookUps)
{
    // The name is compared with a plain read of the same user; the code and CPF columns are
    // checked by the statement being accepted.
    const server::QueryResult usu = Run(QStringLiteral(" select NOME,CODIGO_FUNCIONAL, CPF  from GER_USUARIO  where USUARIO = 10"));
    ASSERT_EQ(usu.rows.size(), 1);
    EXPECT_EQ(usu.rows[0][0].toString(), Raw("select NOME from GER_USUARIO where USUARIO = 10")[0][0].toString());

    // One parameter row per dealership is expected, and row 0 is read right after, hence the
    // ASSERT.
    const server::QueryResult meio = Run(QStringLiteral("SELECT VALOR_MEIO_TURNO FROM PEC_PARAMETRO   WHERE EMPRESA = 1    AND REVENDA = 1"));
    ASSERT_EQ(meio.rows.size(), 1);
    EXPECT_DOUBLE_EQ(meio.rows[0][0].toDouble(), RawSum("select VALOR_MEIO_TURNO from PEC_PARAMETRO where EMPRESA = 1 and REVENDA = 1"));

    // The period's dates are spliced in as to_date expressions, so this also covers the layer's
    // translation of a date literal inside "between".
    const server::QueryResult cal = Run(QStringLiteral(" select dta_calendario,         tipo_da_data    from   ger_calendario  where  empresa = 1 and    revenda = 1 and    dta_calendario between ") +
                                kIni + QStringLiteral(" and ") + kFim);
    ASSERT_EQ(cal.rows.size(), 31);  // every day of March, both ends included
    // The statement writes the column in lower case and the look-up asks in upper case, so this
    // line also holds the layer to finding a column whatever case it was written in. A miss would
    // give Unknown and fail the comparison.
    EXPECT_EQ(TypeOf(cal, "DTA_CALENDARIO"), server::SqlType::Date);
    // Two counters over the same rows: "N" is counted against the plain query, "F" against the
    // calendar itself.
    int uteis = 0, folgas = 0;
    for (const QVariantList& r : cal.rows) {
        // Adds the result of the comparison, 1 for a match and 0 otherwise.
        uteis += r[1].toString() == QLatin1String("N");
        folgas += r[1].toString() == QLatin1String("F");
    }
    // The plain query finds the days by number, 45717 to 45747, because the stored dates are day
    // numbers. No date function is used, which keeps this side independent of the layer's date
    // handling.
    EXPECT_EQ(uteis, RawCount("select count(*) from GER_CALENDARIO where EMPRESA = 1 and REVENDA = 1 and DTA_CALENDARIO between 45717 and 45747 and TIPO_DA_DATA = 'N'"));
    // They are the 2nd, 9th, 16th, 23rd and 30th. The expected number comes from the calendar and
    // not from the data, so a generator that marked the wrong days would show up here.
    EXPECT_EQ(folgas, 5);  // the Sundays of March 2025
}

// ---------------------------------------------------------------------------
// Vehicle calculator.

namespace {

// Opens each of the vehicle statements and ends in a comma, so a further column must follow. It
// relies on the aliases USU and VEN in the statement's own "from". The column called VENDEDOR
// holds the user's code, and as column 0 it is what the tests compare with the salespeople they
// asked for.
const QString kCabeca = QStringLiteral(" select USU.USUARIO VENDEDOR,           USU.NOME NOME_VENDEDOR,         coalesce(VEN.EXTERNO,'N') EXTERNO, ");

// Drops a row whose document date lies in a vacation of the salesperson, first and last day
// included. It needs the aliases USU and FMC, so a statement that does not read FAT_MOVIMENTO_CAPA
// as FMC, such as the direct sales, cannot use it. In the statement for returns FMC is the return,
// so the return's date decides.
const QString kFerias = QStringLiteral(
    " and not exists (select 1   from MCC_FERIAS  where USU.USUARIO = MCC_FERIAS.USUARIO    and FMC.DTA_ENTRADA_SAIDA >= "
    "MCC_FERIAS.DTA_FERIAS_INI    and FMC.DTA_ENTRADA_SAIDA <= MCC_FERIAS.DTA_FERIAS_FIM)");

// The four columns that PagoColunas gives for paid values, with the same names and in the same
// order, for statements that read no payments. The casts give each column its type although it
// holds no value: '' counts as NULL, yet the date column must still be reported as a date, which
// VehicleRuleAndNormalSales checks.
const QString kPagoVazio = QStringLiteral(
    ", cast(0 as integer) as TITULO,   cast('' as varchar(3)) as DUPLICATA,   cast('' as date) as DTA_PAGAMENTO,   cast(0 as "
    "numeric(7,2)) as VAL_PAGAMENTO ");

// The amount is the payment less its discount, a missing discount counting as 0: 100.00 paid with
// 5.00 off gives 95.00. It needs the tables of PagoTabelas and the joins of PagoFiltro, so the
// three go into a statement together.
QString PagoColunas()
{
    return QStringLiteral(", ft.TITULO,   ft.DUPLICATA,   ftp.DTA_PAGAMENTO,   (ftp.VAL_PAGAMENTO - coalesce(ftp.VAL_DESCONTO, 0)) as VAL_PAGAMENTO ");
}
// Starts with a comma because it is appended to a finished "from" list. Without PagoFiltro these
// two tables would be joined to nothing and each sale would be repeated for each title and
// payment.
QString PagoTabelas() { return QStringLiteral(", FIN_TITULO ft , FIN_TITULO_PAGAMENTO ftp "); }
// Links the invoice to its titles by operation and the titles to their payments by the full title
// key, then keeps the payments dated in the period. One row results per payment, so a sale paid in
// three instalments in March comes three times. The lower-case fmc and the upper-case FMC
// elsewhere are one alias, since SQL names ignore case.
QString PagoFiltro()
{
    return QStringLiteral(" and ft.EMPRESA = fmc.EMPRESA  and ft.REVENDA = fmc.REVENDA  and ft.OPERACAO = fmc.OPERACAO  and ftp.EMPRESA = "
                          "ft.EMPRESA  and ftp.REVENDA = ft.REVENDA  and ftp.TITULO = ft.TITULO  and ftp.DUPLICATA = ft.DUPLICATA  and "
                          "ftp.CLIENTE = ft.CLIENTE  and ftp.TIPO = ft.TIPO  and ftp.DTA_PAGAMENTO between ") +
           kIni + QStringLiteral(" and ") + kFim;
}

// Keeps a document when at least one payment of its proposal has a condition that counts for
// commission. Being an "exists", it leaves the number of rows alone even when several payments
// qualify, which a join would not. It needs the alias VPR.
const QString kPagamentoComissao = QStringLiteral(
    "  and exists (select 1           from VEI_PAGAMENTO VP,                FAT_CONDICAO_PAGAMENTO FCP          where VP.EMPRESA = VPR.EMPRESA "
    "           and VP.REVENDA = VPR.REVENDA            and VP.PROPOSTA = VPR.PROPOSTA            and VP.EMPRESA = FCP.EMPRESA            "
    "and VP.CONDICAO = FCP.CONDICAO            and FCP.CONSIDERAR_NA_COMISSAO = 'S')");

// Normal sales (with the paid-value parts of the rule's APLICAR_SOBRE).
QString VendaVeiculos(const QString& vendedores, bool pago)
{
    // Assembles the sale statement: head, columns, paid-value columns, tables, joins, period,
    // filters, salesperson list. VALOR_VENDA is the sum of the proposal's payments that count for
    // commission, not the invoice total. DIAS_ESTOQUE subtracts whole days from a start date
    // chosen by DTA_CALCULO_ESTOQUE; with VEI.DTA_ENTRADA on 1 February and the sale on 10 March
    // it is 37. A sale with a return document in the same period is left out; one returned later
    // stays.
    return kCabeca + QStringLiteral(
        "        (select NOME           from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        FMC.CLIENTE,        "
        "FMC.CONTATO,        VPR.PROPOSTA,        (FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO,        "
        "FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        (select sum(vp.val_pagamento)           from VEI_PAGAMENTO VP,                "
        "FAT_CONDICAO_PAGAMENTO FCP          where VP.EMPRESA = VPR.EMPRESA            and VP.REVENDA = VPR.REVENDA            and "
        "VP.PROPOSTA = VPR.PROPOSTA            and VP.EMPRESA = FCP.EMPRESA            and VP.CONDICAO = FCP.CONDICAO            and "
        "FCP.CONSIDERAR_NA_COMISSAO = 'S') VALOR_VENDA,        FMV.VAL_DESCONTO,        FMV.VAL_CUSTO CUSTO_CONTABIL,        "
        "VEI.PRECO_MINIMO_COMERCIALIZACAO VAL_TABELA,        FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        "
        "VEI.VEICULO,        VEI.CATEGORIA_VEICULO,        FMC.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        "
        "VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        VEI.PRECO_CONCESSIONARIA,        VEI.EMPRESA EMPRESA_VEICULO,        "
        "VEI.REVENDA_ORIGEM REVENDA_VEICULO,        VEI.MODELO COD_MODELO,        (SELECT max(DES_MODELO)           FROM VEI_MODELO "
        "         WHERE EMPRESA = VEI.EMPRESA            AND MODELO = VEI.MODELO) DES_MODELO,        "
        "trunc(coalesce(VEI.DTA_VENDA, SYSDATE)) - trunc(decode(PAR.DTA_CALCULO_ESTOQUE, '1', VEI.DTA_INICIO_CORRECAO, '2', "
        "VEI.DTA_FAT_FABRICA, VEI.DTA_ENTRADA)) DIAS_ESTOQUE,        VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        "
        "FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        "
        "FMC.FATOPERACAO,        FMC.FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        "
        "FMC.TOT_NOTA_FISCAL,        VEI.VAL_COMISSAO_VENDEDOR ") +
           (pago ? PagoColunas() : kPagoVazio) +
           QStringLiteral(
               "   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV,        FAT_NOTAS_VENDEDOR FNV,        VEI_VEICULO VEI,  "
               "      FAT_VENDEDOR VEN,        GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA, "
               "       VEI_PROPOSTA VPR,        VEI_NEGOCIACAO VNE,        VEI_PARAMETRO PAR,        FAT_TIPO_TRANSACAO TT,        "
               "OFI_FICHA_SEGUIMENTO OFS ") +
           (pago ? PagoTabelas() : QString()) +
           QStringLiteral(
               "  where FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    "
               "and FMC.SERIE_NOTA_FISCAL = FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = "
               "FMV.CONTADOR    and FMC.EMPRESA = FNV.EMPRESA    and FMC.REVENDA = FNV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = "
               "FNV.NUMERO_NOTA_FISCAL    and FMC.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = "
               "FNV.TIPO_TRANSACAO    and FMC.CONTADOR = FNV.CONTADOR    and FMC.EMPRESA = PAR.EMPRESA    and FMC.REVENDA = "
               "PAR.REVENDA    and FMC.EMPRESA = DEP.EMPRESA    and FMC.REVENDA = DEP.REVENDA    and FMC.DEPARTAMENTO = "
               "DEP.DEPARTAMENTO    and FNV.EMPRESA = VEN.EMPRESA    and FNV.REVENDA = VEN.REVENDA    and FNV.VENDEDOR = "
               "VEN.VENDEDOR    and VEN.USUARIO = USU.USUARIO    and FMV.EMPRESA = VEI.EMPRESA    and FMV.VEICULO = VEI.VEICULO    "
               "and VEI.EMPRESA = VMO.EMPRESA    and VEI.MODELO = VMO.MODELO    and VMO.EMPRESA = VFA.EMPRESA    and VMO.FAMILIA = "
               "VFA.FAMILIA    and FMC.EMPRESA = VPR.EMPRESA    and FMC.REVENDA = VPR.REVENDA    and FMC.CONTATO = VPR.CONTATO    "
               "and VPR.EMPRESA = VNE.EMPRESA    and VPR.REVENDA = VNE.REVENDA    and VPR.PROPOSTA = VNE.PROPOSTA    and "
               "VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO    and FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F'    "
               "and OFS.CHASSI = VEI.CHASSI   and ( (FMC.EMPRESA = 1 and FMC.REVENDA = 1))   and FMC.DTA_ENTRADA_SAIDA between ") +
           kIni + QStringLiteral(" and ") + kFim +
           QStringLiteral("   and (TT.TIPO = 'S'    and  TT.SUBTIPO_TRANSACAO in ('N','I')) "
                          "   and not exists (select 1                      from FAT_MOVIMENTO_CAPA FMC1                     where "
                          "FMC.EMPRESA = FMC1.EMPRESA                       and FMC.REVENDA = FMC1.REVENDA                       and "
                          "FMC.FATOPERACAO = FMC1.FATOPERACAO_ORIGINAL                       and FMC.STATUS = 'F'                    "
                          "   and FMC1.DTA_ENTRADA_SAIDA between ") +
           kIni + QStringLiteral(" and ") + kFim + QStringLiteral(")") + kFerias + kPagamentoComissao + (pago ? PagoFiltro() : QString()) +
           QStringLiteral(" and (  (USU.USUARIO in (") + vendedores + QStringLiteral("))  )");
}

// Plain SQLite: the invoices of the sales above, one row per invoice salesperson.
const char* const kVendasPlanas = R"SQL(
select count(*), coalesce(sum(vv.v), 0), coalesce(sum(c.TOT_NOTA_FISCAL), 0) %PAGO%
  from FAT_MOVIMENTO_CAPA c
  join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO and t.TIPO = 'S' and t.SUBTIPO_TRANSACAO in ('N', 'I')
  join FAT_MOVIMENTO_VEICULO m using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_NOTAS_VENDEDOR n using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_VENDEDOR f on f.EMPRESA = n.EMPRESA and f.REVENDA = n.REVENDA and f.VENDEDOR = n.VENDEDOR
  join VEI_PROPOSTA p on p.EMPRESA = c.EMPRESA and p.REVENDA = c.REVENDA and p.CONTATO = c.CONTATO
  join (select vp.EMPRESA, vp.REVENDA, vp.PROPOSTA, sum(vp.VAL_PAGAMENTO) v
          from VEI_PAGAMENTO vp join FAT_CONDICAO_PAGAMENTO cp on cp.EMPRESA = vp.EMPRESA and cp.CONDICAO = vp.CONDICAO
         where cp.CONSIDERAR_NA_COMISSAO = 'S' group by 1, 2, 3) vv
    on vv.EMPRESA = p.EMPRESA and vv.REVENDA = p.REVENDA and vv.PROPOSTA = p.PROPOSTA
 where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and c.DTA_ENTRADA_SAIDA between 45717 and 45747
   and not exists (select 1 from FAT_MOVIMENTO_CAPA r where r.EMPRESA = c.EMPRESA and r.REVENDA = c.REVENDA
                   and r.FATOPERACAO_ORIGINAL = c.FATOPERACAO and r.DTA_ENTRADA_SAIDA between 45717 and 45747)
   and not exists (select 1 from MCC_FERIAS v where v.USUARIO = f.USUARIO
                   and c.DTA_ENTRADA_SAIDA between v.DTA_FERIAS_INI and v.DTA_FERIAS_FIM)
)SQL";

// Replaces the text "\n where" of the plain sale query, so it has to end with that same line
// itself or the conditions would lose their keyword. It joins titles and payments as the
// calculator's paid form does, which gives one row per payment in the period.
const char* const kPagamentosPlanos = R"SQL(
  join FIN_TITULO ti on ti.EMPRESA = c.EMPRESA and ti.REVENDA = c.REVENDA and ti.OPERACAO = c.OPERACAO
  join FIN_TITULO_PAGAMENTO tp on tp.EMPRESA = ti.EMPRESA and tp.REVENDA = ti.REVENDA and tp.TITULO = ti.TITULO
       and tp.DUPLICATA = ti.DUPLICATA and tp.CLIENTE = ti.CLIENTE and tp.TIPO = ti.TIPO
       and tp.DTA_PAGAMENTO between 45717 and 45747
 where)SQL";

// Builds the plain counterpart of VendaVeiculos. Without paid values the row has three columns:
// count, commissionable payments and invoice totals. With them a fourth follows.
QByteArray VendasPlanas(bool pago)
{
    // A working copy; the constant keeps its markers for the next call.
    QByteArray sql(kVendasPlanas);
    // Adds the fourth column, read as plano[0][3], or removes the marker. Reading index 3 is
    // therefore valid just for the form with paid values.
    sql.replace("%PAGO%", pago ? ", sum(tp.VAL_PAGAMENTO - coalesce(tp.VAL_DESCONTO, 0))" : "");
    // The search text is a line break, one blank and "where", which occurs once: the inner "where"
    // of the payment subquery stands behind more blanks and does not match. Indenting the outer
    // "where" differently would make the replacement find nothing.
    if (pago)
        sql.replace("\n where", kPagamentosPlanos);
    // Callers take constData from the returned array within the same expression, so the bytes live
    // until Raw has finished with them.
    return sql;
}

}  // namespace

// Reads vehicle rule 1 and then the normal sales without paid values, which it compares with the
// plain query in number and value before it looks at single rows.
TEST_F(Corpus, VehicleRuleAndNormalSales)
{
    // "MRV.*" brings the rule's own columns and the two '' columns are added behind them, so the
    // layer must place named columns correctly after a star.
    const server::QueryResult regra = Run(QStringLiteral(
        " select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       MCC_REGRA_VEICULO MRV  where MRE.COD_REGRA = 1"
        "   and MRE.COD_REGRA = MRV.COD_REGRA "));
    // The checks below read row 0 by column index, so the rule must be there.
    ASSERT_EQ(regra.rows.size(), 1);
    EXPECT_EQ(regra.rows[0][regra.columnIndex(QStringLiteral("EMPRESA_REVENDA"))].toString(), QStringLiteral("1.1"));
    EXPECT_TRUE(regra.rows[0][regra.columnIndex(QStringLiteral("IMPOSTOS_PECAS"))].isNull());  // '' is NULL

    // The list of all the scheme's salespeople is used, so the salesperson filter should remove
    // nothing that the plain query keeps; the plain query has no such list.
    const server::QueryResult vendas = Run(VendaVeiculos(vendedores, false));
    const QList<QVariantList> plano = Raw(VendasPlanas(false).constData());
    // Guards the comparisons that follow and the use of row 0 further down.
    ASSERT_GT(vendas.rows.size(), 0);
    // Both sides give a row for each salesperson of an invoice: an invoice shared by two people
    // counts twice in either number, and its amounts are added twice in either sum.
    EXPECT_EQ(vendas.rows.size(), plano[0][0].toLongLong());
    // The tolerance of half a cent allows for sums of doubles taken in a different order, and
    // still shows a difference of one cent.
    EXPECT_NEAR(Sum(vendas, "VALOR_VENDA"), plano[0][1].toDouble(), 0.005);
    EXPECT_NEAR(Sum(vendas, "TOT_NOTA_FISCAL"), plano[0][2].toDouble(), 0.005);
    EXPECT_EQ(TypeOf(vendas, "DTA_VENDA"), server::SqlType::Date);
    // The column holds NULL alone in this form, so its type can come from nothing but the cast in
    // kPagoVazio.
    EXPECT_EQ(TypeOf(vendas, "DTA_PAGAMENTO"), server::SqlType::Date);
    EXPECT_EQ(TypeOf(vendas, "VAL_PAGAMENTO"), server::SqlType::Float);
    // A difference of two dates is a number of days and must not be reported as a date.
    EXPECT_EQ(TypeOf(vendas, "DIAS_ESTOQUE"), server::SqlType::Float);
    EXPECT_EQ(TypeOf(vendas, "NRO_DOCUMENTO"), server::SqlType::Text);
    // The indexes are looked up once before the loop, since they are the same for all rows of a
    // result.
    const int doc = vendas.columnIndex(QStringLiteral("NRO_DOCUMENTO"));
    const int nota = vendas.columnIndex(QStringLiteral("NUMERO_NOTA_FISCAL"));
    const int serie = vendas.columnIndex(QStringLiteral("SERIE_NOTA_FISCAL"));
    const int dta = vendas.columnIndex(QStringLiteral("DTA_VENDA"));
    const int dias = vendas.columnIndex(QStringLiteral("DIAS_ESTOQUE"));
    for (const QVariantList& r : vendas.rows) {
        // The document text is joined by the database with "||"; the same text is put together
        // here from the two separate columns, which also shows that the number is not turned into
        // a form with decimals.
        EXPECT_EQ(r[doc].toString(), r[nota].toString() + u'-' + r[serie].toString());
        // Checks the date row by row, in addition to the counts: a wrong bound that exchanged one
        // sale for another would leave the number of rows the same.
        EXPECT_GE(r[dta].toDouble(), kIniDia);
        EXPECT_LE(r[dta].toDouble(), kFimDia);
        // A NULL start date would make the whole difference NULL. The test therefore shows that
        // the "decode" picks a date that is filled in for each sale found.
        EXPECT_FALSE(r[dias].isNull());
    }
    // No salesperson on vacation on the invoice's date is credited.
    EXPECT_EQ(RawCount("select count(*) from MCC_FERIAS"), RawCount("select count(*) from MCC_FERIAS where DTA_FERIAS_FIM >= DTA_FERIAS_INI"));

    // Only the salespeople of the list: one of them alone gives a part of the rows.
    const QString um = vendas.rows[0][0].toString();
    // The same statement with a list of one code, taken from row 0 so that it is known to have
    // sales.
    const server::QueryResult dele = Run(VendaVeiculos(QStringLiteral("'") + um + QStringLiteral("'"), false));
    EXPECT_GT(dele.rows.size(), 0);
    for (const QVariantList& r : dele.rows)
        EXPECT_EQ(r[0].toString(), um);
}

// Runs the paid form of the sale statement, in which a sale without a payment in the period
// disappears and one with several payments repeats.
TEST_F(Corpus, VehicleSalesByPaidValue)
{
    // One row per payment of the invoice's receivables made in the period.
    const server::QueryResult pagos = Run(VendaVeiculos(vendedores, true));
    // Built with the payment joins, so the count is one of payments and not of invoices.
    const QList<QVariantList> plano = Raw(VendasPlanas(true).constData());
    ASSERT_GT(pagos.rows.size(), 0);
    EXPECT_EQ(pagos.rows.size(), plano[0][0].toLongLong());
    // Index 3 is the sum that VendasPlanas adds for this form.
    EXPECT_NEAR(Sum(pagos, "VAL_PAGAMENTO"), plano[0][3].toDouble(), 0.005);
    // The bounds are now checked on the payment date; the invoice date has its own condition and
    // is tested in the test before.
    const int dp = pagos.columnIndex(QStringLiteral("DTA_PAGAMENTO"));
    for (const QVariantList& r : pagos.rows) {
        EXPECT_GE(r[dp].toDouble(), kIniDia);
        EXPECT_LE(r[dp].toDouble(), kFimDia);
    }
}

namespace {

// Ties the invoice line to vehicle, model and family. It begins with "and", so it must follow a
// finished condition, and it needs the aliases FMV, VEI, VMO and VFA in the "from" list.
const QString kJuncaoVeiculo = QStringLiteral(
    "    and FMV.EMPRESA = VEI.EMPRESA    and FMV.VEICULO = VEI.VEICULO    and VEI.EMPRESA = VMO.EMPRESA    and VEI.MODELO = VMO.MODELO "
    "   and VMO.EMPRESA = VFA.EMPRESA    and VMO.FAMILIA = VFA.FAMILIA ");

// Here FMC is the return and FMC1 the sale it takes back, linked by the return's
// FATOPERACAO_ORIGINAL. The salespeople are read from the sale, while date, amounts and document
// number are the return's.
QString DevolucaoVeiculos(const QString& vendedores)
{
    // The sale must be older than the period and the return inside it. A car sold on 20 February
    // and returned on 5 March comes out here; one sold on 3 March and returned on 20 March comes
    // out neither here nor among the sales, which leave it out for its return in the period. A
    // sale is thus not deducted without having been credited earlier.
    return kCabeca + QStringLiteral(
        "        (select count(*)           from FAT_NOTAS_VENDEDOR FNV2          where FNV2.EMPRESA = FMC1.EMPRESA            and "
        "FNV2.REVENDA = FMC1.REVENDA            and FNV2.NUMERO_NOTA_FISCAL = FMC1.NUMERO_NOTA_FISCAL            and "
        "FNV2.SERIE_NOTA_FISCAL = FMC1.SERIE_NOTA_FISCAL            and FNV2.TIPO_TRANSACAO = FMC1.TIPO_TRANSACAO            and "
        "FNV2.CONTADOR = FMC1.CONTADOR) QTDE_VENDEDOR,        (select NOME           from FAT_CLIENTE          where CLIENTE = "
        "FMC.CLIENTE )NOME_CLIENTE,        FMC.CLIENTE,        FMC.CONTATO,        VPR.PROPOSTA,        ('DEV : ' || "
        "FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL) NRO_DOCUMENTO,        (FMC1.NUMERO_NOTA_FISCAL || ' - ' || "
        "FMC1.SERIE_NOTA_FISCAL) NRO_DOCUMENTO_VENDA,        FMC.DTA_ENTRADA_SAIDA DTA_VENDA,        FMC1.DTA_ENTRADA_SAIDA "
        "DTA_VENDA_VENDA,        (FMV.VAL_TOTAL - coalesce(FMV.VAL_DESCONTO,0)) VALOR_VENDA,        FMV.VAL_DESCONTO,        "
        "FMV.VAL_DEVERIA,        FMV.VAL_CUSTO CUSTO_CONTABIL,        FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,  "
        "      VEI.VEICULO,        FMC.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        VEI.VAL_PRESENTE_VENDA "
        "VALOR_VENDA_PRES,        VEI.EMPRESA EMPRESA_VEICULO,        VEI.REVENDA_ORIGEM REVENDA_VEICULO,        VEI.MODELO "
        "COD_MODELO,        VMO.DES_MODELO DES_MODELO,        VFA.MARCA,        FMC.EMPRESA,        FMC.REVENDA,        "
        "FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,        FMC.CONTADOR,        "
        "FMC.FATOPERACAO,        FMC.FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        "
        "FMC.TOT_NOTA_FISCAL,        VEI.VAL_COMISSAO_VENDEDOR ") +
           kPagoVazio +
           QStringLiteral(
               "   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_CAPA FMC1,        FAT_MOVIMENTO_VEICULO FMV,        "
               "FAT_NOTAS_VENDEDOR FNV,        VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        GER_USUARIO USU,        "
               "GER_DEPARTAMENTO DEP,        VEI_MODELO VMO,        VEI_FAMILIA VFA,        VEI_PROPOSTA VPR,        "
               "FAT_TIPO_TRANSACAO TT,        OFI_FICHA_SEGUIMENTO OFS   where FMC.EMPRESA = FMC1.EMPRESA    and FMC.REVENDA = "
               "FMC1.REVENDA    and FMC.FATOPERACAO_ORIGINAL  = FMC1.FATOPERACAO    and FMC.EMPRESA = FMV.EMPRESA    and "
               "FMC.REVENDA = FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    and FMC.SERIE_NOTA_FISCAL = "
               "FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = FMV.CONTADOR    and "
               "FMC1.EMPRESA = FNV.EMPRESA    and FMC1.REVENDA = FNV.REVENDA    and FMC1.NUMERO_NOTA_FISCAL = "
               "FNV.NUMERO_NOTA_FISCAL    and FMC1.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL    and FMC1.TIPO_TRANSACAO = "
               "FNV.TIPO_TRANSACAO    and FMC1.CONTADOR = FNV.CONTADOR    and FMC.EMPRESA = DEP.EMPRESA    and FMC.REVENDA = "
               "DEP.REVENDA    and FMC.DEPARTAMENTO = DEP.DEPARTAMENTO    and FNV.EMPRESA = VEN.EMPRESA    and FNV.REVENDA = "
               "VEN.REVENDA    and FNV.VENDEDOR = VEN.VENDEDOR    and VEN.USUARIO = USU.USUARIO ") +
           kJuncaoVeiculo +
           QStringLiteral("    and FMC1.EMPRESA = VPR.EMPRESA    and FMC1.REVENDA = VPR.REVENDA    and FMC1.CONTATO = VPR.CONTATO    "
                          "and FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F'    and OFS.CHASSI = VEI.CHASSI   "
                          "and ( (FMC.EMPRESA = 1 and FMC.REVENDA = 1))   and FMC.DTA_ENTRADA_SAIDA between ") +
           kIni + QStringLiteral(" and ") + kFim + QStringLiteral("   and FMC1.DTA_ENTRADA_SAIDA < ") + kIni + kFerias +
           kPagamentoComissao +
           QStringLiteral("   and (TT.TIPO = 'E'    and  TT.SUBTIPO_TRANSACAO = 'D')  and (  (USU.USUARIO in (") + vendedores +
           QStringLiteral("))  )");
}

// A direct sale has no invoice of the dealership to start from, so the statement starts at the
// vehicle and finds the salesperson by the three columns ending in VENDEDOR_VD. The columns an
// invoice would supply are filled with constants, 'VD' and 0, so that the names the other vehicle
// statements give are present here too.
QString VendaDireta(const QString& vendedores)
{
    // VALOR_VENDA adds all payments of the proposal's final negotiation, whether or not their
    // condition counts for commission, which differs from the normal sales. The period is applied
    // to the date of the credit notice, and a proposal in SITUACAO '8' is left out.
    return kCabeca + QStringLiteral(
        "        cast('S' as varchar(1)) TIPO,        (select NOME           from FAT_CLIENTE          where CLIENTE = CAC.CLIENTE "
        ")NOME_CLIENTE,        CAC.CLIENTE,        CAC.CONTATO,        VPR.PROPOSTA,        (VEI.NUMERO_NOTA_VENDA_DIRETA || '-' "
        "|| VEI.SERIE_NOTA_FISCAL_VENDA_DIRETA) NRO_DOCUMENTO,        VEI.DTA_NOTIFICACAO_CREDITO DTA_VENDA,        "
        "VEI.VAL_COMISSAO_CONCESSIONARIA VAL_COMISSAO_REVENDA,        VEI.VAL_COMISSAO_VENDEDOR,        (SELECT SUM(VAL_PAGAMENTO)   "
        "        FROM VEI_PAGAMENTO VP          WHERE VP.EMPRESA = VNE.EMPRESA            AND VP.REVENDA = VNE.REVENDA            "
        "AND VP.PROPOSTA = VNE.PROPOSTA            AND VP.NEGOCIACAO = VNE.NEGOCIACAO) VALOR_VENDA,        VEI.VEICULO,        "
        "VEI.NOVO_USADO,        VEI.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        VMO.MODELO COD_MODELO,        "
        "VMO.DES_MODELO DES_MODELO,        VEI.VAL_PRESENTE_VENDA VALOR_VENDA_PRES,        VEI.EMPRESA EMPRESA_VEICULO,        "
        "VEI.REVENDA_ORIGEM REVENDA_VEICULO,        trunc(coalesce(VEI.DTA_VENDA, SYSDATE)) - trunc(decode(PAR.DTA_CALCULO_ESTOQUE, "
        "'1', VEI.DTA_INICIO_CORRECAO, '2', VEI.DTA_FAT_FABRICA, VEI.DTA_ENTRADA)) DIAS_ESTOQUE,        VEI.EMPRESA EMPRESA,        "
        "VEI.REVENDA_ORIGEM REVENDA,        VEI.NUMERO_NOTA_VENDA_DIRETA NUMERO_NOTA_FISCAL,        "
        "VEI.SERIE_NOTA_FISCAL_VENDA_DIRETA SERIE_NOTA_FISCAL,        'VD' TIPO_TRANSACAO,        0 CONTADOR,        0 FATOPERACAO, "
        "       0 FATOPERACAO_ORIGINAL,        OFS.ANO_FABRICACAO,        OFS.ANO_MODELO,        0 TOT_NOTA_FISCAL,        "
        "VNE.VAL_DESCONTO ") +
           kPagoVazio +
           QStringLiteral(
               "   from VEI_VEICULO VEI,        FAT_VENDEDOR VEN,        VEI_PROPOSTA VPR,        VEI_MODELO VMO,        CAC_CONTATO  "
               "CAC,        GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_PARAMETRO PAR,        VEI_NEGOCIACAO VNE,        "
               "OFI_FICHA_SEGUIMENTO OFS   where VEI.EMPRESA_VENDEDOR_VD = VEN.EMPRESA    and VEI.REVENDA_VENDEDOR_VD = VEN.REVENDA "
               "   and VEI.VENDEDOR_VD         = VEN.VENDEDOR    and VEN.USUARIO = USU.USUARIO    and VEI.EMPRESA = VPR.EMPRESA_VEICULO "
               "   and VEI.VEICULO = VPR.VEICULO    and VEI.EMPRESA = VMO.EMPRESA    and VEI.MODELO = VMO.MODELO    and VPR.EMPRESA = "
               "CAC.EMPRESA    and VPR.REVENDA = CAC.REVENDA    and VPR.CONTATO = CAC.CONTATO    and VEI.EMPRESA = DEP.EMPRESA    "
               "and VEI.REVENDA_ORIGEM  = DEP.REVENDA    and VEI.DEPARTAMENTO = DEP.DEPARTAMENTO    and VPR.EMPRESA = VNE.EMPRESA    "
               "and VPR.REVENDA = VNE.REVENDA    and VPR.PROPOSTA = VNE.PROPOSTA    and VPR.NEGOCIACAO_FINAL = VNE.NEGOCIACAO    and "
               "VEI.EMPRESA = PAR.EMPRESA    and VEI.REVENDA_ORIGEM = PAR.REVENDA    and VEI.DTA_NOTIFICACAO_CREDITO IS NOT NULL    "
               "and VEI.VENDEDOR_VD IS NOT NULL    and VEI.TIPO_VENDA IN ('F','D')    and VPR.SITUACAO <> '8'    and OFS.CHASSI = "
               "VEI.CHASSI   and ( (VEI.EMPRESA = 1 and VEI.REVENDA_ORIGEM = 1))   and VEI.DTA_NOTIFICACAO_CREDITO between ") +
           kIni + QStringLiteral(" and ") + kFim + QStringLiteral(" and (  (USU.USUARIO in (") + vendedores + QStringLiteral("))  )");
}

// The department is joined on the company too: on dealership and department alone every
// purchase comes once per company that has that dealership and department code.
QString CompraUsados(const QString& vendedores, bool departamentoDaEmpresa = true)
{
    // The value is the line's total less its discount, not a sum of payments. The proposal is
    // joined by the contact, so a purchase without a proposal drops out, and the rule's
    // transactions are represented by the single code C01. Of the joins, the one on the
    // department's company alone can be switched off, which the test uses to show what it
    // prevents.
    return kCabeca + QStringLiteral(
        "        (select NOME           from FAT_CLIENTE          where CLIENTE = FMC.CLIENTE )NOME_CLIENTE,        FMC.CLIENTE,        "
        "FMC.CONTATO,        (FMC.NUMERO_NOTA_FISCAL || '-' || FMC.SERIE_NOTA_FISCAL)NRO_DOCUMENTO,        FMC.DTA_ENTRADA_SAIDA "
        "DTA_VENDA,        (FMV.VAL_TOTAL - coalesce(FMV.VAL_DESCONTO,0)) VALOR_VENDA,        FMV.VAL_CUSTO CUSTO_CONTABIL,        "
        "FMV.VAL_DEVERIA,        FMV.VAL_OPCIONAIS,        TT.TIPO,        VEI.NOVO_USADO,        VEI.VEICULO,        "
        "FMC.DEPARTAMENTO,        DEP.NOME NOME_DEPARTAMENTO,        VEI.MODELO COD_MODELO,        (SELECT DES_MODELO           FROM "
        "VEI_MODELO          WHERE EMPRESA = VEI.EMPRESA            AND MODELO = VEI.MODELO) DES_MODELO,        VFA.MARCA,        "
        "FMC.EMPRESA,        FMC.REVENDA,        FMC.NUMERO_NOTA_FISCAL,        FMC.SERIE_NOTA_FISCAL,        FMC.TIPO_TRANSACAO,  "
        "      FMC.CONTADOR,        FMC.FATOPERACAO,        FMC.FATOPERACAO_ORIGINAL,        FMC.TOT_NOTA_FISCAL ") +
           kPagoVazio +
           QStringLiteral(
               "   from FAT_MOVIMENTO_CAPA FMC,        FAT_MOVIMENTO_VEICULO FMV,        FAT_NOTAS_VENDEDOR FNV,        VEI_VEICULO VEI,  "
               "      FAT_VENDEDOR VEN,        GER_USUARIO USU,        GER_DEPARTAMENTO DEP,        VEI_MODELO VMO,        VEI_FAMILIA "
               "VFA,        VEI_PROPOSTA VPR,        FAT_TIPO_TRANSACAO TT   where FMC.EMPRESA = FMV.EMPRESA    and FMC.REVENDA = "
               "FMV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FMV.NUMERO_NOTA_FISCAL    and FMC.SERIE_NOTA_FISCAL = "
               "FMV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FMV.TIPO_TRANSACAO    and FMC.CONTADOR = FMV.CONTADOR    and "
               "FMC.EMPRESA = FNV.EMPRESA    and FMC.REVENDA = FNV.REVENDA    and FMC.NUMERO_NOTA_FISCAL = FNV.NUMERO_NOTA_FISCAL    "
               "and FMC.SERIE_NOTA_FISCAL = FNV.SERIE_NOTA_FISCAL    and FMC.TIPO_TRANSACAO = FNV.TIPO_TRANSACAO    and FMC.CONTADOR "
               "= FNV.CONTADOR ") + (departamentoDaEmpresa ? QStringLiteral("   and FMC.EMPRESA = DEP.EMPRESA ") : QString()) + QStringLiteral("   and FMC.REVENDA = DEP.REVENDA    and FMC.DEPARTAMENTO = DEP.DEPARTAMENTO    and FNV.EMPRESA = "
               "VEN.EMPRESA    and FNV.REVENDA = VEN.REVENDA    and FNV.VENDEDOR = VEN.VENDEDOR    and VEN.USUARIO = USU.USUARIO ") +
           kJuncaoVeiculo +
           QStringLiteral("    and FMC.EMPRESA = VPR.EMPRESA    and FMC.REVENDA = VPR.REVENDA    and FMC.CONTATO = VPR.CONTATO    "
                          "and FMC.TIPO_TRANSACAO   = TT.TIPO_TRANSACAO    and FMC.STATUS = 'F'   and ( (FMC.EMPRESA = 1 and "
                          "FMC.REVENDA = 1))   and FMC.DTA_ENTRADA_SAIDA between ") +
           kIni + QStringLiteral(" and ") + kFim + kFerias + kPagamentoComissao +
           QStringLiteral(" and (  (TT.TIPO_TRANSACAO in ('C01'))  ) and (  (USU.USUARIO in (") + vendedores + QStringLiteral("))  )");
}

}  // namespace

// Compares the three remaining vehicle statements with a plain query each. They differ in where
// the salesperson and the date come from: the earlier sale, the vehicle record or the purchase
// itself.
TEST_F(Corpus, VehicleReturnsDirectSalesAndPurchases)
{
    // Returns in the period of sales of earlier periods, credited to the sale's salespeople.
    const server::QueryResult dev = Run(DevolucaoVeiculos(vendedores));
    // This query applies neither the vacation, nor the payment condition, nor the salesperson list
    // that the statement carries. Equal numbers therefore also mean that none of these three
    // removes a return in the demo data; data that gave them something to remove would need the
    // same conditions here.
    const QList<QVariantList> devPlano = Raw(R"SQL(
select count(*), coalesce(sum(m.VAL_TOTAL - coalesce(m.VAL_DESCONTO, 0)), 0)
  from FAT_MOVIMENTO_CAPA c
  join FAT_MOVIMENTO_CAPA o on o.EMPRESA = c.EMPRESA and o.REVENDA = c.REVENDA and o.FATOPERACAO = c.FATOPERACAO_ORIGINAL
  join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO and t.TIPO = 'E' and t.SUBTIPO_TRANSACAO = 'D'
  join FAT_MOVIMENTO_VEICULO m using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_NOTAS_VENDEDOR n on n.EMPRESA = o.EMPRESA and n.REVENDA = o.REVENDA and n.NUMERO_NOTA_FISCAL = o.NUMERO_NOTA_FISCAL
       and n.SERIE_NOTA_FISCAL = o.SERIE_NOTA_FISCAL and n.TIPO_TRANSACAO = o.TIPO_TRANSACAO and n.CONTADOR = o.CONTADOR
 where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and c.DTA_ENTRADA_SAIDA between 45717 and 45747
   and o.DTA_ENTRADA_SAIDA < 45717
)SQL");
    // Row 0 is read below, and a period without returns would prove nothing.
    ASSERT_GT(dev.rows.size(), 0);
    EXPECT_EQ(dev.rows.size(), devPlano[0][0].toLongLong());
    EXPECT_NEAR(Sum(dev, "VALOR_VENDA"), devPlano[0][1].toDouble(), 0.005);
    // The prefix written into the document number is what marks the row as a return to a reader.
    EXPECT_TRUE(dev.rows[0][dev.columnIndex(QStringLiteral("NRO_DOCUMENTO"))].toString().startsWith(QStringLiteral("DEV : ")));
    // Strictly before the first day: a sale made on 1 March itself belongs to the period and not
    // to the returns of earlier sales.
    EXPECT_LT(dev.rows[0][dev.columnIndex(QStringLiteral("DTA_VENDA_VENDA"))].toDouble(), kIniDia);
    // The count is taken over the sale's salesperson rows, and the row was reached through one of
    // them, so it cannot be less than one.
    EXPECT_GE(dev.rows[0][dev.columnIndex(QStringLiteral("QTDE_VENDEDOR"))].toInt(), 1);

    // Direct sales: from the vehicle record, dated by the credit notice.
    const server::QueryResult vd = Run(VendaDireta(vendedores));
    // Starts from the vehicle as the statement does, but joins nothing for model, department,
    // contact or workshop record. Equal counts thus also show that none of those joins loses or
    // repeats a direct sale.
    const QList<QVariantList> vdPlano = Raw(R"SQL(
select count(*), coalesce(sum((select sum(VAL_PAGAMENTO) from VEI_PAGAMENTO vp where vp.EMPRESA = p.EMPRESA
                                 and vp.REVENDA = p.REVENDA and vp.PROPOSTA = p.PROPOSTA and vp.NEGOCIACAO = p.NEGOCIACAO_FINAL)), 0)
  from VEI_VEICULO v
  join VEI_PROPOSTA p on p.EMPRESA_VEICULO = v.EMPRESA and p.VEICULO = v.VEICULO and p.SITUACAO <> '8'
 where v.EMPRESA = 1 and v.REVENDA_ORIGEM = 1 and v.VENDEDOR_VD is not null and v.TIPO_VENDA in ('F', 'D')
   and v.DTA_NOTIFICACAO_CREDITO between 45717 and 45747
)SQL");
    ASSERT_GT(vd.rows.size(), 0);
    EXPECT_EQ(vd.rows.size(), vdPlano[0][0].toLongLong());
    // Both sides add the payments of the final negotiation; payments of earlier negotiations of
    // the same proposal must stay out.
    EXPECT_NEAR(Sum(vd, "VALOR_VENDA"), vdPlano[0][1].toDouble(), 0.005);
    // A constant of the select list has to arrive as plain text without padding.
    EXPECT_EQ(vd.rows[0][vd.columnIndex(QStringLiteral("TIPO_TRANSACAO"))].toString(), QStringLiteral("VD"));
    EXPECT_EQ(TypeOf(vd, "DTA_VENDA"), server::SqlType::Date);

    // Used-vehicle purchases of the rule's purchase transactions.
    const server::QueryResult uc = Run(CompraUsados(vendedores));
    // Where the statement joins the proposal, this query asks "exists". The counts agree as long
    // as each purchase meets one proposal; a contact with two proposals would make the statement's
    // row appear twice and the difference would show.
    const QList<QVariantList> ucPlano = Raw(R"SQL(
select count(*), coalesce(sum(m.VAL_TOTAL - coalesce(m.VAL_DESCONTO, 0)), 0)
  from FAT_MOVIMENTO_CAPA c
  join FAT_MOVIMENTO_VEICULO m using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_NOTAS_VENDEDOR n using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
  join FAT_VENDEDOR f on f.EMPRESA = n.EMPRESA and f.REVENDA = n.REVENDA and f.VENDEDOR = n.VENDEDOR
 where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and c.TIPO_TRANSACAO = 'C01'
   and c.DTA_ENTRADA_SAIDA between 45717 and 45747
   and exists (select 1 from VEI_PROPOSTA p join VEI_PAGAMENTO vp on vp.EMPRESA = p.EMPRESA and vp.REVENDA = p.REVENDA
                 and vp.PROPOSTA = p.PROPOSTA join FAT_CONDICAO_PAGAMENTO cp on cp.EMPRESA = vp.EMPRESA and cp.CONDICAO = vp.CONDICAO
                where p.EMPRESA = c.EMPRESA and p.REVENDA = c.REVENDA and p.CONTATO = c.CONTATO and cp.CONSIDERAR_NA_COMISSAO = 'S')
   and not exists (select 1 from MCC_FERIAS v where v.USUARIO = f.USUARIO
                   and c.DTA_ENTRADA_SAIDA between v.DTA_FERIAS_INI and v.DTA_FERIAS_FIM)
)SQL");
    // Compared before the check that there are rows at all, so when both go wrong the report shows
    // the two numbers first.
    EXPECT_EQ(uc.rows.size(), ucPlano[0][0].toLongLong());
    ASSERT_GT(uc.rows.size(), 0);
    // A doubled row would double this sum as well, which makes it a second check of the department
    // join.
    EXPECT_NEAR(Sum(uc, "VALOR_VENDA"), ucPlano[0][1].toDouble(), 0.005);
    // Without the company condition the purchases of dealership 1.1 come twice (company 2
    // has a dealership 1 with the same departments).
    EXPECT_EQ(Run(CompraUsados(vendedores, false)).rows.size(), 2 * uc.rows.size());
}

// Follows the calculator's second step: the vehicles found by the sale statement go as a list into
// the query for their cost lines, and single vehicles into the query for the rule's own lines.
TEST_F(Corpus, VehicleCostLinesAndStoredCommissions)
{
    // The phase's vehicles, as the first pass collects them: "," + quoted code per row.
    const server::QueryResult vendas = Run(VendaVeiculos(vendedores, false));
    // The column is found by name, since its place depends on the long select list of
    // VendaVeiculos.
    const int vei = vendas.columnIndex(QStringLiteral("VEICULO"));
    // A vehicle occurs once per sale row, so a sale with two salespeople puts the same code in
    // twice. That does no harm in an "in" list, which tests membership and does not repeat rows.
    QStringList codigos;
    for (const QVariantList& r : vendas.rows) {
        // Quotes each code as the client does, so vehicle 57 goes in as '57'.
        codigos << QStringLiteral("'") + r[vei].toString() + u'\'';
    }
    // The leading comma gives an empty quoted value in the list: '' is NULL and matches nothing.
    const QString lista = QStringLiteral("'', ") + codigos.join(QStringLiteral(", "));
    // With vehicles 57 and 60 the list reads "'', '57', '60'". The vehicle is matched by its code
    // alone; the company takes part just in the join between cost line and formula line.
    const server::QueryResult custeio = Run(
        QStringLiteral("select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE,        FL.CUSTO_TOTAL, "
                       "FL.LUCRO_BRUTO, FL.MARGEM_CONTRIBUICAO,        FL.PRECO_VISTA, FL.VALOR_FIXO,       FL.INCIDENCIA, FL.STATUS, "
                       "FL.TIPO  from VEI_VEICULO_CUSTEIO VC, VEI_FORMULA_LINHA FL where (  (VC.VEICULO in (") +
        lista +
        QStringLiteral("))  )   and VC.EMPRESA = FL.EMPRESA   and VC.FORMULA = FL.FORMULA   and VC.LINHA_FORMULA = FL.LINHA_FORMULA "
                       "order by VC.EMPRESA, VC.VEICULO, FL.LINHA_FORMULA"));
    // Takes the same codes without the empty first value. Equal counts are then the proof that the
    // empty value neither matches a row nor spoils the list for the others.
    const QByteArray plano = QStringLiteral("select count(*), coalesce(sum(VAL_HISTORICO), 0) from VEI_VEICULO_CUSTEIO where VEICULO in (%1)")
                                 .arg(codigos.join(u','))
                                 .toUtf8();
    const QList<QVariantList> p = Raw(plano.constData());
    ASSERT_GT(custeio.rows.size(), 0);
    // The plain count reads the cost table by itself, so the equality also says that the join with
    // the formula lines neither drops a cost line nor repeats one.
    EXPECT_EQ(custeio.rows.size(), p[0][0].toLongLong());
    EXPECT_NEAR(Sum(custeio, "VAL_HISTORICO"), p[0][1].toDouble(), 0.005);

    // The rule's own cost-formula lines, per vehicle.
    const QString umVeiculo = codigos.first();
    // Rows were found above, so the list of codes is not empty and its first entry exists. That
    // entry already carries its quotes, which is why it is appended directly behind "VC.VEICULO =
    // ".
    const server::QueryResult linhas = Run(
        QStringLiteral("select VC.EMPRESA EMPRESA, VC.VEICULO VEICULO, VC.VAL_HISTORICO, VC.VAL_PRESENTE, MFC.TIPO, MFC.TIPO_VALOR, "
                       "MFC.PER_COMISSAO   from VEI_VEICULO_CUSTEIO_HISTORICO VC, MCC_REGRA_FORMULA_CUSTEIO MFC  where VC.VEICULO = ") +
        umVeiculo +
        QStringLiteral("   and VC.EMPRESA = MFC.EMPRESA_FORMULA   and VC.FORMULA = MFC.FORMULA   and VC.LINHA_FORMULA = "
                       "MFC.LINHA_FORMULA   and MFC.COD_REGRA = 3 order by MFC.FORMULA, MFC.LINHA_FORMULA"));
    // The same join written with "join ... on". The order is left out, since nothing but the
    // number of lines is compared.
    const QByteArray linhasPlano = QStringLiteral(
                                       "select count(*) from VEI_VEICULO_CUSTEIO_HISTORICO vc join MCC_REGRA_FORMULA_CUSTEIO m "
                                       "on vc.EMPRESA = m.EMPRESA_FORMULA and vc.FORMULA = m.FORMULA and vc.LINHA_FORMULA = m.LINHA_FORMULA "
                                       "where m.COD_REGRA = 3 and vc.VEICULO = %1")
                                       .arg(umVeiculo)
                                       .toUtf8();
    // No minimum is asked for, so a vehicle without lines of rule 3 passes with 0 on both sides.
    // What is tested then is that the statement runs and describes its columns.
    EXPECT_EQ(linhas.rows.size(), RawCount(linhasPlano.constData()));
    // Works without rows too, because the type is read from the column description.
    EXPECT_EQ(TypeOf(linhas, "PER_COMISSAO"), server::SqlType::Float);

    // Stored commissions of returned sales: the table is probed in the catalogue first.
    const server::QueryResult existe = Run(QStringLiteral(
        " select *   from all_objects   where object_type = 'TABLE'  and object_name = 'MCC_ANALITICO'"));
    // The client asks Oracle's catalogue view whether the table exists before it reads from it, so
    // the layer has to answer all_objects. One row means the table is there.
    ASSERT_EQ(existe.rows.size(), 1);
    // The opposite case: a name that is not in the schema gives no row. Without this check an
    // all_objects that answered yes to everything would pass.
    EXPECT_EQ(Run(QStringLiteral(" select *   from all_objects   where object_type = 'TABLE'  and object_name = 'MCC_NAO_EXISTE'")).rows.size(), 0);
    // Operation 1 need not have a stored commission. The count is compared with the plain query
    // whatever it is, and the column type is checked apart from the rows.
    const server::QueryResult analitico = Run(QStringLiteral(
        " select PER_COMISSAO, VAL_COMISSAO, VAL_VENDA,  VAL_LUCRO  from MCC_ANALITICO  where EMPRESA_FATOPERACAO = 1   and "
        "REVENDA_FATOPERACAO = 1   and FATOPERACAO = 1"));
    EXPECT_EQ(analitico.rows.size(), RawCount("select count(*) from MCC_ANALITICO where EMPRESA_FATOPERACAO = 1 and REVENDA_FATOPERACAO = 1 and FATOPERACAO = 1"));
    EXPECT_EQ(TypeOf(analitico, "VAL_VENDA"), server::SqlType::Float);
}

// ---------------------------------------------------------------------------
// Parts, workshop, counter and scheduling calculators: rule rows, the cash-sale
// operations list and the filter fragments over their documents.

TEST_F(Corpus, RuleRowsOfTheOtherCalculators)
{
    // Pairs a rule statement with the number of the rule it must bring back. The four rule tables
    // differ, but all share COD_REGRA and EMPRESA_REVENDA, so one loop can check them.
    struct Caso {
        // Holds the rule's number inside its text, so it has to be changed together with the field
        // below.
        const char* sql;
        // Compared with the COD_REGRA of the row that comes back.
        int regra;
    } casos[] = {
        {" select MRV.*, '' IMPOSTOS_SERVICOS from MCC_REGRA MRE,       MCC_REGRA_PECA MRV  where MRE.COD_REGRA = 9   and MRE.COD_REGRA = MRV.COD_REGRA ", 9},
        {" select MRV.*  from MCC_REGRA MRE,       MCC_REGRA_OFICINA MRV  where MRE.COD_REGRA = 10   and MRE.COD_REGRA = MRV.COD_REGRA ", 10},
        {" select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       MCC_REGRA_BOQUETA MRV  where MRE.COD_REGRA = 13   and MRE.COD_REGRA = MRV.COD_REGRA ", 13},
        {" select MRV.*, '' IMPOSTOS_SERVICOS, '' IMPOSTOS_PECAS from MCC_REGRA MRE,       MCC_REGRA_AGENDAMENTO MRV  where MRE.COD_REGRA = 14   and MRE.COD_REGRA = MRV.COD_REGRA ", 14},
    };
    // ASSERT ends the test at the first rule that is missing; the statement is added to the
    // message to tell which one it was.
    for (const Caso& c : casos) {
        const server::QueryResult r = Run(QString::fromLatin1(c.sql));
        ASSERT_EQ(r.rows.size(), 1) << c.sql;
        // With "MRV.*" the code can come from the rule's own table alone, so this also confirms
        // the join with MCC_REGRA.
        EXPECT_EQ(r.rows[0][r.columnIndex(QStringLiteral("COD_REGRA"))].toInt(), c.regra);
        EXPECT_EQ(r.rows[0][r.columnIndex(QStringLiteral("EMPRESA_REVENDA"))].toString(), QStringLiteral("1.1"));
        // The tiers come back as numbers whatever the row holds.
        const int faixa = r.columnIndex(QStringLiteral("FAIXA1_FIM"));
        // Not each of these rule tables must have the column, so the type is checked where the
        // index says it exists.
        if (faixa >= 0) {
            // The declared numeric type has to win over the stored value: a tier kept as a whole
            // number, or left empty, would otherwise be reported differently from row to row.
            EXPECT_EQ(r.columns[faixa].type, server::SqlType::Float) << c.sql;
        }
    }
}

// Checks the list of operations paid under one condition, with a time of day in both bounds of the
// period.
TEST_F(Corpus, CashSaleOperationsOfAParametrizedCondition)
{
    // CONDICAO_AVISTA "1.1" of rule 9, the first row's company and dealership, the period
    // from 00:01:00 of its first day to 23:59:00 of its last.
    const server::QueryResult ops = Run(QStringLiteral(
        "select distinct foc.OPERACAO   from FAT_OPERACAO_CONDICAO foc,        FAT_OPERACAO fo  where (foc.EMPRESA = 1 and foc.CONDICAO = 1)"
        "   and foc.EMPRESA = 1   and foc.REVENDA = 1   and fo.EMPRESA = foc.EMPRESA    and fo.REVENDA = foc.REVENDA    and "
        "fo.OPERACAO = foc.OPERACAO    and fo.DTA_OPERACAO between to_date('01/03/2025 00:01:00','dd/mm/yyyy hh24:mi:ss')   and "
        "to_date('31/03/2025 23:59:00','dd/mm/yyyy hh24:mi:ss')"));
    // One minute is 1/1440 of a day, so the bounds are 45717 + 1/1440 for 00:01 and 45747 +
    // 1439/1440 for 23:59. The numerators are written 1.0 and 1439.0 because SQLite divides whole
    // numbers without a fraction and both quotients would become 0.
    const qint64 esperado = RawCount(
        "select count(distinct c.OPERACAO) from FAT_OPERACAO_CONDICAO c join FAT_OPERACAO o using (EMPRESA, REVENDA, OPERACAO) "
        "where c.EMPRESA = 1 and c.REVENDA = 1 and c.CONDICAO = 1 and o.DTA_OPERACAO >= 45717 + 1.0/1440 and o.DTA_OPERACAO <= 45747 + 1439.0/1440");
    // Checked on the plain side, so a failure here says that the demo data lacks such operations
    // and not that the layer is wrong.
    ASSERT_GT(esperado, 0);
    EXPECT_EQ(ops.rows.size(), esperado);
}

// Runs the filter fragments of two calculators on small statements of their own, where a
// difference is easier to trace than inside the full ones.
TEST_F(Corpus, WorkshopAndSchedulingFragments)
{
    // Mechanics of a dealership, and the work orders whose payment counts for commission.
    const server::QueryResult mec = Run(QStringLiteral("SELECT MECANICO   FROM OFI_MECANICO  WHERE EMPRESA = 1   AND REVENDA = 1"));
    // A dealership without mechanics would make the comparison below empty.
    EXPECT_GT(mec.rows.size(), 0);
    EXPECT_EQ(mec.rows.size(), RawCount("select count(*) from OFI_MECANICO where EMPRESA = 1 and REVENDA = 1"));

    // The categories come as bracketed company, dealership and category triples joined by "or",
    // all inside an "exists". The second "exists" asks for at least one payment form that counts
    // for commission; an order with several such forms still comes once.
    const server::QueryResult os = Run(QStringLiteral(
        "select OS.EMPRESA, OS.REVENDA, OS.NRO_OS, OS.CATEGORIA_OS   from OFI_ORDEM_SERVICO OS  where OS.EMPRESA = 1    and OS.REVENDA = 1 "
        " and exists (select 1             from OFI_CATEGORIA_OS             where EMPRESA = OS.EMPRESA               and REVENDA = "
        "OS.REVENDA               and CATEGORIA_OS = OS.CATEGORIA_OS                and  ((EMPRESA = 1 and REVENDA = 1 and "
        "CATEGORIA_OS = 1) or (EMPRESA = 1 and REVENDA = 1 and CATEGORIA_OS = 2)))"
        " and exists (select 1                 from ofi_forma_pagamento_os OFP, FAT_CONDICAO_PAGAMENTO FCP               where "
        "OFP.EMPRESA = FCP.EMPRESA                 and OFP.CONDICAO = FCP.CONDICAO                 and OFP.NRO_OS = OS.NRO_OS        "
        "         and OFP.EMPRESA = OS.EMPRESA                 and OFP.REVENDA = OS.REVENDA                 and "
        "FCP.CONSIDERAR_NA_COMISSAO = 'S') "));
    // Says the same with "CATEGORIA_OS in (1, 2)", which is enough because company and dealership
    // are fixed. The category must also exist in its own table, as the statement's first "exists"
    // demands.
    const qint64 osPlano = RawCount(
        "select count(*) from OFI_ORDEM_SERVICO o where o.EMPRESA = 1 and o.REVENDA = 1 and o.CATEGORIA_OS in (1, 2) "
        "and exists (select 1 from OFI_CATEGORIA_OS c where c.EMPRESA = o.EMPRESA and c.REVENDA = o.REVENDA and c.CATEGORIA_OS = o.CATEGORIA_OS) "
        "and exists (select 1 from OFI_FORMA_PAGAMENTO_OS f join FAT_CONDICAO_PAGAMENTO p on p.EMPRESA = f.EMPRESA and p.CONDICAO = f.CONDICAO "
        "where f.EMPRESA = o.EMPRESA and f.REVENDA = o.REVENDA and f.NRO_OS = o.NRO_OS and p.CONSIDERAR_NA_COMISSAO = 'S')");
    // The value checked is the expected one, so an empty expectation is reported as a matter of
    // the data.
    ASSERT_GT(osPlano, 0);
    EXPECT_EQ(os.rows.size(), osPlano);

    // Scheduling by work-order closing date: contacts whose work order closed in the period.
    const server::QueryResult contatos = Run(QStringLiteral(
        "select CC.EMPRESA, CC.REVENDA, CC.CONTATO, CC.DTA_CONTATO   from CAC_CONTATO CC  where CC.EMPRESA = 1    and CC.REVENDA = 1"
        "   and exists (select 1                 from OFI_ORDEM_SERVICO OOS                 where CC.EMPRESA = OOS.EMPRESA                  "
        "and CC.REVENDA = OOS.REVENDA                  and CC.CONTATO = OOS.CONTATO                  and OOS.DTA_ENCERRAMENTO between ") +
                                        kIni + QStringLiteral("                                              and ") + kFim +
                                        QStringLiteral(")"));
    // Bounds without a time of day, as in the statement: an order closed on 31 March at a later
    // hour than midnight would count on neither side.
    const qint64 contatosPlano = RawCount(
        "select count(*) from CAC_CONTATO c where c.EMPRESA = 1 and c.REVENDA = 1 and exists (select 1 from OFI_ORDEM_SERVICO o "
        "where o.EMPRESA = c.EMPRESA and o.REVENDA = c.REVENDA and o.CONTATO = c.CONTATO and o.DTA_ENCERRAMENTO >= 45717 and o.DTA_ENCERRAMENTO <= 45747)");
    // Both filters, the existence of a work order and its closing date, would hold trivially with
    // no contacts at all.
    ASSERT_GT(contatosPlano, 0);
    EXPECT_EQ(contatos.rows.size(), contatosPlano);
    EXPECT_EQ(TypeOf(contatos, "DTA_CONTATO"), server::SqlType::Date);
}

// ---------------------------------------------------------------------------
// Periods and vacations screens: the day lists.

TEST_F(Corpus, DayListsOfPeriodsAndVacations)
{
    // Makes one row per day of each period out of LEVEL. A period from 45717 to 45747 allows LEVEL
    // up to 31 and gives the days 45717 + 1 - 1 to 45717 + 31 - 1. "PRIOR cod_periodo =
    // cod_periodo" keeps each chain within its own period, and the SYS_GUID condition is the usual
    // Oracle means of stopping such a chain from being taken for a loop.
    const server::QueryResult dias = Run(QStringLiteral(
        " select cod_periodo,         dta_inicio + LEVEL - 1 as data     from mcc_periodo                       connect by level <= "
        "dta_fim + 1 - dta_inicio                  and  PRIOR cod_periodo  = cod_periodo                  and  PRIOR SYS_GUID () IS "
        "NOT NULL      order by 1 , 2    "));
    // The expected number is the sum of the lengths, each counted with both ends. Chains that
    // strayed into other periods would give far more rows.
    ASSERT_EQ(dias.rows.size(), RawCount("select sum(DTA_FIM + 1 - DTA_INICIO) from MCC_PERIODO"));
    // The second column is a date plus a number less one, and such an expression must keep the
    // type of a date.
    EXPECT_EQ(dias.columns[1].type, server::SqlType::Date);
    // Every day once, in order, each inside its period.
    for (int i = 1; i < dias.rows.size(); ++i)
        ASSERT_EQ(dias.rows[i][1].toDouble(), dias.rows[i - 1][1].toDouble() + 1) << i;
    // The loop above also steps over the borders between periods, so it holds only while the
    // demo's periods follow each other by code without gap or overlap. With the first day and the
    // last period fixed here, both ends of the list are settled as well.
    EXPECT_EQ(dias.rows.first()[1].toDouble(), Raw("select min(DTA_INICIO) from MCC_PERIODO")[0][0].toDouble());
    // Rows are sorted by period code first, so the last row belongs to the highest code.
    EXPECT_EQ(dias.rows.last()[0].toLongLong(), Raw("select max(COD_PERIODO) from MCC_PERIODO")[0][0].toLongLong());

    // The vacation days of one salesperson (the code glued to "connect", as the screen writes it).
    const qint64 usuario = Raw("select USUARIO from MCC_FERIAS order by USUARIO limit 1")[0][0].toLongLong();
    // For user 10 the text reads "fve.usuario = 10connect by", so the layer has to split the
    // number from the keyword. Two tables take part here, and both PRIOR conditions tie the chain
    // to the same user. The day list is built from LEVEL as for the periods.
    const server::QueryResult ferias = Run(
        QStringLiteral("select mme.usuario,        DTA_FERIAS_INI + LEVEL - 1 as data   from mcc_ferias  mme, ger_usuario fve  where "
                       "mme.usuario = fve.usuario   and fve.usuario = %1connect by level <= DTA_FERIAS_FIM + 1 - DTA_FERIAS_INI    and  "
                       "PRIOR mme.usuario  = mme.usuario  and  PRIOR fve.usuario  = mme.usuario  and  PRIOR SYS_GUID () IS NOT NULL   "
                       "order by 1 , 2  ")
            .arg(usuario));
    // The sum covers all vacations of the user; the smallest start and the largest end are the two
    // ends of the sorted list.
    const QByteArray feriasPlano =
        QStringLiteral("select sum(DTA_FERIAS_FIM + 1 - DTA_FERIAS_INI), min(DTA_FERIAS_INI), max(DTA_FERIAS_FIM) from MCC_FERIAS where USUARIO = %1")
            .arg(usuario)
            .toUtf8();
    // An aggregate without "group by" gives one row, which is why row 0 can be read directly.
    const QList<QVariantList> fp = Raw(feriasPlano.constData());
    // ASSERT, since the next lines take the first and last row.
    ASSERT_EQ(ferias.rows.size(), fp[0][0].toLongLong());
    // The user is the same in all rows, so "order by 1, 2" amounts to sorting by date and the
    // first row is the earliest day.
    EXPECT_EQ(ferias.rows.first()[1].toDouble(), fp[0][1].toDouble());
    EXPECT_EQ(ferias.rows.last()[1].toDouble(), fp[0][2].toDouble());

    // The vacations search: salespeople in the list, vacations over either filter date.
    const server::QueryResult busca = Run(QStringLiteral(
        " select MF.DTA_FERIAS_INI,         MF.DTA_FERIAS_FIM,         MF.USUARIO  from MCC_FERIAS MF  where MF.USUARIO <> -1 "
        "and ( (  (MF.USUARIO in (%1))  ))and (( to_date('31/03/2025','dd/mm/yyyy') between MF.DTA_FERIAS_INI     and "
        "MF.DTA_FERIAS_FIM ) or  ( to_date('01/04/2025','dd/mm/yyyy') between MF.DTA_FERIAS_INI     and MF.DTA_FERIAS_FIM ))")
                                      .arg(usuario));
    // 45747 and 45748 are the two filter dates, 31 March and 1 April. A vacation over both days is
    // found once, because the two tests are joined by "or" in a single condition. Zero on both
    // sides passes, so the line checks agreement and not that a vacation exists there.
    EXPECT_EQ(busca.rows.size(),
              RawCount(QStringLiteral("select count(*) from MCC_FERIAS where USUARIO = %1 and ((45747 between DTA_FERIAS_INI and DTA_FERIAS_FIM) "
                                      "or (45748 between DTA_FERIAS_INI and DTA_FERIAS_FIM))")
                           .arg(usuario)
                           .toUtf8()
                           .constData()));

    // The salesperson list of the pickers, and a user's name in the grid.
    const server::QueryResult lista = Run(QStringLiteral(
        "select USU.USUARIO, USU.NOME, USU.LOGIN, VEN.DEPARTAMENTO, VEN.VENDEDOR, VEN.NOME    from GER_USUARIO USU, FAT_VENDEDOR VEN  "
        "where USU.USUARIO = VEN.USUARIO    and VEN.EMPRESA = 1   and VEN.REVENDA = 1"));
    // The plain count reads the salespeople alone; the equality therefore also says that each of
    // them has a user. The statement selects two columns called NOME, which the layer has to
    // accept.
    EXPECT_EQ(lista.rows.size(), RawCount("select count(*) from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1"));
    // The name of a single user, filtered by the same join as the list above.
    const server::QueryResult nome = Run(QStringLiteral(
        "select USU.NOME  from GER_USUARIO USU, FAT_VENDEDOR VEN  where USU.USUARIO = VEN.USUARIO    and VEN.EMPRESA = 1   and "
        "VEN.REVENDA = 1   and USU.USUARIO = 1"));
    EXPECT_EQ(nome.rows.size(), 0);  // ADMIN is no salesperson
}

// The statement is written out in full here, while SchedulingStatementsForEveryDateChoice builds
// its variants from pieces. This one has the filter by the people who opened the contact.
TEST_F(Corpus, SchedulingContactsByAppointmentDate)
{
    // The scheme's people here: those who opened contacts at dealership 1.1.
    QStringList abriram;
    // Not the scheme's salespeople: the statement credits the user who opened the contact, so the
    // list is read from the contacts themselves.
    for (const QVariantList& r : Raw("select distinct USUARIO_ABRIU from CAC_CONTATO where EMPRESA = 1 and REVENDA = 1 order by 1"))
        abriram << QStringLiteral("'%1'").arg(r[0].toLongLong());
    // An empty list would produce "in ()" and fail as a statement.
    ASSERT_FALSE(abriram.isEmpty());
    // Parts and services are summed per work order in subselects before they are joined. Joined
    // line by line, an order with 2 part lines and 3 service lines would give 6 combinations, with
    // the parts counted three times and the services twice. The left joins keep appointments
    // without a work order, and their value is 0.
    const server::QueryResult ag = Run(
        QStringLiteral(
            " select USU.USUARIO VENDEDOR,        USU.NOME NOME_VENDEDOR,        ATE.EMPRESA,        ATE.REVENDA,        ATE.CONTATO,  "
            "      ATE.STATUS,   ATE.DTA_AGENDAMENTO  DATA,         CC.DTA_CONTATO,         CTC.DES_TIPO_CONTATO DES_TIPO_CONTATO,  "
            "      OS.NRO_OS,        CC.ATIVO_PASSIVO,        CC.CLIENTE,        (select max(NOME) from FAT_CLIENTE where CLIENTE = "
            "CC.CLIENTE) NOME_CLIENTE,        (select max(NOME) from GER_DEPARTAMENTO where EMPRESA = ATE.EMPRESA and REVENDA = "
            "ATE.REVENDA and DEPARTAMENTO = ATE.DEPARTAMENTO) NOME_DEPARTAMENTO,        (select max(DES_CATEGORIA) from "
            "OFI_CATEGORIA_OS where EMPRESA = OS.EMPRESA and REVENDA = OS.REVENDA and CATEGORIA_OS = OS.CATEGORIA_OS) "
            "DES_CATEGORIA_OS,        coalesce(sum(PECA.VALOR_VENDA),0) + coalesce(sum(SER.VALOR_VENDA),0) VALOR_VENDA   from "
            "CAC_CONTATO CC  inner join CAC_TIPO_CONTATO CTC on CTC.EMPRESA = CC.EMPRESA and CTC.TIPO_CONTATO = CC.TIPO_CONTATO  "
            "inner join GER_USUARIO USU on USU.USUARIO = CC.USUARIO_ABRIU  inner join OFI_ATENDIMENTO ATE on ATE.EMPRESA = "
            "CC.EMPRESA and ATE.REVENDA = CC.REVENDA and ATE.CONTATO = CC.CONTATO  left outer join OFI_ORDEM_SERVICO OS on "
            "OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and OS.CONTATO = ATE.CONTATO  left outer join (select EMPRESA, "
            "REVENDA, NRO_OS, sum(VAL_UNITARIO * QUANTIDADE) VALOR_VENDA from OFI_PECA_OS group by EMPRESA, REVENDA, NRO_OS) PECA "
            "on PECA.EMPRESA = OS.EMPRESA and PECA.REVENDA = OS.REVENDA and PECA.NRO_OS = OS.NRO_OS  left outer join (select "
            "EMPRESA, REVENDA, NRO_OS, sum(VAL_SERVICO * QUANTIDADE) VALOR_VENDA from OFI_SERVICO_OS group by EMPRESA, REVENDA, "
            "NRO_OS) SER on SER.EMPRESA = OS.EMPRESA and SER.REVENDA = OS.REVENDA and SER.NRO_OS = OS.NRO_OS  where CC.ORIGEM in "
            "('O','R')   and ( (CC.EMPRESA = 1 and CC.REVENDA = 1))   and ATE.DTA_AGENDAMENTO between "
            "to_date('01/03/2025 00:01:00','dd/mm/yyyy hh24:mi:ss')                               and to_date('31/03/2025 "
            "23:59:00','dd/mm/yyyy hh24:mi:ss') and (  (USU.USUARIO in (") +
        abriram.join(QStringLiteral(", ")) +
        QStringLiteral("))  )  group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, ATE.STATUS,   "
                       "ATE.DTA_AGENDAMENTO ,         CC.DTA_CONTATO, CTC.DES_TIPO_CONTATO, OS.NRO_OS, CC.ATIVO_PASSIVO, CC.CLIENTE"));
    // Computes the same values with correlated sums instead of joined subselects. One row stands
    // for a contact's appointment and one of its work orders, or for the appointment alone where
    // there is none. No person filter is needed, since the statement's list names everyone who
    // opened a contact here.
    const QList<QVariantList> plano = Raw(R"SQL(
select count(*), coalesce(sum(v), 0) from (
  select a.CONTATO, o.NRO_OS,
         coalesce((select sum(p.VAL_UNITARIO * p.QUANTIDADE) from OFI_PECA_OS p where p.EMPRESA = o.EMPRESA and p.REVENDA = o.REVENDA and p.NRO_OS = o.NRO_OS), 0)
       + coalesce((select sum(s.VAL_SERVICO * s.QUANTIDADE) from OFI_SERVICO_OS s where s.EMPRESA = o.EMPRESA and s.REVENDA = o.REVENDA and s.NRO_OS = o.NRO_OS), 0) v
    from CAC_CONTATO c
    join CAC_TIPO_CONTATO t on t.EMPRESA = c.EMPRESA and t.TIPO_CONTATO = c.TIPO_CONTATO
    join OFI_ATENDIMENTO a on a.EMPRESA = c.EMPRESA and a.REVENDA = c.REVENDA and a.CONTATO = c.CONTATO
    left join OFI_ORDEM_SERVICO o on o.EMPRESA = a.EMPRESA and o.REVENDA = a.REVENDA and o.CONTATO = a.CONTATO
   where c.EMPRESA = 1 and c.REVENDA = 1 and c.ORIGEM in ('O', 'R')
     and a.DTA_AGENDAMENTO >= 45717 + 1.0/1440 and a.DTA_AGENDAMENTO <= 45747 + 1439.0/1440)
)SQL");
    // Ensures that the comparison of counts and values rests on real appointments.
    ASSERT_GT(ag.rows.size(), 0);
    EXPECT_EQ(ag.rows.size(), plano[0][0].toLongLong());
    // One cent of tolerance, as many products of price and quantity are added up.
    EXPECT_NEAR(Sum(ag, "VALOR_VENDA"), plano[0][1].toDouble(), 0.01);
    // The alias follows the column after several blanks and is itself a common word; it must come
    // back as the name of a date column.
    EXPECT_EQ(TypeOf(ag, "DATA"), server::SqlType::Date);
    // A sum of two coalesced sums has no declared column behind it, so the layer must derive the
    // type from the expression or its values.
    EXPECT_EQ(TypeOf(ag, "VALOR_VENDA"), server::SqlType::Float);
}

// ---------------------------------------------------------------------------
// Parts calculator: the three parts statements as the calculator builds them for
// rules of dealership 1.1 (salesperson filter and grouping appended), the
// promotion tests, and the cash and term operations of a rule's dealerships.

namespace {

// The parts statement of `tipo` ("T" sales by invoice, "I" sales by item, "D"
// returns) as the parts calculator builds it for a rule of dealership 1.1 with
// the columns given, the salesperson filter and the grouping appended.
QString Pecas(const QString& tipo, const QList<QPair<QString, QString>>& colunas, const QString& vendedores)
{
    // Declared before the engine that receives its address, so it is destroyed after it.
    TAplicacao apl;
    // Set before any text is built, because the dialect of the statements is chosen by the name of
    // the database.
    apl.SetBancoDados(QStringLiteral("ORACLE"));
    // The engine gets the application object and null for its other two pointers. That is enough
    // here, since the function has statements built and reads their text, but does not run a
    // calculation.
    commissions::CalculationEngine motor{nullptr, &apl, nullptr};
    // Works on the engine passed to it: what it reads from the rule is found in motor.ctx
    // afterwards, where the statement builder picks it up.
    commissions::CalculoPecas calc{motor};
    // The period must be in the context before MontaSQLPecas, which writes its dates into the
    // text.
    motor.ctx.tPvDataIni = kIniDia;
    motor.ctx.tPvDataFim = kFimDia;
    // Turns "'10', '11'" into "10,11". The builder of the filter puts quotes and blanks back, and
    // PartsSalesByInvoiceAndByItem checks that the finished statement contains the list in its
    // first form.
    motor.ctx.sPvVendedores = QString(vendedores).remove(u'\'').remove(u' ');
    // A rule row made in memory instead of being read from MCC_REGRA_PECA, so that a test can set
    // single columns without a row of its own in the demo data.
    TClientDataSet regra;
    // Just the columns these tests fill in are defined. The width of 100 leaves room for lists
    // such as 'ZLT.1','ZLT.2'.
    for (const char* c : {"EMPRESA_REVENDA", "TIPO_CALCULO", "INCIDENCIA", "TIPO_VENDA", "GRUPO", "CATEGORIA",
                          "IGNORAR_VENDAS_INTERNAS"})
        regra.FieldDefs.Add(QString::fromLatin1(c), ftString, 100);
    // Turns the field definitions into a usable data set, so it comes after them; the row can be
    // appended only then.
    regra.CreateDataSet();
    regra.Append();
    regra.FieldByName(QStringLiteral("EMPRESA_REVENDA")).SetAsString(QStringLiteral("1.1"));
    regra.FieldByName(QStringLiteral("TIPO_CALCULO"))
        .SetAsString(tipo.endsWith(u'I') ? QStringLiteral("I") : QStringLiteral("T"));
    // A default that the columns passed by a test may replace.
    regra.FieldByName(QStringLiteral("INCIDENCIA")).SetAsString(QStringLiteral("I"));
    // Runs after the defaults, so a value given by the caller wins. A name that is not among the
    // definitions above has no field to go to.
    for (const auto& [campo, valor] : colunas)
        regra.FieldByName(campo).SetAsString(valor);
    // Completes the row; until then the values are in an edit buffer.
    regra.Post();
    // Has to come before MontaSQLPecas, which builds from the rule values this call leaves in the
    // engine.
    calc.LeRegra(regra);
    commissions::MontaSQLPecas(motor);
    // These references point into the local engine. The returned text is a new string made by the
    // concatenation, so it stays valid after the engine is gone.
    const commissions::CamposPecasOficina& po = motor.ctx.po;
    const QString& filtro = motor.ctx.sPvFiltro_vendedores;
    // In each branch the filter stands between statement and grouping, because a condition cannot
    // follow "group by". The grouping has to fit the statement: the item forms go with
    // sPvGroupByItem, the invoice forms with sPvGroupBy.
    if (tipo == QLatin1String("D"))
        return po.sPvSql_DevolucoesPecas + filtro + po.sPvGroupBy;
    // Tested as the whole text "DI", so it is not confused with "D" above.
    if (tipo == QLatin1String("DI"))
        return po.sPvSql_DevolucoesPecasItem + filtro + po.sPvGroupByItem;
    if (tipo == QLatin1String("I"))
        return po.sPvSql_VendaPecasItem + filtro + po.sPvGroupByItem;
    // Reached for "T", and for any other text that none of the branches recognises.
    return po.sPvSql_VendaPecas + filtro + po.sPvGroupBy;
}

// The parts invoices of 1.1 in March 2025 by document and salesperson, with
// `where` added, as plain SQLite: rows and gross value.
QByteArray PecasPlanasSql(const char* where, bool item)
{
    // The caller's condition goes in after the last condition of the inner select, so it must
    // begin with " and" and use the inner aliases c, i, t or p. The grouping text ends in the
    // bracket that closes the inner select. By item it adds i.ORDEM, the line's place in the
    // invoice, so two lines of one part remain two rows.
    const QByteArray sql = QByteArray(R"SQL(
select count(*), coalesce(sum(v), 0) from (
  select sum(i.VAL_TOTAL_REAL_ITEM) + sum(coalesce(i.VAL_FRETE, 0)) - sum(coalesce(i.VAL_DESCONTO, 0)) v
    from FAT_MOVIMENTO_CAPA c
    join FAT_MOVIMENTO_ITEM i using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
    join FAT_NOTAS_VENDEDOR n using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
    join FAT_VENDEDOR ven on ven.EMPRESA = n.EMPRESA and ven.REVENDA = n.REVENDA and ven.VENDEDOR = n.VENDEDOR
    join GER_USUARIO u on u.USUARIO = ven.USUARIO
    join GER_DEPARTAMENTO d on d.EMPRESA = c.EMPRESA and d.REVENDA = c.REVENDA and d.DEPARTAMENTO = c.DEPARTAMENTO
    join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO
    join PEC_ITEM_ESTOQUE p on p.EMPRESA = i.EMPRESA and p.ITEM_ESTOQUE = i.ITEM_ESTOQUE
   where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and coalesce(c.NOTA_REFERENTE_CUPOM, 'N') <> 'S'
     and c.DTA_ENTRADA_SAIDA between 45717 and 45747
     and t.TIPO = 'S' and t.SUBTIPO_TRANSACAO in ('N', 'I')
     and not exists (select 1 from MCC_FERIAS f where f.USUARIO = ven.USUARIO
                     and c.DTA_ENTRADA_SAIDA between f.DTA_FERIAS_INI and f.DTA_FERIAS_FIM)
     and ven.USUARIO in (select USUARIO from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1) )SQL") +
                           where + (item ? " group by c.NUMERO_NOTA_FISCAL, c.SERIE_NOTA_FISCAL, c.TIPO_TRANSACAO, i.ORDEM, ven.USUARIO)"
                                         : " group by c.NUMERO_NOTA_FISCAL, c.SERIE_NOTA_FISCAL, c.TIPO_TRANSACAO, ven.USUARIO)");
    // Returned by value; the callers pass constData on within the same expression, while the array
    // still exists.
    return sql;
}

}  // namespace

// Takes the sales once per invoice and once per item. The numbers of rows differ, the money must
// not.
TEST_F(Corpus, PartsSalesByInvoiceAndByItem)
{
    // No columns are passed, so the rule has just its company and dealership, kind of calculation
    // and incidence, and filters nothing else.
    const server::QueryResult nota = Run(Pecas(QStringLiteral("T"), {}, vendedores));
    EXPECT_TRUE(Pecas(QStringLiteral("T"), {}, vendedores).contains(QStringLiteral(" and (  (USU.USUARIO in (") + vendedores));
    // Empty condition and grouping by invoice: the full set that the restricted cases further down
    // are parts of.
    const QList<QVariantList> plano = Raw(PecasPlanasSql("", false).constData());
    ASSERT_GT(nota.rows.size(), 0);
    EXPECT_EQ(nota.rows.size(), plano[0][0].toLongLong());
    // The value is goods plus freight less discount, summed over the lines of an invoice.
    EXPECT_NEAR(Sum(nota, "VALOR_VENDA"), plano[0][1].toDouble(), 0.01);
    EXPECT_EQ(TypeOf(nota, "DTA_VENDA"), server::SqlType::Date);
    // A quantity may have decimals, so the sum must not be reported as a whole number even when
    // all values in the data are whole.
    EXPECT_EQ(TypeOf(nota, "QUANTIDADE"), server::SqlType::Float);
    EXPECT_EQ(TypeOf(nota, "NRO_DOCUMENTO"), server::SqlType::Text);
    // Looked up once for the loop below, which builds the document text from number and series.
    const int doc = nota.columnIndex(QStringLiteral("NRO_DOCUMENTO"));
    const int numero = nota.columnIndex(QStringLiteral("NUMERO_NOTA_FISCAL"));
    const int serie = nota.columnIndex(QStringLiteral("SERIE_NOTA_FISCAL"));
    const int grupo = nota.columnIndex(QStringLiteral("DES_GRUPO"));
    for (const QVariantList& r : nota.rows) {
        EXPECT_EQ(r[doc].toString(), r[numero].toString() + u'-' + r[serie].toString());
        // Without a group in the rule the column still has to say something for each invoice.
        EXPECT_FALSE(r[grupo].isNull());
    }

    // The same sales with a row for each invoice line.
    const server::QueryResult item = Run(Pecas(QStringLiteral("I"), {}, vendedores));
    const QList<QVariantList> planoItem = Raw(PecasPlanasSql("", true).constData());
    EXPECT_EQ(item.rows.size(), planoItem[0][0].toLongLong());
    // Compared with the total by invoice on purpose: splitting the invoices into lines must not
    // gain or lose money.
    EXPECT_NEAR(Sum(item, "VALOR_VENDA"), plano[0][1].toDouble(), 0.01);
    // The item's code serves as a name here and comes as text, although the other side of its join
    // is a key.
    EXPECT_EQ(TypeOf(item, "ITEM_ESTOQUE"), server::SqlType::Text);

    // Internal sales left out.
    EXPECT_EQ(Run(Pecas(QStringLiteral("T"), {{QStringLiteral("IGNORAR_VENDAS_INTERNAS"), QStringLiteral("S")}}, vendedores))
                  .rows.size(),
              Raw(PecasPlanasSql(" and t.SUBTIPO_TRANSACAO = 'N'", false).constData())[0][0].toLongLong());
}

// Divides the item rows by promotion and checks the two parts against the whole, then narrows the
// invoices by part group and category.
TEST_F(Corpus, PartsPromotionGroupsAndCategories)
{
    // In promotion or not: every item is one or the other.
    const server::QueryResult emItens =
        Run(Pecas(QStringLiteral("I"), {{QStringLiteral("TIPO_VENDA"), QStringLiteral("P")}}, vendedores));
    // The complement of the rows above, built with "N" in place of "P".
    const server::QueryResult foraItens =
        Run(Pecas(QStringLiteral("I"), {{QStringLiteral("TIPO_VENDA"), QStringLiteral("N")}}, vendedores));
    // With no item in promotion the sum below would still come out right.
    ASSERT_GT(emItens.rows.size(), 0);
    // The two halves must add up to the full number of item rows: an item found in both or in
    // neither would show here.
    EXPECT_EQ(emItens.rows.size() + foraItens.rows.size(), Raw(PecasPlanasSql("", true).constData())[0][0].toLongLong());
    // An item is in promotion when a promotion of its dealership names it, covers the invoice's
    // date and lists the invoice's department. The department is searched as a piece of text in
    // DEPARTAMENTOS_VALIDADE, with a position above 0 meaning found.
    EXPECT_EQ(emItens.rows.size(),
              Raw(PecasPlanasSql(" and exists (select 1 from PEC_ITEM_PROMOCAO pi join PEC_PROMOCAO pp using (EMPRESA, "
                                 "REVENDA, PROMOCAO) where pi.EMPRESA = i.EMPRESA and pi.REVENDA = i.REVENDA and "
                                 "pi.ITEM_ESTOQUE = i.ITEM_ESTOQUE and c.DTA_ENTRADA_SAIDA between pp.DTA_INICIO and "
                                 "pp.DTA_FIM and instr(pp.DEPARTAMENTOS_VALIDADE, c.DEPARTAMENTO) > 0)",
                                 true)
                      .constData())[0][0]
                  .toLongLong());

    // One row per invoice and part group of the list.
    const server::QueryResult g = Run(Pecas(QStringLiteral("T"),
                                            {{QStringLiteral("GRUPO"), QStringLiteral("'ZLT.1','ZLT.2'")},
                                             {QStringLiteral("CATEGORIA"), QStringLiteral("1.1,1.3")}},
                                            vendedores));
    // 'ZLT.1' in the rule stands for brand ZLT and group 1, and the category entry 1.3 for
    // category 3, so the plain query asks for brand, group and category separately. "distinct"
    // takes the place of the statement's grouping: an invoice with parts of groups 1 and 2 gives
    // two rows, and two parts of the same group and category give one.
    const QList<QVariantList> gPlano = Raw(R"SQL(
select count(*) from (select distinct c.NUMERO_NOTA_FISCAL, c.TIPO_TRANSACAO, ven.USUARIO, p.GRUPO, p.CATEGORIA
    from FAT_MOVIMENTO_CAPA c
    join FAT_MOVIMENTO_ITEM i using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
    join FAT_NOTAS_VENDEDOR n using (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
    join FAT_VENDEDOR ven on ven.EMPRESA = n.EMPRESA and ven.REVENDA = n.REVENDA and ven.VENDEDOR = n.VENDEDOR
    join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO
    join PEC_ITEM_ESTOQUE p on p.EMPRESA = i.EMPRESA and p.ITEM_ESTOQUE = i.ITEM_ESTOQUE
   where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and coalesce(c.NOTA_REFERENTE_CUPOM, 'N') <> 'S'
     and c.DTA_ENTRADA_SAIDA between 45717 and 45747 and t.TIPO = 'S' and t.SUBTIPO_TRANSACAO in ('N', 'I')
     and not exists (select 1 from MCC_FERIAS f where f.USUARIO = ven.USUARIO
                     and c.DTA_ENTRADA_SAIDA between f.DTA_FERIAS_INI and f.DTA_FERIAS_FIM)
     and p.MARCA = 'ZLT' and p.GRUPO in (1, 2) and p.CATEGORIA in (1, 3))
)SQL");
    // An empty result would satisfy the loop below without checking anything.
    ASSERT_GT(g.rows.size(), 0);
    EXPECT_EQ(g.rows.size(), gPlano[0][0].toLongLong());
    // With groups in the rule, each row must carry the description of its group.
    const int des = g.columnIndex(QStringLiteral("DES_GRUPO"));
    for (const QVariantList& r : g.rows)
        EXPECT_FALSE(r[des].toString().isEmpty());
}

// Two subjects share this test: the returns by invoice and by item, and the operation list for a
// rule that covers two dealerships.
TEST_F(Corpus, PartsReturnsAndConditionOperations)
{
    // Returns in the period of 1.1, credited to the sale's salespeople (of its
    // live invoice), never of a sale with service lines; by invoice and by item.
    const server::QueryResult dev = Run(Pecas(QStringLiteral("D"), {}, vendedores));
    // The item form of the same returns, compared further down by value and by a lower limit on
    // its rows.
    const server::QueryResult devItem = Run(Pecas(QStringLiteral("DI"), {}, vendedores));
    // c is the return and o the sale. The goods are the return's lines, the salespeople the
    // sale's, and both documents must have status 'F'. The sale may not be an invoice that refers
    // to a coupon, nor have a line in FAT_MOVIMENTO_SERVICO, since such a sale belongs to the
    // workshop's documents.
    const QList<QVariantList> plano = Raw(R"SQL(
select count(*), coalesce(sum(v), 0) from (
  select sum(i.VAL_TOTAL_REAL_ITEM) + sum(coalesce(i.VAL_FRETE, 0)) - sum(coalesce(i.VAL_DESCONTO, 0)) v
    from FAT_MOVIMENTO_CAPA c
    join FAT_MOVIMENTO_CAPA o on o.EMPRESA = c.EMPRESA and o.REVENDA = c.REVENDA and o.FATOPERACAO = c.FATOPERACAO_ORIGINAL
    join FAT_MOVIMENTO_ITEM i on i.EMPRESA = c.EMPRESA and i.REVENDA = c.REVENDA and i.NUMERO_NOTA_FISCAL = c.NUMERO_NOTA_FISCAL
         and i.SERIE_NOTA_FISCAL = c.SERIE_NOTA_FISCAL and i.TIPO_TRANSACAO = c.TIPO_TRANSACAO and i.CONTADOR = c.CONTADOR
    join FAT_NOTAS_VENDEDOR n on n.EMPRESA = o.EMPRESA and n.REVENDA = o.REVENDA and n.NUMERO_NOTA_FISCAL = o.NUMERO_NOTA_FISCAL
         and n.SERIE_NOTA_FISCAL = o.SERIE_NOTA_FISCAL and n.TIPO_TRANSACAO = o.TIPO_TRANSACAO and n.CONTADOR = o.CONTADOR
    join FAT_VENDEDOR ven on ven.EMPRESA = n.EMPRESA and ven.REVENDA = n.REVENDA and ven.VENDEDOR = n.VENDEDOR
    join FAT_TIPO_TRANSACAO t on t.TIPO_TRANSACAO = c.TIPO_TRANSACAO
    join PEC_ITEM_ESTOQUE p on p.EMPRESA = i.EMPRESA and p.ITEM_ESTOQUE = i.ITEM_ESTOQUE
   where c.EMPRESA = 1 and c.REVENDA = 1 and c.STATUS = 'F' and o.STATUS = 'F'
     and coalesce(o.NOTA_REFERENTE_CUPOM, 'N') <> 'S'
     and c.DTA_ENTRADA_SAIDA between 45717 and 45747 and t.TIPO = 'E' and t.SUBTIPO_TRANSACAO = 'D'
     and not exists (select 1 from MCC_FERIAS f where f.USUARIO = ven.USUARIO
                     and c.DTA_ENTRADA_SAIDA between f.DTA_FERIAS_INI and f.DTA_FERIAS_FIM)
     and not exists (select 1 from FAT_MOVIMENTO_SERVICO s where s.EMPRESA = o.EMPRESA and s.REVENDA = o.REVENDA
                     and s.NUMERO_NOTA_FISCAL = o.NUMERO_NOTA_FISCAL and s.SERIE_NOTA_FISCAL = o.SERIE_NOTA_FISCAL
                     and s.TIPO_TRANSACAO = o.TIPO_TRANSACAO and s.CONTADOR = o.CONTADOR)
     and ven.USUARIO in (select USUARIO from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1)
   group by c.NUMERO_NOTA_FISCAL, c.SERIE_NOTA_FISCAL, c.TIPO_TRANSACAO, ven.USUARIO)
)SQL");
    // Compared without demanding a minimum, so the test would also pass on data without such
    // returns.
    EXPECT_EQ(dev.rows.size(), plano[0][0].toLongLong());
    EXPECT_NEAR(Sum(dev, "VALOR_VENDA"), plano[0][1].toDouble(), 0.01);
    // Each invoice row rests on at least one line, so splitting by item can only keep or raise the
    // number of rows.
    EXPECT_GE(devItem.rows.size(), dev.rows.size());
    // The expected value is the one of the invoice form, as the sum does not depend on the
    // grouping.
    EXPECT_NEAR(Sum(devItem, "VALOR_VENDA"), plano[0][1].toDouble(), 0.01);

    // The term operations of the rule's two dealerships, each with its dealership:
    // 1.2 shares operation numbers with 1.1 and pays them with term condition 2.
    const server::QueryResult ops = Run(QStringLiteral(
        "select distinct foc.EMPRESA, foc.REVENDA, foc.OPERACAO   from FAT_OPERACAO_CONDICAO foc,        FAT_OPERACAO fo  "
        "where ((foc.EMPRESA = 1 and foc.CONDICAO in (2,4)))   and ( ((foc.EMPRESA = 1 and foc.REVENDA in (1,2))))   and "
        "fo.EMPRESA = foc.EMPRESA    and fo.REVENDA = foc.REVENDA    and fo.OPERACAO = foc.OPERACAO    and fo.DTA_OPERACAO "
        "between to_date('01/03/2025 00:01:00','dd/mm/yyyy hh24:mi:ss')   and to_date('31/03/2025 "
        "23:59:00','dd/mm/yyyy hh24:mi:ss')"));
    // Counts distinct triples of company, dealership and operation. With the operation number
    // alone, number 500 at 1.1 and number 500 at 1.2 would melt into one.
    const qint64 esperado = RawCount(
        "select count(*) from (select distinct c.EMPRESA, c.REVENDA, c.OPERACAO from FAT_OPERACAO_CONDICAO c join FAT_OPERACAO o "
        "using (EMPRESA, REVENDA, OPERACAO) where c.EMPRESA = 1 and c.REVENDA in (1, 2) and c.CONDICAO in (2, 4) "
        "and o.DTA_OPERACAO >= 45717 + 1.0/1440 and o.DTA_OPERACAO <= 45747 + 1439.0/1440)");
    // Makes sure the comparison is not between two empty lists.
    ASSERT_GT(esperado, 0);
    EXPECT_EQ(ops.rows.size(), esperado);
    // Joins the operations of the two dealerships on the bare number to see whether any number
    // occurs at both.
    const qint64 repetidas = RawCount(
        "select count(*) from FAT_OPERACAO a join FAT_OPERACAO b on b.EMPRESA = a.EMPRESA and b.OPERACAO = a.OPERACAO "
        "where a.EMPRESA = 1 and a.REVENDA = 1 and b.REVENDA = 2");
    // This is what gives the test above its point: without shared numbers a list without the
    // dealership would give the same count.
    EXPECT_GT(repetidas, 0);
}

// ---------------------------------------------------------------------------
// Workshop statements as the workshop calculator builds them (dealership 1.1,
// March 2025, the scheme's salespeople): every combination of work-order
// kinds, both tax forms and the three credited persons.

namespace {

// Builds the workshop statements for one rule row and keeps engine and calculator alive so that
// the tests can read them. The members depend on each other in the order they are declared, and
// the engine holds the address of apl, so an object is built in place in each test and not copied.
struct Oficina {
    // Declared first because the engine takes its address.
    TAplicacao apl;
    // Gets the application object alone; the object is used to build text, not to run a
    // calculation.
    commissions::CalculationEngine motor{nullptr, &apl, nullptr};
    // Built on the engine above and shares its context, so it must be declared after it.
    commissions::CalculoOficina calc{motor};

    // Does the whole job: the context is filled, the rule row made, read and turned into
    // statements, which po() then hands out. `colunas` gives the rule columns a test wants to
    // differ from the defaults. With `semFormaPagamento` set, orders without a form of payment are
    // considered too.
    Oficina(const QString& vendedores, const QList<QPair<QString, QString>>& colunas, bool semFormaPagamento = false)
    {
        // The dialect has to be set before the statements are built at the end of the constructor.
        apl.SetBancoDados(QStringLiteral("ORACLE"));
        // An input of the screen and not a column of the rule, which is why it has a parameter of
        // its own.
        motor.inputs.chkConsiderarOSsemFormaPagamento = semFormaPagamento;
        motor.ctx.tPvDataIni = kIniDia;
        motor.ctx.tPvDataFim = kFimDia;
        // Gives the calculator the bare form "10,11" it splits into a list.
        motor.ctx.sPvVendedores = QString(vendedores).remove(u'\'').remove(u' ');
        // Made on the heap because the engine's context takes ownership of it below.
        auto regra = std::make_unique<TClientDataSet>();
        // The columns the tests set, each up to 20 characters; flag strings such as "11110" use
        // one character per choice.
        for (const char* c : {"EMPRESA_REVENDA", "TIPO_OS", "CONSIDERAR_PECA_SERVICO", "NAO_SUBTRAIR_FRANQUIA",
                              "TIPO_COMISSAO", "IMPOSTOS_PECAS", "IMPOSTOS_SERVICOS", "INCIDENCIA"})
            regra->FieldDefs.Add(QString::fromLatin1(c), ftString, 20);
        regra->CreateDataSet();
        regra->Append();
        regra->FieldByName(QStringLiteral("EMPRESA_REVENDA")).SetAsString(QStringLiteral("1.1"));
        regra->FieldByName(QStringLiteral("INCIDENCIA")).SetAsString(QStringLiteral("I"));
        // A default with both choices on. It comes before the loop over `colunas`, so a test can
        // replace it.
        regra->FieldByName(QStringLiteral("CONSIDERAR_PECA_SERVICO")).SetAsString(QStringLiteral("11"));
        // Overwrites defaults and fills the remaining columns. Columns that neither names stay
        // empty.
        for (const auto& [campo, valor] : colunas)
            regra->FieldByName(campo).SetAsString(valor);
        regra->Post();
        // The row has to be posted before this line. After it the local pointer is empty, so the
        // row is reached through the context from here on.
        motor.ctx.cdsRegraAux = std::move(regra);
        // Reads the rule into the engine; the builder in the next line works from these values and
        // not from the data set passed here.
        calc.LeRegra(*motor.ctx.cdsRegraAux);
        // Leaves the finished texts in motor.ctx.po.
        commissions::MontaSQLOficina(motor);
    }
    // Returns a reference into this object, valid as long as the object itself.
    const commissions::CamposPecasOficina& po() const { return motor.ctx.po; }
};

// Plain SQLite: the consultants' service lines of the four kinds closed in the period.
const char* const kServicosOficinaPlanos = R"SQL(
select coalesce(sum(s.VAL_SERVICO * s.QUANTIDADE - coalesce(s.VAL_DESCONTO, 0)), 0), count(distinct o.NRO_OS)
  from OFI_SERVICO_OS s
  join OFI_TIPO_SERVICO t on t.EMPRESA = s.EMPRESA and t.REVENDA = s.REVENDA and t.TIPO_SERVICO = s.TIPO_SERVICO
  join OFI_ORDEM_SERVICO o on o.EMPRESA = s.EMPRESA and o.REVENDA = s.REVENDA and o.NRO_OS = s.NRO_OS
  join OFI_SERVICO sv on sv.EMPRESA = s.EMPRESA and sv.SERVICO = s.SERVICO
  join OFI_ATENDIMENTO a on a.EMPRESA = o.EMPRESA and a.REVENDA = o.REVENDA and a.CONTATO = o.CONTATO
  join FAT_VENDEDOR v on v.EMPRESA = a.EMPRESA and v.REVENDA = a.REVENDA and v.VENDEDOR = a.VENDEDOR
  join GER_USUARIO u on u.USUARIO = v.USUARIO
  join CAC_CONTATO c on c.EMPRESA = a.EMPRESA and c.REVENDA = a.REVENDA and c.CONTATO = a.CONTATO
 where s.SITUACAO = 'N' and o.EMPRESA = 1 and o.REVENDA = 1 and o.SITUACAO_OS <> 7
   and v.USUARIO in (select USUARIO from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1)
   and ((t.TIPO_SERVICO_OS = 'I' and o.SERVICO_INTERNO = 9 and o.DTA_FIM_INTERNO between 45717 and 45747)
     or (t.TIPO_SERVICO_OS = 'E' and o.SERVICO_EXTERNO = 9 and o.DTA_FIM_EXTERNO between 45717 and 45747)
     or (t.TIPO_SERVICO_OS = 'G' and o.SERVICO_GARANTIA = 9 and o.DTA_FIM_GARANTIA between 45717 and 45747)
     or (t.TIPO_SERVICO_OS = 'R' and o.SERVICO_REVISAO = 9 and o.DTA_FIM_REVISAO between 45717 and 45747))
)SQL";

}  // namespace

// Runs 3 credited persons x 2 tax forms x 15 sets of kinds, 90 rules with three statements each,
// 270 in all. The aim is that the layer accepts each text; the values are checked in the two tests
// that follow.
TEST_F(Corpus, WorkshopStatementsOfEveryKindTaxFormAndCreditedPerson)
{
    // The letters go into TIPO_COMISSAO and choose which person of the work order is credited.
    for (const char* pessoa : {"C", "A", "M"}) {
        // The tax columns change the shape of the statement, since the taxes have to be read from
        // the invoices, so both shapes are run.
        for (bool impostos : {false, true}) {
            // Starts at 1 because 0 would stand for a rule with no kind of work order at all.
            for (int mascara = 1; mascara < 16; ++mascara) {
                // Built character by character, bit 0 first: mask 5 (binary 0101) gives "1010",
                // and the franchise character added below makes it "10101".
                QString tipoOS;
                for (int bit = 0; bit < 4; ++bit)
                    tipoOS += (mascara >> bit) & 1 ? u'1' : u'0';
                tipoOS += u'1';  // franchise
                // A new object for each combination, so nothing of the previous rule is left in
                // the context.
                const Oficina o(vendedores, {{QStringLiteral("TIPO_OS"), tipoOS},
                                             {QStringLiteral("TIPO_COMISSAO"), QString::fromLatin1(pessoa)},
                                             {QStringLiteral("NAO_SUBTRAIR_FRANQUIA"), QStringLiteral("S")},
                                             {QStringLiteral("IMPOSTOS_SERVICOS"), impostos ? QStringLiteral("100000") : QString()},
                                             {QStringLiteral("IMPOSTOS_PECAS"), impostos ? QStringLiteral("10000") : QString()}});
                // Names the combination in messages, for instance "C 10101 1".
                const QString caso = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(pessoa), tipoOS).arg(impostos);
                // An empty text would mean that no labour statement was built for this rule, which
                // is worth telling apart from one that the layer refuses.
                ASSERT_FALSE(o.po().sPvSql_VendaMaodeObraOFI.isEmpty()) << caso.toStdString();
                // Goes over pointers, so the three texts are not copied; they stay in the object
                // o, which lives to the end of this round.
                for (const QString* sql : {&o.po().sPvSql_VendaMaodeObraOFI, &o.po().sPvSql_VendaPecaOFI,
                                           &o.po().sPvSql_VendaFranquia}) {
                    // Adds the combination to any failure recorded while it is in scope, including
                    // those recorded inside Run, which knows nothing of the rule.
                    SCOPED_TRACE(caso.toStdString());
                    // The result is not needed. Run records a failure by itself when the statement
                    // is refused.
                    Run(*sql);
                }
            }
        }
    }
}

// The labour value must be the same whichever taxes the rule asks for. The expectation is computed
// once from the service lines, without looking at invoices.
TEST_F(Corpus, WorkshopServicesCountEachLineOnceWithOrWithoutInvoiceTaxes)
{
    // Column 0 is the value of the service lines less their discounts, column 1 the number of
    // distinct work orders.
    const QList<QVariantList> plano = Raw(kServicosOficinaPlanos);
    // Orders must exist, or the equal sums below would be equal zeros.
    ASSERT_GT(plano[0][1].toLongLong(), 0);
    // The demo gives a contact two service invoices of one kind: reading the
    // taxes must not count its lines twice.
    ASSERT_GT(RawCount("select count(*) from (select CONTATO from FAT_MOVIMENTO_CAPA where EMPRESA = 1 and REVENDA = 1 "
                       "and TOT_SERVICOS > 0 and STATUS <> 'C' and DTA_ENTRADA_SAIDA between 45717 and 45747 "
                       "group by CONTATO, TIPO_OS having count(*) > 1)"),
              0);
    // Of the four flag strings just the last has a position set to 1; the others are empty or all
    // zeros, in two lengths. All four must lead to the same total, so neither the length of the
    // string nor the reading of a tax may change which lines are counted.
    for (const char* impostos : {"", "00000", "000000", "100000"}) {
        // "11110" checks the four kinds and leaves the franchise off. The final argument lets in
        // orders without a form of payment, because the plain query sets no condition on payment.
        const Oficina o(vendedores,
                        {{QStringLiteral("TIPO_OS"), QStringLiteral("11110")},
                         {QStringLiteral("TIPO_COMISSAO"), QStringLiteral("C")},
                         {QStringLiteral("IMPOSTOS_SERVICOS"), QString::fromLatin1(impostos)}},
                        true);
        // Reads the labour text from the object built just above.
        const server::QueryResult r = Run(o.po().sPvSql_VendaMaodeObraOFI);
        // A contact with two invoices of one kind would add its lines twice if the invoices were
        // joined directly, and the sum would exceed the expected one.
        EXPECT_NEAR(Sum(r, "VALOR_VENDA"), plano[0][0].toDouble(), 0.005) << impostos;
        // Rows are collected into a set because an order may come in several rows, one per kind
        // for example, while the expectation counts distinct orders.
        QSet<QString> ordens;
        for (const QVariantList& row : r.rows)
            ordens.insert(row[r.columnIndex(QStringLiteral("NRO_OS"))].toString());
        // Guards against lines lost in one order and gained in another, which the sum alone could
        // hide.
        EXPECT_EQ(ordens.size(), plano[0][1].toLongLong()) << impostos;
        // The date comes from a different column for each kind, and the result must still be typed
        // as a date.
        EXPECT_EQ(TypeOf(r, "DTA_VENDA"), server::SqlType::Date) << impostos;
    }
}

namespace {

// Plain SQLite: the consultants' part lines of the four kinds closed in the
// period that an item of an invoice of their own work order, contact and kind
// carries (internal and external: at the line's unit price and with goods on
// the invoice; external: not cancelled; warranty: with goods), each line once.
const char* const kPecasOficinaFaturadas = R"SQL(
select coalesce(sum(p.VAL_UNITARIO * p.QUANTIDADE - coalesce(p.VAL_DESCONTO, 0)), 0), count(distinct o.NRO_OS)
  from OFI_PECA_OS p
  join OFI_TIPO_SERVICO t on t.EMPRESA = p.EMPRESA and t.REVENDA = p.REVENDA and t.TIPO_SERVICO = p.TIPO_SERVICO
  join OFI_ORDEM_SERVICO o on o.EMPRESA = p.EMPRESA and o.REVENDA = p.REVENDA and o.NRO_OS = p.NRO_OS
  join PEC_ITEM_ESTOQUE i on i.EMPRESA = p.EMPRESA and i.ITEM_ESTOQUE = p.ITEM_ESTOQUE
  join OFI_ATENDIMENTO a on a.EMPRESA = o.EMPRESA and a.REVENDA = o.REVENDA and a.CONTATO = o.CONTATO
  join FAT_VENDEDOR v on v.EMPRESA = a.EMPRESA and v.REVENDA = a.REVENDA and v.VENDEDOR = a.VENDEDOR
  join GER_USUARIO u on u.USUARIO = v.USUARIO
  join CAC_CONTATO c on c.EMPRESA = a.EMPRESA and c.REVENDA = a.REVENDA and c.CONTATO = a.CONTATO
 where p.SITUACAO = 'N' and o.EMPRESA = 1 and o.REVENDA = 1 and o.SITUACAO_OS <> 7
   and v.USUARIO in (select USUARIO from FAT_VENDEDOR where EMPRESA = 1 and REVENDA = 1)
   and ((t.TIPO_SERVICO_OS = 'I' and o.SERVICO_INTERNO = 9 and o.DTA_FIM_INTERNO between 45717 and 45747)
     or (t.TIPO_SERVICO_OS = 'E' and o.SERVICO_EXTERNO = 9 and o.DTA_FIM_EXTERNO between 45717 and 45747)
     or (t.TIPO_SERVICO_OS = 'G' and o.SERVICO_GARANTIA = 9 and o.DTA_FIM_GARANTIA between 45717 and 45747)
     or (t.TIPO_SERVICO_OS = 'R' and o.SERVICO_REVISAO = 9 and o.DTA_FIM_REVISAO between 45717 and 45747))
   and exists (select 1 from FAT_MOVIMENTO_CAPA f
                 join FAT_MOVIMENTO_ITEM m on m.EMPRESA = f.EMPRESA and m.REVENDA = f.REVENDA
                  and m.NUMERO_NOTA_FISCAL = f.NUMERO_NOTA_FISCAL and m.SERIE_NOTA_FISCAL = f.SERIE_NOTA_FISCAL
                  and m.TIPO_TRANSACAO = f.TIPO_TRANSACAO and m.CONTADOR = f.CONTADOR
                where f.EMPRESA = p.EMPRESA and f.REVENDA = p.REVENDA and f.NRO_OS = p.NRO_OS
                  and f.CONTATO = p.CONTATO and f.TIPO_OS = t.TIPO_SERVICO_OS and m.ITEM_ESTOQUE = p.ITEM_ESTOQUE
                  and (t.TIPO_SERVICO_OS = 'R' or f.TOT_MERCADORIA > 0)
                  and (t.TIPO_SERVICO_OS <> 'E' or f.STATUS <> 'C')
                  and (t.TIPO_SERVICO_OS not in ('I', 'E') or m.VAL_UNITARIO_ITEM_4CASAS = p.VAL_UNITARIO))
)SQL";

}  // namespace

// When the rule asks for taxes on parts, each line of the work order is looked up in its invoice.
// The test makes sure that this look-up does not repeat a line.
TEST_F(Corpus, WorkshopPartsReadThroughTheirInvoiceCountEachLineOnce)
{
    // The expectation uses "exists" for the invoice, so a line counts once however many invoice
    // items fit it.
    const QList<QVariantList> plano = Raw(kPecasOficinaFaturadas);
    // At least one order must have an invoiced part, or nothing would be compared.
    ASSERT_GT(plano[0][1].toLongLong(), 0);
    // The demo has work orders with two lines of one part at one price, each
    // line matching both invoice items.
    ASSERT_GT(RawCount("select count(*) from (select 1 from OFI_PECA_OS where EMPRESA = 1 and REVENDA = 1 "
                       "group by NRO_OS, ITEM_ESTOQUE, VAL_UNITARIO having count(*) > 1)"),
              0);
    // IMPOSTOS_PECAS has its first position set, which brings the invoices into the statement.
    // Kinds, credited person and the switch for orders without payment are the same as in the test
    // of the services.
    const Oficina o(vendedores,
                    {{QStringLiteral("TIPO_OS"), QStringLiteral("11110")},
                     {QStringLiteral("TIPO_COMISSAO"), QStringLiteral("C")},
                     {QStringLiteral("IMPOSTOS_PECAS"), QStringLiteral("10000")}},
                    true);
    // The text for parts this time; the object holds it next to the labour and franchise texts.
    const server::QueryResult r = Run(o.po().sPvSql_VendaPecaOFI);
    // Two equal lines and two equal invoice items form four pairs. A plain join would count 4 x
    // the line value where 2 x is right, and this sum would show it.
    EXPECT_NEAR(Sum(r, "VALOR_VENDA"), plano[0][0].toDouble(), 0.005);
    // Distinct orders, as for the services.
    QSet<QString> ordens;
    for (const QVariantList& row : r.rows)
        ordens.insert(row[r.columnIndex(QStringLiteral("NRO_OS"))].toString());
    EXPECT_EQ(ordens.size(), plano[0][1].toLongLong());
    // The tax column must be a number even in rows where the tax is 0 or missing.
    EXPECT_EQ(TypeOf(r, "VAL_PIS"), server::SqlType::Float);
}

// Scheduling calculator: both statements for each date choice, with and
// without a revision-type list (dealership 1.1, no salesperson or status
// filter: a team rule without a team).

namespace {

// Takes the first end date present in the order external, revision, warranty, internal; naming the
// four a second time does not change the result. The same text stands in the select list and in
// "group by", which is why it is a constant. The date shown need not lie in the period: an order
// with warranty ended in March and external work ended on 3 April shows 3 April.
const QString kDataTipoServico = QStringLiteral(
    "coalesce(OS.DTA_FIM_EXTERNO, OS.DTA_FIM_REVISAO, OS.DTA_FIM_GARANTIA, OS.DTA_FIM_INTERNO, OS.DTA_FIM_EXTERNO, "
    "OS.DTA_FIM_REVISAO, OS.DTA_FIM_GARANTIA, OS.DTA_FIM_INTERNO)");

// Gives the join that leads from a line of a work order to its kind of service. `linha` is the
// alias of the line table, and the joined table is called TS wherever this is used.
QString TipoServicoDe(const char* linha)
{
    // The marker %1 occurs several times and a single arg fills all of them.
    return QStringLiteral("  inner join OFI_TIPO_SERVICO TS on TS.EMPRESA = %1.EMPRESA and TS.REVENDA = %1.REVENDA and "
                          "TS.TIPO_SERVICO = %1.TIPO_SERVICO ")
        .arg(QLatin1String(linha));
}

// The statement the scheduling calculator sends for date choice `tipo`
// ("A", "C", "O" or "T") and, with `revisao`, revision types 1, 2 and 3.
QString Agendamento(char tipo, bool revisao)
{
    // Choice "T" counts by the end date of each kind of service. It needs other joins, another
    // value and another filter than the three other choices, hence the flag that is asked
    // throughout.
    const bool porTipo = tipo == 'T';
    // The column the date is taken from, used once in the select list and once in the grouping.
    // For "T" it stays empty, as does the filter, because that branch uses kDataTipoServico and a
    // condition of its own.
    QString data;
    QString filtroData;
    // By appointment: the window runs from 00:01 on the first day to 23:59 on the last, so
    // appointments in the minutes outside it are left out.
    if (tipo == 'A') {
        data = QStringLiteral("   ATE.DTA_AGENDAMENTO ");
        filtroData = QStringLiteral("   and ATE.DTA_AGENDAMENTO between to_date('01/03/2025 00:01:00','dd/mm/yyyy "
                                    "hh24:mi:ss')                               and to_date('31/03/2025 "
                                    "23:59:00','dd/mm/yyyy hh24:mi:ss')");
    } else if (tipo == 'C') {
        // By the date of the contact, with the same window as the appointments.
        data = QStringLiteral("   CC.DTA_CONTATO ");
        filtroData = QStringLiteral("   and CC.DTA_CONTATO  between to_date('01/03/2025 00:01:00','dd/mm/yyyy "
                                    "hh24:mi:ss')                           and to_date('31/03/2025 "
                                    "23:59:00','dd/mm/yyyy hh24:mi:ss')");
    } else if (tipo == 'O') {
        // By the closing of the work order. The filter here goes through "exists" on the contact,
        // with whole days for bounds; which of the contact's orders are shown is decided further
        // down in the join.
        data = QStringLiteral("   OS.DTA_ENCERRAMENTO ");
        filtroData = QStringLiteral("   and exists (select 1                 from OFI_ORDEM_SERVICO OOS                 "
                                    "where CC.EMPRESA = OOS.EMPRESA                  and CC.REVENDA = OOS.REVENDA        "
                                    "          and CC.CONTATO = OOS.CONTATO                  and OOS.DTA_ENCERRAMENTO "
                                    "between ") +
                     kIni + QStringLiteral("                                              and ") + kFim + u')';
    }
    // The columns common to all choices. The date follows next, so this piece ends in a comma.
    QString s = QStringLiteral(" select USU.USUARIO VENDEDOR,        USU.NOME NOME_VENDEDOR,        ATE.EMPRESA,        "
                               "ATE.REVENDA,        ATE.CONTATO,        ATE.STATUS, ");
    // The contact's own date is added as a separate column just when neither "T" nor a revision
    // list is asked for; the grouping at the end makes the same distinction.
    if (porTipo)
        s += QStringLiteral("        ") + kDataTipoServico + QStringLiteral(" DATA, ");
    else
        s += data + QStringLiteral(" DATA, ") + (revisao ? QString() : QStringLiteral("        CC.DTA_CONTATO, "));
    // Either description gets the name DES_TIPO_CONTATO, so the reader of the result needs no case
    // of its own for revisions.
    s += revisao ? QStringLiteral("        ORS.DES_REVISAO_SERVICO DES_TIPO_CONTATO")
                 : QStringLiteral("        CTC.DES_TIPO_CONTATO");
    // The names come from scalar subselects with max, which makes sure that each gives a single
    // value.
    s += QStringLiteral(
        ",        OS.NRO_OS,        CC.ATIVO_PASSIVO,        CC.CLIENTE,        (select max(NOME)           from "
        "FAT_CLIENTE          where CLIENTE = CC.CLIENTE) NOME_CLIENTE,        (select max(NOME)           from "
        "GER_DEPARTAMENTO          where EMPRESA = ATE.EMPRESA            and REVENDA = ATE.REVENDA            and "
        "DEPARTAMENTO = ATE.DEPARTAMENTO) NOME_DEPARTAMENTO,        (select max(DES_CATEGORIA)           from "
        "OFI_CATEGORIA_OS          where EMPRESA = OS.EMPRESA            and REVENDA = OS.REVENDA            and "
        "CATEGORIA_OS = OS.CATEGORIA_OS) DES_CATEGORIA_OS, ");
    // Whole days, used for the end dates of the kinds of service.
    const QString periodo = QStringLiteral(" between ") + kIni + QStringLiteral(" and ") + kFim;
    // Builds the value of one group of lines, parts or services, for choice "T". The alias passed
    // in must have the columns TIPO_SERVICO_OS and VALOR_VENDA.
    auto terminado = [&](const char* g) {
        // Each kind is tested against its own end date: a warranty line counts if the warranty
        // work ended in the period, whatever became of the order's other kinds. Lines of kinds
        // that ended outside it add 0, and the outer coalesce covers orders without any such line.
        return QStringLiteral("coalesce(sum(case when (%1.TIPO_SERVICO_OS = 'G' and OS.DTA_FIM_GARANTIA%2) or "
                              "(%1.TIPO_SERVICO_OS = 'E' and OS.DTA_FIM_EXTERNO%2) or (%1.TIPO_SERVICO_OS = 'I' and "
                              "OS.DTA_FIM_INTERNO%2) or (%1.TIPO_SERVICO_OS = 'R' and OS.DTA_FIM_REVISAO%2) then "
                              "cast(%1.VALOR_VENDA as numeric(12, 2)) else 0 end), 0)")
            .arg(QLatin1String(g), periodo);
    };
    // Parts plus services in both forms. For "T" the service group is called SERV, in the other
    // choices SER, matching the joins below.
    s += porTipo ? QStringLiteral("        ") + terminado("PECA") + QStringLiteral(" + ") + terminado("SERV") +
                       QStringLiteral(" VALOR_VENDA ")
                 : QStringLiteral("        coalesce(sum(PECA.VALOR_VENDA),0) + coalesce(sum(SER.VALOR_VENDA),0) VALOR_VENDA ");
    // A revision list replaces the contact's type by the revision's type as an inner join, so
    // contacts without a revision type drop out in that form.
    s += QStringLiteral("   from CAC_CONTATO CC ") +
         (revisao ? QStringLiteral("  inner join OFI_REVISAO_SERVICO ORS on ORS.TIPO_REVISAO_SERVICO = "
                                   "CC.TIPO_REVISAO_SERVICO ")
                  : QStringLiteral("  inner join CAC_TIPO_CONTATO CTC on CTC.EMPRESA = CC.EMPRESA and CTC.TIPO_CONTATO = "
                                   "CC.TIPO_CONTATO ")) +
         QStringLiteral("  inner join GER_USUARIO USU on USU.USUARIO = CC.USUARIO_ABRIU  inner join OFI_ATENDIMENTO ATE "
                        "on ATE.EMPRESA = CC.EMPRESA and ATE.REVENDA = CC.REVENDA and ATE.CONTATO = CC.CONTATO ");
    // The joins for the three choices by a single date. Parts and services are summed per order
    // before they are joined, so they do not multiply each other.
    if (!porTipo) {
        // By closing date only the orders closed in the period are joined.
        s += QStringLiteral(
                 "  left outer join OFI_ORDEM_SERVICO OS on OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = ATE.REVENDA and "
                 "OS.CONTATO = ATE.CONTATO") +
             (tipo == 'O' ? QStringLiteral(" and OS.DTA_ENCERRAMENTO between ") + kIni + QStringLiteral(" and ") + kFim
                          : QString()) +
             QStringLiteral(
                 "  left outer join (select EMPRESA, REVENDA, NRO_OS, sum(VAL_UNITARIO * "
                 "QUANTIDADE) VALOR_VENDA                      from OFI_PECA_OS                     group by EMPRESA, "
                 "REVENDA, NRO_OS) PECA on PECA.EMPRESA = OS.EMPRESA and PECA.REVENDA = OS.REVENDA and PECA.NRO_OS = "
                 "OS.NRO_OS  left outer join (select EMPRESA, REVENDA, NRO_OS, sum(VAL_SERVICO * QUANTIDADE) "
                 "VALOR_VENDA                      from OFI_SERVICO_OS                     group by EMPRESA, REVENDA, "
                 "NRO_OS) SER on SER.EMPRESA = OS.EMPRESA and SER.REVENDA = OS.REVENDA and SER.NRO_OS = OS.NRO_OS ");
    } else {
        // Builds the joined subselect for parts or for services, summed per order and kind. The
        // result is tied to TOS by the kind as well, so each kind meets its own sum.
        auto grupo = [](const char* tabela, const char* linha, const char* valor, const char* alias) {
            // The two literals have separate numbering: in the first %1 is the table, %2 the line
            // alias and %3 the amount; in the second %1 is the line alias and %2 the name of the
            // group. Each arg call applies to the literal right before it, since the member call
            // binds tighter than the plus.
            return QStringLiteral("  left outer join (select %2.EMPRESA, %2.REVENDA, %2.NRO_OS, TS.TIPO_SERVICO_OS, "
                                  "sum(%3) VALOR_VENDA                      from %1 %2 ")
                       .arg(QLatin1String(tabela), QLatin1String(linha), QLatin1String(valor)) +
                   TipoServicoDe(linha) +
                   QStringLiteral("                     group by %1.EMPRESA, %1.REVENDA, %1.NRO_OS, "
                                  "TS.TIPO_SERVICO_OS) %2 on %2.EMPRESA = OS.EMPRESA and %2.REVENDA = OS.REVENDA and "
                                  "%2.NRO_OS = OS.NRO_OS and %2.TIPO_SERVICO_OS = TOS.TIPO_SERVICO_OS ")
                       .arg(QLatin1String(linha), QLatin1String(alias));
        };
        // TOS lists the kinds present in an order, drawn from its parts and its services. "union"
        // removes repeats, so an order with two warranty parts and one warranty service has one
        // row for 'G' and its sums are joined once. With "union all" they would be added three
        // times.
        s += QStringLiteral("  inner join OFI_ORDEM_SERVICO OS on OS.EMPRESA = ATE.EMPRESA and OS.REVENDA = "
                            "ATE.REVENDA and OS.CONTATO = ATE.CONTATO  left outer join (select POS.EMPRESA, "
                            "POS.REVENDA, POS.NRO_OS, TS.TIPO_SERVICO_OS                      from OFI_PECA_OS POS ") +
             TipoServicoDe("POS") +
             QStringLiteral("                    union                    select SOS.EMPRESA, SOS.REVENDA, "
                            "SOS.NRO_OS, TS.TIPO_SERVICO_OS                      from OFI_SERVICO_OS SOS ") +
             TipoServicoDe("SOS") +
             QStringLiteral(") TOS on TOS.EMPRESA = OS.EMPRESA and TOS.REVENDA = OS.REVENDA and TOS.NRO_OS = "
                            "OS.NRO_OS ") +
             grupo("OFI_PECA_OS", "POS", "POS.VAL_UNITARIO * POS.QUANTIDADE", "PECA") +
             grupo("OFI_SERVICO_OS", "SOS", "SOS.VAL_SERVICO * SOS.QUANTIDADE", "SERV");
    }
    // Company and dealership are fixed to 1.1, and just contacts of origin 'O' and 'R' are taken.
    s += QStringLiteral(" where CC.ORIGEM in ('O','R')   and ( (CC.EMPRESA = 1 and CC.REVENDA = 1))");
    // For "T" an order qualifies when any of its four end dates lies in the period; the value then
    // leaves out the kinds that ended elsewhere. Orders in situation 7 are excluded.
    if (porTipo) {
        s += QStringLiteral("   and ((OS.DTA_FIM_EXTERNO BETWEEN %1 AND %2) OR (OS.DTA_FIM_INTERNO BETWEEN %1 AND %2) "
                            "OR (OS.DTA_FIM_GARANTIA BETWEEN %1 AND %2) OR (OS.DTA_FIM_REVISAO BETWEEN %1 AND %2))   "
                            "and OS.SITUACAO_OS <> 7")
                 .arg(kIni, kFim);
    } else {
        // The filter chosen at the beginning for "A", "C" or "O".
        s += filtroData;
    }
    // Limits the contacts to the listed revision types. It refers to ORS, which is joined just in
    // the form with revisions.
    if (revisao)
        s += QStringLiteral(" and exists (select 1                from OFI_REVISAO_SERVICO              where (  "
                            "(TIPO_REVISAO_SERVICO in (1, 2, 3))  )               and TIPO_REVISAO_SERVICO = "
                            "ORS.TIPO_REVISAO_SERVICO ) ");
    // The grouping has to repeat the columns chosen above, case by case: the same date expression,
    // the description in use, and the contact's date where it was selected. Whoever adds a column
    // to the select list has to add it here too.
    s += QStringLiteral(" group by USU.USUARIO, USU.NOME, ATE.EMPRESA, ATE.REVENDA, ATE.CONTATO, ATE.STATUS, ") +
         (porTipo ? kDataTipoServico : data) +
         (revisao ? QStringLiteral(", ORS.DES_REVISAO_SERVICO")
                  : porTipo ? QStringLiteral(", CTC.DES_TIPO_CONTATO")
                            : QStringLiteral(", CC.DTA_CONTATO, CTC.DES_TIPO_CONTATO")) +
         QStringLiteral(", OS.NRO_OS, CC.ATIVO_PASSIVO, CC.CLIENTE");
    // The finished text is run by SchedulingStatementsForEveryDateChoice next to the query of
    // AgendamentoPlano for the same two arguments.
    return s;
}

// Plain SQLite: rows (contact and work order) and their value.
QByteArray AgendamentoPlano(char tipo, bool revisao)
{
    // A pattern for the end-date conditions of "T". It is const and is copied before each replace,
    // because the first replacement would use up the marker.
    const QByteArray fim = "(o.DTA_FIM_%1 between 45717 and 45747)";
    // The value of one row as an expression on the order o; an order that is missing gives 0.
    QByteArray valor;
    // By kind of service the lines must be joined to their kind, so that each can be tested
    // against its own end date.
    if (tipo == 'T') {
        // Only the lines of service types that ended in March.
        const QByteArray terminou =
            "((ts.TIPO_SERVICO_OS = 'G' and o.DTA_FIM_GARANTIA between 45717 and 45747) or "
            "(ts.TIPO_SERVICO_OS = 'E' and o.DTA_FIM_EXTERNO between 45717 and 45747) or "
            "(ts.TIPO_SERVICO_OS = 'I' and o.DTA_FIM_INTERNO between 45717 and 45747) or "
            "(ts.TIPO_SERVICO_OS = 'R' and o.DTA_FIM_REVISAO between 45717 and 45747))";
        // Adds the lines one by one in correlated subselects, with neither a list of kinds nor a
        // grouping. The way of computing is thus a different one from the statement's, and an
        // error in its joins is not repeated here.
        valor = "coalesce((select sum(p.VAL_UNITARIO * p.QUANTIDADE) from OFI_PECA_OS p join OFI_TIPO_SERVICO ts on "
                "ts.EMPRESA = p.EMPRESA and ts.REVENDA = p.REVENDA and ts.TIPO_SERVICO = p.TIPO_SERVICO where p.EMPRESA = "
                "o.EMPRESA and p.REVENDA = o.REVENDA and p.NRO_OS = o.NRO_OS and " + terminou + "), 0) + "
                "coalesce((select sum(s.VAL_SERVICO * s.QUANTIDADE) from OFI_SERVICO_OS s join OFI_TIPO_SERVICO ts on "
                "ts.EMPRESA = s.EMPRESA and ts.REVENDA = s.REVENDA and ts.TIPO_SERVICO = s.TIPO_SERVICO where s.EMPRESA = "
                "o.EMPRESA and s.REVENDA = o.REVENDA and s.NRO_OS = o.NRO_OS and " + terminou + "), 0)";
    } else {
        // For the other choices all lines of the order count, whatever their kind.
        valor = "coalesce((select sum(p.VAL_UNITARIO * p.QUANTIDADE) from OFI_PECA_OS p where p.EMPRESA = o.EMPRESA and "
                "p.REVENDA = o.REVENDA and p.NRO_OS = o.NRO_OS), 0) + coalesce((select sum(s.VAL_SERVICO * s.QUANTIDADE) "
                "from OFI_SERVICO_OS s where s.EMPRESA = o.EMPRESA and s.REVENDA = o.REVENDA and s.NRO_OS = o.NRO_OS), 0)";
    }
    // One inner row per contact and work order; the outer select counts them and adds their
    // values.
    QByteArray sql = "select count(*), coalesce(sum(v), 0) from (select c.CONTATO, o.NRO_OS, " + valor + " v from CAC_CONTATO c ";
    // Chooses the same inner join as the statement, as it decides which contacts remain.
    sql += revisao ? "join OFI_REVISAO_SERVICO r on r.TIPO_REVISAO_SERVICO = c.TIPO_REVISAO_SERVICO "
                   : "join CAC_TIPO_CONTATO t on t.EMPRESA = c.EMPRESA and t.TIPO_CONTATO = c.TIPO_CONTATO ";
    // The user is joined although no column of it is needed: the statement drops a contact whose
    // opener is not a user, and the counts must agree on that.
    sql += "join GER_USUARIO u on u.USUARIO = c.USUARIO_ABRIU "
           "join OFI_ATENDIMENTO a on a.EMPRESA = c.EMPRESA and a.REVENDA = c.REVENDA and a.CONTATO = c.CONTATO ";
    // "T" needs an order to look at. The other choices keep contacts without one, with value 0.
    sql += tipo == 'T' ? "join " : "left join ";
    sql += "OFI_ORDEM_SERVICO o on o.EMPRESA = a.EMPRESA and o.REVENDA = a.REVENDA and o.CONTATO = a.CONTATO ";
    // Still part of the join condition, so it has to be appended before "where". For a contact
    // with one order closed in March and another in May the March order alone is joined; as a
    // "where" condition it would read the same, but the statement has it in the join.
    if (tipo == 'O')
        sql += "and o.DTA_ENCERRAMENTO between 45717 and 45747 ";
    // From here on each piece begins with "and".
    sql += "where c.EMPRESA = 1 and c.REVENDA = 1 and c.ORIGEM in ('O', 'R') ";
    // The windows of "A" and "C" are written in fractions of a day, one minute being 1.0/1440; "O"
    // compares whole days, and "T" asks for any of the four end dates.
    if (tipo == 'A')
        sql += "and a.DTA_AGENDAMENTO >= 45717 + 1.0/1440 and a.DTA_AGENDAMENTO <= 45747 + 1439.0/1440 ";
    else if (tipo == 'C')
        sql += "and c.DTA_CONTATO >= 45717 + 1.0/1440 and c.DTA_CONTATO <= 45747 + 1439.0/1440 ";
    else if (tipo == 'O')
        sql += "and exists (select 1 from OFI_ORDEM_SERVICO x where x.EMPRESA = c.EMPRESA and x.REVENDA = c.REVENDA and "
               "x.CONTATO = c.CONTATO and x.DTA_ENCERRAMENTO between 45717 and 45747) ";
    else
        sql += "and (" + QByteArray(fim).replace("%1", "EXTERNO") + " or " + QByteArray(fim).replace("%1", "INTERNO") +
               " or " + QByteArray(fim).replace("%1", "GARANTIA") + " or " + QByteArray(fim).replace("%1", "REVISAO") +
               ") and o.SITUACAO_OS <> 7 ";
    // Enough by itself, since the join with OFI_REVISAO_SERVICO above has already made sure that
    // the type exists.
    if (revisao)
        sql += "and c.TIPO_REVISAO_SERVICO in (1, 2, 3) ";
    // Closes the inner select.
    return sql + ")";
}

}  // namespace

// Runs the four date choices with and without a revision list, eight statements in all, each
// against its plain counterpart, and then looks at two special cases planted in the demo data.
TEST_F(Corpus, SchedulingStatementsForEveryDateChoice)
{
    // The letters are the ones Agendamento and AgendamentoPlano branch on.
    for (const char tipo : {'A', 'C', 'O', 'T'}) {
        for (const bool revisao : {false, true}) {
            // Both texts are built from the same two arguments, so a new choice has to be added to
            // both functions.
            const server::QueryResult r = Run(Agendamento(tipo, revisao));
            const QList<QVariantList> plano = Raw(AgendamentoPlano(tipo, revisao).constData());
            // Asked of the plain side in each round: all eight cases must have rows, or the case
            // would compare nothing.
            ASSERT_GT(plano[0][0].toLongLong(), 0) << tipo << revisao;
            // A difference here points to a join that repeats or loses rows, one in the next line
            // to lines that were added wrongly.
            EXPECT_EQ(r.rows.size(), plano[0][0].toLongLong()) << tipo << revisao;
            EXPECT_NEAR(Sum(r, "VALOR_VENDA"), plano[0][1].toDouble(), 0.01) << tipo << revisao;
            // The expression behind DATA is a column in three choices and a coalesce over several
            // columns in the fourth; the type must be a date in all of them.
            EXPECT_EQ(TypeOf(r, "DATA"), server::SqlType::Date) << tipo << revisao;
            EXPECT_EQ(TypeOf(r, "VALOR_VENDA"), server::SqlType::Float) << tipo << revisao;
        }
    }

    // The demo's appointments half a minute outside the window never come back.
    const server::QueryResult ag = Run(Agendamento('A', false));
    // The appointment's date with its time, since choice "A" selects it unchanged.
    const int dt = ag.columnIndex(QStringLiteral("DATA"));
    for (const QVariantList& row : ag.rows) {
        // 00:01 on 1 March as a fraction of a day, the bound of the statement itself.
        EXPECT_GE(row[dt].toDouble(), kIniDia + 1.0 / 1440);
        EXPECT_LE(row[dt].toDouble(), kFimDia + 1439.0 / 1440);
    }
    // Shows that the loop above had something to leave out: two appointments of the dealership lie
    // on the border days outside the window. "and" binds tighter than "or", so the last two
    // comparisons belong together and describe the minute after 23:59 on the 31st.
    EXPECT_EQ(RawCount("select count(*) from OFI_ATENDIMENTO where EMPRESA = 1 and REVENDA = 1 and "
                       "(DTA_AGENDAMENTO between 45717 and 45717 + 1.0/1440 or DTA_AGENDAMENTO > 45747 + 1439.0/1440 "
                       "and DTA_AGENDAMENTO < 45748)"),
              2);

    // The demo's work order with internal (February), warranty (March) and
    // external (April) lines: once, with the warranty's 2 x 50.00 + 80.25.
    const server::QueryResult t = Run(Agendamento('T', false));
    // Finds the order by two of its end dates: 45715 is 27 February and 45750 is 3 April, one
    // before and one after the period.
    const qint64 os = RawCount("select NRO_OS from OFI_ORDEM_SERVICO where EMPRESA = 1 and REVENDA = 1 and "
                               "DTA_FIM_INTERNO = 45715 and DTA_FIM_EXTERNO = 45750");
    // RawCount gives 0 where no row is found, so this also catches a missing order; its number
    // must be known before the rows are searched.
    ASSERT_GT(os, 0);
    // Both indexes are used for each row below.
    const int nro = t.columnIndex(QStringLiteral("NRO_OS")), val = t.columnIndex(QStringLiteral("VALOR_VENDA"));
    // Counts how often the order occurs, which the value check by itself would not notice.
    int vezes = 0;
    for (const QVariantList& row : t.rows) {
        // Rows of other orders are of no interest here.
        if (row[nro].toLongLong() != os)
            continue;
        ++vezes;
        // The February and April lines contribute 0 through the "case", because the end date of
        // their kind is outside March.
        EXPECT_NEAR(row[val].toDouble(), 180.25, 0.001);
    }
    // The order has three kinds and so three rows before the grouping. They differ just in the
    // kind, which is not part of the grouping, and therefore fall into one.
    EXPECT_EQ(vezes, 1);
}

// ---------------------------------------------------------------------------
// The counter-parts statement: one select per work-order kind checked in the
// rule, in the order internal, warranty, revision, external, joined by
// " Union all ", with the payment-form filter of the workshop, the scheme's
// requesters and the packing-list type filter; Oracle's invoice-number column.

namespace {

// Keeps an order that has at least one form of payment whose condition counts for commission. It
// refers to the alias OS of the statement it is added to, and as an "exists" it does not repeat
// the order for several payments.
const QString kFormaPagamento = QStringLiteral(
    " and exists (select 1                 from ofi_forma_pagamento_os OFP, FAT_CONDICAO_PAGAMENTO FCP               where "
    "OFP.EMPRESA = FCP.EMPRESA                 and OFP.CONDICAO = FCP.CONDICAO                 and OFP.NRO_OS = OS.NRO_OS        "
    "         and OFP.EMPRESA = OS.EMPRESA                 and OFP.REVENDA = OS.REVENDA                 and "
    "FCP.CONSIDERAR_NA_COMISSAO = 'S') ");

// Lets sale lists ('V') through and a return list ('D') only when the same requester also has a
// sale list for the same order and part. A clerk who merely took back a part that a colleague had
// handed out is thus not charged with the return. It needs the alias ROM.
const QString kDevPecasBOQ = QStringLiteral(
    " and ((ROM.TIPO = 'V')    or  ((ROM.TIPO = 'D')  and   (exists (select 1                  from  PEC_ROMANEIO ROMD "
    "                where ROM.EMPRESA = ROMD.EMPRESA                   and ROM.REVENDA = ROMD.REVENDA                   "
    "and ROM.NRO_OS  = ROMD.NRO_OS                    and ROM.ITEM_ESTOQUE = ROMD.ITEM_ESTOQUE                   and "
    "ROM.SOLICITANTE  = ROMD.SOLICITANTE                    and ROMD.TIPO = 'V')))) ");

// Describes one kind of work order by the two spellings the statements need, so one builder can
// serve all four kinds.
struct TipoOS {
    // Compared with TIPO_SERVICO_OS, the kind of a line.
    char letra;
    // Completes the column names OS.DTA_FIM_ and OS.SERVICO_, so it must match the spelling in the
    // schema.
    const char* sufixo;
};
// TIPO_OS positions: external, internal, warranty, revision; the statement's order.
const TipoOS kTiposOS[] = {{'I', "INTERNO"}, {'G', "GARANTIA"}, {'R', "REVISAO"}, {'E', "EXTERNO"}};
// Runs parallel to kTiposOS: entry k is the place of kind k in the TIPO_OS string. Internal is
// first in the statement but second in the string, so its entry is 1; external is last in the
// statement and first in the string, so its entry is 0. Reordering one array means reordering the
// other.
const int kPosicao[] = {1, 2, 3, 0};

// Builds the select for one kind, crediting the requesters of the packing lists. Several of them
// can be joined by " Union all ", since the columns are the same for each kind.
QString SelectBoqueta(const TipoOS& t, const QString& solicitantes)
{
    // Used three times, as the date shown, as the date filtered and in the grouping; the three
    // must stay the same column.
    const QString fim = QStringLiteral("OS.DTA_FIM_") + QString::fromLatin1(t.sufixo);
    // The lists are reduced with "distinct" before they are joined, so a part on two sale lists of
    // one requester still meets each of its lines once. Returned lines and lines without quantity
    // are kept out by the join condition. QUANTIDADE counts the lines and does not add their
    // quantities. The value is positive for return lists too; the sign is left to the reader, who
    // has ROM.TIPO for it.
    return QStringLiteral(
               " select USU.USUARIO VENDEDOR,        USU.NOME NOME_VENDEDOR,        ATE.EMPRESA,        ATE.REVENDA,        "
               "ATE.CONTATO,        OS.NRO_OS NRO_OS,        'OS: ' || OS.NRO_OS NRO_DOCUMENTO,        ") +
           fim +
           QStringLiteral(
               " DTA_VENDA,        TS.TIPO_SERVICO_OS,        CCO.CLIENTE,        ROM.TIPO,        (select max(NOME)           "
               "from GER_DEPARTAMENTO          where EMPRESA = ATE.EMPRESA            and REVENDA = ATE.REVENDA            and "
               "DEPARTAMENTO = ATE.DEPARTAMENTO) NOME_DEPARTAMENTO,        (select max(DES_CATEGORIA)           from "
               "OFI_CATEGORIA_OS          where EMPRESA = OS.EMPRESA            and REVENDA = OS.REVENDA            and "
               "CATEGORIA_OS = OS.CATEGORIA_OS) DES_CATEGORIA_OS,        (select max(DES_CATEGORIA)           from PEC_CATEGORIA "
               "         where EMPRESA = PIE.EMPRESA            and CATEGORIA = PIE.CATEGORIA) DES_CATEGORIA_PECA,        "
               "(select max(NOME)           from FAT_CLIENTE          where CLIENTE = CCO.CLIENTE) NOME_CLIENTE,        "
               "count(sos.quantidade) QUANTIDADE,        sum(sos.val_desconto) VALOR_DESCONTO,        "
               "sum(sos.val_desconto_franquia) VALOR_FRANQUIA,        sum(sos.val_unitario * sos.quantidade) VALOR_VENDA,  "
               "(select max(FMC.NUMERO_NOTA_FISCAL)           from FAT_MOVIMENTO_CAPA FMC,                OFI_FICHA_MOVIMENTO "
               "OFM          where OFM.EMPRESA = OS.EMPRESA            and OFM.REVENDA = OS.REVENDA            and OFM.NRO_OS = "
               "OS.NRO_OS            and FMC.EMPRESA = OFM.EMPRESA            and FMC.REVENDA = OFM.REVENDA            and "
               "FMC.NUMERO_NOTA_FISCAL = OFM.NUMERO_NOTA_FISCAL            and FMC.SERIE_NOTA_FISCAL = OFM.SERIE_NOTA_FISCAL  "
               "          and FMC.TIPO_TRANSACAO = OFM.TIPO_TRANSACAO            and FMC.CONTADOR = OFM.CONTADOR            "
               "and FMC.TIPO_OS   = TS.TIPO_SERVICO_OS) NOTA    from OFI_TIPO_SERVICO TS,        GER_USUARIO USU,        "
               "CAC_CONTATO CCO,        OFI_ATENDIMENTO ATE,        OFI_ORDEM_SERVICO OS  inner join OFI_PECA_OS SOS     on "
               "(SOS.EMPRESA = OS.EMPRESA    and SOS.REVENDA = OS.REVENDA    and SOS.NRO_OS  = OS.NRO_OS)  inner join "
               "PEC_ITEM_ESTOQUE PIE     on (PIE.EMPRESA = SOS.EMPRESA    and PIE.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE)  inner "
               "join (select distinct EMPRESA, REVENDA, NRO_OS, ITEM_ESTOQUE, SOLICITANTE, TIPO                from "
               "PEC_ROMANEIO) ROM     on (ROM.EMPRESA = SOS.EMPRESA    and ROM.REVENDA = SOS.REVENDA    and ROM.NRO_OS  = "
               "SOS.NRO_OS    and ROM.ITEM_ESTOQUE = SOS.ITEM_ESTOQUE    and SOS.QTD_DEVOLVIDA = 0    and SOS.QUANTIDADE > "
               "0)  where SOS.SITUACAO = 'N'    and TS.EMPRESA = SOS.EMPRESA    and TS.REVENDA = SOS.REVENDA    and "
               "TS.TIPO_SERVICO = SOS.TIPO_SERVICO    and TS.TIPO_SERVICO_OS = '") +
           QChar::fromLatin1(t.letra) +
           QStringLiteral("'    and ATE.EMPRESA = CCO.EMPRESA    and ATE.REVENDA = CCO.REVENDA    and ATE.CONTATO = "
                          "CCO.CONTATO    and ROM.SOLICITANTE       = USU.USUARIO    and OS.SITUACAO_OS       <> 7    and "
                          "OS.SERVICO_") +
           QString::fromLatin1(t.sufixo) + QStringLiteral(" = 9    and ") + fim + QStringLiteral(" between ") + kIni +
           QStringLiteral("                            and ") + kFim +
           QStringLiteral("    and ATE.EMPRESA = OS.EMPRESA    and ATE.REVENDA = OS.REVENDA    and ATE.CONTATO = OS.CONTATO ") +
           kFormaPagamento + QStringLiteral(" and (  (USU.USUARIO in (") + solicitantes + QStringLiteral("))  )") +
           kDevPecasBOQ +
           QStringLiteral("   and ( (OS.EMPRESA = 1 and OS.REVENDA = 1))  group by USU.USUARIO, USU.NOME, ATE.EMPRESA, "
                          "ATE.REVENDA, OS.NRO_OS, ") +
           fim + QStringLiteral(", ATE.CONTATO, TS.TIPO_SERVICO_OS, ROM.TIPO, CCO.CLIENTE ");
}

// Plain SQLite: per kind, the rows (work order, requester, list type) and
// their line values, each line once per requester and list type however
// many lists carry its part, returns negated, and the number of return rows.
const char* const kBoquetaPlana = R"SQL(
select count(*), coalesce(sum(case when TIPO = 'D' then -v else v end), 0), coalesce(sum(TIPO = 'D'), 0) from (
select r.TIPO, sum(l.VAL_UNITARIO * l.QUANTIDADE) v
  from OFI_ORDEM_SERVICO o
  join OFI_PECA_OS l on l.EMPRESA = o.EMPRESA and l.REVENDA = o.REVENDA and l.NRO_OS = o.NRO_OS
   and l.QTD_DEVOLVIDA = 0 and l.QUANTIDADE > 0 and l.SITUACAO = 'N'
  join PEC_ITEM_ESTOQUE i on i.EMPRESA = l.EMPRESA and i.ITEM_ESTOQUE = l.ITEM_ESTOQUE
  join (select distinct EMPRESA, REVENDA, NRO_OS, ITEM_ESTOQUE, SOLICITANTE, TIPO from PEC_ROMANEIO) r
    on r.EMPRESA = l.EMPRESA and r.REVENDA = l.REVENDA and r.NRO_OS = l.NRO_OS and r.ITEM_ESTOQUE = l.ITEM_ESTOQUE
  join OFI_TIPO_SERVICO t on t.EMPRESA = l.EMPRESA and t.REVENDA = l.REVENDA and t.TIPO_SERVICO = l.TIPO_SERVICO and t.TIPO_SERVICO_OS = '%L'
  join OFI_ATENDIMENTO a on a.EMPRESA = o.EMPRESA and a.REVENDA = o.REVENDA and a.CONTATO = o.CONTATO
  join CAC_CONTATO c on c.EMPRESA = a.EMPRESA and c.REVENDA = a.REVENDA and c.CONTATO = a.CONTATO
  join GER_USUARIO u on u.USUARIO = r.SOLICITANTE
 where o.EMPRESA = 1 and o.REVENDA = 1 and o.SITUACAO_OS <> 7 and o.SERVICO_%S = 9
   and o.DTA_FIM_%S between 45717 and 45747
   and exists (select 1 from OFI_FORMA_PAGAMENTO_OS f join FAT_CONDICAO_PAGAMENTO p on p.EMPRESA = f.EMPRESA and p.CONDICAO = f.CONDICAO
               where f.EMPRESA = o.EMPRESA and f.REVENDA = o.REVENDA and f.NRO_OS = o.NRO_OS and p.CONSIDERAR_NA_COMISSAO = 'S')
   and (r.TIPO = 'V' or (r.TIPO = 'D' and exists (select 1 from PEC_ROMANEIO s where s.EMPRESA = r.EMPRESA and s.REVENDA = r.REVENDA
        and s.NRO_OS = r.NRO_OS and s.ITEM_ESTOQUE = r.ITEM_ESTOQUE and s.SOLICITANTE = r.SOLICITANTE and s.TIPO = 'V')))
 group by r.SOLICITANTE, o.NRO_OS, r.TIPO)
)SQL";

}  // namespace

// Checks all 15 combinations of kinds against figures taken once per kind. Because the parts are
// joined with "Union all", the expected number and value of a combination are simply the sums of
// its kinds.
TEST_F(Corpus, CounterPartsForEachKindCombination)
{
    // Those who requested parts at the dealership, which is a different group from the scheme's
    // salespeople.
    QStringList ids;
    for (const QVariantList& r : Raw("select distinct SOLICITANTE from PEC_ROMANEIO where EMPRESA = 1 and REVENDA = 1 order by 1"))
        ids << QStringLiteral("'%1'").arg(r[0].toLongLong());
    // Without a requester the statement would contain an empty list.
    ASSERT_FALSE(ids.isEmpty());
    const QString solicitantes = ids.join(QStringLiteral(", "));

    // Each kind on its own, plain.
    qint64 linhas[4], devolucoes[4];
    // The figures of each kind, stored by the index of kTiposOS; the value has the returns already
    // deducted.
    double valores[4];
    // One plain query per kind, so four instead of one for each combination.
    for (int k = 0; k < 4; ++k) {
        // A fresh copy with its markers for each kind.
        QByteArray sql(kBoquetaPlana);
        // %L is the letter of the kind and %S the ending of the column names, which occurs in both
        // the date and the status column.
        sql.replace("%L", QByteArray(1, kTiposOS[k].letra)).replace("%S", kTiposOS[k].sufixo);
        // value(0) gives an empty row if the query failed, and the reads below then give 0 instead
        // of reaching outside the list.
        const QVariantList r = Raw(sql.constData()).value(0);
        linhas[k] = r.value(0).toLongLong();
        valores[k] = r.value(1).toDouble();
        devolucoes[k] = r.value(2).toLongLong();
    }
    // At least one kind must have rows; it is not required of each kind.
    ASSERT_GT(linhas[0] + linhas[1] + linhas[2] + linhas[3], 0);
    // Returns must occur, or the check of their sign and number further down would be without
    // content.
    ASSERT_GT(devolucoes[0] + devolucoes[1] + devolucoes[2] + devolucoes[3], 0);
    // The demo also has return lists of a clerk with no sale list of the same
    // work order and part (left out above), and a counter rule with no kind.
    EXPECT_GT(RawCount("select count(*) from PEC_ROMANEIO r where r.EMPRESA = 1 and r.REVENDA = 1 and r.TIPO = 'D' "
                       "and not exists (select 1 from PEC_ROMANEIO s where s.EMPRESA = r.EMPRESA and s.REVENDA = r.REVENDA "
                       "and s.NRO_OS = r.NRO_OS and s.ITEM_ESTOQUE = r.ITEM_ESTOQUE and s.SOLICITANTE = r.SOLICITANTE "
                       "and s.TIPO = 'V')"),
              0);
    // ... and parts of one work order handed out on several sale lists of one
    // requester (two lines of one part), each line counted once per list type.
    EXPECT_GT(RawCount("select count(*) from (select 1 from PEC_ROMANEIO where EMPRESA = 1 and REVENDA = 1 "
                       "group by NRO_OS, ITEM_ESTOQUE, SOLICITANTE, TIPO having count(*) > 1)"),
              0);
    // The demo has one such rule that is also part of a commission scheme. It is the case the loop
    // below leaves out by starting at mask 1.
    EXPECT_EQ(RawCount("select count(*) from MCC_REGRA_BOQUETA B join MCC_COMISSAO_REGRA C on C.COD_REGRA = B.COD_REGRA "
                       "where B.TIPO_OS = '0000'"),
              1);

    // Every TIPO_OS with at least one kind checked.
    for (int mascara = 1; mascara < 16; ++mascara) {
        // Holds the combination as the rule would write it; it serves as the label in messages.
        QString tipoOS = QStringLiteral("0000");
        QString sql;
        // Summed over the chosen kinds while the statement grows, so text and expectation come
        // from the same choice.
        qint64 esperadas = 0, devolvidas = 0;
        double esperado = 0;
        // Goes through the kinds in the order of the statement, whereas the bits of the mask
        // follow the order of the string.
        for (int k = 0; k < 4; ++k) {
            // Mask 5 has bits 0 and 2 set. Internal asks for bit 1 and is skipped, warranty asks
            // for bit 2 and is taken, revision asks for bit 3 and is skipped, external asks for
            // bit 0 and is taken: the result is warranty "Union all" external with the label
            // "1010".
            if (!(mascara & (1 << kPosicao[k])))
                continue;
            tipoOS[kPosicao[k]] = u'1';
            // The separator goes in front of each select but the first, so a single kind is sent
            // without it.
            if (!sql.isEmpty())
                sql += QStringLiteral(" Union all ");
            // The requester list is the same in each part of the union.
            sql += SelectBoqueta(kTiposOS[k], solicitantes);
            esperadas += linhas[k];
            esperado += valores[k];
            devolvidas += devolucoes[k];
        }
        // Sent as one statement, which the layer has to translate across all its parts, date
        // literals and '||' included.
        const server::QueryResult r = Run(sql);
        EXPECT_EQ(r.rows.size(), esperadas) << tipoOS.toStdString();
        // Both are found by name; in a union the names are those of the first select.
        const int venda = r.columnIndex(QStringLiteral("VALOR_VENDA")), tipo = r.columnIndex(QStringLiteral("TIPO"));
        // A missing column would otherwise show up merely as a total of 0.
        ASSERT_GE(venda, 0);
        ASSERT_GE(tipo, 0);
        // Adds the values with the returns deducted, as the plain query did in its "case".
        double assinado = 0;
        qint64 retornos = 0;
        for (const QVariantList& row : r.rows) {
            // The list type decides the sign, because the statement itself gives positive values.
            const bool d = row.value(tipo).toString() == QLatin1String("D");
            assinado += d ? -row.value(venda).toDouble() : row.value(venda).toDouble();
            retornos += d;
        }
        // Half a cent of tolerance over the whole combination.
        EXPECT_NEAR(assinado, esperado, 0.005) << tipoOS.toStdString();
        // Compared apart from the value: a lost return and a lost sale of the same amount would
        // cancel out in the sum.
        EXPECT_EQ(retornos, devolvidas) << tipoOS.toStdString();
        // In a union the type must hold although each part takes its date from a different column.
        EXPECT_EQ(TypeOf(r, "DTA_VENDA"), server::SqlType::Date) << tipoOS.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Payroll export: the chosen layout fields, and the payroll row found again by
// its dates (the client writes whole seconds and looks them up by literal).

TEST_F(Corpus, PayrollLayoutAndPayrollRowLookUp)
{
    // The fields a user has chosen for the export file, in the order in which they are written.
    const server::QueryResult layout = Run(QStringLiteral("select * from MCC_LAYOUT_ARQUIVO where SELECIONADO = 'S' order by ORDEM"));
    // Also keeps the loop below from passing with nothing to compare.
    ASSERT_GT(layout.rows.size(), 0);
    EXPECT_EQ(layout.rows.size(), RawCount("select count(*) from MCC_LAYOUT_ARQUIVO where SELECIONADO = 'S'"));
    // Used to check the sorting on neighbouring rows; equal numbers are accepted.
    const int ordem = layout.columnIndex(QStringLiteral("ORDEM"));
    for (int i = 1; i < layout.rows.size(); ++i)
        EXPECT_LE(layout.rows[i - 1][ordem].toInt(), layout.rows[i][ordem].toInt());

    // One literal with a time down to the second, used for both the single value and the search by
    // date.
    const QString data = QStringLiteral("to_date('05/04/2025 14:25:36','dd/mm/yyyy hh24:mi:ss')");
    // Brings the literal back by itself through Oracle's one-row table, so the value can be looked
    // at without a stored row.
    const server::QueryResult literal = Run(QStringLiteral("select ") + data + QStringLiteral(" D from dual"));
    ASSERT_EQ(literal.rows.size(), 1);
    // Compared for exact equality on purpose. The time is 51936 of 86400 seconds, a fraction that
    // a double cannot hold exactly, and the payroll row is found again with "=". The layer's
    // conversion and EncodeDateTime must therefore give the same double to the last bit.
    EXPECT_EQ(literal.rows[0][0].toDouble(), double(EncodeDateTime(2025, 4, 5, 14, 25, 36, 0)));
    // Searches by person, code, kind and the two dates, as the export does to see whether a row is
    // there already.
    const server::QueryResult folha =
        Run(QStringLiteral("select * from MET_COMISSAO where CPF = '12345678901'   and VDB = 12   and TIPOLANCAMENTO = '1' "
                           "   and DATAVENCIMENTO = ") +
            data + QStringLiteral("   and DATALANCAMENTO = ") + data);
    // The demo data has no such row, so this checks that the search runs, not that it finds
    // something.
    EXPECT_EQ(folha.rows.size(), 0);
    // The columns must be described even though no row came back.
    EXPECT_GE(folha.columnIndex(QStringLiteral("QUANTIDADEVALOR")), 0);
}

// ---------------------------------------------------------------------------
// General functions: the vehicle stock as it stands and the service items of an
// invoice in the tax routines' layout, as their builders write them.

TEST_F(Corpus, CurrentVehicleStock)
{
    // The text is cut at a fixed width, in places within a word, and the compiler joins the pieces
    // again; a blank added at the end of one would split a name. DADOS is built from the entry
    // invoice where that exists, and otherwise from the latest entry by transfer at the
    // dealership. The statement selects the name DADOS twice, which the layer has to accept.
    const server::QueryResult r = Run(QStringLiteral(
        "SELECT 0 INDICA_PROPRIEDADE, VV.EMPRESA, VV.REVENDA_ORIGEM, VV.NOVO_USADO, VV.VEICULO, VV.CHASSI, VV.POSICAO_F"
        "ISCAL, VV.COD_SEGMENTO_NCM, VV.EMPRESA QUEBRA_EMPRESA, VV.REVENDA_ORIGEM QUEBRA_REVENDA , COALESCE((SELECT CES"
        "T FROM PEC_CLASS_FISCAL WHERE CLASSIFICACAO = VV.POSICAO_FISCAL AND COD_SEGMENTO_NCM = VV.COD_SEGMENTO_NCM), N"
        "ull) CEST, VV.CEST CEST_ITEM, (select IDENTIFICACAO from OFI_FICHA_SEGUIMENTO where CHASSI = VV.CHASSI) IDENTI"
        "FICACAO, cast(MO.DES_MODELO as varchar (50)) DES_MODELO, VV.FORMULA, VV.CATEGORIA_VEICULO, MO.MODELO, (VV.VAL_"
        "CUSTO_CONTABIL - 0) VAL_CUSTO_CONTABIL, (SELECT MAX(MVE.CODFISCAL_OPERACAO) FROM FAT_MOVIMENTO_VEICULO MVE WHE"
        "RE MVE.EMPRESA = VV.EMPRESA_NFENTRADA AND MVE.REVENDA = VV.REVENDA_NFENTRADA AND MVE.NUMERO_NOTA_FISCAL = VV.N"
        "UMERO_NOTA_NFENTRADA AND MVE.SERIE_NOTA_FISCAL = VV.SERIE_NOTA_NFENTRADA AND MVE.TIPO_TRANSACAO = VV.TIPO_TRAN"
        "SACAO_NFENTRADA AND MVE.CONTADOR = VV.CONTADOR_NFENTRADA AND MVE.VEICULO = VV.VEICULO) CFOP_ENTRADA, cast('' a"
        "s varchar(1)) SITUACAO_PAGAR, (CASE WHEN EXISTS (SELECT 1 FROM FAT_MOVIMENTO_CAPA FC WHERE FC.EMPRESA = VV.EMP"
        "RESA_NFENTRADA AND FC.REVENDA = VV.REVENDA_NFENTRADA AND FC.NUMERO_NOTA_FISCAL = VV.NUMERO_NOTA_NFENTRADA AND "
        "FC.SERIE_NOTA_FISCAL = VV.SERIE_NOTA_NFENTRADA AND FC.TIPO_TRANSACAO = VV.TIPO_TRANSACAO_NFENTRADA AND FC.CONT"
        "ADOR = VV.CONTADOR_NFENTRADA) THEN TO_CHAR(VV.DTA_ENTRADA,'YYYY/MM/DD')||'E'||VV.NUMERO_NOTA_NFENTRADA ELSE (S"
        "ELECT MAX(TO_CHAR(MC.DTA_ENTRADA_SAIDA,'YYYY/MM/DD')||'E'||MC.NUMERO_NOTA_FISCAL) FROM FAT_MOVIMENTO_CAPA MC I"
        "NNER JOIN FAT_MOVIMENTO_VEICULO MV ON (MC.EMPRESA = MV.EMPRESA AND MC.REVENDA = MV.REVENDA AND MC.NUMERO_NOTA_"
        "FISCAL = MV.NUMERO_NOTA_FISCAL AND MC.SERIE_NOTA_FISCAL = MV.SERIE_NOTA_FISCAL AND MC.TIPO_TRANSACAO = MV.TIPO"
        "_TRANSACAO AND MC.CONTADOR = MV.CONTADOR) INNER JOIN FAT_TIPO_TRANSACAO TT ON (TT.TIPO_TRANSACAO = MC.TIPO_TRA"
        "NSACAO) WHERE MV.EMPRESA = VV.EMPRESA AND MV.VEICULO = VV.VEICULO AND MC.EMPRESA = VV.EMPRESA AND MC.REVENDA ="
        " VV.REVENDA_ORIGEM AND MC.STATUS = 'F' AND TT.TIPO = 'E' AND TT.SUBTIPO_TRANSACAO = 'T') END) DADOS, TO_CHAR(V"
        "V.DTA_ENTRADA,'YYYY/MM/DD')||'E'||VV.NUMERO_NOTA_NFENTRADA DADOS, 'E' TIPO FROM VEI_VEICULO VV, VEI_MODELO MO,"
        " VEI_FAMILIA VF, OFI_FICHA_SEGUIMENTO OFI WHERE MO.EMPRESA = VV.EMPRESA AND MO.MODELO = VV.MODELO AND VF.EMPRE"
        "SA = MO.EMPRESA AND VF.FAMILIA = MO.FAMILIA AND OFI.CHASSI = VV.CHASSI AND VV.EMPRESA = 1 AND VV.REVENDA_ORIGE"
        "M IN (1) order by EMPRESA, REVENDA_ORIGEM, NOVO_USADO, VEICULO, CHASSI, POSICAO_FISCAL, COD_SEGMENTO_NCM, CEST"));
    // Every vehicle of dealership 1.1 with a model, a family and a workshop record.
    EXPECT_EQ(r.rows.size(),
              RawCount("select count(*) from VEI_VEICULO v join VEI_MODELO mo on mo.EMPRESA = v.EMPRESA and mo.MODELO = v.MODELO"
                       " join VEI_FAMILIA f on f.EMPRESA = mo.EMPRESA and f.FAMILIA = mo.FAMILIA"
                       " join OFI_FICHA_SEGUIMENTO o on o.CHASSI = v.CHASSI where v.EMPRESA = 1 and v.REVENDA_ORIGEM = 1"));
    // The comparison above would also hold for an empty stock.
    EXPECT_GT(r.rows.size(), 0);
    // The statement writes the cost as "(value - 0)", so the column is an expression and not a
    // plain column; its sum must still equal that of the stored costs.
    EXPECT_NEAR(Sum(r, "VAL_CUSTO_CONTABIL"),
                RawSum("select sum(v.VAL_CUSTO_CONTABIL) from VEI_VEICULO v join VEI_MODELO mo on mo.EMPRESA = v.EMPRESA and mo.MODELO ="
                       " v.MODELO join VEI_FAMILIA f on f.EMPRESA = mo.EMPRESA and f.FAMILIA = mo.FAMILIA join OFI_FICHA_SEGUIMENTO o"
                       " on o.CHASSI = v.CHASSI where v.EMPRESA = 1 and v.REVENDA_ORIGEM = 1"),
                0.005);
}

// Takes the service invoice with the most lines and reads its items with the joins of the tax
// routines.
TEST_F(Corpus, ServiceItemsOfAnInvoice)
{
    // Sorted by column 5, the number of lines, from the highest, and by invoice number where that
    // is equal, so the choice does not change between runs. The invoice with the most lines gives
    // the best chance of noticing a join that repeats them.
    const QList<QVariantList> nota = Raw(
        "select c.NUMERO_NOTA_FISCAL, c.SERIE_NOTA_FISCAL, c.TIPO_TRANSACAO, c.CONTADOR, count(*), sum(s.VAL_NOTA_TOTAL) from"
        " FAT_MOVIMENTO_CAPA c join FAT_MOVIMENTO_SERVICO s on s.EMPRESA = c.EMPRESA and s.REVENDA = c.REVENDA and"
        " s.NUMERO_NOTA_FISCAL = c.NUMERO_NOTA_FISCAL and s.SERIE_NOTA_FISCAL = c.SERIE_NOTA_FISCAL and s.TIPO_TRANSACAO ="
        " c.TIPO_TRANSACAO and s.CONTADOR = c.CONTADOR where c.EMPRESA = 1 and c.REVENDA = 1 group by 1, 2, 3, 4 order by 5 desc, 1 limit 1");
    // The four parts of the key are read from row 0 when the statement is filled in.
    ASSERT_EQ(nota.size(), 1);
    // The four texts are put in by one arg call, so a value that contained a percent sign would
    // not be taken for a marker. Number and counter go in bare, series and transaction in quotes.
    // Fiscal code, labour and category are left joins: a service without them still appears with
    // NULL in those columns.
    const server::QueryResult r = Run(QStringLiteral(
        "select FMS.EMPRESA, FMS.REVENDA, 0 ITEM_ESTOQUE, FMS.ORDEM, FMS.SERVICO CODIGO_ITEM, FMS.QUANTIDADE QUANTIDADE"
        ", coalesce(FMS.VAL_NOTA_TOTAL, 0) - coalesce(FMS.VAL_DESCONTO, 0) VALOR_ITEM, coalesce(FMS.VAL_ICMS, 0) + coal"
        "esce(FMS.VAL_ISSQN, 0) + coalesce(FMS.VAL_ISS_RETIDO, 0) + coalesce(FMS.VAL_PIS, 0) + coalesce(FMS.VAL_COFINS,"
        " 0) VAL_IMPOSTOS, 0 POSICAO_FISCAL, 0 VAL_IPI, CAT.COD_NBS NBS_SERVICO, FMC.CLIENTE, FMC.DTA_ENTRADA_SAIDA, FM"
        "C.CONTADOR, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, 0 ORDEM_DEVOLUCAO, FMC.NFE_REFERENCIAL_CHAVE_ACESSO"
        ", FMC.NFE_CHAVE_ACESSO, FMC.MODALIDADE, FMC.TIPO_NF_CREDDEB, COALESCE(FMC.SOMA_PIS_COFINS, 'N') SOMA_PIS_COFIN"
        "S, COALESCE(FMC.ICMSDESONERADO_DESCONTADONOTA, 'N') ICMSDESONERADO_DESCONTADONOTA, coalesce(FMC.TOT_SERVICOS, "
        "0) TOT_SERVICOS, 0 VAL_ICMS_RETIDO, FMS.VAL_PIS_SUBTRIBUTARIA VAL_PIS_ST, FMS.VAL_COFINS_SUBTRIBUTARIA VAL_COF"
        "INS_ST, 0 VAL_ICMS_COMO_DESCONTO, 0 VAL_FCP_ST, 0 VAL_IPI, FTT.TIPO, FTT.SUBTIPO_TRANSACAO, COALESCE(FMC.NF_AJ"
        "USTE_ESTORNO,'N') NF_AJUSTE_ESTORNO, FMC.TIPO_TRANSACAO, 'N' CALCULAICMS_NAOGRAVA_NANF, 0 VALOR_ICMS_AUX_OUTRO"
        "S, 0 VAL_ITEM_IMPORTADOS, coalesce(FMS.VAL_ISSQN, 0) VAL_IMPOSTOS_IMPORTADOS, FCO.CODIGO_LIVROFISCAL, FCO.INDT"
        "OT, FTT.UTILIZA_VEICULOS, FTT.UTILIZA_VEICULOS_USADOS, FC.FISJUR, FC.INDICADOR_IE, FC.PRODUTOR_RURAL, FC.PRODU"
        "TOR_RURAL_OPT_FOLHAPAG, FC.PRODUTOR_RURAL_SEM_CONTRA_NOTA, FC.EH_MEI from FAT_MOVIMENTO_SERVICO FMS inner join"
        " FAT_MOVIMENTO_CAPA FMC ON (FMC.EMPRESA = FMS.EMPRESA AND FMC.REVENDA = FMS.REVENDA AND FMC.NUMERO_NOTA_FISCAL"
        " = FMS.NUMERO_NOTA_FISCAL AND FMC.SERIE_NOTA_FISCAL = FMS.SERIE_NOTA_FISCAL AND FMC.TIPO_TRANSACAO = FMS.TIPO_"
        "TRANSACAO AND FMC.CONTADOR = FMS.CONTADOR) inner join FAT_CLIENTE FC ON FC.CLIENTE = FMC.CLIENTE inner join FA"
        "T_TIPO_TRANSACAO FTT ON (FTT.TIPO_TRANSACAO = FMC.TIPO_TRANSACAO) left join FAT_CODFISCAL_OPERACAO FCO ON (FCO"
        ".EMPRESA = FMS.EMPRESA AND FCO.REVENDA = FMS.REVENDA AND FCO.CODFISCAL_OPERACAO = FMS.CODFISCAL_OPERACAO) left"
        " join OFI_SERVICO SERV ON (SERV.EMPRESA = FMS.EMPRESA AND SERV.SERVICO = FMS.SERVICO) left join OFI_MAODEOBRA "
        "MO ON (MO.EMPRESA = SERV.EMPRESA AND MO.SERVICO = SERV.SERVICO) left join OFI_CATEGORIA_SERVICO CAT ON (CAT.EM"
        "PRESA = SERV.EMPRESA AND CAT.CATEGORIA_SERVICO = SERV.CATEGORIA_SERVICO) where FMS.EMPRESA = 1 and FMS.REVENDA"
        " = 1 and FMS.NUMERO_NOTA_FISCAL = %1 and FMS.SERIE_NOTA_FISCAL = '%2' and FMS.TIPO_TRANSACAO = '%3' and FMS.CO"
        "NTADOR = %4")
                                          .arg(nota[0][0].toString(), nota[0][1].toString(), nota[0][2].toString(), nota[0][3].toString()));
    // Counts each selected column, VAL_IPI included twice because the statement names it twice.
    // The reader of this layout relies on the full set being present.
    EXPECT_EQ(r.columns.size(), 48);
    // The same number of rows as the invoice has service lines: the joins with labour and category
    // must neither repeat a line nor lose one.
    EXPECT_EQ(r.rows.size(), nota[0][4].toLongLong());
    EXPECT_NEAR(Sum(r, "VALOR_ITEM"), nota[0][5].toDouble(), 0.005);  // no discounts in the demo services
}
