// The vehicle calculator over a small dealership of company 7 (March 2026):
// sales, a sale returned in the same period, a return of a February sale with
// stored commissions, a sale during a vacation, cost lines, and the rule row
// of each case; every value worked out by hand.
#include "tests/client/commissions/CalculoVeiculosFixture.h"

#include "client/commissions/CalculoVeiculos.h"

using commissions::RunResult;
using namespace calculo;

TEST_F(CalculoVeiculosRun, ProfitPercentageOverNormalAndUsedTotals)
{
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO"),
          QStringLiteral("'T', 'L', 'B', 'P', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();

    // 900001: V1 sold (V2 returned in the period counts neither way, V4 sold
    // during the vacation is left out), V3's February sale returned with the
    // stored values 25000 / 300 negated.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 25000);  // 50000 - 25000
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), 0);        // 1 - 1
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_LUCRO_NORMAL"), 12.5);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_LUCRO_USADOS"), -300);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_DESCONTOS"), 500);  // the return adds no discount
    // 1 % of 12.50 = 0.125 -> 0.12; 1 % of -300 = -3.00.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), -2.88);
    EXPECT_DOUBLE_EQ(total(900001, "PER_LUCRO"), -287.5 / 25000 * 100);  // not rounded
    EXPECT_DOUBLE_EQ(total(900001, "PER_COMISSAO"), 1);
    // 900002: V5 used, no cost lines: profit = the sale value.
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_LUCRO_USADOS"), 10000);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 100);

    // Document rows: V1's sale and V3's return for 900001.
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    d.SetFilter(QStringLiteral("VENDEDOR = 900001"));
    d.SetFiltered(true);
    EXPECT_EQ(d.RecordCount(), 2);
    ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V1")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("VV"));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_LUCRO")).AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("PER_LUCRO")).AsFloat(), 12.5 / 50000 * 100);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("PER_DESCONTOS")).AsFloat(), 1);  // 500 / 50000
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat(), 0);   // over the totals
    EXPECT_EQ(d.FieldByName(QStringLiteral("ANO_MODELO")).AsInteger(), 2026);
    ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V3")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("DV"));
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), -25000);
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_LUCRO")).AsFloat(), -300);
    d.SetFiltered(false);
}

