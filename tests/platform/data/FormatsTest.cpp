/*
 * Checks the conversions between values and text: numbers, money, integers, dates and times, both
 * written and read. Most tests walk a table of inputs and expected texts, and the FormatFloat
 * tables share one parameterised body. Results depend on two pieces of shared state, the settings
 * returned by FormatSettings() and the clock source. Tests that change the settings hold a
 * FormatSettingsGuard, and the tests that read dates hold a FixedClock, so each change ends with
 * its scope. The expected texts assume Brazilian settings: a decimal comma, dots between
 * thousands, and day before month.
 */
#include "platform/data/Formats.h"
#include "platform/data/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the FormatFloat tables. The texts are held as UTF-8 pointers to string literals, so
// rows can be copied freely and nothing has to be freed.
struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FloatCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FloatCase& c, std::ostream* os)
{
    *os << '"' << c.format << "\" " << c.value;
}

// A fixed clock (7 March 2026) for the century window and the current year.
class FixedClock {
public:
    // The added 0.5 makes it noon, so the clock returns a value with a time part and date code has
    // to cope with it.
    FixedClock() { SetClockSource([] { return EncodeDate(2026, 3, 7) + 0.5; }); }
    // Runs on every way out of the test, including a FAIL or an exception, so the fixed date does
    // not reach the next test.
    ~FixedClock() { SetClockSource(nullptr); }
};

// Infinity and NaN have no digits to place in a mask; the tables expect the words INF, -INF and
// NAN whatever the format is.
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// ---------------------------------------------------------------------------
// FormatFloat
// ---------------------------------------------------------------------------

class FormatFloatTable : public testing::TestWithParam<FloatCase> {};

// Runs once for each row of each INSTANTIATE_TEST_SUITE_P below, so a new case needs only a new
// row.
TEST_P(FormatFloatTable, MatchesThePlatform)
{
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected));
}

// A comma among the placeholders turns on grouping by threes wherever it stands, so ",0.00" groups
// as fully as "###,###,##0.00", while "##0.00" does not group. Rounding comes before grouping:
// 999.995 carries to 1000 and so gains a separator, "1.000,00".
INSTANTIATE_TEST_SUITE_P(MoneyMasks, FormatFloatTable, testing::Values(
    FloatCase{"###,###,##0.00", 0, "0,00"},
    FloatCase{"###,###,##0.00", 0.5, "0,50"},
    FloatCase{"###,###,##0.00", 1234.5, "1.234,50"},
    FloatCase{"###,###,##0.00", -1234.5, "-1.234,50"},
    FloatCase{"###,###,##0.00", 1234567.891, "1.234.567,89"},
    FloatCase{"###,###,##0.00", 999.995, "1.000,00"},
    FloatCase{"###,###,##0.00", -999.995, "-1.000,00"},
    // more integer digits than placeholders: all written, still grouped
    FloatCase{"###,###,##0.00", 123456789012.34, "123.456.789.012,34"},
    FloatCase{"###,###,##0.00", 1e17, "100.000.000.000.000.000,00"},
    // beyond 18 integer digits: general format
    FloatCase{"###,###,##0.00", 1e18, "1E18"},
    FloatCase{"###,###,##0.00", 1e300, "1E300"},
    FloatCase{"###,###,##0.00", -1e300, "-1E300"},
    FloatCase{"###,###,##0.00", 1e-300, "0,00"},
    FloatCase{"###,###,##0.00", -1e-300, "0,00"},
    FloatCase{"##0.00", 5, "5,00"},
    FloatCase{"##0.00", 1234.567, "1234,57"},
    FloatCase{"##0.00", -0.5, "-0,50"},
    FloatCase{"##0.00", 0, "0,00"},
    FloatCase{"#,##0.00", 1000, "1.000,00"},
    FloatCase{"#,##0.00", -1000000, "-1.000.000,00"},
    FloatCase{",0.00", 1234567, "1.234.567,00"},
    FloatCase{",0.##", 1234.5, "1.234,5"}));

