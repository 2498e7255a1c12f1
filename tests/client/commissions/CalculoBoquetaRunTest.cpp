// The counter calculator over the small workshop of CalculoBoquetaFixture.h:
// every rule row and summary value worked out by hand.
#include "tests/client/commissions/CalculoBoquetaFixture.h"

#include "client/commissions/CalculoBoqueta.h"

using commissions::RunResult;
using namespace calculo;

namespace {

const QString kRegra = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA");
const QString kResumo = QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR");

class CalculoBoquetaRun : public CalculoBoquetaBase {
protected:
    void executa()
    {
        Marca({911});
        const RunResult r = motor->Executar();
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }

    double total(int vendedor, const char* campo)
    {
        return Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, vendedor, 9105}, QString::fromLatin1(campo)).toDouble();
    }
    double resumo(int vendedor, const char* campo)
    {
        return Valor(motor->cdsResumo, kResumo, {7, 7, 911, vendedor}, QString::fromLatin1(campo)).toDouble();
    }
    // Per salesperson: TOTAL_PECAS, PER_COMISSAO, TOTAL_COMISSAO of the rule
    // row, and the same commission in the summary's TOTAL_BOQUETA,
    // TOTAL_COMISSAO and TOTAL_SALARIO.
    void confere(int vendedor, double pecas, double percentual, double comissao)
    {
        SCOPED_TRACE(vendedor);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_PECAS"), pecas);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_VENDAS"), pecas);
        EXPECT_DOUBLE_EQ(total(vendedor, "PER_COMISSAO"), percentual);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_COMISSAO"), comissao);
        EXPECT_DOUBLE_EQ(total(vendedor, "TOTAL_SALARIO"), comissao);
        EXPECT_DOUBLE_EQ(resumo(vendedor, "TOTAL_BOQUETA"), comissao);
        EXPECT_DOUBLE_EQ(resumo(vendedor, "TOTAL_COMISSAO"), comissao);
        EXPECT_DOUBLE_EQ(resumo(vendedor, "TOTAL_SALARIO"), comissao);
    }

    // The detail rows of a salesperson, in ORDEM order: "kind sale discount
    // net franchise" each.
    QStringList detalhes(int vendedor)
    {
        TClientDataSet& d = motor->cdsAnaliticoBoqueta;
        d.SetFilter(QStringLiteral("VENDEDOR = %1").arg(vendedor));
        d.SetFiltered(true);
        QMap<int, QString> linhas;
        for (d.First(); !d.Eof(); d.Next()) {
            auto v = [&](const char* c) { return QString::number(d.FieldByName(QString::fromLatin1(c)).AsFloat(), 'f', 2); };
            linhas.insert(d.FieldByName(QStringLiteral("ORDEM")).AsInteger(),
                          d.FieldByName(QStringLiteral("NRO_OS")).AsString() +
                              d.FieldByName(QStringLiteral("TIPO_SERVICO")).AsString() + u' ' + v("VAL_VENDA") +
                              u' ' + v("VAL_DESCONTO") + u' ' + v("VAL_LIQUIDO") + u' ' + v("VAL_FRANQUIA"));
        }
        d.SetFiltered(false);
        return linhas.values();
    }

    // The same, sorted as text (a sale and a return list of one work order
    // share the sort keys of the source rows).
    QStringList ordenados(int vendedor)
    {
        QStringList l = detalhes(vendedor);
        l.sort();
        return l;
    }

};

}  // namespace

