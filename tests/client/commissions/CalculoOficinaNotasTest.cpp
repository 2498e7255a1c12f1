// The taxes of one workshop invoice billing two work orders, shared over
// them: each work order takes its share in whole cents and the shares add up
// to the invoice's tax, at half cents and beyond ten million.
#include "tests/client/commissions/CalculoOficinaFixture.h"

using commissions::RunResult;
using oficinateste::CalculoOficinaRun;

namespace {

class CalculoOficinaNotas : public CalculoOficinaRun {
protected:
    // Work orders 520 and 521 of contact 620 (consultant 71 = user 900001),
    // internal, closed on the 14th; one service line each (mechanic 81 on
    // 520, 82 on 521) worth `servico520` and `servico521`, one part line
    // each of one unit of 5001 at `peca` (none at 0). Invoice 820 (services)
    // and 821 (goods) name 520 and bill both through OFI_FICHA_MOVIMENTO.
    void duasOrdens(double servico520, double servico521, double peca)
    {
        ordemInterna(520, 620);
        executa({
            QStringLiteral("INSERT INTO OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, CATEGORIA_OS, "
                           "SITUACAO_OS, SERVICO_INTERNO, DTA_FIM_INTERNO) VALUES (7, 7, 521, 620, 1, 5, 9, %1)")
                .arg(calculo::dia(14)),
            "INSERT INTO OFI_FORMA_PAGAMENTO_OS (EMPRESA, REVENDA, NRO_OS, CONDICAO) VALUES (7, 7, 521, 1)",
            QStringLiteral("INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, "
                           "TIPO_SERVICO, MECANICO, QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, "
                           "VAL_DESCONTO_FRANQUIA) VALUES (7, 7, 520, 1, 620, 'S1', 'INT', 81, 1, %1, 'N', 0, 0), "
                           "(7, 7, 521, 1, 620, 'S1', 'INT', 82, 1, %2, 'N', 0, 0)")
                .arg(servico520, 0, 'f', 2)
                .arg(servico521, 0, 'f', 2),
            nota(820, 520, 620, servico520 + servico521, 0),
            "INSERT INTO OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR) VALUES (7, 7, 520, 820, 'U', 'O01', 1), (7, 7, 521, 820, 'U', 'O01', 1)",
        });
        if (peca == 0)
            return;
        executa({
            QStringLiteral("INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, "
                           "NRO_LANCAMENTO, ITEM_ESTOQUE, TIPO_SERVICO, QUANTIDADE, VAL_UNITARIO, SITUACAO, "
                           "VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES (7, 7, 520, 1, 620, 1, 1, 5001, 'INT', 1, %1, "
                           "'N', 0, 0), (7, 7, 521, 1, 620, 1, 1, 5001, 'INT', 1, %1, 'N', 0, 0)")
                .arg(peca, 0, 'f', 2),
            nota(821, 520, 620, 0, 2 * peca),
            "INSERT INTO OFI_FICHA_MOVIMENTO (EMPRESA, REVENDA, NRO_OS, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
            "TIPO_TRANSACAO, CONTADOR) VALUES (7, 7, 520, 821, 'U', 'O01', 1), (7, 7, 521, 821, 'U', 'O01', 1)",
        });
    }

    // Only the work orders a case makes (the fixture's stay out).
    void soEstasOrdens()
    {
        for (const char* t : {"OFI_ORDEM_SERVICO", "OFI_SERVICO_OS", "OFI_PECA_OS", "FAT_MOVIMENTO_CAPA",
                              "FAT_MOVIMENTO_SERVICO", "FAT_MOVIMENTO_ITEM", "OFI_FICHA_MOVIMENTO",
                              "OFI_FORMA_PAGAMENTO_OS"})
            executa({QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))});
        executa({"DELETE FROM CAC_CONTATO WHERE CONTATO = 620", "DELETE FROM OFI_ATENDIMENTO WHERE CONTATO = 620"});
    }

    // A service line of invoice 820 naming no mechanic.
    static QString linhaServico(int ordem, const char* coluna, const char* valor)
    {
        return QStringLiteral("INSERT INTO FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, "
                              "SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM, SERVICO, MECANICO, %2) VALUES "
                              "(7, 7, 820, 'U', 'O01', 1, %1, 'S1', NULL, %3)")
            .arg(ordem)
            .arg(QString::fromLatin1(coluna), QString::fromLatin1(valor));
    }
};

}  // namespace