// Halves go away from zero on the decimal digits of the double: 1.005 and
// 2.675 are a hair below the half, 0.125 and 0.005 are (or are above) it.
INSTANTIATE_TEST_SUITE_P(Rounding, FormatFloatTable, testing::Values(
    FloatCase{"0.00", 1.005, "1,00"},
    FloatCase{",0.00", 129809.495, "129.809,49"},
    FloatCase{"0.00", 2.675, "2,67"},
    FloatCase{"0.00", 0.125, "0,13"},
    FloatCase{"0.00", -0.125, "-0,13"},
    FloatCase{"0.00", 0.005, "0,01"},
    FloatCase{"0.00", 0.0049, "0,00"},
    FloatCase{"0.00", 0.5, "0,50"},
    FloatCase{"0.00", -1.5, "-1,50"},
    FloatCase{"0.00", 0.1 + 0.2, "0,30"},
    FloatCase{"0", 2.5, "3"},
    FloatCase{"0", -2.5, "-3"},
    FloatCase{"#0", 4.5, "5"},
    FloatCase{"#0", 5.5, "6"},
    FloatCase{"#0", -5.5, "-6"},
    FloatCase{"0", 1e15, "1000000000000000"},
    FloatCase{"0.000", 0.0005, "0,001"}));

// Negative values that round to zero never show a minus sign.
INSTANTIATE_TEST_SUITE_P(ZeroAndSections, FormatFloatTable, testing::Values(
    FloatCase{"0.00", -0.001, "0,00"},
    FloatCase{"0.00", -0.0, "0,00"},
    FloatCase{"#0", -0.4, "0"},
    FloatCase{"#0", 0.4, "0"},
    FloatCase{"#0", 0, "0"},
    FloatCase{",0.00;-,0.00", 1234.5, "1.234,50"},
    FloatCase{",0.00;-,0.00", -1234.5, "-1.234,50"},
    FloatCase{",0.00;-,0.00", 0, "0,00"},
    FloatCase{",0.00;-,0.00", -0.001, "0,00"},
    FloatCase{"0.00;(0.00);'zero'", -1, "(1,00)"},
    FloatCase{"0.00;(0.00);'zero'", 0, "zero"},
    FloatCase{"0.00;(0.00);'zero'", 0.001, "zero"},
    FloatCase{"0.00;(0.00);'zero'", -0.001, "zero"},
    FloatCase{"0.00;(0.00);'zero'", 2, "2,00"},
    FloatCase{"0.00;;'zero'", -1, "-1,00"},
    FloatCase{"0.00;(0.00);", 0, "0,00"},
    FloatCase{"'quote;in'0;'neg'0", -3, "neg3"},
    FloatCase{"", 1.5, "1,5"},
    FloatCase{";0", 1.5, "1,5"}));

