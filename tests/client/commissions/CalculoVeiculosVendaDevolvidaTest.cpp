// A return against its own sale over two months (February sales, March
// returns), through the engine: vehicle by vehicle it takes back the tier its
// sale found (by the sale's period's quantity, by the sale's discount over
// the sale's invoice), and what a paid February stored for it when the tiers
// were edited since, on every rule the cost-formula commission a paid
// February stored; on the paid value each payment is taken back at the
// tier it found, two payments of a day each by its own number; it takes back its own sale's proposal when the car was
// invoiced again under a newer one (however many times), and its sale's
// invoiced value when the car was invoiced again under the same proposal
// renegotiated; and on the paid value a car is never paid beyond its value,
// a reversal undoing the shares of the payment it reverses.
// Every value worked out by hand in the comments; 900001 sells as FAT_VENDEDOR
// 71 ("ANA"), 900002 as 72 ("BRUNO").
#include "tests/client/commissions/CalculoVeiculosCreditoFixture.h"

using commissions::RunResult;
using namespace calculo;

TEST_F(CalculoVeiculosVendaDevolvida, ReturnTakesBackItsSalePeriodsQuantityTier)
{
    // Vehicle by vehicle by quantity: 0 to 1 car 100.00 a car, 2 to 99 cars
    // 150.00. February: ANA sells A1 and A2, BRUNO B1 and B2 (2 cars each:
    // 150.00 a car, 300.00 each). March: ANA sells A3 and takes A1 back,
    // BRUNO takes B1 back and sells none.
    vendido(101, "A1", 71, fevereiro(3), 20000, dia(12));
    vendido(102, "A2", 71, fevereiro(4), 20000);
    vendido(103, "B1", 72, fevereiro(5), 20000, dia(13));
    vendido(104, "B2", 72, fevereiro(6), 20000);
    vendido(105, "A3", 71, dia(9), 20000);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                         "VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, VAL_FAIXA2"),
          QStringLiteral("'V', 'V', 'B', 'Q', 0, 1, 100, 2, 99, 150"));

    roda(2);
    EXPECT_DOUBLE_EQ(comissao(900001), 300);
    EXPECT_DOUBLE_EQ(comissao(900002), 300);

    // March: ANA's quantity is 1 - 1 = 0, so A3 finds the first tier,
    // +100.00; A1's return takes back the 150.00 its sale found in
    // February's 2 cars: 100.00 - 150.00 = -50.00. BRUNO's quantity is -1,
    // which finds no tier, but B1's return still takes back its February
    // 150.00: -150.00. Over both months ANA keeps A2 150.00 and A3 100.00
    // (250.00), BRUNO B2's 150.00.
    roda(3);
    EXPECT_DOUBLE_EQ(comissao(900001), -50);
    EXPECT_DOUBLE_EQ(comissao(900002), -150);
}

TEST_F(CalculoVeiculosVendaDevolvida, ReturnTakesBackItsSalesDiscountTier)
{
    // One February invoice of two cars by ANA: D1 30,000.00 with a discount
    // of 1,500.00, D2 70,000.00 without; invoice total 100,000.00. By the
    // discount percentage over the invoice, vehicle by vehicle: 0 to 2 % at
    // 1 %, 2.01 to 10 % at 0.5 %. D1 1,500 / 100,000 = 1.50 % -> 1 % of
    // 30,000.00 = 300.00; D2 0 % -> 700.00; February 1,000.00.
    veiculo(QStringLiteral("D1"), QStringLiteral("N"));
    veiculo(QStringLiteral("D2"), QStringLiteral("N"));
    venda(11, QStringLiteral("D1"), 71, fevereiro(10), 30000, 1500, 1011);
    outroCarro(11, 2, QStringLiteral("D2"), 70000, 12);
    // D1 returned alone in March, its line carrying its discount; the return
    // invoice's total is 30,000.00.
    devolucao(61, QStringLiteral("D1"), dia(4), 30000, 1061, 1011);
    executa(QStringLiteral("UPDATE FAT_MOVIMENTO_VEICULO SET VAL_DESCONTO = 1500 WHERE NUMERO_NOTA_FISCAL = 61"));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2"),
          QStringLiteral("'V', 'V', 'B', 'S', 0, 2, 1, 2.01, 10, 0.5"));

    roda(2);
    EXPECT_DOUBLE_EQ(comissao(900001), 1000);

    // March: the return's discount weighs on its sale's invoice, 1.50 % as
    // in February, and takes back 1 % of 30,000.00 = -300.00 (over the
    // return invoice's 30,000.00 it would be 5 %, 0.5 %: -150.00).
    roda(3);
    EXPECT_DOUBLE_EQ(comissao(900001), -300);
    EXPECT_DOUBLE_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"), {900001, "D1"},
                           QStringLiteral("PER_DESCONTOS"))
                         .toDouble(),
                     1.5);
}