TEST_F(CalculoOficinaNotas, TheSharesOfAnInvoicesTaxesAddUpToIt)
{
    struct Caso {
        const char* nome;
        double servico520, servico521, peca;
        QStringList notas;  // the invoices' tax lines
        const char* impostos;  // IMPOSTOS_SERVICOS, IMPOSTOS_PECAS
        QStringList esperado;  // "kind work-order value taxes"
        double servicos, pecas;  // the salesperson's rule totals
    } casos[] = {
        // PIS 4.12 + 1.65 + 5.45 = 11.22 naming no mechanic, shared by value
        // over 350.00 and 330.00: 11.22 x 350 / 680 = 5.775 and 11.22 x
        // 330 / 680 = 5.445, both on a half. 521 (the smaller) goes to the
        // even cent, 5.44; 520 takes the rest, 11.22 - 5.44 = 5.78: 344.22 +
        // 324.56 = 668.78 = 680.00 - 11.22 (each rounded alone, 5.78 + 5.45
        // came off: 668.77).
        {"PIS de 11,22 sobre 350,00 e 330,00",
         350,
         330,
         0,
         {linhaServico(1, "VAL_PIS", "4.12"), linhaServico(2, "VAL_PIS", "1.65"), linhaServico(3, "VAL_PIS", "5.45")},
         "IMPOSTOS_SERVICOS = '100000'",
         {"VS 520 344.22 5.78", "VS 521 324.56 5.44"},
         668.78,
         0},
        // COFINS 2,312,500.01 over 12,500,000.00 each: 1,156,250.005 each.
        // 520 goes to the even cent, 1,156,250.00; 521 (the last of equals)
        // takes 1,156,250.01: 11,343,750.00 + 11,343,749.99 = 22,687,499.99 =
        // 25,000,000.00 - 2,312,500.01 (each rounded alone: 1,156,250.00
        // twice, a cent left on the invoice).
        {"COFINS de 2.312.500,01 sobre 12.500.000,00 cada",
         12500000,
         12500000,
         0,
         {linhaServico(1, "VAL_COFINS", "2312500.01")},
         "IMPOSTOS_SERVICOS = '010000'",
         {"VS 520 11343750.00 1156250.00", "VS 521 11343749.99 1156250.01"},
         22687499.99,
         0},
        // One item of 2 units of 5001 billing both part lines of 1 unit at
        // 6,000,000.00 (one each): PIS 0.05 and ICMS 2,160,000.01, half each,
        // 0.025 and 1,080,000.005. 520 (first by its key) goes to the even
        // cent, 0.02 and 1,080,000.00; 521 takes the rest, 0.03 and
        // 1,080,000.01. 520: 6,000,000.00 - 1,080,000.02 = 4,919,999.98;
        // 521: 6,000,000.00 - 1,080,000.04 = 4,919,999.96; together
        // 12,000,000.00 - 2,160,000.06 = 9,839,999.94 (each rounded alone:
        // 0.03 of PIS twice).
        {"item de duas linhas, PIS de 0,05 e ICMS de 2.160.000,01",
         100,
         100,
         6000000,
         {"INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
          "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) "
          "VALUES (7, 7, 821, 'U', 'O01', 1, 1, 5001, 2, 6000000, 0.05, 0, 2160000.01, 0)"},
         "IMPOSTOS_PECAS = '10100'",
         {"VP 520 4919999.98 1080000.02", "VP 521 4919999.96 1080000.04", "VS 520 100.00 0.00",
          "VS 521 100.00 0.00"},
         200,
         9839999.94},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        soEstasOrdens();
        duasOrdens(c.servico520, c.servico521, c.peca);
        executa(c.notas);
        // Consultant, internal work orders, parts and services, 10 % of each.
        const RunResult r = calcula(QStringLiteral("TIPO_OS = '01000', APLICAR_SOBRE = 'T', PER_COMISSAO_TOTAL = 10, ") +
                                    QString::fromLatin1(c.impostos));
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(analitico(QStringLiteral("NRO_OS = '520' or NRO_OS = '521'"),
                            {QStringLiteral("TIPO_VENDA"), QStringLiteral("NRO_OS"), QStringLiteral("VAL_VENDA"),
                             QStringLiteral("VAL_IMPOSTOS")}),
                  c.esperado);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_SERVICOS"), c.servicos);
        EXPECT_DOUBLE_EQ(total(900001, "TOTAL_PECAS"), c.pecas);
    }
}