TEST_F(CalculoVeiculosRun, RulesOfOneRunCountEachCarsCostLinesAlike)
{
    // Two gross-profit rules of scheme 901 over the totals at 1 %: 9001 takes
    // new cars only (V1, V2, V4: V1's lines read for it), 9005 every car (V1
    // again, and V5, whose lines no rule read before). V5's line of 9,000.00
    // gives 900002 a gross profit of 10,000.00 - 9,000.00 = 1,000.00.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) "
        "VALUES (7, 'V5', 'F1', 1, 9000, 0)")));
    segundaRegra(901);
    const QString colunas = QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO, NOVO_USADO");
    regra(9001, colunas, QStringLiteral("'T', 'L', 'B', 1, '10'"));
    regra(9005, colunas, QStringLiteral("'T', 'L', 'B', 1, NULL"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    struct Caso {
        int regra, vendedor;
        double normal, usados, comissao;
    } casos[] = {
        {9001, 900001, 12.5, 0, 0.12},     // 1 % of 12.50 = 0.125 -> 0.12
        {9005, 900001, 12.5, -300, -2.88}, // and V3's return, stored: -3.00
        {9005, 900002, 0, 1000, 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        SCOPED_TRACE(c.vendedor);
        const QVariantList chave{7, 7, 901, c.vendedor, c.regra};
        auto valor = [&](const char* campo) {
            return Valor(motor->cdsRegraComissao, kRegra, chave, QString::fromLatin1(campo)).toDouble();
        };
        EXPECT_DOUBLE_EQ(valor("TOTAL_LUCRO_NORMAL"), c.normal);
        EXPECT_DOUBLE_EQ(valor("TOTAL_LUCRO_USADOS"), c.usados);
        EXPECT_DOUBLE_EQ(valor("TOTAL_COMISSAO"), c.comissao);
    }
}
TEST_F(CalculoVeiculosRun, PercentagesRoundTheirExactHalfCentsToEven)
{
    // The rule's cost-formula line over V1: 0.5 % of the historical 2,311.00
    // = 11.555 -> 11.56.
    for (const QString& s : QStringList{
             "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
             "VAL_PRESENTE) VALUES (7, 'V1', 'F1', 1, 2311, 0)",
             "INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, TIPO, "
             "TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F1', 1, 'P', 'H', 0.5)",
         })
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();

    struct Caso {
        const char* regra;  // TIPO_CALCULO, PER_COMISSAO, FAIXA1_FIM, PER_FAIXA1
        double comissao900001, comissao900002, comissaoV1, custeioV1;
    } casos[] = {
        // Over the totals, 0.6 % of the profits: 900001's normal 12.50 ->
        // 0.075 -> 0.08 and used -300 -> -1.80; 900002's used 10000 -> 60.00.
        // A fixed percentage pays no cost-formula commission.
        {"'T', 0.6, 0, 0", -1.72, 60, 0, 0},
        // Vehicle by vehicle, a tier of 0.6 % up to a profit of 20: V1's 12.50
        // -> 0.08, plus its cost-formula 11.56; V3's -300 and V5's 10000 find
        // no tier.
        {"'V', 0, 20, 0.6", 11.64, 0, 0.08, 11.56},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, TIPO_FAIXA, TIPO_CALCULO, "
                             "PER_COMISSAO, FAIXA1_FIM, PER_FAIXA1"),
              QStringLiteral("'L', 'B', 'P', 'L', %1").arg(QString::fromLatin1(c.regra)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao900001) << c.regra;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao900002) << c.regra;
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V1")));
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat(), c.comissaoV1) << c.regra;
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).AsFloat(), c.custeioV1) << c.regra;
    }
}

TEST_F(CalculoVeiculosRun, ValuePerUnitAndSaleTypeChoices)
{
    struct Caso {
        const char* tipoVenda;  // SQL value
        double qtde900001, comissao900001, comissao900002;
    } casos[] = {
        {"NULL", 0, 0, 150},   // empty: both phases (normal sales and returns run)
        {"'10'", 0, 0, 150},   // normal only
        {"'11'", 0, 0, 150},
        {"'01'", 0, 0, 0},     // direct only: no direct sale in the fixture
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO, TIPO_VENDA"),
              QStringLiteral("'T', 'V', 'B', 150, %1").arg(QString::fromLatin1(c.tipoVenda)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QVariant q = Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, 900002, 9001},
                                 QStringLiteral("TOTAL_COMISSAO"));
        if (c.comissao900002 == 0) {
            EXPECT_EQ(q, QVariant(QStringLiteral("<sem linha>"))) << c.tipoVenda;
            continue;
        }
        EXPECT_DOUBLE_EQ(q.toDouble(), c.comissao900002) << c.tipoVenda;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), c.qtde900001) << c.tipoVenda;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao900001) << c.tipoVenda;
    }
}

TEST_F(CalculoVeiculosRun, ZeroInvoiceTotalUnderASaleValueStopsTheRun)
{
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE FAT_MOVIMENTO_CAPA SET TOT_NOTA_FISCAL = 0 WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 1")));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    EXPECT_EQ(r.kind, RunResult::Error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Erro ao executar fórmula: "))) << r.message.toStdString();
}

