// The commission engine of the client against the appserver executable on a
// demo database: a period computed for every scheme of a dealership, paid,
// computed again (now reloaded from the paid tables) and reopened, with the
// database checked after each step.
#include "client/commissions/CalculationEngine.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "platform/data/DateTime.h"
#include "tests/e2e/ProcessFixture.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using commissions::RunResult;

// The rows of every paid table of dealership 1.1 in March 2025.
QList<int> pagos(TdmConexao& con)
{
    QList<int> n;
    for (const char* t : {"MCC_COMISSAO_PERIODO", "MCC_RESUMO_PERIODO", "MCC_REGRA_COMISSAO_PERIODO",
                          "MCC_VEICULOS_PERIODO", "MCC_PECAS_PERIODO", "MCC_OFICINA_PERIODO", "MCC_BOQUETA_PERIODO"})
        n << con.ExecutaSQLInteger(QStringLiteral("select count(*) from %1 where COD_PERIODO = 202503 "
                                                  "and EMPRESA = 1 and REVENDA = 1")
                                       .arg(QString::fromLatin1(t)));
    return n;
}

// Rows of `cds` of dealership 1.1 (every row, whatever display filter).
int linhas(TClientDataSet& cds)
{
    if (!cds.Active())
        return 0;
    TClientDataSet c;
    c.CloneCursor(cds, true);
    int n = 0;
    for (c.First(); !c.Eof(); c.Next())
        n += c.FieldByName(QStringLiteral("EMPRESA")).AsInteger() == 1 &&
             c.FieldByName(QStringLiteral("REVENDA")).AsInteger() == 1;
    return n;
}

double totalSalario(TClientDataSet& cds)
{
    TClientDataSet c;
    c.CloneCursor(cds, true);
    double total = 0;
    for (c.First(); !c.Eof(); c.Next())
        total += c.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat();
    return total;
}

void marcaRevenda11(commissions::CalculationEngine& motor)
{
    TClientDataSet& f = motor.cdsFormula;
    for (f.First(); !f.Eof(); f.Next()) {
        const bool marca = f.FieldByName(QStringLiteral("EMPRESA")).AsInteger() == 1 &&
                           f.FieldByName(QStringLiteral("REVENDA")).AsInteger() == 1;
        f.Edit();
        f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(marca ? QStringLiteral("S") : QStringLiteral("N"));
        f.Post();
    }
}

TEST(PagamentoProcess, ComputePayRecomputeAndReopenAPeriod)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    testsupport::TempDir dir;
    QProcess server;
    QString output;
    const quint16 port = e2e::StartAppServer(
        server,
        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0"),
         QStringLiteral("--database"), dir.file(QStringLiteral("demo.db")), QStringLiteral("--demo"),
         QStringLiteral("--documents"), QStringLiteral("300")},
        output);
    ASSERT_NE(port, 0) << output.toStdString();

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

            // Compute.
            motor.CarregaFormulas(QStringLiteral("C"));
            marcaRevenda11(motor);
            RunResult r = motor.Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            const int resumo = linhas(motor.cdsResumo);
            const int regras = linhas(motor.cdsRegraComissao);
            const int veiculos = linhas(motor.cdsAnaliticoVeiculo);
            const int pecas = linhas(motor.cdsAnaliticoPecas);
            const int oficina = linhas(motor.cdsAnaliticoOficina);
            const int boqueta = linhas(motor.cdsAnaliticoBoqueta);
            const double salario = totalSalario(motor.cdsResumo);
            ASSERT_GT(resumo, 0);
            ASSERT_GT(veiculos, 0);
            int formulas = 0;
            for (motor.cdsFormula.First(); !motor.cdsFormula.Eof(); motor.cdsFormula.Next())
                formulas += motor.cdsFormula.FieldByName(QStringLiteral("EXECUTA")).AsString() == QLatin1String("S");

            // Pay: every row of every scheme, one marker each.
            r = motor.Paga();
            ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
            EXPECT_EQ(pagos(conexao), (QList<int>{formulas, resumo, regras, veiculos, pecas, oficina, boqueta}));

            // Computed again, the schemes come back from the paid tables.
            marcaRevenda11(motor);
            r = motor.Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_EQ(linhas(motor.cdsResumo), resumo);
            EXPECT_EQ(linhas(motor.cdsAnaliticoVeiculo), veiculos);
            EXPECT_NEAR(totalSalario(motor.cdsResumo), salario, 0.005 * resumo);

            // Reopen: nothing of the period stays paid.
            marcaRevenda11(motor);
            r = motor.Reabre();
            ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
            EXPECT_EQ(pagos(conexao), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
            for (motor.cdsFormula.First(); !motor.cdsFormula.Eof(); motor.cdsFormula.Next())
                EXPECT_EQ(motor.cdsFormula.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString(), QStringLiteral("C"));
        }
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
}

}  // namespace
