#include "client/components/TDBDatePicker.h"

#include "platform/data/Exceptions.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/Formats.h"
#include "platform/ui/LaterMessage.h"

#include <QLabel>

namespace {

// Sets a flag for a scope and clears it again, also on an error.
class Lock {
public:
    explicit Lock(bool& flag) : flag_(flag) { flag_ = true; }
    ~Lock() { flag_ = false; }

private:
    bool& flag_;
};

// Blank places of a time completed with zeros.
QString completaHora(QString t)
{
    t.replace(QStringLiteral("  :  "), QStringLiteral("00:00"));
    t.replace(QStringLiteral(":  "), QStringLiteral(":00"));
    return t;
}

}  // namespace

TDBDatePicker::TDBDatePicker(QWidget* parent) : DatePickerBase(parent)
{
    ui::setKind(this, ui::ControlKind::DBDatePicker);
    link_.OnDataChange = [this] { fieldDisplay(); };
    link_.OnUpdateData = [this] { fieldWrite(); };
    FKind = dtkDate;
    FTimeFormat = hhmmss;
    Resize();
    SetDate(Now());
}

QString TDBDatePicker::MaskFor(TDisplayKind kind, TTimeFormat format)
{
    switch (kind) {
    case dtkDate: return QStringLiteral("!99\\/99\\/9999;1;_");
    case dtkDateTime:
        return format == hhmmss ? QStringLiteral("!99\\/99\\/9999\\ !99:99:99;1;_") : QStringLiteral("!99\\/99\\/9999\\ !99:99;1;_");
    case dtkTime: return format == hhmmss ? QStringLiteral("99:99:99;1;_") : QStringLiteral("99:99;1;_");
    }
    return QString();
}

bool TDBDatePicker::IsEmptyText(const QString& text)
{
    static const QStringList kVazios = {
        QStringLiteral("  /  /  "),          QStringLiteral("  /  /     :  :  "), QStringLiteral("  /  /     :  "),
        QStringLiteral("  /  /   00:00:00"), QStringLiteral("  /  /   00:00"),    QStringLiteral("  /  /    "),
        QStringLiteral("  /  /       :  :  "), QStringLiteral("  /  /       :  "), QStringLiteral("  /  /     00:00:00"),
        QStringLiteral("  /  /     00:00"),  QStringLiteral("__/__/____"),
    };
    return text.isEmpty() || kVazios.contains(text);
}

void TDBDatePicker::Resize()
{
    setButtonVisible(FKind != dtkTime);
    Edit()->SetEditMask(MaskFor(FKind, FTimeFormat));
}

void TDBDatePicker::SetKind(TDisplayKind kind)
{
    FKind = kind;
    Resize();
    display();
}

void TDBDatePicker::SetTimeFormat(TTimeFormat format)
{
    FTimeFormat = format;
    Resize();
    display();
}

void TDBDatePicker::SetDate(TDateTime value)
{
    if (value == FDate)
        return;
    FDate = value;
    display();
    fieldWrite();
}

void TDBDatePicker::Clear()
{
    if (!Field())
        return;
    link_.WriteField([](TField& f) { f.Clear(); });
}

data::ConversionFailure TDBDatePicker::tipoDeFalha() const
{
    switch (FKind) {
    case dtkDate: break;
    case dtkDateTime: return data::ConversionFailure::DateTime;
    case dtkTime: return data::ConversionFailure::Time;
    }
    return data::ConversionFailure::Date;
}

QString TDBDatePicker::textoDaData(TDateTime valor) const
{
    switch (FKind) {
    case dtkDate: break;
    case dtkDateTime:
        return FormatDateTime(FTimeFormat == hhmmss ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : QStringLiteral("dd/mm/yyyy hh:nn"), valor);
    case dtkTime: return FormatDateTime(FTimeFormat == hhmmss ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"), valor);
    }
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), valor);
}

void TDBDatePicker::display()
{
    if (FDate == 0) {
        Edit()->Clear();
        return;
    }
    QString t;
    switch (FKind) {
    case dtkDate: t = FormatDateTime(QStringLiteral("dd/mm/yyyy"), FDate); break;
    case dtkDateTime:
        t = FormatDateTime(FTimeFormat == hhmmss ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : QStringLiteral("dd/mm/yyyy hh:nn"), FDate);
        break;
    case dtkTime:
        t = TimeToStr(FDate);
        if (FTimeFormat == hhmm)
            t = t.left(5);
        break;
    }
    if (t != Edit()->Text())
        Edit()->SetText(t);
    const QString completo = completaHora(Edit()->Text());
    if (completo != Edit()->Text())
        Edit()->SetText(completo);
}

void TDBDatePicker::fieldDisplay()
{
    if (FDatasetLocked)
        return;
    Lock textLock(FTextLocked);
    TField* f = Field();
    if (!f) {
        // No record to show (the data source off, the dataset closed).
        FDate = 0;
        Edit()->Clear();
    } else if (link_.CanModify() && Edit()->Text() != f->AsString()) {
        FDate = f->IsNull() ? 0 : f->AsDateTime();
        if (FDate != 0) {
            QString t;
            switch (FKind) {
            case dtkDate: t = DateToStr(FDate); break;
            case dtkDateTime:
                t = DateTimeToStr(FDate);
                if (FTimeFormat == hhmm)
                    t = t.left(16);
                break;
            case dtkTime:
                t = TimeToStr(FDate);
                if (FTimeFormat == hhmm)
                    t = t.left(5);
                break;
            }
            Edit()->SetText(t);
        } else {
            Edit()->Clear();
        }
    }
    Edit()->SetModified(false);
}