TEST_F(CalculoVeiculosRun, PaidValueGivesOneRowPerPaymentAndDirectSalesNoSecondShare)
{
    // V1's receivable: two payments in March (20000 with 100 discount, 30000)
    // and one in April.
    titulo(501, 1001, {{dia(8), 20000, 100}, {dia(25), 30000, 0}, {int(EncodeDate(2026, 4, 2)), 5000, 0}});
    vendaDireta(2001, QStringLiteral("V6"), 71, dia(9), dia(9) + 0.5, 40000, 350, 800);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO"),
          QStringLiteral("'T', 'P', 'B', 'P', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Two rows of V1 with the full sale value, the car counted once; the
    // return has no payment; the direct sale has no receivables.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 90000);  // 50000 + 40000
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), 2);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), 49900);
    // 1 % of 49900 = 499.00, and no second share for the direct sale.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 499);

    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    d.SetFilter(QStringLiteral("VENDEDOR = 900001 and VEICULO = 'V1'"));
    d.SetFiltered(true);
    EXPECT_EQ(d.RecordCount(), 2);
    double pago = 0;
    for (d.First(); !d.Eof(); d.Next()) {
        pago += d.FieldByName(QStringLiteral("VAL_PAGAMENTO")).AsFloat();
        EXPECT_EQ(d.FieldByName(QStringLiteral("TITULO")).AsInteger(), 501);
        EXPECT_FALSE(d.FieldByName(QStringLiteral("DTA_PAGAMENTO")).IsNull());
    }
    EXPECT_DOUBLE_EQ(pago, 49900);
    d.SetFilter(QStringLiteral("VENDEDOR = 900001 and VEICULO = 'V6'"));
    ASSERT_EQ(d.RecordCount(), 1);
    d.First();
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("VD"));
    EXPECT_TRUE(d.FieldByName(QStringLiteral("TITULO")).IsNull());
    EXPECT_TRUE(d.FieldByName(QStringLiteral("DTA_PAGAMENTO")).IsNull());
    // "VD": 800 / (800 + 40000) = 1.96 %.
    EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("PER_DESCONTOS")).AsFloat(), 1.96);
    d.SetFiltered(false);
}

TEST_F(CalculoVeiculosRun, PaidValueCountsACarOnceAndEachPaymentItsShare)
{
    // V1's receivable: 20,000.00 on the 8th and 30,000.00 on the 25th. The
    // rule's cost-formula line pays V1's historical 300.00 as a value.
    titulo(501, 1001, {{dia(8), 20000, 0}, {dia(25), 30000, 0}});
    for (const QString& s : QStringList{
             "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
             "VAL_PRESENTE) VALUES (7, 'V1', 'F1', 1, 300, 0)",
             "INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, TIPO, "
             "TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F1', 1, 'V', 'H', 0)",
         })
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    struct Caso {
        const char* regra;  // TIPO_CALCULO, VAL_COMISSAO, FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1
        double comissao;
    } casos[] = {
        // Vehicle by vehicle, 1 % of each payment: 200.00 + 300.00, and the
        // car's 300.00 once: 800.00.
        {"'V', 0, 100000, 1, 0", 800},
        // Vehicle by vehicle, a tier of 250.00 a car: 250.00 + 300.00.
        {"'V', 0, 100000, 0, 250", 550},
        // 150.00 a car: one car.
        {"'T', 150, 0, 0, 0", 150},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, TIPO_CALCULO, VAL_COMISSAO, FAIXA1_FIM, "
                             "PER_FAIXA1, VAL_FAIXA1"),
              QStringLiteral("'P', 'B', 'V', %1").arg(QString::fromLatin1(c.regra)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        // 900001's only rows are V1's two payments (V3's return has none).
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 50000) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), 1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PAGAMENTO"), 50000) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao) << c.regra;
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        d.SetFilter(QStringLiteral("VENDEDOR = 900001"));
        d.SetFiltered(true);
        EXPECT_EQ(d.RecordCount(), 2) << c.regra;
        double comissao = 0, custeio = 0;
        for (d.First(); !d.Eof(); d.Next()) {
            comissao += d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat();
            custeio += d.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).AsFloat();
        }
        d.SetFiltered(false);
        d.SetFilter(QString());
        const bool porVeiculo = c.regra[1] == 'V';
        EXPECT_DOUBLE_EQ(comissao, porVeiculo ? c.comissao - 300 : 0) << c.regra;
        EXPECT_DOUBLE_EQ(custeio, porVeiculo ? 300 : 0) << c.regra;
    }
}