// A 0 always writes a digit and a # only one that is needed, so 5 under "00" is "05" and 0 under
// "#" is empty. Digits fill the mask from the right around literals: 202612 under "0000/00" gives
// "2026/12". The first dot is the decimal point, which is why "###.###.###-##" leaves 12345678901
// ungrouped, with just the "-" behind it. In exponents, E+ always writes a sign, E- only a
// negative one, and two integer zeros shift the exponent: 1234.5 under "00.0e+0" is "12,3e+2".
INSTANTIATE_TEST_SUITE_P(Placeholders, FormatFloatTable, testing::Values(
    FloatCase{"0000/00", 202612, "2026/12"},
    FloatCase{"0000/00", 12, "0000/12"},
    FloatCase{"0000/00", 0, "0000/00"},
    FloatCase{"00", 5, "05"},
    FloatCase{"00", 123, "123"},
    FloatCase{"0000", 42, "0042"},
    FloatCase{"00000", -12, "-00012"},
    FloatCase{"#", 0, ""},
    FloatCase{"#", 5, "5"},
    FloatCase{"#.##", 0.5, ",5"},
    FloatCase{"#.##", 1, "1"},
    FloatCase{"#.00", 0.5, ",50"},
    FloatCase{"0.##", 1, "1"},
    FloatCase{"0.##", 1.5, "1,5"},
    FloatCase{"0.##", 1.005, "1"},
    FloatCase{"0.0#", 1, "1,0"},
    FloatCase{"0.#0", 1.5, "1,50"},
    FloatCase{"##0", 999, "999"},
    FloatCase{"##0", 1500, "1500"},
    FloatCase{"##,##0", 1234, "1.234"},
    FloatCase{"###.###.###-##", 12345678901, "12345678901-"},
    FloatCase{"'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
    FloatCase{"'R$ '#,##0.00", -1234.5, "-R$ 1.234,50"},
    FloatCase{"\"x\"0\" un\"", 5, "x5 un"},
    FloatCase{"0 %", 12, "12 %"},
    FloatCase{"0.00E+00", 1234.5, "1,23E+03"},
    FloatCase{"0.00E+00", -1234.5, "-1,23E+03"},
    FloatCase{"0.00E+00", 0.00012345, "1,23E-04"},
    FloatCase{"0.00E+00", 0, "0,00E+00"},
    FloatCase{"0.00E-00", 1234.5, "1,23E03"},
    FloatCase{"0.###E-0", 1234.5, "1,235E3"},
    FloatCase{"00.0e+0", 1234.5, "12,3e+2"},
    FloatCase{"0.00", std::nan(""), "NAN"},
    FloatCase{"0.00", kInf, "INF"},
    FloatCase{"0.00", -kInf, "-INF"}));

TEST(FormatFloat, UsesTheSeparatorsOfTheSettings)
{
    // Must come before the first change, since it can only put back the settings it finds when it
    // is created.
    FormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = u'.';
    FormatSettings().ThousandSeparator = u',';
    // In the mask, "," and "." keep their roles whatever the settings are; only the characters
    // written out change.
    EXPECT_EQ(FormatFloat(QStringLiteral("###,###,##0.00"), 1234567.5), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
    EXPECT_EQ(StrToFloat(QStringLiteral("1.5")), 1.5);
    // The comma is now the thousands separator, and reading still refuses it: grouping is for
    // output only.
    EXPECT_THROW(StrToFloat(QStringLiteral("1,5")), EConvertError);
    // no thousands separator: "," groups nothing
    FormatSettings().ThousandSeparator = QChar();
    // A default QChar is the null character, which here means no separator; the mask's comma then
    // has no effect and no stray character is written.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.5), QStringLiteral("1234567.50"));
}

// ---------------------------------------------------------------------------
// FloatToStr and friends
// ---------------------------------------------------------------------------

TEST(FloatToStr, FifteenDigitsGeneralFormat)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads "0,3". The plain form holds
    // up to fifteen integer digits: 999999999999999 is written out, while 1e15, with sixteen,
    // becomes "1E15". At the small end 0.0001 is still plain and 1.5e-5 is not.
    struct Case { double value; const char* expected; };
    const Case cases[] = {
        {0, "0"}, {-0.0, "0"}, {1.5, "1,5"}, {-1.5, "-1,5"}, {100, "100"},
        {0.1 + 0.2, "0,3"}, {1.0 / 3, "0,333333333333333"}, {2.0 / 3, "0,666666666666667"},
        {1234567.891, "1234567,891"}, {1234567890.123456789, "1234567890,12346"},
        {1234567890123456.0, "1,23456789012346E15"},
        // scientific from 15 integer digits on and below 0.0001
        {999999999999999, "999999999999999"}, {1e15, "1E15"}, {1e20, "1E20"},
        {123456789012345678.0, "1,23456789012346E17"}, {1e300, "1E300"}, {-1e300, "-1E300"},
        {1.7976931348623157e308, "1,79769313486232E308"},
        {0.0001, "0,0001"}, {0.00012, "0,00012"}, {1.5e-5, "1,5E-5"}, {1e-5, "1E-5"},
        {-1e-300, "-1E-300"},
        {std::nan(""), "NAN"}, {kInf, "INF"}, {-kInf, "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected));
    }
}

TEST(FloatToStr, FixedAndCurrencyForms)
{
    EXPECT_EQ(FloatToStrF2(1234.5, 2), QStringLiteral("1234,50"));
    // No decimals, so the half rounds away from zero: -1234.5 becomes -1235.
    EXPECT_EQ(FloatToStrF2(-1234.5, 0), QStringLiteral("-1235"));
    EXPECT_EQ(FloatToStrF2(-0.001, 2), QStringLiteral("0,00"));
    EXPECT_EQ(FloatToStrF2(0.05, 3), QStringLiteral("0,050"));
    // The double nearest to 1.005 is slightly below it, so this is not a half and rounds down.
    EXPECT_EQ(FloatToStrF2(1.005, 2), QStringLiteral("1,00"));
    // Too large for the fixed form, so the requested two decimals are dropped in favour of the
    // general format.
    EXPECT_EQ(FloatToStrF2(1e20, 2), QStringLiteral("1E20"));
    // A negative number of decimals counts as none, so 2.5 rounds to 3.
    EXPECT_EQ(FloatToStrF2(2.5, -1), QStringLiteral("3"));
    // Currency text keeps at most four decimals and drops trailing zeros: 1234.5 stays "1234,5"
    // and 0.12345 rounds to "0,1235".
    EXPECT_EQ(CurrToStr(1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(CurrToStr(0.12345), QStringLiteral("0,1235"));
    EXPECT_EQ(CurrToStr(0.1 + 0.2), QStringLiteral("0,3"));
    // Rounds to zero at four places, and the minus sign goes with it.
    EXPECT_EQ(CurrToStr(-0.00001), QStringLiteral("0"));
}

TEST(StrToFloat, AcceptsTheSettingsForms)
{
    // Spaces around the number are ignored, and digits may be missing on one side of the decimal
    // separator, so ",5" and "5," both read. A value too small for a double, 1e-400, becomes 0.
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"1,5", 1.5}, {" 1,5 ", 1.5}, {"-1,5e3", -1500}, {"1E-5", 1e-5}, {"+2", 2},
        {",5", 0.5}, {"5,", 5}, {"0", 0}, {"1,5E+2", 150}, {"123456789012,34", 123456789012.34},
        {"1e-400", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An exact comparison: the text must give the very double that the compiler makes from the
        // literal.
        EXPECT_EQ(StrToFloat(QString::fromUtf8(c.text)), c.value);
    }
}

TEST(StrToFloat, RefusesGarbageAndGrouping)
{
    // Only plain spaces are trimmed, so a leading tab is refused. A value too large, 1e400, is an
    // error, unlike one too small. "NAN" and "INF" can be written by FloatToStr but not read back.
    const char* bad[] = {"", " ", "1.5", "1.234,5", "abc", "1,5x", "1e", "--1", "1,5,", "e5",
                         "1 5", "-", ",", "1e400", "\t1", "NAN", "INF"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(QString::fromUtf8(text), v));
        // The 42 set before the call must survive: a failed Try function leaves its output as it
        // was, so callers may keep a default in it.
        EXPECT_EQ(v, 42);
        EXPECT_EQ(StrToFloatDef(QString::fromUtf8(text), -1), -1);
    }
    try {
        // Text formatted with grouping cannot be read back as a number; the error quotes the text
        // exactly as it was given.
        StrToFloat(QStringLiteral("1.234,5"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("'1.234,5' não é um número válido"));
    }
}

// ---------------------------------------------------------------------------
// Integers and quoting
// ---------------------------------------------------------------------------

TEST(StrToInt, DecimalAndHexadecimal)
{
    // Leading spaces are accepted, but a trailing one is not, unlike in StrToFloat. After "$" the
    // digits are hexadecimal and fill the 32 bits of an int, so $FFFFFFFF is -1, while a ninth
    // digit, as in $123456789, is refused. The lowest int is written as -2147483647 - 1 because
    // 2147483648 by itself does not fit an int.
    struct Case { const char* text; qint64 value; };
    const Case ints[] = {
        {"123", 123}, {" 123", 123}, {"-5", -5}, {"+5", 5}, {"007", 7}, {"$FF", 255}, {"$ff", 255},
        {"$FFFFFFFF", -1}, {"-$10", -16}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value);
    }
    const char* badInts[] = {"", " ", "123 ", "12a", "$", "$G", "2147483648", "-2147483649", "1.5",
                             "$123456789", "1 2", "--1", "0x10"};
    for (const char* text : badInts) {
        SCOPED_TRACE(text);
        int v = 42;
        EXPECT_FALSE(TryStrToInt(QString::fromUtf8(text), v));
        // As with the floating-point reader, a refused text must not touch the caller's variable.
        EXPECT_EQ(v, 42);
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(text), -7), -7);
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    // Sixteen hexadecimal digits fill all 64 bits, so the pattern reads as -1, the same rule as
    // eight digits for an int.
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(StrToInt64(QStringLiteral("4294967296")), 4294967296LL);
    // One above the largest 64-bit value: overflow throws and does not wrap round.
    EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), EConvertError);
    try {
        StrToInt(QStringLiteral("12a"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("'12a' não é um número inteiro válido"));
    }
    // Built by subtraction because 9223372036854775808 does not fit a signed 64-bit literal. The
    // lowest value has no positive counterpart, so a conversion that negated it first would
    // overflow.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(IntToStr(0), QStringLiteral("0"));
}

