/*
 * Searches, trims and replaces text for the rewrite phases, with positions counted in UTF-16 units
 * and -1 for "not found". Searches go through two routines: an exact one anchored on a rare
 * character, and a case-insensitive one that folds unit by unit; the containment test and both
 * replacements build on them. Folding keeps the length, so a position found in an upper-cased copy
 * is valid in the original as well. The parenthesis helpers return the position just after the
 * closing one, ready to use as a slice end.
 */
#include "client/utils/TraducaoSQLTexto.h"

namespace utils::traducao {

namespace {

// How common a character is in SQL text, roughly (0 the rarest): a search
// anchors on the rarest character of what it looks for.
int frequencia(QChar c)
{
    // The ranking only affects speed: a poor anchor gives more candidates to compare, never
    // another result. Lower-case letters all fall through to 6.
    const char16_t u = c.unicode();
    if (u == u'=' || u == u'<' || u == u'>' || u == u'\'' || u == u'|') return 0;
    if (u >= u'0' && u <= u'9') return 1;
    if (u == u'(' || u == u')') return 2;
    if (u == u'Q' || u == u'Z' || u == u'X' || u == u'Y' || u == u'K' || u == u'J' || u == u'W' ||
        u == u'V' || u == u'B' || u == u'G' || u == u'H')
        return 3;
    if (u == u'F') return 4;
    if (u == u'.' || u == u'_' || u == u',') return 7;
    if (u == u' ') return 9;
    return 6;
}

}  // namespace

QString trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && ehBranco(s[b])) ++b;
    while (e > b && ehBranco(s[e - 1])) --e;
    // For a text of blanks only, b reaches e and the result is empty.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

// Keeps leading blanks: condicoesJuncao relies on this after an unwrapped condition, where the
// blank separates ON from what follows.
QString trimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && ehBranco(s[e - 1])) --e;
    return s.left(e);
}

qsizetype pulaBrancos(const QString& s, qsizetype de)
{
    while (de < s.size() && ehBranco(s[de])) ++de;
    return de;
}

