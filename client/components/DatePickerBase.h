#pragma once
// What the two date pickers share: the masked inner edit, the calendar
// button beside it and the calendar pop-up, the kept-only look properties,
// the own Enabled flag, and the routing of the inner edit's events.
//
// The inner edit and the button are parts of the picker, not components of
// the form ("qt_" names). Key-downs of the inner edit are passed to the
// picker, so a screen's ui::setOnKeyDown on the picker sees them after the
// picker's own Enter check; a handler that zeroes the key keeps it from the
// edit, and a key the edit leaves (Esc) goes on to the picker's parents once,
// as from any edit, so Esc in a picker closes its dialog. The exit check is
// the picker's own exit handler (the picker is marked so: screens do not hook
// its exit). A text the checks refuse is told as a pasted one is, in the same
// words and the same warning box, once the key or the focus-out that ran them
// has returned (never by a box whose event loop runs inside the inner edit's
// own event), and not at all when a save named the same wrong date first.
#include "client/components/TDropDown.h"
#include "client/components/TMaskEdit.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/EntryRefusals.h"
#include "platform/data/DateTime.h"
#include "platform/ui/Controls.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QToolButton;

using TOnDateConvertError =
    std::function<void(QObject* Sender, const QString& DateString, TDateTime& Date, bool& RaiseException)>;

namespace components {

class DatePickerBase : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerBase(QWidget* parent);

    // Kept and stored only: the pop-up calendar does not apply them.
    QColor HeaderColor = QColor(0x00, 0x00, 0x80);
    QColor CalendarColor = QColor(0xFF, 0xFF, 0xFF);
    QColor FooterColor = QColor(0xC0, 0xC0, 0xC0);
    QColor TodayColor = QColor(0xFF, 0x00, 0x00);
    QFont DayNameFont, GrayDateFont, NormalDateFont, SelectedDateFont;
    QColor GrayDateColor = QColor(0xC0, 0xC0, 0xC0);
    QColor SelectedDateColor = QColor(0x00, 0x00, 0xFF);
    QString TodayCaption = QStringLiteral("\"Hoje: \"d \" de \" mmmm, yyy");

    bool Enabled() const { return fEnabled_; }
    void SetEnabled(bool on);
    // Focuses the inner edit (a failure is ignored).
    void SetFocus();
    bool IsDroppedDown() const { return fDroppedDown_; }

    TMaskEdit* Edit() const { return fEdit_; }
    QToolButton* Button() const { return fButton_; }
    TDropDown* Calendario() const { return fCalendario_; }

    ui::NotifyHandler OnChange;
    ui::NotifyHandler OnClick;
    TOnDateConvertError OnDateConvertError;

protected:
    // The pop-up's date arrives here when it closes.
    virtual void FechaPopup(QObject* Sender, TDateTime Data) = 0;
    // The exit check (also run by Enter); may throw the conversion error.
    virtual void exitCheck() = 0;
    virtual void Change();
    // The refusal of a typed text that is no date (a date and time, a time:
    // `kind`), naming it in the words a paste of it hears ("'31/02/2025' não
    // é uma data válida").
    [[noreturn]] static void erroDataInvalida(const QString& texto,
                                              data::ConversionFailure kind = data::ConversionFailure::Date);
    // A date before 1900 read from a text: refused as no date the system
    // counts, naming the text.
    static bool noCalendario(TDateTime d) { return YearOf(d) >= data::kFirstYear; }
    [[noreturn]] static void erroForaDoCalendario(const QString& texto);
    // A text pasted into the inner edit, read whole as the picker's kind
    // reads a date ("10/1/2025" is 10/01/2025, "10012025" too): the text the
    // edit then holds, or none when it is no date or one before 1900 (the
    // user is told so; the edit keeps what it held).
    virtual std::optional<QString> leColado(const QString& colado) const;
    // A double click in the inner edit: the picker takes the current moment.
    virtual void editDoubleClick() = 0;
    // The date the pop-up opens on.
    virtual TDateTime currentDateForPopup() const = 0;
    // Shows the calendar button or hides it (a picker of times has none).
    void setButtonVisible(bool on);
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void clearDroppedDown() { fDroppedDown_ = false; }
    // A save stopped on the typed text and named it: the exit check's own
    // refusal of it, not yet told, is dropped.
    void recusaDitaNaGravacao() { ++saidas_; }

private:
    void buttonClicked();
    // Gives a key of the inner edit to the edit itself, after the picker's handlers.
    void passToEdit(QKeyEvent* e);
    // Runs the exit check; its refusal is told later (see above). False when
    // it refused.
    bool verificaSaida();

    TMaskEdit* fEdit_;
    QToolButton* fButton_;
    TDropDown* fCalendario_;
    bool fEnabled_ = true;
    bool fDroppedDown_ = false;
    bool keyReachedPicker_ = false;
    quint64 saidas_ = 0;  // exit checks run and refusals told by a save: a pending refusal is due while unchanged
};

// The calendar picture of the button.
QIcon calendarGlyph();

}  // namespace components
