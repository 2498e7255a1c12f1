#include "client/utils/TraducaoSQL.h"

#include <QStringList>

#include <array>
#include <vector>

// Conventions of this file: searches "in upper case" use a case-insensitive search
// on the text as it stands (positions stay those of the text); replacements ignore
// letter case unless they say otherwise; trimming removes blanks and control
// characters at both ends; a word runs up to the next blank.

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
constexpr Qt::CaseSensitivity CS = Qt::CaseSensitive;

inline bool EhBranco(QChar c) { return c.unicode() <= 32; }

QString Trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && EhBranco(s[b])) ++b;
    while (e > b && EhBranco(s[e - 1])) --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString TrimRight(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && EhBranco(s[e - 1])) --e;
    return s.left(e);
}

qsizetype PulaBrancos(const QString& s, qsizetype i)
{
    while (i < s.size() && EhBranco(s[i])) ++i;
    return i;
}

qsizetype PosExata(QStringView s, QStringView sub, qsizetype de = 0);

inline char16_t Maiuscula(char16_t c)
{
    if (c < 128) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return QChar(c).toUpper().unicode();
}

// How common a character is in SQL text, roughly: the search anchors on the
// rarest character of what it looks for.
int Frequencia(QChar c)
{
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

// First occurrence of `sub` (exact case) from `de`. The search finds the rarest
// character of `sub` with Qt's vectorised character search and compares the rest,
// which is much faster than a general substring search on long statements.
qsizetype PosExata(QStringView s, QStringView sub, qsizetype de)
{
    const qsizetype n = s.size(), m = sub.size();
    if (de < 0) de = 0;
    if (m == 0) return de <= n ? de : -1;
    qsizetype k = 0;
    for (qsizetype j = 1; j < m && Frequencia(sub[k]) > 0; ++j)
        if (Frequencia(sub[j]) < Frequencia(sub[k])) k = j;
    const QChar ancora = sub[k];
    const QStringView t(s);
    for (qsizetype i = de + k; i + (m - k) <= n;) {
        i = t.indexOf(ancora, i);
        if (i < 0 || i - k + m > n) return -1;
        if (t.mid(i - k, m) == sub) return i - k;
        ++i;
    }
    return -1;
}

// First occurrence of `sub` in `s` from `de`, letter case ignored (as a search on the
// upper-cased text). Qt's own case-insensitive search folds every character of the
// haystack for every candidate; this one compares the upper-cased first letter first.
qsizetype Pos(const QString& s, QStringView sub, qsizetype de = 0, Qt::CaseSensitivity cs = CI)
{
    if (cs == CS) return PosExata(s, sub, de);
    const qsizetype n = s.size(), m = sub.size();
    if (de < 0) de = 0;
    if (m == 0) return de <= n ? de : -1;
    char16_t agulha[64];
    QString longa;
    const char16_t* u = agulha;
    if (m <= 64) {
        for (qsizetype j = 0; j < m; ++j) agulha[j] = Maiuscula(sub[j].unicode());
    } else {
        longa.resize(m);
        for (qsizetype j = 0; j < m; ++j) longa[j] = QChar(Maiuscula(sub[j].unicode()));
        u = reinterpret_cast<const char16_t*>(longa.constData());
    }
    const char16_t* t = reinterpret_cast<const char16_t*>(s.constData());
    const char16_t u0 = u[0];
    for (qsizetype i = de; i + m <= n; ++i) {
        if (Maiuscula(t[i]) != u0) continue;
        qsizetype j = 1;
        while (j < m && Maiuscula(t[i + j]) == u[j]) ++j;
        if (j == m) return i;
    }
    return -1;
}

qsizetype UltimaPos(const QString& s, QStringView sub)
{
    const qsizetype m = sub.size();
    if (m == 0) return s.size();
    const char16_t u0 = Maiuscula(sub[0].unicode());
    for (qsizetype i = s.size() - m; i >= 0; --i) {
        if (Maiuscula(s[i].unicode()) != u0) continue;
        qsizetype j = 1;
        while (j < m && Maiuscula(s[i + j].unicode()) == Maiuscula(sub[j].unicode())) ++j;
        if (j == m) return i;
    }
    return -1;
}

bool Contem(const QString& s, QStringView sub, Qt::CaseSensitivity cs = CI)
{
    return Pos(s, sub, 0, cs) >= 0;
}

// Replaces the first occurrence; true when there was one.
bool TrocaPrimeiro(QString& s, const QString& velho, const QString& novo,
                   Qt::CaseSensitivity cs = CI)
{
    if (velho.isEmpty()) return false;
    const qsizetype p = Pos(s, velho, 0, cs);
    if (p < 0) return false;
    s.replace(p, velho.size(), novo);
    return true;
}

void TrocaTodos(QString& s, const QString& velho, const QString& novo, Qt::CaseSensitivity cs = CI)
{
    if (velho.isEmpty()) return;
    qsizetype p = Pos(s, velho, 0, cs);
    if (p < 0) return;
    QString r;
    r.reserve(s.size());
    qsizetype de = 0;
    while (p >= 0) {
        r += QStringView(s).mid(de, p - de);
        r += novo;
        de = p + velho.size();
        p = Pos(s, velho, de, cs);
    }
    r += QStringView(s).mid(de);
    s = r;
}

// Position just after the ")" that balances the first "(" at or after `de`;
// -1 when there is no "(" or it is never closed.
qsizetype FechaParenteses(const QString& s, qsizetype de)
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

// The text up to and including the ")" that balances the first "(", or the whole
// text when the parenthesis is never closed.
QString AteFechaParenteses(const QString& s)
{
    const qsizetype f = FechaParenteses(s, 0);
    return f < 0 ? s : s.left(f);
}

qsizetype Conta(const QString& s, QChar c, qsizetype de = 0, qsizetype ate = -1)
{
    if (ate < 0 || ate > s.size()) ate = s.size();
    qsizetype n = 0;
    for (qsizetype i = de; i < ate; ++i)
        if (s[i] == c) ++n;
    return n;
}

QString PrimeiraPalavra(const QString& s)
{
    const qsizetype b = s.indexOf(u' ');
    return b < 0 ? s : s.left(b);
}

const std::array<QString, 4> kColunasPreco = {
    QStringLiteral("PRECO_PUBLICO_ATUAL"), QStringLiteral("PRECO_GARANTIA"),
    QStringLiteral("PRECO_ALTERNATIVO"), QStringLiteral("PRECO_A_VISTA")};

const std::array<QString, 5> kAgregados = {QStringLiteral("MAX"), QStringLiteral("SUM"),
                                           QStringLiteral("AVG"), QStringLiteral("MIN"),
                                           QStringLiteral("COUNT")};

QString Mascara(const QString& k) { return QStringLiteral("SUBSTITUI") + k.left(2); }

const QString kMarcador = QStringLiteral(" PONTO_DE_SUBSTITUICAO ");

// Private-use characters that stand for a masked aggregate keyword while the
// sub-selects are moved (one code per keyword, as many characters as the keyword).
constexpr char16_t kMascaraInterna = 0xE000;

QString MascaraInterna(size_t j)
{
    return QString(kAgregados[j].size(), QChar(char16_t(kMascaraInterna + j)));
}

// The text with every character upper-cased, same length.
QString Maiusculas(const QString& s)
{
    QString u(s.size(), Qt::Uninitialized);
    const char16_t* de = reinterpret_cast<const char16_t*>(s.constData());
    char16_t* para = reinterpret_cast<char16_t*>(u.data());
    for (qsizetype i = 0; i < s.size(); ++i) para[i] = Maiuscula(de[i]);
    return u;
}

// A text for a message: masked keywords written out.
QString Legivel(QString s)
{
    for (size_t j = 0; j < kAgregados.size(); ++j) s.replace(MascaraInterna(j), kAgregados[j]);
    return s;
}

// A runaway guard: no real statement needs anywhere near this many rounds.
constexpr int kMaxRodadas = 100000;

// The SQL Server rewrite, in the order of its steps (step 1, the price columns, and
// step 2, the choice by database kind, are in Traduz below):
//   3 aggregate spacing; 4 join conditions in parentheses; 5 aggregates over
//   sub-selects into left outer joins, in passes of 5.1 (empty alias table),
//   5.2 detection, 5.3 choice, 5.4 move (5.4.1 to 5.4.11) and 5.5 unmasking;
//   6 line feeds to blanks; 7 "||" concatenation with casts; 8 type and function names.
// Comments in the class carry these numbers.
class Tradutor {
public:
    explicit Tradutor(bool selecao) : selecao_(selecao), maxAliases_(selecao ? 15 : 20) {}

    QString Traduz(QString s)
    {
        s = EspacoAgregados(s);
        s = Juncoes(s);
        s = AgregadosSubSelect(s);
        if (s.contains(u'\n')) s.replace(u'\n', u' ');
        s = Concatenacao(s);
        return TrocaNomes(s);
    }

private:
    // Step 3: "SUM (" becomes "SUM(" (the picker: " SUM " becomes " SUM").
    QString EspacoAgregados(QString s) const
    {
        if (!selecao_) return EspacoAntesParenteses(s);
        static const std::array<const char*, 5> palavras = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
        QStringList velhos, novos;
        for (const char* p : palavras) {
            const QString k = QString::fromLatin1(p);
            const QString fim = selecao_ ? QStringLiteral(" ") : QStringLiteral(" (");
            const QString novoFim = selecao_ ? QString() : QStringLiteral("(");
            velhos << (u' ' + k + fim) << (u',' + k + fim);
            novos << (u' ' + k + novoFim) << (u',' + k + novoFim);
        }
        for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
            bool algum = false;
            for (const QString& v : velhos) algum = algum || Contem(s, v);
            if (!algum) return s;
            for (qsizetype i = 0; i < velhos.size(); ++i) TrocaTodos(s, velhos[i], novos[i]);
        }
        return s;
    }

    // " SUM (" to " SUM(" (and ",SUM (", for the five keywords) in one pass. Removing
    // the blank before "(" can never form a new occurrence, so one pass does what
    // repeating the replacements until none is left does.
    static QString EspacoAntesParenteses(const QString& s)
    {
        static const std::array<QString, 5> palavras = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                                        QStringLiteral("MIN"), QStringLiteral("MAX"),
                                                        QStringLiteral("AVG")};
        QString out;
        qsizetype copiado = 0;
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] != u' ' && s[i] != u',') continue;
            for (const QString& k : palavras) {
                const qsizetype fim = i + 1 + k.size();
                if (fim + 1 >= n || s[fim] != u' ' || s[fim + 1] != u'(') continue;
                if (QStringView(s).mid(i + 1, k.size()).compare(k, CI) != 0) continue;
                if (out.isEmpty()) out.reserve(n);
                out += QStringView(s).mid(copiado, i + 1 - copiado);
                out += k;
                out += u'(';
                copiado = fim + 2;
                i = fim + 1;
                break;
            }
        }
        if (copiado == 0) return s;
        out += QStringView(s).mid(copiado);
        return out;
    }

    // Step 4: join conditions in parentheses. The rest of the statement is kept as
    // a start index into `t`; the consumed text before it serves to write the " ("
    // that opens a condition, so no round copies the rest.
    QString Juncoes(const QString& entrada) const
    {
        QString t = entrada;
        QString Ut = Maiusculas(t);  // same length and positions as t
        QString out;
        out.reserve(t.size() + 64);
        qsizetype b = 0;

        // 4.4 asks whether the rest still holds one of these words; the rest is
        // always a tail of the text, so the last occurrence answers it.
        static const std::array<QString, 5> palavrasFim = {
            QStringLiteral("LEFT "), QStringLiteral("RIGHT "), QStringLiteral("INNER "),
            QStringLiteral("FULL "), QStringLiteral("WHERE ")};
        std::array<qsizetype, 5> ultima{};
        for (size_t i = 0; i < palavrasFim.size(); ++i)
            ultima[i] = Ut.lastIndexOf(palavrasFim[i], -1, CS);

        bool anteriorSemParenteses = false;
        for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
            const qsizetype on = PosExata(Ut, u" ON ", b);
            if (on < 0) break;
            const QString ate = t.mid(b, on + 3 - b);
            out += anteriorSemParenteses ? TrimRight(ate) : Trim(ate);
            b = on + 3;  // the rest begins with the blank after ON
            anteriorSemParenteses = false;

            const qsizetype inicio = PulaBrancos(t, b);
            if (inicio < t.size() && t[inicio] == u'(') continue;

            if (!selecao_) {
                bool algum = false;
                for (qsizetype u : ultima) algum = algum || u >= b;
                if (!algum) {
                    anteriorSemParenteses = true;
                    continue;
                }
            }

            // s := " (" + trim(s)
            while (!t.isEmpty() && EhBranco(t.back())) {
                t.chop(1);
                Ut.chop(1);
            }
            if (inicio >= t.size()) {  // nothing after ON
                t += QStringLiteral(" (");
                Ut += QStringLiteral(" (");
                b = t.size() - 2;
            } else {
                b = inicio;
                t[b - 2] = Ut[b - 2] = u' ';
                t[b - 1] = Ut[b - 1] = u'(';
                b -= 2;
            }

            const qsizetype fim = FimCondicao(t, b);
            if (fim < 0) {
                t += QStringLiteral(") ");
                Ut += QStringLiteral(") ");
            } else {
                out += u' ';
                out += Trim(t.mid(b, fim - b));
                out += QStringLiteral(") ");
                b = PulaBrancos(t, fim);
            }
        }
        out += QStringView(t).mid(b);
        return out;
    }

    // The smallest position from `b` of LEFT, RIGHT, INNER, FULL, WHERE (any case) or ",".
    static qsizetype FimCondicao(const QString& t, qsizetype b)
    {
        static const std::array<QString, 5> palavras = {
            QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"),
            QStringLiteral("FULL"), QStringLiteral("WHERE")};
        for (qsizetype i = b; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u',') return i;
            const char16_t u = c.toUpper().unicode();
            if (u != u'L' && u != u'R' && u != u'I' && u != u'F' && u != u'W') continue;
            for (const QString& p : palavras)
                if (QStringView(t).mid(i, p.size()).compare(p, CI) == 0) return i;
        }
        return -1;
    }

    // Step 5: aggregates over sub-selects become left outer joins.
    //
    // The statement is kept with an upper-cased copy of the same length, so searches
    // "in upper case" are plain searches. A masked keyword is written as characters of
    // a private-use code of the same length instead of "SUBSTITUI" and two letters:
    // masking is then an overwrite in place, and both texts keep their positions. No
    // keyword can be formed with such characters, so what the searches find is the
    // same. For every keyword a cursor remembers where its first occurrence may begin:
    // masking only removes occurrences, so only a move sends the cursors back.
    struct Texto {
        QString s, U;
        std::array<qsizetype, 5> cursor{};

        void Renova()
        {
            U = Maiusculas(s);
            cursor.fill(0);
        }
        qsizetype Primeira(size_t j)
        {
            const QString& k = kAgregados[j];
            const qsizetype p = PosExata(U, k, cursor[j]);
            cursor[j] = p >= 0 ? p : qMax<qsizetype>(0, U.size() - k.size() + 1);
            return p;
        }
        // The same edit in both texts.
        void Troca(qsizetype p, qsizetype n, const QString& novo)
        {
            s.replace(p, n, novo);
            U.replace(p, n, Maiusculas(novo));
        }
        void Mascara(size_t j, qsizetype p)
        {
            const QChar m(char16_t(kMascaraInterna + j));
            for (qsizetype i = 0; i < kAgregados[j].size(); ++i) s[p + i] = U[p + i] = m;
            cursor[j] = p + kAgregados[j].size();
        }
    };

    QString AgregadosSubSelect(const QString& entrada)
    {
        Texto t;
        t.s = entrada;
        // Marker texts already in the statement are restored like the translator's own.
        if (Contem(t.s, u"SUBSTITUI"))
            for (size_t j = 0; j < kAgregados.size(); ++j)
                TrocaTodos(t.s, Mascara(kAgregados[j]), MascaraInterna(j));
        t.Renova();

        int rodadas = 0;
        bool moveu = true;
        while (moveu) {
            moveu = false;
            for (;;) {
                if (++rodadas > kMaxRodadas)
                    throw ETraducaoSQL(QStringLiteral(
                        "Não foi possível traduzir a instrução SQL para SQL Server: "
                        "as funções de agregação não se resolvem."));
                // 5.2 detection
                bool algumaChamada = false;
                for (size_t j = 0; j < kAgregados.size() && !algumaChamada; ++j) {
                    const qsizetype p = t.Primeira(j);
                    algumaChamada = p >= 0 && EhChamada(t.s, p + kAgregados[j].size());
                }
                if (!algumaChamada) break;
                // 5.3 choice
                int escolhida = -1;
                for (size_t j = 0; j < kAgregados.size(); ++j) {
                    const qsizetype p = t.Primeira(j);
                    if (p < 0 || !EhChamada(t.s, p + kAgregados[j].size())) continue;
                    if (TemSubSelect(t, PulaBrancos(t.s, p + kAgregados[j].size()))) escolhida = int(j);
                    else t.Mascara(j, p);
                }
                if (escolhida < 0) continue;
                MoveSubSelect(t, size_t(escolhida));
                moveu = true;
            }
            // 5.5 the masked keywords come back in upper case
            for (qsizetype i = 0; i < t.s.size(); ++i) {
                const char16_t c = t.s[i].unicode();
                if (c < kMascaraInterna || c >= kMascaraInterna + kAgregados.size()) continue;
                const QString& k = kAgregados[c - kMascaraInterna];
                for (qsizetype x = 0; x < k.size() && i + x < t.s.size(); ++x) t.s[i + x] = t.U[i + x] = k[x];
                i += k.size() - 1;
            }
            t.cursor.fill(0);
        }
        return t.s;
    }

    static bool EhChamada(const QString& s, qsizetype depois)
    {
        const qsizetype i = PulaBrancos(s, depois);
        return i < s.size() && s[i] == u'(';
    }

    // 5.3: does the call whose argument text A starts at `a` hold a sub-select?
    static bool TemSubSelect(const Texto& t, qsizetype a)
    {
        const qsizetype sel = PosExata(t.U, u"SELECT", a);
        if (sel < 0) return false;
        const qsizetype fecha = t.s.indexOf(u')', a);
        if (fecha >= 0 && sel < fecha) return true;
        const qsizetype abre = Conta(t.s, u'(', a, sel + 1);
        const qsizetype fechados = Conta(t.s, u')', a, sel + 1);
        if (abre - fechados < 2) return false;
        const qsizetype from = PosExata(t.U, u"FROM", a);
        return from < 0 || from + 4 > sel + 1;
    }

    // 5.4: moves the sub-select of the first call of K into a left outer join.
    void MoveSubSelect(Texto& t, size_t jK)
    {
        QString& s = t.s;
        const QString& K = kAgregados[jK];
        const qsizetype p = t.Primeira(jK);
        const qsizetype a = PulaBrancos(s, p + K.size());
        ++n_;
        const QString tn = QStringLiteral("T") + QString::number(n_);

        // 5.4.2 the sub-select q, replaced first by the marker
        const qsizetype sel = PosExata(t.U, u"SELECT", a);
        qsizetype fim = sel;
        for (int nivel = 0; fim < s.size(); ++fim) {
            if (s[fim] == u'(') ++nivel;
            else if (s[fim] == u')' && --nivel < 0) break;
        }
        QString q = s.mid(sel, fim - sel);
        const QString qOriginal = q;
        const qsizetype m = PosExata(t.U, QStringView(t.U).mid(sel, fim - sel), 0);

        // 5.4.3 the value column v
        const QString aposSelect = Trim(q.mid(6));
        QString v;
        const qsizetype from = Pos(aposSelect, u" FROM");
        if (from >= 0) v = aposSelect.left(from + 1);
        if (v.contains(u'(')) v = AteFechaParenteses(aposSelect);
        TrocaPrimeiro(q, v, v + QStringLiteral(" VALOR "));

        // 5.4.4 the alias table of the FROM list
        const QStringList aliases = TabelaAliases(q);

        // 5.4.5 the outer alias w
        const QString w = AliasExterno(q, aliases);
        if (w.isEmpty())
            throw ETraducaoSQL(QStringLiteral(
                "Não foi possível traduzir a instrução SQL para SQL Server: a sub-consulta "
                "de %1 não se relaciona com a consulta externa.\n%2")
                                   .arg(K, Legivel(qOriginal)));

        // 5.4.6 correlation
        const QString j = Correlacao(q, v, w, tn);
        if (Trim(j).isEmpty())
            throw ETraducaoSQL(QStringLiteral(
                "Não foi possível traduzir a instrução SQL para SQL Server: nenhuma condição "
                "da sub-consulta de %1 cita a tabela %2 da consulta externa.\n%3")
                                   .arg(K, w, Legivel(qOriginal)));

        // 5.4.7 tidy q
        q = Arruma(q);

        // 5.4.8 to 5.4.10
        const QString juncao = QStringLiteral(" left outer join (") + q + QStringLiteral(") ") +
                               tn + QStringLiteral(" on (") + j + QStringLiteral(")");
        // The marker goes where q stood and at once becomes the join's value column.
        const QString valor = tn + QStringLiteral(".VALOR");
        t.Troca(m, qOriginal.size(), valor);
        const qsizetype P = InsereJuncao(t, m, w, juncao);
        if (P < 0)
            throw ETraducaoSQL(QStringLiteral(
                "Não foi possível traduzir a instrução SQL para SQL Server: a tabela %1 da "
                "consulta externa não foi encontrada depois de %2 para receber a junção.")
                                   .arg(w, K));
        AjustaCursores(t, m, qOriginal.size(), valor.size(), P, juncao.size());

        // 5.4.11
        t.Mascara(jK, t.Primeira(jK));
    }

    // After a move the text changed in two places: q (length lq at m) became the value
    // column (length lv), and the join (length lj) went in at P (new positions). A
    // cursor stays a lower bound of its keyword's first occurrence when it follows the
    // unchanged text it pointed into, and is lowered to any occurrence that touches the
    // changed places.
    static void AjustaCursores(Texto& t, qsizetype m, qsizetype lq, qsizetype lv, qsizetype P, qsizetype lj)
    {
        const qsizetype Pvelho = P - lv + lq;  // P in the text before the move
        for (size_t j = 0; j < kAgregados.size(); ++j) {
            qsizetype c = t.cursor[j];
            if (c >= Pvelho) c = c - lq + lv + lj;
            else if (c >= m + lq) c = c - lq + lv;
            else if (c >= m) c = m + lv;
            const QString& k = kAgregados[j];
            auto local = [&](qsizetype de, qsizetype ate) {
                de = qMax<qsizetype>(0, de - k.size() + 1);
                ate = qMin(t.U.size(), ate + k.size() - 1);
                const qsizetype p = PosExata(QStringView(t.U).left(ate), k, de);
                if (p >= 0) c = qMin(c, p);
            };
            local(m, m + lv);
            local(P, P + lj);
            t.cursor[j] = qMax<qsizetype>(0, qMin(c, t.U.size()));
        }
    }

    QStringList TabelaAliases(const QString& q) const
    {
        QStringList aliases;
        const qsizetype from = Pos(q, QStringLiteral(" FROM "), 0, CI);
        const qsizetype where = Pos(q, QStringLiteral(" WHERE "), 0, CI);
        QString lista;
        if (from >= 0 && where > from + 6) lista = q.mid(from + 6, where - from - 6);
        lista = Trim(lista) + u' ';
        while (!Trim(lista).isEmpty()) {
            if (aliases.size() >= maxAliases_)
                throw ETraducaoSQL(QStringLiteral(
                    "Não foi possível traduzir a instrução SQL para SQL Server: a "
                    "sub-consulta tem mais de %1 tabelas na cláusula FROM.\n%2")
                                       .arg(maxAliases_)
                                       .arg(q));
            const QString primeira = PrimeiraPalavra(lista).toUpper();
            if (primeira == u"LEFT" || primeira == u"RIGHT" || primeira == u"INNER" ||
                primeira == u"FULL") {
                const qsizetype join = Pos(lista, QStringLiteral("JOIN "), 0, CI);
                if (join >= 0) lista = Trim(lista.mid(join + 5));
                TrocaPrimeiro(lista, QStringLiteral(" ON "), QStringLiteral(" "));
                TrocaPrimeiro(lista, QStringLiteral(" ON("), QStringLiteral("("));
                const qsizetype abre = lista.indexOf(u'(');
                if (abre >= 0) {
                    const qsizetype f = FechaParenteses(lista, abre);
                    lista.replace(abre, (f < 0 ? lista.size() : f) - abre, QStringLiteral(" "));
                }
            }
            QString entrada = PrimeiraPalavra(lista);
            lista = Trim(lista.mid(entrada.size())) + u' ';
            const qsizetype virgula = lista.indexOf(u',');
            if (virgula >= 0) {
                entrada = Trim(lista.left(virgula));
                lista = Trim(lista.mid(virgula + 1)) + u' ';
            } else {
                entrada = PrimeiraPalavra(lista);
                lista = Trim(lista.mid(entrada.size()));
                const qsizetype fecha = lista.indexOf(u')');
                const qsizetype v2 = lista.indexOf(u',');
                if (fecha >= 0 && v2 >= 0)
                    lista = Trim(lista.mid((fecha < v2 ? fecha : v2) + 1));
            }
            aliases << entrada;
        }
        return aliases;
    }

    static QString AposWhere(const QString& q)
    {
        const qsizetype where = Pos(q, QStringLiteral(" WHERE "), 0, CI);
        if (where < 0) return QString();
        return Trim(q.mid(where + 7)) + u' ';
    }

    // 5.4.5: the first qualifier of a comparison that is not an alias of the sub-select.
    static QString AliasExterno(const QString& q, const QStringList& aliases)
    {
        QString w = AposWhere(q);
        TrocaTodos(w, QStringLiteral(" AND "), QStringLiteral(" "));
        qsizetype pos = 0;
        for (;;) {
            const qsizetype igual = w.indexOf(u'=', pos);
            if (igual < 0) return QString();
            qsizetype fim = PulaBrancos(w, igual + 1);
            while (fim < w.size() && w[fim] != u' ') ++fim;
            qsizetype corrida = pos;
            for (qsizetype i = pos; i < fim; ++i) {
                const QChar c = w[i];
                if (c == u' ' || c == u'=') {
                    corrida = i + 1;
                } else if (c == u'.') {
                    const QString qualificador = w.mid(corrida, i - corrida);
                    if (!qualificador.isEmpty() && !aliases.contains(qualificador))
                        return qualificador;
                }
            }
            pos = fim;
        }
    }

    // 5.4.6: moves every condition that names w into the join condition; returns it.
    QString Correlacao(QString& q, const QString& v, const QString& w, const QString& tn) const
    {
        const QString c0 = AposWhere(q);
        QString j;
        qsizetype pos = 0;
        while (pos < c0.size() && !Trim(c0.mid(pos)).isEmpty()) {
            const qsizetype e = Pos(c0, QStringLiteral("AND "), pos, CI);
            const bool ultima = e < 0;
            const qsizetype fimCond = ultima ? c0.size() : e;
            const QString cond = c0.mid(pos, fimCond - pos);
            if (Contem(cond, QStringLiteral("SELECT"))) {
                const qsizetype f = FechaParenteses(c0, pos);
                if (f < 0) break;
                const qsizetype e2 = Pos(c0, QStringLiteral("AND "), f, CI);
                if (e2 < 0) break;
                pos = e2 + 4;
                continue;
            }
            pos = ultima ? c0.size() : e + 4;

            const QString ct = Trim(cond);
            QString c = u' ' + ct;
            qsizetype ondeW = c.indexOf(u' ' + w + u'.', 0, CS);
            if (ondeW < 0) ondeW = c.indexOf(u'=' + w + u'.', 0, CS);
            if (ondeW < 0) continue;
            ++ondeW;

            // 6.1 remove it from q
            if (ultima) {
                TrocaPrimeiro(q, u' ' + ct, QStringLiteral(" "));
            } else {
                const qsizetype k = Pos(q, ct, 0, CI);
                if (k >= 0) {
                    qsizetype f = PulaBrancos(q, k + ct.size());
                    if (QStringView(q).mid(f, 3).compare(u"AND", CI) == 0) f += 3;
                    else f = k + ct.size();
                    q.replace(k, f - k, QStringLiteral(" "));
                }
            }
            // 6.2 inner operand
            const qsizetype igual = c.indexOf(u'=');
            const QString i = (igual >= 0 && igual < ondeW) ? Trim(c.left(igual))
                                                             : Trim(c.mid(igual + 1));
            // 6.3 rename it
            if (i.contains(u'.')) {
                TrocaPrimeiro(c, i, tn + i.mid(i.indexOf(u'.')));
            } else if (Contem(c, u'=' + i)) {
                TrocaPrimeiro(c, u'=' + i, u'=' + tn + u'.' + i);
            } else {
                TrocaPrimeiro(c, u' ' + i, u' ' + tn + u'.' + i);
            }
            // 6.4
            j = j.isEmpty() ? c : j + QStringLiteral(" and ") + c;
            // 6.5 i heads the select list
            const qsizetype distinct = Pos(q, QStringLiteral("DISTINCT"), 0, CI);
            if (distinct >= 0 && distinct <= 10)
                q = QStringLiteral("select distinct ") + i + u',' + q.mid(distinct + 8);
            else
                q = QStringLiteral("select ") + i + u',' + (ultima ? QStringLiteral(" ") : QString()) +
                    q.mid(6);
            // 6.6 grouping when v is an aggregate
            if (EhAgregado(v)) {
                if (Contem(q, QStringLiteral("GROUP")) && Contem(q, QStringLiteral("BY")))
                    q += QStringLiteral(", ") + i;
                else
                    q = Trim(q) + QStringLiteral(" Group by ") + i;
            }
        }
        return j;
    }

    static bool EhAgregado(const QString& v)
    {
        const QString t0 = u' ' + v;
        for (size_t j = 0; j < kAgregados.size(); ++j) {
            const QString m = MascaraInterna(j);
            if (Contem(t0, u' ' + m) || Contem(t0, u'(' + m)) return true;
        }
        static const std::array<const char*, 20> marcas = {
            " MAX", " MIN", " SUM", " AVG", " COUNT", "(MAX", "(MIN", "(SUM", "(AVG", "(COUNT",
            " SUBSTITUIMA", " SUBSTITUIMI", " SUBSTITUISU", " SUBSTITUIAV", " SUBSTITUICO",
            "(SUBSTITUIMA", "(SUBSTITUIMI", "(SUBSTITUISU", "(SUBSTITUIAV", "(SUBSTITUICO"};
        const QString t = u' ' + v;
        for (const char* m : marcas)
            if (Contem(t, QString::fromLatin1(m))) return true;
        return false;
    }

    // 5.4.7
    static QString Arruma(QString q)
    {
        q = Trim(q);
        const QString ultima = q.mid(q.lastIndexOf(u' ') + 1);
        if (ultima.compare(u"WHERE", CI) == 0) q.chop(5);
        else if (ultima.compare(u"AND", CI) == 0) q.chop(3);
        q = Trim(q);
        if (!Contem(q, QStringLiteral("GROUP"))) return q;
        for (qsizetype g = Pos(q, QStringLiteral("GROUP"), 0, CI); g >= 0;
             g = Pos(q, QStringLiteral("GROUP"), g + 5, CI)) {
            const bool palavra = (g == 0 || q[g - 1] == u' ') &&
                                 (g + 5 == q.size() || q[g + 5] == u' ');
            if (!palavra) continue;
            for (;;) {
                qsizetype f = g;
                while (f > 0 && q[f - 1] == u' ') --f;
                qsizetype i = f;
                while (i > 0 && q[i - 1] != u' ') --i;
                const QStringView anterior = QStringView(q).mid(i, f - i);
                if (anterior.compare(u"AND", CI) != 0 && anterior.compare(u"WHERE", CI) != 0) break;
                q.remove(i, f - i);
                g -= f - i;
            }
        }
        return q;
    }

    // 5.4.10: the join goes after the outer table w (or after w's ON condition), in the
    // text from the marker's place `m` on. Only the first place found gets the join:
    // the outer table followed by a blank, else by a carriage return, else by a comma,
    // else as the last word of the statement.
    static qsizetype Insere(Texto& t, qsizetype p, const QString& juncao)
    {
        t.Troca(p, 0, juncao);
        return p;
    }

    static qsizetype InsereJuncao(Texto& t, qsizetype m, const QString& w, const QString& juncao)
    {
        QString& s = t.s;
        const QString W = Maiusculas(w);
        const QString wb = u' ' + W + u' ';
        const qsizetype p = PosExata(t.U, wb, m);
        if (p >= 0) {
            const qsizetype depois = PulaBrancos(s, p + wb.size());
            if (QStringView(t.U).mid(depois, 2) == u"ON") {
                const qsizetype f = FechaParenteses(s, p + wb.size());
                if (f < 0) return -1;
                const qsizetype c = PosExata(t.U, QStringView(t.U).mid(p + wb.size(), f - p - wb.size()), m);
                return Insere(t, c + (f - p - wb.size()), juncao);
            }
            return Insere(t, p + wb.size(), juncao);
        }
        const qsizetype pr = PosExata(t.U, u' ' + W + u'\r', m);
        if (pr >= 0) {
            return Insere(t, pr + W.size() + 2, juncao);
        }
        const qsizetype pv = PosExata(t.U, u' ' + W + u',', m);
        if (pv >= 0) {
            return Insere(t, pv + W.size() + 1, juncao);
        }
        if (t.U.size() - m >= wb.size() - 1 && t.U.endsWith(u' ' + W)) {
            return Insere(t, t.s.size(), juncao);
        }
        return -1;
    }

    // Step 7: "||" concatenation with casts to varchar.
    static QString Concatenacao(const QString& s)
    {
        if (!s.contains(QStringLiteral("||"))) return s;
        QString out;
        out.reserve(s.size() + 256);
        qsizetype b = 0;  // start of the remaining text
        for (;;) {
            const qsizetype p = s.indexOf(QStringLiteral("||"), b);
            if (p < 0) break;
            QString L = Trim(s.mid(b, p - b));
            RemoveBrancoAposParenteses(L);
            b = PulaBrancos(s, p + 2);
            MovePalavras(L, out);
            OperandoEsquerdo(L, out);
        }
        // 7.2 the last right operand
        QString resto = TrimRight(s.mid(b));
        if (QStringView(resto).mid(PulaBrancos(resto, 0)).startsWith(u"COALESCE", CI) ||
            resto.startsWith(u'(')) {
            const QString parte = AteFechaParenteses(resto);
            out += QStringLiteral("cast (") + parte + QStringLiteral(" as varchar(1000)) ");
            TrocaPrimeiro(resto, parte, QString(), CS);
            resto = Trim(resto);
        } else {
            const qsizetype virgula = resto.indexOf(u',');
            const QString antesVirgula = virgula < 0 ? QString() : resto.left(virgula);
            if (!Contem(antesVirgula, QStringLiteral("CAST"))) {
                const qsizetype branco = resto.indexOf(u' ');
                const qsizetype fecha = resto.indexOf(u')');
                if (fecha >= 0 && (branco < 0 || fecha < branco)) {
                    out += Cast(resto.left(fecha));
                    resto = Trim(resto.mid(fecha));
                } else if (resto.startsWith(u'\'')) {
                    qsizetype f = resto.indexOf(u'\'', 1);
                    f = f < 0 ? resto.size() : f + 1;
                    out += Cast(resto.left(f));
                    resto = Trim(resto.mid(f));
                } else {
                    const QString palavra = branco < 0 ? resto : resto.left(branco);
                    out += Cast(palavra);
                    resto = Trim(resto.mid(palavra.size()));
                }
            } else {
                out += antesVirgula;
                resto = Trim(resto.mid(virgula));
            }
        }
        out += resto;
        return out;
    }

    static QString Cast(const QString& x)
    {
        return QStringLiteral("cast(") + x + QStringLiteral(" as varchar(1000))");
    }

    static void RemoveBrancoAposParenteses(QString& L)
    {
        if (!L.contains(QStringLiteral("( "))) return;
        QString r;
        r.reserve(L.size());
        bool aposParenteses = false;
        for (QChar c : L) {
            if (aposParenteses && c == u' ') continue;
            aposParenteses = c == u'(';
            r += c;
        }
        L = r;
    }

    // 7.1.2: moves the words of L to out until L is one operand. Linear in L: the
    // parenthesis counts come from prefix sums and the backward balance test from
    // one scan.
    static void MovePalavras(QString& Lcheio, QString& out)
    {
        const QString& L = Lcheio;
        const qsizetype n = L.size();
        if (!L.contains(u' ')) return;
        std::vector<qsizetype> abre(n + 1, 0), fecha(n + 1, 0);
        for (qsizetype i = 0; i < n; ++i) {
            abre[i + 1] = abre[i] + (L[i] == u'(');
            fecha[i + 1] = fecha[i] + (L[i] == u')');
        }
        const bool terminaParenteses = n > 0 && L[n - 1] == u')';
        const qsizetype ultimaVirgula = L.lastIndexOf(u',');
        const qsizetype ultimoUnion = UltimaPos(L, u"UNION");
        // Reading backwards from the end: the first blank met at which the counts balance.
        qsizetype brancoEquilibrado = -1;
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (L[i] == u' ' && abre[n] - abre[i] == fecha[n] - fecha[i]) {
                brancoEquilibrado = i;
                break;
            }
        }
        const qsizetype nAspas = Conta(L, u'\'');

        qsizetype b = 0;
        for (;;) {
            const qsizetype branco = L.indexOf(u' ', b);
            if (branco < 0) break;
            const qsizetype fechaResto = fecha[n] - fecha[branco];
            const qsizetype abreResto = abre[n] - abre[branco];
            if (fechaResto > abreResto && fechaResto > 1 && terminaParenteses &&
                ultimaVirgula < b && ultimoUnion < b && brancoEquilibrado < b)
                break;
            const qsizetype inicio = PulaBrancos(L, b);
            const bool coalesce =
                QStringView(L).mid(inicio, 8).compare(u"COALESCE", CI) == 0;
            if (coalesce) {
                const qsizetype f = FechaParenteses(L, b);
                if (f >= 0) {
                    out += QStringView(L).mid(b, f - b);
                    b = PulaBrancos(L, f);
                    if (b >= n) break;
                    continue;
                }
            }
            const QStringView palavra = QStringView(L).mid(b, branco + 1 - b);
            const bool semAspas = coalesce ? nAspas != 1 : !palavra.contains(u'\'');
            if (out.endsWith(QStringLiteral("||")) && !palavra.contains(u"CAST", CI) &&
                !palavra.contains(u"CASE", CI) && semAspas) {
                if (branco > b && L[branco - 1] == u')')
                    out += QStringLiteral(" cast(") + palavra.left(palavra.size() - 2).toString() +
                           QStringLiteral(" as varchar(1000))) ");
                else
                    out += QStringLiteral(" cast(") + palavra.toString() + QStringLiteral(" as varchar(1000)) ");
            } else {
                out += palavra;
            }
            b = branco + 1;
        }
        Lcheio = L.mid(b);
    }

    // 7.1.3
    static void OperandoEsquerdo(const QString& L, QString& out)
    {
        if (L.isEmpty() || Contem(L, QStringLiteral("CAST")) ||
            Contem(u' ' + L, QStringLiteral(" CHAR")) || Contem(u' ' + L, QStringLiteral(" VARCHAR"))) {
            out += L + QStringLiteral("||");
        } else if (!L.contains(u'(')) {
            if (Conta(L, u'\'') == 1) out += L + QStringLiteral("||");
            else out += Cast(L) + QStringLiteral("||");
        } else {
            const qsizetype a = L.indexOf(u'(');
            out += L.left(a + 1) + Cast(L.mid(a + 1)) + QStringLiteral("||");
        }
    }

    // Step 8: type and function names.
    static QString TrocaNomes(QString s)
    {
        static const std::array<std::pair<const char*, const char*>, 15> trocas = {{
            {" DATE ", " DATETIME "},
            {" DATE)", " DATETIME)"},
            {"CURRENT_DATE", "CURRENT_TIMESTAMP"},
            {" NUMBER ", " NUMERIC "},
            {" NUMBER)", " NUMERIC)"},
            {" NUMBER(", " NUMERIC("},
            {" SUBSTR(", " SUBSTRING( "},
            {" SUBSTR ", " SUBSTRING  "},
            {"(SUBSTR(", "(SUBSTRING("},
            {"(SUBSTR ", "(SUBSTRING "},
            {"||SUBSTR ", "||SUBSTRING "},
            {"||SUBSTR(", "||SUBSTRING("},
            {"+SUBSTR ", "+SUBSTRING "},
            {"+SUBSTR(", "+SUBSTRING("},
            {"||", "+"},
        }};
        QString U = Maiusculas(s);
        for (const auto& [velho, novo] : trocas) {
            const QString v = QString::fromLatin1(velho);
            if (PosExata(U, v) < 0) continue;
            TrocaTodos(s, v, QString::fromLatin1(novo));
            U = Maiusculas(s);
        }
        return Trim(s);
    }

    bool selecao_;
    int maxAliases_;
    int n_ = 0;  // join counter
};

