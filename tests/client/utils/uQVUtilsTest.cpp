#include "client/utils/uQVUtils.h"

#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int a, int m, int d, int h = 0, int n = 0, int s = 0) { return EncodeDateTime(a, m, d, h, n, s, 0); }

TEST(DataPSql, LiteralPerDatabaseKind)
{
    const TDateTime dia = D(2026, 12, 31, 23, 59, 0);
    const struct { const char* banco; const char* data; const char* dataHora; } casos[] = {
        {"ORACLE", "to_date('31/12/2026','dd/mm/yyyy')", "to_date('31/12/2026 23:59:00','dd/mm/yyyy hh24:mi:ss')"},
        {"SQLSERVER", "convert(datetime,'2026-12-31',120)", "convert(datetime,'2026-12-31 23:59:00',120)"},
        {"INTERBASE", "'2026-12-31'", "'2026-12-31 23:59:00'"},
        {"oracle", "to_date('31/12/2026','dd/mm/yyyy')", "to_date('31/12/2026 23:59:00','dd/mm/yyyy hh24:mi:ss')"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DataPSql(QString::fromUtf8(c.banco), dia), QString::fromUtf8(c.data)) << c.banco;
        EXPECT_EQ(DataHoraPSql(QString::fromUtf8(c.banco), dia), QString::fromUtf8(c.dataHora)) << c.banco;
    }
}

TEST(DataPSql, PadsPartsAndDropsMilliseconds)
{
    const TDateTime t = EncodeDateTime(2025, 1, 5, 7, 8, 9, 999);
    EXPECT_EQ(DataPSql(QStringLiteral("ORACLE"), t), u"to_date('05/01/2025','dd/mm/yyyy')");
    EXPECT_EQ(DataHoraPSql(QStringLiteral("INTERBASE"), t), u"'2025-01-05 07:08:09'");
    EXPECT_EQ(DataHoraPSql(QStringLiteral("SQLSERVER"), D(2025, 1, 5)), u"convert(datetime,'2025-01-05 00:00:00',120)");
}

TEST(DataPSql, UnknownKindIsAnError)
{
    EXPECT_THROW(DataPSql(QStringLiteral("POSTGRES"), D(2025, 1, 1)), Exception);
    EXPECT_THROW(DataHoraPSql(QString(), D(2025, 1, 1)), Exception);
}

TEST(NumStr, CountsTheCharacter)
{
    EXPECT_EQ(NumStr(QStringLiteral("A;B;;D"), u';'), 3);
    EXPECT_EQ(NumStr(QStringLiteral("abc"), u';'), 0);
    EXPECT_EQ(NumStr(QString(), u';'), 0);
    EXPECT_EQ(NumStr(QStringLiteral("aAa"), u'a'), 2);
}

TEST(RetiraStrings, RemovesEveryOccurrence)
{
    EXPECT_EQ(RetiraStrings(QStringLiteral("."), QStringLiteral("1.234.567,89")), u"1234567,89");
    EXPECT_EQ(RetiraStrings(QStringLiteral("ab"), QStringLiteral("aabbab")), u"ab");  // one pass, left to right
    EXPECT_EQ(RetiraStrings(QString(), QStringLiteral("abc")), u"abc");
}

}  // namespace

