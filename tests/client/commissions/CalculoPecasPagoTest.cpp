// Parts returns of sales that a paid February credited, item by item: a
// return in March takes back what February's payment stored for its sale's
// line, whatever the rule says since, and a partial return its share by units
// of what the line was credited. Paid through the real payment; every value
// worked out by hand. Salesperson 71 is user 900001.
#include "tests/client/commissions/CalculoPecasPagoFixture.h"

#include "client/commissions/CalculationEngine.h"
#include "db/Schema.h"
#include "server/sql/SqlConnection.h"

using commissions::RunResult;
using namespace pecasteste;

namespace {

// Item level, salesperson by salesperson: each case's rule in February and
// March, its sale on 10 February under operation 5001 and its return on 5
// March under 5002.
struct Caso {
    const char* nome;
    Colunas fevereiro, marco;  // the rule's columns over the item-level defaults
    Item venda, volta;
    bool pago;
    double creditado, devolvidoHoje;  // February's credit; what March takes back
};

}  // namespace

TEST_F(CalculoPecasPago, AReturnTakesBackWhatItsSalesLineWasCredited)
{
    const Colunas porItem = {col("TIPO_CALCULO", "'I'")};
    auto com = [&](Colunas c) { return porItem + c; };
    const Colunas faixas = {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"),      col("FAIXA1_FIM", "600"),
                            col("PER_FAIXA1", "1"),   col("FAIXA2_INI", "600.01"), col("FAIXA2_FIM", "100000"),
                            col("PER_FAIXA2", "2")};
    const Caso casos[] = {
        // 2 % of 1,000.00 = 20.00 paid; the rule went to 3 % (30.00).
        {"2 % pago, 3 % depois",
         com({col("PER_COMISSAO", "2")}),
         com({col("PER_COMISSAO", "3")}),
         {1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0},
         true,
         20,
         -20},
        // Net of PIS 100.00: 2 % of 900.00 = 18.00 paid; at 3 % 27.00.
        {"2 % do líquido de PIS pago, 3 % depois",
         com({col("PER_COMISSAO", "2"), col("IMPOSTOS_PECAS", "'10000'")}),
         com({col("PER_COMISSAO", "3"), col("IMPOSTOS_PECAS", "'10000'")}),
         {1001, 1, 1000, 0, 0, 400, 0, 100, 0, 0},
         {1001, 1, 1000, 0, 0, 400, 0, 100, 0, 0},
         true,
         18,
         -18},
        // A cash band, 2 % under condition 7.1 (operation 5001's): 20.00
        // paid; at 3 % 30.00.
        {"faixa à vista de 2 % paga, 3 % depois",
         com({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "1"),
              col("PER_FAIXA1_AVISTA", "2"), col("CONDICAO_AVISTA", "'7.1'")}),
         com({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "1"),
              col("PER_FAIXA1_AVISTA", "3"), col("CONDICAO_AVISTA", "'7.1'")}),
         {1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0},
         true,
         20,
         -20},
        // A value per unit by quantity band: 2 units x 5.00 = 10.00 paid;
        // at 8.00 16.00.
        {"valor por unidade de 5,00 pago, 8,00 depois",
         com({col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100"), col("PER_FAIXA1", "0"),
              col("VAL_FAIXA1", "5")}),
         com({col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100"), col("PER_FAIXA1", "0"),
              col("VAL_FAIXA1", "8")}),
         {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         true,
         10,
         -10},
        // Bands by value, no change: 2 units for 1,000.00 fall in 2 %, 20.00
        // paid; one unit comes back, 500.00, which alone would fall in 1 %
        // (5.00): it takes back its half of the line's 20.00, 10.00.
        {"meia linha devolvida, paga", com(faixas), com(faixas), {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 1, 500, 0, 0, 200, 0, 0, 0, 0}, true, 20, -10},
        // The same with February not paid: the line is credited 20.00 now,
        // and the unit takes back its half.
        {"meia linha devolvida, não paga", com(faixas), com(faixas), {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 1, 500, 0, 0, 200, 0, 0, 0, 0}, false, 20, -10},
        // By invoice with bands from 0,00 the rule's total is the sum of its
        // invoices' commissions: each invoice takes back what it was
        // credited. 2 % of 1,000.00 paid, the band at 3 % since: 20.00, not
        // 30.00.
        {"por nota, faixa de 2 % paga, 3 % depois",
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "2")},
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "3")},
         {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         true,
         20,
         -20},
        // By quantity, 5.00 a unit paid on 2 units, 8.00 since: 10.00, not
        // 16.00.
        {"por nota, valor por unidade de 5,00 pago, 8,00 depois",
         {col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100"), col("PER_FAIXA1", "0"),
          col("VAL_FAIXA1", "5")},
         {col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100"), col("PER_FAIXA1", "0"),
          col("VAL_FAIXA1", "8")},
         {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         true,
         10,
         -10},
        // No edit: the invoice of 1,000.00 in 2 % (20.00); one unit of two
        // comes back, 500.00, which alone falls in 1 % (5.00): its half of
        // the invoice's 20.00, 10.00.
        {"por nota, meia nota devolvida, paga", faixas, faixas, {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 1, 500, 0, 0, 200, 0, 0, 0, 0}, true, 20, -10},
        // One unit of three of 1,000.00 (2 %: 20.00) comes back for 333.33
        // (alone 1 %: 3.33): its third, 6.666... -> 6.67.
        {"um terço da linha, pago", com(faixas), com(faixas), {1001, 3, 1000, 0, 0, 400, 0, 0, 0, 0},
         {1001, 1, 333.33, 0, 0, 100, 0, 0, 0, 0}, true, 20, -6.67},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "INSERT INTO FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO) VALUES (7, 7, 5001, 1)")));
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {c.venda});
        nota(7, 52, "P73", dia(5), 5002, 0, {c.volta}, 5001);
        regra(c.fevereiro);
        roda(2);
        EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), c.creditado, 1e-9);
        if (c.pago)
            paga();
        regra(c.marco);
        roda(3);
        EXPECT_NEAR(devolvido(), c.devolvidoHoje, 1e-9);
        EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), c.devolvidoHoje, 1e-9);
    }
}

