// The vehicle calculator on the paid value ("P"): a payment is commissioned
// in the period it is made, or, made before its invoice was issued, with its
// car in the invoice's period; a payment of an invoice of several cars is
// shared among those still sold; a return takes back the payments of its
// sale credited in earlier periods. Every value
// worked out by hand from the fixture of CalculoVeiculosFixture.h (900002's
// only other sale, V5, has no receivable and so gives no row) and the sale
// of each test, at a fixed 1 % over the totals.
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::addCents;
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

    // V6 and V7 each with a cost-formula line of the rule paying its
    // historical 100.00.
    void linhaDaRegraEmV6eV7()
    {
        for (const QString& s : QStringList{
                 "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
                 "VAL_PRESENTE) VALUES (7, 'V6', 'F1', 1, 100, 0), (7, 'V7', 'F1', 1, 100, 0)",
                 "INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, TIPO, "
                 "TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F1', 1, 'V', 'H', 0)",
             })
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    // What 900002's rows of `carro` were paid.
    double pagoAoCarro(const char* carro)
    {
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        d.SetFilter(QStringLiteral("VENDEDOR = 900002 and VEICULO = '%1'").arg(QLatin1String(carro)));
        d.SetFiltered(true);
        double soma = 0;
        for (d.First(); !d.Eof(); d.Next())
            soma = addCents(soma, d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat());
        d.SetFiltered(false);
        d.SetFilter(QString());
        return soma;
    }

    // 900002's rule row: units, sales, paid value and commission.
    void confere(double qtde, double vendas, double pagamento, double comissao)
    {
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), qtde);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), vendas);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_PAGAMENTO"), pagamento);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), comissao);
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
        confere(c.qtde, c.vendas, c.pagamento, c.comissao);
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

TEST_F(CalculoVeiculosPago, CarPaidAcrossAMonthsEndCountsInThePeriodOfItsFirstPayment)
{
    // 900002's new cars (no cost lines: the gross profit is the sale value),
    // each with a cost-formula line of the rule paying its historical 100.00:
    //   V6, 60,000.00 invoiced 20/02, paid 15,000.00 on 22/02, 5,000.00 on
    //       25/02 and 40,000.00 on 05/03;
    //   V7, 50,000.00 invoiced 03/03, paid whole on 10/03.
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 60000, 0, 1006);
    venda(7, QStringLiteral("V7"), 72, dia(3), 50000, 0, 1007);
    titulo(601, 1006, {{int(EncodeDate(2026, 2, 22)), 15000, 0}, {int(EncodeDate(2026, 2, 25)), 5000, 0}, {dia(5), 40000, 0}});
    titulo(701, 1007, {{dia(10), 50000, 0}});
    linhaDaRegraEmV6eV7();
    // V6 is a car of February, its first payment's period: there its unit,
    // its 60,000.00 and its profit, and 20,000.00 paid (two rows, the car's
    // value on one). March adds V6's 40,000.00 paid and no more: one car
    // (V7), 50,000.00 of sales, 90,000.00 paid.
    struct Caso {
        const char* regra;  // TIPO_CALCULO, VAL_COMISSAO, TIPO_FAIXA, FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1
        double fevereiro, marco;
    } casos[] = {
        // 150.00 a unit: one car each month (not two in March: 300.00).
        {"'T', 150, 'Q', 0, 0, 0", 150, 150},
        // A tier of 1 % over the sale totals and the cars' lines: February
        // 600.00 + 100.00; March 500.00 + V7's 100.00 (not 1,100.00 + 200.00).
        {"'T', 0, 'Q', 10, 1, 0", 700, 600},
        // 300.00 a car, vehicle by vehicle, and its line: February V6's first
        // row 300.00 + 100.00; March V7's alone (not V6's again: 800.00).
        {"'V', 0, 'V', 100000, 0, 300", 400, 400},
    };
    struct Mes {
        const Periodo* periodo;
        double vendas, pagamento;
    } meses[] = {{&kFevereiro, 60000, 20000}, {&kMarco, 50000, 90000}};
    for (const Caso& c : casos) {
        regra(QStringLiteral("APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_VENDA, TIPO_CALCULO, VAL_COMISSAO, TIPO_FAIXA, "
                             "FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1"),
              QStringLiteral("'P', 'B', '10', %1").arg(QString::fromLatin1(c.regra)));
        for (const Mes& m : meses) {
            SCOPED_TRACE(std::string(c.regra) + " " + m.periodo->nome);
            ASSERT_TRUE(calcula(*m.periodo));
            confere(1, m.vendas, m.pagamento, m.periodo == &kFevereiro ? c.fevereiro : c.marco);
            EXPECT_DOUBLE_EQ(total(900002, "TOTAL_LUCRO"), m.vendas);
            // The document rows add up to the rule row.
            TClientDataSet& d = motor->cdsAnaliticoVeiculo;
            d.SetFilter(QStringLiteral("VENDEDOR = 900002"));
            d.SetFiltered(true);
            double venda = 0, lucro = 0, pago = 0;
            for (d.First(); !d.Eof(); d.Next()) {
                venda += d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat();
                lucro += d.FieldByName(QStringLiteral("VAL_LUCRO")).AsFloat();
                pago += d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat();
            }
            d.SetFiltered(false);
            d.SetFilter(QString());
            EXPECT_DOUBLE_EQ(venda, m.vendas);
            EXPECT_DOUBLE_EQ(lucro, m.vendas);
            EXPECT_DOUBLE_EQ(pago, m.pagamento);
        }
    }
}

