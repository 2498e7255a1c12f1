// The tax amounts of a parts movement prorated into the text fields of a
// detail line: every slot, rounding to cents, zero and negative amounts, the
// unprorated rates and a movement without quantity.
#include "tests/client/functions/FuncoesGeraisFixture.h"

#include <array>

namespace {

class ExportaTexto : public teste::FuncoesGerais {
protected:
    // The 16 texts for the 18 inputs, in the order of the outputs.
    std::array<QString, 16> gera(const std::array<double, 18>& e)
    {
        std::array<QString, 16> s;
        modulo().GeraCamposParaTabelaDetalhe(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12],
                                             e[13], e[14], e[15], e[16], e[17], s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7],
                                             s[8], s[9], s[10], s[11], s[12], s[13], s[14], s[15]);
        return s;
    }
};

TEST_F(ExportaTexto, EveryAmountIsProratedAndTheRatesPassUnchanged)
{
    // 4 moved, 1 taken: each amount a quarter, rounded to cents.
    const std::array<QString, 16> s = gera({4, 1,
                                            10,      // ICMS outros -> 2.50
                                            17,      // rate -> 17.00
                                            4938,    // base outros -> 1234.50
                                            0.05,    // outros 0.0125 -> 0.01
                                            -8,      // isento, negative -> 0.00
                                            10.02,   // ICMS 2.505 -> 2.51
                                            18.5,    // rate -> 18.50
                                            0,       // base ICMS -> 0.00
                                            0.1,     // ICMS ret 0.025 -> 0.03
                                            100,     // base ret -> 25.00
                                            3,       // base PIS -> 0.75
                                            1.65,    // PIS 0.4125 -> 0.41
                                            4,       // base COFINS -> 1.00
                                            7.6,     // COFINS -> 1.90
                                            400,     // cost with ret -> 100.00
                                            399.99}); // cost without ret 99.9975 -> 100.00
    const std::array<const char*, 16> esperado = {"2.50", "17.00", "1234.50", "0.01", "0.00", "2.51", "18.50", "0.00",
                                                  "0.03", "25.00", "0.75",  "0.41",    "1.00", "1.90", "100.00", "100.00"};
    for (size_t i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(s[i], QString::fromLatin1(esperado[i])) << i;
}

TEST_F(ExportaTexto, ProrationTable)
{
    struct Caso {
        double movto, tomada, valor;
        const char* esperado;
    } casos[] = {
        {4, 1, 10, "2.50"},    {2, 1, 0.05, "0.03"}, {1, 1, 1234.5, "1234.50"}, {3, 2, 0, "0.00"},
        {3, 2, -5, "0.00"},    {3, 1, 100, "33.33"}, {3, 2, 100, "66.67"},     
    };
    for (const Caso& c : casos) {
        const auto s = gera({c.movto, c.tomada, 0, 0, 0, 0, 0, c.valor, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(s[5], QString::fromLatin1(c.esperado)) << c.movto << " " << c.tomada << " " << c.valor;
    }
}

TEST_F(ExportaTexto, AMovementWithoutQuantityIsAnError)
{
    EXPECT_THROW(gera({0, 1, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Exception);
}

}  // namespace