TEST_F(CalculoPecasPago, ThePaymentStoresEachRowsItemAndDocumentWhateverTheLastRule)
{
    // Rule 9035 item by item at 2 %, then rule 9036 over the totals at 1 %:
    // the run ends on the totals, and 9035's rows still carry their item,
    // operation and units. February's 1,000.00 in 4 units of 1001 is paid
    // (9035: 20.00); 9035 goes to 3 % and one unit comes back in March: its
    // quarter of 20.00, 5.00.
    limpa();
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9036, 'PECAS TOTAL', 'P', 'S', "
        "'PC36')")));
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 935, 9036)")));
    regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")});
    regra({col("PER_COMISSAO", "1")}, 9036);
    nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 4, 1000, 0, 0, 400, 0, 0, 0, 0}});
    nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 250, 0, 0, 100, 0, 0, 0, 0}}, 5001);
    roda(2);
    ASSERT_EQ(motor->ctx.po.sPvTipoCalculoPecas, QStringLiteral("T"));
    paga();
    server::SqlConnection pagas;
    pagas.open(banco);
    const auto linhas = pagas.query(QStringLiteral("SELECT COD_REGRA, ITEM_ESTOQUE, EMPRESA_FATOPERACAO, "
                                                   "REVENDA_FATOPERACAO, FATOPERACAO, QUANTIDADE, VAL_COMISSAO FROM "
                                                   "MCC_PECAS_PERIODO WHERE COD_COMISSAO = 935 ORDER BY COD_REGRA"))
                            .rows;
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0][0].toInt(), 9035);
    EXPECT_EQ(linhas[0][1].toString(), QStringLiteral("A-1001"));
    EXPECT_EQ(linhas[0][2].toInt(), 7);
    EXPECT_EQ(linhas[0][3].toInt(), 7);
    EXPECT_EQ(linhas[0][4].toInt(), 5001);
    EXPECT_DOUBLE_EQ(linhas[0][5].toDouble(), 4);
    EXPECT_DOUBLE_EQ(linhas[0][6].toDouble(), 20);
    EXPECT_EQ(linhas[1][0].toInt(), 9036);
    EXPECT_TRUE(linhas[1][1].isNull());
    EXPECT_EQ(linhas[1][4].toInt(), 5001);

    regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "3")});
    roda(3);
    EXPECT_NEAR(devolvido(9035), -5, 1e-9);
    // Over the totals the month nets as before: 1 % of -250.00.
    EXPECT_NEAR(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 935, 900001, 9036}, QStringLiteral("TOTAL_COMISSAO"))
                    .toDouble(),
                -2.5, 1e-9);
}

TEST_F(CalculoPecasPago, APaidPeriodWithoutTheSalesRowOrWithoutItsOperation)
{
    // 2 % item by item; February's sale of 1,000.00 returned whole in March
    // after the rule went to 3 %.
    struct Caso {
        const char* nome;
        bool semVendedor;  // 900001 was not in the scheme when February was paid
        bool arquivoAnterior;  // paid by a version whose rows carried no operation
        double devolvido;
    } casos[] = {
        // February paid without crediting the sale: nothing to take back.
        {"fevereiro pago sem a venda", true, false, 0},
        // A file brought forward from before the rows carried their
        // operation: the row is found by its sale's invoice and item, and
        // the return takes back the 20.00 it stored, not 3 % of 1,000.00.
        {"pago antes das linhas terem a operação", false, true, -20},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '%1' WHERE COD_COMISSAO = 935")
                .arg(c.semVendedor ? QStringLiteral("900002") : QStringLiteral("900001,900002"))));
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}});
        nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}}, 5001);
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")});
        roda(2);
        paga();
        if (c.arquivoAnterior) {
            {
                server::SqlConnection antigo;
                antigo.open(banco);
                antigo.executeScript(QStringLiteral("alter table MCC_PECAS_PERIODO drop column FATOPERACAO; alter table "
                                                    "MCC_PECAS_PERIODO drop column QUANTIDADE; drop table MCC_PECAS_CREDITO_LINHA;"));
            }
            const zeltdb::SchemaUpgrade u =
                zeltdb::upgradeDatabase(banco, testsupport::SourceDir() + QStringLiteral("/db/schema"));
            EXPECT_FALSE(u.current);
        }
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900001,900002' WHERE COD_COMISSAO = 935")));
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "3")});
        roda(3);
        EXPECT_NEAR(devolvido(), c.devolvido, 1e-9);
        EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), c.devolvido, 1e-9);
    }
}

