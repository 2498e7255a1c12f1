#pragma once
// A line edit limited to a number of characters as a text field's size counts
// them (platform/data/Characters.h): an emoji typed or pasted at the limit is
// taken whole when it is the last character that fits and left out whole
// otherwise, never cut into half a pair of surrogates, which the edit's own
// limit in UTF-16 units would do.
class QLineEdit;

namespace ui {

// Limits the edit to `count` characters (0: no limit). The edit's own
// maxLength becomes the bound in UTF-16 units (two per character); a validator
// of the edit drops what goes beyond the count, the last characters typed or
// pasted first. An edit with a validator of its own keeps it and is limited
// by its maxLength alone, in UTF-16 units.
void limitCharacters(QLineEdit* edit, int count);

// The limit set by limitCharacters; 0 when none.
int characterLimit(const QLineEdit* edit);

}  // namespace ui
