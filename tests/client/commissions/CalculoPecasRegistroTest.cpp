// A parts credit record is found by its sale line, whoever sells it now and
// whichever scheme runs them: a return takes back from the salesperson the
// record credited, in the scheme that runs them now, by the rule that
// recorded it while it runs (else once, by the rule selecting the return),
// and what it takes is recorded too, so that what remains of a record is the
// record less what was taken. Paid through the real payment, and with the
// months left open (computed as they stand today); figures worked by hand.
// Salesperson 71 is ANA (900001), 72 BRUNO (900002).
#include "tests/client/commissions/CalculoPecasPagoFixture.h"

#include "client/commissions/CalculationEngine.h"

using namespace pecasteste;

namespace {

const int kMarco = int(EncodeDate(2026, 3, 1)) - 1;  // + d: 2026-03-d

class CalculoPecasRegistro : public CalculoPecasPago {
protected:
    // Scheme 936 beside 935, with rule 9035 too; its salespeople are set by
    // each case.
    void SetUp() override
    {
        CalculoPecasPago::SetUp();
        for (const char* s :
             {"INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
              "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 936, 'FORMULA PECAS B', '900003', 'N', 'N', 'N', 1)",
              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 936, 9035)"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_PERIODO (COD_PERIODO, DTA_INICIO, DTA_FIM) "
                                                      "VALUES (990101, %1, %2)")
                                           .arg(int(EncodeDate(2026, 1, 1)))
                                           .arg(int(EncodeDate(2026, 1, 31)))));
    }

    // Scheme `formula`'s salespeople from now on.
    void vendedores(int formula, const char* lista)
    {
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("UPDATE MCC_COMISSAO SET VENDEDOR = '%1' WHERE EMPRESA = 7 AND COD_COMISSAO = %2")
                .arg(QString::fromLatin1(lista))
                .arg(formula)));
    }

    // Runs `formulas` over month `mes` of 2026 and, with `paga`, pays them.
    void mes(int m, std::initializer_list<int> formulas, bool pagar)
    {
        motor->inputs.periodo = QStringLiteral("990%1").arg(m * 100 + 1);
        motor->inputs.dataIni = int(EncodeDate(2026, m, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, m, DaysInAMonth(2026, m)));
        Marca(formulas);
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        if (pagar)
            paga();
    }

    // Invoice 51's salesperson corrected to `vendedor`.
    void corrige(int vendedor)
    {
        for (const QString& s :
             {QStringLiteral("DELETE FROM FAT_NOTAS_VENDEDOR WHERE NUMERO_NOTA_FISCAL = 51"),
              QStringLiteral("INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                             "TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (7, 7, 51, 'U', 'P71', 1, %1, 'N')")
                  .arg(vendedor)})
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    }

    void reabre(int m, std::initializer_list<int> formulas)
    {
        motor->inputs.periodo = QStringLiteral("990%1").arg(m * 100 + 1);
        motor->inputs.dataIni = int(EncodeDate(2026, m, 1));
        motor->inputs.dataFim = int(EncodeDate(2026, m, DaysInAMonth(2026, m)));
        Aplicacao = &apl;
        dmConexao = &conexao;
        Marca(formulas);
        const RunResult r = motor->Reabre();
        Aplicacao = nullptr;
        dmConexao = nullptr;
        ASSERT_EQ(r.kind, RunResult::Ok) << r.message.toStdString();
    }

    // The rule commission of `vendedor` in scheme `formula`, all its parts rules.
    double comissao(int vendedor, int formula = 935)
    {
        TClientDataSet& r = motor->cdsRegraComissao;
        r.SetFiltered(false);
        double soma = 0;
        for (r.First(); !r.Eof(); r.Next())
            if (r.FieldByName(QStringLiteral("VENDEDOR")).AsInteger() == vendedor &&
                r.FieldByName(QStringLiteral("COD_COMISSAO")).AsInteger() == formula)
                soma = commissions::addCents(soma, r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsFloat());
        return soma;
    }

    void novaRegra(int codigo, const Colunas& colunas)
    {
        ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, "
                                                      "VERBA) VALUES (%1, 'PECAS %1', 'P', 'S', 'PC%1')")
                                           .arg(codigo)));
        regra(colunas, codigo);
    }

    // Rule `de` of scheme 935 replaced by `por`.
    void troca(int de, int por)
    {
        ASSERT_TRUE(conexao.ExecutaDML(
            QStringLiteral("UPDATE MCC_COMISSAO_REGRA SET COD_REGRA = %1 WHERE COD_COMISSAO = 935 AND COD_REGRA = %2")
                .arg(por)
                .arg(de)));
    }

    void recomeca()
    {
        limpa();
        for (const char* s : {"DELETE FROM MCC_COMISSAO_REGRA WHERE COD_COMISSAO = 935",
                              "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 935, 9035)",
                              "DELETE FROM MCC_REGRA_PECA WHERE COD_REGRA = 9037", "DELETE FROM MCC_REGRA WHERE COD_REGRA = 9037",
                              "UPDATE MCC_COMISSAO SET VENDEDOR = '900001,900002' WHERE EMPRESA = 7 AND COD_COMISSAO = 935",
                              "UPDATE MCC_COMISSAO SET VENDEDOR = '900003' WHERE EMPRESA = 7 AND COD_COMISSAO = 936"})
            ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
    }
};

