// The parts calculator over a small parts counter of company 7 (March 2026):
// two invoices of 900001 and 900002, an internal sale, a return of a February
// sale, a sale during a vacation, a coupon invoice, a returned sale with
// service lines, and an invoice of dealership 7/8 with the same operation
// number as one of 7/7; every value worked out by hand.
//
// The documents, at invoice level (gross = items + freight - discount):
//   N1 7/7 op 5101, 900001: L1 part 1001 (group FILTROS, category ORIGINAL, in
//      promotion) qty 2, 600, discount 30, cost 300; L2 part 1002 (FREIOS,
//      PARALELA) qty 1, 400, freight 20, discount 20, cost 250. Gross 970,
//      discount 50, cost 550, freight 20, qty 3, ICMS 100, PIS 10, COFINS 40,
//      IPI 15.
//   N2 7/7 op 5102 (internal sale), 900002: part 1002 qty 4, 300, cost 120,
//      ICMS 20, PIS 2, COFINS 8.
//   R1 return in March of a February sale of 900002: part 1002 qty 1, 105,
//      discount 5, cost 60, ICMS 12, PIS 1, COFINS 4. Gross 100.
//   N6 7/8 op 5101, 900001: part 1001 qty 1, 300, cost 100.
#include "tests/client/commissions/CalculoPecasFixture.h"

using namespace pecasteste;

namespace {

class CalculoPecasRun : public CalculoPecasBase {
protected:
    void SetUp() override
    {
        CalculoPecasBase::SetUp();
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DTA_INICIO, DTA_FIM, "
                           "DEPARTAMENTOS_VALIDADE) VALUES (7, 7, 1, %1, %2, '3')")
                .arg(dia(1))
                .arg(dia(31))));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "INSERT INTO PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE) VALUES (7, 7, 1, 1001)")));

        nota(7, 101, "P71", dia(5), 5101, 71, {{1001, 2, 600, 0, 30, 300, 60, 6, 24, 10},
                                               {1002, 1, 400, 20, 20, 250, 40, 4, 16, 5}});
        nota(7, 102, "P72", dia(6), 5102, 72, {{1002, 4, 300, 0, 0, 120, 20, 2, 8, 0}});
        // 900001 is on vacation from the 10th to the 12th.
        nota(7, 103, "P71", dia(11), 5103, 71, {{1002, 1, 999, 0, 0, 500, 0, 0, 0, 0}});
        nota(7, 104, "P71", dia(7), 5104, 72, {{1002, 1, 777, 0, 0, 300, 0, 0, 0, 0}}, 0, "S");  // coupon
        nota(7, 90, "P71", int(EncodeDate(2026, 2, 10)), 4901, 72, {{1002, 1, 105, 0, 5, 60, 12, 1, 4, 0}});
        nota(7, 201, "P73", dia(20), 5201, 0, {{1002, 1, 105, 0, 5, 60, 12, 1, 4, 0}}, 4901);
        // A returned sale with service lines is not a parts return.
        nota(7, 91, "P71", int(EncodeDate(2026, 2, 11)), 4902, 71, {{1001, 1, 50, 0, 0, 20, 0, 0, 0, 0}});
        nota(7, 202, "P73", dia(21), 5202, 0, {{1001, 1, 50, 0, 0, 20, 0, 0, 0, 0}}, 4902);
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
            "CONTADOR, ORDEM, SERVICO, VAL_SERVICO) VALUES (7, 7, 91, 'U', 'P71', 1, 1, 'S1', 80)")));
        // Dealership 7/8 numbers its operations on its own: 5101 again.
        nota(8, 301, "P71", dia(9), 5101, 81, {{1001, 1, 300, 0, 0, 100, 0, 0, 0, 0}});

        // Payment conditions: 7.1 cash, 7.2 term. Operation 5102 is dated at
        // 00:00 of the first day and 7/8's 5101 in the last half-minute of the
        // last day: both in the period.
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO FAT_OPERACAO (EMPRESA, REVENDA, OPERACAO, DTA_OPERACAO) "
                                                      "VALUES (7, 7, 5101, %1), (7, 7, 5102, %2), (7, 8, 5101, %3)")
                                           .arg(dia(5) + 0.5, 0, 'f', 6)
                                           .arg(dia(1))
                                           .arg(dia(31) + (86400 - 30) / 86400.0, 0, 'f', 10)));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
            "INSERT INTO FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO) VALUES (7, 7, 5101, 1), "
            "(7, 7, 5102, 1), (7, 8, 5101, 2)")));
    }
};

}  // namespace