TEST_F(CalculoVeiculosPago, PaymentBeforeTheInvoiceCountsWithTheCarInTheInvoicesPeriod)
{
    // 900002's new cars (no cost lines: the gross profit is the sale value),
    // each with a cost-formula line of the rule paying its historical 100.00:
    //   V6, 60,000.50 invoiced 10/03, paid 20,000.25 on 20/02 and 40,000.25
    //       on 15/03;
    //   V7, 30,000.00 invoiced 05/04, paid whole on 25/03, returned 20/04.
    // A February run does not see V6's invoice yet, so March counts the car
    // with everything paid by its end: one unit, 60,000.50 of sales and
    // 60,000.50 paid. V7 is invoiced and returned in April: nowhere.
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, dia(10), 60000.5, 0, 1006);
    venda(7, QStringLiteral("V7"), 72, int(EncodeDate(2026, 4, 5)), 30000, 0, 1007);
    titulo(601, 1006, {{int(EncodeDate(2026, 2, 20)), 20000.25, 0}, {dia(15), 40000.25, 0}});
    titulo(701, 1007, {{dia(25), 30000, 0}});
    devolucao(17, QStringLiteral("V7"), int(EncodeDate(2026, 4, 20)), 30000, 1017, 1007);
    linhaDaRegraEmV6eV7();
    struct Caso {
        const char* regra;  // TIPO_CALCULO, PER_COMISSAO, VAL_COMISSAO, TIPO_FAIXA, FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1
        double marco;
    } casos[] = {
        // 1 % of the paid value: 600.005 -> 600.00 (not 400.00).
        {"'T', 1, 0, 'Q', 0, 0, 0", 600},
        // 150.00 a unit (not 0.00).
        {"'T', 0, 150, 'Q', 0, 0, 0", 150},
        // A tier of 1 % over the sale totals, 600.00, and the car's line,
        // 100.00.
        {"'T', 0, 0, 'Q', 10, 1, 0", 700},
        // 300.00 a car, vehicle by vehicle, and its line.
        {"'V', 0, 0, 'V', 100000, 0, 300", 400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        regra(QStringLiteral("APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_VENDA, TIPO_CALCULO, PER_COMISSAO, VAL_COMISSAO, "
                             "TIPO_FAIXA, FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1"),
              QStringLiteral("'P', 'B', '10', %1").arg(QString::fromLatin1(c.regra)));
        EXPECT_FALSE(calcula(kFevereiro));
        ASSERT_TRUE(calcula(kMarco));
        confere(1, 60000.5, 60000.5, c.marco);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_LUCRO"), 60000.5);
        EXPECT_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"), {900002, QStringLiteral("V7")},
                        QStringLiteral("VEICULO")),
                  QVariant(QStringLiteral("<sem linha>")));
        EXPECT_FALSE(calcula(kAbril));
    }
}