const Item kDuasX = {1001, 2, 1000, 0, 0, 400, 0, 0, 0, 0};  // 2 x 500.00, cost 400.00
const Item kUmaX = {1001, 1, 500, 0, 0, 200, 0, 0, 0, 0};
const Colunas kPorItem2 = {col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "2")};
// Quantity bands paid once on the month's total: 1 to 999 units 100.00.
const Colunas kBandaUmaVez = {col("TIPO_FAIXA", "'Q'"), col("TRATAR_TIPO_CALCULO_QTD", "'S'"), col("FAIXA1_INI", "1"),
                              col("FAIXA1_FIM", "999"), col("PER_FAIXA1", "0"), col("VAL_FAIXA1", "100")};

// The rule kinds a corrected invoice is run under, with what February
// credits ANA for kDuasX.
struct RegraDoCaso {
    const char* nome;
    Colunas regra;
    double credito;
};
const RegraDoCaso kRegrasDaCorrecao[] = {
    {"por item, valor 2 %", kPorItem2, 20},
    // 2 % of the profit: 1,000.00 - 400.00.
    {"por item, lucro 2 %", kPorItem2 + Colunas{col("APLICAR_SOBRE", "'L'")}, 12},
    // Invoice level, bands from 0,00 (each invoice credited on its own).
    {"por nota, faixas desde 0", {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"),
                                  col("PER_FAIXA1", "2")}, 20},
    // Invoice level at 2 % over the salesperson's totals: the month nets.
    {"por nota, sobre os totais", {col("PER_COMISSAO", "2")}, 20},
    // Item level, value bands: 3 % from 500.01.
    {"por item, faixas de valor", {col("TIPO_CALCULO", "'I'"), col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"),
                                   col("FAIXA1_FIM", "500"), col("PER_FAIXA1", "1"), col("FAIXA2_INI", "500.01"),
                                   col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "3")}, 30},
    // A band paid once on the month's 2 units.
    {"banda paga uma vez", kBandaUmaVez, 100},
};

}  // namespace

TEST_F(CalculoPecasRegistro, TheInvoicesSalespersonCorrectedTakesBackFromWhomItCredited)
{
    // ANA sells 2 x 500.00 on 10 February; on 1 March the invoice is
    // corrected to BRUNO and the whole sale comes back on 5 March. February
    // paid: the credit went to ANA and March takes it back from her, BRUNO
    // 0.00. Open, February as it stands today credits BRUNO, and March
    // takes it back from him.
    for (const RegraDoCaso& c : kRegrasDaCorrecao)
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (pago ? ", fevereiro pago" : ", fevereiro aberto"));
            recomeca();
            regra(c.regra);
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {kDuasX});
            nota(7, 52, "P73", kMarco + 5, 5002, 0, {kDuasX}, 5001);
            mes(2, {935}, pago);
            EXPECT_NEAR(comissao(900001), c.credito, 1e-9);
            corrige(72);
            if (!pago) {
                mes(2, {935}, false);
                EXPECT_NEAR(comissao(900001), 0, 1e-9);
                EXPECT_NEAR(comissao(900002), c.credito, 1e-9);
            }
            mes(3, {935}, false);
            EXPECT_NEAR(comissao(900001), pago ? -c.credito : 0, 1e-9);
            EXPECT_NEAR(comissao(900002), pago ? 0 : -c.credito, 1e-9);
        }
}

