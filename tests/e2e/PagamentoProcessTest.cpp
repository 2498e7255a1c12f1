// The commission engine of the client against the appserver executable on a
// demo database: a period computed for every scheme of a dealership, paid,
// computed again (now reloaded from the paid tables) and reopened, with the
// database checked after each step; and a database made before the paid
// summary kept the commission by kind, opened and paid.
#include "client/commissions/CalculationEngine.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "tests/e2e/PeriodoFixture.h"
#include "tests/e2e/ProcessFixture.h"
#include "server/sql/SqlConnection.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using commissions::RunResult;

// Sums over a clone taken with reset, so the total covers every row whatever filter or range is on
// `cds`, and the position of `cds` does not move. No rows give 0. The dataset has to be open
// already: unlike `linhasRevenda11`, nothing here checks `Active()`.
double totalSalario(TClientDataSet& cds)
{
    TClientDataSet c;
    c.CloneCursor(cds, true);
    double total = 0;
    for (c.First(); !c.Eof(); c.Next())
        total += c.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat();
    return total;
}

TEST(PagamentoProcess, ComputePayRecomputeAndReopenAPeriod)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    // Declared before the process on purpose: locals go in reverse order, so when an ASSERT leaves
    // the test early, the QProcess is destroyed, and its program killed, before the folder holding
    // the database goes.
    testsupport::TempDir dir;
    QProcess server;
    QString output;
    const quint16 port = e2e::StartDemoAppServer(server, dir.file(QStringLiteral("demo.db")), output);
    ASSERT_NE(port, 0) << output.toStdString();

    {
        // The client objects live in a block of their own, so the engine, the data module and the
        // connection are gone before the server is told to stop.
        TAplicacao apl;
        TdmConexao conexao(&apl);
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(port));
        conexao.AtribuiConexao();
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetDataProcessamento(EncodeDate(2025, 4, 5));
        // The globals point at objects on this stack frame. They are set before the data module
        // and the engine are built and cleared again at the end of the block.
        Aplicacao = &apl;
        dmConexao = &conexao;
        {
            TdmVazozidizIzovezodazor dm(&conexao, &apl);
            commissions::CalculationEngine motor(&conexao, &apl, &dm);
            motor.inputs.periodo = QStringLiteral("202503");
            motor.inputs.dataIni = EncodeDate(2025, 3, 1);
            motor.inputs.dataFim = EncodeDate(2025, 3, 31);

            // Compute.
            motor.CarregaFormulas(QStringLiteral("C"));
            e2e::marcaRevenda11(motor.cdsFormula);
            RunResult r = motor.Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            // These counts, taken from the datasets in memory, are what the paid tables are
            // compared with later. A dataset that is not open counts as 0, so a kind without
            // documents is accepted; only summaries and vehicles must have rows, or the
            // comparisons could pass with nothing paid.
            const int resumo = e2e::linhasRevenda11(motor.cdsResumo);
            const int regras = e2e::linhasRevenda11(motor.cdsRegraComissao);
            const int veiculos = e2e::linhasRevenda11(motor.cdsAnaliticoVeiculo);
            const int pecas = e2e::linhasRevenda11(motor.cdsAnaliticoPecas);
            const int oficina = e2e::linhasRevenda11(motor.cdsAnaliticoOficina);
            const int boqueta = e2e::linhasRevenda11(motor.cdsAnaliticoBoqueta);
            const double salario = totalSalario(motor.cdsResumo);
            ASSERT_GT(resumo, 0);
            ASSERT_GT(veiculos, 0);
            int formulas = 0;
            // Each comparison adds 1 or 0, which gives the number of schemes marked "S": the
            // number of scheme markers expected once they are paid.
            for (motor.cdsFormula.First(); !motor.cdsFormula.Eof(); motor.cdsFormula.Next())
                formulas += motor.cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() == QLatin1String("S");

            // Pay: every row of every scheme, one marker each.
            r = motor.Paga();
            ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
            // The expected list follows the table order inside `pagosRevenda11`; a table added or
            // moved there has to be added or moved here too. The counts come from SQL through the
            // connection, not from the engine's own datasets.
            EXPECT_EQ(e2e::pagosRevenda11(conexao), (QList<int>{formulas, resumo, regras, veiculos, pecas, oficina, boqueta}));

            // Computed again, the schemes come back from the paid tables.
            e2e::marcaRevenda11(motor.cdsFormula);
            r = motor.Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_EQ(e2e::linhasRevenda11(motor.cdsResumo), resumo);
            EXPECT_EQ(e2e::linhasRevenda11(motor.cdsAnaliticoVeiculo), veiculos);
            // Allows half a cent per summary row, the most that rounding to two decimals can shift
            // a value: with 4 rows the totals may differ by 0.02.
            EXPECT_NEAR(totalSalario(motor.cdsResumo), salario, 0.005 * resumo);

            // Reopen: nothing of the period stays paid.
            e2e::marcaRevenda11(motor.cdsFormula);
            r = motor.Reabre();
            ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
            EXPECT_EQ(e2e::pagosRevenda11(conexao), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
            // Goes through the whole scheme list, not only dealership 1.1: each scheme has to read
            // "C", the letter `CarregaFormulas` was called with.
            for (motor.cdsFormula.First(); !motor.cdsFormula.Eof(); motor.cdsFormula.Next())
                EXPECT_EQ(motor.cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString(), QStringLiteral("C"));
        }
        // Cleared while both objects still exist, so that the globals never point at destroyed
        // ones when the next test starts.
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
}