TEST_F(CalculoPecasRun, FixedPercentageTaxesProfitAndReturnsOverTotals)
{
    // Sale taxes PIS, ICMS and OUTROS at 1.5 %; COFINS and IPI as cost.
    // N1: taxes 10 + 100 + 14.55 = 124.55, net 845.45, cost 550 + 55,
    //     profit 970 - (20 + 605) = 345, commission 2 % = 16.909 -> 16.91.
    // N2: taxes 2 + 20 + 4.50 = 26.50, net 273.50, profit 300 - 128 = 172.
    // R1: the same lists over its own taxes: 1 + 12 + 1.50 = 14.50, net
    //     -85.50, cost 60 + 4, profit -(100 - 64) = -36, commission -1.71.
    struct Caso {
        const char* ignorar;
        const char* aplicar;
        double vendas2, lucro2, qtde2, comissao1, comissao2, perLucro2;
    } casos[] = {
        // 2 % of 845.45 and of 273.50 - 85.50 = 188; profit % 136 / 188 =
        // 72.3404...
        {"N", "V", 188, 136, 3, 16.91, 3.76, 72.34},
        // The internal sale left out: the return alone, 2 % of -85.50 =
        // -1.71; profit % -36 / -85.50 = 42.1052...
        {"S", "V", -85.5, -36, -1, 16.91, -1.71, 42.11},
        // On the profit: 2 % of 345 and of 136.
        {"N", "L", 188, 136, 3, 6.90, 2.72, 72.34},
    };
    for (const Caso& c : casos) {
        regra({col("TIPO_CALCULO", "'T'"), col("PER_COMISSAO", "2"), col("IMPOSTOS_PECAS", "'10101'"),
               col("IMPOSTOS_PECAS_RENTABILIDADE", "'01010'"), col("PER_IMPOSTO_OUTROS", "1.5"),
               col("IGNORAR_VENDAS_INTERNAS", QStringLiteral("'%1'").arg(QString::fromLatin1(c.ignorar))),
               col("APLICAR_SOBRE", QStringLiteral("'%1'").arg(QString::fromLatin1(c.aplicar)))});
        calcula();
        const std::string caso = std::string(c.ignorar) + c.aplicar;
        confere(c.comissao1, c.comissao2, caso);
        // The vacation sale, the coupon, the February sale and the return of
        // a sale with service lines count nowhere.
        EXPECT_NEAR(total(900001, "TOTAL_VENDAS"), 845.45, 1e-9) << caso;
        EXPECT_NEAR(total(900001, "TOTAL_LUCRO"), 345, 1e-9) << caso;
        EXPECT_EQ(total(900001, "TOTAL_QTDE"), 3) << caso;
        EXPECT_EQ(total(900001, "TOTAL_DESCONTOS"), 50) << caso;
        EXPECT_EQ(total(900001, "PER_LUCRO"), 40.81) << caso;  // 345 / 845.45 = 40.8067 %
        EXPECT_NEAR(total(900001, "PER_DESCONTOS"), 50 / 845.45 * 100, 1e-9) << caso;  // over the sales, not rounded
        EXPECT_EQ(total(900001, "PER_COMISSAO"), 2) << caso;
        EXPECT_NEAR(total(900002, "TOTAL_VENDAS"), c.vendas2, 1e-9) << caso;
        EXPECT_NEAR(total(900002, "TOTAL_LUCRO"), c.lucro2, 1e-9) << caso;
        EXPECT_EQ(total(900002, "TOTAL_QTDE"), c.qtde2) << caso;
        EXPECT_EQ(total(900002, "TOTAL_DESCONTOS"), 5) << caso;  // the return's discount, not negated
        EXPECT_EQ(total(900002, "PER_LUCRO"), c.perLucro2) << caso;
        EXPECT_NEAR(total(900002, "PER_DESCONTOS"), 5 / c.vendas2 * 100, 1e-9) << caso;
        EXPECT_EQ(linha(900002, "TIPO_REGRA").toString(), QStringLiteral("P"));
    }

    // Detail rows of the last case.
    TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001"));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("VP"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_TIPO_VENDA")).AsString(), QStringLiteral("VENDAS PEÇAS"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("101-U"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("CLIENTE PECAS"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("FATOPERACAO")).AsInteger(), 5101);
    EXPECT_NEAR(campo("VAL_VENDA"), 845.45, 1e-9);
    EXPECT_NEAR(campo("VAL_IMPOSTOS"), 124.55, 1e-9);
    EXPECT_EQ(campo("VAL_LUCRO"), 345);
    EXPECT_EQ(campo("VAL_CUSTO"), 550);
    EXPECT_NEAR(campo("VAL_BRUTO"), 895.45, 1e-9);
    EXPECT_EQ(campo("QUANTIDADE"), 3);
    EXPECT_EQ(campo("VAL_COMISSAO"), 6.90);
    EXPECT_EQ(campo("PER_COMISSAO"), 2);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("ITEM_ESTOQUE")).IsNull());

    detalhe(QStringLiteral("VENDEDOR = 900002 and TIPO_VENDA = 'DP'"));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_TIPO_VENDA")).AsString(), QStringLiteral("DEVOLUÇÃO PEÇAS"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("201-U"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), 900002);
    EXPECT_EQ(campo("VAL_VENDA"), -85.5);
    EXPECT_EQ(campo("QUANTIDADE"), -1);
    EXPECT_EQ(campo("VAL_DESCONTOS"), 5);
    EXPECT_EQ(campo("VAL_BRUTO"), -80.5);
    EXPECT_EQ(campo("VAL_IMPOSTOS"), -14.5);
    EXPECT_EQ(campo("VAL_CUSTO"), -60);
    EXPECT_EQ(campo("VAL_LUCRO"), -36);
    EXPECT_EQ(campo("VAL_COMISSAO"), -0.72);  // 2 % of the return's profit 36, negated
    EXPECT_EQ(campo("PER_COMISSAO"), 2);
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, PercentagesRoundTheirExactHalfCentsToEven)
{
    struct Caso {
        const char* outros;  // PER_IMPOSTO_OUTROS, OUTROS checked when not NULL
        const char* fixo;
        double impostos1, comissao1, comissao2;
    } casos[] = {
        // OUTROS at 0.08 %: N1 970 x 0.08 % = 0.776 -> 0.78, net 969.22,
        // 4.5 % = 43.6149 -> 43.61 (the unrounded tax left 969.224 and
        // 43.62). N2 300 -> 0.24, net 299.76; R1 100 -> 0.08, net -99.92:
        // 900002's total 199.84, 4.5 % = 8.9928 -> 8.99.
        {"0.08", "4.5", 0.78, 43.61, 8.99},
        // No taxes, 0.45 %: N1 970 -> 4.365 -> 4.36; 900002 200 -> 0.90.
        {"NULL", "0.45", 0, 4.36, 0.90},
    };
    for (const Caso& c : casos) {
        const bool outros = std::string(c.outros) != "NULL";
        regra({col("PER_COMISSAO", QString::fromLatin1(c.fixo)), col("PER_IMPOSTO_OUTROS", QString::fromLatin1(c.outros)),
               col("IMPOSTOS_PECAS", outros ? QStringLiteral("'00001'") : QStringLiteral("'00000'"))});
        calcula();
        confere(c.comissao1, c.comissao2, c.fixo);
        // The document's own commission goes the same way.
        TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001"));
        ASSERT_EQ(d.RecordCount(), 1) << c.fixo;
        EXPECT_EQ(campo("VAL_IMPOSTOS"), c.impostos1) << c.fixo;
        EXPECT_EQ(campo("VAL_COMISSAO"), c.comissao1) << c.fixo;
        d.SetFiltered(false);
    }
}

