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