TEST(QuotedStr, DoublesInnerQuotes)
{
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    // Each of the two inner quotes is doubled and one is added at each end: 2 × 2 + 2 = 6.
    EXPECT_EQ(QuotedStr(QStringLiteral("''")), QStringLiteral("''''''"));
}

// ---------------------------------------------------------------------------
// FormatDateTime and date texts
// ---------------------------------------------------------------------------

TEST(FormatDateTime, Tokens)
{
    // Saturday, 7 March 2026, 09:05:03.045
    const TDateTime t = EncodeDateTime(2026, 3, 7, 9, 5, 3, 45);
    // Letters work in either case, and "mm" is the month unless an hour came just before it: in
    // "yyyymmddhhmmss" the first pair is 03 and the second 05, while in "hh dd mm" the day in
    // between makes it the month again. A single z writes the milliseconds unpadded (45) and zzz
    // pads them (045). Quoted text is copied as it is, and an unclosed quote runs to the end of
    // the format.
    struct Case { const char* format; const char* expected; };
    const Case cases[] = {
        {"dd/mm/yyyy", "07/03/2026"},
        {"dd/mm/yyyy hh:nn:ss", "07/03/2026 09:05:03"},
        {"dd/mm/yyyy hh:nn", "07/03/2026 09:05"},
        {"yymmddhhnnsszzz", "260307090503045"},
        {"yymmddhhnnssz", "26030709050345"},
        {"yyyymmddHHnnsszzz", "20260307090503045"},
        {"ddmmyyyyhhnnss", "07032026090503"},
        // "m" right after an hour means minutes
        {"hh:mm", "09:05"},
        {"yyyymmddhhmmss", "20260307090503"},
        {"dd/MM/yyyy hh:mm:ss", "07/03/2026 09:05:03"},
        {"hh dd mm", "09 07 03"},
        {"mm/yyyy", "03/2026"},
        {"MM/YYYY", "03/2026"},
        {"yyyymm", "202603"},
        {"d/m/yy", "7/3/26"},
        {"h:n:s", "9:5:3"},
        {"yyy", "2026"},
        {"y", "26"},
        {"ddd dddd", "sáb sábado"},
        {"mmm mmmm", "mar março"},
        {"ddddd", "07/03/2026"},
        {"dddddd", "sábado, 7 de março de 2026"},
        {"c", "07/03/2026 09:05:03"},
        {"t | tt", "09:05 | 09:05:03"},
        {"hh:nn:ss.zzz", "09:05:03.045"},
        {"zz", "45"},
        {"'Data:' dd", "Data: 07"},
        {"\"hh\"hh", "hh09"},
        {"'unterminated", "unterminated"},
        {"dd 'de' mmmm", "07 de março"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), t), QString::fromUtf8(c.expected));
    }
}