TEST_F(CalculoPecasRun, ItemLevelSumsItemCommissionsWithPromotionChoices)
{
    // Bands on the gross value: up to 300 2 %, above it 10 per unit.
    // L1 570 x2 -> 20; L2 400 x1 -> 10; N2 300 (the boundary, lower band)
    // -> 6.00; the return 100 -> -2.00.
    struct Caso {
        const char* tipoVenda;
        double comissao1, comissao2;
        int linhas1;
    } casos[] = {
        {"T", 30, 4, 2},
        {"P", 20, 0, 1},  // only the part in promotion; R1 returns a part outside it
        {"N", 10, 4, 1},
    };
    for (const Caso& c : casos) {
        regra({col("TIPO_CALCULO", "'I'"), col("TIPO_VENDA", QStringLiteral("'%1'").arg(QString::fromLatin1(c.tipoVenda))),
               col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "2"),
               col("FAIXA2_INI", "300"), col("FAIXA2_FIM", "1000"), col("VAL_FAIXA2", "10")});
        calcula();
        confere(c.comissao1, c.comissao2, c.tipoVenda);
        EXPECT_EQ(detalhe(QStringLiteral("VENDEDOR = 900001")).RecordCount(), c.linhas1) << c.tipoVenda;
    }
    TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("ITEM_ESTOQUE")).AsString(), QStringLiteral("A-1002"));
    EXPECT_EQ(campo("VAL_COMISSAO"), 10);
    EXPECT_EQ(campo("QUANTIDADE"), 1);
    detalhe(QStringLiteral("VENDEDOR = 900002 and TIPO_VENDA = 'DP'"));
    EXPECT_TRUE(d.FieldByName(QStringLiteral("ITEM_ESTOQUE")).IsNull());
    d.SetFiltered(false);
    EXPECT_TRUE(colunas.colunas.value(QStringLiteral("vwAnaliticoPecas.ITEM_ESTOQUE")));
    EXPECT_EQ(motor->ctx.po.sPvTipoCalculoPecas, QStringLiteral("I"));
}

TEST_F(CalculoPecasRun, TeamIncidenceSharesValuesButNoCommission)
{
    struct Caso {
        const char* equipe;
        double vendas, lucro;
        int linhas;
    } casos[] = {
        // Every document: 570 + 400 + 300 - 100; profits 270 + 130 + 180 - 40.
        {"NULL", 1170, 540, 4},
        // The team's documents only: N2 and the return.
        {"'900002'", 200, 140, 2},
    };
    for (const Caso& c : casos) {
        regra({col("TIPO_CALCULO", "'I'"), col("INCIDENCIA", "'D'"), col("EQUIPE_VENDEDORES", QString::fromLatin1(c.equipe)),
               col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "2"),
               col("FAIXA2_INI", "300"), col("FAIXA2_FIM", "1000"), col("VAL_FAIXA2", "10")});
        calcula();
        confere(0, 0, c.equipe);
        for (int v : {900001, 900002}) {
            EXPECT_EQ(total(v, "TOTAL_VENDAS"), c.vendas) << c.equipe << v;
            EXPECT_EQ(total(v, "TOTAL_LUCRO"), c.lucro) << c.equipe << v;
            EXPECT_EQ(total(v, "TOTAL_QTDE"), 0) << c.equipe << v;
            TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = %1").arg(v));
            EXPECT_EQ(d.RecordCount(), c.linhas) << c.equipe << v;
            for (; !d.Eof(); d.Next())
                EXPECT_TRUE(d.FieldByName(QStringLiteral("ITEM_ESTOQUE")).IsNull());
            d.SetFiltered(false);
        }
    }
    // The document rows keep the documents' own commissions: 6.00 and -2.00.
    TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001"));
    double soma = 0;
    for (; !d.Eof(); d.Next())
        soma += campo("VAL_COMISSAO");
    EXPECT_EQ(soma, 4);
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, DocumentBandsByEachMeasure)
{
    // PIS off the sale: N1 net 960, measures D 50, E 50 / 1020 = 4.90,
    // L 970 - 570 = 400, P 41.24, Q 3, V 970 (gross). N2: D 0, E 0, L 180,
    // P 60, Q 4, V 300. R1 (net 99): D 5, E 5 / 105 = 4.76, L 40, P 40, Q 1,
    // V 100.
    // Band 1 ends at 0.01 (so the documents consult the bands and totals
    // keep their sum); band 2 holds one document's measure at 2 %.
    struct Caso {
        const char* tipo;
        double ini, fim, comissao1, comissao2;
    } casos[] = {
        {"D", 45, 55, 19.20, 0},   {"E", 4.8, 5, 19.20, 0},  {"L", 390, 410, 19.20, 0},
        {"P", 41, 41.5, 19.20, 0}, {"Q", 0.5, 1.5, 0, -1.98},  // the return: 2 % of its net 99
        {"V", 965, 975, 19.20, 0},
    };
    for (const Caso& c : casos) {
        regra({col("IMPOSTOS_PECAS", "'10000'"), col("TIPO_FAIXA", QStringLiteral("'%1'").arg(QString::fromLatin1(c.tipo))),
               col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "0.01"), col("FAIXA2_INI", QString::number(c.ini)),
               col("FAIXA2_FIM", QString::number(c.fim)), col("PER_FAIXA2", "2")});
        calcula();
        confere(c.comissao1, c.comissao2, c.tipo);
    }
}

TEST_F(CalculoPecasRun, TotalBandsByEachMeasure)
{
    // Totals (PIS off): 900001 sales 960, discounts 50, profit 400, qty 3,
    // discount % 5.21, profit % 41.67; 900002 sales 298 - 99 = 199,
    // discounts 5, profit 180 - 40 = 140, qty 3, discount % 2.51, profit %
    // 70.35. One band at 1 % holding 900002's total and none of its
    // documents' measures: 1.99 over the total, replacing the documents' sum.
    struct Caso {
        const char* tipo;
        double ini, fim, comissao1, comissao2;
    } casos[] = {
        {"D", 4, 6, 0, 1.99},      // R1's own discount 5 is in the band too: -0.99 replaced
        {"E", 2, 3, 0, 1.99},      {"L", 135, 145, 0, 1.99}, {"P", 70, 71, 0, 1.99},
        {"Q", 2, 3, 9.60, 1.99},   // N1's quantity 3 also: 1 % of 960 at both levels
        {"V", 190, 200, 0, 1.99},  {"X", 0.01, 1e6, 0, 0},  // no such measure: no band anywhere
    };
    for (const Caso& c : casos) {
        regra({col("IMPOSTOS_PECAS", "'10000'"), col("TIPO_FAIXA", QStringLiteral("'%1'").arg(QString::fromLatin1(c.tipo))),
               col("FAIXA1_INI", QString::number(c.ini)), col("FAIXA1_FIM", QString::number(c.fim)),
               col("PER_FAIXA1", "1")});
        calcula();
        confere(c.comissao1, c.comissao2, c.tipo);
        EXPECT_EQ(total(900002, "PER_COMISSAO"), c.comissao2 ? 1 : 0) << c.tipo;
    }
}