TEST_F(CalculoVeiculosRun, SaleMeetsOnlyTheLiveProposalOfItsVehicle)
{
    // 900002 sells V6 for 40,000.00 (proposal 6 of contact 6), whose contact
    // also holds proposal 26, cancelled, for V7 at 45,000.00; V9 for
    // 15,000.00 under its only proposal, cancelled; and directly V10, whose
    // proposals 2001 and 2002 are both live at 40,000.00 (discount 800.00).
    // V3's February sale (contact 3) gets a cancelled proposal 23 too.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V9"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, dia(8), 40000, 0, 1006);
    venda(9, QStringLiteral("V9"), 72, dia(9), 15000, 0, 1009);
    vendaDireta(2001, QStringLiteral("V10"), 72, dia(3), dia(3) + 0.5, 40000, 0, 800);
    const QList<std::tuple<int, int, const char*, const char*>> propostas = {
        {26, 6, "V7", "8"}, {23, 3, "V8", "8"}, {2002, 2002, "V10", "1"}};
    for (const auto& [proposta, contato, veiculo, situacao] : propostas)
        for (const QString& q : QStringList{
                 QStringLiteral("INSERT INTO VEI_PROPOSTA (EMPRESA, REVENDA, PROPOSTA, CONTATO, NEGOCIACAO_FINAL, "
                                "EMPRESA_VEICULO, VEICULO, SITUACAO) VALUES (7, 7, %1, %2, 1, 7, '%3', '%4')")
                     .arg(proposta)
                     .arg(contato)
                     .arg(QString::fromLatin1(veiculo), QString::fromLatin1(situacao)),
                 QStringLiteral("INSERT INTO VEI_NEGOCIACAO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, VAL_DESCONTO) "
                                "VALUES (7, 7, %1, 1, 800)")
                     .arg(proposta),
                 QStringLiteral("INSERT INTO VEI_PAGAMENTO (EMPRESA, REVENDA, PROPOSTA, NEGOCIACAO, ORDEM, CONDICAO, "
                                "VAL_PAGAMENTO) VALUES (7, 7, %1, 1, 1, 1, %2)")
                     .arg(proposta)
                     .arg(proposta == 26 ? 45000 : 40000),
             })
            ASSERT_TRUE(conexao.ExecutaDML(q)) << q.toStdString();
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) VALUES (7, 7, 2002, 970001)")));
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("UPDATE VEI_PROPOSTA SET SITUACAO = '8' WHERE EMPRESA = 7 AND PROPOSTA = 9")));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 'P', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Each sale once. 900002: V5 10,000.00 used, V6 40,000.00 and V9
    // 15,000.00 new, V10 40,000.00 direct: 105,000.00, four cars; 1 %:
    // 550.00 + 100.00 + 400.00 = 1,050.00.
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), 105000);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 4);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDA_DIRETA"), 40000);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 1050);
    // 900001: V1 50,000.00 and V3's return once, -25,000.00.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 25000);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), 0);
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V6")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("PROPOSTA")).AsString(), QStringLiteral("6"));
}