TEST(FormatDateTime, TwelveHourClock)
{
    // The am/pm mark changes how an hour before it is written, so the formatter must know of the
    // mark before it writes the hour: 14 with "hh:nn am/pm" is "02:30 pm". The slashed forms copy
    // the letters from the format, while "ampm" takes its text from the settings.
    struct Case { const char* format; int hour, minute; const char* expected; };
    const Case cases[] = {
        {"hh:nn am/pm", 14, 30, "02:30 pm"},
        {"h:nn AM/PM", 9, 5, "9:05 AM"},
        {"hh:mm Am/pM", 14, 30, "02:30 pM"},  // the letters as written; "mm" after the hour is minutes
        {"h:nn a/p", 0, 15, "12:15 a"},  // midnight is 12 a.m.
        {"h:nn A/P", 12, 0, "12:00 P"},  // noon is 12 p.m.
        {"hh:nn ampm", 23, 59, "11:59 PM"},
        {"ampm hh", 8, 0, "AM 08"},  // the specifier before the hour does not make it a 12-hour one
        {"hh:nn 'am/pm'", 14, 30, "14:30 am/pm"},  // quoted: literal text
        {"hh:nn", 14, 30, "14:30"},
        {"dd/mm/yyyy hh:nn am/pm", 14, 30, "05/03/2024 02:30 pm"},
        {"hh a", 14, 0, "14 a"},  // a lone "a" is a letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const TDateTime t = EncodeDateTime(2024, 3, 5, c.hour, c.minute, 0, 0);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), t), QString::fromUtf8(c.expected));
    }
    // Created after the table, which runs on the default settings; only the last check needs a
    // changed PM text.
    FormatSettingsGuard guard;
    FormatSettings().TimePMString = QStringLiteral("da tarde");
    EXPECT_EQ(FormatDateTime(QStringLiteral("h ampm"), EncodeTime(15, 0, 0, 0)), QStringLiteral("3 da tarde"));
}

