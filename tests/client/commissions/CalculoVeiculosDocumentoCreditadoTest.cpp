// A take-back on the paid value found by the document it reverses, whoever
// sells it now, whichever scheme runs them and whatever rule selects it now:
// the invoice's salesperson corrected, a salesperson moved to another scheme,
// a percentage rule replaced by a value per car, two cars on one receivable
// with one returned, and a value per car by quantity over payments cancelled
// in steps. Each month paid through the real payment, or left open (an open
// month is computed as it stands today). Every figure worked out by hand.
#include "tests/client/commissions/CalculoVeiculosCreditoFixture.h"

using namespace calculo;

namespace {

const QString kColunas = QStringLiteral(
    "TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1");

int janeiro(int d)
{
    return int(EncodeDate(2026, 1, d));
}

class CalculoVeiculosDocumentoCreditado : public CalculoVeiculosCreditoRegistrado {
protected:
    // The commission of `vendedor` under rule `regra` of scheme `formula`;
    // none when the run gave the scheme no row of them.
    std::optional<double> comissaoNa(int formula, int vendedor, int regra)
    {
        const QVariant v = Valor(motor->cdsRegraComissao, kRegra, {7, 7, formula, vendedor, regra},
                                 QStringLiteral("TOTAL_COMISSAO"));
        if (v.toString() == QLatin1String("<sem linha>"))
            return std::nullopt;
        return v.toDouble();
    }

    // Scheme 901 never paid, an earlier pass's invoices and payments gone,
    // and the January and February periods.
    void tresMeses()
    {
        outraPassada();
        executa(QStringLiteral("DELETE FROM MCC_PERIODO WHERE COD_PERIODO = 990101"));
        periodoDeJaneiro();
        periodoDeFevereiro();
    }

    void periodoDeJaneiro()
    {
        executa(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) VALUES (990101, %1, %2)")
                    .arg(janeiro(1))
                    .arg(janeiro(31)));
    }

    // Runs month `m` of the schemes `formulas` under period `periodo`, paid
    // when `pago`.
    void mesDe(int m, const char* periodo, std::initializer_list<int> formulas, bool pago)
    {
        motor->inputs.periodo = QString::fromLatin1(periodo);
        roda(m, formulas);
        if (pago)
            paga();
    }
};

}  // namespace

TEST_F(CalculoVeiculosDocumentoCreditado, ASalespersonCorrectedLeavesTheTakeBackWithWhomItCredited)
{
    // On the paid value at 1 %: ANA's car of 40,000.00 paid on 12 February
    // (400.00). On 1 March the invoice's salesperson is corrected to BRUNO;
    // on the 10th 10,000.00 of the payment is cancelled.
    //  February paid: a quarter of ANA's 400.00 goes back from ANA, -100.00;
    //  BRUNO, never credited, gives nothing back.
    //  February open: it is computed as it stands today, BRUNO 400.00, and
    //  March takes -100.00 back from him; ANA has nothing either way.
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro aberto");
        const int nota = pago ? 201 : 202;
        outraPassada();
        vendido(nota, pago ? "E1" : "E2", 71, fevereiro(12), 40000);
        periodoDeFevereiro();
        titulo(2000 + nota, 1000 + nota, {{fevereiro(12), 40000, 0}, {dia(10), -10000, 0}});
        regra(kColunas, kPorCento);
        EXPECT_DOUBLE_EQ(mes(2, "990201", pago), 400);
        executa(QStringLiteral("UPDATE FAT_NOTAS_VENDEDOR SET VENDEDOR = 72 WHERE NUMERO_NOTA_FISCAL = %1").arg(nota));
        if (!pago) {
            mes(2, "990201", false);
            EXPECT_DOUBLE_EQ(comissaoRegra(900002, 9001), 400);
        }
        mes(3, "990301", false);
        EXPECT_DOUBLE_EQ(comissaoNa(901, 900001, 9001).value_or(0), pago ? -100 : 0);
        EXPECT_DOUBLE_EQ(comissaoNa(901, 900002, 9001).value_or(0), pago ? 0 : -100);
        EXPECT_DOUBLE_EQ(total(pago ? 900001 : 900002, "TOTAL_PAGAMENTO"), -10000);
    }
}