TEST_F(CalculoBoquetaRun, BandsOnEachSalespersonsOwnTotalReturnsIncluded)
{
    // Internal and external; the franchise discount left out of the discount,
    // the discount taken off. Bands: 250.00 to 1,000.00 at 3 %, 1,000.01 to
    // 5,000.00 at 4.5 %.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_TOTAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_TOTAL_FAIXA2"),
          QStringLiteral("'1100', 'N', 'S', 'I', 250, 1000, 3, 1000.01, 5000, 4.5"));
    executa();

    // 900001: OS 1 sold 500.00 less 15.00 = 485.00; its return list of item
    // 501 takes back 200.00 less 15.00 = 185.00: 300.00 in band 1, 9.00.
    EXPECT_EQ(ordenados(900001), (QStringList{"1I -200.00 -15.00 -185.00 5.00", "1I 500.00 15.00 485.00 5.00"}));
    confere(900001, 300, 3, 9);
    // 900002: OS 2 960.00 (the line wholly returned to stock left out), OS 3 1,000.00:
    // 1,960.00 in band 2, 88.20.
    EXPECT_EQ(detalhes(900002), (QStringList{"2I 1000.00 40.00 960.00 10.00", "3E 1000.00 0.00 1000.00 0.00"}));
    confere(900002, 1960, 4.5, 88.2);
    // 900003: OS 4 internal before external on the same day, 150.00: in no
    // band, 0. Its return list in OS 2 has no sale list of its own.
    EXPECT_EQ(detalhes(900003), (QStringList{"4I 100.00 0.00 100.00 0.00", "4E 50.00 0.00 50.00 0.00"}));
    confere(900003, 150, 0, 0);

    // The rest of the return's detail row.
    TClientDataSet& d = motor->cdsAnaliticoBoqueta;
    ASSERT_TRUE(d.Locate(QStringLiteral("VENDEDOR;VAL_VENDA"), QVariantList{900001, -200.0}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_VENDA")).AsString(), QStringLiteral("BP"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_TIPO_VENDA")).AsString(), QStringLiteral("BOQUETA"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), 900001);
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("3002"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("CLIENTE TESTE"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOME_DEPARTAMENTO")).AsString(), QStringLiteral("OFICINA"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_CATEGORIA_SERVICO")).AsString(), QStringLiteral("FILTROS"));
    EXPECT_EQ(d.FieldByName(QStringLiteral("EMPRESA_OS")).AsInteger(), 7);
    EXPECT_EQ(d.FieldByName(QStringLiteral("DTA_VENDA")).AsDateTime(), dia(5));
    EXPECT_EQ(d.FieldByName(QStringLiteral("DES_REGRA")).AsString(), QStringLiteral("REGRA BOQUETA TESTE"));
    EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, 900001, 9105}, QStringLiteral("DES_TIPO_REGRA")),
              QVariant(QStringLiteral("BOQUETA")));
}

TEST_F(CalculoBoquetaRun, FixedPercentageWithTheWholeDiscount)
{
    // Whole discount taken off; the bands are ignored under a fixed 1.5 %.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL, "
                         "FAIXA1_INI, FAIXA1_FIM, PER_TOTAL_FAIXA1"),
          QStringLiteral("'1100', 'S', 'S', 'I', 1.5, 0, 100000, 10"));
    executa();
    // 900001: 480.00 - 180.00 = 300.00 -> 4.50.
    EXPECT_EQ(ordenados(900001), (QStringList{"1I -200.00 -20.00 -180.00 5.00", "1I 500.00 20.00 480.00 5.00"}));
    confere(900001, 300, 1.5, 4.5);
    // 900002: 950.00 + 1,000.00 = 1,950.00 -> 29.25.
    confere(900002, 1950, 1.5, 29.25);
    // 900003: 150.00 -> 2.25.
    confere(900003, 150, 1.5, 2.25);
}

TEST_F(CalculoBoquetaRun, PercentageRoundsItsExactHalfCentsToEven)
{
    // The totals of the whole-discount case under a fixed 0.33 %: 300.00 ->
    // 0.99; 1,950.00 -> 6.435 -> 6.44; 150.00 -> 0.495 -> 0.50.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'1100', 'S', 'S', 'I', 0.33"));
    executa();
    confere(900001, 300, 0.33, 0.99);
    confere(900002, 1950, 0.33, 6.44);
    confere(900003, 150, 0.33, 0.50);
}

