#pragma once
// What a field refuses whole rather than store another value in its place: a
// text longer than its size (which a write would cut) and a date before 1900
// (which converts, but is no day of the calendar the system counts in). The
// texts are ConversionTexts' kin and live beside them (ConversionTexts.cpp);
// the edits, the grid cells and the reconcile dialog's corrections refuse
// with them.
#include <QString>

namespace data {

// "Texto não aceito: o campo aceita até `size` caracteres."
QString tooLongMessage(int size);

// The first year a date field takes.
constexpr int kFirstYear = 1900;

// "'`value`' não é uma data válida: o ano deve ser de 1900 em diante"
QString dateBefore1900Message(const QString& value);

}  // namespace data