TEST_F(CalculoVeiculosDocumentoCreditado, ASalespersonMovedToAnotherSchemeIsTakenBackOnceThere)
{
    // On the paid value at 1 %, rule 9001 in schemes 901 (ANA and BRUNO) and
    // 911 (CARLA). BRUNO's car of 40,000.00 paid on 12 February: 400.00 in
    // 901. On 1 March BRUNO moves to 911; on the 10th 10,000.00 of the
    // payment is cancelled: a quarter of the 400.00, -100.00, goes back once,
    // in 911, which runs him now, whether 901's February is paid or open
    // (open: computed as it stands today, in 911) and whether 911's February
    // was paid without him; 901 has nothing of him.
    executa(QStringLiteral("INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, "
                           "CALC_DSR, DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 911, 'FORMULA B', '900003', 'N', 'N', "
                           "'N', 1)"));
    executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 911, "
                           "9001)"));
    // Only 901, then 911, run BRUNO.
    executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900001' WHERE COD_COMISSAO = 905"));
    struct Caso {
        const char* nome;
        bool aPago, bPago;
    };
    int nota = 210;
    for (const Caso& c : {Caso{"901 e 911 pagos", true, true}, Caso{"901 pago, 911 aberto", true, false},
                          Caso{"ambos abertos", false, false}}) {
        SCOPED_TRACE(c.nome);
        ++nota;
        outraPassada();
        executa(QStringLiteral("DELETE FROM MCC_COMISSAO_PERIODO WHERE COD_COMISSAO = 911"));
        executa(QStringLiteral("DELETE FROM MCC_CREDITO_VEICULO_PERIODO WHERE COD_COMISSAO = 911"));
        executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900001,900002' WHERE COD_COMISSAO = 901"));
        executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900003' WHERE COD_COMISSAO = 911"));
        vendido(nota, QStringLiteral("M%1").arg(nota).toLatin1().constData(), 72, fevereiro(12), 40000);
        periodoDeFevereiro();
        titulo(2000 + nota, 1000 + nota, {{fevereiro(12), 40000, 0}, {dia(10), -10000, 0}});
        regra(kColunas, kPorCento);
        mesDe(2, "990201", {901}, c.aPago);
        EXPECT_DOUBLE_EQ(comissaoNa(901, 900002, 9001).value_or(0), 400);
        mesDe(2, "990201", {911}, c.bPago);
        executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900001' WHERE COD_COMISSAO = 901"));
        executa(QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900002,900003' WHERE COD_COMISSAO = 911"));
        mesDe(3, "990301", {901, 911}, false);
        EXPECT_DOUBLE_EQ(comissaoNa(911, 900002, 9001).value_or(0), -100);
        EXPECT_FALSE(comissaoNa(901, 900002, 9001));
    }
}

TEST_F(CalculoVeiculosDocumentoCreditado, APercentageReplacedByAValuePerCarGivesBackOnlyWhatWasCredited)
{
    // Scheme 901 on the paid value: rule 9001 at 1 % credits ANA's car of
    // 40,000.00 paid on 12 February, 400.00. On 1 March 9001 leaves the
    // scheme and 9006, 300.00 a car, comes in; on the 10th the car's only
    // payment is cancelled.
    //  February paid: 9006 now selects the cancellation and gives back what
    //  9001 recorded, -400.00; no value per car was credited to the car, so
    //  none goes back (not -700.00).
    //  February open: computed as it stands today, 300.00 under 9006, and
    //  March gives back -300.00.
    executa(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9006, "
                           "'REGRA NOVA', 'V', 'S', 'VB06')"));
    regra(9006, kColunas, kPorCarro);
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro aberto");
        const int nota = pago ? 221 : 222;
        outraPassada();
        executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 901 AND COD_REGRA = 9006"));
        executa(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) SELECT 7, 7, "
                               "901, 9001 WHERE NOT EXISTS (SELECT 1 FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 901 "
                               "AND COD_REGRA = 9001)"));
        vendido(nota, pago ? "T1" : "T2", 71, fevereiro(12), 40000);
        periodoDeFevereiro();
        titulo(2000 + nota, 1000 + nota, {{fevereiro(12), 40000, 0}, {dia(10), -40000, 0}});
        regra(kColunas, kPorCento);
        EXPECT_DOUBLE_EQ(mes(2, "990201", pago), 400);
        executa(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 901 AND COD_REGRA = 9001"));
        executa(QStringLiteral(
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 901, 9006)"));
        if (!pago) {
            mes(2, "990201", false);
            EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9006), 300);
        }
        mes(3, "990301", false);
        EXPECT_DOUBLE_EQ(comissaoRegra(900001, 9006), pago ? -400 : -300);
        EXPECT_DOUBLE_EQ(comissaoFormula(900001), pago ? -400 : -300);
    }
}