TEST_F(CalculoPecasRegistro, TheInvoiceCorrectedToSomeoneOutsideTheSchemeTakesBackFromWhomItCredited)
{
    // ANA alone in scheme 935 sells 2 x 500.00 on 10 February; on 1 March
    // the invoice is corrected to BRUNO, who scheme 936 runs, or to 800001,
    // whom no scheme runs, and the whole sale comes back on 5 March. With
    // 935's and 936's Februaries paid, 935 takes the credit back from ANA
    // and nothing comes back from the invoice's new salesperson. Open,
    // February as it stands today credits the new salesperson where a scheme
    // runs him, and March takes it back from him there.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "INSERT INTO FAT_VENDEDOR (EMPRESA, REVENDA, VENDEDOR, USUARIO, EXTERNO) VALUES (7, 7, 74, 800001, 'N')")));
    for (const RegraDoCaso& c : kRegrasDaCorrecao)
        for (const int novo : {72, 74})
            for (const bool pago : {true, false}) {
                SCOPED_TRACE(std::string(c.nome) + (novo == 72 ? ", BRUNO em 936" : ", 800001 sem esquema") +
                             (pago ? ", fevereiro pago" : ", fevereiro aberto"));
                recomeca();
                vendedores(935, "900001");
                vendedores(936, "900002,900003");
                const int usuario = novo == 72 ? 900002 : 800001;
                regra(c.regra);
                nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {kDuasX});
                nota(7, 52, "P73", kMarco + 5, 5002, 0, {kDuasX}, 5001);
                mes(2, {935, 936}, pago);
                EXPECT_NEAR(comissao(900001), c.credito, 1e-9);
                corrige(novo);
                const double hoje = novo == 72 ? c.credito : 0;  // February today, in 936
                if (!pago) {
                    mes(2, {935, 936}, false);
                    EXPECT_NEAR(comissao(900001), 0, 1e-9);
                    EXPECT_NEAR(comissao(usuario, 936), hoje, 1e-9);
                }
                mes(3, {935, 936}, false);
                EXPECT_NEAR(comissao(900001), pago ? -c.credito : 0, 1e-9);
                EXPECT_NEAR(comissao(usuario, 935), 0, 1e-9);
                EXPECT_NEAR(comissao(usuario, 936), pago ? 0 : -hoje, 1e-9);
            }
}

TEST_F(CalculoPecasRegistro, ASalespersonMovedToAnotherSchemeIsTakenBackOnceWhereTheyRunNow)
{
    // BRUNO's 2 x 500.00 at 2 % item by item in scheme 935 (20.00); on 1
    // March he moves to 936, whose February ran CARLA only. One unit back
    // on 5 March takes back 10.00 once, in 936, whether 935's and 936's
    // Februaries were paid or are open (open, 936's February credits him
    // today).
    struct Caso {
        const char* nome;
        bool pagaA, pagaB;
    } casos[] = {
        {"935 e 936 pagos", true, true},
        {"935 pago, 936 aberto", true, false},
        {"ambos abertos", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca();
        regra(kPorItem2);
        nota(7, 51, "P71", kFevereiro + 10, 5001, 72, {kDuasX});
        nota(7, 52, "P73", kMarco + 5, 5002, 0, {kUmaX}, 5001);
        mes(2, {935, 936}, false);
        EXPECT_NEAR(comissao(900002, 935), 20, 1e-9);
        if (c.pagaA)
            mes(2, {935}, true);
        if (c.pagaB)
            mes(2, {936}, true);
        vendedores(935, "900001");
        vendedores(936, "900002,900003");
        mes(3, {935, 936}, false);
        EXPECT_NEAR(comissao(900002, 935), 0, 1e-9);
        EXPECT_NEAR(comissao(900002, 936), -10, 1e-9);
    }
}

TEST_F(CalculoPecasRegistro, OfSeveralSchemesRunningTheCreditedSalespersonOneTakesItBackOnce)
{
    // ANA's 2 x 500.00 at 2 % item by item credited in scheme 935 (20.00),
    // with 936 and 937 running CARLA; every February paid. On 1 March
    // schemes 936 and 937 run ANA too, and 935 keeps her or lets her go;
    // the invoice keeps her or is corrected to BRUNO (whom 935 runs). One
    // unit back on 5 March takes back 10.00 once: in 935 while it runs her,
    // else in the first of the others by key, 936.
    struct Caso {
        const char* nome;
        const char* em935;
        int vendedorDaNota;
        double em[3];  // ANA's take-back in 935, 936 and 937
    } casos[] = {
        {"935 ainda a tem", "900001,900002", 71, {-10, 0, 0}},
        {"935 a deixou", "900002", 71, {0, -10, 0}},
        {"935 a deixou, nota corrigida para BRUNO", "900002", 72, {0, -10, 0}},
    };
    for (const char* s :
         {"INSERT INTO MCC_COMISSAO (EMPRESA, REVENDA, COD_COMISSAO, DES_COMISSAO, VENDEDOR, PERMISSAO, CALC_DSR, "
          "DSR_EMBUTIDO, TIPO_FORMULA) VALUES (7, 7, 937, 'FORMULA PECAS C', '900003', 'N', 'N', 'N', 1)",
          "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 937, 9035)"})
        ASSERT_TRUE(conexao.ExecutaDML(QString::fromLatin1(s))) << s;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca();
        vendedores(937, "900003");
        vendedores(935, "900001");
        regra(kPorItem2);
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {kDuasX});
        nota(7, 52, "P73", kMarco + 5, 5002, 0, {kUmaX}, 5001);
        mes(2, {935, 936, 937}, true);
        EXPECT_NEAR(comissao(900001, 935), 20, 1e-9);
        vendedores(935, c.em935);
        vendedores(936, "900001,900003");
        vendedores(937, "900001,900003");
        corrige(c.vendedorDaNota);
        mes(3, {935, 936, 937}, false);
        const int formulas[] = {935, 936, 937};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(comissao(900001, formulas[i]), c.em[i], 1e-9) << formulas[i];
        EXPECT_NEAR(comissao(900002, 935), 0, 1e-9);
    }
}

