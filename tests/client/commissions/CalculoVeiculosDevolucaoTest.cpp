// Vehicle returns against their sales: a return takes back its cost-formula
// commission and its tier value, and a cancelled return leaves its sale paid.
// Every value worked out by hand from the fixture of CalculoVeiculosFixture.h
// (900001: V1 new sold for 50,000.00, V3 used sold in February and returned in
// March with the stored sale value 25,000.00; 900002: V5 used sold for
// 10,000.00).
#include "tests/client/commissions/CalculoVeiculosFixture.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

class CalculoVeiculosDevolucao : public CalculoVeiculosRun {
protected:
    double resumo(int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, 901, vendedor}, QString::fromLatin1(campo)).toDouble();
    }

    // The document row of `veiculo` credited to 900001.
    double documento(const char* veiculo, const char* campo)
    {
        return Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"),
                     {900001, QString::fromLatin1(veiculo)}, QString::fromLatin1(campo))
            .toDouble();
    }
};

}  // namespace

TEST_F(CalculoVeiculosDevolucao, ReturnTakesBackItsCostFormulaCommission)
{
    // The rule's cost-formula line pays the present value: V1 100.33, V3
    // 2,652.91 (V5 has no line).
    for (const QString& s : QStringList{
             "INSERT INTO VEI_VEICULO_CUSTEIO_HISTORICO (EMPRESA, VEICULO, FORMULA, LINHA_FORMULA, VAL_HISTORICO, "
             "VAL_PRESENTE) VALUES (7, 'V1', 'F1', 1, 0, 100.33), (7, 'V3', 'F1', 1, 0, 2652.91)",
             "INSERT INTO MCC_REGRA_FORMULA_CUSTEIO (COD_REGRA, ORDEM, EMPRESA_FORMULA, FORMULA, LINHA_FORMULA, TIPO, "
             "TIPO_VALOR, PER_COMISSAO) VALUES (9001, 1, 7, 'F1', 1, 'V', 'P', 0)",
         })
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();

    // One tier of 1.01 % over every sale value, negative ones included.
    // 900001, either way: V1 1.01 % of 50,000.00 = 505.00 and its line
    // +100.33 (new: "TOTAL_VENDA_NORMAL" 605.33); V3's return 1.01 % of
    // -25,000.00 = -252.50 and its line taken back, -2,652.91 (used:
    // "TOTAL_USADOS" -2,905.41); commission 605.33 - 2,905.41 = -2,300.08.
    // Over the totals the percentage goes on 900001's 25,000.00, whose parts
    // are the same 505.00 and -252.50. 900002: 1.01 % of 10,000.00 = 101.00.
    struct Caso {
        const char* tipoCalculo;
        double comissaoV3;  // the return row's own commission (rows carry it vehicle by vehicle only)
    } casos[] = {{"V", -252.50}, {"T", 0}};
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "PER_FAIXA1"),
              QStringLiteral("'%1', 'V', 'B', 'V', -100000, 100000, 1.01").arg(QString::fromLatin1(c.tipoCalculo)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(documento("V1", "VAL_COMISSAO_CUSTEIO"), 100.33) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(documento("V3", "VAL_COMISSAO_CUSTEIO"), -2652.91) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(documento("V3", "VAL_COMISSAO"), c.comissaoV3) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), -2300.08) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_VENDA_NORMAL"), 605.33) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_USADOS"), -2905.41) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_COMISSAO"), -2300.08) << c.tipoCalculo;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 101) << c.tipoCalculo;
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnGivesBackTheTierValueItFinds)
{
    // Two more new cars of 900001 at 20,000.00 (no cost lines: the gross
    // profit is the sale value). 900001 then has three sales and V3's return:
    // 3 - 1 = 2 cars.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(16, QStringLiteral("V6"), 71, dia(16), 20000, 0, 1016);
    venda(17, QStringLiteral("V7"), 71, dia(17), 20000, 0, 1017);

    // Vehicle by vehicle, one tier paying 200.55 a car.
    struct Caso {
        const char* faixa;  // TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM
        double comissaoV3, comissao900001;
    } casos[] = {
        // By the salesperson's quantity (2): every row finds the tier;
        // 3 x 200.55 - 200.55 = 401.10.
        {"'Q', 0, 5", -200.55, 401.10},
        // By the row's profit percentage: V1 0.025 %, V6 and V7 100 %, V3
        // -300 / -25,000 = 1.2 %; all find it: 401.10.
        {"'P', 0, 150", -200.55, 401.10},
        // By the row's sale value: V3's -25,000.00 finds no tier and pays 0;
        // 3 x 200.55 = 601.65.
        {"'V', 0, 100000", 0, 601.65},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "VAL_FAIXA1"),
              QStringLiteral("'V', 'V', 'B', %1, 200.55").arg(QString::fromLatin1(c.faixa)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(documento("V3", "VAL_COMISSAO"), c.comissaoV3) << c.faixa;
        EXPECT_DOUBLE_EQ(documento("V6", "VAL_COMISSAO"), 200.55) << c.faixa;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao900001) << c.faixa;
        // The three new cars to the normal sales, the used return to the used.
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_VENDA_NORMAL"), 601.65) << c.faixa;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_USADOS"), c.comissaoV3) << c.faixa;
        // 900002's one used sale finds the tier in every case.
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 200.55) << c.faixa;
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnInThePeriodLeavesItsSaleOutUnlessCancelled)
{
    // V2 sold on the 6th for 30,001.17 (its commission payment) and returned
    // on the 20th by invoice 12.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE VEI_PAGAMENTO SET VAL_PAGAMENTO = 30001.17 WHERE EMPRESA = 7 AND PROPOSTA = 2 AND CONDICAO = 1")));
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1.5"));
    struct Caso {
        const char* status;  // of the return invoice
        double vendas;
        int qtde;
        double comissao;
    } casos[] = {
        // Finished: V2 counts neither way. 50,000.00 - 25,000.00; 1.5 % of
        // the new 50,000.00 = 750.00 and of the used -25,000.00 = -375.00.
        {"F", 25000, 0, 375},
        // Still open: the sale stays out all the same (it is taken back by no
        // later period once the return is finished, still dated in March).
        {"A", 25000, 0, 375},
        // Cancelled: the return does not count and V2's sale is paid.
        // 80,001.17 - 25,000.00; 1.5 % of 80,001.17 = 1,200.01755 -> 1,200.02,
        // less 375.00.
        {"C", 55001.17, 1, 825.02},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET STATUS = '%1' WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 12")
                .arg(QString::fromLatin1(c.status))));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), c.vendas) << c.status;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), c.qtde) << c.status;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao) << c.status;
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        d.SetFilter(QStringLiteral("VEICULO = 'V2'"));
        d.SetFiltered(true);
        EXPECT_EQ(d.RecordCount(), c.qtde) << c.status;
        if (d.RecordCount() == 1) {
            d.First();
            EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("VV"));
            EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 30001.17);
        }
        d.SetFiltered(false);
        d.SetFilter(QString());
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnThatBalancesSalesAndDiscountsLeavesTheDiscountPercentage)
{
    // 900002 sells V5 for 10,000.00 with a discount of 500.37 and gets back
    // V8, sold in February for 10,500.37: sales 10,000.00 - 10,500.37 =
    // -500.37 against discounts of 500.37 (a return brings none), so sales
    // and discounts sum to 0.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE FAT_MOVIMENTO_VEICULO SET VAL_DESCONTO = 500.37 WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 5")));
    veiculo(QStringLiteral("V8"), QStringLiteral("U"));
    venda(8, QStringLiteral("V8"), 72, int(EncodeDate(2026, 2, 12)), 10500.37, 0, 1008);
    devolucao(18, QStringLiteral("V8"), dia(18), 10500.37, 1018, 1008);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), -500.37);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_DESCONTOS"), 500.37);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 0);
    // The percentage keeps the value V5 gave it: 500.37 / 10,500.37 =
    // 4.7653 % -> 4.77.
    EXPECT_DOUBLE_EQ(total(900002, "PER_DESCONTOS"), 4.77);
    // 1 % of the used -500.37 = -5.0037 -> -5.00; 900001 as ever: 1 % of the
    // new 50,000.00 and of the used -25,000.00.
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), -5);
    EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_USADOS"), -5);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 250);
}