TEST_F(CalculoPecasRun, QuantityBandPaidPerUnitOrOnce)
{
    // Up to 3 units 10 each, 4 to 50 units 5 each. Documents: N1 3 x 10 = 30,
    // N2 4 x 5 = 20, R1 1 x 10 = -10. Totals: 3 units each.
    struct Caso {
        const char* tratar;
        double ini, comissao1, comissao2, documentoN1;
    } casos[] = {
        {"N", 1, 30, 30, 30},  // 3 x 10 over the totals
        // The band's value once, of the month's own sales; sales documents
        // carry 0. 900002's own 4 units earn 5.00, and R1 takes back its
        // February sale's share of February's band (1 unit, 10.00): -5.00.
        // R1's unit does not also lower March's quantity.
        {"S", 1, 10, -5, 0},
        {"N", 0, 30, 10, 30},  // no band over the totals: the documents' sum
        {"S", 0, 0, 0, 0},     // ... and a return takes back its sale's 0
    };
    for (const Caso& c : casos) {
        regra({col("TIPO_FAIXA", "'Q'"), col("TRATAR_TIPO_CALCULO_QTD", QStringLiteral("'%1'").arg(QString::fromLatin1(c.tratar))),
               col("FAIXA1_INI", QString::number(c.ini)), col("FAIXA1_FIM", "3"), col("VAL_FAIXA1", "10"),
               col("FAIXA2_INI", "4"), col("FAIXA2_FIM", "50"), col("VAL_FAIXA2", "5")});
        calcula();
        const std::string caso = std::string(c.tratar) + std::to_string(int(c.ini));
        confere(c.comissao1, c.comissao2, caso);
        detalhe(QStringLiteral("VENDEDOR = 900001"));
        EXPECT_EQ(campo("VAL_COMISSAO"), c.documentoN1) << caso;
        EXPECT_EQ(campo("PER_COMISSAO"), 0) << caso;
        motor->cdsAnaliticoPecas.SetFiltered(false);
    }
}

TEST_F(CalculoPecasRun, CashAndTermPercentagesByTheDocumentsOwnDealership)
{
    // Band 1 % plain, 3 % cash, 2 % term. N1 (7/7 op 5101, cash) 3 % of 970 =
    // 29.10; N6 (7/8 op 5101 of 31/03 23:59:30, term) 2 % of 300 = 6.00, not
    // the cash percentage of 7/7's operation 5101; N2 (op 5102 of 01/03
    // 00:00, cash) 3 % of 300 = 9.00, invoiced here on 31/03 at 18:00; R1
    // (no condition) -1.00.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1 WHERE EMPRESA = 7 "
                                                  "AND REVENDA = 7 AND NUMERO_NOTA_FISCAL = 102")
                                       .arg(dia(31) + 0.75, 0, 'f', 10)));
    struct Caso {
        double ini, comissao1, comissao2;
    } casos[] = {
        {0, 35.10, 8},    // the documents' sum
        {1, 12.70, 2},    // over the totals the band's plain 1 %: of 1270 and 200
    };
    for (const Caso& c : casos) {
        motor->setRecording(true);
        motor->clearRecordedStatements();
        regra({col("EMPRESA_REVENDA", "'7.7,7.8'"), col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", QString::number(c.ini)),
               col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "1"), col("PER_FAIXA1_AVISTA", "3"),
               col("PER_FAIXA1_APRAZO", "2"), col("CONDICAO_AVISTA", "'7.1'"), col("CONDICAO_APRAZO", "'7.2'")});
        calcula();
        confere(c.comissao1, c.comissao2, std::to_string(c.ini));
        // Each list read once for the rule: the period's operations for the
        // sales, the returned sales' operations for the returns.
        EXPECT_EQ(motor->recordedStatements().filter(QStringLiteral("FAT_OPERACAO_CONDICAO")).size(), 4);
        motor->setRecording(false);
    }
    TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001 and REVENDA_FATOPERACAO = 8"));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(campo("PER_COMISSAO"), 2);
    EXPECT_EQ(campo("VAL_COMISSAO"), 6);
    detalhe(QStringLiteral("VENDEDOR = 900001 and REVENDA_FATOPERACAO = 7"));
    EXPECT_EQ(campo("PER_COMISSAO"), 3);
    // N2's operation, of the first day's 00:00, is a cash one.
    detalhe(QStringLiteral("VENDEDOR = 900002 and TIPO_VENDA = 'VP'"));
    EXPECT_EQ(campo("PER_COMISSAO"), 3);
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, DiscountPercentageOfNothingAndFractionalQuantities)
{
    // N7: nothing sold nor discounted, 2.5 units; N8: 100, 3.5 units.
    nota(7, 105, "P71", dia(13), 5105, 72, {{1002, 2.5, 0, 0, 0, 0, 0, 0, 0, 0}});
    nota(7, 106, "P71", dia(14), 5106, 72, {{1002, 3.5, 100, 0, 0, 50, 0, 0, 0, 0}});
    // Discount % up to 10 pays 7 per unit: N1 (4.90 %) 3 x 7 = 21; N2 4 x 7;
    // N7 (0 %) 2.5 x 7 = 17.50; N8 3.5 x 7 = 24.50; R1 (4.76 %) -7.
    regra({col("TIPO_FAIXA", "'E'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "10"), col("VAL_FAIXA1", "7")});
    calcula();
    confere(21, 63, "E");
    // 4 + 2 (2.5 to even) + 4 (3.5 to even) - 1.
    EXPECT_EQ(total(900002, "TOTAL_QTDE"), 9);
    TClientDataSet& d = detalhe(QStringLiteral("NOTA = '105-U'"));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(campo("PERC_DESC"), 0);
    EXPECT_EQ(campo("VAL_COMISSAO"), 17.5);
    EXPECT_EQ(campo("VAL_LUCRO"), 0);
    detalhe(QStringLiteral("NOTA = '101-U'"));
    EXPECT_EQ(campo("PERC_DESC"), 4.90);
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, GroupsAndCategoriesFilterAndSplitTheInvoices)
{
    struct Caso {
        const char* grupo;
        const char* categoria;
        double comissao1;
        double comissao2;  // < 0 and -99: no rule row
        int linhas1;
    } casos[] = {
        // One source row per invoice and group: N1 570 and 400, 1 % each.
        {"'''ZT7.1'',''ZT7.2'''", "NULL", 9.70, 2, 2},
        {"'''ZT7.1'''", "NULL", 5.70, -99, 1},
        {"NULL", "'7.2'", 4, 2, 1},
    };
    for (const Caso& c : casos) {
        regra({col("PER_COMISSAO", "1"), col("GRUPO", QString::fromLatin1(c.grupo)),
               col("CATEGORIA", QString::fromLatin1(c.categoria))});
        calcula();
        EXPECT_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao1) << c.grupo << c.categoria;
        if (c.comissao2 == -99)
            EXPECT_EQ(linha(900002, "TOTAL_COMISSAO"), QVariant(QStringLiteral("<sem linha>")));
        else
            EXPECT_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao2) << c.grupo << c.categoria;
        EXPECT_EQ(detalhe(QStringLiteral("VENDEDOR = 900001")).RecordCount(), c.linhas1) << c.grupo << c.categoria;
        motor->cdsAnaliticoPecas.SetFiltered(false);
        EXPECT_EQ(colunas.colunas.value(QStringLiteral("vwAnaliticoPecas.DES_GRUPO")), std::string(c.grupo) != "NULL");
        EXPECT_EQ(colunas.colunas.value(QStringLiteral("vwAnaliticoPecas.DES_CATEGORIA")),
                  std::string(c.categoria) != "NULL");
    }
    TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_CATEGORIA")).AsString(), QStringLiteral("PARALELA"));
    EXPECT_EQ(campo("VAL_VENDA"), 400);
    d.SetFiltered(false);

    regra({col("PER_COMISSAO", "1"), col("GRUPO", "'''ZT7.1'',''ZT7.2'''")});
    calcula();
    detalhe(QStringLiteral("VENDEDOR = 900001 and DES_GRUPO = 'FREIOS'"));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(campo("VAL_VENDA"), 400);
    EXPECT_EQ(campo("VAL_COMISSAO"), 4);
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, SharedInvoiceCountsOncePerTeamMember)
{
    // N9 (15th) names both salespeople: part 1001, 1,234.57. A February sale
    // of both (part 1002, 200.01) is returned on the 22nd. No taxes, 1 %.
    nota(7, 107, "P71", dia(15), 5107, 71, {{1001, 1, 1234.57, 0, 0, 600, 0, 0, 0, 0}});
    nota(7, 93, "P71", int(EncodeDate(2026, 2, 12)), 4903, 72, {{1002, 1, 200.01, 0, 0, 80, 0, 0, 0, 0}});
    nota(7, 203, "P73", dia(22), 5203, 0, {{1002, 1, 200.01, 0, 0, 80, 0, 0, 0, 0}}, 4903);
    for (int numero : {107, 93})
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, 7, %1, 'U', 'P71', 1, %2, 'N')")
                .arg(numero)
                .arg(numero == 107 ? 72 : 71)));
    struct Caso {
        const char* incidencia;
        const char* calculo;
        double vendas1, vendas2, comissao1, comissao2;
        int linhas1, linhas2;
    } casos[] = {
        // Each salesperson of an invoice gets it in full. 900001: N1 970 +
        // N9 1,234.57 - 200.01 = 2,004.56, 1 % = 20.0456; 900002: N2 300 - R1
        // 100 + 1,234.57 - 200.01 = 1,234.56, 1 % = 12.3456.
        {"I", "T", 2004.56, 1234.56, 20.05, 12.35, 3, 4},
        // The team gets every document once: 970 + 300 - 100 + 1,234.57 -
        // 200.01 = 2,204.56, 1 % = 22.0456; rows N1, N2, R1, N9 and the return.
        {"D", "T", 2204.56, 2204.56, 22.05, 22.05, 5, 5},
        // By item: N1's two items make one row more; no commission under "D".
        {"D", "I", 2204.56, 2204.56, 0, 0, 6, 6},
    };
    for (const Caso& c : casos) {
        const std::string caso = std::string(c.incidencia) + c.calculo;
        regra({col("INCIDENCIA", QStringLiteral("'%1'").arg(QString::fromLatin1(c.incidencia))),
               col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(c.calculo))),
               col("PER_COMISSAO", "1")});
        calcula();
        confere(c.comissao1, c.comissao2, caso);
        EXPECT_NEAR(total(900001, "TOTAL_VENDAS"), c.vendas1, 1e-9) << caso;
        EXPECT_NEAR(total(900002, "TOTAL_VENDAS"), c.vendas2, 1e-9) << caso;
        EXPECT_EQ(detalhe(QStringLiteral("VENDEDOR = 900001")).RecordCount(), c.linhas1) << caso;
        EXPECT_EQ(detalhe(QStringLiteral("VENDEDOR = 900002")).RecordCount(), c.linhas2) << caso;
        // One row of the shared sale and one of its return for each member.
        for (int v : {900001, 900002})
            for (const char* nota : {"107-U", "203-U"})
                EXPECT_EQ(detalhe(QStringLiteral("VENDEDOR = %1 and NOTA = '%2'").arg(v).arg(QString::fromLatin1(nota)))
                              .RecordCount(),
                          1)
                    << caso << " " << v << " " << nota;
        motor->cdsAnaliticoPecas.SetFiltered(false);
    }
}

