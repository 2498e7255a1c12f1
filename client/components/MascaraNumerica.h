#pragma once
// The numeric display masks of the numeric edits: the platform's float format
// patterns ("###,###,##0.00": '0' a digit always shown, '#' a digit shown when
// significant, '.' the decimal point, ',' anywhere turns on grouping).
#include "client/components/DecimalExato.h"

#include <QString>

class QFocusEvent;

namespace components {

// ",0.##" and "0" stand for "############0"; other masks are used as they are.
QString normalizedMask(const QString& mask);

// How many digits the mask takes before and after its decimal point. The mask
// splits at its first '.' (or, without one, its first ':') when that is not
// the first character; the fraction is at most the ten characters after it.
// Grouping commas do not count: "###,###,##0.00" takes 9 and 2.
struct MaskCapacity {
    int integerDigits = 0;
    int fractionDigits = 0;
};
MaskCapacity maskCapacity(const QString& mask);

// The largest number the mask shows, as text: commas dropped, the point
// written as ',' and every digit as '9' ("###,###,##0.00" gives "999999999,99").
QString capacityText(const QString& mask);

// A text that, blanks around it and every ',' and '.' taken out, is not empty
// and holds only '-' and digits.
bool isNumericText(const QString& text);

// Whether a typed or pasted text fits the mask once the blanks, tabs and line
// breaks around it are dropped (a number copied from a spreadsheet cell ends
// in a line break): only digits, a "-" in front and, when the mask has a
// decimal point, one ","; at most the mask's digits before and after the ",".
// A mask without decimals (a code, a year, an order) takes no "-". An empty
// text fits.
bool fitsMask(const QString& text, const QString& mask);

// The refusal of a text that does not fit the mask, naming what does not fit
// in the text without what surrounds it: the first character that is no
// digit (a line break or a tab named as such, never as the blank an edit may
// show for it), a "-" after the start, a second "," (or any "," under a mask
// without decimals), a "-" under a mask without decimals, else the size, with
// the largest number the mask shows ("999.999.999,99").
QString refusalText(const QString& text, const QString& mask);

// A number pasted as it is written for reading ("1.234.567,89"): when every
// "." of the text stands between groups of digits as the grouping does (one
// to three digits, not led by a 0, before the first, exactly three after
// each, all before the decimal comma), the text without them; otherwise the text as it came,
// so that a "." meant as a decimal point ("12.5", "-.5") is refused by name
// rather than read as another number.
QString withoutGrouping(const QString& text);

// The refusal of a character typed into a number: the text it would leave
// ("Valor não aceito: 12 . ") and the character named, a blank as a blank.
QString characterRefusal(const QString& text, QChar c);

// The refusal of `text` under the mask (refusalText), or empty when it fits:
// the check of a numeric cell of a grid.
QString refusalOf(const QString& text, const QString& mask);

// A text typed so far that holds no digit yet ("-", ",", "-,"): no number.
bool semNumero(const QString& text);

// A whole number of up to nine digits (a code, a width): what an integer
// cell of an editable grid, or a code box, takes as typed.
inline const QString kMascaraInteiro = QStringLiteral("########0");

// How many characters after the decimal separator the typing checks count.
constexpr int kMaxFractionCounted = 20;

// Focus that comes and goes with the window (another window activated, a
// context menu) is not entering or leaving a control.
bool movesBetweenControls(const QFocusEvent* e);

// The text without any '.'.
inline QString withoutDots(QString s) { return s.remove(QLatin1Char('.')); }

}  // namespace components

namespace components {

// What the numeric edits do with a calculator's result under a mask: the
// result is taken as the mask shows it, rounded to the mask's decimals as the
// field rounds (calculatorText: 100 / 3 is "33,33" under "##0.00"); a result
// the mask cannot hold even so (more digits than it takes, a sign where a
// count takes none) is refused as typing refuses that text (refusalText);
// with no capacity (an empty mask) it is dropped.
enum class CalculatorFit { Taken, Refused, Dropped };
CalculatorFit calculatorFit(const QString& mask, const DecimalExato& result);
// The calculator's result as the edit is given it: rounded to the mask's
// decimals (halves away from zero, as the mask's formatting rounds), in the
// platform's general number text ("1234,5", never an exponent), every digit
// exact (9999999999 × 9999999999 is 99999999980000000001).
QString calculatorText(const DecimalExato& result, const QString& mask);

// Counts consecutive Ctrl key-downs (auto-repeat included); any other key
// starts the count again. press() is true at the second one, which also
// starts the count again.
class CtrlCounter {
public:
    bool press(int key);
    // A key the control was offered, whether or not it reaches the control
    // (a screen may act on it and swallow it): any key but Ctrl starts the
    // count again.
    void seen(int key);
    // Anything else between two presses (a click of the mouse) starts the
    // count again too.
    void reset() { count_ = 0; }
    int count() const { return count_; }

private:
    int count_ = 0;
};

}  // namespace components