TEST_F(CalculoPecasPago, ALineReturnedInPiecesTakesBackItsCreditOnce)
{
    // 2 % item by item. A line of 1001 sold on 10 February under operation
    // 5001, returned in pieces (each its own return invoice and operation),
    // every month run and, when paid, paid before the next: each piece takes
    // back the share of the units returned so far less what the earlier
    // pieces took, so a line returned whole takes back its credit exactly.
    struct Peca {
        int mes, dia;
        double quantidade, valor, devolvido;
    };
    struct Caso {
        const char* nome;
        double quantidade, valor;
        bool pago;
        double creditado;
        QList<Peca> pecas;
    } casos[] = {
        // 2 % of 1,000.50 = 20.01; a unit on 20 February takes back 10.00
        // (half of 20.01, halves to even), the last in March what is left,
        // 10.01 (not 10.00 again, leaving 0.01).
        {"2 unidades, 20,01, pago", 2, 1000.50, true, 20.01, {{2, 20, 1, 500.25, -10}, {3, 5, 1, 500.25, -10.01}}},
        {"2 unidades, 20,01, não pago", 2, 1000.50, false, 20.01, {{2, 20, 1, 500.25, -10}, {3, 5, 1, 500.25, -10.01}}},
        // 20.00 over 3 units, one a month: a third is 6.67, two thirds
        // 13.33 (6.66 more), the whole 20.00 (6.67 more), not 6.67 three
        // times (20.01).
        {"3 unidades, uma por mês, pago", 3, 1000, true, 20,
         {{2, 20, 1, 333.33, -6.67}, {3, 5, 1, 333.33, -6.66}, {4, 5, 1, 333.34, -6.67}}},
        // 3,785 litres, 20.00, paid (the units stored as they are) and
        // returned whole in March: all of it, not a part (19.97).
        {"3,785 litros devolvidos inteiros", 3.785, 1000, true, 20, {{3, 5, 3.785, 1000, -20}}},
        // The same line returned 1,5 and then 2,285 litres: 1,5 / 3,785 of
        // 20.00 is 7.926... -> 7.93, the rest 12.07.
        {"3,785 litros em duas peças", 3.785, 1000, true, 20, {{2, 20, 1.5, 396.30, -7.93}, {3, 5, 2.285, 603.70, -12.07}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")});
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, c.quantidade, c.valor, 0, 0, 400, 0, 0, 0, 0}});
        int numero = 60;
        for (const Peca& p : c.pecas) {
            ++numero;
            nota(7, numero, "P73", int(EncodeDate(2026, p.mes, p.dia)), 5000 + numero, 0,
                 {{1001, p.quantidade, p.valor, 0, 0, 100, 0, 0, 0, 0}}, 5001);
        }
        double soma = c.creditado;
        for (int mes = 2; mes <= c.pecas.last().mes; ++mes) {
            roda(mes);
            double esperado = mes == 2 ? c.creditado : 0;
            for (const Peca& p : c.pecas)
                if (p.mes == mes) {
                    EXPECT_NEAR(devolvido(), p.devolvido, 1e-9) << "mês " << mes;
                    esperado = commissions::addCents(esperado, p.devolvido);
                    soma = commissions::addCents(soma, p.devolvido);
                }
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), esperado, 1e-9) << "mês " << mes;
            if (c.pago)
                paga();
        }
        EXPECT_NEAR(soma, 0, 1e-9);
        if (c.pago) {
            server::SqlConnection pagas;
            pagas.open(banco);
            const auto linhas = pagas.query(QStringLiteral("SELECT QUANTIDADE FROM MCC_PECAS_PERIODO WHERE COD_COMISSAO = "
                                                           "935 AND TIPO_VENDA = 'VP'"))
                                    .rows;
            ASSERT_EQ(linhas.size(), 1);
            EXPECT_DOUBLE_EQ(linhas[0][0].toDouble(), c.quantidade);
        }
    }
}