TEST_F(CalculoVeiculosDevolucao, ReturnTakesBackTheTierValueWhateverTheTierItFinds)
{
    // Vehicle by vehicle, a tier over negative values paying -200.00 and one
    // over positive values paying 200.00.
    struct Caso {
        const char* faixa;  // TIPO_FAIXA
    } casos[] = {
        // V1's 50,000.00 finds the positive tier, V3's return its -25,000.00
        // the negative one.
        {"V"},
        // V1's profit 12.50 the positive tier, V3's -300.00 the negative one.
        {"L"},
        // Profit percentages: V1 12.50 / 50,000.00 = 0.025 %, V3 -300.00 /
        // -25,000.00 = 1.2 %: both the positive tier.
        {"P"},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, VAL_FAIXA2"),
              QStringLiteral("'V', 'V', 'B', '%1', -1000000, -0.01, -200, 0.01, 1000000, 200")
                  .arg(QString::fromLatin1(c.faixa)));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        // Either way the return takes back 200.00: 900001 200.00 - 200.00 =
        // 0.00; 900002's V5 (10,000.00, profit 10,000.00, 100 %) 200.00.
        EXPECT_DOUBLE_EQ(documento("V1", "VAL_COMISSAO"), 200) << c.faixa;
        EXPECT_DOUBLE_EQ(documento("V3", "VAL_COMISSAO"), -200) << c.faixa;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 0) << c.faixa;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_VENDA_NORMAL"), 200) << c.faixa;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_USADOS"), -200) << c.faixa;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 200) << c.faixa;
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnGivesBackThePenaltyItsSaleWasCharged)
{
    // 900002 sold V6 (new) on 20 February for 40,000.50 at a loss: its cost
    // line of 42,000.50 makes a gross profit of -2,000.00, -4.99994 %. It
    // comes back on 10 March. The return's profit percentage is its sale's
    // (2,000.00 / -40,000.50), so it finds the sale's tier. Vehicle by
    // vehicle by profit percentage: -100 to 0 a penalty, 0.01 to 100 a pay.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 20)), 40000.5, 0, 1006);
    devolucao(16, QStringLiteral("V6"), dia(10), 40000.5, 1016, 1006);
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO VEI_VEICULO_CUSTEIO (EMPRESA, VEICULO, FORMULA, "
                                                  "LINHA_FORMULA, VAL_HISTORICO, VAL_PRESENTE) VALUES (7, 'V6', 'F1', "
                                                  "1, 42000.5, 0)")));
    struct Caso {
        const char* faixas;  // -100 to 0: PER_FAIXA1, VAL_FAIXA1; 0.01 to 100: PER_FAIXA2, VAL_FAIXA2
        double venda, devolucao, marco;
    } casos[] = {
        // -1 % and 1 % of the sale value. February: 40,000.50 x -1 % =
        // -400.005 -> -400.00 (halves to even). March: the return gives it
        // back, -40,000.50 x -1 % = 400.00 (not -400.00 again); V5 (used,
        // 10,000.00, no cost line: 100 %) 1 % = 100.00; 500.00.
        {"-1, 0, 1, 0", -400, 400, 500},
        // A tier value of -300.50 and one of 150.00. February -300.50; March
        // the return +300.50 and V5 150.00: 450.50.
        {"0, -300.5, 0, 150", -300.5, 300.5, 450.5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.faixas);
        const QStringList f = QString::fromLatin1(c.faixas).split(QStringLiteral(", "));
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, TIPO_FAIXA, FAIXA1_INI, FAIXA1_FIM, "
                             "PER_FAIXA1, VAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_FAIXA2, VAL_FAIXA2"),
              QStringLiteral("'V', 'V', 'B', 'P', -100, 0, %1, %2, 0.01, 100, %3, %4").arg(f[0], f[1], f[2], f[3]));
        for (const auto& [ini, fim, carro] : {std::tuple{int(EncodeDate(2026, 2, 1)), int(EncodeDate(2026, 2, 28)), c.venda},
                                              std::tuple{dia(1), dia(31), c.devolucao}}) {
            motor->inputs.dataIni = ini;
            motor->inputs.dataFim = fim;
            Marca({901});
            const RunResult r = motor->Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_DOUBLE_EQ(Valor(motor->cdsAnaliticoVeiculo, QStringLiteral("VENDEDOR;VEICULO"), {900002, QStringLiteral("V6")},
                                   QStringLiteral("VAL_COMISSAO"))
                                 .toDouble(),
                             carro);
        }
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.marco);
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnJudgesItsSalesPeriodByTheRuleDate)
{
    // V6 (new, 20,000.00) invoiced on 25 February, released on 2 March and
    // returned on 20 March. Release dates of the other sales: V1 6 March, V2
    // 7 March (returned on the 20th), V3 12 February, V5 8 March; V4 (sold
    // during the vacation) has none.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 71, int(EncodeDate(2026, 2, 25)), 20000, 0, 1006);
    devolucao(16, QStringLiteral("V6"), dia(20), 20000, 1016, 1006);
    const QList<std::pair<int, double>> liberacoes = {{6, dia(2) + 10.0 / 24},
                                                      {1, dia(6) + 0.5},
                                                      {2, dia(7) + 0.5},
                                                      {3, EncodeDate(2026, 2, 12) + 0.5},
                                                      {5, dia(8) + 0.5}};
    for (const auto& [nota, liberacao] : liberacoes)
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DTA_LIBERACAO_PORTARIA = %1 "
                                                      "WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = %2")
                                           .arg(liberacao, 0, 'f', 10)
                                           .arg(nota)));
    // 100.00 a car over the totals.
    struct Caso {
        const char* data;  // TIPO_DATA_SELECAO
        int qtde900001, linhasV6;
    } casos[] = {
        // By invoice date: V1 counts (V2 returned within March, V4 during the
        // vacation); V6 was a February sale, so its return is taken back as
        // V3's: 1 - 1 - 1 = -1 car.
        {"V", -1, 1},
        // By delivery date: V1 counts; V2 and V6, released and returned in
        // March, count neither way; V3, released in February, is taken back:
        // 1 - 1 = 0 cars.
        {"E", 0, 0},
    };
    for (const Caso& c : casos) {
        regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO"),
              QStringLiteral("'T', 'V', 'B', 100"));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE MCC_REGRA_VEICULO SET TIPO_DATA_SELECAO = '%1' WHERE "
                                                      "COD_REGRA = 9001")
                                           .arg(QString::fromLatin1(c.data))));
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), c.qtde900001) << c.data;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.qtde900001 * 100) << c.data;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 100) << c.data;  // V5 either way
        TClientDataSet& d = motor->cdsAnaliticoVeiculo;
        d.SetFilter(QStringLiteral("VEICULO = 'V6'"));
        d.SetFiltered(true);
        EXPECT_EQ(d.RecordCount(), c.linhasV6) << c.data;
        d.SetFiltered(false);
        d.SetFilter(QString());
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnFollowsItsSaleThroughVacations)
{
    // 900001 was also on vacation from 16 to 18 February. V6 (new,
    // 20,000.00) sold on 5 February and returned on 11 March, during the
    // March vacation; V7 (new, 30,000.00) sold on 17 February, during the
    // February one, and returned on 20 March.
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("INSERT INTO MCC_FERIAS (USUARIO, DTA_FERIAS_INI, DTA_FERIAS_FIM) VALUES (900001, %1, %2)")
            .arg(int(EncodeDate(2026, 2, 16)))
            .arg(int(EncodeDate(2026, 2, 18)))));
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 71, int(EncodeDate(2026, 2, 5)), 20000, 0, 1006);
    venda(7, QStringLiteral("V7"), 71, int(EncodeDate(2026, 2, 17)), 30000, 0, 1007);
    devolucao(16, QStringLiteral("V6"), dia(11), 20000, 1016, 1006);
    devolucao(17, QStringLiteral("V7"), dia(20), 30000, 1017, 1007);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 1"));
    Marca({901});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // V6 was paid in February, so its return is taken back; V7 never was,
    // so its return is not. 900001: V1 50,000.00 - V6 20,000.00 = 30,000.00
    // new, V3's -25,000.00 used; 1 %: 300.00 - 250.00 = 50.00.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), 5000);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_QTDE"), -1);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 50);
    TClientDataSet& d = motor->cdsAnaliticoVeiculo;
    d.SetFilter(QStringLiteral("VENDEDOR = 900001 and TIPO_VENDA = 'DV'"));
    d.SetFiltered(true);
    QStringList devolvidos;
    for (d.First(); !d.Eof(); d.Next())
        devolvidos << d.FieldByName(QStringLiteral("VEICULO")).AsString();
    devolvidos.sort();
    EXPECT_EQ(devolvidos, QStringList({"V3", "V6"}));
    d.SetFiltered(false);
    d.SetFilter(QString());
}