namespace {

QString Dia(TDateTime t)
{
    int a, m, d, h, n, s, ms;
    DecodeDateTime(t, a, m, d, h, n, s, ms);
    return QStringLiteral("%1-%2-%3 %4:%5").arg(a).arg(m).arg(d).arg(h).arg(n);
}

TEST(SomaMes, ClampsTheDayAndKeepsTheTime)
{
    const struct { int meses; TDateTime de; TDateTime para; } casos[] = {
        {1, D(2025, 1, 31), D(2025, 2, 28)},
        {1, D(2024, 1, 31), D(2024, 2, 29)},
        {1, D(2025, 2, 28), D(2025, 3, 28)},  // a month's end is not carried forward
        {-1, D(2025, 3, 31, 14, 5), D(2025, 2, 28, 14, 5)},
        {-1, D(2025, 4, 30), D(2025, 3, 30)},
        {12, D(2024, 2, 29), D(2025, 2, 28)},
        {-25, D(2025, 1, 15), D(2022, 12, 15)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Dia(SomaMes(c.meses, c.de)), Dia(c.para)) << c.meses << " from " << Dia(c.de).toStdString();
    EXPECT_EQ(Dia(SomaAno(1, D(2024, 2, 29))), Dia(D(2025, 2, 28)));
    EXPECT_EQ(Dia(SomaAno(-2, D(2025, 7, 4, 6, 0))), Dia(D(2023, 7, 4, 6, 0)));
}

TEST(DifMes, CountsCalendarMonths)
{
    const struct { TDateTime a; TDateTime b; int meses; } casos[] = {
        {D(2025, 3, 1), D(2025, 2, 28), 1},
        {D(2025, 1, 31), D(2025, 1, 1), 0},
        {D(2025, 3, 31), D(2025, 1, 1), 2},
        {D(2026, 1, 1), D(2024, 12, 31), 13},
        {D(2024, 12, 31), D(2026, 1, 1), -13},
        {D(2025, 5, 15, 23, 0), D(2025, 5, 15), 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DifMes(c.a, c.b), c.meses) << Dia(c.a).toStdString() << " / " << Dia(c.b).toStdString();
}

TEST(DifMes, SomaMesOfTheDifferenceLandsInTheSameMonth)
{
    const TDateTime datas[] = {D(2025, 1, 31), D(2024, 2, 29), D(2025, 12, 1), D(2023, 6, 30), D(2026, 3, 31)};
    for (TDateTime a : datas)
        for (TDateTime b : datas) {
            const TDateTime c = SomaMes(DifMes(a, b), b);
            EXPECT_EQ(Ano(c), Ano(a));
            EXPECT_EQ(Mes(c), Mes(a));
        }
}

TEST(UltimoDiaTdt, LastDayOfTheMonth)
{
    EXPECT_EQ(UltimoDiaTdt(D(2024, 2, 10, 15, 0)), D(2024, 2, 29));
    EXPECT_EQ(UltimoDiaTdt(D(2025, 2, 1)), D(2025, 2, 28));
    EXPECT_EQ(UltimoDiaTdt(D(2025, 12, 31)), D(2025, 12, 31));
    EXPECT_EQ(Ano(D(2025, 12, 31, 23, 0)), 2025);
    EXPECT_EQ(Mes(D(2025, 12, 31, 23, 0)), 12);
}

TEST(Juliano, RemainderGivesTheWeekday)
{
    EXPECT_EQ(Juliano(0), 0);  // 30/12/1899 was a Saturday
    EXPECT_EQ(Juliano(D(2026, 12, 12)) % 7, 0);  // Saturday
    EXPECT_EQ(Juliano(D(2026, 12, 13, 18, 0)) % 7, 1);  // Sunday evening
    EXPECT_EQ(Juliano(D(2026, 12, 18)) % 7, 6);  // Friday
    EXPECT_EQ(Juliano(D(2025, 1, 1)), 45658);
}

TEST(IsDate, SessionDateFormat)
{
    for (const char* t : {"31/12/2026", " 29/02/2024 ", "01/01/1900"})
        EXPECT_TRUE(IsDate(QString::fromUtf8(t))) << t;
    for (const char* t : {"", "29/02/2025", "31/04/2025", "2026-12-31", "abc", "12/2026"})
        EXPECT_FALSE(IsDate(QString::fromUtf8(t))) << t;
}

TEST(IsNumber, SignDigitsAndDecimalSeparator)
{
    for (const char* t : {"0", "123", "-12", "+4", "1,5", ",5", "5,", " 7 "})
        EXPECT_TRUE(IsNumber(QString::fromUtf8(t))) << t;
    for (const char* t : {"", "-", ",", "1.5", "1,2,3", "1e5", "abc", "inf", "nan", "1 2"})
        EXPECT_FALSE(IsNumber(QString::fromUtf8(t))) << t;
    FormatSettingsGuard guarda;
    FormatSettings().DecimalSeparator = u'.';
    EXPECT_TRUE(IsNumber(QStringLiteral("1.5")));
    EXPECT_FALSE(IsNumber(QStringLiteral("1,5")));
}

TEST(AmPMesAno, YearMonthTexts)
{
    EXPECT_EQ(AmPMesAno(QStringLiteral("202612")), u"12/2026");
    EXPECT_EQ(AmPMesAno(QStringLiteral(" 202601")), u"01/2026");
    const struct { const char* de; int meses; const char* para; } casos[] = {
        {"202612", 1, "202701"}, {"202601", -1, "202512"}, {"202511", 14, "202701"},
        {"202503", 0, "202503"}, {"202503", -27, "202212"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SomaMesAnoMes(QString::fromUtf8(c.de), c.meses), QString::fromUtf8(c.para)) << c.de << " " << c.meses;
    EXPECT_LT(SomaMesAnoMes(QStringLiteral("202609"), 1), SomaMesAnoMes(QStringLiteral("202609"), 4));  // texts sort in time order
    for (const char* t : {"", "2026", "202613", "202600", "12/2026", "2026-1"}) {
        EXPECT_THROW(AmPMesAno(QString::fromUtf8(t)), EConvertError) << t;
        EXPECT_THROW(SomaMesAnoMes(QString::fromUtf8(t), 1), EConvertError) << t;
    }
}

class CriptTest : public ::testing::Test {
protected:
    void TearDown() override { DefineChaveCript({}); }
};

TEST_F(CriptTest, DeterministicAndReversible)
{
    for (const char* s : {"", "a", "SENHA123", "senha com espaço e acentuação", "0123456789012345678901234567890123456789xyz"}) {
        const QString claro = QString::fromUtf8(s);
        const QString cifrado = Cript(claro);
        EXPECT_EQ(Cript(claro), cifrado) << s;
        EXPECT_NE(cifrado, claro) << s;
        EXPECT_EQ(DeCript(cifrado), claro) << s;
        for (QChar c : cifrado)  // safe inside an SQL text literal
            EXPECT_TRUE(c.isLetterOrNumber() || c == u'-' || c == u'_') << s;
    }
    EXPECT_NE(Cript(QStringLiteral("SENHA")), Cript(QStringLiteral("senha")));
}

TEST_F(CriptTest, TheKeyIsASetting)
{
    const QString padrao = Cript(QStringLiteral("SENHA"));
    DefineChaveCript(QByteArrayLiteral("outra chave da instalação"));
    const QString outra = Cript(QStringLiteral("SENHA"));
    EXPECT_NE(outra, padrao);
    EXPECT_EQ(DeCript(outra), u"SENHA");
    EXPECT_THROW(DeCript(padrao), EConvertError);  // made with another key
    DefineChaveCript({});
    EXPECT_EQ(Cript(QStringLiteral("SENHA")), padrao);
}

TEST_F(CriptTest, TextsNotMadeByCriptFailClearly)
{
    QString alterado = Cript(QStringLiteral("SENHA123"));
    alterado[alterado.size() - 2] = alterado[alterado.size() - 2] == u'A' ? u'B' : u'A';
    const QString casos[] = {QString(), QStringLiteral("SENHA123"), QStringLiteral("abc"), QStringLiteral("çç"),
                             QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), alterado};
    for (const QString& t : casos) {
        try {
            DeCript(t);
            ADD_FAILURE() << t.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, u"Senha criptografada inválida.");
        }
    }
}

}  // namespace