TEST_F(CalculoPecasRun, ReturnWhoseDiscountEqualsItsValueLowersTheCommission)
{
    // 900003's only document: the return on the 23rd of a February sale of
    // part 1001, 200.02 less a discount of 100.01 (value 100.01, discount
    // 100.01, cost 90). Its rule row: sales -100.01, discounts +100.01 (the
    // discount percentage over their sum has nothing to divide by), profit
    // -(100.01 - 90) = -10.01. 2.5 % of 100.01 = 2.50025: -2.50 over the
    // total and per document alike.
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '900001,900002,900003' WHERE COD_COMISSAO = 935")));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 73, 900003, 'N')")));
    nota(7, 94, "P71", int(EncodeDate(2026, 2, 13)), 4904, 73, {{1001, 1, 200.02, 0, 100.01, 90, 0, 0, 0, 0}});
    nota(7, 204, "P73", dia(23), 5204, 0, {{1001, 1, 200.02, 0, 100.01, 90, 0, 0, 0, 0}}, 4904);
    for (const char* calculo : {"T", "I"}) {
        regra({col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(calculo))),
               col("PER_COMISSAO", "2.5")});
        calcula();
        EXPECT_NEAR(total(900003, "TOTAL_VENDAS"), -100.01, 1e-9) << calculo;
        EXPECT_NEAR(total(900003, "TOTAL_DESCONTOS"), 100.01, 1e-9) << calculo;
        EXPECT_NEAR(total(900003, "TOTAL_LUCRO"), -10.01, 1e-9) << calculo;
        EXPECT_EQ(total(900003, "TOTAL_QTDE"), -1) << calculo;
        // Over the sales alone at the end of the rule: 100.01 / -100.01.
        EXPECT_NEAR(total(900003, "PER_DESCONTOS"), -100, 1e-9) << calculo;
        EXPECT_EQ(total(900003, "TOTAL_COMISSAO"), -2.50) << calculo;
        EXPECT_EQ(resumo(900003, "TOTAL_PECAS"), -2.50) << calculo;
        EXPECT_EQ(resumo(900003, "TOTAL_COMISSAO"), -2.50) << calculo;
        EXPECT_EQ(resumo(900003, "TOTAL_SALARIO"), -2.50) << calculo;
        // The others as ever: 2.5 % of 970 = 24.25; of 300 - 100 = 5.00.
        confere(24.25, 5, calculo);
    }
}