TEST_F(CalculoVeiculosRun, DirectSalesOwnCommissionAndDeliveryWindow)
{
    // Released at 00:00:30 of the 1st, 23:59:30 of the 31st and 00:01:00 of
    // the 2nd: inside; at 00:00:30 of 1 April: outside.
    vendaDireta(2001, QStringLiteral("V6"), 72, dia(3), dia(1) + 30.0 / 86400, 40000, 350, 800);
    vendaDireta(2002, QStringLiteral("V7"), 72, dia(3), dia(31) + (86400 - 30.0) / 86400, 30000, 250, 0);
    vendaDireta(2003, QStringLiteral("V8"), 72, dia(3), dia(2) + 60.0 / 86400, 20000, 150, 400);
    vendaDireta(2004, QStringLiteral("V9"), 72, dia(3), EncodeDate(2026, 4, 1) + 30.0 / 86400, 5000, 50, 100);
    struct Caso {
        const char* data;
        const char* comissaoDireta;
        double vendas, comissaoDiretaTotal, descontos;
    } casos[] = {
        // By credit date: all four and V5's normal sale of 10000.
        {"V", "V", 105000, 800, 1300},
        // By delivery: V6, V7 and V8 (V5's invoice has no release date).
        {"E", "V", 90000, 750, 1200},
        {"E", "P", 90000, 0, 1200},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, VAL_COMISSAO"),
              QStringLiteral("'T', 'V', 'B', '%1', 100").arg(QString::fromLatin1(c.comissaoDireta)));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET TIPO_DATA_SELECAO = '%1' WHERE "
                                                      "COD_REGRA = 9001")
                                           .arg(QString::fromLatin1(c.data))));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), c.vendas) << c.data << c.comissaoDireta;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO_DIRETA"), c.comissaoDiretaTotal) << c.data << c.comissaoDireta;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_DESCONTOS"), c.descontos) << c.data << c.comissaoDireta;
    }
}

TEST_F(CalculoVeiculosRun, TeamIncidenceGivesEveryListedSalespersonTheFullValues)
{
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE MCC_REGRA_VEICULO SET INCIDENCIA = 'D', EQUIPE_VENDEDORES = '900002' WHERE COD_REGRA = 9001")));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // Only the team's documents (900002's), each credited in full to 900001
    // and 900002: 1 % of 10000.
    for (int v : {900001, 900002}) {
        EXPECT_DOUBLE_EQ(total(v, "TOTAL_VENDAS"), 10000) << v;
        EXPECT_DOUBLE_EQ(total(v, "TOTAL_VENDA_USADOS"), 10000) << v;
        EXPECT_DOUBLE_EQ(total(v, "TOTAL_COMISSAO"), 100) << v;
    }
}

TEST_F(CalculoVeiculosRun, PurchaseRuleComputesPurchasesOnly)
{
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z73', 'E', 'C')")));
    veiculo(QStringLiteral("V9"), QStringLiteral("U"));
    venda(9, QStringLiteral("V9"), 72, dia(12), 18000, 500, 1009);
    for (const char* t : {"FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_VEICULO", "FAT_NOTAS_VENDEDOR"})
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE %1 SET TIPO_TRANSACAO = 'Z73' WHERE EMPRESA = 7 AND "
                                                      "NUMERO_NOTA_FISCAL = 9")
                                           .arg(QString::fromLatin1(t))));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO, TIPO_VENDA, "
                         "TRANSACAO_COMPRA"),
          QStringLiteral("'T', 'V', 'B', 80, '10', '''Z73'''"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // No sale counted; the purchase: 18000 - 500, then 1 x 80.
    EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, 900001, 9001}, QStringLiteral("TOTAL_VENDAS")),
              QVariant(QStringLiteral("<sem linha>")));
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), 17500);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMPRA_USADOS"), 17500);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 80);
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V9")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("UC"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOVO_USADO")).AsString(), QStringLiteral("U"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("PROPOSTA")).AsString(), QStringLiteral("0"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("ANO_FABRICACAO")).AsInteger(), 2025);
}