TEST_F(CalculoVeiculosVendaDevolvida, ReturnTakesBackItsOwnProposalWhenTheCarIsInvoicedAgain)
{
    // February: R1 sold by ANA for 40,000.00 under proposal 10601. March:
    // the sale returned on the 5th, proposal 10601 cancelled, proposal 10602
    // of the same contact and car at 38,000.00, the car invoiced again on
    // the 8th. 1 % of the sale value.
    vendido(10601, "R1", 71, fevereiro(20), 40000, dia(5));
    venda(10602, QStringLiteral("R1"), 71, dia(8), 38000, 0, 11602);
    for (const QString& s : {QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE PROPOSTA = 10601"),
                             QStringLiteral("UPDATE VEI_PROPOSTA SET CONTATO = 10601 WHERE PROPOSTA = 10602"),
                             QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET CONTATO = 10601 WHERE "
                                            "NUMERO_NOTA_FISCAL = 10602")})
        executa(s);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));

    // February's sale is its own proposal's: 1 % of 40,000.00 = 400.00.
    roda(2);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 40000);
    EXPECT_DOUBLE_EQ(comissao(900001), 400);

    // March: -40,000.00 + 38,000.00 = -2,000.00, 1 % = -20.00; 380.00 over
    // both months, the car sold once at its final price.
    roda(3);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), -2000);
    EXPECT_DOUBLE_EQ(comissao(900001), -20);
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueNeverPaysACarBeyondWhatWasPaidForIt)
{
    // 1 % of the paid value.
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'P', 'B', 1"));
    // ANA: invoice 21 of P1 35,000.01 and P2 60,000.00 on 10 February, P1
    // returned the same day; the receivable left as issued and paid in full,
    // 95,000.01, on 5 March.
    veiculo(QStringLiteral("P1"), QStringLiteral("N"));
    veiculo(QStringLiteral("P2"), QStringLiteral("N"));
    venda(21, QStringLiteral("P1"), 71, fevereiro(10), 35000.01, 0, 1021);
    outroCarro(21, 2, QStringLiteral("P2"), 60000, 22);
    devolucao(71, QStringLiteral("P1"), fevereiro(10), 35000.01, 1071, 1021);
    titulo(2021, 1021, {{dia(5), 95000.01, 0}});
    // BRUNO: invoice 31 of Q1 30,000.00 and Q2 70,000.00 on 10 February,
    // paid 100,000.00 on 20 February (30,000.00 and 70,000.00); Q2 returned
    // on 5 March, the February payment reversed on 10 March and Q1 paid
    // 30,000.00 on 15 March.
    veiculo(QStringLiteral("Q1"), QStringLiteral("N"));
    veiculo(QStringLiteral("Q2"), QStringLiteral("N"));
    venda(31, QStringLiteral("Q1"), 72, fevereiro(10), 30000, 0, 1031);
    outroCarro(31, 2, QStringLiteral("Q2"), 70000, 32);
    devolucao(81, QStringLiteral("Q2"), dia(5), 70000, 1081, 1031);
    titulo(2031, 1031, {{fevereiro(20), 100000, 0}, {dia(10), -100000, 0}, {dia(15), 30000, 0}});

    // February: ANA nothing paid; BRUNO 100,000.00 -> 1,000.00.
    roda(2);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_PAGAMENTO"), 100000);
    EXPECT_DOUBLE_EQ(comissao(900002), 1000);

    // March, ANA: P2 is paid at most its 60,000.00 (the 35,000.01 left for
    // the returned P1 is nobody's): 600.00.
    roda(3);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), 60000);
    EXPECT_DOUBLE_EQ(comissao(900001), 600);
    // BRUNO: Q2's return takes back its 70,000.00; the reversal undoes Q1's
    // 30,000.00 of it (Q2's was taken back by its return), and Q1 is paid
    // 30,000.00: -70,000.00 - 30,000.00 + 30,000.00 = -70,000.00, -700.00;
    // 300.00 over both months for Q1 paid 30,000.00.
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_PAGAMENTO"), -70000);
    EXPECT_DOUBLE_EQ(comissao(900002), -700);
}

