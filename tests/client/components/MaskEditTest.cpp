// The mask edit: places typed over where they stand, literals kept, blank
// places shown as "_" and read as spaces, for every mask of the date pickers.
#include "client/components/TDBDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "tests/client/components/ComponentsFixture.h"

using namespace componentstest;

// Drives a mask edit in three ways: by key events for several date and time masks, by whole
// strings written from code, and by editing over a selection. Each test compares the complete
// string, so a separator that moved or went missing fails just as a wrong digit does.
TEST(TMaskEdit, EveryDateMaskEmptyTypedAndErased)
{
    const QString datePicker = QStringLiteral("!99\\/99\\/9999;1");
    const struct {
        QString mask;
        const char* empty;      // Text of the empty edit
        const char* blank;      // EditText of the empty edit
        const char* typed;
        const char* text;       // Text after typing
        const char* erased;     // Text after one Backspace
    } cases[] = {
        {datePicker, "  /  /    ", "__/__/____", "10052024", "10/05/2024", "10/05/202 "},
        {datePicker, "  /  /    ", "__/__/____", "1a0", "10/  /    ", "1 /  /    "},
        {TDBDatePicker::MaskFor(dtkDate, hhmmss), "  /  /    ", "__/__/____", "1005", "10/05/    ", "10/0 /    "},
        {TDBDatePicker::MaskFor(dtkDateTime, hhmmss), "  /  /       :  :  ", "__/__/____ __:__:__", "100520241230",
         "10/05/2024 12:30:  ", "10/05/2024 12:3 :  "},
        {TDBDatePicker::MaskFor(dtkDateTime, hhmm), "  /  /       :  ", "__/__/____ __:__", "1005202412300",
         "10/05/2024 12:30", "10/05/2024 12:3 "},
        {TDBDatePicker::MaskFor(dtkTime, hhmmss), "  :  :  ", "__:__:__", "123045", "12:30:45", "12:30:4 "},
        {TDBDatePicker::MaskFor(dtkTime, hhmm), "  :  ", "__:__", "0930", "09:30", "09:3 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.toStdString() + " " + c.typed);
        testsupport::DialogScript dialogs;
        TMaskEdit e;
        e.SetEditMask(c.mask);
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.empty));
        EXPECT_EQ(e.EditText(), QString::fromLatin1(c.blank));
        e.setCursorPosition(0);
        // A character the place refuses uses up no place: "1a0" gives "10/  /    ". Digits beyond
        // the last place are dropped, as with the thirteenth one of "1005202412300".
        type(&e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.text));
        EXPECT_TRUE(e.Modified());
        // Backspace blanks a place and closes nothing up. After "1005" the 5 goes, giving "10/0 /
        // ", although a slash stands between it and the empty year.
        key(&e, Qt::Key_Backspace, QStringLiteral("\b"));
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.erased));
    }
}

TEST(TMaskEdit, WritingTextLaysItIntoThePlaces)
{
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"10/05/2024", "10/05/2024"},
        {"  /  /    ", "  /  /    "},
        {"__/__/____", "  /  /    "},
        {"", "  /  /    "},
        {"10/05", "10/05/    "},
        {"1x/05/2024", "1 /05/2024"},  // a character the place does not take leaves it blank
    };
    // One edit serves all the rows, so each SetText must also wipe what the row before left
    // behind.
    TMaskEdit e;
    e.SetEditMask(QStringLiteral("!99\\/99\\/9999;1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        e.SetText(QString::fromLatin1(c.value));
        EXPECT_EQ(e.Text(), QString::fromLatin1(c.text));
    }
}

TEST(TMaskEdit, SelectionIsBlankedAndTypedOver)
{
    TMaskEdit e;
    e.SetEditMask(QStringLiteral("!99\\/99\\/9999;1"));
    e.SetText(QStringLiteral("10/05/2024"));
    // Covers the two digits of the month. Typing "1" blanks both and fills the first, so "05"
    // becomes "1 " and the year stays where it is.
    e.setSelection(3, 2);
    type(&e, QStringLiteral("1"));
    EXPECT_EQ(e.Text(), QStringLiteral("10/1 /2024"));
    e.selectAll();
    key(&e, Qt::Key_Delete);
    EXPECT_EQ(e.Text(), QStringLiteral("  /  /    "));
}