TEST_F(CalculoVeiculosRun, TiersOverTotalsOrVehicleByVehicleWithCostFormulaCommission)
{
    // The rule's cost-formula lines over V1: 1 % .. of the historical
    // 1000.33 (1.5 % = 15.00495 -> 15.00), the present 200 as a value, and
    // 10 % of the previous line's amount (200 -> 20.00): 235.00.
    for (const QString& s : QStringList{
             "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
             "VAL_PRESENTE) VALUES (7, 'V1', 'F1', 1, 1000.33, 0), (7, 'V1', 'F1', 2, 0, 200), "
             "(7, 'V1', 'F1', 3, 999, 999)",
             "INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, TIPO, "
             "TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F1', 1, 'P', 'H', 1.5), (9001, 2, 7, 'F1', 2, 'V', 'P', 0), "
             "(9001, 3, 7, 'F1', 3, 'P', 'X', 10)",
         })
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();

    struct Caso {
        const char* tipoCalculo;
        const char* faixa1;  // FAIXA1_INI, FAIXA1_FIM, PER_FAIXA1, VAL_FAIXA1
        double comissao900001, comissao900002, comissaoV1, comissaoV3;
    } casos[] = {
        // Totals: 900001 sells 25000 -> tier 2 (2 %): 2 % of 50000 normal and
        // of -25000 used = 500, plus V1's 235; 900002 sells 10000 -> tier 1's
        // value 50, again for the used sales: 100.
        {"T", "0, 20000, 0, 50", 735, 100, 0, 0},
        // Vehicle by vehicle: V1 50000 -> 2 % = 1000 + 235; the return of V3
        // looks up -25000, finds no tier: 0. V5 10000 -> 50.
        {"V", "0, 20000, 0, 50", 1235, 50, 1000, 0},
        // A first tier all zero pays nothing.
        {"T", "0, 0, 0, 0", 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "PER_FAIXA1, VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, VAL_FAIXA2"),
              QStringLiteral("'%1', 'V', 'B', 'V', %2, 20000.01, 100000, 2, 0")
                  .arg(QString::fromLatin1(c.tipoCalculo), QString::fromLatin1(c.faixa1)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao900001) << c.tipoCalculo << c.faixa1;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.comissao900002) << c.tipoCalculo << c.faixa1;
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V1")));
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat(), c.comissaoV1) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).AsFloat(),
                         c.comissao900001 == 0 ? 0 : 235)
            << c.tipoCalculo << c.faixa1;
        ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QStringLiteral("V3")));
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO")).AsFloat(), c.comissaoV3) << c.tipoCalculo;
    }
}

