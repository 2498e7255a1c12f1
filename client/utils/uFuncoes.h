#pragma once
// Small text and number routines used throughout the client: field extraction,
// padding and fixed-width fields, display masks, CPF/CNPJ, locale-proof number
// conversion, rounding to cents, accent handling and the password-strength score.
// Texts count positions from 1; none of these routines keeps state.
#include <QString>

// The n-th field (from 1) of the text cut at the separator; empty when the text
// has fewer fields (or n is below 1).
QString ExtraiCampo(const QString& texto, int campo, QChar separador);

// The text trimmed, one leading and one trailing "," dropped, trimmed again.
QString LimpaVirgulas(const QString& texto);

// Occurrences of the part, overlapping ones included ("aaa" holds "aa" twice).
// An empty part occurs 0 times.
int ContaOcorrencias(const QString& texto, const QString& parte);

// Replaces in place every occurrence of `antigo` (left to right, no overlap,
// case-sensitive) with `novo`. An empty `antigo` leaves the text untouched.
void SubstituiTexto(const QString& antigo, const QString& novo, QString& texto);

// Fits the text to the width: cut when as long or longer; otherwise mode "A"
// pads blanks behind, mode "N" zeros in front; any other mode gives "".
QString AjustaTamanho(const QString& texto, const QString& modo, int tamanho);

// A text value as a field of a line of a Windows-1252 file carries it: each
// line break (CR, LF and the other line ends of Unicode) and each occurrence
// of the separator become one blank, and each character the code page lacks
// one '?', so the result has as many characters as the bytes written for it.
// A quote stays a plain character. An empty separator replaces nothing.
QString TextoCampoArquivo(const QString& texto, const QString& separador);

// Cuts the text to the width, then pads it to the width with the fill character
// (a blank when it is the null character), in front when `esquerda` is set.
QString PreencheTexto(const QString& texto, int tamanho, bool esquerda, QChar caracter);

// Writes the value into a display mask ("#" places from the left, "9" places
// from the right, "0" places from the right with the sign of a negative whole
// number in front). A mask with none of these comes back unchanged.
QString AplicaMascara(const QString& valor, const QString& mascara);

// Writes the value into the "#" places of the mask from the right; extra
// characters at the value's left are dropped, "#" places left over become blanks.
QString AplicaMascaraDireita(const QString& valor, const QString& mascara);

// The CPF digits zero-filled to 11 and written as "###.###.###-##".
QString FormataCPF(const QString& cpf);

// True when the CNPJ's two check digits are right. The digits only: a text longer
// than 14 characters, or holding anything but digits, is not a valid CNPJ.
bool ValidaCNPJ(const QString& cnpj);

// The number in the text whatever thousands character it carries; "" gives 0.
// A text that is not a number raises EConvertError.
double StrParaFloat(const QString& texto);

// True only for the exact text "True".
bool StrParaBoolean(const QString& texto);

// The value rounded to a multiple of 10^expoente: Round(x / p + a) * p in
// extended precision, halves to even, where the addend a is p * 0.0001 or, if
// more, the value's last place in units of p (|x / p| times the double's
// precision). Exponent -2 rounds to cents, exact halves going up (negative
// ones towards zero) at every size up to 10^12 and beyond. Raises EMathError
// when the value is not finite or does not fit the 64-bit whole number the
// rounding goes through.
double Arredonda(int expoente, double valor);

// The value cut to the given number of decimals after rounding at the decimal
// that follows the last one kept: 2.3456 gives 2.34, 2.3499 gives 2.35 (the
// rounding at the third decimal carries), 0.49995 gives 0.50, 0.4994 gives 0.49.
// A negative value gives the negative of its magnitude's result (-2.3499 gives
// -2.35). The result is the double nearest the decimal.
double TruncaDecimais(int decimais, double valor);

// Accents of Portuguese letters removed; letters, digits and . : ; - \ / [ ] ( ) * , _ @
// kept; every other character blanked.
QString RetiraAcentos(const QString& texto);

// Upper case, accented Latin-1 letters included (a-z and U+00E0..U+00FC, except
// the division sign U+00F7, which is not a letter and stays).
QString MaiusculaComAcento(const QString& texto);

// Password strength: 0 weak, 1 medium, 2 strong.
int AvaliaForcaSenha(const QString& senha);

bool TemCaracterEspecial(const QString& texto);
bool TemNumero(const QString& texto);
bool TemMaiuscula(const QString& texto);
bool TemMinuscula(const QString& texto);

// True when the brand code is exactly "LEAP"; with the flag also when "FIAT".
bool VerificaMarcaLeap(const QString& marca, bool incluiFiat);