TEST_F(CalculoVeiculosVendaDevolvida, ReturnTakesBackWhatItsPaidPeriodStoredWhateverTheTiersNow)
{
    // Scheme 901, vehicle by vehicle, two rules: 9001 by sale value
    // (-1,000,000.00 to 9,999.99 at 0.5 %, so that a return is taken back,
    // 10,000.00 to 100,000.00 at 1 %) and 9005 by
    // quantity (0 to 1 car 100.00 a car, 2 to 99 cars 150.00). February: ANA
    // sells T1 and T2 for 40,000.00 each: 9001 400.00 + 400.00, 9005 150.00 +
    // 150.00. March: T1 returned on the 5th, T3 sold for 30,000.00 on the 9th.
    // On 1 March the tiers were raised: 9001's second to 2 %, 9005's second
    // to 200.00.
    segundaRegra(901);
    executa(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990201, %1, %2)")
                .arg(fevereiro(1))
                .arg(fevereiro(28)));
    vendido(111, "T1", 71, fevereiro(10), 40000, dia(5));
    vendido(112, "T2", 71, fevereiro(11), 40000);
    vendido(113, "T3", 71, dia(9), 30000);
    const QString colunas = QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, "
                                           "FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, "
                                           "VAL_FAIXA2");
    auto tiersOfFebruary = [&]() {
        regra(9001, colunas, QStringLiteral("'V', 'V', 'B', 'V', -1000000, 9999.99, 0.5, 0, 10000, 100000, 1, 0"));
        regra(9005, colunas, QStringLiteral("'V', 'V', 'B', 'Q', 0, 1, 0, 100, 2, 99, 0, 150"));
    };
    auto tiersOfMarch = [&]() {
        executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA2 = 2 WHERE COD_REGRA = 9001"));
        executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET VAL_FAIXA2 = 200 WHERE COD_REGRA = 9005"));
    };

    // February not paid: T1's return takes back what February computed now
    // would credit it. 9001: T3 2 % of 30,000.00 = 600.00, T1 2 % of
    // -40,000.00 = -800.00: -200.00. 9005: ANA's quantity 1 - 1 = 0, T3
    // 100.00; T1 February's 2 cars at today's 200.00: -200.00; -100.00.
    // ANA -300.00.
    tiersOfFebruary();
    motor->inputs.periodo = QStringLiteral("990201");
    roda(2);
    EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9001), 800);
    EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9005), 300);
    tiersOfMarch();
    motor->inputs.periodo = QStringLiteral("990301");
    roda(3);
    EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9001), -200);
    EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9005), -100);
    EXPECT_DOUBLE_EQ(comissaoFormula(900001), -300);

    // February paid under February's tiers: T1's return takes back what
    // February stored for it. 9001: 600.00 - 400.00 = 200.00; 9005: 100.00 -
    // 150.00 = -50.00; ANA 150.00. Over both months ANA keeps T2 400.00 +
    // 150.00 and T3 600.00 + 100.00.
    tiersOfFebruary();
    motor->inputs.periodo = QStringLiteral("990201");
    roda(2);
    const RunResult pago = processo::paga(*motor, apl, conexao);
    ASSERT_EQ(pago.kind, RunResult::Ok) << pago.message.toStdString();
    tiersOfMarch();
    motor->inputs.periodo = QStringLiteral("990301");
    roda(3);
    EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9001), 200);
    EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9005), -50);
    EXPECT_DOUBLE_EQ(comissaoFormula(900001), 150);
    EXPECT_DOUBLE_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("COD_REGRA;VEICULO;TIPO_VENDA"),
                           {9001, "T1", "DV"}, QStringLiteral("VAL_COMISSAO"))
                         .toDouble(),
                     -400);
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueTakesBackEachPaymentAtTheTierItFound)
{
    // On the paid value, vehicle by vehicle by quantity with percentages:
    // 0 to 1 car 1 %, 2 to 99 cars 2 %. January: ANA sells P1 (40,000.00)
    // and P2 (30,000.00) on the 10th; P2 is paid in full on the 15th, P1
    // 20,000.00 on the 20th and 20,000.00 on 10 February. March: P1 returned
    // on the 5th.
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2"),
          QStringLiteral("'V', 'P', 'B', 'Q', 0, 1, 1, 2, 99, 2"));
    const int janeiro = int(EncodeDate(2026, 1, 1)) - 1;
    vendido(121, "P1", 71, janeiro + 10, 40000, dia(5));
    vendido(122, "P2", 71, janeiro + 10, 30000);
    titulo(2121, 1121, {{janeiro + 20, 20000, 0}, {fevereiro(10), 20000, 0}});
    titulo(2122, 1122, {{janeiro + 15, 30000, 0}});

    // January: 2 cars, 2 %: P1 400.00, P2 600.00.
    roda(1);
    EXPECT_DOUBLE_EQ(comissao(900001), 1000);
    // February: P1's further payment brings no car, so ANA has 0 cars, 1 %:
    // 200.00.
    roda(2);
    EXPECT_DOUBLE_EQ(comissao(900001), 200);
    // March: each payment P1's return takes back at what it was credited:
    // January's 2 % of -20,000.00 = -400.00 and February's 1 % of
    // -20,000.00 = -200.00: -600.00, P1 nets to nothing over the three
    // months (at January's 2 % for both it would be -800.00).
    roda(3);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), -40000);
    EXPECT_DOUBLE_EQ(comissao(900001), -600);
}