QString Traduz(const QString& sql, const QString& banco, int revenda, bool forca, bool selecao)
{
    QString s = TrocaColunaPreco(sql, revenda, forca);
    if (banco.toUpper() != u"SQLSERVER") return s;
    return Tradutor(selecao).Traduz(s);
}

}  // namespace

QString TraduzSQL(const QString& PSQL, const QString& PBancoDados, int PRevenda, bool PForca)
{
    return Traduz(PSQL, PBancoDados, PRevenda, PForca, false);
}

QString TraduzSQLSelRegistro(const QString& PSQL, const QString& PBancoDados, int PRevenda,
                             bool PForca)
{
    return Traduz(PSQL, PBancoDados, PRevenda, PForca, true);
}

QString MontaPrecoTabela(const QString& PColuna, const QString& PQualificador, int PRevenda)
{
    const QString P = PQualificador.isEmpty() ? QStringLiteral("PEC_ITEM_ESTOQUE.")
                                              : PQualificador + u'.';
    const QString& X = PColuna;
    return QStringLiteral(" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY"
                          "                 inner join PEC_PARAMETRO PPZ on"
                          "                           (PPZ.EMPRESA = ZZY.EMPRESA"
                          "                        and PPZ.REVENDA = ") +
           QString::number(PRevenda) + QStringLiteral("                       and PPZ.") + X +
           QStringLiteral(" = ZZY.TABELA") + QStringLiteral(")") +
           QStringLiteral("           where ZZY.EMPRESA      = ") + P + QStringLiteral("EMPRESA") +
           QStringLiteral("             and ZZY.ITEM_ESTOQUE = ") + P +
           QStringLiteral("ITEM_ESTOQUE),") + P + X + QStringLiteral(") ") + X;
}

