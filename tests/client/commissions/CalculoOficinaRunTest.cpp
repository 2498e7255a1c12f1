// The workshop calculator's runs over the fixture's work orders: totals,
// commission, detail rows, taxes, franchise, credited person.
#include "tests/client/commissions/CalculoOficinaFixture.h"

using commissions::RunResult;
using commissions::roundCents;
using namespace calculo;
using oficinateste::CalculoOficinaRun;
using oficinateste::kFormula;
using oficinateste::kRegra;

TEST_F(CalculoOficinaRun, TotalsAndCommissionByWhatTheRuleAppliesTo)
{
    struct Caso {
        const char* regra;
        // 900001: services, parts, franchise, commission, summary services, summary parts
        double s1, p1, f1, c1, rs1, rp1;
        // 900002: services, commission, summary services
        double s2, c2, rs2;
    } casos[] = {
        // Total 2 %: 1000 x 2 % + 500 x 2 %; the franchise earns nothing. 90 x 2 %.
        {"PER_COMISSAO_TOTAL = 2", 1000, 500, 200, 30.00, 20.00, 10.00, 90, 1.80, 1.80},
        // Services 2 % over franchise + services: 1200 x 2 %; 502 keeps its
        // franchise discount in the value: 94 x 2 %.
        {"APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 2, NAO_SUBTRAIR_FRANQUIA = 'S'", 1000, 500, 200, 24.00, 24.00, 0,
         94, 1.88, 1.88},
        // Parts 3 % over franchise + parts: 700 x 3 %.
        {"APLICAR_SOBRE = 'P', PER_COMISSAO_PECA = 3", 1000, 500, 200, 21.00, 0, 21.00, 90, 0, 0},
        // Bands over the total sold: 1700 in the second (3 %), 90 in the first (1 %).
        {"FAIXA1_INI = 1, FAIXA1_FIM = 1000, PER_TOTAL_FAIXA1 = 1, FAIXA2_INI = 1000.01, FAIXA2_FIM = 99999, "
         "PER_TOTAL_FAIXA2 = 3, TIPO_FAIXA = 'T'",
         1000, 500, 200, 45.00, 30.00, 15.00, 90, 0.90, 0.90},
        // Bands over services + franchise (1200 and 90), services percentage.
        {"APLICAR_SOBRE = 'S', FAIXA1_INI = 1, FAIXA1_FIM = 1000, PER_SERVICO_FAIXA1 = 1, FAIXA2_INI = 1000.01, "
         "FAIXA2_FIM = 99999, PER_SERVICO_FAIXA2 = 2.5, TIPO_FAIXA = 'S'",
         1000, 500, 200, 30.00, 30.00, 0, 90, 0.90, 0.90},
        // A first band starting at 0 pays no band percentage.
        {"FAIXA1_INI = 0, FAIXA1_FIM = 99999, PER_TOTAL_FAIXA1 = 5, TIPO_FAIXA = 'T'", 1000, 500, 200, 0, 0, 0, 90, 0, 0},
        // Exact half cents go to the even cent. Total 0.45 %: 1000 -> 4.50 and
        // 500 -> 2.25; 90 -> 0.405 -> 0.40.
        {"PER_COMISSAO_TOTAL = 0.45", 1000, 500, 200, 6.75, 4.50, 2.25, 90, 0.40, 0.40},
        // Services 0.25 % over franchise + services: 1200 -> 3.00; 94 ->
        // 0.235 -> 0.24.
        {"APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 0.25, NAO_SUBTRAIR_FRANQUIA = 'S'", 1000, 500, 200, 3.00, 3.00, 0,
         94, 0.24, 0.24},
        // OUTROS at 0.45 % off the services: 1000 - 4.50 = 995.50, 90 - 0.405
        // -> 90 - 0.40 = 89.60. Total 2 %: 995.50 -> 19.91 and 500 -> 10.00;
        // 89.60 -> 1.792 -> 1.79.
        {"PER_COMISSAO_TOTAL = 2, PER_IMPOSTO_OUTROS_SERV = 0.45, IMPOSTOS_SERVICOS = '000001'", 995.50, 500, 200, 29.91,
         19.91, 10.00, 89.60, 1.79, 1.79},
    };
    for (const Caso& c : casos) {
        const RunResult r = calcula(QString::fromLatin1(c.regra));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), c.s1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), c.p1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), c.f1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_VENDAS"), c.s1 + c.p1 + c.f1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.c1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SALARIO"), c.c1) << c.regra;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_SERVICOS"), c.rs1) << c.regra;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_PECAS_OFICINA"), c.rp1) << c.regra;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_COMISSAO"), c.c1) << c.regra;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_SALARIO"), c.c1) << c.regra;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_SERVICOS"), c.s2) << c.regra;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), c.c2) << c.regra;
        EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_SERVICOS"), c.rs2) << c.regra;
        EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_COMISSAO"), c.c2) << c.regra;
        EXPECT_DOUBLE_EQ(total(900002, "TOTAL_QTDE"), 0) << c.regra;
    }
}