TEST_F(CalculoBoquetaRun, DepartmentIncidenceCreditsEveryRowToEachSalesperson)
{
    // Internal only, the discount shown but not taken off, 2 % fixed: each of
    // the three gets all four internal rows, 500.00 - 200.00 + 1,000.00 +
    // 100.00 = 1,400.00, and 28.00.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'0100', 'N', 'N', 'D', 2"));
    executa();
    for (int v : {900001, 900002, 900003}) {
        EXPECT_EQ(ordenados(v), (QStringList{"1I -200.00 -15.00 -200.00 5.00", "1I 500.00 15.00 500.00 5.00",
                                             "2I 1000.00 40.00 1000.00 10.00", "4I 100.00 0.00 100.00 0.00"}))
            << v;
        confere(v, 1400, 2, 28);
    }
    EXPECT_EQ(motor->cdsAnaliticoBoqueta.RecordCount(), 12);
}

TEST_F(CalculoBoquetaRun, BandsOnlyWhenTheFirstBandPays)
{
    // The first band pays 0 %: no band is consulted, whatever the second says.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, FAIXA1_INI, FAIXA1_FIM, "
                         "PER_TOTAL_FAIXA1, FAIXA2_INI, FAIXA2_FIM, PER_TOTAL_FAIXA2"),
          QStringLiteral("'1100', 'S', 'S', 'I', 0, 100, 0, 100.01, 100000, 5"));
    executa();
    confere(900001, 300, 0, 0);
    confere(900002, 1950, 0, 0);
}

TEST_F(CalculoBoquetaRun, RuleWithoutKindsSendsNoQuery)
{
    // No work-order kind checked: the counter text is empty; nothing is sent
    // for it and the run ends well with no rule rows.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'0000', 'S', 'S', 'I', 2"));
    motor->setRecording(true);
    executa();
    for (const QString& s : motor->recordedStatements()) {
        EXPECT_FALSE(s.trimmed().isEmpty());
        EXPECT_FALSE(s.contains(QStringLiteral("PEC_ROMANEIO"))) << s.toStdString();
    }
    EXPECT_TRUE(motor->recordedStatements().join(u'\n').contains(QStringLiteral("MCC_REGRA_BOQUETA")));
    EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, {7, 7, 911, 900001, 9105}, QStringLiteral("TOTAL_PECAS")),
              QVariant(QStringLiteral("<sem linha>")));
    EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_BOQUETA"), 0);
}

TEST_F(CalculoBoquetaRun, PartLineOfTwoRequestersCountsOnceForTheTeam)
{
    // OS 7, internal, closed 25/03: item 502 2 x 61.73 = 123.46, handed out on
    // sale lists of 900001 and of 900002. Internal only, the discount not
    // taken off, 2 % fixed.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 502, "INT", 2, 0, 61.73, 0, 0);
    lista(7, 502, 900001, "V");
    lista(7, 502, 900002, "V");
    struct Caso {
        const char* incidencia;
        const char* equipe;
        double pecas1, pecas2, pecas3, comissao1, comissao2, comissao3;
    } casos[] = {
        // Each requester gets the line in full: 900001 500.00 - 200.00 +
        // 123.46 = 423.46 -> 8.4692; 900002 1,000.00 + 123.46 -> 22.4692;
        // 900003 100.00 -> 2.00.
        {"I", "NULL", 423.46, 1123.46, 100, 8.47, 22.47, 2},
        // The team once: 1,400.00 + 123.46 = 1,523.46 -> 30.4692.
        {"D", "NULL", 1523.46, 1523.46, 1523.46, 30.47, 30.47, 30.47},
        // Only the team's lists: OS 2 1,000.00, OS 4 100.00 and OS 7 through
        // 900002's list: 1,223.46 -> 24.4692.
        {"D", "'900002,900003'", 1223.46, 1223.46, 1223.46, 24.47, 24.47, 24.47},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.incidencia) + c.equipe);
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, EQUIPE_VENDEDORES, "
                             "PER_COMISSAO_TOTAL"),
              QStringLiteral("'0100', 'N', 'N', '%1', %2, 2")
                  .arg(QString::fromLatin1(c.incidencia), QString::fromLatin1(c.equipe)));
        executa();
        confere(900001, c.pecas1, 2, c.comissao1);
        confere(900002, c.pecas2, 2, c.comissao2);
        confere(900003, c.pecas3, 2, c.comissao3);
        // OS 7 in one detail row per salesperson credited with it.
        for (int v : {900001, 900002, 900003}) {
            const QStringList linhas = detalhes(v).filter(QStringLiteral("7I "));
            EXPECT_EQ(linhas.size(), std::string(c.incidencia) == "I" && v == 900003 ? 0 : 1) << v;
        }
    }
}

