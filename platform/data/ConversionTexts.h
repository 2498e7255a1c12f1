#pragma once
// The texts a user reads when a typed value does not convert: one table, so
// that a data field, a grid cell and every routine that turns text into a
// number or a date (StrToInt, StrToFloat, StrToDate...) answer alike, in the
// program's language. Callers raise EConvertError with the text (the range
// check of a field raises EDatabaseError, as it always has).
#include <QString>

namespace data {

// What the typed text failed to be.
enum class ConversionFailure {
    Integer,
    Float,
    Date,
    Time,
    DateTime,
    Boolean,     // names the field
    OutOfRange,  // a whole number the field's type cannot hold
};

// The message for `value`, as typed, that failed as `kind`; `fieldName` is
// the field's name where the text names one.
QString conversionMessage(ConversionFailure kind, const QString& value, const QString& fieldName = QString());

}  // namespace data