TEST_F(CalculoOficinaRun, DetailRowsPerWorkOrderAndPass)
{
    const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    TClientDataSet& d = motor->cdsAnaliticoOficina;
    d.SetFilter(QStringLiteral("VENDEDOR = 900001"));
    d.SetFiltered(true);
    ASSERT_EQ(d.RecordCount(), 3);
    struct Linha {
        const char* tipo;
        const char* descricao;
        const char* servico;
        const char* categoria;
        double venda;
    } linhas[] = {{"VS", "VENDA SERVIÇOS", "I", "MECANICA", 1000},
                  {"VP", "VENDA PEÇAS", "I", "FILTROS", 500},
                  {"VF", "VENDA FRANQUIA", "F", "", 200}};
    for (const Linha& l : linhas) {
        ASSERT_TRUE(d.Locate(QStringLiteral("TIPO_VENDA"), QString::fromLatin1(l.tipo))) << l.tipo;
        EXPECT_EQ(d.FieldByName(QStringLiteral("DES_TIPO_VENDA")).AsString(), QString::fromUtf8(l.descricao));
        EXPECT_EQ(d.FieldByName(QStringLiteral("TIPO_SERVICO")).AsString(), QString::fromLatin1(l.servico)) << l.tipo;
        EXPECT_EQ(d.FieldByName(QStringLiteral("DES_CATEGORIA_SERVICO")).AsString(), QString::fromLatin1(l.categoria));
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), l.venda) << l.tipo;
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat(), 0) << l.tipo;
        EXPECT_EQ(d.FieldByName(QStringLiteral("NRO_OS")).AsString(), QStringLiteral("501"));
        EXPECT_EQ(d.FieldByName(QStringLiteral("EMPRESA_OS")).AsInteger(), 7);
        EXPECT_EQ(d.FieldByName(QStringLiteral("CLIENTE")).AsString(), QStringLiteral("CLIENTE TESTE"));
        EXPECT_EQ(d.FieldByName(QStringLiteral("NOME_DEPARTAMENTO")).AsString(), QStringLiteral("OFICINA"));
        EXPECT_EQ(d.FieldByName(QStringLiteral("DES_CATEGORIA_OS")).AsString(), QStringLiteral("CLIENTE"));
        EXPECT_EQ(d.FieldByName(QStringLiteral("VENDEDOR_VENDA")).AsInteger(), 900001);
    }
    // The invoice number: the highest of the work order's invoices of its
    // kind (no franchise invoice: 0).
    ASSERT_TRUE(d.Locate(QStringLiteral("TIPO_VENDA"), QStringLiteral("VS")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("803"));
    ASSERT_TRUE(d.Locate(QStringLiteral("TIPO_VENDA"), QStringLiteral("VF")));
    EXPECT_EQ(d.FieldByName(QStringLiteral("NOTA")).AsString(), QStringLiteral("0"));
    d.SetFiltered(false);
}

TEST_F(CalculoOficinaRun, ServiceInvoiceTaxesCountTheLinesOnce)
{
    struct Caso {
        const char* impostos;
        double servicos, impostosLinha;
    } casos[] = {
        {"'100000'", 985, 15},      // PIS of both invoices: 10 + 5
        {"'110000'", 975, 25},      // and COFINS: 7 + 3
        {"'000000'", 1000, 0},      // invoices read, nothing taken off
        {"'00000'", 1000, 0},       // no invoice read
        {"NULL", 1000, 0},
        {"'000001'", 950, 50},      // OUTROS: 1000 x 5 %
    };
    for (const Caso& c : casos) {
        const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2, PER_IMPOSTO_OUTROS_SERV = 5, "
                                                   "IMPOSTOS_SERVICOS = ") +
                                    QString::fromLatin1(c.impostos));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), c.servicos) << c.impostos;
        // 2 % of the services and of the 500 of parts.
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), roundCents(c.servicos * 0.02) + 10) << c.impostos;
        TClientDataSet& d = motor->cdsAnaliticoOficina;
        d.SetFilter(QStringLiteral("VENDEDOR = 900001 and TIPO_VENDA = 'VS'"));
        d.SetFiltered(true);
        ASSERT_EQ(d.RecordCount(), 1) << c.impostos;
        d.First();
        EXPECT_DOUBLE_EQ(d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat(), c.impostosLinha) << c.impostos;
        d.SetFiltered(false);
    }
}

TEST_F(CalculoOficinaRun, RulesOfOneRunReadAKindsServiceTaxesOnceEachTakingItsOwnList)
{
    // A second rule of the scheme, 9052, internal work orders only, takes
    // PIS and COFINS off; 9051 (internal and external) takes PIS only. Both
    // read the internal kind's invoices: one reading serves both, each rule
    // taking its own taxes off consultant 900001's 501 (1,000.00 of services):
    // 9051 PIS 10 + 5 = 985.00, 9052 PIS and COFINS 10 + 5 + 7 + 3 = 975.00;
    // 2 % of it and of the 500.00 of parts.
    regra(QStringLiteral("PER_COMISSAO_TOTAL = 2, IMPOSTOS_SERVICOS = '100000'"));
    executa({
        "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9052, 'REGRA OFICINA INTERNA', "
        "'O', 'S', 'OF01')",
        "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 951, 9052)",
        "INSERT INTO MCC_REGRA_OFICINA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_OS, CONSIDERAR_PECA_SERVICO, "
        "TIPO_COMISSAO, NAO_SUBTRAIR_FRANQUIA, APLICAR_SOBRE, PER_COMISSAO_TOTAL, IMPOSTOS_SERVICOS) VALUES (9052, "
        "'7.7', 'I', '01000', '11', 'C', 'N', 'T', 2, '110000')",
    });
    Marca({kFormula});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    struct Caso {
        int regra;
        double servicos, comissao;
    } casos[] = {{9051, 985, 29.70}, {9052, 975, 29.50}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        const QVariantList chave{7, 7, kFormula, 900001, c.regra};
        EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, chave, QStringLiteral("TOTAL_SERVICOS")).toDouble(), c.servicos);
        EXPECT_EQ(Valor(motor->cdsRegraComissao, kRegra, chave, QStringLiteral("TOTAL_COMISSAO")).toDouble(), c.comissao);
    }
}

