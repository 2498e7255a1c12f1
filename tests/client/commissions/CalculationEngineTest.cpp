// The engine's rules that need no server: rounding, tiers, checked division,
// the scheme's salesperson list and the result datasets' shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "client/commissions/CalculationEngine.h"

using commissions::CalculationEngine;

TEST(CalculationEngine, RoundsCentsHalvesToEven)
{
    struct Caso {
        double valor, esperado;
    } casos[] = {
        {0.125, 0.12},      // exact half: to the even cent
        {0.375, 0.38},      // exact half: to the even cent, upwards
        {0.625, 0.62},
        {-0.125, -0.12},
        {0.135, 0.14},      // the double is a little above the half
        {2.675, 2.67},      // the double is a little below the half
        {1.005, 1.00},
        {153.84615384615384, 153.85},
        {-0.001, 0.0},
        {1234567.895, 1234567.9},  // the double is a little above the half
    };
    for (const Caso& c : casos)
        EXPECT_EQ(commissions::roundCents(c.valor), c.esperado) << c.valor;
    EXPECT_FALSE(std::signbit(commissions::roundCents(-0.001)));
    EXPECT_THROW(commissions::roundCents(std::nan("")), EMathError);
}

namespace {

// The cent nearest the exact product value x 100 (64-bit long double holds
// it whole), halves to even: the definition the fast road must agree with.
double centavoExato(double valor)
{
    const double r = static_cast<double>(std::nearbyintl(static_cast<long double>(valor) * 100.0L)) / 100.0;
    return r == 0 ? 0.0 : r;
}

}  // namespace

TEST(CalculationEngine, RoundsCentsOfTheExactProductNearHalvesAndAtLargeValues)
{
    // Each half cent and its neighbouring doubles, from cents to beyond the
    // size where doubles hold no half cent (2^51 / 100 is about 2.25e13).
    const double bases[] = {0.005,          0.015,        0.125,           1.005,           2.675,
                            10.235,         1234.565,     10000000.005,    12345678.905,    99999999.995,
                            4503599627.375, 1.5e11 + 0.005, 22517998136852.48, 22517998136852.485, 4.5e13 + 0.5,
                            9.007199254740993e15};
    for (double base : bases)
        for (double sinal : {1.0, -1.0}) {
            double v = sinal * base;
            for (int i = 0; i < 4; ++i)
                v = std::nextafter(v, -HUGE_VAL * sinal);
            for (int i = 0; i < 9; ++i, v = std::nextafter(v, HUGE_VAL * sinal))
                EXPECT_EQ(commissions::roundCents(v), centavoExato(v)) << std::hexfloat << v;
        }
    // Sums of cents as totals build them, each a double a little off its cent.
    double total = 0;
    for (int i = 1; i <= 20000; ++i) {
        total += 0.01 * (i % 997) + 0.005;
        EXPECT_EQ(commissions::roundCents(total), centavoExato(total)) << std::hexfloat << total;
    }
}

