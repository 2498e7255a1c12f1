// A return against its own sale over two months (February sales, March
// returns), through the engine: vehicle by vehicle it takes back the tier its
// sale found (by the sale's period's quantity, by the sale's discount over
// the sale's invoice), it takes back its own sale's proposal when the car was
// invoiced again under a newer one, and on the paid value a car is never paid
// beyond its value, a reversal undoing the shares of the payment it reverses.
// Every value worked out by hand in the comments; 900001 sells as FAT_VENDEDOR
// 71 ("ANA"), 900002 as 72 ("BRUNO").
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

int fevereiro(int d)
{
    return int(EncodeDate(2026, 2, d));
}

class CalculoVeiculosVendaDevolvida : public CalculoVeiculosRun {
protected:
    void SetUp() override
    {
        CalculoVeiculosRun::SetUp();
        // Only this file's documents.
        for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR", "MCC_ANALITICO"})
            executa(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    }

    void executa(const QString& sql) { ASSERT_TRUE(conexao.ExecutaDML(sql)) << sql.toStdString(); }

    // Runs scheme 901 over month `mes` of 2026.
    void roda(int mes)
    {
        motor->inputs.dataIni = int(EncodeDate(2026, mes, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, mes, DaysInAMonth(2026, mes)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    // A car sold by `vendedor` on `data` (invoice and proposal `nota`,
    // operation 1000 + `nota`), returned alone on `volta` (0: kept) by
    // invoice `nota` + 50.
    void vendido(int nota, const char* carro, int vendedor, int data, double valor, int volta = 0)
    {
        const QString v = QString::fromLatin1(carro);
        veiculo(v, QStringLiteral("N"));
        venda(nota, v, vendedor, data, valor, 0, 1000 + nota);
        if (volta != 0)
            devolucao(nota + 50, v, volta, valor, 1050 + nota, 1000 + nota);
    }

    double comissao(int vendedor) { return total(vendedor, "TOTAL_COMISSAO"); }
};

}  // namespace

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
