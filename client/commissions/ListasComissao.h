#pragma once
// Reading the commission tables' text columns (see db/schema/10_mcc.sql):
// - check-list columns hold one "1"/"0" per item of the column's list; a column
//   never written (null) or shorter than the list counts as unchecked for the
//   missing items;
// - list columns hold keys joined by ",", the parts of a composite key joined by
//   ".", and some lists hold every key in single quotes.
// These helpers only read: a stored list is never rewritten into another form.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace commissions {

// Whether item `index` (from 0) of a check-list value is checked.
bool isChecked(const QVariant& states, int index);
// The check states of a value over a list of `itemCount` items, "1"/"0" each
// ("00" for a null value of a two-item list).
QString checkStates(const QVariant& states, int itemCount);

// The keys of a list value, single quotes taken off, blanks around trimmed,
// empty items left out.
QStringList listItems(const QString& list);
// The parts of one composite key ("1.2.3" -> {"1", "2", "3"}).
QStringList keyParts(const QString& key);
// Whether `key` is one whole item of the list (quotes ignored): "1" is not an
// item of "10,21".
bool listContains(const QString& list, const QString& key);

}  // namespace commissions