TEST_F(CalculoPecasRun, DocumentUnitsTakeTheSignOfTheirKind)
{
    // N10 (16th, 900001): 3 units given away (value 0) carrying ICMS 1.23, so
    // its net value is -1.23. R3 (24th): the return of a February sale of
    // 900002 of 2 units of 40.00 wholly discounted: value 0, discount 80.00.
    // ICMS off the sale value.
    nota(7, 108, "P71", dia(16), 5108, 71, {{1001, 3, 0, 0, 0, 0, 1.23, 0, 0, 0}});
    nota(7, 95, "P71", int(EncodeDate(2026, 2, 14)), 4905, 72, {{1002, 2, 80, 0, 80, 30, 0, 0, 0, 0}});
    nota(7, 205, "P73", dia(24), 5205, 0, {{1002, 2, 80, 0, 80, 30, 0, 0, 0, 0}}, 4905);
    regra({col("IMPOSTOS_PECAS", "'00100'"), col("PER_COMISSAO", "1")});
    calcula();
    struct Caso {
        const char* nota;
        double venda, quantidade;
    } casos[] = {
        {"108-U", -1.23, 3},
        {"205-U", 0, -2},
    };
    for (const Caso& c : casos) {
        TClientDataSet& d = detalhe(QStringLiteral("NOTA = '%1'").arg(QString::fromLatin1(c.nota)));
        ASSERT_EQ(d.RecordCount(), 1) << c.nota;
        EXPECT_NEAR(campo("VAL_VENDA"), c.venda, 1e-9) << c.nota;
        EXPECT_EQ(campo("QUANTIDADE"), c.quantidade) << c.nota;
    }
    motor->cdsAnaliticoPecas.SetFiltered(false);
    // The rule rows agree: 900001 N1 3 + N10 3 units; 900002 N2 4 - R1 1 -
    // R3 2.
    EXPECT_EQ(total(900001, "TOTAL_QTDE"), 6);
    EXPECT_EQ(total(900002, "TOTAL_QTDE"), 1);
}

// A vacation's days are whole days: a sale on its last day is left out
// whatever its time, the next day's first minute counts.
TEST_F(CalculoPecasRun, SaleOnAPromotionsLastDayIsInItWhateverItsTime)
{
    // The promotion of part 1001 now ends on the 5th, and N1 is invoiced that
    // day at 15:36. Items in promotion only, bands on the gross value: L1
    // (570.00 for 2 units, above 300) earns 10 per unit = 20.00; L2 (not in
    // promotion) and 900002's lines earn nothing. Were the last day to end at
    // 00:00, L1 would be out and 900001 would earn 0.00.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE PEC_PROMOCAO SET DTA_FIM = %1").arg(dia(5))));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1 "
                                                  "WHERE REVENDA = 7 AND NUMERO_NOTA_FISCAL = 101")
                                       .arg(dia(5) + 0.65, 0, 'f', 6)));
    regra({col("TIPO_CALCULO", "'I'"), col("TIPO_VENDA", "'P'"), col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"),
           col("FAIXA1_FIM", "300"), col("PER_FAIXA1", "2"), col("FAIXA2_INI", "300"), col("FAIXA2_FIM", "1000"),
           col("VAL_FAIXA2", "10")});
    calcula();
    confere(20, 0, "ultimo dia da promocao");
}

TEST_F(CalculoPecasRun, SaleOnAVacationsLastDayIsLeftOutWhateverItsTime)
{
    // 900001 is on vacation from the 10th to the 12th of March. N12 (12/03 at
    // 15:36, 500.00) is left out; N13 (13/03 at 00:00, 100.00) counts.
    nota(7, 105, "P71", dia(12), 5105, 71, {{1002, 1, 500, 0, 0, 200, 0, 0, 0, 0}});
    nota(7, 106, "P71", dia(13), 5106, 71, {{1002, 1, 100, 0, 0, 40, 0, 0, 0, 0}});
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_ENTRADA_SAIDA = %1 "
                                                  "WHERE REVENDA = 7 AND NUMERO_NOTA_FISCAL = 105")
                                       .arg(dia(12) + 0.65, 0, 'f', 6)));
    regra({col("PER_COMISSAO", "2")});
    calcula();
    // 900001: N1 970.00 + N13 100.00 = 1,070.00; 2 % = 21.40 (with N12 it
    // would be 1,570.00 and 31.40). 900002 as ever: N2 300.00 less R1 100.00
    // = 200.00; 2 % = 4.00.
    EXPECT_NEAR(total(900001, "TOTAL_VENDAS"), 1070, 1e-9);
    confere(21.40, 4.00, "ultimo dia das ferias");
}