TEST_F(CalculoOficinaRun, PartsWithInvoiceTaxesCountOnlyInvoicedLines)
{
    // PIS 8 + ICMS 60 of the parts invoice.
    ASSERT_TRUE(calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2, IMPOSTOS_PECAS = '10100'")).ok());
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), 432);
    // An internal line whose unit price differs from the invoice item's does
    // not count.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral("UPDATE FAT_MOVIMENTO_ITEM SET VAL_UNITARIO_ITEM_4CASAS = 249 "
                                                  "WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 803")));
    ASSERT_TRUE(calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2, IMPOSTOS_PECAS = '10100'")).ok());
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), 0);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 20);
}

TEST_F(CalculoOficinaRun, ServiceTaxesOfOneWorkOrderNeverReachAnotherOfTheContact)
{
    // Contact 601 gets a second internal work order, 503 (closed 15/03), with
    // one service line of 300.33 and its own service invoice 806 (PIS 2.51,
    // COFINS 1.37).
    const QStringList sql = {
        QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                       "SERVICO_INTERNO, DTA_FIM_INTERNO) VALUES (7, 7, 503, 601, 1, 5, 9, %1)")
            .arg(dia(15)),
        "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 503, 1)",
        "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
        "QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
        "(7, 7, 503, 1, 601, 'S1', 'INT', 81, 1, 300.33, 'N', 0, 0)",
        QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                       "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TIPO_OS, NRO_OS, "
                       "TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, 806, 'U', 'O01', 1, 970001, 601, %1, 'F', 'I', 503, "
                       "300.33, 0)")
            .arg(dia(15)),
        "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, SERVICO, MECANICO, VAL_PIS, VAL_COFINS, VAL_DESCONTO_FRANQUIA) VALUES "
        "(7, 7, 806, 'U', 'O01', 1, 1, 'S1', 81, 2.51, 1.37, 0)",
    };
    for (const QString& s : sql)
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();

    // PIS and COFINS taken off, total 1.5 %. 501: 1,000.00 less its two
    // invoices' 10 + 5 + 7 + 3 = 25.00: 975.00, invoice 802. 503: 300.33 less
    // 2.51 + 1.37 = 3.88: 296.45, invoice 806. Services 1,271.45 x 1.5 % =
    // 19.07175 -> 19.07, parts 500.00 x 1.5 % = 7.50: 26.57.
    const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 1.5, IMPOSTOS_SERVICOS = '110000'"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), 1271.45);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 26.57);
    EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_SERVICOS"), 19.07);
    TClientDataSet& d = motor->cdsAnaliticoOficina;
    d.SetFilter(QStringLiteral("TIPO_VENDA = 'VS'"));
    d.SetFiltered(true);
    QStringList servicos;
    for (d.First(); !d.Eof(); d.Next())
        servicos << d.FieldByName(QStringLiteral("NRO_OS")).AsString() + u' ' +
                        QString::number(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 'f', 2) + u' ' +
                        QString::number(d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat(), 'f', 2) + u' ' +
                        d.FieldByName(QStringLiteral("NOTA")).AsString();
    d.SetFiltered(false);
    servicos.sort();
    EXPECT_EQ(servicos, (QStringList{"501 975.00 25.00 802", "502 90.00 0.00 0", "503 296.45 3.88 806"}));
}

TEST_F(CalculoOficinaRun, PartsReadThroughTheirInvoiceCountEachLineOnce)
{
    // Contact 601 gets a second internal work order, 503 (closed 15/03), with
    // two lines of part 5001 at 1 x 250.00 and its own invoice 804 carrying
    // two items of 5001 at 250.00 (PIS 4.13 and 4.12, ICMS 30.01 each). Every
    // line of 501 and 503 thus has the price of three invoice items of its
    // contact and kind; only its own work order's items decide whether it
    // counts, and it counts once.
    const QStringList sql = {
        QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, SITUACAO_OS, "
                       "SERVICO_INTERNO, DTA_FIM_INTERNO) VALUES (7, 7, 503, 601, 1, 5, 9, %1)")
            .arg(dia(15)),
        "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 503, 1)",
        "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
        "(7, 7, 503, 1, 601, 1, 1, 5001, 'INT', 1, 250, 'N', 0, 0), (7, 7, 503, 2, 601, 1, 2, 5001, 'INT', 1, 250, 'N', "
        "0, 0)",
    };
    for (const QString& s : sql)
        ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    // An internal parts invoice of 503 with its two items.
    auto nota = [&](int numero, const char* status) {
        const QStringList notas = {
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, DTA_ENTRADA_SAIDA, STATUS, TIPO_OS, NRO_OS, "
                           "TOT_SERVICOS, TOT_MERCADORIA) VALUES (7, 7, %1, 'U', 'O01', 1, 970001, 601, %2, '%3', 'I', "
                           "503, 0, 500)")
                .arg(numero)
                .arg(dia(15))
                .arg(QString::fromLatin1(status)),
            QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                           "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, VAL_PIS, "
                           "VAL_COFINS, VAL_ICMS, VAL_IPI) VALUES (7, 7, %1, 'U', 'O01', 1, 1, 5001, 1, 250, 4.13, 0, "
                           "30.01, 0), (7, 7, %1, 'U', 'O01', 1, 2, 5001, 1, 250, 4.12, 0, 30.01, 0)")
                .arg(numero),
        };
        for (const QString& s : notas)
            ASSERT_TRUE(conexao.ExecutaDML(s)) << s.toStdString();
    };
    nota(804, "F");

    // PIS and ICMS taken off, total 1.5 %. 501: 500.00 less its own item's
    // 8.00 + 60.00 = 432.00. 503: 500.00 less 4.13 + 4.12 = 8.25 and
    // 30.01 + 30.01 = 60.02: 431.73. Parts 863.73 x 1.5 % = 12.95595 ->
    // 12.96, services 1,000.00 x 1.5 % = 15.00: 27.96.
    struct Caso {
        const char* nome;
        const char* nota;  // a further invoice of 503 (its number), or none
    } casos[] = {
        {"duas linhas de uma peca em dois itens", nullptr},
        // Internal invoices are matched cancelled or not: the cancelled 805
        // and 804 issued again carry the same items, and each line still
        // counts once.
        {"nota interna cancelada e emitida de novo", "805"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.nota)
            nota(QString::fromLatin1(c.nota).toInt(), "C");
        const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 1.5, IMPOSTOS_PECAS = '10100'"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), 863.73);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), 1000);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 27.96);
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_PECAS_OFICINA"), 12.96);
        TClientDataSet& d = motor->cdsAnaliticoOficina;
        d.SetFilter(QStringLiteral("TIPO_VENDA = 'VP'"));
        d.SetFiltered(true);
        QStringList pecas;
        for (d.First(); !d.Eof(); d.Next())
            pecas << d.FieldByName(QStringLiteral("NRO_OS")).AsString() + u' ' +
                         QString::number(d.FieldByName(QStringLiteral("VAL_VENDA")).AsFloat(), 'f', 2) + u' ' +
                         QString::number(d.FieldByName(QStringLiteral("VAL_IMPOSTOS")).AsFloat(), 'f', 2);
        d.SetFiltered(false);
        pecas.sort();
        EXPECT_EQ(pecas, (QStringList{"501 432.00 68.00", "503 431.73 68.27"}));
    }
}

