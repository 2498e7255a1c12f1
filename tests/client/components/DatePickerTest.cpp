// The date pickers: the held date against the text, the exit check (on
// leaving and at Enter), the calendar pop-up, and the data-aware twin's blank
// forms, kinds, field display and writing.
#include "client/components/TDBDatePicker.h"
#include "client/components/TDatePicker.h"
#include "platform/data/Formats.h"
#include "platform/ui/PlatformTexts.h"
#include "tests/client/components/ComponentsFixture.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>

using namespace componentstest;

namespace {

// Clears the edit the way a user would, then types from the first position so that the characters
// fill the mask from its start. With an empty text only the Delete is sent, which leaves the blank
// form.
void typeInto(components::DatePickerBase* p, const QString& editText)
{
    p->Edit()->selectAll();
    key(p->Edit(), Qt::Key_Delete);
    p->Edit()->setCursorPosition(0);
    type(p->Edit(), editText);
}

// Qt reports in the buttons argument what is still held after the event, so a release carries
// none. The event goes straight to the widget, which lets a test send a position outside it.
void mouse(QWidget* w, QEvent::Type t, QPoint at)
{
    QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Qt delivers a double click as press, release, double click and release, and the widgets get the
// same sequence here.
void doubleClick(QWidget* w, QPoint at)
{
    mouse(w, QEvent::MouseButtonPress, at);
    mouse(w, QEvent::MouseButtonRelease, at);
    mouse(w, QEvent::MouseButtonDblClick, at);
    mouse(w, QEvent::MouseButtonRelease, at);
}

}  // namespace

TEST(TDatePicker, DateKeepsWholeDaysAndDrivesTheText)
{
    TDatePicker p;
    // Dates count in days with the time as the fraction: 45000.75 is 18:00 on 15/03/2023, and the
    // picker keeps 45000.
    p.SetDate(45000.75);
    EXPECT_EQ(p.Date(), 45000);
    EXPECT_EQ(p.Text(), QStringLiteral("15/03/2023"));
    EXPECT_EQ(p.EditText(), QStringLiteral("15/03/2023"));
    EXPECT_TRUE(ui::holdsValue(&p));
    // Zero is the empty date. Text is then an empty string, while EditText still shows the
    // separators of the mask.
    p.SetDate(0);
    EXPECT_EQ(p.Text(), QString());
    EXPECT_EQ(p.EditText(), QStringLiteral("  /  /    "));
    EXPECT_FALSE(ui::holdsValue(&p));

    // Text: a readable date becomes Date; an unreadable one is shown and
    // leaves Date as it was.
    p.SetText(QStringLiteral("10/05/2024"));
    EXPECT_EQ(p.Date(), EncodeDate(2024, 5, 10));
    p.SetText(QStringLiteral("31/02/2024"));
    EXPECT_EQ(p.Date(), EncodeDate(2024, 5, 10));
    EXPECT_EQ(p.EditText(), QStringLiteral("31/02/2024"));
}

TEST(TDatePicker, StoredDateTextAndBlankEditTextLeaveAnEmptyEditHoldingTheDate)
{
    testsupport::DialogScript dialogs;
    Tela tela;
    auto* p = new TDatePicker(&tela);
    // The order the forms store them in.
    p->SetDate(EncodeDate(2024, 3, 1));
    p->SetText(QStringLiteral("01/03/2024"));
    // SetEditText changes only what the edit shows; Date and Text keep the first of March.
    p->SetEditText(QStringLiteral("  /  /    "));
    EXPECT_EQ(p->EditText(), QStringLiteral("  /  /    "));
    EXPECT_EQ(p->Date(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(p->Text(), QStringLiteral("01/03/2024"));
    tela.mostra();
    p->SetFocus();
    EXPECT_TRUE(p->Edit()->hasFocus());
    // Leaving is what brings the two together: the blank text counts as no date, so the held date
    // is emptied without a refusal.
    tela.sai();  // the exit check reads the blank text
    EXPECT_EQ(p->Date(), 0);
    EXPECT_EQ(p->EditText(), QStringLiteral("  /  /    "));
}

// The exit check (leaving the picker or Enter): a date typed with its
// separators is read as the same text pasted is ("1/2/25" is 01/02/2025);
// one that is no date goes back to the previous one and is told, or is
// refused with the date emptied when the screen's handler asks for it, named
// in the words a paste of it hears, in the same warning box. Only a handler
// that gives another date takes it quietly.
TEST(TDatePicker, ExitCheck)
{
    // Each row starts from this date, so 15/01/2024 in the expected text means the typed one was
    // rejected and the previous one came back.
    const TDateTime before = EncodeDate(2024, 1, 15);
    // KeepsQuiet is a handler that runs but changes neither argument, and its row must end exactly
    // as with no handler.
    enum Handler { None, Raises, GivesAnotherDate, KeepsQuiet };
    // "1005" fills only day and month; the missing year is not completed, so "10/05/" is refused.
    // Digits alone are named with the separators of the mask, "31/02/2024", but a date typed with
    // its own separators is named as typed, "31/2/25".
    const struct {
        const char* typed;
        Handler handler;
        TDateTime date;
        const char* editText;
        const char* refused;  // the text the refusal names; none: no refusal
    } cases[] = {
        {"10052024", None, EncodeDate(2024, 5, 10), "10/05/2024", nullptr},
        {"31022024", None, before, "15/01/2024", "31/02/2024"},  // back to the previous date, told
        {"31022024", KeepsQuiet, before, "15/01/2024", "31/02/2024"},
        {"31022024", GivesAnotherDate, EncodeDate(2024, 2, 29), "29/02/2024", nullptr},
        {"31022024", Raises, 0, "  /  /    ", "31/02/2024"},
        {"", None, 0, "  /  /    ", nullptr},
        {"1005", None, before, "15/01/2024", "10/05/"},
        {"1/2/25", None, EncodeDate(2025, 2, 1), "01/02/2025", nullptr},
        {"01/02/2025", None, EncodeDate(2025, 2, 1), "01/02/2025", nullptr},
        {"1/12/2025", None, EncodeDate(2025, 12, 1), "01/12/2025", nullptr},
        {"31/2/25", Raises, 0, "  /  /    ", "31/2/25"},
        {"1/13/25", None, before, "15/01/2024", "1/13/25"},
        {"99/99/9999", None, before, "15/01/2024", "99/99/9999"},
    };
    // Leaving and Enter must give the same date, text and refusal, so each row runs both ways on a
    // new picker.
    for (bool byEnter : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (byEnter ? " Enter" : " exit") + " handler " + std::to_string(c.handler));
            testsupport::DialogScriptAfterHandler dialogs;
            Tela tela;
            auto* p = new TDatePicker(&tela);
            p->SetDate(before);
            QString asked;
            if (c.handler != None)
                p->OnDateConvertError = [&](QObject* sender, const QString& text, TDateTime& d, bool& raise) {
                    EXPECT_EQ(sender, p);
                    asked = text;
                    if (c.handler == Raises)
                        raise = true;
                    if (c.handler == GivesAnotherDate)
                        d = EncodeDate(2024, 2, 29);
                };
            int changes = 0;
            p->OnChange = [&](QWidget*) { ++changes; };
            int keysOn = 0;
            // Counts Return only, as the typed characters reach this handler too.
            ui::setOnKeyDown(p, [&](QWidget*, int& k, Qt::KeyboardModifiers) { keysOn += k == Qt::Key_Return; });
            tela.mostra();
            p->SetFocus();
            typeInto(p, QString::fromLatin1(c.typed));
            // Typing may already have fired OnChange; the count starts again so that only the exit
            // check is measured.
            changes = 0;
            const bool error = c.refused != nullptr;
            if (error)
                dialogs.expectMessage(QStringLiteral("'%1' não é uma data válida").arg(QString::fromLatin1(c.refused)), mrOk);
            {
                // Lives just as long as the key or focus-out is being sent. A refusal asked inside
                // this block would be recorded as true in askedWhileSending, and the test expects
                // a single false.
                testsupport::DialogScriptAfterHandler::Sending saida;
                if (byEnter)
                    key(p->Edit(), Qt::Key_Return, QStringLiteral("\r"));
                else
                    tela.sai();
            }
            // The refusal is told once the key or the focus-out has returned.
            QCoreApplication::processEvents();
            EXPECT_EQ(p->Date(), c.date);
            EXPECT_EQ(p->EditText(), QString::fromLatin1(c.editText));
            EXPECT_EQ(dialogs.pending(), 0);
            EXPECT_EQ(dialogs.askedWhileSending, error ? QList<bool>{false} : QList<bool>{});
            if (error) {
                // Stops the test here when nothing was asked, since last() on an empty list is not
                // allowed.
                ASSERT_FALSE(dialogs.asked().isEmpty());
                EXPECT_EQ(dialogs.asked().last().type, mtWarning);
            }
            // A refused Enter goes no further: the screen's key handler (a
            // dialog's OK) never sees it.
            if (byEnter) {
                EXPECT_EQ(keysOn, error ? 0 : 1);
            }
            // The handler gets the text as the edit shows it, with separators, and not the bare
            // digits typed.
            if (c.handler != None && QString::fromLatin1(c.typed) == u"31022024") {
                EXPECT_EQ(asked, QStringLiteral("31/02/2024"));
            }
            EXPECT_GE(changes, error ? 0 : 1);  // the check fires OnChange unless it raised
        }
}

// Enter runs the exit check before the screen's key handler, so the change comes first in the list
// even though the date is the same.
TEST(TDatePicker, EnterFiresChangeEvenWhenNothingChangedThenOnKeyDown)
{
    testsupport::DialogScript dialogs;
    Tela tela;
    auto* p = new TDatePicker(&tela);
    // Set before OnChange is assigned, so the list of events starts empty.
    p->SetDate(EncodeDate(2024, 5, 10));
    QStringList events;
    p->OnChange = [&](QWidget*) { events << QStringLiteral("change"); };
    ui::setOnKeyDown(p, [&](QWidget* sender, int& k, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, p);
        events << QStringLiteral("key %1").arg(k);
        // Setting the key to 0 keeps it from the edit. Otherwise the 5 typed at the start would
        // turn 10/05/2024 into 50/05/2024.
        if (k == Qt::Key_5)
            k = 0;  // a screen's handler that swallows a key
    });
    tela.mostra();
    p->SetFocus();
    key(p->Edit(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("change"), QStringLiteral("key %1").arg(Qt::Key_Return)}));
    p->Edit()->setCursorPosition(0);
    key(p->Edit(), Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(p->EditText(), QStringLiteral("10/05/2024"));
    // The swallowed key did not move the cursor, so the 2 overwrites the first digit and gives
    // 20/05/2024.
    key(p->Edit(), Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(p->EditText(), QStringLiteral("20/05/2024"));
}

TEST(TDatePicker, CalendarPopUpBelowThePicker)
{
    testsupport::DialogScript dialogs;
    Tela tela;
    auto* p = new TDatePicker(&tela);
    p->move(20, 30);
    p->SetDate(EncodeDate(2024, 5, 10));
    tela.mostra();
    p->Button()->click();
    TDropDown* dd = p->Calendario();
    ASSERT_TRUE(dd->isVisible());
    EXPECT_TRUE(p->IsDroppedDown());
    // The top left corner of the pop-up meets the bottom left corner of the picker, in screen
    // coordinates.
    EXPECT_EQ(dd->pos(), p->mapToGlobal(QPoint(0, p->height())));
    EXPECT_EQ(dd->Calendario()->selectedDate(), QDate(2024, 5, 10));

    // A double click on the navigation band does not close it.
    QWidget* band = dd->Calendario()->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    // The bar is found by the object name Qt gives it inside QCalendarWidget. Should that name
    // change, the test stops here and does not use a null pointer.
    ASSERT_NE(band, nullptr);
    doubleClick(band, QPoint(band->width() / 2, band->height() / 2));
    EXPECT_TRUE(dd->isVisible());

    // A double click on a day does, and that day becomes the date.
    dd->Calendario()->setSelectedDate(QDate(2024, 5, 22));
    auto* days = dd->Calendario()->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // visualRect is in viewport coordinates, so the events go to the viewport and not to the
    // table.
    doubleClick(days->viewport(), days->visualRect(days->currentIndex()).center());
    EXPECT_FALSE(dd->isVisible());
    EXPECT_FALSE(p->IsDroppedDown());
    EXPECT_EQ(p->Date(), EncodeDate(2024, 5, 22));

    // Losing activation (a click elsewhere) closes it with the calendar's date.
    p->Button()->click();
    ASSERT_TRUE(dd->isVisible());
    dd->Calendario()->setSelectedDate(QDate(2024, 6, 3));
    // The point lies outside the pop-up, yet the press is sent to the pop-up itself. The day
    // selected just before is taken though it was never double clicked.
    mouse(dd, QEvent::MouseButtonPress, QPoint(-10, -10));
    EXPECT_FALSE(dd->isVisible());
    EXPECT_EQ(p->Date(), EncodeDate(2024, 6, 3));
}

TEST(TDBDatePicker, BlankForms)
{
    // Both year widths count as blank, with or without a time part. A time of zeros under a blank
    // date is blank as well.
    for (const char* blank : {"", "  /  /  ", "  /  /     :  :  ", "  /  /     :  ", "  /  /   00:00:00", "  /  /   00:00",
                              "  /  /    ", "  /  /       :  :  ", "  /  /       :  ", "  /  /     00:00:00",
                              "  /  /     00:00", "__/__/____"})
        EXPECT_TRUE(TDBDatePicker::IsEmptyText(QString::fromLatin1(blank))) << blank;
    // A blank time alone is not a blank form. The last text has four spaces before 00:00, while
    // the blank forms have three (two-digit year and a space) or five (four-digit year and a
    // space).
    for (const char* filled : {"  :  :  ", "  :  ", "10/05/2024", "  /  /    00:00"})
        EXPECT_FALSE(TDBDatePicker::IsEmptyText(QString::fromLatin1(filled))) << filled;
}

TEST(TDBDatePicker, ExitCheckByKind)
{
    // A date with a wholly blank time gets midnight, so 10052024 becomes 10/05/2024 00:00:00. With
    // hours and minutes typed but the seconds missing, it is refused.
    const struct {
        TDisplayKind kind;
        TTimeFormat format;
        const char* typed;
        bool error;
        TDateTime field;  // -1: null
        const char* editText;
        // The default lets the accepted rows leave the words out.
        QString recusa = {};  // the refusal's words, when it is refused
    } cases[] = {
        {dtkDateTime, hhmmss, "10052024", false, EncodeDateTime(2024, 5, 10, 0, 0, 0, 0), "10/05/2024 00:00:00"},
        {dtkDateTime, hhmm, "10052024", false, EncodeDateTime(2024, 5, 10, 0, 0, 0, 0), "10/05/2024 00:00"},
        {dtkDateTime, hhmmss, "10052024143000", false, EncodeDateTime(2024, 5, 10, 14, 30, 0, 0), "10/05/2024 14:30:00"},
        {dtkDateTime, hhmmss, "100520241430", true, -1, "10/05/2024 14:30:  ",
         QStringLiteral("'10/05/2024 14:30:' não é uma data e hora válida")},  // only a wholly blank time is completed
        {dtkDateTime, hhmmss, "1/2/2025 8:30:15", false, EncodeDateTime(2025, 2, 1, 8, 30, 15, 0), "01/02/2025 08:30:15"},
        {dtkDate, hhmmss, "1/2/25", false, EncodeDate(2025, 2, 1), "01/02/2025"},
        {dtkDate, hhmmss, "01/02/2025", false, EncodeDate(2025, 2, 1), "01/02/2025"},
        {dtkDate, hhmmss, "10052024", false, EncodeDate(2024, 5, 10), "10/05/2024"},
        {dtkDate, hhmmss, "", false, -1, "  /  /    "},
        {dtkTime, hhmmss, "093000", false, EncodeTime(9, 30, 0, 0), "09:30:00"},
        {dtkTime, hhmm, "0930", false, EncodeTime(9, 30, 0, 0), "09:30"},
        {dtkTime, hhmmss, "", true, -1, "  :  :  ", QStringLiteral("'::' não é uma hora válida")},  // a blank time is not a blank form
        {dtkDate, hhmmss, "31022024", true, -1, "31/02/2024", QStringLiteral("'31/02/2024' não é uma data válida")},  // Date was already 0: the text stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " kind " + std::to_string(c.kind));
        testsupport::DialogScriptAfterHandler dialogs;
        Registro r;
        Tela tela;
        auto* p = new TDBDatePicker(&tela);
        // The kind and the time format decide the mask, so they are set before anything is typed.
        p->SetKind(c.kind);
        p->SetTimeFormat(c.format);
        p->SetDataSource(&r.src);
        p->SetDataField(QStringLiteral("DATA"));
        tela.mostra();
        p->SetFocus();
        typeInto(p, QString::fromLatin1(c.typed));
        // Typing puts the dataset into editing; Delete over the blank edit
        // changes nothing and leaves it browsing.
        EXPECT_EQ(r.ds.State(), *c.typed ? dsEdit : dsBrowse);
        if (c.error)
            dialogs.expectMessage(c.recusa, mrOk);
        {
            testsupport::DialogScriptAfterHandler::Sending saida;
            tela.sai();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(dialogs.askedWhileSending, c.error ? QList<bool>{false} : QList<bool>{});
        if (c.error) {
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_EQ(dialogs.asked().last().type, mtWarning);
        }
        const TField& f = r.ds.FieldByName("DATA");
        // Dates and times of day are never negative in these rows, which leaves -1 free to stand
        // for null.
        if (c.field < 0)
            EXPECT_TRUE(f.IsNull());
        else
            EXPECT_DOUBLE_EQ(f.AsDateTime(), c.field);
        // A null field is held as date 0, so a refused or blank entry ends the same way in Date.
        EXPECT_EQ(p->Date(), c.field < 0 ? 0 : c.field);
        EXPECT_EQ(p->Edit()->Text(), QString::fromLatin1(c.editText));
    }
}

TEST(TDBDatePicker, HandlerThatClearsRaiseKeepsThePreviousValue)
{
    testsupport::DialogScript dialogs;
    Registro r;
    Tela tela;
    auto* p = new TDBDatePicker(&tela);
    p->SetDataSource(&r.src);
    p->SetDataField(QStringLiteral("DATA"));
    // Gives the picker a previous value to go back to. Without it the date would be 0.
    p->SetDate(EncodeDate(2024, 1, 15));
    // The handler leaves the date argument alone and clears raise, so 31/02/2024 is dropped and
    // the value from before the typing returns.
    p->OnDateConvertError = [](QObject*, const QString&, TDateTime&, bool& raise) { raise = false; };
    tela.mostra();
    p->SetFocus();
    typeInto(p, QStringLiteral("31022024"));
    tela.sai();
    EXPECT_EQ(p->Date(), EncodeDate(2024, 1, 15));
    EXPECT_EQ(p->Edit()->Text(), QStringLiteral("15/01/2024"));
}

TEST(TDBDatePicker, FieldShownByKindWithoutEditing)
{
    const TDateTime moment = EncodeDateTime(2024, 3, 15, 14, 30, 0, 0);
    const struct {
        TDisplayKind kind;
        TTimeFormat format;
        const char* text;
    } cases[] = {
        {dtkDate, hhmmss, "15/03/2024"},
        {dtkDateTime, hhmmss, "15/03/2024 14:30:00"},
        {dtkDateTime, hhmm, "15/03/2024 14:30"},
        {dtkTime, hhmmss, "14:30:00"},
        {dtkTime, hhmm, "14:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::DialogScript dialogs;
        Registro r;
        // Posted before the picker is bound, so the dataset is browsing by then. The state check
        // below shows that displaying the field starts no edit.
        r.ds.Edit();
        r.ds.FieldByName("DATA").SetAsDateTime(moment);
        r.ds.Post();
        TDBDatePicker p;
        p.SetKind(c.kind);
        p.SetTimeFormat(c.format);
        p.SetDataSource(&r.src);
        p.SetDataField(QStringLiteral("DATA"));
        EXPECT_EQ(p.Edit()->Text(), QString::fromLatin1(c.text));
        // The kind limits only the text. Date holds the whole moment even when just the day or
        // just the time is shown, unlike TDatePicker, which drops the fraction.
        EXPECT_DOUBLE_EQ(p.Date(), moment);
        EXPECT_EQ(r.ds.State(), dsBrowse);
        // The picker itself is never shown, so isVisible would be false for any kind; isVisibleTo
        // asks whether the button would appear with it. A time has no calendar to open.
        EXPECT_TRUE(p.Button()->isVisibleTo(&p) == (c.kind != dtkTime));
    }
}

TEST(TDBDatePicker, DayPickedFromTheCalendarKeepsTheTypedTime)
{
    testsupport::DialogScript dialogs;
    Registro r;
    Tela tela;
    auto* p = new TDBDatePicker(&tela);
    p->SetKind(dtkDateTime);
    p->SetDataSource(&r.src);
    p->SetDataField(QStringLiteral("DATA"));
    tela.mostra();
    p->SetFocus();
    // The time exists only as typed text when the calendar opens, as the picker has not been left
    // yet.
    typeInto(p, QStringLiteral("10052024143000"));
    p->Button()->click();
    ASSERT_TRUE(p->Calendario()->isVisible());
    p->Calendario()->Calendario()->setSelectedDate(QDate(2024, 5, 20));
    // Called directly to play the pop-up losing activation, which closes it with the calendar's
    // date.
    p->Calendario()->FormDeactivate();
    // The calendar gives only the day, so 20/05/2024 is joined to the typed 14:30:00. Picker,
    // field and text must all agree on the result.
    EXPECT_DOUBLE_EQ(p->Date(), EncodeDateTime(2024, 5, 20, 14, 30, 0, 0));
    EXPECT_DOUBLE_EQ(r.ds.FieldByName("DATA").AsDateTime(), EncodeDateTime(2024, 5, 20, 14, 30, 0, 0));
    EXPECT_EQ(p->Edit()->Text(), QStringLiteral("20/05/2024 14:30:00"));
    // Focus comes back to the edit, so the user can go on typing.
    EXPECT_TRUE(p->Edit()->hasFocus());
}
