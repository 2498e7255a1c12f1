#include "client/utils/uICMSRetido.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ArredondaICMS, HalvesAwayFromZeroOnTheDecimalValue)
{
    struct Caso {
        double valor;
        double esperado;
    };
    const Caso casos[] = {
        {2.675, 2.68},     {2.665, 2.67},   {-2.675, -2.68},  {1.004, 1.00},
        {0.005, 0.01},     {0.0049, 0.00},  {123456.785, 123456.79},
        {1e-7, 0.0},       {21.24, 21.24},  {-0.004, 0.0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(utils::arredondaICMS(c.valor), c.esperado) << c.valor;
}

TEST(ArredondaICMS, RefusesValuesThatAreNotFinite)
{
    EXPECT_THROW(utils::arredondaICMS(std::numeric_limits<double>::infinity()), EMathError);
    EXPECT_THROW(utils::arredondaICMS(std::numeric_limits<double>::quiet_NaN()), EMathError);
}

// The arguments by name, with the values of an item with no tax at all.
struct Item {
    QString modo = QStringLiteral("V");
    double quantidade = 1, ipi = 0, margem = 0, baseInformada = 0, total = 0;
    double aliquota = 0, aliquotaRetido = 0, interestadual = 0;
    QString suframa;
    double totalNormal = 0, cargaMedia = 0;
    bool suframaNordeste = false;
    QString somaIPI = QStringLiteral("N");
    double pctBaseIPI = 0;
    QString ufCliente = QStringLiteral("SP");
    double fecp = 0, fcpST = 0;
    bool fcpCompoe = false;
    double desconto = 0;
    QString ufRevenda = QStringLiteral("SP");

    struct Resultado {
        double base = -1, retido = -1, propria = -1, fcp = -1;
    };
    Resultado calcula() const
    {
        Resultado r;
        CalculaICMSRetido(modo, quantidade, ipi, margem, baseInformada, total, aliquota, aliquotaRetido,
                          interestadual, r.base, r.retido, r.propria, r.fcp, suframa, totalNormal,
                          cargaMedia, suframaNordeste, somaIPI, pctBaseIPI, ufCliente, fecp, fcpST,
                          fcpCompoe, QStringLiteral("N"), false, desconto, 0, QStringLiteral("N"),
                          ufRevenda);
        return r;
    }
};

struct CasoICMS {
    const char* nome;
    Item item;
    double base, retido, propria, fcp;
};

Item comCarga()
{
    Item i;
    i.total = 100;
    i.totalNormal = 100;
    i.aliquota = 12;
    i.cargaMedia = 10;
    i.interestadual = 12;
    return i;
}

Item suframaPR()
{
    Item i;
    i.total = 100;
    i.aliquota = 10;
    i.aliquotaRetido = 18;
    i.suframa = QStringLiteral("123456789");
    i.ufRevenda = QStringLiteral("PR");
    return i;
}

Item suframaNordesteComMargem()
{
    Item i = suframaPR();
    i.ufRevenda = QStringLiteral("BA");
    i.suframaNordeste = true;
    i.margem = 40;
    return i;
}

Item margemModoB()
{
    Item i;
    i.ufCliente.clear();
    i.modo = QStringLiteral("B");
    i.baseInformada = 50;
    i.quantidade = 2;
    i.aliquotaRetido = 18;
    i.total = 300;
    return i;
}

Item margemModoV()
{
    Item i = margemModoB();
    i.modo = QStringLiteral("V");
    i.total = 200;
    i.ipi = 10;
    i.margem = 30;
    i.aliquota = 12;
    return i;
}

Item margemModoVComFundo()
{
    Item i = margemModoV();
    i.fecp = 2;
    return i;
}

Item margemModoVSomaIPI()
{
    Item i = margemModoV();
    i.somaIPI = QStringLiteral("S");
    i.pctBaseIPI = 50;
    return i;
}

Item margemModoP()
{
    Item i = margemModoB();
    i.modo = QStringLiteral("P");
    i.aliquota = 12;
    i.interestadual = 7;
    i.total = 80;
    return i;
}

Item grossUp()
{
    Item i;
    i.total = 118;
    i.aliquotaRetido = 18;
    return i;
}

Item grossUpComFundo()
{
    Item i = grossUp();
    i.fcpST = 2;
    i.fcpCompoe = true;
    return i;
}

Item grossUpComPropria()
{
    Item i = grossUp();
    i.aliquota = 12;
    return i;
}

TEST(CalculaICMSRetido, CasesOfTheCalculation)
{
    const CasoICMS casos[] = {
        // Own 12.00, retained 10.00, base (22 / 12) * 100.
        {"carga media", comCarga(), 183.33, 10.00, 12.00, -1},
        // PR: the own ICMS of 10.00 lowers the total to 90.00 before the base.
        {"suframa PR", suframaPR(), 90.00, 6.20, 10.00, -1},
        // Elsewhere: margin on the whole total, then the own ICMS taken off the base.
        {"suframa nordeste", suframaNordesteComMargem(), 130.00, 13.40, 10.00, -1},
        {"margem modo B", margemModoB(), 100.00, 18.00, 0.00, -1},
        // Base (200 + 10) * 1.3 = 273; 18% = 49.14 less the operation's 24.00.
        {"margem modo V", margemModoV(), 273.00, 25.14, 0.00, -1},
        {"margem modo V com fundo", margemModoVComFundo(), 273.00, 19.68, 0.00, 5.46},
        // Half the IPI in the base: (200 + 5) * 1.3 = 266.5; own 12% of 210 = 25.20.
        {"margem modo V soma IPI", margemModoVSomaIPI(), 266.50, 22.77, 0.00, -1},
        // 12% of the base 100 less 7% of the total 80.
        {"margem modo P", margemModoP(), 100.00, 6.40, 0.00, -1},
        {"gross-up", grossUp(), 143.90, 25.90, 0.00, -1},
        {"gross-up com fundo", grossUpComFundo(), 147.50, 26.55, 0.00, -1},
        // Own 14.16; d = 103.84; base 103.84 / 0.82 = 126.63; 22.79 - 14.16.
        {"gross-up com propria", grossUpComPropria(), 126.63, 8.63, 14.16, -1},
    };
    for (const CasoICMS& c : casos) {
        const Item::Resultado r = c.item.calcula();
        EXPECT_DOUBLE_EQ(r.base, c.base) << c.nome;
        EXPECT_DOUBLE_EQ(r.retido, c.retido) << c.nome;
        EXPECT_DOUBLE_EQ(r.propria, c.propria) << c.nome;
        EXPECT_DOUBLE_EQ(r.fcp, c.fcp) << c.nome;  // -1: left as it was
    }
}

TEST(CalculaICMSRetido, DivisionsByZeroAreErrorsWithAClearMessage)
{
    Item semInterestadual = comCarga();
    semInterestadual.interestadual = 0;
    try {
        semInterestadual.calcula();
        FAIL() << "no error";
    } catch (const EMathError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("interestadual"))) << e.Message.toStdString();
    }

    Item aliquotasCem = grossUpComFundo();
    aliquotasCem.aliquotaRetido = 98;
    EXPECT_THROW(aliquotasCem.calcula(), EMathError);
}

TEST(CalculaICMSRetidoOP, RetainedIsTheOwnTaxLessTheSubstitutionTax)
{
    double propria = -1, base = -1, retido = -1;
    CalculaICMSRetidoOP(1, 100, 100, 50, 12, propria, base, retido);
    EXPECT_DOUBLE_EQ(propria, 12.00);
    EXPECT_DOUBLE_EQ(base, 150.00);
    EXPECT_DOUBLE_EQ(retido, -6.00);

    CalculaICMSRetidoOP(3, 33.33, 99.99, 0, 17, propria, base, retido);
    EXPECT_DOUBLE_EQ(propria, 17.00);  // 16.9983
    EXPECT_DOUBLE_EQ(base, 99.99);
    EXPECT_DOUBLE_EQ(retido, 0.00);
}

}  // namespace