QString TDBDatePicker::NomeNaTela() const
{
    // The label the form put beside the picker, else the field's own.
    if (QWidget* pai = parentWidget())
        for (const QLabel* rotulo : pai->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (rotulo->buddy() == this)
                return rotulo->text().remove(QLatin1Char('&'));
    return Field() ? Field()->DisplayLabel() : DataField();
}

bool TDBDatePicker::textoValido(const QString& texto) const
{
    TDateTime lido = 0;
    return leTexto(texto, lido) && (FKind == dtkTime || noCalendario(lido));
}

bool TDBDatePicker::leTexto(const QString& texto, TDateTime& lido) const
{
    switch (FKind) {
    case dtkDate: return TryStrToDate(texto, lido);
    case dtkDateTime: return TryStrToDateTime(texto, lido);
    case dtkTime: return TryStrToTime(texto, lido);
    }
    return false;
}

std::optional<QString> TDBDatePicker::leColado(const QString& colado) const
{
    if (FKind == dtkDate)
        return DatePickerBase::leColado(colado);
    // A date and time, or a time, pasted whole: laid into the places as
    // the picker shows it.
    const QString t = colado.trimmed();
    TDateTime valor = 0;
    const bool lido = leTexto(t, valor);
    if (lido && (FKind == dtkTime || noCalendario(valor)))
        return FormatDateTime(FKind == dtkTime ? QStringLiteral("hh:nn:ss") : QStringLiteral("dd/mm/yyyy hh:nn:ss"), valor);
    const bool antesDe1900 = lido && FKind != dtkTime;
    ui::messageWhenReturned(antesDe1900 ? data::dateBefore1900Message(t) : data::conversionMessage(tipoDeFalha(), t),
                            mtWarning);
    return std::nullopt;
}

void TDBDatePicker::fieldWrite()
{
    TField* f = Field();
    if (!f)
        return;
    const QString t = Edit()->Text();
    // A date that does not exist is not written: the save stops on it, naming
    // the field, and the text stays as typed.
    if (!IsEmptyText(t) && !textoValido(completaHora(t))) {
        recusaDitaNaGravacao();
        throw EConvertError(QStringLiteral("%1. [%2]").arg(data::conversionMessage(tipoDeFalha(), t.trimmed()), NomeNaTela()));
    }
    if (!DataSource()->Editing())
        DataSource()->Edit();
    if (!IsEmptyText(t)) {
        const QString completo = completaHora(t);
        if (completo != t)
            Edit()->SetText(completo);
        link_.WriteField([&](TField& field) { field.SetAsString(completo); });
    } else {
        link_.WriteField([](TField& field) { field.Clear(); });
    }
    Edit()->SetModified(true);
}

void TDBDatePicker::exitCheck()
{
    QString t = Edit()->Text();
    if (IsEmptyText(t)) {
        FDate = 0;
        link_.UpdateRecord();
        return;
    }
    if (FKind == dtkDateTime && t.mid(10, 6) == QLatin1String("   :  ")) {
        t = completaHora(t);
        Edit()->SetText(t);
    }
    TDateTime converted = 0;
    const bool ok = leTexto(t, converted);
    // A day before 1900 is no date of the system's calendar: the text stays
    // as typed and the field as it was, and the user is told.
    if (ok && FKind != dtkTime && !noCalendario(converted))
        erroForaDoCalendario(t);
    if (ok) {
        FDate = converted;
        // A date typed with its separators ("1/2/25") is shown in the
        // picker's layout before it goes to the field.
        if (Edit()->Modified()) {
            const QString mostrado = textoDaData(converted);
            if (mostrado != t) {
                Edit()->SetText(mostrado);
                Edit()->SetModified(true);
            }
        }
        // Only a text the user changed goes to the field: leaving a date as
        // it was shown leaves the record as it is.
        link_.UpdateRecord();
        return;
    }
    TDateTime d = FDate;
    bool raise = true;
    if (OnDateConvertError)
        OnDateConvertError(this, t, d, raise);
    if (raise) {
        // The text stays as typed and the field as it was: a save names the
        // field's wrong date again instead of finding it empty.
        erroDataInvalida(t, tipoDeFalha());
    }
    FDate = d;
    display();
}

void TDBDatePicker::FechaPopup(QObject*, TDateTime Data)
{
    TDateTime typed = 0;
    if (!TryStrToDateTime(Edit()->Text(), typed))
        typed = 0;
    SetDate(DateOf(Data) + TimeOf(typed));
    clearDroppedDown();
    Edit()->setFocus();
}

void TDBDatePicker::Change()
{
    DatePickerBase::Change();
    if (FTextLocked)
        return;
    Lock datasetLock(FDatasetLocked);
    link_.Edit();
    link_.Modified();
}