TEST_F(CalculoVeiculosDevolucao, ReturnIsTakenBackOnlyByTheRulesThatCreditedItsSale)
{
    // A fleet rule 9005 beside the retail rule 9001 in scheme 901. 900002's
    // fleet sale (transaction Z76, department 20) of the new V6 for
    // 30,000.00 on 10 February, returned on 15 March by a return (Z72) of
    // department 10; 900002's V5 (retail Z71, department 10, 10,000.00) of
    // 7 March as ever. Retail 1 %, fleet 0.5 % over the totals.
    for (const QString& s : QStringList{
             "INSERT INTO FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) VALUES ('Z76', 'S', 'F')",
             "INSERT INTO GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME) VALUES (7, 7, 20, 'FROTA')",
         })
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    segundaRegra(901);
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    venda(6, QStringLiteral("V6"), 72, int(EncodeDate(2026, 2, 10)), 30000, 0, 1006);
    mudaTransacao(6, "Z76");
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET DEPARTAMENTO = 20 WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 6")));
    devolucao(16, QStringLiteral("V6"), dia(15), 30000, 1016, 1006);

    struct Caso {
        const char* varejo;  // 9001: TRANSACAO_VENDA, DEPARTAMENTO
        const char* frota;   // 9005: the same
    } casos[] = {
        {"'''Z71''', NULL", "'''Z76''', NULL"},
        // No transaction: the normal and internal sales, not the fleet's.
        {"NULL, NULL", "'''Z76''', NULL"},
        // Both transactions, the retail department: the sale is not its.
        {"'''Z71'',''Z76''', '7.7.10'", "'''Z76''', '7.7.20'"},
    };
    const QString colunas = QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, PER_COMISSAO, "
                                           "TRANSACAO_VENDA, DEPARTAMENTO");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.varejo);
        regra(colunas, QStringLiteral("'T', 'V', 'B', 1, %1").arg(QString::fromLatin1(c.varejo)));
        regra(9005, colunas, QStringLiteral("'T', 'V', 'B', 0.5, %1").arg(QString::fromLatin1(c.frota)));
        // V6's value per rule, February then March: the fleet rule credits
        // 30,000.00 and takes it back; the retail rule neither.
        struct Mes {
            int ini, fim;
            double frota;
            double comissaoVarejo, comissaoFrota;  // 900002's
        } meses[] = {
            // February: V6 alone, 0.5 % = 150.00; the retail rule has no row.
            {int(EncodeDate(2026, 2, 1)), int(EncodeDate(2026, 2, 28)), 30000, 0, 150},
            // March: retail V5, 1 % = 100.00 (not 100.00 - 300.00); fleet
            // -150.00.
            {dia(1), dia(31), -30000, 100, -150},
        };
        for (const Mes& m : meses) {
            motor->inputs.dataIni = m.ini;
            motor->inputs.dataFim = m.fim;
            Marca({901});
            const RunResult r = motor->Executar();
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            TClientDataSet& d = motor->cdsAnaliticoVeiculo;
            QHash<int, double> v6;
            for (d.First(); !d.Eof(); d.Next())
                if (d.FieldByName(QStringLiteral("VEICULO")).AsString() == QLatin1String("V6"))
                    v6[d.FieldByName(QStringLiteral("COD_REGRA")).AsInteger()] +=
                        d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat();
            EXPECT_DOUBLE_EQ(v6.value(9001), 0) << m.ini;
            EXPECT_DOUBLE_EQ(v6.value(9005), m.frota) << m.ini;
            auto comissao = [&](int regra) {
                const QVariant v = Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, 900002, regra},
                                         QStringLiteral("TOTAL_COMISSAO"));
                return v == QVariant(QStringLiteral("<sem linha>")) ? 0.0 : v.toDouble();
            };
            EXPECT_DOUBLE_EQ(comissao(9001), m.comissaoVarejo) << m.ini;
            EXPECT_DOUBLE_EQ(comissao(9005), m.comissaoFrota) << m.ini;
        }
    }
}

