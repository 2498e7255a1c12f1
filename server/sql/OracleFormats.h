#pragma once
// Oracle's format masks for dates and numbers, as the compatibility functions
// (TO_CHAR, TO_DATE, TO_NUMBER) use them. Month and day names are Brazilian
// Portuguese; the decimal character is "," and the group character ".".
#include "platform/data/DateTime.h"
#include <QString>
#include <optional>

namespace server::oracle {

// True when the mask formats a number (it holds 0 or 9), false for a date mask.
bool isNumberMask(const QString& mask);

// TO_CHAR(date, mask). Throws EConvertError on an element it does not know.
QString formatDate(TDateTime value, const QString& mask);

// TO_DATE(text, mask); the default mask is "DD/MM/RRRR HH24:MI:SS" with the time
// optional. Throws EConvertError when the text does not match or is no date.
TDateTime parseDate(const QString& text, const QString& mask = QString());

// TO_CHAR(number, mask), with a blank or "-" in front for the sign unless FM is given.
QString formatNumber(double value, const QString& mask);

// TO_CHAR(number) without a mask: integers plainly, decimals with "," and at most
// 15 significant digits.
QString numberToText(double value);

// Appended to the messages of a text that is no number where one is needed.
inline constexpr const char* kInvalidNumber = " (ORA-01722: invalid number)";

// The database's refusal of a text longer than its column (VARCHAR2(n), CHAR(n)).
QString valueTooLarge(const QString& column, qsizetype actual, int maximum);

// Text to number the way implicit conversion and TO_NUMBER read it: "1234,56",
// "1.234,56", "-12" and "12.5" (a single "." with no "," is a decimal point).
std::optional<double> parseNumber(const QString& text);

// ROUND and TRUNC of a number the way the database does them on its decimal:
// the double is read as its 15 significant digits (10.005 is 10.005, not
// 10.00499999...), then cut at `decimals` (negative: left of the point), halves
// away from zero for ROUND. A value a hair below a half (2.4999999999) stays below.
double roundHalfAway(double value, int decimals);
double truncDecimals(double value, int decimals);

// The double nearest to the value's 15 significant digits: what a sum or a
// difference of decimals is in the database (1.07 + 68.6 is 69.67, not
// 69.66999999999999). Fast enough for every value of a result.
double toDecimal(double value);

// TRUNC(date, fmt) and ROUND(date, fmt). Throws EConvertError on an unknown format.
TDateTime truncDate(TDateTime value, const QString& fmt);
TDateTime roundDate(TDateTime value, const QString& fmt);

TDateTime addMonths(TDateTime value, int months);
TDateTime lastDay(TDateTime value);
double monthsBetween(TDateTime a, TDateTime b);

}  // namespace server::oracle
