#pragma once
// Text searches and edits of the SQL translator. The translator works on the
// statement as text, so these are what it is made of: searches that ignore
// letter case and keep the positions of the text as it stands, replacement of the
// first or of every occurrence, parenthesis matching, words split at blanks.
// "Blank" means a blank or a control character (code 32 or below), as trimming
// takes them.
#include <QString>
#include <QStringView>

#include <array>

namespace utils::traducao {

constexpr Qt::CaseSensitivity kIgnoraCaixa = Qt::CaseInsensitive;
constexpr Qt::CaseSensitivity kExata = Qt::CaseSensitive;

// The aggregate functions whose sub-selects SQL Server cannot take, in the
// order the rewrite looks for them.
inline const std::array<QString, 5> kAgregados = {QStringLiteral("MAX"), QStringLiteral("SUM"),
                                                  QStringLiteral("AVG"), QStringLiteral("MIN"),
                                                  QStringLiteral("COUNT")};

// A runaway guard for the loops that repeat until nothing changes: no real
// statement needs anywhere near this many rounds.
constexpr int kMaxRodadas = 100000;

inline bool ehBranco(QChar c) { return c.unicode() <= 32; }

QString trim(const QString& s);
QString trimRight(const QString& s);
// The first position from `de` that is not a blank (the size when none is left).
qsizetype pulaBrancos(const QString& s, qsizetype de);

// Upper case of one character, ASCII without a table look-up.
char16_t maiuscula(char16_t c);
// The text with every character upper-cased, same length and positions.
QString maiusculas(const QString& s);

// First occurrence of `sub` from `de`, exact case; -1 when none.
qsizetype posExata(QStringView s, QStringView sub, qsizetype de = 0);
// First occurrence of `sub` from `de`, letter case ignored unless `cs` says exact.
qsizetype pos(const QString& s, QStringView sub, qsizetype de = 0, Qt::CaseSensitivity cs = kIgnoraCaixa);
// Last occurrence of `sub`, letter case ignored.
qsizetype ultimaPos(const QString& s, QStringView sub);
bool contem(const QString& s, QStringView sub, Qt::CaseSensitivity cs = kIgnoraCaixa);

// Replaces the first occurrence; true when there was one.
bool trocaPrimeiro(QString& s, const QString& velho, const QString& novo, Qt::CaseSensitivity cs = kIgnoraCaixa);
// Replaces every occurrence, left to right, without overlap.
void trocaTodos(QString& s, const QString& velho, const QString& novo, Qt::CaseSensitivity cs = kIgnoraCaixa);

// Position just after the ")" that balances the first "(" at or after `de`;
// -1 when there is no "(" or it is never closed.
qsizetype fimParenteses(const QString& s, qsizetype de);
// The text up to and including the ")" that balances its first "(", or the whole
// text when that parenthesis is never closed.
QString ateFechaParenteses(const QString& s);

// Occurrences of `c` in [de, ate) (ate < 0: to the end).
qsizetype conta(const QString& s, QChar c, qsizetype de = 0, qsizetype ate = -1);
// The text up to its first blank (ASCII space only), or all of it.
QString primeiraPalavra(const QString& s);

}  // namespace utils::traducao
