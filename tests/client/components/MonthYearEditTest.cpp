// The month/year edit and its month picker; the modulo-11 check digit.
#include "client/components/CalMes.h"
#include "client/components/MAEdit.h"
#include "platform/data/Formats.h"
#include "tests/client/components/ComponentsFixture.h"

#include <QLabel>
#include <QToolButton>

using namespace componentstest;

namespace {

// Checks the month/year edit, its month picker and the modulo-11 digit. The edit takes its first
// month from the clock, so RelogioMarco2024 must exist before the edit it serves. showPopup()
// reads the edit's text, runs the picker as a dialog and leaves the chosen month in the text, so
// the scripted answer has to be queued before the call. Leaving the edit makes a check of its own,
// whose warning arrives through the event loop.
TDateTime marco2024() { return EncodeDateTime(2024, 3, 5, 10, 0, 0, 0); }

// Holds the clock at 5 March 2024, 10:00, for the life of the object. The destructor takes the
// source away again even when a check leaves the test early.
struct RelogioMarco2024 {
    RelogioMarco2024() { SetClockSource(&marco2024); }
    ~RelogioMarco2024() { SetClockSource(nullptr); }
};

}  // namespace

TEST(TMesAnoEdit, StartsOnTheCurrentMonth)
{
    RelogioMarco2024 relogio;
    TMesAnoEdit e;
    EXPECT_EQ(e.Text(), QStringLiteral("03/2024"));
    EXPECT_EQ(ui::kindOf(&e), ui::ControlKind::MonthYearEdit);
    // The year is not padded to four digits: year 9 gives "09".
    EXPECT_EQ(MesAnoTexto(EncodeDate(9, 7, 1)), QStringLiteral("07/09"));
}

TEST(TMesAnoEdit, MonthPicking)
{
    const struct {
        const char* name;
        std::function<void(TFCalMes*)> user;
        const char* text;
    } cases[] = {
        {"NOV two years back", [](TFCalMes* f) {
             f->BtnAnoAnt->click();
             f->BtnAnoAnt->click();
             EXPECT_EQ(f->LblAno->text(), QStringLiteral("2022"));
             // BtnMes counts from 0, so 10 is November; two steps back from 2024 make 2022.
             f->BtnMes[10]->click();
         }, "11/2022"},
        {"JAN next year", [](TFCalMes* f) {
             f->BtnProxAno->click();
             f->BtnMes[0]->click();
         }, "01/2025"},
        {"Escape", [](TFCalMes* f) { key(f, Qt::Key_Escape, QStringLiteral("\x1b")); }, "03/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::DialogScript dialogs;
        RelogioMarco2024 relogio;
        TMesAnoEdit e;
        dialogs.expectForm(QStringLiteral("FCalMes"), [&](QDialog* d) {
            auto* f = static_cast<TFCalMes*>(d);
            EXPECT_EQ(f->LblAno->text(), QStringLiteral("2024"));
            // The clock says the 5th at 10:00, but the text has only month and year, so the picker
            // starts from the first of the month.
            EXPECT_EQ(f->VData, EncodeDate(2024, 3, 1));
            EXPECT_TRUE(e.DroppedDown());
            c.user(f);
            // The month button or Escape has already set the dialog's result, which is passed on
            // as the answer.
            return TModalResult(f->result());
        });
        e.showPopup();
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(e.DroppedDown());
    }
}

TEST(TMesAnoEdit, TextThatIsNotAMonthRaisesAndShowsNoPicker)
{
    testsupport::DialogScript dialogs;
    TMesAnoEdit e;
    // Month and year are each read as a whole number; 13 passes that and fails only when the date
    // is encoded.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"ab/2024", "'ab' não é um número inteiro válido"},
        {"03/20x4", "'20x4' não é um número inteiro válido"},
        {"13/2024", "Invalid argument to date encode"},
        {"", "'' não é um número inteiro válido"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Setting the text raises no dialog; the error comes from showPopup(), and no picker is
        // queued, only the message.
        e.SetText(QString::fromLatin1(c.text));
        dialogs.expectMessage(QString::fromUtf8(c.error), mrOk);
        e.showPopup();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.asked().last().type, mtError);
    }
}

