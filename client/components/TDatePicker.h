#pragma once
// TDatePicker: the date edit of filters and parameters. It holds one date
// (whole days; 0 is no date) and shows it as "dd/mm/yyyy" in a masked edit
// ("!99\/99\/9999;1"), with a calendar button that opens the pop-up below it.
//
// Date is the held date; it is not read again from the text until the exit
// check (on leaving, or at Enter) converts what was typed. An unreadable text
// goes back to the previous date, and the user is told so in the words a
// paste of it hears (the Enter that ran the check goes no further), unless
// OnDateConvertError gives another date or asks for the error (the date then
// 0); the check fires OnChange even when nothing changed.
#include "client/components/DatePickerBase.h"

class TZeltTabelaORM;

class TDatePicker : public components::DatePickerBase, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDatePicker(QWidget* parent = nullptr);

    TDateTime Date() const { return FDate; }
    // Keeps whole days (the time is cut, not rounded); 0 empties the edit.
    void SetDate(TDateTime value);
    void Clear() { SetDate(0); }
    // "dd/mm/yyyy", or empty for no date.
    QString Text() const;
    // An empty value clears the date; a readable date becomes Date; the edit
    // shows the value in every case.
    void SetText(const QString& value);
    // The inner edit's text as it stands (blank places as spaces).
    QString EditText() const { return Edit()->Text(); }
    void SetEditText(const QString& value) { Edit()->SetText(value); }

    // Kept and stored only.
    bool Checked = false;
    bool AllowNoDate = false;

    TZeltTabelaORM* TabelaORM = nullptr;
    QString NomeCampo;

    // The pop-up's closing: the date picked becomes Date.
    void FechaPopup(QObject* Sender, TDateTime Data) override;

    // ValueAccess: the date (0 for none), as the saved screen defaults keep it.
    QVariant value() const override { return FDate; }
    void setValue(const QVariant& v) override { SetDate(v.toDouble()); }
    void clearValue() override { Clear(); }
    bool holdsValue() const override { return FDate > 0; }

    // The exit check as it runs on leaving the picker (public for the screens
    // that check a period before they run).
    void exitCheck() override;

protected:
    void editDoubleClick() override { SetDate(Now()); }
    TDateTime currentDateForPopup() const override { return FDate; }

private:
    TDateTime FDate = 0;
};