TEST_F(CalculoVeiculosRun, CostFormulaCommissionOfAllVehiclesByOneStatementAsEachVehicleAlone)
{
    // The rule's lines over two formulas: F1 line 1 1.5 % of the historical,
    // F1 line 2 10 % of the previous line's amount, F2 line 1 the present
    // value. F3 has no line in the rule.
    // V1: 1.5 % of 1000.33 = 15.00495 -> 15.00; 10 % of 1000.33 = 100.033
    //     -> 100.03; present 200: 315.03.
    // V3: its first line (F1 line 2) has no previous amount: 0; present 40:
    //     40.00 (V1's last amount, 200, read just before it, does not carry).
    // V5: only an F3 line: none, 0.
    for (const QString& s : QStringList{
             "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
             "VAL_PRESENTE) VALUES (7, 'V1', 'F1', 1, 1000.33, 0), (7, 'V1', 'F1', 2, 999, 999), "
             "(7, 'V1', 'F2', 1, 0, 200), (7, 'V3', 'F1', 2, 300, 300), (7, 'V3', 'F2', 1, 80, 40), "
             "(7, 'V5', 'F3', 1, 500, 500)",
             "INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, TIPO, "
             "TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F1', 1, 'P', 'H', 1.5), (9001, 2, 7, 'F1', 2, 'P', 'X', 10), "
             "(9001, 3, 7, 'F2', 1, 'V', 'P', 0)",
         })
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    // Vehicle by vehicle, a tier every sale value finds, so every document row
    // takes its cost-formula commission.
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                         "VAL_FAIXA1"),
          QStringLiteral("'V', 'V', 'B', 'V', -100000, 100000, 10"));
    auto executa = [&]() {
        Marca({901});
        motor->clearRecordedStatements();
        motor->setRecording(true);
        const RunResult r = motor->Executar();
        motor->setRecording(false);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        int custeio = 0;
        for (const QString& s : motor->recordedStatements())
            custeio += s.contains(QStringLiteral("MCC_REGRA_FORMULA_CUSTEIO")) ? 1 : 0;
        EXPECT_EQ(custeio, 1);
        return motor->recordedStatements().size();
    };
    const qsizetype enviadas = executa();

    // Each document row against its vehicle's lines read alone; V3's row is
    // its return, which gives the amount back.
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    const QHash<QString, double> esperado = {{"V1", 315.03}, {"V3", -40}, {"V5", 0}};
    QSet<QString> vistos;
    for (d.First(); !d.Eof(); d.Next()) {
        const QString v = d.FieldByName(QStringLiteral("VEICULO")).AsString();
        vistos << v;
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).AsFloat(), esperado.value(v, -1)) << v.toStdString();
        commissions::CalculoVeiculos sozinho(*motor);
        motor->ctx.iPvCodRegra = 9001;
        const double sinal = d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString() == QLatin1String("DV") ? -1 : 1;
        EXPECT_DOUBLE_EQ(sinal * sozinho.ComissaoFormulaCusteioRegra(),
                         d.FieldByName(QStringLiteral("VAL_COMISSAO_CUSTEIO")).AsFloat())
            << v.toStdString();
    }
    EXPECT_EQ(vistos, QSet<QString>({"V1", "V3", "V5"}));
    // 900001: V1 10 + 315.03, V3's return -10 - 40; 900002: V5 10.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 275.03);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 10);

    // Three more vehicles sold, with cost-formula lines: no more statements.
    for (int i = 0; i < 3; ++i) {
        const QString v = QStringLiteral("V2%1").arg(i);
        veiculo(v, QStringLiteral("N"));
        venda(20 + i, v, 72, dia(16 + i), 1000, 0, 1020 + i);
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, "
                                                      "FORMULA, LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) VALUES "
                                                      "(7, '%1', 'F2', 1, 0, 5)")
                                           .arg(v)));
    }
    EXPECT_EQ(executa(), enviadas);
    // 900002: V5 10, each new sale 10 + 5.
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 55);
}

TEST_F(CalculoVeiculosRun, StoredCommissionsOfTheReturnsReadByOneStatement)
{
    // February sales returned in March besides V3's: V7 with stored values
    // (15000 / 712.50), V8 used without (the 12000 its sale was credited and,
    // without cost lines, a profit of 12000).
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    veiculo(QStringLiteral("V8"), QStringLiteral("U"));
    venda(7, QStringLiteral("V7"), 71, int(EncodeDate(2026, 2, 11)), 15000, 0, 1007);
    venda(8, QStringLiteral("V8"), 71, int(EncodeDate(2026, 2, 12)), 12000, 0, 1008);
    devolucao(17, QStringLiteral("V7"), dia(16), 15000, 1017, 1007);
    devolucao(18, QStringLiteral("V8"), dia(17), 12000, 1018, 1008);
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO MCC_ANALITICO (EMPRESA_FATOPERACAO, REVENDA_FATOPERACAO, FATOPERACAO, PER_COMISSAO, "
        "VAL_COMISSAO, VAL_VENDA, VAL_LUCRO) VALUES (7, 7, 1007, 3, 45, 15000, 712.5)")));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, COMISSAO_VENDA_DIRETA, PER_COMISSAO"),
          QStringLiteral("'T', 'L', 'B', 'P', 1"));
    Marca({901});
    motor->setRecording(true);
    const RunResult r = motor->Executar();
    motor->setRecording(false);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    int catalogo = 0, analitico = 0;
    for (const QString& s : motor->recordedStatements()) {
        catalogo += s.contains(QStringLiteral("all_objects")) ? 1 : 0;
        analitico += s.contains(QStringLiteral("from MCC_ANALITICO")) ? 1 : 0;
    }
    EXPECT_EQ(catalogo, 1);
    EXPECT_EQ(analitico, 1);

    // 50000 - 25000 - 15000 - 12000; normal profit 12.50 - 712.50 = -700.00,
    // used -300 - 12000 = -12300.00; 1 %: -7.00 and -123.00.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), -2000);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_LUCRO_NORMAL"), -700);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_LUCRO_USADOS"), -12300);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), -130);
    struct Caso {
        const char* veiculo;
        double venda, lucro;
    } casos[] = {{"V3", -25000, -300}, {"V7", -15000, -712.5}, {"V8", -12000, -12000}};
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    for (const Caso& c : casos) {
        ASSERT_TRUE(d.Locate(QStringLiteral("VEICULO"), QString::fromLatin1(c.veiculo))) << c.veiculo;
        EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("DV")) << c.veiculo;
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), c.venda) << c.veiculo;
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_LUCRO")).AsFloat(), c.lucro) << c.veiculo;
    }
}