TEST_F(CalculoBoquetaRun, PartLineCountsOncePerRequesterAndListTypeHoweverManyLists)
{
    // OS 7, internal, closed 25/03: item 501 3 x 93.33 = 279.99 handed out by
    // 900001 on two sale lists (2 then 1) and by 900002 on one; item 502
    // 1 x 45.45 (discount 0.91) sold by 900001 and given back on two return
    // lists of 900001.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 501, "INT", 3, 0, 93.33, 0, 0);
    linha(7, 2, 502, "INT", 1, 0, 45.45, 0.91, 0);
    lista(7, 501, 900001, "V");
    lista(7, 501, 900001, "V");
    lista(7, 501, 900002, "V");
    lista(7, 502, 900001, "V");
    lista(7, 502, 900001, "D");
    lista(7, 502, 900001, "D");

    // Whole discount taken off, fixed 1.5 %.
    regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
          QStringLiteral("'1100', 'S', 'S', 'I', 1.5"));
    executa();

    // 900001, OS 7: one sale row of 279.99 + 45.45 = 325.44 less 0.91 =
    // 324.53 and one return row taking back 45.45 less 0.91 = 44.54. With OS 1's
    // 300.00: 579.99 x 1.5 % = 8.69985 -> 8.70.
    EXPECT_EQ(ordenados(900001), (QStringList{"1I -200.00 -20.00 -180.00 5.00", "1I 500.00 20.00 480.00 5.00",
                                              "7I -45.45 -0.91 -44.54 0.00", "7I 325.44 0.91 324.53 0.00"}))
        << "(sale, discount, net, franchise)";
    confere(900001, 579.99, 1.5, 8.70);
    // 900002 counts the same line once of its own: 1,950.00 + 279.99 =
    // 2,229.99 x 1.5 % = 33.44985 -> 33.45.
    confere(900002, 2229.99, 1.5, 33.45);
}

TEST_F(CalculoBoquetaRun, TeamLineIsWorthWhatItsRequestersListsGive)
{
    // OS 7, internal, closed 25/03: item 502 1 x 100.00. 900001 hands it out
    // on a sale list and takes it back on a return list; 900002 hands it out
    // on a sale list. Internal only, the discount not taken off, 2 % fixed.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 502, "INT", 1, 0, 100, 0, 0);
    lista(7, 502, 900001, "V");
    lista(7, 502, 900001, "D");
    lista(7, 502, 900002, "V");
    struct Caso {
        const char* incidencia;
        double pecas1, pecas2, pecas3, comissao1, comissao2, comissao3;
    } casos[] = {
        // 900001's lists give the line 0 (+100.00 - 100.00), 900002's 100.00:
        // 900001 500.00 - 200.00 + 0 = 300.00 -> 6.00; 900002 1,000.00 +
        // 100.00 = 1,100.00 -> 22.00; 900003 100.00 -> 2.00.
        {"I", 300, 1100, 100, 6, 22, 2},
        // The team gets what its requesters' lists give, the line once:
        // 1,400.00 + 100.00 = 1,500.00 -> 30.00 each (900001's return list
        // does not cancel 900002's sale list).
        {"D", 1500, 1500, 1500, 30, 30, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.incidencia);
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
              QStringLiteral("'0100', 'N', 'N', '%1', 2").arg(QString::fromLatin1(c.incidencia)));
        executa();
        confere(900001, c.pecas1, 2, c.comissao1);
        confere(900002, c.pecas2, 2, c.comissao2);
        confere(900003, c.pecas3, 2, c.comissao3);
    }
    // Under the team each member's detail shows OS 7 once, as 900002's sale.
    for (int v : {900001, 900002, 900003})
        EXPECT_EQ(detalhes(v).filter(QStringLiteral("7I ")), QStringList{"7I 100.00 0.00 100.00 0.00"}) << v;
    TClientDataSet& d = motor->cdsAnaliticoBoqueta;
    ASSERT_TRUE(d.Locate(QStringLiteral("VENDEDOR;NRO_OS"), QVariantList{900003, QStringLiteral("7")}));
    EXPECT_EQ(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), 900002);
}