TEST_F(CalculoPecasRun, ReturnFollowsItsSaleThroughAVacation)
{
    // 900001 is on vacation from the 10th to the 12th of March.
    // N11 (16/02, 900001): part 1002, 200.00, paid in February. R11, its
    // return, is dated on the 11th, inside the vacation: it takes back what
    // February paid. N3 (11/03, 999.00) was sold during the vacation and never
    // paid; R12, its return on the 25th, takes nothing back.
    nota(7, 96, "P71", int(EncodeDate(2026, 2, 16)), 4906, 71, {{1002, 1, 200, 0, 0, 80, 0, 0, 0, 0}});
    nota(7, 206, "P73", dia(11), 5206, 0, {{1002, 1, 200, 0, 0, 80, 0, 0, 0, 0}}, 4906);
    nota(7, 207, "P73", dia(25), 5207, 0, {{1002, 1, 999, 0, 0, 500, 0, 0, 0, 0}}, 5103);
    regra({col("PER_COMISSAO", "2")});
    calcula();
    // 900001: N1 970.00 (3 units) less R11 200.00 (1 unit) = 770.00; 2 % =
    // 15.40 (not 970.00 - 999.00 = -29.00 and -0.58). 900002 as ever: N2
    // 300.00 less R1 100.00 = 200.00; 2 % = 4.00.
    EXPECT_NEAR(total(900001, "TOTAL_VENDAS"), 770, 1e-9);
    EXPECT_EQ(total(900001, "TOTAL_QTDE"), 2);
    confere(15.40, 4.00, "ferias");
    TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001 and TIPO_VENDA = 'DP'"));
    ASSERT_EQ(d.RecordCount(), 1);
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("206-U"));
    EXPECT_EQ(campo("VAL_VENDA"), -200);
    EXPECT_EQ(campo("VAL_COMISSAO"), -4);
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, ReturnMeetsTheLiveSaleOfItsOperationOnce)
{
    // 900001's sale of 17/02 under operation 4907 (part 1002, 100.00) was
    // cancelled (invoice 97) and issued again under the same operation
    // (invoice 98); R13, the return of 26/03, gives the 100.00 back. 2 %.
    nota(7, 97, "P71", int(EncodeDate(2026, 2, 17)), 4907, 71, {{1002, 1, 100, 0, 0, 40, 0, 0, 0, 0}});
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = 'C' WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 97")));
    nota(7, 98, "P71", int(EncodeDate(2026, 2, 18)), 4907, 71, {{1002, 1, 100, 0, 0, 40, 0, 0, 0, 0}});
    nota(7, 208, "P73", dia(26), 5208, 0, {{1002, 1, 100, 0, 0, 40, 0, 0, 0, 0}}, 4907);
    for (const char* calculo : {"T", "I"}) {
        SCOPED_TRACE(calculo);
        regra({col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(calculo))), col("PER_COMISSAO", "2")});
        calcula();
        // 900001: N1 970.00 less 100.00 once = 870.00, 2 % = 17.40 (not 770.00
        // and 15.40). 900002 as ever: 300.00 - 100.00 = 200.00, 4.00.
        EXPECT_NEAR(total(900001, "TOTAL_VENDAS"), 870, 1e-9);
        confere(17.40, 4.00, calculo);
        TClientDataSet& d = detalhe(QStringLiteral("VENDEDOR = 900001 and TIPO_VENDA = 'DP'"));
        ASSERT_EQ(d.RecordCount(), 1);
        EXPECT_EQ(campo("VAL_VENDA"), -100);
        EXPECT_EQ(campo("VAL_COMISSAO"), -2);
        d.SetFiltered(false);
    }
}

TEST_F(CalculoPecasRun, ReturnTakesBackTheCashOrTermPercentageItsSaleEarned)
{
    // February sales of 900002, returned whole in March under operations of
    // no condition: N14 (19/02, operation 4908, cash 7.1) part 1001 1,000.00,
    // returned by R14 on the 27th; N15 (20/02, operation 4909, term 7.2) part
    // 1002 500.00, returned by R15 on the 28th.
    nota(7, 99, "P71", int(EncodeDate(2026, 2, 19)), 4908, 72, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}});
    nota(7, 100, "P71", int(EncodeDate(2026, 2, 20)), 4909, 72, {{1002, 1, 500, 0, 0, 200, 0, 0, 0, 0}});
    nota(7, 209, "P73", dia(27), 5209, 0, {{1001, 1, 1000, 0, 0, 400, 0, 0, 0, 0}}, 4908);
    nota(7, 210, "P73", dia(28), 5210, 0, {{1002, 1, 500, 0, 0, 200, 0, 0, 0, 0}}, 4909);
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO FAT_OPERACAO (EMPRESA, REVENDA, OPERACAO, DTA_OPERACAO) "
                                                  "VALUES (7, 7, 4908, %1), (7, 7, 4909, %2)")
                                       .arg(int(EncodeDate(2026, 2, 19)) + 0.5, 0, 'f', 6)
                                       .arg(int(EncodeDate(2026, 2, 20)) + 0.5, 0, 'f', 6)));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO) VALUES (7, 7, 4908, 1), "
        "(7, 7, 4909, 2)")));
    // Band 1 % plain, 3 % cash, 2 % term, summed per document.
    for (const char* calculo : {"T", "I"}) {
        SCOPED_TRACE(calculo);
        regra(Colunas{col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(calculo)))} +
              faixaAVistaAPrazo());
        calcula();
        // 900001: N1 (operation 5101, cash) 3 % of 970 = 29.10, by item 3 % of
        // 570 and of 400 = 17.10 + 12.00. 900002: N2 (operation of the first
        // day's 00:00, cash) 3 % of 300 = 9.00; R1 (a sale of no condition)
        // -1.00; R14 takes back 3 % of 1,000.00 = -30.00 (not 1 %, -10.00); R15
        // 2 % of 500.00 = -10.00 (not -5.00): 9.00 - 1.00 - 30.00 - 10.00 =
        // -32.00.
        confere(29.10, -32.00, calculo);
        TClientDataSet& d = detalhe(QStringLiteral("NOTA = '209-U'"));
        ASSERT_EQ(d.RecordCount(), 1);
        EXPECT_EQ(campo("PER_COMISSAO"), 3);
        EXPECT_EQ(campo("VAL_COMISSAO"), -30);
        detalhe(QStringLiteral("NOTA = '210-U'"));
        EXPECT_EQ(campo("PER_COMISSAO"), 2);
        d.SetFiltered(false);
    }
}

TEST_F(CalculoPecasRun, ItemLevelBandsAReturnItemByItem)
{
    // N16 (21/02, 900002): two units of part 1002 on two items of 80.00 each;
    // R16 returns both on the 29th on one invoice of two items. Item level,
    // bands on the gross value: up to 100.00 1 %, 100.01 to 1,000.00 5 %.
    nota(7, 109, "P71", int(EncodeDate(2026, 2, 21)), 4910, 72,
         {{1002, 1, 80, 0, 0, 30, 0, 0, 0, 0}, {1002, 1, 80, 0, 0, 30, 0, 0, 0, 0}});
    nota(7, 212, "P73", dia(29), 5212, 0, {{1002, 1, 80, 0, 0, 30, 0, 0, 0, 0}, {1002, 1, 80, 0, 0, 30, 0, 0, 0, 0}},
         4910);
    regra({col("TIPO_CALCULO", "'I'"), col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100"),
           col("PER_FAIXA1", "1"), col("FAIXA2_INI", "100.01"), col("FAIXA2_FIM", "1000"), col("PER_FAIXA2", "5")});
    calcula();
    // 900001: N1's items 570.00 and 400.00 at 5 % = 28.50 + 20.00 = 48.50.
    // 900002: N2 300.00 at 5 % = 15.00; R1 100.00 at 1 % = -1.00; R16 item by
    // item 80.00 at 1 % twice = -0.80 - 0.80 (not 160.00 at 5 %, -8.00):
    // 15.00 - 1.00 - 1.60 = 12.40.
    confere(48.50, 12.40, "I");
    TClientDataSet& d = detalhe(QStringLiteral("NOTA = '212-U'"));
    ASSERT_EQ(d.RecordCount(), 2);
    for (; !d.Eof(); d.Next()) {
        EXPECT_EQ(campo("VAL_VENDA"), -80);
        EXPECT_EQ(campo("QUANTIDADE"), -1);
        EXPECT_EQ(campo("PER_COMISSAO"), 1);
        EXPECT_EQ(campo("VAL_COMISSAO"), -0.80);
    }
    d.SetFiltered(false);
}