TEST_F(CalculoVeiculosRun, SharedInvoiceCountsOncePerTeamMember)
{
    // V6 (new, 8th, 3,333.33) and V7 (used, sold in February, 1,111.11,
    // returned on the 16th with no stored values) are invoiced by both
    // salespeople. 1 % over the totals, on the sale values.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V7"), QStringLiteral("U"));
    venda(6, QStringLiteral("V6"), 71, dia(8), 3333.33, 0, 1006);
    venda(7, QStringLiteral("V7"), 71, int(EncodeDate(2026, 2, 20)), 1111.11, 0, 1007);
    devolucao(17, QStringLiteral("V7"), dia(16), 1111.11, 1017, 1007);
    for (int nota : {6, 7})
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, 7, %1, 'U', 'Z71', 1, 72, 'N')")
                .arg(nota)));
    struct Caso {
        const char* incidencia;
        double normal1, usados1, comissao1, normal2, usados2, comissao2;
        int linhas1, linhas2;
    } casos[] = {
        // Each salesperson of an invoice gets it in full. 900001: V1 50,000.00
        // + V6 = 53,333.33 -> 533.3333; V3's return -25,000.00 and V7's
        // -1,111.11 = -26,111.11 -> -261.1111; 272.22. 900002: V6 ->
        // 33.3333; V5 10,000.00 - 1,111.11 = 8,888.89 -> 88.8889; 122.22.
        {"I", 53333.33, -26111.11, 272.22, 3333.33, 8888.89, 122.22, 4, 3},
        // The team once: normal 53,333.33 -> 533.33; used 10,000.00 -
        // 25,000.00 - 1,111.11 = -16,111.11 -> -161.11; 372.22.
        {"D", 53333.33, -16111.11, 372.22, 53333.33, -16111.11, 372.22, 5, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.incidencia);
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
              QStringLiteral("'T', 'V', 'B', 1"));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET INCIDENCIA = '%1' WHERE COD_REGRA = "
                                                      "9001")
                                           .arg(QString::fromLatin1(c.incidencia))));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_NEAR(total(900001, "TOTAL_VENDA_NORMAL"), c.normal1, 1e-9);
        EXPECT_NEAR(total(900001, "TOTAL_VENDA_USADOS"), c.usados1, 1e-9);
        EXPECT_NEAR(total(900001, "TOTAL_COMISSAO"), c.comissao1, 1e-9);
        EXPECT_NEAR(total(900002, "TOTAL_VENDA_NORMAL"), c.normal2, 1e-9);
        EXPECT_NEAR(total(900002, "TOTAL_VENDA_USADOS"), c.usados2, 1e-9);
        EXPECT_NEAR(total(900002, "TOTAL_COMISSAO"), c.comissao2, 1e-9);
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        for (const auto& [v, linhas] : {std::pair{900001, c.linhas1}, std::pair{900002, c.linhas2}}) {
            d.SetFilter(QStringLiteral("VENDEDOR = %1").arg(v));
            d.SetFiltered(true);
            EXPECT_EQ(d.RecordCount(), linhas) << v;
        }
        d.SetFiltered(false);
    }
}