char16_t maiuscula(char16_t c)
{
    if (c < 128) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// Maps one unit to one unit, unlike QString::toUpper, which can lengthen the text ("ß" to "SS").
// TextoComMaiusculas needs both copies to share positions.
QString maiusculas(const QString& s)
{
    QString u(s.size(), Qt::Uninitialized);
    const char16_t* de = reinterpret_cast<const char16_t*>(s.constData());
    char16_t* para = reinterpret_cast<char16_t*>(u.data());
    for (qsizetype i = 0; i < s.size(); ++i) para[i] = maiuscula(de[i]);
    return u;
}

// Qt's vectorised character search finds the rarest character of `sub`, and
// only there is the rest compared: much faster than a general substring search
// on the long statements of the calculators.
qsizetype posExata(QStringView s, QStringView sub, qsizetype de)
{
    const qsizetype n = s.size(), m = sub.size();
    if (de < 0) de = 0;
    if (m == 0) return de <= n ? de : -1;
    qsizetype rara = 0;
    for (qsizetype j = 1; j < m && frequencia(sub[rara]) > 0; ++j)
        if (frequencia(sub[j]) < frequencia(sub[rara])) rara = j;
    const QChar ancora = sub[rara];
    // i is the anchor's position, so a match starts at i - rara. Looking for " ON " in "A ON B",
    // the anchor is the O (rara 1), found at 2, and the answer is 1.
    for (qsizetype i = de + rara; i + (m - rara) <= n;) {
        i = s.indexOf(ancora, i);
        if (i < 0 || i - rara + m > n) return -1;
        if (s.mid(i - rara, m) == sub) return i - rara;
        ++i;
    }
    return -1;
}

// Qt's own case-insensitive search folds every character of the text for every
// candidate; this one upper-cases the searched text once and compares the
// first letter before the rest.
qsizetype pos(const QString& s, QStringView sub, qsizetype de, Qt::CaseSensitivity cs)
{
    if (cs == kExata) return posExata(s, sub, de);
    const qsizetype n = s.size(), m = sub.size();
    if (de < 0) de = 0;
    if (m == 0) return de <= n ? de : -1;
    constexpr qsizetype kCurta = 64;
    char16_t curta[kCurta];
    // Declared out here because agulha may point into its buffer until the search ends.
    QString longa;
    const char16_t* agulha = curta;
    if (m <= kCurta) {
        for (qsizetype j = 0; j < m; ++j) curta[j] = maiuscula(sub[j].unicode());
    } else {
        longa.resize(m);
        for (qsizetype j = 0; j < m; ++j) longa[j] = QChar(maiuscula(sub[j].unicode()));
        agulha = reinterpret_cast<const char16_t*>(longa.constData());
    }
    const char16_t* t = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t primeira = agulha[0];
    for (qsizetype i = de; i + m <= n; ++i) {
        if (maiuscula(t[i]) != primeira) continue;
        qsizetype j = 1;
        while (j < m && maiuscula(t[i + j]) == agulha[j]) ++j;
        if (j == m) return i;
    }
    return -1;
}

qsizetype ultimaPos(const QString& s, QStringView sub)
{
    const qsizetype m = sub.size();
    if (m == 0) return s.size();
    const char16_t primeira = maiuscula(sub[0].unicode());
    // When sub is longer than s, i starts negative and the answer is -1.
    for (qsizetype i = s.size() - m; i >= 0; --i) {
        if (maiuscula(s[i].unicode()) != primeira) continue;
        qsizetype j = 1;
        while (j < m && maiuscula(s[i + j].unicode()) == maiuscula(sub[j].unicode())) ++j;
        if (j == m) return i;
    }
    return -1;
}

bool contem(const QString& s, QStringView sub, Qt::CaseSensitivity cs)
{
    return pos(s, sub, 0, cs) >= 0;
}

bool trocaPrimeiro(QString& s, const QString& velho, const QString& novo, Qt::CaseSensitivity cs)
{
    if (velho.isEmpty()) return false;
    const qsizetype p = pos(s, velho, 0, cs);
    if (p < 0) return false;
    s.replace(p, velho.size(), novo);
    return true;
}

void trocaTodos(QString& s, const QString& velho, const QString& novo, Qt::CaseSensitivity cs)
{
    if (velho.isEmpty()) return;
    qsizetype p = pos(s, velho, 0, cs);
    if (p < 0) return;
    QString r;
    r.reserve(s.size());
    qsizetype de = 0;
    while (p >= 0) {
        r += QStringView(s).mid(de, p - de);
        r += novo;
        // Resumes after the match in the unmodified s, so inserted text is never searched, even if
        // novo contains velho. Overlapping matches count once: "aa" to "b" turns "aaa" into "ba".
        de = p + velho.size();
        p = pos(s, velho, de, cs);
    }
    r += QStringView(s).mid(de);
    s = r;
}

// Skips anything before the first "(", so a call's name may precede it: "f(a(b))c" from 0 gives 7.
// Without a "(" or its matching ")" the answer is -1.
qsizetype fimParenteses(const QString& s, qsizetype de)
{
    const qsizetype abre = s.indexOf(u'(', de);
    if (abre < 0) return -1;
    int nivel = 0;
    for (qsizetype i = abre; i < s.size(); ++i) {
        if (s[i] == u'(') ++nivel;
        else if (s[i] == u')' && --nivel == 0) return i + 1;
    }
    return -1;
}

QString ateFechaParenteses(const QString& s)
{
    const qsizetype f = fimParenteses(s, 0);
    // An unclosed parenthesis yields the whole text, so escreveUltimoOperando then casts
    // everything left.
    return f < 0 ? s : s.left(f);
}

qsizetype conta(const QString& s, QChar c, qsizetype de, qsizetype ate)
{
    // A negative or too large end means the end of the text; `ate` itself is excluded.
    if (ate < 0 || ate > s.size()) ate = s.size();
    qsizetype n = 0;
    for (qsizetype i = de; i < ate; ++i)
        if (s[i] == c) ++n;
    return n;
}

QString primeiraPalavra(const QString& s)
{
    const qsizetype b = s.indexOf(u' ');
    // A text starting with a blank gives an empty word.
    return b < 0 ? s : s.left(b);
}

}  // namespace utils::traducao