QString TrocaColunaPreco(const QString& PSQL, int PRevenda, bool PForca)
{
    QString s = PSQL;
    // 1. the grouping is set aside
    QString agrupamento;
    const qsizetype grupo = UltimaPos(s, u" GROUP BY");
    if (grupo >= 0) {
        agrupamento = s.mid(grupo + 1);
        s.truncate(grupo + 1);
    }
    // 2.
    const bool aplica = s.contains(QStringLiteral(" PEC_ITEM_ESTOQUE"), CS) &&
                        (PForca || !s.contains(u':')) &&
                        !s.contains(QStringLiteral(" PEC_TABELA_PRECO_ITEM PTP "), CS) &&
                        !s.contains(QStringLiteral(" PEC_TABELA_PRECO_ITEM ZZY "), CS);
    if (aplica) {
        // 3.
        TrocaTodos(s, QStringLiteral("\n\r"), QStringLiteral(" "), CS);
        TrocaTodos(s, QStringLiteral("\r\n"), QStringLiteral(" "), CS);
        // 4. one blank before the price names
        for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
            if (!Contem(s, QStringLiteral("  PRECO_PUBLICO_ATUAL")) &&
                !Contem(s, QStringLiteral("  PRECO_GARANTIA ")) &&
                !Contem(s, QStringLiteral("  PRECO_ALTERNATIVO ")) &&
                !Contem(s, QStringLiteral("  PRECO_A_VISTA ")))
                break;
            for (const QString& X : kColunasPreco) TrocaTodos(s, QStringLiteral("  ") + X, u' ' + X);
        }
        // 5. a price name right after ")" is an alias: protected
        for (const QString& X : kColunasPreco) TrocaTodos(s, u')' + X, QStringLiteral(") ") + X);
        for (const QString& X : kColunasPreco)
            TrocaTodos(s, QStringLiteral(") ") + X, QStringLiteral(") $$$") + X);
        // 6.
        for (const QString& X : kColunasPreco) {
            const bool garantia = X == u"PRECO_GARANTIA";
            const QString XXX = X + QStringLiteral("XXX");
            // 6.1 qualified column
            const QString teste = garantia ? QStringLiteral(".PRECO_GARANTIA,") : u'.' + X;
            if (s.indexOf(teste, 0, CS) >= 0) {
                const qsizetype ponto = s.indexOf(u'.' + X, 0, CS);
                QString Q = Trim(s.mid(qMax<qsizetype>(0, ponto - 4), qMin<qsizetype>(4, ponto)));
                while (!Q.isEmpty() && (Q.contains(u' ') || Q.contains(u'('))) Q.remove(0, 1);
                const QString expr = MontaPrecoTabela(X, Q, PRevenda);
                if (garantia) {
                    TrocaTodos(s, Q + QStringLiteral(".PRECO_GARANTIA "), expr + QStringLiteral("XXX "));
                    TrocaTodos(s, Q + QStringLiteral(".PRECO_GARANTIA,"), expr + QStringLiteral("XXX,"));
                } else {
                    TrocaTodos(s, Q + u'.' + X, expr + QStringLiteral("XXX"));
                }
            }
            // 6.2 unqualified column
            const int alcance = X == u"PRECO_PUBLICO_ATUAL" ? 100 : 30;
            QString F;
            const qsizetype marcado = Pos(s, u' ' + XXX, 0, CI);
            if (marcado >= 0) F = Trim(s.mid(marcado + 1 + XXX.size(), alcance));
            if ((s.contains(u' ' + X + u' ', CS) || s.contains(u' ' + X + u',', CS)) &&
                !F.startsWith(X, CI)) {
                const QString expr = MontaPrecoTabela(X, QString(), PRevenda);
                TrocaTodos(s, u' ' + X + u' ', expr + QStringLiteral("XXX "));
                TrocaTodos(s, u' ' + X + u',', expr + QStringLiteral("XXX,"));
            }
            // 6.3 aliases
            for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
                const qsizetype m = Pos(s, u' ' + XXX, 0, CI);
                if (m < 0) break;
                const QString G = Trim(s.mid(m + 1 + XXX.size(), 30));
                if (G.startsWith(u',') || G.startsWith(QStringLiteral("FROM"), CI))
                    TrocaPrimeiro(s, XXX, X);
                else
                    TrocaPrimeiro(s, XXX, QString());
            }
        }
        // 7.
        for (const QString& X : kColunasPreco)
            TrocaTodos(s, QStringLiteral(") $$$") + X, QStringLiteral(") ") + X);
    }
    // 8.
    return s + agrupamento;
}