TEST_F(CalculoOficinaRun, FranchiseBaseByWhatTheRuleConsidersWithDiscountShares)
{
    // Franchise 200 with a discount of 20: value 180; services' share
    // 20 x 150 / 200 = 15, parts' share 20 x 50 / 200 = 5.
    ASSERT_TRUE(conexao.ExecutaDML(
        QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET DESCONTO_FRANQUIA = 20 WHERE EMPRESA = 7 AND NRO_OS = 501")));
    struct Caso {
        const char* considerar;
        double franquia, comissao;  // commission: services 2 % over franchise + services
    } casos[] = {
        {"'11'", 180, 23.60},  // 150 + 50 - 15 - 5; (180 + 1000) x 2 %
        {"'01'", 135, 22.70},  // 150 - 15
        {"'10'", 45, 0.90},    // 50 - 5, no services pass
        {"'00'", 180, 3.60},   // franchise less its discount
    };
    for (const Caso& c : casos) {
        const RunResult r = calcula(QStringLiteral("APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 2, "
                                                   "CONSIDERAR_PECA_SERVICO = ") +
                                    QString::fromLatin1(c.considerar));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), c.franquia) << c.considerar;
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao) << c.considerar;
        EXPECT_DOUBLE_EQ(resumo(900001, "TOTAL_SERVICOS"), c.comissao) << c.considerar;
    }
}

TEST_F(CalculoOficinaRun, FranchiseWhollyOnOneSideKeepsItsDiscount)
{
    // Franchise 200.00 with a discount of 50.00, wholly on services or wholly
    // on parts: the customer paid 150.00, and the side that holds the
    // franchise loses the whole discount (50 x 200 / 200). Commission:
    // services 2 % over franchise + services (1,000.00 of 501's lines when
    // services are considered).
    struct Caso {
        const char* nome;
        double pecas, servicos;  // VAL_FRANQUIA_PECAS, VAL_FRANQUIA_SERVICOS
        const char* considerar;
        double franquia, comissao;
    } casos[] = {
        {"servicos, so servicos", 0, 200, "'01'", 150, 23.00},      // 200 - 50; (150 + 1000) x 2 %
        {"servicos, pecas e servicos", 0, 200, "'11'", 150, 23.00},  // 200 + 0 - 50
        {"servicos, so pecas", 0, 200, "'10'", 0, 0},                 // no franchise on parts
        {"servicos, nenhum", 0, 200, "'00'", 150, 3.00},            // franchise less its discount
        {"pecas, so pecas", 200, 0, "'10'", 150, 3.00},             // 200 - 50, no services pass
        {"pecas, so servicos", 200, 0, "'01'", 0, 20.00},           // nothing on services: 1000 x 2 %
        {"pecas, pecas e servicos", 200, 0, "'11'", 150, 23.00},    // 0 + 200 - 50
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET DESCONTO_FRANQUIA = 50, VAL_FRANQUIA_PECAS = %1, "
                                "VAL_FRANQUIA_SERVICOS = %2 WHERE EMPRESA = 7 AND NRO_OS = 501")
                     .arg(c.pecas)
                     .arg(c.servicos)});
        const RunResult r = calcula(QStringLiteral("APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 2, "
                                                   "CONSIDERAR_PECA_SERVICO = ") +
                                    QString::fromLatin1(c.considerar));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), c.franquia);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao);
    }
}