TEST(CurrencyText, PlacesTheCurrencyAsTheSettingsSay)
{
    // CurrencyFormat lays out amounts that are not negative and NegCurrFormat the negative ones,
    // so -5 appears as "(R$5,00)" with 0 and "-5,00R$" with 5. The sign is decided after rounding:
    // -0.004 at two decimals is zero and takes the positive layout.
    struct Case { int format, negFormat; double value; int decimals; const char* expected; };
    const Case cases[] = {
        {2, 9, 1234.5, 2, "R$ 1.234,50"},
        {2, 9, -1234.5, 2, "-R$ 1.234,50"},
        {2, 9, 1234567.891, 2, "R$ 1.234.567,89"},
        {2, 9, 0.125, 2, "R$ 0,13"},  // halves away from zero
        {2, 9, -0.004, 2, "R$ 0,00"},
        {2, 9, 1234.5, 0, "R$ 1.235"},
        {0, 0, 5, 2, "R$5,00"},
        {0, 0, -5, 2, "(R$5,00)"},
        {1, 5, -5, 2, "-5,00R$"},
        {3, 8, -5, 2, "-5,00 R$"},
        {3, 15, -5, 2, "(5,00 R$)"},
        {2, 12, -5, 2, "R$ -5,00"},
        {2, 14, -5, 2, "(R$ 5,00)"},
    };
    // One guard around the loop is enough because each case sets both layouts and so inherits
    // nothing from the case before.
    FormatSettingsGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        FormatSettings().CurrencyFormat = c.format;
        FormatSettings().NegCurrFormat = c.negFormat;
        EXPECT_EQ(data::currencyText(c.value, c.decimals), QString::fromUtf8(c.expected));
    }
}

TEST(FormatDateTime, SeparatorsAndNestingFollowTheSettings)
{
    const TDateTime t = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    FormatSettingsGuard guard;
    FormatSettings().DateSeparator = u'-';
    FormatSettings().TimeSeparator = u'.';
    // The "/" and ":" of a format stand for the separators in the settings and are not literal
    // characters. The 999 milliseconds are cut off, not rounded, or the time would roll over to
    // the next day.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), t), QStringLiteral("29-02-2024 23.59.59"));
    // a short date format that names itself does not recurse for ever
    FormatSettings().ShortDateFormat = QStringLiteral("ddddd|yyyy");
    // "ddddd" expands to the short date format, which here contains "ddddd" again. The inner one
    // writes nothing, leaving "|2024".
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), t), QStringLiteral("|2024"));
}

TEST(DateToStr, ZeroDateLeapDayAndOldDates)
{
    // The whole part of a value is the day and the size of its fraction is the time, even below
    // zero: -1.25 is day -1 (29/12/1899) at 06:00, and -0.75 is day 0 at 18:00. DateTimeToStr
    // leaves the time out only at exact midnight, so one millisecond past it already shows
    // "00:00:00".
    struct Case { TDateTime value; const char* date; const char* dateTime; };
    const Case cases[] = {
        {0, "30/12/1899", "30/12/1899"},
        {-1, "29/12/1899", "29/12/1899"},
        {2, "01/01/1900", "01/01/1900"},
        {-1.25, "29/12/1899", "29/12/1899 06:00:00"},
        {-0.75, "30/12/1899", "30/12/1899 18:00:00"},
        {0.5, "30/12/1899", "30/12/1899 12:00:00"},
        {EncodeDate(2024, 2, 29), "29/02/2024", "29/02/2024"},
        {EncodeDateTime(2024, 2, 29, 10, 30, 0, 0), "29/02/2024", "29/02/2024 10:30:00"},
        {EncodeDateTime(2024, 2, 29, 0, 0, 0, 1), "29/02/2024", "29/02/2024 00:00:00"},
        {EncodeDate(1800, 1, 1), "01/01/1800", "01/01/1800"},
        {EncodeDate(1, 1, 1), "01/01/0001", "01/01/0001"},
        {EncodeDate(9999, 12, 31), "31/12/9999", "31/12/9999"},
        // a hair before midnight is the next day at 00:00
        {1 - 1e-12, "31/12/1899", "31/12/1899"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dateTime);
        EXPECT_EQ(DateToStr(c.value), QString::fromUtf8(c.date));
        EXPECT_EQ(DateTimeToStr(c.value), QString::fromUtf8(c.dateTime));
    }
    EXPECT_EQ(TimeToStr(0.5), QStringLiteral("12:00:00"));
    // The day part and its sign are ignored; the fraction 0.25 is a quarter of a day, 06:00.
    EXPECT_EQ(TimeToStr(-1.25), QStringLiteral("06:00:00"));
}