TEST_F(CalculoVeiculosPago, PaymentOfAnInvoiceOfTwoCarsIsSharedByTheirSaleValues)
{
    // One invoice of 900002's of 20/02 carrying V6, 30,000.00, and V7,
    // 70,000.00 (each its proposal paid its value), its receivable paid
    // 10,000.05 on 25/02 and 89,999.95 on 05/03. Each payment is shared
    // 30 : 70 in cents, halves to even, V7 (the last vehicle) taking the rest:
    //   10,000.05 x 0.3 = 3,000.015 -> V6 3,000.02, V7 7,000.03;
    //   89,999.95 x 0.3 = 26,999.985 -> V6 26,999.98, V7 62,999.97;
    // so V6 is paid 30,000.00 and V7 70,000.00 over the two months. Both
    // cars count in February (2 units, 100,000.00); 1 % of the paid value:
    // February 100.0005 -> 100.00, March 899.9995 -> 900.00. The return of
    // V7 on 10/04 takes back what V7 was credited: -70,000.00, one unit,
    // -700.00.
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 30000, 0, 1006);
    outroCarro(6, 2, QStringLiteral("V7"), 70000, 7);
    titulo(601, 1006, {{int(EncodeDate(2026, 2, 25)), 10000.05, 0}, {dia(5), 89999.95, 0}});
    devolucao(17, QStringLiteral("V7"), int(EncodeDate(2026, 4, 10)), 70000, 1017, 1006);
    struct Caso {
        const Periodo* periodo;
        double v6, v7;  // each car's paid value in the period
        int qtde;
        double vendas, comissao;
    } casos[] = {
        {&kFevereiro, 3000.02, 7000.03, 2, 100000, 100},
        {&kMarco, 26999.98, 62999.97, 0, 0, 900},
        {&kAbril, 0, -70000, -1, -70000, -700},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo->nome);
        ASSERT_TRUE(calcula(*c.periodo));
        confere(c.qtde, c.vendas, addCents(c.v6, c.v7), c.comissao);
        for (const auto& [carro, pago] : {std::pair{"V6", c.v6}, std::pair{"V7", c.v7}})
            EXPECT_DOUBLE_EQ(pagoAoCarro(carro), pago) << carro;
    }
}

TEST_F(CalculoVeiculosPago, PaymentIsSharedAmongTheCarsStillSoldWhenItIsMade)
{
    // One invoice of 900002's of 20/03 carrying V6, 30,000.00, and V7,
    // 70,000.00; V7 returned on 22/03. Its receivable is paid 10,000.00 on
    // 21/03, while both cars are sold: 30 : 70, V6 3,000.00 and V7 7,000.00
    // (V7, returned within March, counts neither way); and 30,000.50 on
    // 25/03, after V7's return: V6's whole (not its 30 %, 9,000.15), up to
    // its value: 27,000.00 of it, the 3,000.50 over V6's 30,000.00 being
    // nobody's. V6: one car, 30,000.00, paid 30,000.00; 1 % = 300.00 (not
    // 120.00, nor 330.00 for 33,000.50).
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, dia(20), 30000, 0, 1006);
    outroCarro(6, 2, QStringLiteral("V7"), 70000, 7);
    devolucao(17, QStringLiteral("V7"), dia(22), 70000, 1017, 1006);
    titulo(601, 1006, {{dia(21), 10000, 0}, {dia(25), 30000.5, 0}});
    ASSERT_TRUE(calcula(kMarco));
    confere(1, 30000, 30000, 300);
    EXPECT_DOUBLE_EQ(pagoAoCarro("V6"), 30000);
    EXPECT_DOUBLE_EQ(pagoAoCarro("V7"), 0);
}

TEST_F(CalculoVeiculosPago, SharesOfAPaymentAddUpToItWhateverItsSign)
{
    // One invoice of 900002's of 20/02 carrying V6, V7 and V8 at 30,000.00
    // and V9 at 0.00 (its proposal paid 0.00), its receivable paid
    // 20,000.00 on 25/02 and reversed (-20,000.00) on 05/03. A third of
    // 20,000.00 is 6,666.666...: V6 and V7 6,666.67, V9 0.00, and V8, the
    // last of the largest, what they leave, 6,666.66 (not V9 -0.01 made
    // +0.01: 20,000.02). The reversal undoes each share. 1 %: 200.00 and
    // -200.00.
    for (const char* v : {"V7", "V8", "V9"})
        veiculo(QString::fromLatin1(v), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 30000, 0, 1006);
    outroCarro(6, 2, QStringLiteral("V7"), 30000, 7);
    outroCarro(6, 3, QStringLiteral("V8"), 30000, 8);
    outroCarro(6, 4, QStringLiteral("V9"), 0, 9);
    titulo(601, 1006, {{int(EncodeDate(2026, 2, 25)), 20000, 0}, {dia(5), -20000, 0}});
    struct Caso {
        const Periodo* periodo;
        double sinal;
        int qtde;
        double vendas;
    } casos[] = {{&kFevereiro, 1, 4, 90000}, {&kMarco, -1, 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo->nome);
        ASSERT_TRUE(calcula(*c.periodo));
        confere(c.qtde, c.vendas, c.sinal * 20000, c.sinal * 200);
        for (const auto& [carro, parte] : {std::pair{"V6", 6666.67}, std::pair{"V7", 6666.67},
                                           std::pair{"V8", 6666.66}, std::pair{"V9", 0.0}})
            EXPECT_DOUBLE_EQ(pagoAoCarro(carro), c.sinal * parte) << carro;
    }
}