TEST_F(CalculoPecasPago, AReturnedLineTakesBackWhatItBroughtToItsSalesCredit)
{
    // A returned line takes back its share of its sale's credit by what it
    // brought to it (the value a percentage applied to), among the lines of
    // its own sale, not by units across lines of different prices.
    struct Caso {
        const char* nome;
        Colunas regra;
        QList<Item> venda, volta;
        double creditado, devolvido;
    };
    const Colunas porNota = {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                             col("PER_FAIXA1", "2")};
    const Colunas porItem = {col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")};
    const Item a = {1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}, b = {1002, 1, 10, 0, 0, 4, 0, 0, 0, 0};
    const Caso casos[] = {
        // One invoice of A (1,000.00) and B (10.00) at 2 %: 20.20. B brought
        // 0.20 of it, A 20.00.
        {"por nota, a peça de 10,00 devolvida", porNota, {a, b}, {b}, 20.20, -0.20},
        {"por nota, a peça de 1.000,00 devolvida", porNota, {a, b}, {a}, 20.20, -20},
        // Item level: 1001 on two lines, 2 x 500.00 (20.00) and 1 x 100.00
        // (2.00): the item was credited 22.00 on 1,100.00; the 100.00 line
        // takes back 2.00, not a third of 22.00 (7.33).
        {"por item, linha de 100,00 de um item em duas linhas",
         porItem,
         {{1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0}, {1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}},
         {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}},
         22,
         -2},
        // The same two lines by value per unit (5.00 a unit): a unit brought
        // 5.00 whichever line it comes from.
        {"por item, valor por unidade em duas linhas",
         {col("TIPO_CALCULO", "'I'"), col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100"),
          col("PER_FAIXA1", "0"), col("VAL_FAIXA1", "5")},
         {{1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0}, {1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}},
         {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}},
         15,
         -5},
        // On the profit (1,000.00 - 400.00 and 10.00 - 4.00; 2 % of 606.00 =
        // 12.12): B brought 0.12.
        {"por nota sobre o lucro, a peça de 10,00 devolvida", porNota + Colunas{col("APLICAR_SOBRE", "'L'")}, {a, b},
         {b}, 12.12, -0.12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        confereDevolucao(c.regra, {{51, 5001, kFevereiro + 10, c.venda}}, c.volta, c.creditado, c.devolvido);
    }
}

TEST_F(CalculoPecasPago, EarlierPiecesCountAsTheirPaidMonthsStoredThem)
{
    // 2 % item by item: 3 units for 1,000.00 credited 20.00 in February, a
    // unit returned in February, March and April, each month paid before
    // the next. February's and March's pieces were stored as -6.67 each (a
    // payment of an earlier version): April's takes back what is left of the
    // credit, 6.66, so the pieces add up to 20.00.
    limpa();
    regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")});
    nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 3, 1000, 0, 0, 400, 0, 0, 0, 0}});
    nota(7, 61, "P73", kFevereiro + 20, 5061, 0, {{1001, 1, 333.33, 0, 0, 100, 0, 0, 0, 0}}, 5001);
    nota(7, 62, "P73", int(EncodeDate(2026, 3, 5)), 5062, 0, {{1001, 1, 333.33, 0, 0, 100, 0, 0, 0, 0}}, 5001);
    nota(7, 63, "P73", int(EncodeDate(2026, 4, 5)), 5063, 0, {{1001, 1, 333.34, 0, 0, 100, 0, 0, 0, 0}}, 5001);
    roda(2);
    paga();
    roda(3);
    EXPECT_NEAR(devolvido(), -6.66, 1e-9);
    paga();
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE MCC_PECAS_PERIODO SET VAL_COMISSAO = -6.67 WHERE COD_COMISSAO = 935 AND TIPO_VENDA = 'DP'")));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 935")));
    roda(4);
    EXPECT_NEAR(devolvido(), -6.66, 1e-9);
    EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), -6.66, 1e-9);
}

TEST_F(CalculoPecasPago, ARowPaidWithoutItsItemOrOperationIsItsInvoicesOnlyLine)
{
    // 2 % item by item, February paid, its rows brought forward from before
    // they carried their item and operation; the rule at 3 % since. The
    // return of the invoice's one line for the rule takes back the 20.00 the
    // row stored; with two lines the row cannot be told from the other: the
    // rule's figure now (3 % of 1,000.00).
    struct Caso {
        const char* nome;
        QList<Item> venda;
        double devolvido;
    } casos[] = {
        {"uma linha na nota", {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}}, -20},
        {"duas linhas na nota", {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}, {1002, 1, 500, 0, 0, 200, 0, 0, 0, 0}}, -30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, c.venda);
        nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}}, 5001);
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")});
        roda(2);
        paga();
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "UPDATE MCC_PECAS_PERIODO SET ITEM_ESTOQUE = NULL, FATOPERACAO = NULL WHERE COD_COMISSAO = 935")));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 935")));
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "3")});
        roda(3);
        EXPECT_NEAR(devolvido(), c.devolvido, 1e-9);
    }
}

