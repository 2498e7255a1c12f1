#include "client/utils/uFuncoes.h"

#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

namespace {

TEST(ExtraiCampo, FieldsBetweenSeparators)
{
    const QString t = QStringLiteral("A;B;;D");
    const struct { int campo; const char* esperado; } casos[] = {
        {1, "A"}, {2, "B"}, {3, ""}, {4, "D"}, {5, ""}, {0, ""}, {-1, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ExtraiCampo(t, c.campo, u';'), QString::fromUtf8(c.esperado)) << c.campo;
    EXPECT_EQ(ExtraiCampo(QStringLiteral("a b c"), 2, u' '), u"b");
    EXPECT_EQ(ExtraiCampo(QString(), 1, u';'), u"");
}

TEST(LimpaVirgulas, DropsOneCommaAtEachEnd)
{
    const struct { const char* texto; const char* esperado; } casos[] = {
        {" ,1,2, ", "1,2"}, {",,1,,", ",1,"}, {"1,2", "1,2"}, {" , 1 , ", "1"}, {",", ""}, {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LimpaVirgulas(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
}

TEST(ContaOcorrencias, CountsOverlappingOccurrences)
{
    const struct { const char* texto; const char* parte; int n; } casos[] = {
        {"aaa", "aa", 2}, {"aaaa", "aa", 3}, {"a;b;c", ";", 2}, {"abc", "x", 0}, {"abc", "", 0}, {"", "a", 0},
        {"Aa", "a", 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ContaOcorrencias(QString::fromUtf8(c.texto), QString::fromUtf8(c.parte)), c.n) << c.texto << " / " << c.parte;
}

TEST(SubstituiTexto, ReplacesLeftToRightWithoutOverlap)
{
    const struct { const char* antigo; const char* novo; const char* texto; const char* esperado; } casos[] = {
        {"aa", "b", "aaa", "ba"},
        {"a", "aa", "aba", "aabaa"},  // the new text is not searched again
        {"X", "y", "xXx", "xyx"},     // case-sensitive
        {"z", "y", "abc", "abc"},
        {"", "y", "abc", "abc"},
    };
    for (const auto& c : casos) {
        QString t = QString::fromUtf8(c.texto);
        SubstituiTexto(QString::fromUtf8(c.antigo), QString::fromUtf8(c.novo), t);
        EXPECT_EQ(t, QString::fromUtf8(c.esperado)) << c.texto;
    }
}

TEST(AjustaTamanho, CutsOrPadsByMode)
{
    const struct { const char* texto; const char* modo; int largura; const char* esperado; } casos[] = {
        {"123", "N", 6, "000123"}, {"ABCDEFG", "A", 3, "ABC"}, {"AB", "A", 4, "AB  "},
        {"ABC", "N", 3, "ABC"}, {"ABCD", "X", 2, "AB"},  // cut comes first, whatever the mode
        {"AB", "X", 4, ""}, {"AB", "a", 4, ""}, {"AB", "A", 0, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AjustaTamanho(QString::fromUtf8(c.texto), QString::fromUtf8(c.modo), c.largura),
                  QString::fromUtf8(c.esperado)) << c.texto << " " << c.modo;
}

TEST(PreencheTexto, PadsWithFillCharacter)
{
    EXPECT_EQ(PreencheTexto(QStringLiteral("7"), 3, true, u'0'), u"007");
    EXPECT_EQ(PreencheTexto(QStringLiteral("7"), 3, false, QChar()), u"7  ");
    EXPECT_EQ(PreencheTexto(QStringLiteral("7"), 3, true, QChar()), u"  7");
    EXPECT_EQ(PreencheTexto(QStringLiteral("12345"), 3, true, u'0'), u"123");
    EXPECT_EQ(PreencheTexto(QStringLiteral("ab"), 4, false, u'*'), u"ab**");
}

TEST(AplicaMascara, FillsEachKindOfMask)
{
    const struct { const char* valor; const char* mascara; const char* esperado; } casos[] = {
        {"5", "00", "05"},
        {"-12", "00000", "-0012"},
        {"12", "00000", "00012"},
        {"123456", "00", "12"},                  // cut to the mask's length first
        {"12345678", "##.###-###", "12.345-678"},
        {"1234", "##.###-###", "12.34 -   "},    // "#" places left over become blanks
        {" 12 ", "(##)", "(12)"},
        {"12345", "99.999", "12.345"},
        {"345", "99.999", "  .345"},
        {"1234", "99 99", " 1234"},              // the mask's own blank is a place too
        {"abc", "xyz", "xyz"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AplicaMascara(QString::fromUtf8(c.valor), QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado))
            << c.valor << " in " << c.mascara;
}

TEST(AplicaMascaraDireita, FillsFromTheRight)
{
    const struct { const char* valor; const char* mascara; const char* esperado; } casos[] = {
        {"01234567890", "###.###.###-##", "012.345.678-90"},
        {"1234", "###.###", "  1.234"},
        {"9991234", "###.###", "991.234"},  // extra characters at the left dropped
        {"12", "abc", "abc"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AplicaMascaraDireita(QString::fromUtf8(c.valor), QString::fromUtf8(c.mascara)),
                  QString::fromUtf8(c.esperado)) << c.valor;
}

TEST(FormataCPF, ZeroFillsToElevenDigits)
{
    EXPECT_EQ(FormataCPF(QStringLiteral("1234567890")), u"012.345.678-90");
    EXPECT_EQ(FormataCPF(QStringLiteral("12345678909")), u"123.456.789-09");
    EXPECT_EQ(FormataCPF(QStringLiteral("")), u"000.000.000-00");
}

TEST(ValidaCNPJ, ChecksBothDigits)
{
    const struct { const char* cnpj; bool valido; } casos[] = {
        {"11222333000181", true},
        {"11222333000182", false},       // second digit wrong
        {"11222333000191", false},       // first digit wrong
        {"191000100", false},
        {"00000000000191", true},
        {"191", true},                   // zero-filled to 14 first: 00000000000191
        {"11.222.333/0001-81", false},   // longer than 14 characters
        {"1122233300018A", false},       // not digits
        {"112223330001 1", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCNPJ(QString::fromUtf8(c.cnpj)), c.valido) << c.cnpj;
}

TEST(StrParaFloat, IgnoresTheThousandsCharacter)
{
    EXPECT_DOUBLE_EQ(StrParaFloat(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_DOUBLE_EQ(StrParaFloat(QStringLiteral("12,5")), 12.5);
    EXPECT_DOUBLE_EQ(StrParaFloat(QString()), 0.0);
    EXPECT_THROW(StrParaFloat(QStringLiteral("abc")), EConvertError);
    {
        FormatSettingsGuard guarda;
        FormatSettings().DecimalSeparator = u'.';
        FormatSettings().ThousandSeparator = u',';
        EXPECT_DOUBLE_EQ(StrParaFloat(QStringLiteral("1,234.56")), 1234.56);
    }
    EXPECT_DOUBLE_EQ(StrParaFloat(QStringLiteral("1.234,56")), 1234.56);  // settings restored
}

TEST(StrParaBoolean, OnlyTheExactTextTrue)
{
    EXPECT_TRUE(StrParaBoolean(QStringLiteral("True")));
    for (const char* t : {"true", "TRUE", " True", "1", "S", ""})
        EXPECT_FALSE(StrParaBoolean(QString::fromUtf8(t))) << t;
}

TEST(Arredonda, RoundsToAPowerOfTen)
{
    const struct { int e; double x; double esperado; } casos[] = {
        {-2, 0.125, 0.13},
        {-2, 1.005, 1.01},     // a hair below the half as a double, still goes up
        {-2, 2.345, 2.35},
        {-2, -2.345, -2.34},   // negative halves go towards zero
        {-2, 0.0075, 0.01},
        {-2, 1.234, 1.23},
        {-2, 1.2349, 1.23},
        {-2, 0.0, 0.0},
        {0, 2.5, 3.0},
        {0, 3.5, 4.0},
        {0, -2.5, -2.0},
        {0, 2.4, 2.0},
        {1, 15.0, 20.0},
        {2, 1249.0, 1200.0},
        {-3, 1.0005, 1.001},
        {-2, 8.345, 8.35},
        {-2, 1.015, 1.02},
        {-2, -0.125, -0.12},
        {-2, 10.005, 10.01},
        {-2, 123456789.125, 123456789.13},
    };
    for (const auto& c : casos)  // exactly the double nearest the decimal, as stored and compared
        EXPECT_EQ(Arredonda(c.e, c.x), c.esperado) << c.e << " " << c.x;
}

TEST(Arredonda, CentsStayAndHalfCentsGoUp)
{
    // Over a range of amounts: a value in cents comes back exactly as typed, and a
    // positive value ending in half a cent goes up, whatever its binary error.
    for (int k = 0; k < 200000; ++k) {
        const double centavos = k / 100.0;
        ASSERT_EQ(Arredonda(-2, centavos), centavos) << k;
        ASSERT_EQ(Arredonda(-2, (k + 0.5) / 100.0), (k + 1) / 100.0) << k;
        ASSERT_EQ(Arredonda(-2, -(k + 0.5) / 100.0), -k / 100.0) << k;
    }
}

TEST(Arredonda, HalfCentsGoUpAtEverySizeOfMoney)
{
    // Each amount, then its negative. A half cent goes up, and a negative one
    // towards zero, whichever side of the half its double lies: beyond 10^8
    // that is up to six millionths of a cent off, more than the plain addend
    // of a millionth. Values off the half keep their side.
    const struct { double x, esperado; } casos[] = {
        {12345678.905, 12345678.91},  // 10^7: 1,234,567,890.5 cents -> 1,234,567,891
        {-12345678.905, -12345678.90},
        {826990927.005, 826990927.01},  // 10^8: 82,699,092,700.5 cents -> 82,699,092,701
        {-826990927.005, -826990927.00},
        {999999999.995, 1000000000.00},  // 99,999,999,999.5 cents -> 100,000,000,000
        {-999999999.995, -999999999.99},
        {12345678901.235, 12345678901.24},  // 10^10: 1,234,567,890,123.5 cents -> ...124
        {-12345678901.235, -12345678901.23},
        {1000000000000.005, 1000000000000.01},  // 10^12: 100,000,000,000,000.5 cents -> ...001
        {-1000000000000.005, -1000000000000.00},
        {999999999999.995, 1000000000000.00},  // 99,999,999,999,999.5 cents -> 10^14
        {-999999999999.995, -999999999999.99},
        {999999999999.994, 999999999999.99},  // .4 of a cent stays down, .6 goes up
        {-999999999999.994, -999999999999.99},
        {999999999999.996, 1000000000000.00},
        {-999999999999.996, -1000000000000.00},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Arredonda(-2, c.x), c.esperado) << std::setprecision(17) << c.x;
}

TEST(Arredonda, SampledAmountsFrom10To7To10To12)
{
    // n cents drawn (fixed seed) evenly by size between 10^9 and 10^14 (amounts
    // of 10^7 to 10^12): n cents stay; n + 0.5 goes to n + 1 (its negative to
    // -n); n + 0.4 to n and n + 0.6 to n + 1 (their negatives mirror them).
    std::mt19937_64 gerador(20261216);
    std::uniform_real_distribution<double> expoente(9.0, 14.0);
    for (int k = 0; k < 200000; ++k) {
        const double n = std::floor(std::pow(10.0, expoente(gerador)));
        const auto valor = [&](double decimo) { return (n + decimo) / 100; };
        ASSERT_EQ(Arredonda(-2, n / 100), n / 100) << std::setprecision(17) << n;
        ASSERT_EQ(Arredonda(-2, valor(0.5)), (n + 1) / 100) << std::setprecision(17) << n;
        ASSERT_EQ(Arredonda(-2, -valor(0.5)), -n / 100) << std::setprecision(17) << n;
        ASSERT_EQ(Arredonda(-2, valor(0.4)), n / 100) << std::setprecision(17) << n;
        ASSERT_EQ(Arredonda(-2, -valor(0.4)), -n / 100) << std::setprecision(17) << n;
        ASSERT_EQ(Arredonda(-2, valor(0.6)), (n + 1) / 100) << std::setprecision(17) << n;
        ASSERT_EQ(Arredonda(-2, -valor(0.6)), -(n + 1) / 100) << std::setprecision(17) << n;
    }
}

TEST(Arredonda, RaisesOutsideTheWholeNumberRange)
{
    EXPECT_THROW(Arredonda(-2, 1e300), EMathError);
    EXPECT_THROW(Arredonda(-2, std::numeric_limits<double>::quiet_NaN()), EMathError);
    EXPECT_THROW(Arredonda(-2, std::numeric_limits<double>::infinity()), EMathError);
}

TEST(TruncaDecimais, RoundsAtTheNextDecimalThenCuts)
{
    const struct { int n; double x; double esperado; } casos[] = {
        {2, 2.3456, 2.34},
        {2, 2.3499, 2.35},     // the rounding at the third decimal carries
        {2, 0.49995, 0.50},
        {2, 0.4994, 0.49},
        {2, 2.34, 2.34},       // held a hair below 2.34 as a double, still 2.34
        {2, 0.1 + 0.2, 0.3},
        {2, 0.9996, 1.0},      // the carry reaches the whole part
        {2, 1234567.891, 1234567.89},
        {2, 1234567.8996, 1234567.90},
        {0, 2.94, 2.0},
        {0, 2.96, 3.0},
        {3, 1.0, 1.0},
        {2, -2.3456, -2.34},   // a negative value: the negative of its magnitude's result
        {2, -2.3499, -2.35},
        {2, -0.001, 0.0},
    };
    for (const QChar separador : {QChar(u','), QChar(u'.')}) {
        FormatSettingsGuard guarda;
        FormatSettings().DecimalSeparator = separador;
        FormatSettings().ThousandSeparator = separador == u',' ? u'.' : u',';
        for (const auto& c : casos) {
            const double r = TruncaDecimais(c.n, c.x);
            EXPECT_EQ(r, c.esperado) << c.n << " " << c.x << " separator " << separador.toLatin1();
            EXPECT_FALSE(std::signbit(r) && r == 0) << c.x;
        }
    }
}

TEST(TruncaDecimais, CentsStayAndTheThirdDecimalDecides)
{
    for (int k = 0; k < 200000; ++k) {
        const double centavos = k / 100.0;
        const double proximo = (k + 1) / 100.0;
        ASSERT_EQ(TruncaDecimais(2, centavos), centavos) << k;
        ASSERT_EQ(TruncaDecimais(2, (k + 0.4) / 100.0), centavos) << k;
        ASSERT_EQ(TruncaDecimais(2, (k + 0.94) / 100.0), centavos) << k;
        ASSERT_EQ(TruncaDecimais(2, (k + 0.96) / 100.0), proximo) << k;
    }
}

TEST(RetiraAcentos, RemovesAccentsAndBlanksTheRest)
{
    const struct { const char* texto; const char* esperado; } casos[] = {
        {"Razão Social: Ltda.", "Razao Social: Ltda."},
        {"àáâãÀÁÂÃéêÉÊíÍóôõÓÔÕúÚçÇ", "aaaaAAAAeeEEiIoooOOOuUcC"},
        {"a.b:c;d-e\\f/g[h]i(j)k*l,m_n@o", "a.b:c;d-e\\f/g[h]i(j)k*l,m_n@o"},
        {"èäñü'\"x", "      x"},
        {"A\u20ACB", "A B"},  // any character above 255
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetiraAcentos(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
}

TEST(MaiusculaComAcento, UpperCasesAccentedLetters)
{
    const struct { const char* texto; const char* esperado; } casos[] = {
        {"ação", "AÇÃO"},
        {"àéíóúâêôãõçü", "ÀÉÍÓÚÂÊÔÃÕÇÜ"},
        {"÷", "÷"},            // the division sign is not a letter: it stays
        {"ÿý1-Z", "ÿý1-Z"},    // outside the range
        {"João Da Silva", "JOÃO DA SILVA"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MaiusculaComAcento(QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.texto;
}

TEST(AvaliaForcaSenha, ScoresLengthAndKinds)
{
    const struct { const char* senha; int forca; } casos[] = {
        {"aB1!xy", 0},       // six characters or fewer
        {"aB1!xyz", 1},      // seven characters, four kinds: 90
        {"abcdefg1", 0},     // eight, lower case and digits: 60
        {"abcdeF1x", 1},     // eight, three kinds: 80
        {"abcdeF1@", 2},     // eight, four kinds: 100
        {"abc\u00A8deF1", 2},  // the diaeresis counts as special
        {"abcdeF1 ", 1},     // a blank is not special
        {"ABCDEFGHIJ", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AvaliaForcaSenha(QString::fromUtf8(c.senha)), c.forca) << c.senha;
}

TEST(AvaliaForcaSenha, KindTests)
{
    for (QChar c : QStringLiteral("!-,.@#$%\u00A8&*()_;:?/\\[]{}=+"))
        EXPECT_TRUE(TemCaracterEspecial(QString(c))) << int(c.unicode());
    for (const char* t : {"abc", " ", "'", "\"", "<>", "~^`|"})
        EXPECT_FALSE(TemCaracterEspecial(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(TemNumero(QStringLiteral("a9")));
    EXPECT_FALSE(TemNumero(QStringLiteral("abc")));
    EXPECT_TRUE(TemMaiuscula(QStringLiteral("aZ")));
    EXPECT_FALSE(TemMaiuscula(QStringLiteral("aÇ")));
    EXPECT_TRUE(TemMinuscula(QStringLiteral("Za")));
    EXPECT_FALSE(TemMinuscula(QStringLiteral("Zç")));
}

TEST(VerificaMarcaLeap, ExactCodes)
{
    EXPECT_TRUE(VerificaMarcaLeap(QStringLiteral("LEAP"), false));
    EXPECT_FALSE(VerificaMarcaLeap(QStringLiteral("FIAT"), false));
    EXPECT_TRUE(VerificaMarcaLeap(QStringLiteral("FIAT"), true));
    EXPECT_FALSE(VerificaMarcaLeap(QStringLiteral("leap"), true));
    EXPECT_FALSE(VerificaMarcaLeap(QStringLiteral("LEAP "), true));
}

}  // namespace