// Two rules of one scheme over the same work orders, one taking the franchise
// off its lines and one leaving it in, in one run: the invoice's lines are
// read once for both, and each rule shares the taxes by its own line values.
TEST_F(CalculoOficinaNotas, RulesThatDifferInTheFranchiseShareByTheirOwnValues)
{
    soEstasOrdens();
    duasOrdens(300, 300, 0);
    // 520's line: 100.00 of discount, all of it the franchise's.
    executa({"UPDATE OFI_SERVICO_OS SET VAL_DESCONTO = 100, VAL_DESCONTO_FRANQUIA = 100 WHERE NRO_OS = 520",
             linhaServico(1, "VAL_PIS", "10.00"),
             "INSERT INTO MCC_REGRA (COD_REGRA, DES_REGRA, TIPO_REGRA, ATIVA, VERBA) VALUES (9052, "
             "'REGRA OFICINA FRANQUIA', 'O', 'S', 'OF01')",
             "INSERT INTO MCC_COMISSAO_REGRA (EMPRESA, REVENDA, COD_COMISSAO, COD_REGRA) VALUES (7, 7, 951, 9052)"});
    const QString atribuicoes =
        QStringLiteral("TIPO_OS = '01000', APLICAR_SOBRE = 'T', PER_COMISSAO_TOTAL = 10, IMPOSTOS_SERVICOS = '100000'");
    regra(atribuicoes);
    executa({"INSERT INTO MCC_REGRA_OFICINA (COD_REGRA, EMPRESA_REVENDA, INCIDENCIA, TIPO_OS, "
             "CONSIDERAR_PECA_SERVICO, TIPO_COMISSAO, NAO_SUBTRAIR_FRANQUIA, APLICAR_SOBRE) VALUES (9052, '7.7', 'I', "
             "'11001', '11', 'C', 'S', 'T')",
             QStringLiteral("UPDATE MCC_REGRA_OFICINA SET ") + atribuicoes + QStringLiteral(" WHERE COD_REGRA = 9052")});
    Marca({oficinateste::kFormula});
    const RunResult r = motor->Executar();
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // 9051 takes the franchise off: 520 is worth 300.00 - 100.00 = 200.00,
    // 521 300.00, and PIS 10.00 goes 200:300, 4.00 and 6.00 (the sale less
    // its taxes: 196.00 and 294.00). 9052 leaves it in (a discount of
    // 100.00 - 100.00): both are worth 300.00 and take 5.00 each (295.00).
    EXPECT_EQ(analitico(QStringLiteral("NRO_OS = '520' or NRO_OS = '521'"),
                        {QStringLiteral("COD_REGRA"), QStringLiteral("TIPO_VENDA"), QStringLiteral("NRO_OS"),
                         QStringLiteral("VAL_VENDA"), QStringLiteral("VAL_IMPOSTOS")}),
              (QStringList{"9051 VS 520 196.00 4.00", "9051 VS 521 294.00 6.00", "9052 VS 520 295.00 5.00",
                           "9052 VS 521 295.00 5.00"}));
}