TEST_F(CalculoVeiculosVendaDevolvida, EachIssueOfACarInvoicedThreeTimesMeetsItsOwnProposal)
{
    // 1 % of the sale value over the totals. February: X1 sold by ANA for
    // 40,000.00 on the 20th under proposal 11001. March: returned on the
    // 5th; issued again to the same contact on the 8th under proposal 11002
    // at 38,000.00, returned on the 12th; issued a third time on the 15th
    // under proposal 11003 at 39,000.00. 11001 and 11002 are cancelled.
    vendido(11001, "X1", 71, fevereiro(20), 40000, dia(5));
    venda(11002, QStringLiteral("X1"), 71, dia(8), 38000, 0, 12002);
    devolucao(11052, QStringLiteral("X1"), dia(12), 38000, 12052, 12002);
    venda(11003, QStringLiteral("X1"), 71, dia(15), 39000, 0, 12003);
    for (const QString& s :
         {QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE PROPOSTA IN (11001, 11002)"),
          QStringLiteral("UPDATE VEI_PROPOSTA SET CONTATO = 11001 WHERE PROPOSTA IN (11002, 11003)"),
          QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET CONTATO = 11001 WHERE NUMERO_NOTA_FISCAL IN (11002, 11003)")})
        executa(s);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));

    // February, computed with every issue in place: the first sale is its
    // own proposal's 40,000.00, 400.00 (not 11002's 38,000.00).
    roda(2);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 40000);
    EXPECT_DOUBLE_EQ(comissao(900001), 400);

    // March: the second issue is returned within the month and counts
    // neither way; the first sale's return takes back its 40,000.00 and the
    // third issue brings 39,000.00: -1,000.00, 1 % = -10.00; 390.00 over both
    // months, the car sold once at its last price.
    roda(3);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), -1000);
    EXPECT_DOUBLE_EQ(comissao(900001), -10);
}

TEST_F(CalculoVeiculosVendaDevolvida, SaleAndItsReturnKeepTheValueInvoicedBeforeARenegotiation)
{
    // 1 % of the sale value over the totals. February: Y1 sold by ANA for
    // 40,000.00 on the 20th under proposal 11101, negotiation 1. Then the
    // proposal gets negotiation 2 at 42,000.00 (its final one); March: the
    // sale returned on the 5th and the car invoiced again on the 8th for
    // 42,000.00 under the same proposal.
    vendido(11101, "Y1", 71, fevereiro(20), 40000, dia(5));
    venda(11102, QStringLiteral("Y1"), 71, dia(8), 42000, 0, 12102);
    for (const QString& s :
         {QStringLiteral("DELETE FROM VEI_PROPOSTA WHERE PROPOSTA = 11102"),
          QStringLiteral("DELETE FROM VEI_NEGOCIACAO WHERE PROPOSTA = 11102"),
          QStringLiteral("DELETE FROM VEI_PAGAMENTO WHERE PROPOSTA = 11102"),
          QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET CONTATO = 11101 WHERE NUMERO_NOTA_FISCAL = 11102"),
          QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO) VALUES (7, 7, 11101, 2)"),
          QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                         "VAL_PAGAMENTO) VALUES (7, 7, 11101, 2, 1, 1, 42000)"),
          QStringLiteral("UPDATE VEI_PROPOSTA SET NEGOCIACAO_FINAL = 2 WHERE PROPOSTA = 11101")})
        executa(s);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));

    // February, computed after the renegotiation: the sale as invoiced,
    // 40,000.00, 400.00 (not 42,000.00).
    roda(2);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 40000);
    EXPECT_DOUBLE_EQ(comissao(900001), 400);

    // March: -40,000.00 + 42,000.00 = 2,000.00, 1 % = 20.00; 420.00 over
    // both months, the car once at its final price.
    roda(3);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 2000);
    EXPECT_DOUBLE_EQ(comissao(900001), 20);
}

