#pragma once
// The scrambler of the database password kept on the first line of "senhabd.dat".
//
// A scrambled line has 254 character positions followed by a key character. The
// key character's place k (1 to 40) in the key alphabet gives the length of the
// value (0 when it is not in the alphabet). A table of 256 bits marks 40 of the
// positions 1..254; walking them from 254 down to 1 with a counter that starts at
// 40 and falls by one after each marked position, every marked position met while
// the counter stands at k or below carries one character of the value, in order
// from the line's end towards its start. Each carried character is looked up in a
// substitution alphabet of the 94 printable ASCII characters; its place there
// (1..94) gives the plain character: 1..26 "A".."Z", 27..36 "0".."9",
// 37..62 "a".."z", 63..94 the punctuation characters in ASCII order. A character
// missing from the alphabet counts as place 1. Unmarked positions carry filler.
//
// This hides the password from a casual look at the file; it is not encryption.
#include <QString>

// The plain value of a scrambled line. A trailing line break is ignored. A line
// with fewer than 254 characters before its key character raises EConvertError.
QString DecifraTexto(const QString& texto);

// The scrambled line of a value, as DecifraTexto reads it back: for tests and for
// writing "senhabd.dat". The value holds at most 40 printable ASCII characters
// without blanks; anything else raises EConvertError.
namespace utils {
QString cifraTexto(const QString& valor);
}  // namespace utils