TEST_F(CalculoPecasRegistro, ARuleReplacedAcrossKindsTakesBackWhatTheOldOneCredited)
{
    // February credits 2 units under one rule; on 1 March another kind of
    // rule replaces it and one unit comes back. Paid, the record is taken
    // back by its share of units; open, February is what the new rule
    // credits it today.
    struct Caso {
        const char* nome;
        Colunas antes, depois;
        double credito, devolvidoPago, devolvidoAberto;
    } casos[] = {
        // 2 % item by item (20.00) replaced by a band paid once (100.00 on
        // February's 2 units today).
        {"por item trocada por banda paga uma vez", kPorItem2, kBandaUmaVez, 20, -10, -50},
        // The band paid once (100.00) replaced by 2 % item by item (20.00
        // today).
        {"banda paga uma vez trocada por item", kBandaUmaVez, kPorItem2, 100, -50, -10},
        // The band paid once replaced by invoice level, bands from 0,00 at 2 %.
        {"banda paga uma vez trocada por nota",
         kBandaUmaVez,
         {col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"), col("FAIXA1_FIM", "100000"), col("PER_FAIXA1", "2")},
         100,
         -50,
         -10},
    };
    for (const Caso& c : casos)
        for (const bool pago : {true, false}) {
            SCOPED_TRACE(std::string(c.nome) + (pago ? ", fevereiro pago" : ", fevereiro aberto"));
            recomeca();
            regra(c.antes);
            nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {kDuasX});
            nota(7, 52, "P73", kMarco + 5, 5002, 0, {kUmaX}, 5001);
            mes(2, {935}, pago);
            EXPECT_NEAR(comissao(900001), c.credito, 1e-9);
            novaRegra(9037, c.depois);
            troca(9035, 9037);
            mes(3, {935}, false);
            EXPECT_NEAR(comissao(900001), pago ? c.devolvidoPago : c.devolvidoAberto, 1e-9);
        }
}

TEST_F(CalculoPecasRegistro, ABandPaidOnceIsTakenBackOfTheRecordsItsValueWasRecordedOn)
{
    // ANA's February invoice of 1 x A-1001 and 2 x A-1002: the band paid
    // once, 100.00 on 3 units, is recorded on its lines by units: 1/3 of
    // 100.00 is 33.33 on the A-1001 line and the 66.67 left on the A-1002
    // line. One A-1002 back in March takes half of its line's record,
    // 33.335, to even: 33.34 (a share by units of the band, 100.00 x 1/3,
    // would be 33.33); the A-1001 unit its whole record, 33.33; both lines
    // the whole 100.00. February paid, or open and built as its payment
    // would store it.
    const NotaDoCaso venda = {51, 5001, kFevereiro + 10,
                              {{1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}, {1002, 2, 200, 0, 0, 80, 0, 0, 0, 0}}};
    const Item umaA1002 = {1002, 1, 100, 0, 0, 40, 0, 0, 0, 0};
    const Item aA1001 = {1001, 1, 100, 0, 0, 40, 0, 0, 0, 0};
    const struct {
        const char* nome;
        QList<Item> volta;
        double devolvido;
    } casos[] = {
        {"uma A-1002", {umaA1002}, -33.34},
        {"a A-1001", {aA1001}, -33.33},
        {"a nota inteira", venda.itens, -100},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        confereDevolucao(kBandaUmaVez, {venda}, c.volta, 100, c.devolvido);
    }
}