TEST_F(CalculoVeiculosVendaDevolvida, ReturnTakesBackTheCostFormulaCommissionItsPaidPeriodStored)
{
    // Rule 9001 by sale value, -1,000,000.00 to 1,000,000.00 at 1 % (so a
    // return finds it too), with a cost-formula line: 10 % of the historic
    // value of line F9/1, 2,000.00 for car K1. February: ANA sells K1 for
    // 40,000.00 on the 10th: 1 % = 400.00 and the line's 200.00, 600.00
    // (vehicle by vehicle the car's 400.00 on its row; over the totals 1 %
    // of the 40,000.00 sold). On 1 March the line goes to 20 %; K1 is
    // returned on the 5th.
    periodoDeFevereiro();
    vendido(131, "K1", 71, fevereiro(10), 40000, dia(5));
    executa(QStringLiteral("INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, "
                           "VAL_HISTORICO, VAL_PRESENTE) VALUES (7, 'K1', 'F9', 1, 2000, 0)"));
    struct Caso {
        const char* tipoCalculo;
        bool fevereiroPago;
        double custeioDevolvido, comissaoMarco;
    } casos[] = {
        // February paid: the return takes back the 200.00 February stored,
        // not 20 % of 2,000.00 = 400.00: -400.00 - 200.00 = -600.00, K1 nets
        // to nothing.
        {"V", true, -200, -600},
        {"T", true, -200, -600},
        // February not paid: February computed now credits K1 the line's
        // 400.00, and the return takes back as much: -400.00 - 400.00.
        {"V", false, -400, -800},
        {"T", false, -400, -800},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipoCalculo) + (c.fevereiroPago ? ", fevereiro pago" : ", fevereiro não pago"));
        semPagamentos();
        executa(QStringLiteral("DELETE FROM MCC_REGRA_FORMULA_CUSTEIO WHERE COD_REGRA = 9001"));
        executa(QStringLiteral("INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, "
                               "LINHA_FORMULA, TIPO, TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F9', 1, 'P', 'H', "
                               "10)"));
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "PER_FAIXA1"),
              QStringLiteral("'%1', 'V', 'B', 'V', -1000000, 1000000, 1").arg(QLatin1String(c.tipoCalculo)));

        motor->inputs.periodo = QStringLiteral("990201");
        roda(2);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9001), 600);
        EXPECT_DOUBLE_EQ(documento("K1", "VV", "VAL_COMISSAO_CUSTEIO"), 200);
        if (c.fevereiroPago)
            paga();
        executa(QStringLiteral("UPDATE MCC_REGRA_FORMULA_CUSTEIO SET PER_COMISSAO = 20 WHERE COD_REGRA = 9001"));

        motor->inputs.periodo = QStringLiteral("990301");
        roda(3);
        EXPECT_DOUBLE_EQ(documento("K1", "DV", "VAL_COMISSAO_CUSTEIO"), c.custeioDevolvido);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9001), c.comissaoMarco);
        EXPECT_DOUBLE_EQ(comissaoFormula(900001), c.comissaoMarco);
    }
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueTakesBackEachPaymentOfADayByItsNumber)
{
    doisPagamentosNoDia(false);
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueRowsStoredBeforeTheNumberAreToldApartByTheirAmount)
{
    doisPagamentosNoDia(true);
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueACancelledPaymentTakesBackWhatItWasCredited)
{
    // On the paid value, vehicle by vehicle by sale value at 1 %: ANA sells
    // W3 for 40,000.00 on 12 February, paid that day (400.00); February is
    // paid and the tier goes to 2 %. On 10 March the payment is cancelled,
    // -40,000.00 on the same receivable: it takes back the 400.00 February
    // stored for it, not 2 % of 40,000.00 (-800.00). W3 nets to nothing.
    vendido(143, "W3", 71, fevereiro(12), 40000);
    fevereiroPagoAUmPorCento(2143, 1143, {{fevereiro(12), 40000, 0}, {dia(10), -40000, 0}});
    executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA1 = 2 WHERE COD_REGRA = 9001"));
    motor->inputs.periodo = QStringLiteral("990301");
    roda(3);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), -40000);
    EXPECT_DOUBLE_EQ(documento("W3", "VV", "VAL_COMISSAO"), -400);
    EXPECT_DOUBLE_EQ(comissao(900001), -400);
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueAPartialCancellationTakesBackItsShareOfThePayment)
{
    // On the paid value, vehicle by vehicle by sale value at 1 %: ANA sells
    // W4 for 40,000.00 on 12 February, paid that day; the tier goes to 2 %
    // on 1 March, and on 10 March 10,000.00 of the payment is cancelled.
    // February paid (400.00): the cancellation reverses a quarter of a
    // payment credited 400.00, 100.00 (not 2 % of 10,000.00, 200.00).
    // February not paid: it counts under today's 2 %, 800.00, and the
    // quarter is 200.00.
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro não pago");
        // Each pass its own car and invoice; the earlier pass's gone.
        const int nota = pago ? 144 : 146;
        outraPassada();
        vendido(nota, pago ? "W4" : "W6", 71, fevereiro(12), 40000);
        const QList<std::tuple<int, double, double>> pagamentos = {{fevereiro(12), 40000, 0}, {dia(10), -10000, 0}};
        if (pago) {
            fevereiroPagoAUmPorCento(2000 + nota, 1000 + nota, pagamentos);
            executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA1 = 2 WHERE COD_REGRA = 9001"));
        } else {
            periodoDeFevereiro();
            titulo(2000 + nota, 1000 + nota, pagamentos);
            regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                                 "PER_FAIXA1"),
                  QStringLiteral("'V', 'P', 'B', 'V', -1000000, 1000000, 2"));
            motor->inputs.periodo = QStringLiteral("990201");
            roda(2);
            EXPECT_DOUBLE_EQ(comissao(900001), 800);
        }
        motor->inputs.periodo = QStringLiteral("990301");
        roda(3);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), -10000);
        EXPECT_DOUBLE_EQ(comissao(900001), pago ? -100 : -200);
    }
}