TEST(StrToDate, ReadsDayMonthYear)
{
    // Needed by the cases with a short or missing year, whose results would otherwise change with
    // the date of the run.
    FixedClock clock;
    // Years of one or two digits go through the century window: 2026 - 50 = 1976, so 76 is 1976
    // and 75 is 2075. Three or more digits are taken as written, so "024" is the year 24. One
    // separator after the year is tolerated.
    struct Case { const char* text; int y, m, d; };
    const Case cases[] = {
        {"29/02/2024", 2024, 2, 29},
        {"1/2/2024", 2024, 2, 1},
        {" 01 / 02 / 2024 ", 2024, 2, 1},
        {"01/02/2024/", 2024, 2, 1},
        {"30/12/1899", 1899, 12, 30},
        {"01/01/0001", 1, 1, 1},
        {"01/01/0024", 24, 1, 1},
        {"01/01/024", 24, 1, 1},
        // two-digit years: the century window of 50 years before 2026
        {"01/02/24", 2024, 2, 1},
        {"01/02/76", 1976, 2, 1},
        {"01/02/75", 2075, 2, 1},
        {"01/02/99", 1999, 2, 1},
        {"01/02/0", 2000, 2, 1},
        // without a year: the current one
        {"15/03", 2026, 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text)), EncodeDate(c.y, c.m, c.d));
    }
}

TEST(StrToDate, RefusesInvalidDates)
{
    FixedClock clock;
    // Day and month are both required, so "15" and "15/" fail. Days are checked against the real
    // calendar: 29/02/1900 is refused because 1900 was not a leap year. A time after the date is
    // refused too; StrToDateTime reads that form.
    const char* bad[] = {"31/02/2024", "29/02/2023", "00/01/2024", "01/13/2024", "01/02/12345",
                         "01-02-2024", "01/02/2024 10:00", "", " ", "15", "15/", "x", "01/02/2024x",
                         "29/02/1900"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        TDateTime v = 123;
        EXPECT_FALSE(TryStrToDate(QString::fromUtf8(text), v));
        // The 123 must still be there, so a refused date cannot leave a half-read value behind.
        EXPECT_EQ(v, 123);
        EXPECT_EQ(StrToDateDef(QString::fromUtf8(text), -5), -5);
    }
    try {
        StrToDate(QStringLiteral("31/02/2024"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("'31/02/2024' não é uma data válida"));
    }
}

TEST(StrToDate, OrderAndWindowComeFromTheSettings)
{
    FixedClock clock;
    FormatSettingsGuard guard;
    // The order of the parts is read from the short date format. With the month first,
    // "02/29/2024" is valid, and "03/15" without a year is still month and day of the current one.
    FormatSettings().ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    EXPECT_EQ(StrToDate(QStringLiteral("02/29/2024")), EncodeDate(2024, 2, 29));
    EXPECT_EQ(StrToDate(QStringLiteral("03/15")), EncodeDate(2026, 3, 15));
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    // Changed together with the format, so that reading and writing agree on the dash.
    FormatSettings().DateSeparator = u'-';
    EXPECT_EQ(StrToDate(QStringLiteral("2024-02-29")), EncodeDate(2024, 2, 29));
    EXPECT_EQ(DateToStr(EncodeDate(2024, 2, 29)), QStringLiteral("2024-02-29"));
    // With a window of 0, two-digit years stay in the current century, so 99 is 2099 and not 1999
    // as under the default settings.
    FormatSettings().TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(StrToDate(QStringLiteral("99-01-02")), EncodeDate(2099, 1, 2));
}

TEST(StrToDateTime, DateWithOptionalTimeOrTimeAlone)
{
    FixedClock clock;
    // A time alone gives a bare fraction of a day: 10:30 is 10.5 / 24 = 0.4375. Before day zero
    // the time is taken away from the day number, so 29/12/1899 06:00 is -1 - 0.25 = -1.25, the
    // same rule DateTimeToStr follows when writing.
    struct Case { const char* text; TDateTime value; };
    const Case cases[] = {
        {"29/02/2024", EncodeDate(2024, 2, 29)},
        {"29/02/2024 10:30", EncodeDateTime(2024, 2, 29, 10, 30, 0, 0)},
        {"29/02/2024 10:30:15", EncodeDateTime(2024, 2, 29, 10, 30, 15, 0)},
        {"29/02/2024 10", EncodeDateTime(2024, 2, 29, 10, 0, 0, 0)},
        {"15/03 08:00", EncodeDateTime(2026, 3, 15, 8, 0, 0, 0)},
        {"29/12/1899 06:00", -1.25},
        {"10:30", 0.4375},
        {"30/12/1899", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(StrToDateTime(QString::fromUtf8(c.text)), c.value);
    }
    // The time part is as strict as the date: a colon must be followed by digits, although a date
    // may end in its separator.
    const char* bad[] = {"29/02/2024 25:00", "29/02/2024 10:30 x", "31/02/2024 10:00", "", "x",
                         "29/02/2024 10:", "10:30:"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDateTime(QString::fromUtf8(text), v));
        EXPECT_EQ(v, 7);
    }
    EXPECT_THROW(StrToDateTime(QStringLiteral("x")), EConvertError);
    // what DateTimeToStr writes reads back
    for (TDateTime t : {EncodeDateTime(2026, 12, 31, 23, 59, 0, 0), EncodeDate(2024, 2, 29), -1.25})
        EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(t)), t);
}

