#pragma once
// TDBDatePicker: the data-aware date picker, bound to a field through a data
// source. It edits a date, a date and time or a time alone (Kind), with or
// without seconds (TimeFormat); a picker of times has no calendar button.
//
// Date is the held value (not re-read from the field). The exit check (on
// leaving, or at Enter) takes any of the blank forms as no date, completes a
// date typed with a blank time to midnight, converts by kind and writes the
// field; an unreadable text raises the conversion error unless
// OnDateConvertError clears RaiseException. Only a change of the text puts
// the dataset into editing (a key or a click that changes nothing does not),
// and the exit check writes the field only when the text was changed; two
// locks keep the field's display from sending the dataset into editing and
// the editing from overwriting what is being typed.
#include "client/components/DatePickerBase.h"
#include "platform/ui/DBControls.h"

enum TDisplayKind { dtkDate, dtkDateTime, dtkTime };
enum TTimeFormat { hhmmss, hhmm };

class TDBDatePicker : public components::DatePickerBase, public TDBBinding, public ui::ValueAccess {
    Q_OBJECT
public:
    explicit TDBDatePicker(QWidget* parent = nullptr);

    TDateTime Date() const { return FDate; }
    // A new value is kept as it is (time included), shown and written to the field.
    void SetDate(TDateTime value);
    // Clears the linked field (nothing without one).
    void Clear();

    TDisplayKind Kind() const { return FKind; }
    void SetKind(TDisplayKind kind);
    TTimeFormat TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TTimeFormat format);

    bool TabStop() const { return Edit()->focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on) { Edit()->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

    // The edit mask of a kind and time format.
    static QString MaskFor(TDisplayKind kind, TTimeFormat format);
    // The texts the exit check and the field write take as no date.
    static bool IsEmptyText(const QString& text);

    // The pop-up's closing: the day picked with the time typed in the edit.
    void FechaPopup(QObject* Sender, TDateTime Data) override;
    void exitCheck() override;

    // ValueAccess: the held value; a data-aware picker is not cleared by the
    // screens' clearing.
    QVariant value() const override { return FDate; }
    void setValue(const QVariant& v) override { SetDate(v.toDouble()); }
    void clearValue() override {}
    bool holdsValue() const override { return FDate > 0; }

protected:
    void Change() override;
    std::optional<QString> leColado(const QString& colado) const override;
    void editDoubleClick() override { SetDate(Now()); }
    TDateTime currentDateForPopup() const override { return FDate; }

private:
    void Resize();
    void display();
    void fieldDisplay();
    void fieldWrite();
    // The picker's name on the screen: its label's text, else the field's.
    QString NomeNaTela() const;
    bool textoValido(const QString& texto) const;
    // The text read as the picker's kind reads it (a date before 1900 too).
    bool leTexto(const QString& texto, TDateTime& lido) const;
    // What a text that does not read is not: a date, a date and time, a time.
    data::ConversionFailure tipoDeFalha() const;
    // A value in the picker's layout for its kind.
    QString textoDaData(TDateTime valor) const;

    TDisplayKind FKind = dtkDate;
    TTimeFormat FTimeFormat = hhmmss;
    bool FTextLocked = false;
    bool FDatasetLocked = false;
    TDateTime FDate = 0;
};