TEST_F(CalculoOficinaRun, CreditedPersonAndTeamIncidence)
{
    struct Caso {
        const char* regra;
        double servicos1, servicos2;  // NAN: no rule row
    } casos[] = {
        // The appointment's consultant.
        {"TIPO_COMISSAO = 'C'", 1000, 90},
        // The contact's aggregate salesperson: only 602 has one (71).
        {"TIPO_COMISSAO = 'A'", 90, NAN},
        // Every salesperson of the scheme gets every work order.
        {"INCIDENCIA = 'D'", 1090, 1090},
        // A team list: the team's work orders (900002's), to everyone.
        {"INCIDENCIA = 'D', EQUIPE_VENDEDORES = '900002'", 90, 90},
    };
    for (const Caso& c : casos) {
        const RunResult r = calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2, ") + QString::fromLatin1(c.regra));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const double s1 = total(900001, "TOTAL_SERVICOS"), s2 = total(900002, "TOTAL_SERVICOS");
        if (std::isnan(c.servicos1))
            EXPECT_TRUE(std::isnan(s1)) << c.regra;
        else
            EXPECT_DOUBLE_EQ(s1, c.servicos1) << c.regra;
        if (std::isnan(c.servicos2))
            EXPECT_TRUE(std::isnan(s2)) << c.regra;
        else
            EXPECT_DOUBLE_EQ(s2, c.servicos2) << c.regra;
    }
}

TEST_F(CalculoOficinaRun, MechanicsGetTheirLinesAndTheirFranchiseDiscounts)
{
    // Internal and franchise, services only, services 10 %.
    const RunResult r = calcula(QStringLiteral("TIPO_COMISSAO = 'M', TIPO_OS = '01001', NAO_SUBTRAIR_FRANQUIA = 'S', "
                                               "CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = 'S', "
                                               "PER_COMISSAO_SERVICO = 10"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // 81 (900001): lines 800, franchise discount 30: (800 + 30) x 10 %.
    // 82 (900002): lines 200, franchise discount 20: (200 + 20) x 10 %.
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), 800);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), 30);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 83);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_SERVICOS"), 200);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_FRANQUIA"), 20);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 22);
    EXPECT_DOUBLE_EQ(resumo(900002, "TOTAL_SERVICOS"), 22);
    TClientDataSet& d = motor->cdsAnaliticoOficina;
    d.SetFilter(QStringLiteral("TIPO_VENDA = 'VF'"));
    d.SetFiltered(true);
    EXPECT_EQ(d.RecordCount(), 2);  // one per work order and mechanic
    d.SetFiltered(false);

    // Without "S" in NAO_SUBTRAIR_FRANQUIA no franchise pass runs for mechanics.
    ASSERT_TRUE(calcula(QStringLiteral("TIPO_COMISSAO = 'M', TIPO_OS = '01001', CONSIDERAR_PECA_SERVICO = '01', "
                                       "APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 10"))
                    .ok());
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), 0);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 80);
}

TEST_F(CalculoOficinaRun, MechanicsFranchiseDiscountKeptInTheLineCountsOnce)
{
    // Work order 511 of contact 611, internal, franchise closed on the 14th:
    // one line of mechanic 81 (user 900001) of 1,000.00 with a discount of
    // 200.00, `franquia` of it the franchise's; its invoice 811 gives the
    // mechanic 200.00 of franchise discount. With the franchise not
    // subtracted the line keeps its franchise share; the franchise pass adds
    // only what the invoice gives beyond it. Services 10 % over franchise +
    // services, with 501 (81: lines 800.00, franchise 30.00 from invoice 801).
    ordemInterna(511, 611);
    executa({QStringLiteral("UPDATE OFI_ORDEM_SERVICO SET DTA_FIM_FRANQUIA = %1, SITUACAO_FRANQUIA = 9 WHERE "
                            "EMPRESA = 7 AND NRO_OS = 511")
                 .arg(dia(14)),
             nota(811, 511, 611, 1000, 0),
             "INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR, ORDEM, SERVICO, MECANICO, VAL_SERVICO, VAL_DESCONTO_FRANQUIA) VALUES "
             "(7, 7, 811, 'U', 'O01', 1, 1, 'S1', 81, 1000, 200)"});
    struct Caso {
        const char* nome;
        double franquia;        // VAL_DESCONTO_FRANQUIA of 511's line
        QStringList servicos;   // services detail rows of 511
        QStringList franquias;  // franchise detail rows of 511
        double totalServicos, totalFranquia, comissao;  // of 900001
    } casos[] = {
        // The line keeps the whole 200.00: 1,000.00 - (200.00 - 200.00); no
        // franchise row. (800 + 1,000 + 30) x 10 % = 183.00 (twice: 203.00).
        {"linha com todo o desconto", 200, {"900001 1000.00 0.00"}, {}, 1800, 30, 183.00},
        // The line keeps 150.00: 1,000.00 - 50.00 = 950.00; the invoice's
        // 200.00 less 150.00 = 50.00. (800 + 950 + 30 + 50) x 10 % = 183.00.
        {"linha com parte do desconto", 150, {"900001 950.00 0.00"}, {"900001 50.00 0.00"}, 1750, 80, 183.00},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({"DELETE FROM OFI_SERVICO_OS WHERE EMPRESA = 7 AND NRO_OS = 511",
                 QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, "
                                "TIPO_SERVICO, MECANICO, QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, "
                                "VAL_DESCONTO_FRANQUIA) VALUES (7, 7, 511, 1, 611, 'S1', 'INT', 81, 1, 1000, 'N', 200, %1)")
                     .arg(c.franquia)});
        const RunResult r = calcula(QStringLiteral("TIPO_COMISSAO = 'M', TIPO_OS = '01001', NAO_SUBTRAIR_FRANQUIA = 'S', "
                                                   "CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = 'S', "
                                                   "PER_COMISSAO_SERVICO = 10"));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(detalhes("VS", 511), c.servicos);
        EXPECT_EQ(detalhes("VF", 511), c.franquias);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), c.totalServicos);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), c.totalFranquia);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), c.comissao);
    }
}

