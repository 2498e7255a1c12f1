// Income tax and PCC withheld, per item and per invoice, with the rates of the
// demo database's clients (client 1: services 1.5 %; the public body 9007:
// services 4.8 %, parts 1.2 %, accessories 2.4 %, lubricants 1.0 %).
#include "tests/client/functions/FuncoesGeraisFixture.h"

namespace {

using Retencao = teste::FuncoesGerais;

struct ItemIR {
    double valor, esperado;
};

// Runs one invoice of service items and answers each item's tax.
QList<double> IrServicos(TdmFuncoesGerais& dm, int cliente, const QString& tipo, const QString& arredonda, const QList<double>& valores)
{
    double base = 0, item = 0, totalItem = 0, somatorio = 0, aliquota = 0;
    QList<double> impostos;
    for (int i = 0; i < valores.size(); ++i) {
        dm.CalculaIrServico(cliente, i + 1, int(valores.size()), tipo, valores[i], base, item, totalItem, somatorio, aliquota, arredonda);
        impostos << item;
    }
    return impostos;
}

QList<double> PccServicos(TdmFuncoesGerais& dm, const QString& tipo, const QString& arredonda, double aliquota, const QList<double>& valores,
                          double* baseFinal = nullptr)
{
    double base = 0, acumulado = 0, item = 0, diferenca = 0;
    QList<double> impostos;
    for (int i = 0; i < valores.size(); ++i) {
        dm.CalculaPCCServico(i + 1, int(valores.size()), tipo, arredonda, valores[i], aliquota, base, acumulado, item, diferenca);
        impostos << item;
    }
    if (baseFinal)
        *baseFinal = base;
    return impostos;
}

TEST_F(Retencao, ServiceIncomeTaxPerItemAndOnTheTotal)
{
    // 1.5 % of 0.50 = 0.0075 -> 0.01 each; the total 1.50 owes 0.0225 -> 0.02,
    // so the last item gives back 0.01.
    EXPECT_EQ(IrServicos(modulo(), 1, "T", "A", {0.50, 0.50, 0.50}), (QList<double>{0.01, 0.01, 0.00}));
    EXPECT_EQ(IrServicos(modulo(), 1, "I", "A", {0.50, 0.50, 0.50}), (QList<double>{0.01, 0.01, 0.01}));
    // 4.8 % of 10.10 = 0.4848: cut 0.48 twice; the total 20.20 owes 0.9696, and
    // the difference 0.0096 cut (rounded at the third decimal first) is 0.01.
    EXPECT_EQ(IrServicos(modulo(), 9007, "T", "T", {10.10, 10.10}), (QList<double>{0.48, 0.49}));
    // 4.8 % of 10.45 = 0.5016 -> 0.50 twice; the total owes 1.0032 -> 1.00.
    EXPECT_EQ(IrServicos(modulo(), 9007, "T", "A", {10.45, 10.45}), (QList<double>{0.50, 0.50}));
    // A client without a rate owes nothing.
    EXPECT_EQ(IrServicos(modulo(), 2000, "T", "A", {100.00, 50.00}), (QList<double>{0.00, 0.00}));
}

TEST_F(Retencao, PccRoundsOrCutsAndSettlesTheDifferenceOnTheLastItem)
{
    struct Caso {
        const char *tipo, *arredonda;
        double aliquota;
        QList<double> valores, esperados;
    };
    const Caso casos[] = {
        {"T", "A", 1.5, {0.50, 0.50, 0.50}, {0.01, 0.01, 0.00}},
        // 4.65 % of 0.10 = 0.00465 cut to 0.00; the total 0.30 owes 0.01395, cut 0.01.
        {"T", "T", 4.65, {0.10, 0.10, 0.10}, {0.00, 0.00, 0.01}},
        // Cutting rounds at the third decimal first: 0.49995 gives 0.50, 2.3456 gives 2.34.
        {"I", "T", 50, {0.9999}, {0.50}},
        {"I", "T", 100, {2.3456}, {2.34}},
        {"I", "A", 100, {2.3456}, {2.35}},
        {"T", "A", 0, {100.00, 50.00}, {0.00, 0.00}},
    };
    for (const Caso& c : casos) {
        double base = -1;
        EXPECT_EQ(PccServicos(modulo(), c.tipo, c.arredonda, c.aliquota, c.valores, &base), c.esperados) << c.tipo << c.arredonda << c.aliquota;
        if (c.aliquota == 0) {
            EXPECT_EQ(base, 0.0);  // a rate of 0 adds nothing to the base
        }
    }
}

TEST_F(Retencao, PartIncomeTaxPerItemByCategory)
{
    struct Caso {
        int item;
        const char *somaRetido, *orgao;
        double valor, retido;
        const char *categoria, *descricao;
        double baseItem, aliquota, imposto;
    };
    const Caso casos[] = {
        {90001, "N", "S", 250.00, 50.00, "P", "PEÇAS", 250.00, 0.012, 3.00},
        {90001, "S", "S", 250.00, 50.00, "P", "PEÇAS", 300.00, 0.012, 3.60},
        {90002, "S", "N", 250.00, 50.00, "A", "ACESSORIO", 250.00, 0.024, 6.00},
        {90003, "N", "N", 100.00, 0.00, "L", "LUBRIFICANTES", 100.00, 0.010, 1.00},  // fiscal classification wins
        {99999, "N", "N", 100.00, 0.00, "P", "PEÇAS", 100.00, 0.012, 1.20},          // no stock row
    };
    double baseTotal = 0;
    for (const Caso& c : casos) {
        QString categoria, descricao = QStringLiteral("anterior");
        double baseItem = 0, imposto = 0, somatorio = 0, aliquota = 0;
        modulo().CalcularIrPecas_PorItem(QStringLiteral("1"), QStringLiteral("B"), QString::fromLatin1(c.somaRetido),
                                         QString::fromLatin1(c.orgao), c.item, 9007, c.valor, c.retido, categoria, descricao, baseItem,
                                         baseTotal, imposto, somatorio, aliquota);
        EXPECT_EQ(categoria, QString::fromLatin1(c.categoria)) << c.item;
        EXPECT_EQ(descricao, QString::fromUtf8(c.descricao)) << c.item;
        EXPECT_DOUBLE_EQ(baseItem, c.baseItem) << c.item;
        EXPECT_DOUBLE_EQ(aliquota, c.aliquota) << c.item;
        EXPECT_NEAR(imposto, c.imposto, 1e-9) << c.item;
    }
    EXPECT_DOUBLE_EQ(baseTotal, 250.00 + 300.00 + 250.00 + 100.00 + 100.00);
}

class RetencaoPorTotal : public Retencao {
protected:
    void SetUp() override
    {
        Retencao::SetUp();
        Sql(QStringLiteral(
            // Counter sale 7: parts 110.00, accessories 200.00 (+20.00 retained), lubricant 55.00.
            "INSERT INTO PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ITEM_ESTOQUE, VAL_TOTAL, VAL_IPI, VAL_FRETE, VALOR_ICMS_RETIDO) "
            "VALUES (1, 1, '7', '90001', 100.00, 10.00, NULL, NULL), (1, 1, '7', '90002', 200.00, NULL, NULL, 20.00),"
            " (1, 1, '7', '90003', 50.00, NULL, 5.00, NULL);"
            // Workshop order 880001, request 1 of contact 885001 of kind 'G'.
            "INSERT INTO OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO_OS) VALUES (1, 1, 885001, 1, 'G');"
            "INSERT INTO OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, ORDEM, CONTATO, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO, SITUACAO, "
            "NRO_SOLICITACAO, NRO_LANCAMENTO, VAL_DESCONTO, VAL_IPI) VALUES (1, 1, 880001, 1, 885001, 90001, 2, 50.00, 'A', 1, 1, "
            "10.00, NULL), (1, 1, 880001, 2, 885001, 90002, 1, 100.00, 'A', 1, 2, NULL, 5.00),"
            " (1, 1, 880001, 3, 885001, 90002, 1, 1000.00, 'B', 1, 3, NULL, NULL);"
            // Requested parts of contact 885001: parts 100.00, accessories 50.00, lubricant 30.00.
            "INSERT INTO OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, ITEM_ESTOQUE, QUANTIDADE, VAL_UNITARIO) "
            "VALUES (1, 1, 885001, 1, '90001', 1, 100.00), (1, 1, 885001, 1, '90002', 2, 25.00), (1, 1, 885001, 1, '90003', 1, 30.00);"));
    }
    double PorTotal(const char* tipoNota, int identificador, const char* somaRetido = "N", const QString& tipoServico = QStringLiteral("G"))
    {
        double imposto = 9.99;
        modulo().CalcularIrPecas_PorTotal(QStringLiteral("1"), QString::fromLatin1(tipoNota), tipoServico, QString::fromLatin1(somaRetido),
                                          QStringLiteral("S"), identificador, 9007, imposto);
        return imposto;
    }
};

TEST_F(RetencaoPorTotal, EachCategoryRunAtItsRate)
{
    // Accessories 200.00 x 2.4 % = 4.80, lubricant 55.00 x 1 % = 0.55 (its
    // fiscal classification, not its parts category), parts 110.00 x 1.2 % = 1.32.
    EXPECT_NEAR(PorTotal("B", 7), 6.67, 1e-9);
    // With the retained ICMS of a public body: accessories 220.00 -> 5.28.
    EXPECT_NEAR(PorTotal("B", 7, "S"), 7.15, 1e-9);
    // Workshop order: parts 2 x 50.00 - 10.00 = 90.00 -> 1.08; accessories
    // 100.00 + 5.00 IPI = 105.00 -> 2.52; the blocked line is left out.
    EXPECT_NEAR(PorTotal("O", 880001), 3.60, 1e-9);
    // Requested parts: 100.00 -> 1.20, 50.00 -> 1.20, 30.00 -> 0.30.
    EXPECT_NEAR(PorTotal("R", 885001), 2.70, 1e-9);
}

TEST_F(RetencaoPorTotal, DocumentWithoutLinesLeavesTheTaxAsItCame)
{
    EXPECT_DOUBLE_EQ(PorTotal("B", 8), 9.99);
    EXPECT_DOUBLE_EQ(PorTotal("X", 7), 9.99);
    EXPECT_DOUBLE_EQ(PorTotal("O", 880001, "N", QStringLiteral("G' OR '1'='1")), 9.99);
}

}  // namespace