// A database file made before the paid summary kept the commission by kind
// (the columns dropped here) opens: the server adds the columns, and paying
// March stores every summary row with its commission by kind.
TEST(PagamentoProcess, ADatabaseMadeBeforeTheCommissionByKindOpensAndPays)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    // Used twice: these columns are dropped from the file, and after payment each must hold a
    // value in every summary row.
    const QStringList porTipo = {"TOTAL_VENDA_NORMAL", "TOTAL_VENDA_DIRETA", "TOTAL_USADOS", "TOTAL_COMPRA_USADOS",
                                 "TOTAL_PECAS_OFICINA", "TOTAL_SERVICOS", "TOTAL_BOQUETA", "TOTAL_AGENDAMENTO"};
    testsupport::TempDir dir;
    const QString banco = dir.file(QStringLiteral("demo.db"));
    QProcess server;
    QString output;
    // The first start only makes the demo database. The server is stopped again before the file is
    // altered.
    ASSERT_NE(e2e::StartDemoAppServer(server, banco, output), 0) << output.toStdString();
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    {
        // The block ends this connection before the second server opens the same file.
        server::SqlConnection c;
        c.open(banco);
        for (const QString& coluna : porTipo)
            c.exec(QStringLiteral("alter table MCC_RESUMO_PERIODO drop column ") + coluna);
    }
    // `StartAppServer` appends to this text and searches all of it for the listening line. Left
    // uncleared, the line of the first run would match at the first read and its old port would be
    // returned.
    output.clear();
    const quint16 port = e2e::StartDemoAppServer(server, banco, output);
    ASSERT_NE(port, 0) << output.toStdString();
    // Only the first added column is looked for. The query after payment names all eight, so it
    // covers the others.
    EXPECT_TRUE(output.contains(QStringLiteral("colunas acrescentadas ao banco: MCC_RESUMO_PERIODO.TOTAL_VENDA_NORMAL")))
        << output.toStdString();

    {
        TAplicacao apl;
        TdmConexao conexao(&apl);
        apl.SetBancoDados(QStringLiteral("DATASNAP"));
        apl.SetDataBase(QStringLiteral("127.0.0.1"));
        apl.SetPorta(QString::number(port));
        conexao.AtribuiConexao();
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetDataProcessamento(EncodeDate(2025, 4, 5));
        Aplicacao = &apl;
        dmConexao = &conexao;
        {
            TdmVazozidizIzovezodazor dm(&conexao, &apl);
            commissions::CalculationEngine motor(&conexao, &apl, &dm);
            motor.inputs.periodo = QStringLiteral("202503");
            motor.inputs.dataIni = EncodeDate(2025, 3, 1);
            motor.inputs.dataFim = EncodeDate(2025, 3, 31);
            motor.CarregaFormulas(QStringLiteral("C"));
            e2e::marcaRevenda11(motor.cdsFormula);
            RunResult r = motor.Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            const int resumo = e2e::linhasRevenda11(motor.cdsResumo);
            ASSERT_GT(resumo, 0);
            r = motor.Paga();
            ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
            QString todas;
            // Builds " and TOTAL_VENDA_NORMAL is not null and TOTAL_VENDA_DIRETA is not null" and
            // so on. A row with a single null among the eight drops out of the count, which then
            // falls below `resumo`.
            for (const QString& coluna : porTipo)
                todas += QStringLiteral(" and ") + coluna + QStringLiteral(" is not null");
            EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from MCC_RESUMO_PERIODO where "
                                                               "COD_PERIODO = 202503 and EMPRESA = 1 and REVENDA = 1") +
                                                todas),
                      resumo);
        }
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
}

}  // namespace
