#pragma once
// The client's own date helpers: month and year steps that keep a month's end,
// four-digit years, weekday names and the monthly average.
#include "platform/data/DateTime.h"

#include <QString>

// Day 1 of the date's month, without time of day.
TDateTime PrimeiroDiaMes(TDateTime data);

// The date moved by months (or years), keeping the time of day. The day is
// clamped to the target month's length; going back, a month's end stays a
// month's end (day 30 or 31 of a month other than February, day 28 or 29 of
// February, count as the end).
TDateTime AdicionaMeses(int meses, TDateTime data);
TDateTime AdicionaAnos(int anos, TDateTime data);

// The year with four digits: below 100, 50..99 are 1900s and 0..49 are 2000s.
int AnoQuatroDigitos(TDateTime data);

bool AnoBissexto(int ano);
int DiasNoMes(int mes, int ano);

// The weekday's name: language 1 Portuguese, 2 Spanish; any other language, or a
// date before 30/12/1899, gives "".
QString DiaSemanaExtenso(int idioma, TDateTime data);

// The quantity per 30-day month between the dates (at least one month; a first
// date of 0 or less counts no days), rounded to the nearest whole number with
// halves to even. A quantity of 0 or less gives 0.
qint64 MediaMensal(double quantidade, TDateTime data1, TDateTime data2);

namespace utils {
// A date typed in the session's date format; EConvertError naming the text when
// it is not one (the list and filter builders take dates as text).
TDateTime LeData(const QString& texto);
}  // namespace utils