TEST_F(CalculoPecasPago, ARuleReplacedInItsSchemeTakesBackWhatTheOldOneWasPaid)
{
    // February paid with 9035 at 2 % item by item (20.00 on 1,000.00); on 1
    // March 9035 leaves the scheme and a new rule at 3 % takes its parts.
    // The March return is taken back once, under the rule now selecting it:
    // 20.00 when February was paid, the new rule's 30.00 when it was not.
    // With two new rules both selecting it, only one takes it back; a rule
    // that stays in the scheme takes back its own credit.
    auto novaRegra = [&](int codigo, const char* percentual) {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, "
                                                      "VERBA) VALUES (%1, 'PECAS %1', 'P', 'S', 'PC%1')")
                                           .arg(codigo)));
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", QString::fromLatin1(percentual))}, codigo);
    };
    auto liga = [&](int codigo) {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, "
                                                      "COD_REGRA) VALUES (7, 7, 935, %1)")
                                           .arg(codigo)));
    };
    struct Caso {
        const char* nome;
        bool pago, ficaAntiga, duasNovas;
        double devolvidoAntiga, devolvidoNovas;
    } casos[] = {
        {"trocada, fevereiro pago", true, false, false, 0, -20},
        {"trocada, fevereiro não pago", false, false, false, 0, -30},
        {"trocada por duas, fevereiro pago", true, false, true, 0, -20},
        // 9035 stays beside the new rule: each takes back its own credit
        // (the new one credited nothing in the paid February).
        {"mantida ao lado da nova, fevereiro pago", true, true, false, -20, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        for (const char* s : {"DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935 AND COD_REGRA <> 9035",
                              "DELETE FROM MCC_REGRA_PECA WHERE COD_REGRA IN (9037, 9038)",
                              "DELETE FROM MCC_REGRA WHERE COD_REGRA IN (9037, 9038)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) SELECT 7, 7, 935, 9035 WHERE NOT "
            "EXISTS (SELECT 1 FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935 AND COD_REGRA = 9035)")));
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}});
        nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}}, 5001);
        regra({col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")});
        roda(2);
        EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), 20, 1e-9);
        if (c.pago)
            paga();
        if (!c.ficaAntiga) {
            ASSERT_TRUE(
                conexao.ExecutaDML(QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935 AND COD_REGRA = 9035")));
        }
        novaRegra(9037, "3");
        liga(9037);
        if (c.duasNovas) {
            novaRegra(9038, "3");
            liga(9038);
        }
        roda(3);
        // The take-back shows in the return's rows of the rule taking it back
        // and in that rule's total.
        EXPECT_NEAR(devolvido(9035), c.devolvidoAntiga, 1e-9);
        const double novas = commissions::addCents(devolvido(9037), c.duasNovas ? devolvido(9038) : 0.0);
        EXPECT_NEAR(novas, c.devolvidoNovas, 1e-9);
        if (c.duasNovas) {
            EXPECT_TRUE(devolvido(9037) == 0 || devolvido(9038) == 0);
        }
    }
}

TEST_F(CalculoPecasPago, AReturnUnderABandPaidOnceTakesBackItsSalesShare)
{
    // Quantity bands paid once on the month's total: 1 to 5 units 100.00,
    // 6 to 999 300.00 (or from -999). February's invoice of 6 units earns
    // 300.00. March has no sale: a month of returns earns no band value and
    // each return takes back its share by units of the 300.00 its sale's
    // month was paid (not 6 x 300.00, nor +100.00 for -6 units).
    auto faixas = [](const char* inicio) {
        return Colunas{col("TIPO_FAIXA", "'Q'"),          col("TRATAR_TIPO_CALCULO_QTD", "'S'"),
                       col("FAIXA1_INI", QString::fromLatin1(inicio)), col("FAIXA1_FIM", "5"),
                       col("PER_FAIXA1", "0"),            col("VAL_FAIXA1", "100"),
                       col("FAIXA2_INI", "6"),            col("FAIXA2_FIM", "999"),
                       col("PER_FAIXA2", "0"),            col("VAL_FAIXA2", "300")};
    };
    struct Caso {
        const char* nome;
        const char* inicio;
        double unidades;
        double devolvido;
    } casos[] = {
        {"inteira", "1", 6, -300},
        {"inteira, faixas desde -999", "-999", 6, -300},
        {"metade", "1", 3, -150},
    };
    for (const Caso& c : casos)
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (pago ? ", pago" : ", não pago"));
            limpa();
            regra(faixas(c.inicio));
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 6, 600, 0, 0, 240, 0, 0, 0, 0}});
            nota(7, 52, "P73", dia(5), 5002, 0, {{1001, c.unidades, 100 * c.unidades, 0, 0, 40 * c.unidades, 0, 0, 0, 0}},
                 5001);
            roda(2);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), 300, 1e-9);
            if (pago)
                paga();
            roda(3);
            EXPECT_NEAR(devolvido(), c.devolvido, 1e-9);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), c.devolvido, 1e-9);
        }
}

