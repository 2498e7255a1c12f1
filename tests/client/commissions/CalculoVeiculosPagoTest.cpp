// The vehicle calculator on the paid value ("P"): a payment is commissioned
// in the period it is made, whatever its invoice's date, and a return takes
// back the payments of its sale credited in earlier periods. Every value
// worked out by hand from the fixture of CalculoVeiculosFixture.h (900002's
// only other sale, V5, has no receivable and so gives no row) and the sale
// of each test, at a fixed 1 % over the totals.
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

struct Periodo {
    const char* nome;
    int ini, fim;
};

const Periodo kFevereiro{"fevereiro", int(EncodeDate(2026, 2, 1)), int(EncodeDate(2026, 2, 28))};
const Periodo kMarco{"marco", int(EncodeDate(2026, 3, 1)), int(EncodeDate(2026, 3, 31))};
const Periodo kAbril{"abril", int(EncodeDate(2026, 4, 1)), int(EncodeDate(2026, 4, 30))};

class CalculoVeiculosPago : public CalculoVeiculosRun {
protected:
    // V6 is a new car of 900002's; 1 % of the paid value over the totals,
    // normal sales only.
    void SetUp() override
    {
        CalculoVeiculosRun::SetUp();
        veiculo(QStringLiteral("V6"), QStringLiteral("N"));
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO, "
                             "TIPO_VENDA"),
              QStringLiteral("'T', 'P', 'B', 'P', 1, '10'"));
    }

    // Runs scheme 901 over `p`; false when 900002 has no row.
    bool calcula(const Periodo& p)
    {
        motor->inputs.dataIni = p.ini;
        motor->inputs.dataFim = p.fim;
        Marca({901});
        const RunResult r = motor->Executar();
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, 900002, 9001}, QStringLiteral("VENDEDOR")) !=
               QVariant(QStringLiteral("<sem linha>"));
    }
};

}  // namespace

TEST_F(CalculoVeiculosPago, PaymentCountsInThePeriodItIsMadeWhateverTheInvoiceDate)
{
    // V6 invoiced on 27 February, paid 40,000.50 on 3 March.
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 27)), 40000.5, 0, 1006);
    titulo(601, 1006, {{dia(3), 40000.5, 0}});
    // February: no payment, no row. March: the payment; 1 % of 40,000.50 =
    // 400.005 -> 400.00 (halves to even).
    EXPECT_FALSE(calcula(kFevereiro));
    ASSERT_TRUE(calcula(kMarco));
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_PAGAMENTO"), 40000.5);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), 40000.5);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 1);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 400);
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    ASSERT_TRUE(d.Locate(QStringLiteral("VENDEDOR;VEICULO"), QVariantList{900002, QStringLiteral("V6")}));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("DTA_PAGAMENTO")).AsDateTime(), dia(3));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat(), 40000.5);
}

TEST_F(CalculoVeiculosPago, ReturnTakesBackThePaymentsItsSaleWasCredited)
{
    // V6 invoiced on 20 February for 40,000.50 and paid 20,000.00 on the
    // 22nd and 10,000.25 on the 25th, 5,000.25 on 5 March, then returned on
    // 20 March; a last 5,000.00 comes in on 2 April.
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 40000.5, 0, 1006);
    titulo(601, 1006,
           {{int(EncodeDate(2026, 2, 22)), 20000, 0},
            {int(EncodeDate(2026, 2, 25)), 10000.25, 0},
            {dia(5), 5000.25, 0},
            {int(EncodeDate(2026, 4, 2)), 5000, 0}});
    devolucao(16, QStringLiteral("V6"), dia(20), 40000.5, 1016, 1006);
    struct Caso {
        const Periodo* periodo;
        bool linha;
        double pagamento, vendas;
        int qtde, linhas;
        double comissao;
    } casos[] = {
        // February: the two payments, 30,000.25 (two rows, one car); 1 % =
        // 300.0025 -> 300.00.
        {&kFevereiro, true, 30000.25, 40000.5, 1, 2, 300},
        // March: the sale was returned in the month, so its March payment
        // earns nothing, and the return takes back February's two payments:
        // -30,000.25 (two rows, one car back) -> -300.00.
        {&kMarco, true, -30000.25, -40000.5, -1, 2, -300},
        // April: a payment of a sale returned before is not commissioned.
        {&kAbril, false, 0, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo->nome);
        ASSERT_EQ(calcula(*c.periodo), c.linha);
        if (!c.linha)
            continue;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_PAGAMENTO"), c.pagamento);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), c.vendas);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), c.qtde);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao);
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        d.SetFilter(QStringLiteral("VENDEDOR = 900002 and VEICULO = 'V6'"));
        d.SetFiltered(true);
        EXPECT_EQ(d.RecordCount(), c.linhas);
        double pago = 0;
        for (d.First(); !d.Eof(); d.Next()) {
            EXPECT_EQ(d.FieldByName(QStringLiteral("TITULO")).AsInteger(), 601);
            pago += d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat();
        }
        EXPECT_DOUBLE_EQ(pago, c.pagamento);
        d.SetFiltered(false);
        d.SetFilter(QString());
    }
}