TEST_F(CalculoVeiculosDevolucao, ReturnOfOneCarOfAnInvoiceWithholdsThatCarOnly)
{
    // 900002's invoice 16 of 5 March carries two new cars: V6 for 50,000.00
    // (proposal 16) and V7 for 55,000.00 (proposal 17, the same contact).
    // V7 is returned by invoice 26. 150.00 a car; 900002 also has V5 (used,
    // 10,000.00) in March.
    veiculo(QStringLiteral("V6"), QStringLiteral("N"));
    veiculo(QStringLiteral("V7"), QStringLiteral("N"));
    venda(16, QStringLiteral("V6"), 72, dia(5), 50000, 0, 1016);
    outroCarro(16, 2, QStringLiteral("V7"), 55000, 17);
    regra(QStringLiteral("TIPO_CALCULO, APLICAR_SOBRE, LUCRO_APLICAR_SOBRE, VAL_COMISSAO"),
          QStringLiteral("'T', 'V', 'B', 150"));
    const int abr1 = int(EncodeDate(2026, 4, 1)), abr30 = int(EncodeDate(2026, 4, 30));
    struct Caso {
        int devolucao;  // V7's return date
        int ini, fim;
        bool linha;
        double qtde, vendas;  // 900002's
    } casos[] = {
        // Returned on 20 March: March pays V5 and V6 (not V5 alone), 2 x
        // 150.00; April has nothing of 900002's.
        {dia(20), dia(1), dia(31), true, 2, 60000},
        {dia(20), abr1, abr30, false, 0, 0},
        // Returned on 20 April: March pays the three cars, April takes V7
        // back.
        {abr1 + 19, dia(1), dia(31), true, 3, 115000},
        {abr1 + 19, abr1, abr30, true, -1, -55000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.devolucao).arg(c.ini).toStdString());
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7 AND "
                                                      "NUMERO_NOTA_FISCAL = 26")));
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("DELETE FROM FAT_MOVIMENTO_VEICULO WHERE EMPRESA = 7 AND "
                                                      "NUMERO_NOTA_FISCAL = 26")));
        devolucao(26, QStringLiteral("V7"), c.devolucao, 55000, 1026, 1016);
        motor->inputs.dataIni = c.ini;
        motor->inputs.dataFim = c.fim;
        Marca({901});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QVariant linha = Valor(motor->cdsRegraComissao, kRegra, {7, 7, 901, 900002, 9001},
                                     QStringLiteral("VENDEDOR"));
        ASSERT_EQ(linha != QVariant(QStringLiteral("<sem linha>")), c.linha);
        if (!c.linha)
            continue;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), c.qtde);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_VENDAS"), c.vendas);
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.qtde * 150);
    }
}