// One services invoice of five equal parts and a tax of a few cents: no
// part's share falls below zero, and each is its exact part rounded down or
// up. Mechanic rule by service category (MECANICA 1, ELETRICA 2), services
// only, 10 % of the services, PIS taken off.
TEST_F(CalculoOficinaNotas, ATaxOfAFewCentsOverManyEqualPartsLeavesNoShareBelowZero)
{
    soEstasOrdens();
    ordemInterna(520, 620);
    // Work order 520: five service lines of 100.00 each, mechanic 81 in both
    // categories, 82 in both, 83 (user 900003) in MECANICA; invoice 820 of
    // 500.00 with PIS 0.03 on a line naming no mechanic: shared by value
    // over the five parts, 0.006 each.
    executa({
        "UPDATE MCC_COMISSAO SET VENDEDOR = '900001,900002,900003' WHERE COD_COMISSAO = 951",
        "INSERT INTO OFI_MECANICO (EMPRESA, REVENDA, MECANICO, USUARIO) VALUES (7, 7, 83, 900003)",
        "INSERT INTO OFI_CATEGORIA_SERVICO (EMPRESA, CATEGORIA_SERVICO, DES_CATEGORIA) VALUES (7, 2, 'ELETRICA')",
        "INSERT INTO OFI_SERVICO (EMPRESA, SERVICO, DES_SERVICO, CATEGORIA_SERVICO) VALUES (7, 'S2', 'FAROL', 2)",
        "INSERT INTO OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, SERVICO, TIPO_SERVICO, MECANICO, "
        "QUANTIDADE, VAL_SERVICO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) VALUES "
        "(7, 7, 520, 1, 620, 'S1', 'INT', 81, 1, 100, 'N', 0, 0), (7, 7, 520, 2, 620, 'S2', 'INT', 81, 1, 100, 'N', 0, 0), "
        "(7, 7, 520, 3, 620, 'S1', 'INT', 82, 1, 100, 'N', 0, 0), (7, 7, 520, 4, 620, 'S2', 'INT', 82, 1, 100, 'N', 0, 0), "
        "(7, 7, 520, 5, 620, 'S1', 'INT', 83, 1, 100, 'N', 0, 0)",
        nota(820, 520, 620, 500, 0),
        linhaServico(1, "VAL_PIS", "0.03"),
    });
    const RunResult r = calcula(QStringLiteral(
        "TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '01', APLICAR_SOBRE = 'S', PER_COMISSAO_SERVICO = 10, "
        "IMPOSTOS_SERVICOS = '100000', TIPO_COMISSAO = 'M', CATEGORIA_SERVICO = '7.1,7.2'"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The parts in order of mechanic, then category: 81/1, 81/2, 82/1, 82/2,
    // 83/1, each 0.03 x 100 / 500 = 0.006: 0 whole cents each, and the 3
    // cents left go to the first three of equal remainders. Rounded one by
    // one (0.01 four times), 83 would take 0.03 - 0.04 = -0.01 and be worth
    // 100.01, more than his line.
    EXPECT_EQ(analitico(QStringLiteral("NRO_OS = '520'"),
                        {QStringLiteral("VENDEDOR"), QStringLiteral("DES_CATEGORIA_SERVICO"),
                         QStringLiteral("VAL_VENDA"), QStringLiteral("VAL_IMPOSTOS")}),
              (QStringList{"900001 ELETRICA 99.99 0.01", "900001 MECANICA 99.99 0.01", "900002 ELETRICA 100.00 0.00",
                           "900002 MECANICA 99.99 0.01", "900003 MECANICA 100.00 0.00"}));
    // 81: 200.00 - 0.02 = 199.98, 10 % 20.00 (19.998); 82: 199.99, 20.00;
    // 83: 100.00, 10.00.
    const struct { int vendedor; double servicos, comissao; } totais[] = {
        {900001, 199.98, 20.00}, {900002, 199.99, 20.00}, {900003, 100.00, 10.00}};
    for (const auto& t : totais) {
        EXPECT_DOUBLE_EQ(total(t.vendedor, "TOTAL_SERVICOS"), t.servicos) << t.vendedor;
        EXPECT_DOUBLE_EQ(total(t.vendedor, "TOTAL_COMISSAO"), t.comissao) << t.vendedor;
    }
}

TEST_F(CalculoOficinaNotas, AnItemsTaxGoesToItsPartLinesAsAnAmountIsShared)
{
    soEstasOrdens();
    ordemInterna(520, 620);
    // Work order 520: three part lines of 5001 at 10.08, of 1 unit (mechanic
    // 81, ANA), 2 units (82, BRUNO) and 3 units (81); invoice 821 bills the
    // item's 6 units with PIS 0.03. The exact shares are 0.005, 0.01 and
    // 0.015: the smaller lines the nearest cent, halves to even, 0.00 and
    // 0.01, the largest what they leave, 0.02. By running remainder BRUNO's
    // line took 0.015 -> 0.02 less 0.00, and the largest 0.01.
    executa({
        "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
        "ITEM_ESTOQUE, TIPO_SERVICO, MECANICO, QUANTIDADE, VAL_UNITARIO, SITUACAO, VAL_DESCONTO, VAL_DESCONTO_FRANQUIA) "
        "VALUES (7, 7, 520, 1, 620, 1, 1, 5001, 'INT', 81, 1, 10.08, 'N', 0, 0), "
        "(7, 7, 520, 2, 620, 1, 2, 5001, 'INT', 82, 2, 10.08, 'N', 0, 0), "
        "(7, 7, 520, 3, 620, 1, 3, 5001, 'INT', 81, 3, 10.08, 'N', 0, 0)",
        nota(821, 520, 620, 0, 60.48),
        "INSERT INTO FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
        "CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO_ITEM_4CASAS, VAL_PIS, VAL_COFINS, VAL_ICMS, VAL_IPI) "
        "VALUES (7, 7, 821, 'U', 'O01', 1, 1, 5001, 6, 10.08, 0.03, 0, 0, 0)",
    });
    const RunResult r = calcula(QStringLiteral(
        "TIPO_OS = '01000', CONSIDERAR_PECA_SERVICO = '10', APLICAR_SOBRE = 'P', PER_COMISSAO_PECA = 10, "
        "IMPOSTOS_PECAS = '10000', TIPO_COMISSAO = 'M'"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // ANA: 40.32 - 0.02 = 40.30, 10 % 4.03; BRUNO: 20.16 - 0.01 = 20.15,
    // 10 % 2.015 -> 2.02 (running remainder: 20.14, 2.01).
    EXPECT_EQ(detalhes("VP", 520), (QStringList{"900001 40.30 0.02", "900002 20.15 0.01"}));
    const struct { int vendedor; double pecas, comissao; } totais[] = {{900001, 40.30, 4.03}, {900002, 20.15, 2.02}};
    for (const auto& t : totais) {
        EXPECT_DOUBLE_EQ(total(t.vendedor, "TOTAL_PECAS"), t.pecas) << t.vendedor;
        EXPECT_DOUBLE_EQ(total(t.vendedor, "TOTAL_COMISSAO"), t.comissao) << t.vendedor;
    }
}