TEST_F(CalculoPecasRun, TaxedSaleReturnedWholeNetsToNothing)
{
    // N20 (17/03, 900001): part 1001, 1,000.00, cost 600.00, PIS 16.50,
    // COFINS 76.00, ICMS 180.00; R20 returns it whole on the 18th, its own
    // taxes those of the sale. PIS and COFINS off the sale value, ICMS as
    // cost, 2 %.
    //   N20: net 1,000.00 - 92.50 = 907.50, 18.15; profit 1,000.00 - 600.00
    //        - 180.00 = 220.00, 4.40. R20 the same, negated (it took back
    //        1,000.00 and 20.00, and a profit of 127.50, before).
    //   900001 also has N1: net 970 - 10 - 40 = 920.00 (items 570 - 30 =
    //   540.00 and 400 - 20 = 380.00); profit 970 - 20 - 550 - 100 = 300.00
    //   (items 570 - 300 - 60 = 210.00 and 400 - 20 - 250 - 40 = 90.00).
    //   2 % of 920.00 = 18.40 (10.80 + 7.60 by item), of 300.00 = 6.00
    //   (4.20 + 1.80).
    //   900002: N2 net 300 - 10 = 290.00, profit 300 - 120 - 20 = 160.00; R1
    //   net -(100 - 5) = -95.00, profit -(100 - 60 - 12) = -28.00: 195.00 at
    //   2 % = 3.90, profit 132.00 at 2 % = 2.64.
    nota(7, 110, "P71", dia(17), 5120, 71, {{1001, 1, 1000, 0, 0, 600, 180, 16.5, 76, 0}});
    nota(7, 220, "P73", dia(18), 5220, 0, {{1001, 1, 1000, 0, 0, 600, 180, 16.5, 76, 0}}, 5120);
    struct Caso {
        const char* calculo;
        const char* aplicar;
        double comissao1, comissao2, documento;
    } casos[] = {
        {"T", "V", 18.40, 3.90, 18.15},
        {"I", "V", 18.40, 3.90, 18.15},
        {"T", "L", 6.00, 2.64, 4.40},
        {"I", "L", 6.00, 2.64, 4.40},
    };
    for (const Caso& c : casos) {
        const std::string caso = std::string(c.calculo) + c.aplicar;
        SCOPED_TRACE(caso);
        regra({col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(c.calculo))),
               col("APLICAR_SOBRE", QStringLiteral("'%1'").arg(QString::fromLatin1(c.aplicar))),
               col("IMPOSTOS_PECAS", "'11000'"), col("IMPOSTOS_PECAS_RENTABILIDADE", "'00100'"),
               col("PER_COMISSAO", "2")});
        calcula();
        confere(c.comissao1, c.comissao2, caso);
        EXPECT_NEAR(total(900001, "TOTAL_VENDAS"), 920, 1e-9);
        EXPECT_NEAR(total(900001, "TOTAL_LUCRO"), 300, 1e-9);
        EXPECT_NEAR(total(900002, "TOTAL_VENDAS"), 195, 1e-9);
        struct Documento {
            const char* nota;
            double venda, impostos, lucro, comissao;
        } documentos[] = {
            {"110-U", 907.50, 92.50, 220, c.documento},
            {"220-U", -907.50, -92.50, -220, -c.documento},
        };
        for (const Documento& d : documentos) {
            TClientDataSet& cds = detalhe(QStringLiteral("NOTA = '%1'").arg(QString::fromLatin1(d.nota)));
            ASSERT_EQ(cds.RecordCount(), 1) << d.nota;
            EXPECT_NEAR(campo("VAL_VENDA"), d.venda, 1e-9) << d.nota;
            EXPECT_NEAR(campo("VAL_IMPOSTOS"), d.impostos, 1e-9) << d.nota;
            EXPECT_NEAR(campo("VAL_LUCRO"), d.lucro, 1e-9) << d.nota;
            EXPECT_NEAR(campo("VAL_COMISSAO"), d.comissao, 1e-9) << d.nota;
            cds.SetFiltered(false);
        }
    }
}

TEST_F(CalculoPecasRun, SaleAndItsReturnReadTheirOperationAlike)
{
    // N21 (03/03, 900002): part 1001, 1,000.00, under operation 5121 of the
    // cash condition 7.1, opened on 28/02; R21 returns it whole on the 20th.
    // Band 1 % plain, 3 % cash, 2 % term, summed per document.
    //   N21 earns 3 % = 30.00 and R21 takes back 30.00 (N21 earned 1 %, 10.00,
    //   before: its operation was not of the period).
    //   900001: N1 (operation 5101, cash) 3 % of 970 = 29.10, by item 17.10 +
    //   12.00. 900002: N2 (operation 5102, cash) 3 % of 300 = 9.00, R1 (a
    //   sale of no condition) -1.00: 9.00 - 1.00 + 30.00 - 30.00 = 8.00.
    nota(7, 111, "P71", dia(3), 5121, 72, {{1001, 1, 1000, 0, 0, 600, 0, 0, 0, 0}});
    nota(7, 221, "P73", dia(20), 5221, 0, {{1001, 1, 1000, 0, 0, 600, 0, 0, 0, 0}}, 5121);
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO FAT_OPERACAO (EMPRESA, REVENDA, OPERACAO, DTA_OPERACAO) "
                                                  "VALUES (7, 7, 5121, %1)")
                                       .arg(int(EncodeDate(2026, 2, 28)) + 0.75, 0, 'f', 6)));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO) VALUES (7, 7, 5121, 1)")));
    for (const char* calculo : {"T", "I"}) {
        SCOPED_TRACE(calculo);
        regra(Colunas{col("TIPO_CALCULO", QStringLiteral("'%1'").arg(QString::fromLatin1(calculo)))} +
              faixaAVistaAPrazo());
        calcula();
        confere(29.10, 8.00, calculo);
        for (const auto& [nota, comissao] : {std::pair{"111-U", 30.0}, std::pair{"221-U", -30.0}}) {
            TClientDataSet& d = detalhe(QStringLiteral("NOTA = '%1'").arg(QString::fromLatin1(nota)));
            ASSERT_EQ(d.RecordCount(), 1) << nota;
            EXPECT_EQ(campo("PER_COMISSAO"), 3) << nota;
            EXPECT_EQ(campo("VAL_COMISSAO"), comissao) << nota;
            d.SetFiltered(false);
        }
    }
}