TEST(StrToTime, HourMinutesSeconds)
{
    // The digits after the decimal separator count milliseconds and are not a decimal fraction:
    // "10:30:15,5" is 5 ms, not 500.
    struct Case { const char* text; int h, n, s, ms; };
    const Case cases[] = {
        {"10", 10, 0, 0, 0}, {"10:30", 10, 30, 0, 0}, {"10:30:15", 10, 30, 15, 0},
        {" 23 : 59 : 59 ", 23, 59, 59, 0}, {"0:0", 0, 0, 0, 0},
        // milliseconds after the decimal separator are a plain count
        {"10:30:15,5", 10, 30, 15, 5}, {"10:30:15,250", 10, 30, 15, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(StrToTime(QString::fromUtf8(c.text)), EncodeTime(c.h, c.n, c.s, c.ms));
    }
    // The last valid time is within 23:59:59, so 24:00 is refused and not taken as the next
    // midnight. The slash fails because it separates dates, not times.
    const char* bad[] = {"24:00", "10:60", "10:30:60", "", "x", "10:30x", "10/30", "-1:00"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToTime(QString::fromUtf8(text), v));
    }
    try {
        StrToTime(QStringLiteral("24:00"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("'24:00' não é uma hora válida"));
    }
}

TEST(FormatSettingsGuard, RestoresEvenWhenAnExceptionLeavesTheScope)
{
    // A copy, not a reference: a reference would follow the changes made below and the later
    // comparisons would prove nothing.
    const TFormatSettings before = FormatSettings();
    try {
        // Lives inside the try block, so unwinding destroys it before the handler runs and the
        // checks after the block see the restored settings.
        FormatSettingsGuard guard;
        FormatSettings().DecimalSeparator = u'.';
        FormatSettings().ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        // An element of an array inside the settings, to show that the guard brings back the month
        // names as well as the single values.
        FormatSettings().LongMonthNames[0] = QStringLiteral("January");
        EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1.5"));
        // Fails because the decimal separator is now a dot, so the exception leaves the scope
        // while all three changes are in force.
        StrToFloat(QStringLiteral("1,5"));  // throws with the changed settings
        FAIL() << "no exception";
    } catch (const EConvertError&) {
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, before.DecimalSeparator);
    // Compared with the literal default, which also shows that the settings were still the
    // standard ones when this test began.
    EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(FormatSettings().LongMonthNames[0], QStringLiteral("janeiro"));
    // The restored settings must also reach the conversions: the same call gave "1.5" inside the
    // block.
    EXPECT_EQ(FloatToStr(1.5), QStringLiteral("1,5"));
}