TEST_F(CalculoPecasRegistro, AUnitReturnedInItsSalesMonthLeavesTheBandOnTheUnitsKept)
{
    // ANA sells 2 x A-1001 on 10 February and one comes back on 20
    // February: February's quantity is 1, the band paid once 100.00, all of
    // it recorded on the sale's line. The February return took nothing of
    // it (it lowered the quantity), so the other unit back on 5 March takes
    // the whole 100.00 and the sale nets to nothing. February paid or open.
    for (const bool pago : {true, false}) {
        SCOPED_TRACE(pago ? "fevereiro pago" : "fevereiro aberto");
        recomeca();
        regra(kBandaUmaVez);
        nota(7, 51, "P71", kFevereiro + 10, 5001, 71, {kDuasX});
        nota(7, 52, "P73", kFevereiro + 20, 5002, 0, {kUmaX}, 5001);
        nota(7, 53, "P73", kMarco + 5, 5003, 0, {kUmaX}, 5001);
        mes(2, {935}, pago);
        EXPECT_NEAR(comissao(900001), 100, 1e-9);
        mes(3, {935}, false);
        EXPECT_NEAR(comissao(900001), -100, 1e-9);
    }
}

TEST_F(CalculoPecasRegistro, ASalesMonthRepaidAfterALaterMonthTookPartBackLeavesTheRemainder)
{
    // 2 % item by item: January's 2 x 500.00 paid (20.00); February takes
    // back one unit (10.00, paid); January reopened, the rule raised to 3 %
    // and repaid (30.00); March takes back the other unit: what remains of
    // the record, 30.00 - 10.00 = 20.00 (the sale ends at +0.00 for ANA
    // beside February's -10.00). With February left open it takes back
    // half of the record as it stands, 15.00, and March the other 15.00.
    for (const bool fevereiroPago : {true, false}) {
        SCOPED_TRACE(fevereiroPago ? "fevereiro pago" : "fevereiro aberto");
        recomeca();
        regra(kPorItem2);
        nota(7, 51, "P71", int(EncodeDate(2026, 1, 10)), 5001, 71, {kDuasX});
        nota(7, 52, "P73", kFevereiro + 5, 5002, 0, {kUmaX}, 5001);
        nota(7, 53, "P73", kMarco + 5, 5003, 0, {kUmaX}, 5001);
        mes(1, {935}, true);
        EXPECT_NEAR(comissao(900001), 20, 1e-9);
        mes(2, {935}, fevereiroPago);
        EXPECT_NEAR(comissao(900001), -10, 1e-9);
        reabre(1, {935});
        regra(Colunas{col("TIPO_CALCULO", "'I'"), col("PER_COMISSAO", "3")});
        mes(1, {935}, true);
        EXPECT_NEAR(comissao(900001), 30, 1e-9);
        if (!fevereiroPago) {
            mes(2, {935}, false);
            EXPECT_NEAR(comissao(900001), -15, 1e-9);
        }
        mes(3, {935}, false);
        EXPECT_NEAR(comissao(900001), fevereiroPago ? -20 : -15, 1e-9);
    }
}

TEST_F(CalculoPecasRegistro, AReturnLineMeetsTheSaleLineNearestItsUnitPrice)
{
    // Item level, value bands: X sold as 3 x 250.00 (3 %, 22.50) and 1 x
    // 100.00 (1 %, 1.00) in February. One X back at 99.00 or 101.00 meets
    // the 100.00 line, nearest its price (-1.00; before: the 250.00 line's
    // unit, -7.50); at 240.00 the 250.00 line (-7.50). Paid and open alike.
    const Colunas faixas = {col("TIPO_CALCULO", "'I'"), col("TIPO_FAIXA", "'V'"), col("FAIXA1_INI", "0"),
                            col("FAIXA1_FIM", "500"),   col("PER_FAIXA1", "1"),   col("FAIXA2_INI", "500.01"),
                            col("FAIXA2_FIM", "100000"), col("PER_FAIXA2", "3")};
    const NotaDoCaso venda = {51, 5001, kFevereiro + 10,
                              {{1001, 3, 750, 0, 0, 300, 0, 0, 0, 0}, {1001, 1, 100, 0, 0, 40, 0, 0, 0, 0}}};
    const std::pair<double, double> casos[] = {{99, -1}, {101, -1}, {100, -1}, {240, -7.5}, {260, -7.5}};
    for (const auto& [preco, devolvido] : casos) {
        SCOPED_TRACE(preco);
        confereDevolucao(faixas, {venda}, {{1001, 1, preco, 0, 0, 40, 0, 0, 0, 0}}, 23.5, devolvido);
    }
}
