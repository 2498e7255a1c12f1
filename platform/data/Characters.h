#pragma once
// Lengths in characters, as a text field's size counts them: a character
// outside the basic plane (a pair of UTF-16 surrogates, such as an emoji) is
// one character, as the Windows code page stores it as one '?', and a cut to a
// length never leaves half of it behind. The client's edits and the server's
// column sizes count with the same routine.
#include <QStringView>

namespace data {

// The characters of the text; a lone surrogate counts as one.
qsizetype characterCount(QStringView text);

// The first `count` characters of the text (the whole text when it has no
// more); a pair of surrogates is kept whole or left out whole.
QStringView leftCharacters(QStringView text, qsizetype count);

}  // namespace data