TEST_F(CalculoVeiculosPago, PaymentSharesOverManyEqualCarsStayWithinACentOfTheirParts)
{
    // One invoice of 900002's of 20/02 carrying five cars of 40,000.00 (V6,
    // V7, V8, V9, VA, in that order), its receivable paid 100,000.03 on 25/02
    // and 0.03 on 05/03. A fifth of each: 20,000.006 and 0.006, whole cents
    // 20,000.00 and 0.00, and the 3 cents left to the first three cars (equal
    // remainders): V6, V7, V8 20,000.01 and 0.01, V9 and VA 20,000.00 and
    // 0.00. Rounded one by one (four cars up a cent), VA would take
    // 100,000.03 - 80,000.04 = 19,999.99 and 0.03 - 0.04 = -0.01. February:
    // five units, 200,000.00, paid 100,000.03, 1 % 1,000.0003 -> 1,000.00;
    // March: paid 0.03, 1 % 0.0003 -> 0.00.
    for (const char* v : {"V7", "V8", "V9", "VA"})
        veiculo(QString::fromLatin1(v), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 40000, 0, 1006);
    outroCarro(6, 2, QStringLiteral("V7"), 40000, 7);
    outroCarro(6, 3, QStringLiteral("V8"), 40000, 8);
    outroCarro(6, 4, QStringLiteral("V9"), 40000, 9);
    outroCarro(6, 5, QStringLiteral("VA"), 40000, 10);
    titulo(601, 1006, {{int(EncodeDate(2026, 2, 25)), 100000.03, 0}, {dia(5), 0.03, 0}});
    struct Caso {
        const Periodo* periodo;
        double primeiros, ultimos;  // V6, V7, V8; V9, VA
        int qtde;
        double vendas, pago, comissao;
    } casos[] = {
        {&kFevereiro, 20000.01, 20000.00, 5, 200000, 100000.03, 1000},
        {&kMarco, 0.01, 0.00, 0, 0, 0.03, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.periodo->nome);
        ASSERT_TRUE(calcula(*c.periodo));
        confere(c.qtde, c.vendas, c.pago, c.comissao);
        for (const char* carro : {"V6", "V7", "V8"})
            EXPECT_DOUBLE_EQ(pagoAoCarro(carro), c.primeiros) << carro;
        for (const char* carro : {"V9", "VA"})
            EXPECT_DOUBLE_EQ(pagoAoCarro(carro), c.ultimos) << carro;
    }
}

TEST_F(CalculoVeiculosPago, PurchasePaymentCountsInThePeriodItIsMade)
{
    // 900002 buys the used V9 (purchase transaction Z73) invoiced 27/02 for
    // 18,000.00 - 500.00; paid 10,000.00 on 03/03 and 7,500.00 on 02/04.
    // 80.00 a car.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z73', 'E', 'C')")));
    veiculo(QStringLiteral("V9"), QStringLiteral("U"));
    venda(9, QStringLiteral("V9"), 72, int(EncodeDate(2026, 2, 27)), 18000, 500, 1009);
    mudaTransacao(9, "Z73");
    titulo(901, 1009, {{dia(3), 10000, 0}, {int(EncodeDate(2026, 4, 2)), 7500, 0}});
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO, TRANSACAO_COMPRA"),
          QStringLiteral("'T', 'P', 'B', 80, '''Z73'''"));
    // February: invoiced, nothing paid. March: the first payment counts the
    // car: 17,500.00, 1 x 80.00. April: its paid value only.
    EXPECT_FALSE(calcula(kFevereiro));
    ASSERT_TRUE(calcula(kMarco));
    confere(1, 17500, 10000, 80);
    ASSERT_TRUE(calcula(kAbril));
    confere(0, 0, 7500, 0);
}
