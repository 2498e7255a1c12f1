#include "client/components/TDatePicker.h"

#include "platform/data/Exceptions.h"
#include "platform/data/Formats.h"

#include <cmath>

namespace {
const QString kMascaraData = QStringLiteral("!99\\/99\\/9999;1");
const QString kDataVazia = QStringLiteral("  /  /    ");
const QString kFormatoData = QStringLiteral("dd/mm/yyyy");
}  // namespace

TDatePicker::TDatePicker(QWidget* parent) : DatePickerBase(parent)
{
    ui::setKind(this, ui::ControlKind::DatePicker);
    Edit()->SetEditMask(kMascaraData);
    SetDate(Now());
}

void TDatePicker::SetDate(TDateTime value)
{
    FDate = std::trunc(value);
    if (FDate != 0)
        Edit()->SetText(FormatDateTime(kFormatoData, FDate));
    else
        Edit()->Clear();
}

QString TDatePicker::Text() const { return FDate == 0 ? QString() : FormatDateTime(kFormatoData, FDate); }

void TDatePicker::SetText(const QString& value)
{
    if (value.isEmpty()) {
        SetDate(0);
    } else {
        TDateTime d = 0;
        if (TryStrToDate(value, d))
            SetDate(d);
    }
    Edit()->SetText(value);
}

void TDatePicker::exitCheck()
{
    const QString t = Edit()->Text();
    if (t.isEmpty() || t == kDataVazia) {
        FDate = 0;  // the edit keeps its text
    } else {
        TDateTime lida = 0;
        const bool lido = TryStrToDate(t, lida);
        if (lido && noCalendario(lida)) {
            // Shown in its layout, also when typed with its separators
            // ("1/2/25" is 01/02/2025).
            SetDate(lida);
        } else {
            TDateTime d = FDate;
            bool raise = false;
            if (OnDateConvertError)
                OnDateConvertError(this, t, d, raise);
            if (raise) {
                SetDate(0);
                if (lido)
                    erroForaDoCalendario(t);
                erroDataInvalida(t);
            }
            const TDateTime tida = FDate;
            SetDate(d);
            // The date put back is told, named as typed, as a paste of the
            // same text is: a slip of typing is never undone unseen, and the
            // Enter that ran the check confirms nothing.
            if (lido)
                erroForaDoCalendario(t);
            if (FDate == tida)
                erroDataInvalida(t);
        }
    }
    Change();
}

void TDatePicker::FechaPopup(QObject*, TDateTime Data)
{
    clearDroppedDown();
    SetDate(Data);
    Edit()->setFocus();
}