TEST_F(CalculoVeiculosDocumentoCreditado, TwoCarsOnOneReceivableEachGiveBackWhatTheyHold)
{
    // At 1 %: ANA's invoice of two cars, D1 for 30,000.00 and D2 for
    // 50,000.00, one receivable of 80,000.00 paid on 15 January: D1 300.00,
    // D2 500.00, 800.00. On 10 February -40,000.00 reverses half of it,
    // each car its share: D1 -150.00, D2 -250.00, -400.00. On 5 March D2 is
    // returned (-250.00, what it holds) and on the 10th -40,000.00 more
    // falls on D1 alone, the car still sold, which holds 150.00: -150.00
    // (not half of the payment's 800.00). March -400.00; the sale nets to
    // nothing, with the months paid one after the other or all open.
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "meses pagos" : "meses abertos");
        const int nota = pago ? 231 : 232;
        const QString d1 = QStringLiteral("D1%1").arg(nota), d2 = QStringLiteral("D2%1").arg(nota);
        tresMeses();
        vendido(nota, d1.toLatin1().constData(), 71, janeiro(15), 30000);
        veiculo(d2, QStringLiteral("N"));
        outroCarro(nota, 2, d2, 50000, nota + 500);
        devolucao(nota + 50, d2, dia(5), 50000, 1050 + nota, 1000 + nota);
        titulo(2000 + nota, 1000 + nota, {{janeiro(15), 80000, 0}, {fevereiro(10), -40000, 0}, {dia(10), -40000, 0}});
        regra(kColunas, kPorCento);
        EXPECT_DOUBLE_EQ(mes(1, "990101", pago), 800);
        EXPECT_DOUBLE_EQ(mes(2, "990201", pago), -400);
        EXPECT_DOUBLE_EQ(mes(3, "990301", false), -400);
        EXPECT_DOUBLE_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VEICULO;TIPO_VENDA"), {d1, "VV"},
                               QStringLiteral("VAL_COMISSAO"))
                             .toDouble(),
                         -150);
    }
}

TEST_F(CalculoVeiculosDocumentoCreditado, AValuePerCarByQuantityGoesBackAsItWasCredited)
{
    // By quantity, 100.00 a car for 1 to 2 cars, 150.00 for 3 or more: ANA
    // sells three cars of 40,000.00 in January, each paid on the 12th:
    // 450.00. Q1's payment is cancelled in steps: -10,000.00 on 10 February
    // (the car still paid: 0.00), -30,000.00 on 3 March, paid again on the
    // 8th and cancelled again on the 12th: Q1 ends March with none standing
    // and gives back the 150.00 January credited it; Q2 is returned on 5
    // March, -150.00. March -300.00 (not Q1 at March's tier), with the
    // months paid one after the other or all open.
    const QString colunas = kColunas + QStringLiteral(", FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, VAL_FAIXA2");
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "meses pagos" : "meses abertos");
        const int nota = pago ? 240 : 250;
        tresMeses();
        for (int i = 1; i <= 3; ++i)
            vendido(nota + i, QStringLiteral("Q%1%2").arg(i).arg(nota).toLatin1().constData(), 71, janeiro(12), 40000,
                    i == 2 ? dia(5) : 0);
        titulo(2001 + nota, 1001 + nota,
               {{janeiro(12), 40000, 0}, {fevereiro(10), -10000, 0}, {dia(3), -30000, 0}, {dia(8), 40000, 0},
                {dia(12), -40000, 0}});
        titulo(2002 + nota, 1002 + nota, {{janeiro(12), 40000, 0}});
        titulo(2003 + nota, 1003 + nota, {{janeiro(12), 40000, 0}});
        regra(colunas, QStringLiteral("'V', 'P', 'B', 'Q', 1, 2, 0, 100, 3, 99, 0, 150"));
        EXPECT_DOUBLE_EQ(mes(1, "990101", pago), 450);
        EXPECT_DOUBLE_EQ(mes(2, "990201", pago), 0);
        EXPECT_DOUBLE_EQ(mes(3, "990301", false), -300);
    }
}