TEST_F(CalculoVeiculosVendaDevolvida, PaidValueACancelledPaymentTakesBackTheValuePerCarItWasCredited)
{
    // On the paid value, vehicle by vehicle: ANA sells a car for 40,000.00
    // on 12 February, paid that day; on 10 March the payment is cancelled
    // and the car is left unpaid. Whether February was paid or is computed
    // again, March takes back what February credited:
    //  - by quantity, 300.00 a car: 300.00, -300.00;
    //  - one tier at 1 % showing 300.00 a car too: the percentage pays,
    //    400.00, and no value per car, so -400.00 (not -700.00).
    struct Caso {
        const char* nome;
        const char* faixa;
        double credito;
        int notas[2];
        const char* carros[2];
    };
    for (const Caso& c : {Caso{"300,00 por carro", "'Q', 0, 99, 0, 300", 300, {145, 147}, {"W5", "W7"}},
                          Caso{"1 % e 300,00 por carro", "'V', -1000000, 1000000, 1, 300", 400, {148, 149}, {"W8", "W9"}}})
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (pago ? ", fevereiro pago" : ", fevereiro não pago"));
            // Each pass its own car and invoice; the earlier pass's gone.
            const int nota = c.notas[pago ? 0 : 1];
            outraPassada();
            vendido(nota, c.carros[pago ? 0 : 1], 71, fevereiro(12), 40000);
            periodoDeFevereiro();
            titulo(2000 + nota, 1000 + nota, {{fevereiro(12), 40000, 0}, {dia(10), -40000, 0}});
            regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, "
                                 "FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1"),
                  QStringLiteral("'V', 'P', 'B', ") + QString::fromLatin1(c.faixa));
            motor->inputs.periodo = QStringLiteral("990201");
            roda(2);
            EXPECT_DOUBLE_EQ(comissao(900001), c.credito);
            if (pago)
                paga();
            motor->inputs.periodo = QStringLiteral("990301");
            roda(3);
            EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), -40000);
            EXPECT_DOUBLE_EQ(comissao(900001), -c.credito);
        }
}

TEST_F(CalculoVeiculosVendaDevolvida, ARuleReplacedInTheSchemeTakesBackWhatTheOldOneWasPaid)
{
    // Scheme 901, vehicle by vehicle by sale value: 9001 at 1 % and 9005 at
    // 150.00 a car credit R1, sold by ANA for 40,000.00 on 10 February
    // (400.00 and 150.00); R1 is returned on 5 March. On 1 March 9001 leaves
    // the scheme and 9006 at 2 % comes in. Each credit is taken back once:
    // 9005's by 9005, still in the scheme; 9001's, paid, by 9006, which now
    // selects the return (-400.00, shown on 9006's return row and total);
    // February not paid, 9006 takes back its own figure (2 %, -800.00).
    segundaRegra(901);
    executa(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9006, "
                           "'REGRA NOVA', 'V', 'S', 'VB06')"));
    const QString colunas = QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, "
                                           "FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1");
    regra(9001, colunas, QStringLiteral("'V', 'V', 'B', 'V', -1000000, 1000000, 1, 0"));
    regra(9005, colunas, QStringLiteral("'V', 'V', 'B', 'V', -1000000, 1000000, 0, 150"));
    regra(9006, colunas, QStringLiteral("'V', 'V', 'B', 'V', -1000000, 1000000, 2, 0"));
    vendido(131, "R1", 71, fevereiro(10), 40000, dia(5));
    periodoDeFevereiro();
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro não pago");
        semPagamentos();
        executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 901 AND COD_REGRA = 9006"));
        executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) SELECT 7, 7, "
                               "901, 9001 WHERE NOT EXISTS (SELECT 1 FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 901 "
                               "AND COD_REGRA = 9001)"));
        motor->inputs.periodo = QStringLiteral("990201");
        roda(2);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9001), 400);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9005), 150);
        if (pago)
            paga();
        executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 901 AND COD_REGRA = 9001"));
        executa(QStringLiteral(
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 901, 9006)"));
        motor->inputs.periodo = QStringLiteral("990301");
        roda(3);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9005), -150);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9006), pago ? -400 : -800);
        EXPECT_DOUBLE_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("COD_REGRA;VEICULO;TIPO_VENDA"),
                               {9006, "R1", "DV"}, QStringLiteral("VAL_COMISSAO"))
                             .toDouble(),
                         pago ? -400 : -800);
        EXPECT_DOUBLE_EQ(comissaoFormula(900001), pago ? -550 : -950);
    }
}

