#include "client/utils/uDatas.h"

#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TDateTime D(int a, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(a, m, d, h, n, 0, 0); }

QString Texto(TDateTime t)
{
    int a, m, d, h, n, s, ms;
    DecodeDateTime(t, a, m, d, h, n, s, ms);
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(a, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0'))
        .arg(h, 2, 10, QChar(u'0')).arg(n, 2, 10, QChar(u'0'));
}

TEST(AdicionaMeses, ClampsAndKeepsMonthEndsGoingBack)
{
    const struct { int meses; TDateTime de; TDateTime para; } casos[] = {
        {1, D(2025, 1, 31), D(2025, 2, 28)},
        {1, D(2024, 1, 31), D(2024, 2, 29)},
        {-1, D(2025, 4, 30), D(2025, 3, 31)},   // a month's end stays a month's end going back
        {-1, D(2025, 1, 30), D(2024, 12, 31)},  // day 30 counts as the end outside February
        {-1, D(2025, 3, 31), D(2025, 2, 28)},
        {-1, D(2025, 3, 15), D(2025, 2, 15)},
        {-1, D(2024, 2, 28), D(2024, 1, 31)},   // day 28 of February counts as its end
        {1, D(2025, 4, 30), D(2025, 5, 30)},    // going forward the day is kept
        {13, D(2024, 12, 15, 10, 30), D(2026, 1, 15, 10, 30)},
        {-13, D(2026, 1, 15, 10, 30), D(2024, 12, 15, 10, 30)},
        {-12, D(2025, 1, 10), D(2024, 1, 10)},
        {0, D(2025, 6, 30, 8, 0), D(2025, 6, 30, 8, 0)},
        {-1, D(2025, 1, 10), D(2024, 12, 10)},
        {11, D(2025, 2, 28), D(2026, 1, 28)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Texto(AdicionaMeses(c.meses, c.de)), Texto(c.para)) << c.meses << " from " << Texto(c.de).toStdString();
}

TEST(AdicionaAnos, TwelveMonthsAtATime)
{
    EXPECT_EQ(Texto(AdicionaAnos(-1, D(2025, 2, 28))), Texto(D(2024, 2, 29)));
    EXPECT_EQ(Texto(AdicionaAnos(1, D(2024, 2, 29))), Texto(D(2025, 2, 28)));
    EXPECT_EQ(Texto(AdicionaAnos(4, D(2024, 2, 29, 9, 15))), Texto(D(2028, 2, 29, 9, 15)));
}

TEST(AnoBissexto, CalendarRules)
{
    EXPECT_TRUE(AnoBissexto(2024));
    EXPECT_TRUE(AnoBissexto(2000));
    EXPECT_FALSE(AnoBissexto(1900));
    EXPECT_FALSE(AnoBissexto(2025));
    EXPECT_EQ(DiasNoMes(2, 2024), 29);
    EXPECT_EQ(DiasNoMes(2, 2100), 28);
    EXPECT_EQ(DiasNoMes(4, 2025), 30);
    EXPECT_EQ(DiasNoMes(12, 2025), 31);
}

TEST(PrimeiroDiaMes, DropsDayAndTime)
{
    EXPECT_EQ(PrimeiroDiaMes(D(2025, 3, 31, 18, 45)), D(2025, 3, 1));
    EXPECT_EQ(PrimeiroDiaMes(D(2024, 2, 1)), D(2024, 2, 1));
}

TEST(AnoQuatroDigitos, TwoDigitYearsWindow)
{
    const struct { int ano; int esperado; } casos[] = {{49, 2049}, {50, 1950}, {99, 1999}, {1, 2001}, {100, 100}, {2026, 2026}};
    for (const auto& c : casos)
        EXPECT_EQ(AnoQuatroDigitos(D(c.ano, 6, 1)), c.esperado) << c.ano;
}

TEST(DiaSemanaExtenso, NamesByLanguage)
{
    const TDateTime sabado = D(2026, 12, 12);  // a Saturday
    const char* const pt[7] = {"Sábado", "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
    const char* const es[7] = {"Sábado", "Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(DiaSemanaExtenso(1, sabado + i + 0.75), QString::fromUtf8(pt[i])) << i;
        EXPECT_EQ(DiaSemanaExtenso(2, sabado + i), QString::fromUtf8(es[i])) << i;
    }
    EXPECT_EQ(DiaSemanaExtenso(2, D(2025, 1, 1)), u"Miércoles");
    EXPECT_EQ(DiaSemanaExtenso(3, sabado), u"");
    EXPECT_EQ(DiaSemanaExtenso(0, sabado), u"");
    EXPECT_EQ(DiaSemanaExtenso(1, -1.0), u"");  // before day 0
}

TEST(MediaMensal, QuantityPerThirtyDayMonth)
{
    const struct { double q; TDateTime d1; TDateTime d2; qint64 esperado; } casos[] = {
        {100, D(2025, 1, 1), D(2025, 1, 15), 100},  // less than a month counts as one
        {100, D(2025, 1, 1), D(2025, 3, 2), 50},    // 60 days are two months
        {5, D(2025, 1, 1), D(2025, 3, 2), 2},       // 2.5 to the even neighbour
        {7, D(2025, 1, 1), D(2025, 3, 2), 4},       // 3.5 to the even neighbour
        {100, D(2025, 3, 2), D(2025, 1, 1), 50},    // without sign
        {0, D(2025, 1, 1), D(2025, 3, 2), 0},
        {-10, D(2025, 1, 1), D(2025, 3, 2), 0},
        {100, 0, D(2025, 3, 2), 100},               // no first date: no days
        {90, D(2025, 1, 1), D(2025, 3, 2, 23, 0), 45},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MediaMensal(c.q, c.d1, c.d2), c.esperado) << c.q;
}

}  // namespace

namespace {

TEST(MediaMensal, QuantityOutOfRangeIsAnError)
{
    EXPECT_THROW(MediaMensal(1e300, 0, 0), EMathError);
    EXPECT_THROW(MediaMensal(std::numeric_limits<double>::infinity(), 0, 0), EMathError);
}

}  // namespace