TEST_F(CalculoPecasPago, AReturnReversesTheRecordsOfTheLinesItReturns)
{
    // Item 1001 is X, 1002 is Y. February's invoices are credited and, paid
    // or not, a return against invoice 51 (operation 5001) in March takes
    // back of each line it returns that line's record, by units, and
    // nothing of a line it does not return; units beyond the sale's lines
    // are valued as a return with no recorded sale.
    const NotaDoCaso xy = {51, 5001, kFevereiro + 10, {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}, {1002, 1, 900, 0, 0, 360, 0, 0, 0, 0}}};
    const NotaDoCaso x = {53, 5003, kFevereiro + 12, {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}};
    const Colunas porNota = {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                             col("PER_FAIXA1", "2")};
    const Colunas lucro = {col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2"), col("APLICAR_SOBRE", "'L'")};
    const Colunas faixasValor = {col("TIPO_CALCULO", "'I'"), col("TIPO_FAIXA", "'V'"),  col("FAIXA1_INI", "0"),
                                 col("FAIXA1_FIM", "500"),   col("PER_FAIXA1", "1"),    col("FAIXA2_INI", "500.01"),
                                 col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "3")};
    const Colunas faixasQtde = {col("TIPO_CALCULO", "'I'"), col("TIPO_FAIXA", "'Q'"), col("FAIXA1_INI", "0"),
                                col("FAIXA1_FIM", "2"),     col("PER_FAIXA1", "0"),   col("VAL_FAIXA1", "10"),
                                col("FAIXA2_INI", "2.01"),  col("FAIXA2_FIM", "100"), col("PER_FAIXA2", "0"),
                                col("VAL_FAIXA2", "15")};
    const NotaDoCaso comPrejuizo = {51, 5001, kFevereiro + 10,
                                    {{1001, 1, 1000, 0, 0, 500, 0, 0, 0, 0}, {1001, 1, 100, 0, 0, 150, 0, 0, 0, 0}}};
    const NotaDoCaso duasFaixas = {51, 5001, kFevereiro + 10,
                                   {{1001, 3, 750, 0, 0, 300, 0, 0, 0, 0}, {1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}};
    struct Caso {
        const char* nome;
        Colunas regra;
        QList<NotaDoCaso> vendas;
        QList<Item> volta;
        double creditado, devolvido;
    } casos[] = {
        // By invoice, bands from 0,00 at 2 %: invoice 51 (X 100.00, Y 900.00)
        // 20.00, its records X 2.00 and Y 18.00; invoice 53 (X 100.00) 2.00.
        // Two X come back against invoice 51: X's record, 2.00, and the unit
        // beyond it valued on its own (half of 2 % of 200.00), 2.00; Y's
        // 18.00 stays. (Before: -20.00, every unit of the invoice back.)
        {"por nota, duas X contra a nota de uma X", porNota, {xy, x}, {{1001, 2, 200, 0, 0, 80, 0, 0, 0, 0}}, 22, -4},
        // Item level, 2 % of the profit: X on two lines, 1,000.00 at a cost of
        // 500.00 (10.00) and 100.00 at 150.00 (-1.00): 9.00. The loss line
        // back gives its -1.00 back (+1.00); the other takes back 10.00.
        // (Before: 0.00 and -9.00.)
        {"por item sobre o lucro, a linha com prejuízo devolvida", lucro, {comPrejuizo},
         {{1001, 1, 100, 0, 0, 150, 0, 0, 0, 0}}, 9, 1},
        {"por item sobre o lucro, a outra linha devolvida", lucro, {comPrejuizo}, {{1001, 1, 1000, 0, 0, 500, 0, 0, 0, 0}},
         9, -10},
        // One item on two lines in different bands: 3 x 250.00 at 3 % (22.50)
        // and 1 x 100.00 at 1 % (1.00); the 100.00 line returned takes back
        // its own 1.00 (before: 23.50 x 100 / 850 = 2.76).
        {"por item, linha de 100,00 em outra faixa de valor", faixasValor, {duasFaixas},
         {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}, 23.5, -1},
        // By quantity: 3 units at 15.00 (45.00) and 1 at 10.00 (10.00); the
        // 100.00 line's unit takes back 10.00 (before: 55.00 / 4 = 13.75).
        {"por item, linha de 100,00 em outra faixa de quantidade", faixasQtde, {duasFaixas},
         {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}, 55, -10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        confereDevolucao(c.regra, c.vendas, c.volta, c.creditado, c.devolvido);
    }
}

TEST_F(CalculoPecasPago, ThePaymentStoresTheRecordsAndAReopeningWithdrawsThem)
{
    // By invoice, bands from 0,00 at 2 % on X 600.00 and Y 400.00: 20.00,
    // recorded as X 12.00 and Y 8.00 on their lines, each with its units
    // and the net value the credit was computed on. Reopened, the period's
    // records go with its payment.
    limpa();
    regra({col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "2")});
    nota(7, 51, "P71", kFevereiro + 10, 5001, 71,
         {{1001, 2, 600, 0, 0, 240, 0, 0, 0, 0}, {1002, 1, 400, 0, 0, 160, 0, 0, 0, 0}});
    roda(2);
    paga();
    server::SqlConnection pagas;
    pagas.open(banco);
    const QString consulta = QStringLiteral(
        "SELECT COD_PERIODO, VENDEDOR, COD_REGRA, FATOPERACAO, ORDEM, ITEM_ESTOQUE, QUANTIDADE, MEDIDA, VAL_MEDIDA, "
        "VAL_COMISSAO FROM MCC_PECAS_CREDITO_LINHA WHERE COD_COMISSAO = 935 ORDER BY ORDEM");
    const auto linhas = pagas.query(consulta).rows;
    ASSERT_EQ(linhas.size(), 2);
    const QVariantList esperadas[] = {{990201, 900001, 9035, 5001, 1, "A-1001", 2.0, "V", 600.0, 12.0},
                                      {990201, 900001, 9035, 5001, 2, "A-1002", 1.0, "V", 400.0, 8.0}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < esperadas[i].size(); ++j)
            EXPECT_EQ(linhas[i][j].toString(), esperadas[i][j].toString()) << i << " " << j;

    Aplicacao = &apl;
    dmConexao = &conexao;
    Marca({935});
    const RunResult reaberto = motor->Reabre();
    Aplicacao = nullptr;
    dmConexao = nullptr;
    ASSERT_EQ(reaberto.kind, RunResult::Ok) << reaberto.message.toStdString();
    EXPECT_TRUE(pagas.query(consulta).rows.isEmpty());
}