TEST_F(CalculoOficinaRun, PaymentFormOptionAndKindsWithoutText)
{
    // 502's payment does not count for commission.
    ASSERT_TRUE(conexao.ExecutaDML(QStringLiteral(
        "UPDATE OFI_FORMA_PAGAMENTO_OS SET CONDICAO = 2 WHERE EMPRESA = 7 AND NRO_OS = 502")));
    ASSERT_TRUE(calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2")).ok());
    EXPECT_TRUE(std::isnan(total(900002, "TOTAL_SERVICOS")));
    motor->inputs.chkConsiderarOSsemFormaPagamento = true;
    ASSERT_TRUE(calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2")).ok());
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_SERVICOS"), 90);

    // Franchise only: the services and parts texts are empty and skipped.
    ASSERT_TRUE(calcula(QStringLiteral("PER_COMISSAO_TOTAL = 2, TIPO_OS = '00001'")).ok());
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_FRANQUIA"), 200);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), 0);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 0);  // the franchise earns nothing over the total
}

TEST_F(CalculoOficinaRun, EveryDemoWorkshopRuleRunsOnTheStandIn)
{
    // The demo's schemes with workshop rules (consultant with invoice taxes,
    // mechanics with and without their franchise, aggregate salesperson),
    // over March 2025.
    motor->inputs.periodo = QStringLiteral("202503");
    motor->inputs.dataIni = EncodeDate(2025, 3, 1);
    motor->inputs.dataFim = EncodeDate(2025, 3, 31);
    motor->CarregaFormulas(QStringLiteral("C"));
    const auto comOficina = motor->consulta(QStringLiteral(
        "select distinct MCR.EMPRESA, MCR.REVENDA, MCR.COD_COMISSAO from MCC_COMISSAO_REGRA MCR, MCC_REGRA MRE "
        "where MRE.COD_REGRA = MCR.COD_REGRA and MRE.TIPO_REGRA = 'O' and MCR.EMPRESA <> 7"));
    ASSERT_GT(comOficina->RecordCount(), 0);
    TClientDataSet& f = motor->cdsFormula;
    int marcadas = 0;
    for (f.First(); !f.Eof(); f.Next()) {
        const bool marca = comOficina->Locate(QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO"),
                                              QVariantList{f.FieldByName(QStringLiteral("EMPRESA")).AsInteger(),
                                                           f.FieldByName(QStringLiteral("REVENDA")).AsInteger(),
                                                           f.FieldByName(QStringLiteral("FORMULA")).AsInteger()}) &&
                           f.FieldByName(QStringLiteral("TIPO_CALCULO")).AsString() == u"C";
        marcadas += marca;
        f.Edit();
        f.FieldByName(QStringLiteral("EXECUTA")).SetAsString(marca ? QStringLiteral("S") : QStringLiteral("N"));
        f.Post();
    }
    ASSERT_GT(marcadas, 0);
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_TRUE(motor->cdsAnaliticoOficina.Active());
    EXPECT_GT(motor->cdsAnaliticoOficina.RecordCount(), 0);
}

TEST_F(CalculoOficinaRun, EachServiceShareTakesOffTheTaxesOfItsOwnLines)
{
    // Work order 504 of contact 604: a line of 1,000.00 of service S1
    // (category 1) by mechanic 81 and one of 1,000.00 of S2 (category 2) by
    // mechanic 82, billed on invoice 807 (services 2,000.00) with two service
    // lines. Services only, internal only, 10 % of the services, PIS taken
    // off.
    ordemInterna(504, 604);
    executa({
        "INSERT INTO OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, DES_CATEGORIA) VALUES (7, 2, 'ELETRICA')",
        "INSERT INTO OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, CATEGORIA_SERVICO) VALUES (7, 'S2', 'FAROL', 2)",
        "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
        "QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
        "(7, 7, 504, 1, 604, 'S1', 'INT', 81, 1, 1000, 'N', 0, 0), (7, 7, 504, 2, 604, 'S2', 'INT', 82, 1, 1000, 'N', 0, 0)",
        nota(807, 504, 604, 2000, 0),
    });
    struct Caso {
        const char* nome;
        const char* regra;
        const char* mecanicos[2];  // MECANICO of the invoice's two service lines
        const char* pis[2];        // their PIS
        QStringList esperado;      // detail rows of 504
    } casos[] = {
        // Each mechanic's invoice line: 1,000.00 - 16.50 = 983.50 each (paid
        // 98.35), not 1,000.00 - 33.00 = 967.00.
        {"linhas da nota por mecanico", "TIPO_COMISSAO = 'M'", {"81", "82"}, {"16.50", "16.50"},
         {"900001 983.50 16.50", "900002 983.50 16.50"}},
        // 20.00 named for 81; 13.00 naming no mechanic is shared by value,
        // 1,000 / 2,000 each: 81 takes 20.00 + 6.50, 82 takes 6.50.
        {"linha sem mecanico pela parte do valor", "TIPO_COMISSAO = 'M'", {"81", "NULL"}, {"20.00", "13.00"},
         {"900001 973.50 26.50", "900002 993.50 6.50"}},
        // 13.01 shared by value: 6.505 each. 81's goes to the even cent,
        // 6.50; 82's (the last of equals) takes the rest, 6.51: the
        // invoice's 13.01 comes off whole (6.50 twice left a cent on it).
        {"meio centavo", "TIPO_COMISSAO = 'M'", {"NULL", "NULL"}, {"0", "13.01"},
         {"900001 993.50 6.50", "900002 993.49 6.51"}},
        // The consultant's shares per service category: each invoice line's
        // 16.50 to its mechanic's line, of its category.
        {"consultor por categoria de servico", "TIPO_COMISSAO = 'C', CATEGORIA_SERVICO = '7.1,7.2'", {"81", "82"},
         {"16.50", "16.50"}, {"900001 983.50 16.50", "900001 983.50 16.50"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({"DELETE FROM FAT_MOVIMENTO_SERVICO WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL = 807"});
        for (int i = 0; i < 2; ++i)
            executa({QStringLiteral("INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                    "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, VAL_SERVICO, "
                                    "VAL_PIS) VALUES (7, 7, 807, 'U', 'O01', 1, %1, 'S%1', %2, 1000, %3)")
                         .arg(i + 1)
                         .arg(QString::fromLatin1(c.mecanicos[i]), QString::fromLatin1(c.pis[i]))});
        const RunResult r = calcula(QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = "
                                                   "'S', PER_COMISSAO_SERVICO = 10, IMPOSTOS_SERVICOS = '100000', ") +
                                    QString::fromLatin1(c.regra));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(detalhes("VS", 504), c.esperado);
    }
    // The mechanics' totals with 501 (800.00 by 81 on invoice 801, PIS
    // 10.00; 200.00 by 82 on invoice 802, PIS 5.00): 81 790.00 + 983.50 =
    // 1,773.50, paid 177.35; 82 195.00 + 983.50 = 1,178.50, paid 117.85.
    executa({"UPDATE FAT_MOVIMENTO_SERVICO SET MECANICO = 82, VAL_PIS = 16.50 WHERE EMPRESA = 7 AND "
             "NUMERO_NOTA_FISCAL = 807 AND ORDEM = 2",
             "UPDATE FAT_MOVIMENTO_SERVICO SET MECANICO = 81, VAL_PIS = 16.50 WHERE EMPRESA = 7 AND "
             "NUMERO_NOTA_FISCAL = 807 AND ORDEM = 1"});
    ASSERT_TRUE(calcula(QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = 'S', "
                                       "PER_COMISSAO_SERVICO = 10, IMPOSTOS_SERVICOS = '100000', TIPO_COMISSAO = 'M'"))
                    .ok());
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), 1773.50);
    EXPECT_DOUBLE_EQ(total(900001, "TOTAL_COMISSAO"), 177.35);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_SERVICOS"), 1178.50);
    EXPECT_DOUBLE_EQ(total(900002, "TOTAL_COMISSAO"), 117.85);
}

