#pragma once
// What a line edit holding a field takes: one line, and at most a number of
// characters as a text field's size counts them (platform/data/Characters.h).
// A line break pasted, dropped or typed becomes a space, so what is stored is
// the one line the edit shows. An emoji typed or pasted at the limit is taken
// whole when it is the last character that fits and left out whole otherwise,
// never cut into half a pair of surrogates, which the edit's own limit in
// UTF-16 units would do.
#include <QString>

class QLineEdit;

namespace ui {

// The text with each line break (CR LF, CR, LF, vertical tab, form feed, next
// line, line and paragraph separators) turned into one space.
QString oneLine(const QString& text);

// Makes the edit hold one line (see oneLine) through a validator of the edit.
// An edit with a validator of its own keeps it.
void keepOneLine(QLineEdit* edit);

// Limits the edit to `count` characters (0: no limit). The edit's own
// maxLength becomes the bound in UTF-16 units (two per character); the
// validator of keepOneLine, put in place when missing, drops what goes beyond
// the count, the last characters typed or pasted first. An edit with a
// validator of its own keeps it and is limited by its maxLength alone, in
// UTF-16 units.
// With `refusePasted`, a text that comes in whole (a paste, a drop) and
// would go beyond the count is refused whole instead, the edit keeping what
// it held, and the user is told so; a key typed at the limit is still left
// out.
void limitCharacters(QLineEdit* edit, int count, bool refusePasted = false);

// The text the edit would hold with `typed` put in at the caret, over the
// selection: what a key is checked on before it lands.
QString textWithKey(const QLineEdit& edit, const QString& typed);

// The limit set by limitCharacters; 0 when none.
int characterLimit(const QLineEdit* edit);

// Keeps what the user puts into the edit in upper case. The limit of
// limitCharacters counts the text as it will be kept: a character that
// grows when upper-cased ("ß" is "SS", "ﬁ" is "FI") is counted grown, so a
// paste that would then pass the limit is refused whole, once, and a key
// typed at the limit is left out whole, never half of it kept. Text set by
// the program is shown as it is.
void keepUpperCase(QLineEdit* edit);

}  // namespace ui