TEST_F(CalculoPecasPago, TheRuleThatRecordedALineTakesItBackWhileItRuns)
{
    // Which rule takes a record back: the one that recorded it while it
    // still runs in the scheme, otherwise the first rule of the run that
    // meets the return, once per scheme; each rule row gets what its own
    // records give back.
    auto novaRegra = [&](int codigo, const Colunas& colunas) {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, "
                                                      "VERBA) VALUES (%1, 'PECAS %1', 'P', 'S', 'PC%1')")
                                           .arg(codigo)));
        regra(colunas, codigo);
    };
    auto liga = [&](int codigo, bool ligada) {
        ASSERT_TRUE(conexao.ExecutaDML(
            ligada ? QStringLiteral("INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES "
                                    "(7, 7, 935, %1)")
                         .arg(codigo)
                   : QStringLiteral("DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935 AND COD_REGRA = %1")
                         .arg(codigo)));
    };
    auto recomeca = [&]() {
        limpa();
        for (const char* s : {"DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935",
                              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 935, 9035)",
                              "DELETE FROM MCC_REGRA_PECA WHERE COD_REGRA IN (9037, 9038)",
                              "DELETE FROM MCC_REGRA WHERE COD_REGRA IN (9037, 9038)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
    };
    const Colunas porNota2 = {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                              col("PER_FAIXA1", "2")};
    const Colunas porNota3 = {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                              col("PER_FAIXA1", "3")};
    const Colunas porItem2 = {col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")};
    const Colunas porItem3 = {col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "3")};
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro não pago");
        {
            // An invoice-level rule at 2 % (X 600.00 and Y 400.00: 20.00,
            // recorded 12.00 and 8.00) edited to item level at 3 %; both
            // lines back in March take back 12.00 and 8.00 (before: 30.00,
            // today's figure). Open, February is what the rule credits now.
            SCOPED_TRACE("por nota trocada por item");
            recomeca();
            regra({col("PER_COMISSAO", "2")});
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71,
                 {{1001, 1, 600, 0, 0, 240, 0, 0, 0, 0}, {1002, 1, 400, 0, 0, 160, 0, 0, 0, 0}});
            nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 600, 0, 0, 240, 0, 0, 0, 0}, {1002, 1, 400, 0, 0, 160, 0, 0, 0, 0}},
                 5001);
            roda(2);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), 20, 1e-9);
            if (pago)
                paga();
            regra(porItem3);
            roda(3);
            EXPECT_NEAR(devolvido(), pago ? -20 : -30, 1e-9);
            TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001 and TIPO_VENDA = 'DP'"));
            QList<double> linhas;
            for (; !d.Eof(); d.Next())
                linhas << campo("VAL_COMISSAO");
            d.SetFiltered(false);
            std::sort(linhas.begin(), linhas.end());
            EXPECT_EQ(linhas, pago ? QList<double>({-12, -8}) : QList<double>({-18, -12}));
        }
        {
            // An all-parts invoice rule (X 100.00 + Y 900.00 at 2 %: 20.00)
            // replaced on 1 March by a rule for X's category at 3 %: X back
            // takes back X's 2.00 (before: 0.00 or 20.00, by how the
            // categories' names sort). Open: the new rule's 3.00 now.
            SCOPED_TRACE("trocada por uma regra da categoria de X");
            recomeca();
            regra(porNota2);
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71,
                 {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}, {1002, 1, 900, 0, 0, 360, 0, 0, 0, 0}});
            nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}, 5001);
            roda(2);
            if (pago)
                paga();
            liga(9035, false);
            novaRegra(9037, porNota3 + Colunas{col("CATEGORIA", "'7.1'")});
            liga(9037, true);
            roda(3);
            EXPECT_NEAR(devolvido(9037), pago ? -2 : -3, 1e-9);
        }
        {
            // An item-level rule (20.00) replaced on 1 March by two rules,
            // one by item and one by invoice (bands from 0,00): the sale back
            // whole is taken back once in the scheme (before: 40.00).
            SCOPED_TRACE("trocada por duas regras");
            recomeca();
            regra(porItem2);
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}});
            nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}}, 5001);
            roda(2);
            if (pago)
                paga();
            liga(9035, false);
            novaRegra(9037, porItem2);
            novaRegra(9038, porNota2);
            liga(9037, true);
            liga(9038, true);
            roda(3);
            // Open, each new rule credits February now and takes back its own.
            EXPECT_NEAR(commissions::addCents(devolvido(9037), devolvido(9038)), pago ? -20 : -40, 1e-9);
        }
    }
    {
        // Rule 9035 credits 2 units (20.00) in February, paid; 9037 replaces
        // it in March and takes back 10.00 of a unit returned (paid); in
        // April 9035 is linked back beside 9037 and the other unit returns:
        // 9035 takes back what is left of its record, 10.00, and 9037
        // nothing (before: 9035 -20.00, 9037 +10.00).
        SCOPED_TRACE("ligada de volta");
        recomeca();
        regra(porItem2);
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0}});
        nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 1, 500, 0, 0, 200, 0, 0, 0, 0}}, 5001);
        nota(7, 53, "P73", int(EncodeDate(2026, 4, 5)), 5003, 0, {{1001, 1, 500, 0, 0, 200, 0, 0, 0, 0}}, 5001);
        roda(2);
        paga();
        liga(9035, false);
        novaRegra(9037, porItem3);
        liga(9037, true);
        roda(3);
        EXPECT_NEAR(devolvido(9037), -10, 1e-9);
        paga();
        liga(9035, true);
        roda(4);
        EXPECT_NEAR(devolvido(9035), -10, 1e-9);
        EXPECT_NEAR(devolvido(9037), 0, 1e-9);
    }
}