namespace {

struct Cancelamento {
    const char* caso;
    const QString* regra;
    // Receivables of the car's invoice, each its payments (day, amount).
    QList<QList<std::pair<int, double>>> titulos;
    double fevereiro;
    bool doisPorCento;  // the tier goes to 2 % on 1 March
    double marcoPago, marcoAberto;
};

}  // namespace

TEST_F(CalculoVeiculosCreditoRegistrado, ACancellationReversesThePaymentsItCancels)
{
    // ANA sells a car for 40,000.00 on 12 February; its invoice's
    // receivables are paid and cancelled as below. February is run and
    // either paid or left open; then March. Worked by hand:
    //  1. 1 %: 30,000.00 (300.00) and 10,000.00 (100.00) in February; the
    //     tier goes to 2 %; in March -40,000.00 in one entry reverses the
    //     latest first across both: -100.00 - 300.00 = -400.00. Open,
    //     February counts 800.00 at today's 2 % and March takes back
    //     -800.00: the rule changed between the months.
    //  1b. the same with -35,000.00: -100.00 and 25,000.00 of 30,000.00's
    //     300.00, -250.00: -350.00 (open: -200.00 - 500.00 = -700.00).
    //  2. 300.00 a car, two receivables of 20,000.00 paid in February; the
    //     first one's payment cancelled in March: the car stays paid, 0.00.
    //  3. the same, that payment cancelled and paid again in March: 0.00.
    //  4. 300.00 a car, -10,000.00 of its only 40,000.00 payment: the car
    //     stays paid, 0.00.
    //  5. its only payment cancelled in two steps, -10,000.00 and
    //     -30,000.00: the car ends March with none standing, -300.00.
    const QList<Cancelamento> casos = {
        {"1", &kPorCento, {{{fevereiro(12), 30000}, {fevereiro(20), 10000}, {dia(10), -40000}}}, 400, true, -400, -800},
        {"1b", &kPorCento, {{{fevereiro(12), 30000}, {fevereiro(20), 10000}, {dia(10), -35000}}}, 400, true, -350, -700},
        {"2", &kPorCarro, {{{fevereiro(12), 20000}, {dia(10), -20000}}, {{fevereiro(12), 20000}}}, 300, false, 0, 0},
        {"3", &kPorCarro, {{{fevereiro(12), 20000}, {dia(10), -20000}, {dia(15), 20000}}, {{fevereiro(12), 20000}}},
         300, false, 0, 0},
        {"4", &kPorCarro, {{{fevereiro(12), 40000}, {dia(10), -10000}}}, 300, false, 0, 0},
        {"5", &kPorCarro, {{{fevereiro(12), 40000}, {dia(10), -10000}, {dia(20), -30000}}}, 300, false, -300, -300},
    };
    int nota = 150;
    for (const Cancelamento& c : casos)
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string("caso ") + c.caso + (pago ? ", fevereiro pago" : ", fevereiro aberto"));
            ++nota;
            outraPassada();
            const QString carro = QStringLiteral("C%1").arg(nota);
            vendido(nota, carro.toLatin1().constData(), 71, fevereiro(12), 40000);
            periodoDeFevereiro();
            int t = 0;
            for (const auto& pagamentos : c.titulos) {
                QList<std::tuple<int, double, double>> p;
                for (const auto& [d, v] : pagamentos)
                    p << std::tuple<int, double, double>{d, v, 0};
                titulo(3000 + nota * 10 + t++, 1000 + nota, p);
            }
            regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                                 "PER_FAIXA1, VAL_FAIXA1"),
                  *c.regra);
            if (!pago && c.doisPorCento)
                executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA1 = 2 WHERE COD_REGRA = 9001"));
            EXPECT_DOUBLE_EQ(mes(2, "990201", pago), pago || !c.doisPorCento ? c.fevereiro : 2 * c.fevereiro);
            if (c.doisPorCento)
                executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA1 = 2 WHERE COD_REGRA = 9001"));
            EXPECT_DOUBLE_EQ(mes(3, "990301", false), pago ? c.marcoPago : c.marcoAberto);
        }
}