TEST_F(CalculoVeiculosDocumentoCreditado, AnOpenMonthsQuantityIsTheOneItsRunCountsForWhomItCredited)
{
    // By quantity, 100.00 a car for 1 car, 150.00 for 2 or more, none for
    // fewer. January, paid: ANA sells X1 for 30,000.00 paid on the 12th,
    // 100.00. On 1 February X1's invoice is corrected to BRUNO. February:
    // BRUNO sells X2 for 20,000.00 paid on the 10th; X1 is returned on the
    // 20th and goes back from ANA, whom January credited (-100.00, her
    // count -1), so BRUNO counts 1 car: 100.00 (had the return been counted
    // under the invoice's salesperson now, BRUNO would count none and find
    // no tier). On 5 March X2's payment is cancelled whole: X2 gives back
    // the 100.00 February credited it, -100.00, whether February was paid
    // or is computed now as its run counts it.
    const QString colunas = kColunas + QStringLiteral(", FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, VAL_FAIXA2");
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro aberto");
        const int nota = pago ? 270 : 280;
        tresMeses();
        vendido(nota + 1, QStringLiteral("X1%1").arg(nota).toLatin1().constData(), 71, janeiro(12), 30000,
                fevereiro(20));
        vendido(nota + 2, QStringLiteral("X2%1").arg(nota).toLatin1().constData(), 72, fevereiro(10), 20000);
        titulo(2001 + nota, 1001 + nota, {{janeiro(12), 30000, 0}});
        titulo(2002 + nota, 1002 + nota, {{fevereiro(10), 20000, 0}, {dia(5), -20000, 0}});
        regra(colunas, QStringLiteral("'V', 'P', 'B', 'Q', 1, 1, 0, 100, 2, 99, 0, 150"));
        EXPECT_DOUBLE_EQ(mes(1, "990101", true), 100);
        executa(QStringLiteral("UPDATE FAT_NOTAS_VENDEDOR SET VENDEDOR = 72 WHERE NUMERO_NOTA_FISCAL = %1").arg(nota + 1));
        motor->inputs.periodo = QStringLiteral("990201");
        roda(2);
        EXPECT_DOUBLE_EQ(comissao(900001), -100);
        EXPECT_DOUBLE_EQ(comissao(900002), 100);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 1);
        if (pago)
            paga();
        motor->inputs.periodo = QStringLiteral("990301");
        roda(3);
        EXPECT_DOUBLE_EQ(comissao(900002), -100);
    }
}

TEST_F(CalculoVeiculosDocumentoCreditado, WhatALaterMonthTookStaysTakenWhenTheSaleIsRepaidAtANewRate)
{
    // At 1 %: ANA's car of 40,000.00 paid on 12 January, 400.00, January
    // paid. On 10 February 10,000.00 is cancelled, a quarter: -100.00,
    // February paid. January is reopened, the rule raised to 2 % and
    // January paid again: 800.00. On 10 March the remaining 30,000.00 is
    // cancelled: what is left of the credit, 800.00 less the 100.00
    // February took, -700.00, so the sale ends at nothing (a quarter of
    // 800.00 worked out again for February would leave -600.00 and the sale
    // +100.00).
    periodoDeJaneiro();
    periodoDeFevereiro();
    vendido(261, "J1", 71, janeiro(12), 40000);
    titulo(2261, 1261, {{janeiro(12), 40000, 0}, {fevereiro(10), -10000, 0}, {dia(10), -30000, 0}});
    regra(kColunas, kPorCento);
    EXPECT_DOUBLE_EQ(mes(1, "990101", true), 400);
    EXPECT_DOUBLE_EQ(mes(2, "990201", true), -100);
    motor->inputs.periodo = QStringLiteral("990101");
    Marca({901});
    const commissions::RunResult reaberto = processo::reabre(*motor, apl, conexao);
    ASSERT_EQ(reaberto.kind, commissions::RunResult::Ok) << reaberto.message.toStdString();
    executa(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET PER_FAIXA1 = 2 WHERE COD_REGRA = 9001"));
    EXPECT_DOUBLE_EQ(mes(1, "990101", true), 800);
    EXPECT_DOUBLE_EQ(mes(3, "990301", false), -700);
}