TEST_F(CalculoOficinaRun, EachContactsServiceTaxesComeOffItsOwnLines)
{
    // Work order 512 of contact 612 (consultant 71 = user 900001), internal,
    // with lines billed to two contacts: the customer 612 (mechanic 81
    // 600.00, mechanic 82 1,000.00) and the warranty 613 (mechanic 81
    // 400.00). Invoice 812 of 612 (services 1,600.00) and invoice 813 of 613
    // (services 400.00) carry ISSQN on one service line per mechanic.
    // Services only, internal only, 10 % of the services, ISSQN taken off.
    ordemInterna(512, 612);
    executa({"INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
             "QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
             "(7, 7, 512, 1, 612, 'S1', 'INT', 81, 1, 600, 'N', 0, 0), (7, 7, 512, 2, 612, 'S1', 'INT', 82, 1, 1000, 'N', "
             "0, 0), (7, 7, 512, 3, 613, 'S1', 'INT', 81, 1, 400, 'N', 0, 0)",
             nota(812, 512, 612, 1600, 0), nota(813, 512, 613, 400, 0)});
    struct Caso {
        const char* nome;
        const char* regra;
        // MECANICO and VAL_ISSQN of 812's lines 1 and 2 and 813's line 1
        const char* mecanicos[3];
        const char* issqn[3];
        QStringList esperado;  // detail rows of 512
    } casos[] = {
        // 81: 30.00 of 812 and 20.00 of 813, all his: 1,000.00 - 50.00 =
        // 950.00 (sharing each over every contact's lines of 81 took 30 x
        // 600 / 1,000 + 20 x 400 / 1,000 = 26.00 off: 974.00). 82: 50.00 of
        // 812: 950.00.
        {"mecanico", "TIPO_COMISSAO = 'M'", {"81", "82", "81"}, {"30", "50", "20"},
         {"900001 950.00 50.00", "900002 950.00 50.00"}},
        // The consultant's 2,000.00 less the 100.00 of both contacts'
        // invoices: 1,900.00 (sharing over the whole work order took 80 x
        // 1,600 / 2,000 + 20 x 400 / 2,000 = 68.00 off: 1,932.00).
        {"consultor", "TIPO_COMISSAO = 'C'", {"81", "82", "81"}, {"30", "50", "20"}, {"900001 1900.00 100.00"}},
        // 812's 50.00 naming no mechanic is shared by value over 612's
        // lines: 81 50 x 600 / 1,600 = 18.75, 82 31.25. 81: 30.00 + 18.75 +
        // 20.00 = 68.75, 931.25; 82: 968.75.
        {"imposto sem mecanico pelo valor do contato", "TIPO_COMISSAO = 'M'", {"81", "NULL", "81"}, {"30", "50", "20"},
         {"900001 931.25 68.75", "900002 968.75 31.25"}},
        // 813's 20.00 names 82, who has no line of 613: it is shared by value
        // over 613's lines, all 81's: 81 30.00 + 20.00 = 50.00 (lost before).
        {"mecanico sem linhas do contato", "TIPO_COMISSAO = 'M'", {"81", "82", "82"}, {"30", "50", "20"},
         {"900001 950.00 50.00", "900002 950.00 50.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({"DELETE FROM FAT_MOVIMENTO_SERVICO WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL IN (812, 813)"});
        const int notas[] = {812, 812, 813};
        for (int i = 0; i < 3; ++i)
            executa({QStringLiteral("INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                                    "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, VAL_ISSQN) "
                                    "VALUES (7, 7, %1, 'U', 'O01', 1, %2, 'S1', %3, %4)")
                         .arg(notas[i])
                         .arg(i + 1)
                         .arg(QString::fromLatin1(c.mecanicos[i]), QString::fromLatin1(c.issqn[i]))});
        const RunResult r = calcula(QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = "
                                                   "'S', PER_COMISSAO_SERVICO = 10, IMPOSTOS_SERVICOS = '001000', ") +
                                    QString::fromLatin1(c.regra));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(detalhes("VS", 512), c.esperado);
    }
}