TEST_F(CalculoBoquetaRun, PartlyReturnedLineCountsTheUnitsKept)
{
    // OS 7, internal, closed 25/03: item 501 3 x 100.00, one unit returned to
    // stock, discount 10.00 of which franchise 5.00, on a sale list of 900003.
    // The two units kept: 200.00, discount 10.00 x 2/3 = 6.666... -> 6.67,
    // franchise 5.00 x 2/3 = 3.333... -> 3.33. Internal and external, the
    // discount taken off, 2 % fixed; 900003 already has OS 4's 150.00.
    ordem(7, dia(25), 0, 5);
    linha(7, 1, 501, "INT", 3, 1, 100, 10, 5);
    lista(7, 501, 900003, "V");
    struct Caso {
        const char* naoSubtrair;
        const char* linha;  // OS 7's detail row: sale, discount, net, franchise
        double pecas, comissao;
    } casos[] = {
        // The whole discount: 200.00 - 6.67 = 193.33; 150.00 + 193.33 =
        // 343.33 x 2 % = 6.8666 -> 6.87 (the line left out gave 3.00).
        {"S", "7I 200.00 6.67 193.33 3.33", 343.33, 6.87},
        // The franchise discount left out: 6.67 - 3.33 = 3.34, net 196.66;
        // 346.66 x 2 % = 6.9332 -> 6.93.
        {"N", "7I 200.00 3.34 196.66 3.33", 346.66, 6.93},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.naoSubtrair);
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
              QStringLiteral("'1100', '%1', 'S', 'I', 2").arg(QString::fromLatin1(c.naoSubtrair)));
        executa();
        EXPECT_EQ(detalhes(900003).filter(QStringLiteral("7I ")), QStringList{QString::fromLatin1(c.linha)});
        confere(900003, c.pecas, 2, c.comissao);
    }
}

TEST_F(CalculoBoquetaRun, InvoiceNumberOfTheWorkOrdersKind)
{
    // OS 1's invoices: 3001 and 3002 internal, 3005 external; OS 3
    // (external) has none. 1 % fixed, internal and external.
    struct Caso {
        const char* banco;
        const char* notaOS1;
        const char* notaOS3;
    } casos[] = {{"ORACLE", "3002", "0"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        apl.SetBancoDados(QString::fromLatin1(c.banco));
        regra(QStringLiteral("TIPO_OS, NAO_SUBTRAIR_FRANQUIA, CONSIDERA_DESCONTO, INCIDENCIA, PER_COMISSAO_TOTAL"),
              QStringLiteral("'1100', 'S', 'S', 'I', 1"));
        executa();
        TClientDataSet& d = motor->cdsAnaliticoBoqueta;
        QStringList notas;
        for (d.First(); !d.Eof(); d.Next())
            if (d.FieldByName(QStringLiteral("NRO_OS")).AsString() != QLatin1String("2") &&
                d.FieldByName(QStringLiteral("NRO_OS")).AsString() != QLatin1String("4"))
                notas << d.FieldByName(QStringLiteral("NRO_OS")).AsString() + u' ' +
                             d.FieldByName(QStringLiteral("NOTA")).AsString();
        notas.sort();
        // OS 1's sale and return rows, OS 3's row.
        EXPECT_EQ(notas, (QStringList{QStringLiteral("1 ") + QString::fromLatin1(c.notaOS1),
                                      QStringLiteral("1 ") + QString::fromLatin1(c.notaOS1),
                                      QStringLiteral("3 ") + QString::fromLatin1(c.notaOS3)}));
    }
}