TEST_F(CalculoVeiculosCreditoRegistrado, ACarLeftUnpaidGivesItsValuePerCarBackOnce)
{
    // 300.00 a car: ANA's car of 40,000.00 paid on 12 February (300.00),
    // its payment cancelled on 10 March (-300.00: none standing), then in
    // April either paid again on the 8th (+300.00: credited once over the
    // three months) or returned on the 6th (0.00: the cancellation gave the
    // value back already); with the months paid one after the other or
    // none paid.
    periodoDeFevereiro();
    periodoDeAbril();
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_FAIXA1, VAL_FAIXA1"),
          kPorCarro);
    const int abril8 = int(EncodeDate(2026, 4, 8)), abril6 = int(EncodeDate(2026, 4, 6));
    struct Caso {
        const char* nome;
        bool pagoDeNovo;
        double abril;
    };
    int nota = 170;
    for (const Caso& c : {Caso{"pago de novo", true, 300}, Caso{"devolvido", false, 0}})
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (pago ? ", meses pagos" : ", meses abertos"));
            ++nota;
            semPagamentos();
            vendido(nota, QStringLiteral("P%1").arg(nota).toLatin1().constData(), 71, fevereiro(12), 40000,
                    c.pagoDeNovo ? 0 : abril6);
            QList<std::tuple<int, double, double>> pagamentos = {{fevereiro(12), 40000, 0}, {dia(10), -40000, 0}};
            if (c.pagoDeNovo)
                pagamentos.append({abril8, 40000, 0});
            titulo(2000 + nota, 1000 + nota, pagamentos);
            EXPECT_DOUBLE_EQ(mes(2, "990201", pago), 300);
            EXPECT_DOUBLE_EQ(mes(3, "990301", pago), -300);
            EXPECT_DOUBLE_EQ(mes(4, "990401", false), c.abril);
            for (const char* t :
                 {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR", "FIN_TITULO_PAGAMENTO"})
                executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        }
}

TEST_F(CalculoVeiculosCreditoRegistrado, AReturnTakesBackTheValuePerCarOnceWhateverItsPayments)
{
    // 300.00 a car: ANA's car of 40,000.00 paid in two payments in
    // February, 10,000.00 on the 12th and 30,000.00 on the 20th (300.00 at
    // the first), returned on 5 March: -300.00 once, not on each payment's
    // return row, with February paid or open.
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro aberto");
        const int nota = pago ? 173 : 174;
        outraPassada();
        vendido(nota, pago ? "D1" : "D2", 71, fevereiro(12), 40000, dia(5));
        periodoDeFevereiro();
        titulo(2000 + nota, 1000 + nota, {{fevereiro(12), 10000, 0}, {fevereiro(20), 30000, 0}});
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "PER_FAIXA1, VAL_FAIXA1"),
              kPorCarro);
        EXPECT_DOUBLE_EQ(mes(2, "990201", pago), 300);
        EXPECT_DOUBLE_EQ(mes(3, "990301", false), -300);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), -40000);
    }
}

TEST_F(CalculoVeiculosCreditoRegistrado, APaymentStoresItsRecordsAndAReopeningWithdrawsThem)
{
    // Case 2's February paid: each payment recorded with its credit (0.00
    // under a value per car) and the car's 300.00 once. Reopening
    // February withdraws them with the rest of its payment. In a database
    // from before the records (the table made by the upgrade, empty), the
    // paid month keeps its document rows and a partial cancellation reads
    // them as before: a quarter of the first payment's 300.00, -75.00.
    periodoDeFevereiro();
    vendido(181, "R81", 71, fevereiro(12), 40000);
    titulo(2181, 1181, {{fevereiro(12), 40000, 0}, {dia(10), -10000, 0}});
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_FAIXA1, VAL_FAIXA1"),
          kPorCarro);
    EXPECT_DOUBLE_EQ(mes(2, "990201", true), 300);
    EXPECT_EQ(registros("990201", "P"), (std::pair<int, double>{1, 0}));
    EXPECT_EQ(registros("990201", "C"), (std::pair<int, double>{1, 300}));
    EXPECT_DOUBLE_EQ(mes(3, "990301", false), 0);

    // A database from before the records: the table dropped, brought back
    // empty by the upgrade at start.
    {
        server::SqlConnection antigo;
        antigo.open(banco);
        antigo.executeScript(QStringLiteral("drop table MCC_CREDITO_VEICULO_PERIODO;"));
    }
    EXPECT_FALSE(zeltdb::upgradeDatabase(banco, testsupport::SourceDir() + QStringLiteral("/db/schema")).current);
    EXPECT_EQ(registros("990201", "C").first, 0);
    EXPECT_DOUBLE_EQ(mes(3, "990301", false), -75);

    executa(QStringLiteral("INSERT INTO MCC_CREDITO_VEICULO_PERIODO (COD_PERIODO, EMPRESA, REVENDA, COD_COMISSAO, "
                           "VENDEDOR, COD_REGRA, SEQUENCIA, TIPO_CREDITO) VALUES (990201, 7, 7, 901, 900001, 9001, 1, "
                           "'P')"));
    motor->inputs.periodo = QStringLiteral("990201");
    Marca({901});
    const RunResult r = processo::reabre(*motor, apl, conexao);
    ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
    EXPECT_EQ(registros("990201", "P").first, 0);
}