TEST_F(CalculoPecasPago, AMonthsBandIsFoundFromItsOwnSalesAndAReturnedUnitCountsOnce)
{
    // Quantity bands paid once on the month's total: 1 to 5 units 100.00, 6
    // to 999 300.00. February sells 6 units (300.00). March sells 6 or 7 new
    // units and February's 6 come back: March's own sales earn 300.00 and
    // the return takes back February's 300.00, 0.00 in all; the returned
    // units do not also lower March's quantity (before: -300.00 for 6 new,
    // +100.00 for 7).
    const Colunas faixas = {col("TIPO_FAIXA", "'Q'"), col("TRATAR_TIPO_CALCULO_QTD", "'S'"),
                            col("FAIXA1_INI", "1"),   col("FAIXA1_FIM", "5"),
                            col("PER_FAIXA1", "0"),   col("VAL_FAIXA1", "100"),
                            col("FAIXA2_INI", "6"),   col("FAIXA2_FIM", "999"),
                            col("PER_FAIXA2", "0"),   col("VAL_FAIXA2", "300")};
    for (const double novas : {6.0, 7.0})
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::to_string(int(novas)) + (pago ? " novas, pago" : " novas, não pago"));
            limpa();
            regra(faixas);
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {{1001, 6, 600, 0, 0, 240, 0, 0, 0, 0}});
            nota(7, 53, "P71", dia(15), 5003, 71, {{1001, novas, 100 * novas, 0, 0, 40 * novas, 0, 0, 0, 0}});
            nota(7, 52, "P73", dia(5), 5002, 0, {{1001, 6, 600, 0, 0, 240, 0, 0, 0, 0}}, 5001);
            roda(2);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), 300, 1e-9);
            if (pago)
                paga();
            roda(3);
            EXPECT_NEAR(devolvido(), -300, 1e-9);
            EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), 0, 1e-9);
            // March paid, April takes back a unit of March's sale: its share
            // of the 300.00 March's own sales earned, not of March's total.
            if (!pago)
                continue;
            paga();
            nota(7, 54, "P73", int(EncodeDate(2026, 4, 5)), 5004, 0, {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}, 5003);
            roda(4);
            EXPECT_NEAR(devolvido(), novas == 6 ? -50 : -42.86, 1e-9);
        }
}