TEST_F(CalculoOficinaRun, PartLinesTakeOffTheTaxesOfTheItemsThatBillThem)
{
    // Work order 505 of contact 605 (consultant 71 = user 900001), internal,
    // parts of 5001 at 250.00. Parts only, internal only, PIS and ICMS taken
    // off.
    ordemInterna(505, 605);
    auto linha = [](int lancamento, int quantidade, int mecanico) {
        return QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, "
                              "NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO, MECANICO) "
                              "VALUES (7, 7, 505, %1, 605, 1, %1, 5001, 'INT', %2, 250, 'N', %3)")
            .arg(lancamento)
            .arg(quantidade)
            .arg(mecanico);
    };
    auto item = [](int nota, int ordem, int quantidade, const char* pis, const char* icms) {
        return QStringLiteral("INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                              "TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, "
                              "VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) VALUES (7, 7, %1, 'U', 'O01', 1, %2, 5001, %3, 250, "
                              "%4, 0, %5, 0)")
            .arg(nota)
            .arg(ordem)
            .arg(quantidade)
            .arg(QString::fromLatin1(pis), QString::fromLatin1(icms));
    };
    struct Caso {
        const char* nome;
        const char* regra;
        QStringList sql;
        QStringList esperado;  // detail rows of 505
    } casos[] = {
        // One line of 2 units billed as two invoices of 1 unit, each PIS 4.13
        // and ICMS 45.00: 500.00 - 8.26 - 90.00 = 401.74 (the average of the
        // items took off 49.13 only).
        {"linha de 2 em duas notas de 1",
         "TIPO_COMISSAO = 'C'",
         {linha(1, 2, 81), nota(808, 505, 605, 0, 250), item(808, 1, 1, "4.13", "45"), nota(809, 505, 605, 0, 250),
          item(809, 1, 1, "4.13", "45")},
         {"900001 401.74 98.26"}},
        // Invoice 808 cancelled (PIS 10.00, ICMS 100.00) and issued again as
        // 809 with PIS 8.25 and ICMS 90.00: 500.00 - 98.25 = 401.75 (the
        // average took off 9.125 + 95.00).
        {"nota interna cancelada e emitida de novo",
         "TIPO_COMISSAO = 'C'",
         {linha(1, 2, 81), nota(808, 505, 605, 0, 500, "C"), item(808, 1, 2, "10", "100"), nota(809, 505, 605, 0, 500),
          item(809, 1, 2, "8.25", "90")},
         {"900001 401.75 98.25"}},
        // Lines of 1 unit (mechanic 81) and 3 units (mechanic 82) of one part,
        // one invoice with items of 1 unit (PIS 4.13, ICMS 45.00) and 3 units
        // (PIS 12.38, ICMS 135.00). Each item bills both lines, shared 1:3:
        // 81 PIS (4.13 + 12.38) / 4 = 4.1275 -> 4.13, ICMS 45.00: 250.00 -
        // 49.13 = 200.87; 82 PIS 12.3825 -> 12.38, ICMS 135.00: 750.00 -
        // 147.38 = 602.62 (the average gave each 8.255 + 90.00).
        {"duas linhas de uma peca com dois mecanicos",
         "TIPO_COMISSAO = 'M'",
         {linha(1, 1, 81), linha(2, 3, 82), nota(808, 505, 605, 0, 1000), item(808, 1, 1, "4.13", "45"),
          item(808, 2, 3, "12.38", "135")},
         {"900001 200.87 49.13", "900002 602.62 147.38"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa({"DELETE FROM OFI_PECA_OS WHERE EMPRESA = 7 AND NRO_OS = 505",
                 "DELETE FROM FAT_MOVIMENTO_ITEM WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL IN (808, 809)",
                 "DELETE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = 7 AND NUMERO_NOTA_FISCAL IN (808, 809)"});
        executa(c.sql);
        const RunResult r = calcula(QStringLiteral("TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '10', APLICAR_SOBRE = "
                                                   "'P', PER_COMISSAO_PECA = 10, IMPOSTOS_PECAS = '10100', ") +
                                    QString::fromLatin1(c.regra));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(detalhes("VP", 505), c.esperado);
    }
}