TEST(CalculationEngine, RunningTotalsOfCentsAreExactCents)
{
    const double dsr = 800.0 / 26 * 5;  // a rest, never rounded: 153.846153...
    const double porUnidade = 3 * 0.1;  // a value-per-unit product left as the double gives it
    struct Caso {
        double a, b, esperado;
    } casos[] = {
        {0.10, 0.70, 0.80},  // the double sum is 0.7999999999999999
        {0.30, -0.10, 0.20},
        {0.20, -0.20, 0.0},
        {0.19999999999999998, -0.20, 0.19999999999999998 - 0.20},  // not a cent: as the double sum
        {1234567.89, 0.01, 1234567.90},
        {800, dsr, 800 + dsr},       // the rest stays unrounded in the pay
        {800, -dsr, 800 - dsr},
        {porUnidade, 0.10, porUnidade + 0.10},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(commissions::addCents(c.a, c.b), c.esperado) << c.a << " + " << c.b;
    // 0.30 - 0.10 - 0.20, a sale and its two returns, is 0, not -2.8e-17.
    EXPECT_EQ(commissions::addCents(commissions::addCents(0.30, -0.10), -0.20), 0.0);
}

TEST(CalculationEngine, PercentageOfAValueRoundsTheDecimalProduct)
{
    struct Caso {
        double valor, percentual, esperado;
    } casos[] = {
        {1341.00, 0.5, 6.70},     // 6.705 exactly: to the even cent (the double product lies above the half)
        {2311.00, 0.5, 11.56},    // 11.555 exactly: to the even cent (the double product lies below the half)
        {970.00, 0.08, 0.78},     // 0.776
        {969.22, 4.5, 43.61},     // 43.6149
        {970 - 0.78, 4.5, 43.61}, // the same base as a difference of doubles
        {12.50, 1, 0.12},         // 0.125 exactly: to the even cent
        {2.675, 100, 2.68},       // 2.675 exactly (its double lies below the half): to the even cent, upwards
        {-1341.00, 0.5, -6.70},   // halves to even on either side of zero
        {1000.30 + 0.30, 2.5, 25.02},  // the sum's double is 1,000.5999999999999; 1,000.60 x 2.5 % = 25.015
        {12.3456, 50, 6.17},      // four decimals: 6.1728
        {0.10, 12.5, 0.01},       // 0.0125
        {333.33, 33.3333, 111.11},  // 111.109888889
        {12345679.00, 0.5, 61728.40},  // 61,728.395 exactly: to the even cent, upwards
        {0, 3, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(commissions::percentCents(c.valor, c.percentual), c.esperado) << c.valor << " x " << c.percentual;
    EXPECT_FALSE(std::signbit(commissions::percentCents(-0.001, 0.5)));  // -0.000005 is no negative zero
    EXPECT_THROW(commissions::percentCents(std::nan(""), 1), EMathError);
    EXPECT_THROW(commissions::percentCents(100, INFINITY), EMathError);
    EXPECT_THROW(commissions::percentCents(1e300, 1e300), EMathError);
}

// Amounts of ten million and more are read in scientific form; each is asked
// right after its own negative (a longer text) and after a long and a short
// amount, so what an earlier call left in the routine's buffer must not be
// read as part of this call's exponent.
TEST(CalculationEngine, PercentageOfTenMillionAndMoreIsExactWhateverCameBefore)
{
    struct Caso {
        double valor, percentual, esperado;
    } casos[] = {
        {29457866.67, 1.5, 441868.00},           // 441,868.00005
        {12345678.90, 1, 123456.79},             // 123,456.789
        {10000000.00, 2.5, 250000.00},           // exact
        {15000000.01, 3, 450000.00},             // 450,000.0003
        {10000001.10, 2.5, 250000.03},           // 250,000.0275
        {10000001.00, 0.5, 50000.00},            // 50,000.005: half, to the even cent 00
        {10000003.00, 0.5, 50000.02},            // 50,000.015: half, to the even cent 02
        {123456789.00, 0.5, 617283.94},          // 617,283.945: half, to the even cent 94
        {1234567891.00, 0.5, 6172839.46},        // 6,172,839.455: half, to the even cent 46
        {12345678901.00, 0.5, 61728394.50},      // 61,728,394.505: half, to the even cent 50
        {123456789011.00, 0.5, 617283945.06},    // 617,283,945.055: half, to the even cent 06
        {1000000000001.00, 0.5, 5000000000.00},  // 5,000,000,000.005: half, to the even cent 00
        {1234567890123.45, 1, 12345678901.23},   // 12,345,678,901.2345
    };
    const double antes[] = {-987654321098.76, 0.01};
    for (const Caso& c : casos) {
        EXPECT_EQ(commissions::percentCents(-c.valor, c.percentual), -c.esperado) << -c.valor << " x " << c.percentual;
        EXPECT_EQ(commissions::percentCents(c.valor, c.percentual), c.esperado) << c.valor << " x " << c.percentual;
        for (const double a : antes) {
            commissions::percentCents(a, 33.3333);
            EXPECT_EQ(commissions::percentCents(c.valor, c.percentual), c.esperado) << c.valor << " after " << a;
            commissions::percentCents(a, 33.3333);
            EXPECT_EQ(commissions::percentCents(-c.valor, c.percentual), -c.esperado) << -c.valor << " after " << a;
        }
    }
}

// Every amount from 0.01 to 2,000.00, of either sign, against percentages with
// up to four decimals, compared with the product worked out in whole numbers:
// amount in cents x percentage in ten-thousandths / 10^6 is the result in
// cents, rounded with halves to even.
TEST(CalculationEngine, PercentageOfAValueAgreesWithWholeNumberArithmeticOnEveryCent)
{
    const long long decimosMilesimos[] = {800,    5000,   10000,  12500, 15000,  20000,  25000,  30000,
                                          35000,  45000,  50000,  75000, 100000, 125000, 333333, 125};
    long long divergencias = 0;
    for (const long long p : decimosMilesimos) {
        const double percentual = double(p) / 10000;
        for (long long centavos = 1; centavos <= 200000; ++centavos) {
            const long long produto = centavos * p;
            long long esperado = produto / 1000000;
            const long long resto = produto % 1000000;
            if (resto > 500000 || (resto == 500000 && esperado % 2 != 0))
                ++esperado;
            const double valor = double(centavos) / 100;
            if (commissions::percentCents(valor, percentual) != double(esperado) / 100 ||
                commissions::percentCents(-valor, percentual) != -double(esperado) / 100) {
                if (++divergencias <= 10)
                    ADD_FAILURE() << centavos << " cents x " << p << " ten-thousandths of a percent: " << esperado
                                  << " cents";
            }
        }
    }
    EXPECT_EQ(divergencias, 0);
}

// Cents shared in proportion to weights: every share but the largest to the
// nearest cent (halves to even) and the largest what they leave, unless that
// puts the largest off its exact part rounded down or up; then largest
// remainders, the earlier share first among equal remainders.
TEST(CalculationEngine, SharesOfCentsAreTheirExactPartsRoundedDownOrUp)
{
    const struct Caso {
        const char* nome;
        qint64 centavos;
        QList<qint64> pesos, esperado;
    } casos[] = {
        // 3 / 5 = 0.6 each: four to 1 would leave the last -1; the whole
        // cents are 0 and the 3 left go to the first three.
        {"3 sobre cinco iguais", 3, {1, 1, 1, 1, 1}, {1, 1, 1, 0, 0}},
        {"-3 sobre cinco iguais", -3, {1, 1, 1, 1, 1}, {-1, -1, -1, 0, 0}},
        // 7 / 5 = 1.4 each: four to 1 would leave the last 3 (its part 1.4);
        // the whole cents 1 each, the 2 left to the first two.
        {"7 sobre cinco iguais", 7, {1, 1, 1, 1, 1}, {2, 2, 1, 1, 1}},
        // 2 x 3/10 = 0.6, 0.6 and 2 x 4/10 = 0.8: the first two go to 1 and
        // the largest takes 0, its part rounded down: kept as it was.
        {"2 sobre 3, 3 e 4", 2, {3, 3, 4}, {1, 1, 0}},
        // 5 / 2 = 2.5: the first to the even 2, the last takes 3; 3 / 2 = 1.5:
        // the first to 2, the last 1.
        {"5 sobre dois iguais", 5, {1, 1}, {2, 3}},
        {"3 sobre dois iguais", 3, {1, 1}, {2, 1}},
        // 2,000,000 / 3 = 666,666.67 each of the three, 0 to the car of 0.
        {"2.000.000 sobre 30, 30, 30 e 0", 2000000, {30, 30, 30, 0}, {666667, 666667, 666666, 0}},
        {"pesos que somam zero", 3, {0, 0}, {2, 1}},
        {"peso negativo conta zero", 3, {-5, 5}, {0, 3}},
        {"nenhum peso", 3, {}, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(commissions::shareCents(c.centavos, c.pesos), c.esperado) << c.nome;
}

// Seeded draws of up to eight weights (many of them equal) and a few cents
// or many, of either sign: the shares add up to the cents, and each is its
// exact part rounded down or up (so none is of the other sign).
TEST(CalculationEngine, SharesOfCentsAddUpAndStayWithinACentOfTheirParts)
{
    std::mt19937_64 gerador(110);
    for (int k = 0; k < 100000; ++k) {
        const int n = int(gerador() % 8) + 1;
        QList<qint64> pesos;
        const qint64 base = qint64(gerador() % 100000) + 1;
        for (int i = 0; i < n; ++i)
            pesos << (gerador() % 3 == 0 ? qint64(gerador() % 100000) : base);
        const qint64 modulo = gerador() % 2 == 0 ? qint64(gerador() % 10) : qint64(gerador() % 100000000);
        const qint64 centavos = gerador() % 2 == 0 ? modulo : -modulo;
        const QList<qint64> partes = commissions::shareCents(centavos, pesos);
        ASSERT_EQ(partes.size(), n);
        __int128 total = 0, soma = 0;
        for (const qint64 p : pesos)
            total += p;
        for (int i = 0; i < n; ++i) {
            soma += partes[i];
            // |share| * total lies within one total of |cents| * weight.
            const __int128 exato = __int128(modulo) * (total == 0 ? 1 : pesos[i]);
            const __int128 parte = __int128(centavos < 0 ? -partes[i] : partes[i]) * (total == 0 ? n : total);
            ASSERT_LT(parte > exato ? parte - exato : exato - parte, total == 0 ? n : total)
                << k << ": share " << i << " of " << centavos;
        }
        ASSERT_TRUE(soma == centavos) << k;
    }
}

TEST(CalculationEngine, DivisionByZeroStopsWithTheReason)
{
    EXPECT_DOUBLE_EQ(CalculationEngine::divide(800, 26, QStringLiteral("x")) * 5, 153.84615384615384);
    struct Caso {
        double a, b;
    } casos[] = {{1, 0}, {0, 0}, {-5, -0.0}, {1e308, 1e-308}};
    for (const Caso& c : casos) {
        try {
            CalculationEngine::divide(c.a, c.b, QStringLiteral("sem dias úteis"));
            ADD_FAILURE() << c.a << " / " << c.b;
        } catch (const EMathError& e) {
            EXPECT_EQ(e.Message, QStringLiteral("sem dias úteis"));
        }
    }
}

namespace {

// A rule row with tiers 1-3 (4-6 empty) and a percentage and a value per tier.
struct Regra {
    TClientDataSet cds;
    Regra()
    {
        for (int n = 1; n <= 6; ++n)
            for (const char* c : {"FAIXA%1_INI", "FAIXA%1_FIM", "PER_FAIXA%1", "VAL_FAIXA%1"})
                cds.FieldDefs.Add(QString::fromLatin1(c).arg(n), ftFloat);
        cds.CreateDataSet();
        cds.Append();
        auto faixa = [&](int n, double ini, double fim, double per, double val) {
            cds.FieldByName(QStringLiteral("FAIXA%1_INI").arg(n)).SetAsFloat(ini);
            cds.FieldByName(QStringLiteral("FAIXA%1_FIM").arg(n)).SetAsFloat(fim);
            cds.FieldByName(QStringLiteral("PER_FAIXA%1").arg(n)).SetAsFloat(per);
            cds.FieldByName(QStringLiteral("VAL_FAIXA%1").arg(n)).SetAsFloat(val);
        };
        faixa(1, 0, 10000, 1, 100);
        faixa(2, 10000, 20000, 2, 200);  // starts where tier 1 ends
        faixa(3, 20000.01, 50000, 3, 300);
        cds.Post();
    }
};

}  // namespace

TEST(CalculationEngine, TierRuleTakesTheFirstMatchingTier)
{
    Regra regra;
    struct Caso {
        double valor, per, val;
    } casos[] = {
        {0, 1, 100},           // the start of tier 1 is inclusive
        {10000, 1, 100},       // end of tier 1 = start of tier 2: the lower tier
        {10000.01, 2, 200},
        {20000, 2, 200},
        {20000.005, 0, 0},     // between tiers
        {50000, 3, 300},       // the end of the last filled tier is inclusive
        {50000.01, 0, 0},      // above every tier
        {-1, 0, 0},
    };
    for (const Caso& c : casos) {
        const auto r = commissions::buscaFaixa(regra.cds, c.valor, {QStringLiteral("PER_FAIXA"), QStringLiteral("VAL_FAIXA")});
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], c.per) << c.valor;
        EXPECT_EQ(r[1], c.val) << c.valor;
    }
}

TEST(CalculationEngine, EmptyTierMatchesZeroOnly)
{
    Regra regra;
    regra.cds.Edit();
    regra.cds.FieldByName(QStringLiteral("FAIXA1_INI")).SetAsFloat(5);
    regra.cds.FieldByName(QStringLiteral("PER_FAIXA4")).SetAsFloat(9);  // tier 4: bounds 0 and 0
    regra.cds.Post();
    EXPECT_EQ(commissions::buscaFaixa(regra.cds, 0, {QStringLiteral("PER_FAIXA")}), std::vector<double>{9});
    EXPECT_EQ(commissions::buscaFaixa(regra.cds, 4, {QStringLiteral("PER_FAIXA")}), std::vector<double>{0});
}

TEST(CalculationEngine, SalespersonListEntersOnlyAsWholeNumbers)
{
    EXPECT_EQ(commissions::vendedoresDaFormula(QStringLiteral(" 12, 7 ,,'30'"), 5), (QList<int>{12, 7, 30}));
    EXPECT_TRUE(commissions::vendedoresDaFormula(QString(), 5).isEmpty());
    for (const QString& ruim : {QStringLiteral("1,2 or 1=1"), QStringLiteral("1,-2"), QStringLiteral("1;2"),
                                QStringLiteral("1,1e3"), QStringLiteral("99999999999")}) {
        try {
            commissions::vendedoresDaFormula(ruim, 42);
            ADD_FAILURE() << ruim.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Fórmula 42 possui vendedor inválido na lista: '")))
                << e.Message.toStdString();
        }
    }
}

TEST(CalculationEngine, ResultDatasetsAreCreatedWithIndexAndFormats)
{
    CalculationEngine motor(nullptr, nullptr, nullptr);
    motor.PreparaDataset(motor.cdsRegraComissao, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR;COD_REGRA"));
    TClientDataSet& r = motor.cdsRegraComissao;
    ASSERT_TRUE(r.Active());
    EXPECT_EQ(r.IndexName(), QStringLiteral("IDX_NOME"));
    EXPECT_TRUE(r.LogChanges());
    EXPECT_EQ(r.FieldByName(QStringLiteral("PER_LUCRO")).DisplayFormat, QStringLiteral("##0.000"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).DisplayFormat, QStringLiteral("###,###,##0.00"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_QTDE")).DisplayFormat, QStringLiteral("###,###,##0"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("VENDEDOR")).DisplayFormat, QString());
    EXPECT_EQ(r.FieldByName(QStringLiteral("COD_FUNCIONAL")).DisplayFormat, QString());

    motor.PreparaDataset(motor.cdsResumo, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR"));
    EXPECT_EQ(motor.cdsResumo.FieldByName(QStringLiteral("EMPRESA_USUARIO")).DisplayFormat, QString());
    motor.cdsResumo.Append();
    motor.cdsResumo.FieldByName(QStringLiteral("TOTAL_DSR")).SetAsFloat(153.84615384615384);
    motor.cdsResumo.Post();
    EXPECT_EQ(motor.cdsResumo.FieldByName(QStringLiteral("TOTAL_DSR")).DisplayText(), QStringLiteral("153,85"));

    // The kinds and their document datasets.
    for (const commissions::RuleKind& k : commissions::ruleKinds())
        EXPECT_EQ(motor.detailDataset(k.letter)->Name, k.dataset);
    EXPECT_EQ(commissions::ruleKind(QStringLiteral("D")), nullptr);
    EXPECT_EQ(motor.detailDataset(QStringLiteral("D")), nullptr);
}

TEST(CalculationEngine, AdjustingTheSummaryZeroesNullsAndMinusOnes)
{
    CalculationEngine motor(nullptr, nullptr, nullptr);
    TClientDataSet& r = motor.cdsResumo;
    motor.PreparaDataset(r, QStringLiteral("EMPRESA;REVENDA;COD_COMISSAO;VENDEDOR"));
    r.Append();
    r.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(1);
    r.FieldByName(QStringLiteral("TOTAL_PECAS")).SetAsFloat(-1);
    r.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(-1.5);
    r.FieldByName(QStringLiteral("EMPRESA_USUARIO")).SetAsInteger(-1);  // kept as it is
    r.Post();
    r.Append();
    r.FieldByName(QStringLiteral("VENDEDOR")).SetAsInteger(2);
    r.FieldByName(QStringLiteral("TOTAL_SALARIO")).SetAsFloat(0);
    r.Post();

    motor.inputs.chkMostrarZerados = true;
    motor.AjustaResultado(r);
    EXPECT_FALSE(r.Filtered());
    ASSERT_TRUE(r.Locate(QStringLiteral("VENDEDOR"), 1));
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_PECAS")).AsVariant(), QVariant(0.0));
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_COMISSAO")).AsVariant(), QVariant(0.0));  // was null
    EXPECT_EQ(r.FieldByName(QStringLiteral("TOTAL_SALARIO")).AsFloat(), -1.5);
    EXPECT_EQ(r.FieldByName(QStringLiteral("EMPRESA_USUARIO")).AsInteger(), -1);
    EXPECT_TRUE(r.FieldByName(QStringLiteral("COD_FUNCIONAL")).IsNull());

    motor.inputs.chkMostrarZerados = false;
    motor.AjustaResultado(r);
    EXPECT_TRUE(r.Filtered());
    EXPECT_EQ(r.RecordCount(), 1);  // the salesperson with nothing to receive is hidden
}
