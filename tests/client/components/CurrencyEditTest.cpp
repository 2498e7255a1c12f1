// The currency edit: cash-register entry, sign, limits, formats, the
// drop-down calculator and the display text of its properties.
#include "client/components/cxCurrencyCalcEdit.h"
#include "tests/client/components/ComponentsFixture.h"

using namespace componentstest;

namespace {

// The edit's current text colour, by which the tests check the sign: red below zero, black for
// zero and above.
QColor textColour(const TcxMoedaEdit& e) { return e.palette().color(QPalette::Text); }

}  // namespace

TEST(TcxMoedaEdit, KeysFillTheAmountFromTheCents)
{
    // Each case starts from an amount, sends the keys and expects a text and a value. A digit
    // moves the amount one place left: 123.45 and a 6 give 1234.56, and -123.45 gives -1234.56.
    // Backspace drops the last digit: 123.45 becomes 12.34. The period changes the sign only where
    // negatives are accepted, Delete and Escape go to zero, and a letter changes nothing.
    const struct {
        bool prefix;
        bool negatives;
        double start;
        QList<QPair<int, QString>> keys;
        const char* text;
        double value;
    } cases[] = {
        {false, false, 0, {{Qt::Key_1, "1"}}, "0,01", 0.01},
        {false, false, 0, {{Qt::Key_1, "1"}, {Qt::Key_2, "2"}}, "0,12", 0.12},
        {false, false, 0, {{Qt::Key_1, "1"}, {Qt::Key_2, "2"}, {Qt::Key_3, "3"}}, "1,23", 1.23},
        {false, false, 0, {{Qt::Key_1, "1"}, {Qt::Key_2, "2"}, {Qt::Key_3, "3"}, {Qt::Key_4, "4"}}, "12,34", 12.34},
        {false, false, 0, {{Qt::Key_1, "1"}, {Qt::Key_2, "2"}, {Qt::Key_3, "3"}, {Qt::Key_4, "4"}, {Qt::Key_5, "5"}}, "123,45", 123.45},
        {false, false, 123.45, {{Qt::Key_Backspace, "\b"}}, "12,34", 12.34},
        {false, false, 0.05, {{Qt::Key_Backspace, "\b"}}, "0,00", 0},
        {true, false, 123.45, {{Qt::Key_6, "6"}}, "R$ 1.234,56", 1234.56},
        {true, true, 123.45, {{Qt::Key_Period, "."}}, "R$ -123,45", -123.45},
        {false, true, 123.45, {{Qt::Key_Period, "."}}, "-123,45", -123.45},
        {false, true, -123.45, {{Qt::Key_Period, "."}}, "123,45", 123.45},
        {false, false, 123.45, {{Qt::Key_Period, "."}}, "123,45", 123.45},
        {false, true, -123.45, {{Qt::Key_6, "6"}}, "-1.234,56", -1234.56},
        {false, false, 123.45, {{Qt::Key_Delete, ""}}, "0,00", 0},
        {false, false, 123.45, {{Qt::Key_Escape, "\x1b"}}, "0,00", 0},
        {false, false, 123.45, {{Qt::Key_A, "a"}}, "123,45", 123.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::DialogScript dialogs;
        TcxMoedaEdit e;
        // The prefix and the sign rule are set before SetValue, so the starting amount is already
        // shown under them.
        e.SetSimboloMoeda(c.prefix);
        e.AceitaNegativo = c.negatives;
        e.SetValue(c.start);
        // Puts the cursor at the end with nothing selected, since a digit typed over a fully
        // selected text starts a new amount.
        e.end(false);
        for (const auto& [k, t] : c.keys)
            key(&e, k, t);
        EXPECT_EQ(e.text(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(e.Value(), c.value);
        EXPECT_EQ(textColour(e), c.value < 0 ? QColor(Qt::red) : QColor(Qt::black));
    }
}

TEST(TcxMoedaEdit, DigitOverTheWholeTextStartsAgain)
{
    TcxMoedaEdit e;
    e.SetValue(98.76);
    // With the whole text selected the 5 replaces the amount and gives 0,05; without the selection
    // it would be added to it and give 987,65.
    e.selectAll();
    key(&e, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(e.text(), QStringLiteral("0,05"));
}

TEST(TcxMoedaEdit, DigitsStopPastTheLengthLimitButBackspaceGoesOn)
{
    // Run with and without the prefix, because "R$ " adds 3 characters to the text but must not
    // lower the number of digits accepted.
    for (bool prefix : {false, true}) {
        SCOPED_TRACE(prefix);
        TcxMoedaEdit e;
        e.SetSimboloMoeda(prefix);
        type(&e, QStringLiteral("12345678901234"));
        const QString fourteen = e.text();
        EXPECT_EQ(fourteen.size(), prefix ? 21 : 18);
        type(&e, QStringLiteral("5"));  // still within the limit: taken
        const QString fifteen = e.text();
        EXPECT_EQ(fifteen, prefix ? QStringLiteral("R$ 1.234.567.890.123,45") : QStringLiteral("1.234.567.890.123,45"));
        type(&e, QStringLiteral("67"));  // past it: ignored
        EXPECT_EQ(e.text(), fifteen);
        // Digits are refused at this length but Backspace still works, and removes the fifteenth
        // digit.
        key(&e, Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(e.text(), fourteen);
    }
}

TEST(TcxMoedaEdit, CalculatorOpensAtTheFirstOperatorAndClosesWithTheResult)
{
    // Each calculation is the starting amount, the operator and the keys: 0 - 10 gives -10, or 10
    // where negatives are not accepted, and 12.5 * 2 gives 25.
    const struct {
        bool negatives;
        double start;
        const char* keys;  // after the operator that opens the calculator
        QChar op;
        double value;
    } cases[] = {
        {false, 0, "10=", u'-', 10},    // a negative result is turned positive
        {true, 0, "10=", u'-', -10},
        {false, 12.5, "2=", u'*', 25},  // the calculation starts from the amount
        {false, 7, "0=", u'/', 0},      // the calculator's error leaves 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        testsupport::DialogScript dialogs;
        Tela tela;
        // The form is the parent and deletes the edit.
        auto* e = new TcxMoedaEdit(&tela);
        e->AceitaNegativo = c.negatives;
        e->SetValue(c.start);
        // The form must be shown and active before the edit can take the focus.
        tela.mostra();
        tela.foca(e);
        key(e, keyOf(c.op), QString(c.op));
        ASSERT_TRUE(e->DroppedDown());
        // Read only after the assertion that the drop-down is open. From here the keys go to the
        // pad, not to the edit, and the final "=" closes it.
        components::CalculatorPad* pad = e->Calculadora()->pad();
        type(pad, QString::fromLatin1(c.keys));
        EXPECT_FALSE(e->DroppedDown());
        EXPECT_DOUBLE_EQ(e->Value(), c.value);
        // The whole result is left selected, so the next digit typed starts a new amount.
        EXPECT_EQ(e->selectedText(), e->text());  // AutoSelect
    }
}

TEST(TcxCurrencyCalcProperties, PrepareDisplayValue)
{
    // A null value shows as empty text. In a format with two sections the second serves negatives.
    // With an empty format the other three properties decide: precision 0 does not round (1234.5
    // stays 1234,5), while 4 gives 0,3333 for one third and 1,234E+03 for 1234. Zeros at the end
    // are dropped, as in 1,5E+03.
    const struct {
        QVariant value;
        const char* format;
        int precision;
        bool scientific;
        bool thousands;
        const char* text;
    } cases[] = {
        {QVariant(), ",0.00", 0, false, false, ""},
        {-1234.5, ",0.00;-,0.00", 0, false, false, "-1.234,50"},
        {-5.0, nullptr, 0, false, false, "-R$ 5,00"},  // the default currency format
        {1234.5, "", 0, false, false, "1234,5"},
        {1234567.25, "", 0, false, true, "1.234.567,25"},
        {1.0 / 3, "", 4, false, false, "0,3333"},
        {1500.0, "", 4, true, false, "1,5E+03"},
        {1234.0, "", 4, true, false, "1,234E+03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TcxCurrencyCalcProperties p;
        // A null format keeps the default DisplayFormat, while an empty string replaces it with no
        // format at all; the cases need both.
        if (c.format)
            p.DisplayFormat = QString::fromLatin1(c.format);
        p.Precision = c.precision;
        p.ScientificFormat = c.scientific;
        p.UseThousandSeparator = c.thousands;
        QVariant shown;
        p.PrepareDisplayValue(c.value, shown, false);
        EXPECT_EQ(shown.toString(), QString::fromLatin1(c.text));
    }
}