// Leaving the edit with a text that is no month warns, after the focus-out
// has returned; the focus goes where it was sent and the text stays.
TEST(TMesAnoEdit, LeavingChecksTheMonth)
{
    // "3/2024" warns although March exists: the month needs both digits.
    const struct {
        const char* text;
        bool warns;
    } cases[] = {{"13/2024", true}, {"", true}, {"00/2024", true}, {"3/2024", true}, {"03/2024", false}, {"12/1999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::DialogScriptAfterHandler dialogs;
        Tela tela;
        auto* e = new TMesAnoEdit(&tela);
        tela.mostra();
        tela.foca(e);
        e->SetText(QString::fromLatin1(c.text));
        if (c.warns)
            dialogs.expectMessage(QStringLiteral("[%1] não é um Mês/Ano válido.").arg(QString::fromLatin1(c.text)), mrOk);
        {
            // Marks the time the focus-out is being handled; a dialog asked inside this block
            // would be noted as true in askedWhileSending.
            testsupport::DialogScriptAfterHandler::Sending saida;
            tela.sai();
        }
        // The warning comes once the focus has moved on, never inside the
        // edit's focus-out.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        // One false means one warning, asked after the block; an empty list means none.
        EXPECT_EQ(dialogs.askedWhileSending, c.warns ? QList<bool>{false} : QList<bool>{});
        if (c.warns) {
            EXPECT_EQ(dialogs.asked().last().type, mtWarning);
        }
        EXPECT_EQ(QApplication::focusWidget(), tela.outro);
        EXPECT_EQ(e->Text(), QString::fromLatin1(c.text));
    }
}

TEST(TMesAnoEdit, PickerBelowOrAboveTheControl)
{
    const QRect screen(0, 0, 1024, 768);
    const QSize form(187, 172);
    // Below, the top is 100 + 25 = 125. At 700 the form would end at 725 + 172 = 897, past 768, so
    // it goes above: 700 - 172 = 528. At 950 it would end at 951 + 187 = 1138, past 1024, so its
    // left moves to 1024 - 187 - 1 = 836.
    const struct {
        QRect control;
        QPoint at;
    } cases[] = {
        {QRect(100, 100, 80, 25), QPoint(101, 125)},   // below, left edges one pixel apart
        {QRect(100, 700, 80, 25), QPoint(101, 528)},   // no room below: above
        {QRect(950, 100, 80, 25), QPoint(836, 125)},   // kept inside at the right
    };
    for (const auto& c : cases)
        EXPECT_EQ(components::monthPickerPosition(c.control, form, screen), c.at);
}

TEST(CalculaDigitoModulo11, CheckDigits)
{
    // For "1234" the digits are weighted 2, 3, 4, 5 from the right: 8 + 9 + 8 + 5 = 30, and 30 mod
    // 11 = 8. The digit is 11 - 8 = 3, or the 8 itself when the remainder is asked for. A sum of 0
    // would give 11 and yields "0".
    const struct {
        // Passed as text: the 43-digit key fits no 64-bit integer.
        const char* digits;
        int weight;
        bool remainder;
        const char* digit;
    } cases[] = {
        {"1234", 9, false, "3"},
        {"1234", 9, true, "8"},
        {"0000", 9, false, "0"},
        {"3508059999909091027055001000000001518005127", 9, false, "3"},  // an invoice access key ending in 3
        {"112223330001", 9, false, "8"},                                 // the check digits of 11.222.333/0001-81
        {"1122233300018", 9, false, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalculaDigitoModulo11(QString::fromLatin1(c.digits), c.weight, c.remainder), QString::fromLatin1(c.digit))
            << c.digits;
}
