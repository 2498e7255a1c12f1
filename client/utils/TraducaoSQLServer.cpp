#include "client/utils/TraducaoSQLServer.h"

#include "client/utils/TraducaoSQLTexto.h"

#include <QStringList>

#include <vector>

namespace utils::traducao {

namespace {

// The sub-select of the record picker holds fewer tables than the screens' own
// statements; beyond these the alias table of the sub-select is full.
constexpr int kMaxTabelasSeletor = 15;
constexpr int kMaxTabelas = 20;

const QString kCastVarchar = QStringLiteral(" as varchar(1000)");

QString comCast(const QString& x)
{
    return QStringLiteral("cast(") + x + kCastVarchar + u')';
}

// ---------------------------------------------------------------------------
// Aggregate spacing

// " SUM (" to " SUM(" (and ",SUM (", for the five keywords) in one pass. Taking
// out the blank before "(" can never form a new occurrence, so one pass does what
// repeating the replacements until none is left would.
QString semBrancoAntesParenteses(const QString& s)
{
    static const std::array<QString, 5> palavras = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                                    QStringLiteral("MIN"), QStringLiteral("MAX"),
                                                    QStringLiteral("AVG")};
    QString saida;
    qsizetype copiado = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != u' ' && s[i] != u',') continue;
        for (const QString& palavra : palavras) {
            const qsizetype fim = i + 1 + palavra.size();
            if (fim + 1 >= n || s[fim] != u' ' || s[fim + 1] != u'(') continue;
            if (QStringView(s).mid(i + 1, palavra.size()).compare(palavra, kIgnoraCaixa) != 0) continue;
            if (saida.isEmpty()) saida.reserve(n);
            saida += QStringView(s).mid(copiado, i + 1 - copiado);
            saida += palavra;
            saida += u'(';
            copiado = fim + 2;
            i = fim + 1;
            break;
        }
    }
    if (copiado == 0) return s;
    saida += QStringView(s).mid(copiado);
    return saida;
}

// The picker's form: " SUM " becomes " SUM", until none is left (taking a blank
// out can bring two keywords together).
QString semBrancoAposAgregado(QString s)
{
    static const std::array<const char*, 5> palavras = {"SUM", "COUNT", "MIN", "MAX", "AVG"};
    QStringList velhos, novos;
    for (const char* p : palavras) {
        const QString palavra = QString::fromLatin1(p);
        velhos << (u' ' + palavra + u' ') << (u',' + palavra + u' ');
        novos << (u' ' + palavra) << (u',' + palavra);
    }
    for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
        bool algum = false;
        for (const QString& v : velhos) algum = algum || contem(s, v);
        if (!algum) return s;
        for (qsizetype i = 0; i < velhos.size(); ++i) trocaTodos(s, velhos[i], novos[i]);
    }
    return s;
}

// ---------------------------------------------------------------------------
// Join conditions

// Where a condition after ON ends: the first LEFT, RIGHT, INNER, FULL, WHERE (any
// case, also inside a longer word) or "," from `de`; -1 when none follows.
qsizetype fimCondicao(const QString& t, qsizetype de)
{
    static const std::array<QString, 5> palavras = {
        QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("INNER"),
        QStringLiteral("FULL"), QStringLiteral("WHERE")};
    for (qsizetype i = de; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u',') return i;
        const char16_t u = c.toUpper().unicode();
        if (u != u'L' && u != u'R' && u != u'I' && u != u'F' && u != u'W') continue;
        for (const QString& p : palavras)
            if (QStringView(t).mid(i, p.size()).compare(p, kIgnoraCaixa) == 0) return i;
    }
    return -1;
}

// The statement being rewritten and its upper-cased copy, same positions.
struct TextoComMaiusculas {
    QString s, U;

    void acrescenta(const QString& x)
    {
        s += x;
        U += x;
    }
    void escreve(qsizetype p, QChar c) { s[p] = U[p] = c; }
};

// Makes the rest of the statement (from just after ON; its first non-blank at
// `inicio`) read " (" + the rest trimmed, and answers where that " (" begins.
// The text before `inicio` was already written out, so the two characters
// before it are free to hold the " (" and nothing after it is copied.
qsizetype abreCondicao(TextoComMaiusculas& t, qsizetype inicio)
{
    while (!t.s.isEmpty() && ehBranco(t.s.back())) {
        t.s.chop(1);
        t.U.chop(1);
    }
    if (inicio >= t.s.size()) {  // nothing after ON
        t.acrescenta(QStringLiteral(" ("));
        return t.s.size() - 2;
    }
    t.escreve(inicio - 2, u' ');
    t.escreve(inicio - 1, u'(');
    return inicio - 2;
}

// ---------------------------------------------------------------------------
// Concatenation

// Drops every blank that follows a "(".
void tiraBrancoAposParenteses(QString& operando)
{
    if (!operando.contains(QStringLiteral("( "))) return;
    QString r;
    r.reserve(operando.size());
    bool aposParenteses = false;
    for (QChar c : operando) {
        if (aposParenteses && c == u' ') continue;
        aposParenteses = c == u'(';
        r += c;
    }
    operando = r;
}

// The text before a "||" is most of the statement up to the operator: its words
// go to the output one by one (a word right after a "||" gets its cast) until
// what is left is the left operand itself. Linear in the text: the parenthesis
// counts come from prefix sums and the backward balance from one scan.
void passaPalavrasAteOperando(QString& antes, QString& saida)
{
    const QString& L = antes;
    const qsizetype n = L.size();
    if (!L.contains(u' ')) return;
    std::vector<qsizetype> abre(n + 1, 0), fecha(n + 1, 0);
    for (qsizetype i = 0; i < n; ++i) {
        abre[i + 1] = abre[i] + (L[i] == u'(');
        fecha[i + 1] = fecha[i] + (L[i] == u')');
    }
    const bool terminaParenteses = n > 0 && L[n - 1] == u')';
    const qsizetype ultimaVirgula = L.lastIndexOf(u',');
    const qsizetype ultimoUnion = ultimaPos(L, u"UNION");
    // Reading backwards from the end: the first blank at which the counts balance.
    qsizetype brancoEquilibrado = -1;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (L[i] == u' ' && abre[n] - abre[i] == fecha[n] - fecha[i]) {
            brancoEquilibrado = i;
            break;
        }
    }
    const qsizetype aspas = conta(L, u'\'');

    qsizetype de = 0;
    for (;;) {
        const qsizetype branco = L.indexOf(u' ', de);
        if (branco < 0) break;
        // What is left closes more parentheses than it opens: it is an operand
        // inside a call or a parenthesised expression that began earlier.
        const qsizetype fechaResto = fecha[n] - fecha[branco];
        const qsizetype abreResto = abre[n] - abre[branco];
        if (fechaResto > abreResto && fechaResto > 1 && terminaParenteses && ultimaVirgula < de &&
            ultimoUnion < de && brancoEquilibrado < de)
            break;
        const qsizetype inicio = pulaBrancos(L, de);
        const bool coalesce = QStringView(L).mid(inicio, 8).compare(u"COALESCE", kIgnoraCaixa) == 0;
        if (coalesce) {
            const qsizetype f = fimParenteses(L, de);
            if (f >= 0) {
                saida += QStringView(L).mid(de, f - de);
                de = pulaBrancos(L, f);
                if (de >= n) break;
                continue;
            }
        }
        const QStringView palavra = QStringView(L).mid(de, branco + 1 - de);
        const bool semAspas = coalesce ? aspas != 1 : !palavra.contains(u'\'');
        if (saida.endsWith(QStringLiteral("||")) && !palavra.contains(u"CAST", kIgnoraCaixa) &&
            !palavra.contains(u"CASE", kIgnoraCaixa) && semAspas) {
            if (branco > de && L[branco - 1] == u')')
                saida += QStringLiteral(" cast(") + palavra.left(palavra.size() - 2).toString() + kCastVarchar +
                         QStringLiteral(")) ");
            else
                saida += QStringLiteral(" cast(") + palavra.toString() + kCastVarchar + QStringLiteral(") ");
        } else {
            saida += palavra;
        }
        de = branco + 1;
    }
    antes = L.mid(de);
}

// The left operand of a "||", cast unless it already is text: a cast, a CHAR or
// VARCHAR expression, an unfinished quoted text. A call keeps its name outside the
// cast.
void escreveOperandoEsquerdo(const QString& operando, QString& saida)
{
    if (operando.isEmpty() || contem(operando, QStringLiteral("CAST")) ||
        contem(u' ' + operando, QStringLiteral(" CHAR")) || contem(u' ' + operando, QStringLiteral(" VARCHAR"))) {
        saida += operando + QStringLiteral("||");
    } else if (!operando.contains(u'(')) {
        if (conta(operando, u'\'') == 1) saida += operando + QStringLiteral("||");
        else saida += comCast(operando) + QStringLiteral("||");
    } else {
        const qsizetype a = operando.indexOf(u'(');
        saida += operando.left(a + 1) + comCast(operando.mid(a + 1)) + QStringLiteral("||");
    }
}

// The right operand of the last "||" and the rest of the statement after it.
void escreveUltimoOperando(QString resto, QString& saida)
{
    if (QStringView(resto).mid(pulaBrancos(resto, 0)).startsWith(u"COALESCE", kIgnoraCaixa) ||
        resto.startsWith(u'(')) {
        const QString parte = ateFechaParenteses(resto);
        saida += QStringLiteral("cast (") + parte + kCastVarchar + QStringLiteral(") ");
        trocaPrimeiro(resto, parte, QString(), kExata);
        resto = trim(resto);
    } else {
        const qsizetype virgula = resto.indexOf(u',');
        const QString antesVirgula = virgula < 0 ? QString() : resto.left(virgula);
        if (!contem(antesVirgula, QStringLiteral("CAST"))) {
            const qsizetype branco = resto.indexOf(u' ');
            const qsizetype fecha = resto.indexOf(u')');
            if (fecha >= 0 && (branco < 0 || fecha < branco)) {
                saida += comCast(resto.left(fecha));
                resto = trim(resto.mid(fecha));
            } else if (resto.startsWith(u'\'')) {
                qsizetype f = resto.indexOf(u'\'', 1);
                f = f < 0 ? resto.size() : f + 1;
                saida += comCast(resto.left(f));
                resto = trim(resto.mid(f));
            } else {
                const QString palavra = branco < 0 ? resto : resto.left(branco);
                saida += comCast(palavra);
                resto = trim(resto.mid(palavra.size()));
            }
        } else {
            saida += antesVirgula;
            resto = trim(resto.mid(virgula));
        }
    }
    saida += resto;
}

}  // namespace

QString espacoAgregados(const QString& sql, bool seletor)
{
    return seletor ? semBrancoAposAgregado(sql) : semBrancoAntesParenteses(sql);
}

// The text already handled goes to `saida`; the rest is kept as a start index
// into the statement, and the handled characters just before it serve to write
// the " (" that opens a condition, so no round copies the rest.
QString condicoesJuncao(const QString& sql, bool seletor)
{
    TextoComMaiusculas t{sql, maiusculas(sql)};
    QString saida;
    saida.reserve(sql.size() + 64);
    qsizetype resto = 0;

    // Whether the rest still holds one of these words: the rest is always a tail
    // of the text, so their last occurrences answer it.
    static const std::array<QString, 5> palavrasSeguintes = {
        QStringLiteral("LEFT "), QStringLiteral("RIGHT "), QStringLiteral("INNER "),
        QStringLiteral("FULL "), QStringLiteral("WHERE ")};
    std::array<qsizetype, 5> ultima{};
    for (size_t i = 0; i < palavrasSeguintes.size(); ++i)
        ultima[i] = t.U.lastIndexOf(palavrasSeguintes[i], -1, kExata);

    bool anteriorSemParenteses = false;
    for (int rodada = 0; rodada < kMaxRodadas; ++rodada) {
        const qsizetype on = posExata(t.U, u" ON ", resto);
        if (on < 0) break;
        const QString ateOn = t.s.mid(resto, on + 3 - resto);
        saida += anteriorSemParenteses ? trimRight(ateOn) : trim(ateOn);
        resto = on + 3;  // the rest begins with the blank after ON
        anteriorSemParenteses = false;

        const qsizetype inicio = pulaBrancos(t.s, resto);
        if (inicio < t.s.size() && t.s[inicio] == u'(') continue;
        if (!seletor) {
            bool algumaSeguinte = false;
            for (qsizetype u : ultima) algumaSeguinte = algumaSeguinte || u >= resto;
            if (!algumaSeguinte) {
                anteriorSemParenteses = true;
                continue;
            }
        }

        resto = abreCondicao(t, inicio);
        const qsizetype fim = fimCondicao(t.s, resto);
        if (fim < 0) {
            t.acrescenta(QStringLiteral(") "));
        } else {
            saida += u' ';
            saida += trim(t.s.mid(resto, fim - resto));
            saida += QStringLiteral(") ");
            resto = pulaBrancos(t.s, fim);
        }
    }
    saida += QStringView(t.s).mid(resto);
    return saida;
}

// Each "||" in turn: the text before it is split into what goes out unchanged
// and its left operand, which gets its cast; the last right operand gets its cast
// at the end.
QString concatenacao(const QString& sql)
{
    if (!sql.contains(QStringLiteral("||"))) return sql;
    QString saida;
    saida.reserve(sql.size() + 256);
    qsizetype resto = 0;
    for (;;) {
        const qsizetype operador = sql.indexOf(QStringLiteral("||"), resto);
        if (operador < 0) break;
        QString antes = trim(sql.mid(resto, operador - resto));
        tiraBrancoAposParenteses(antes);
        resto = pulaBrancos(sql, operador + 2);
        passaPalavrasAteOperando(antes, saida);
        escreveOperandoEsquerdo(antes, saida);
    }
    escreveUltimoOperando(trimRight(sql.mid(resto)), saida);
    return saida;
}

QString nomesSqlServer(QString sql)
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
    QString U = maiusculas(sql);
    for (const auto& [oracle, sqlServer] : trocas) {
        const QString velho = QString::fromLatin1(oracle);
        if (posExata(U, velho) < 0) continue;
        trocaTodos(sql, velho, QString::fromLatin1(sqlServer));
        U = maiusculas(sql);
    }
    return trim(sql);
}

QString reescreveParaSqlServer(const QString& sql, bool seletor)
{
    QString s = espacoAgregados(sql, seletor);
    s = condicoesJuncao(s, seletor);
    s = agregadosSobreSubSelects(s, seletor ? kMaxTabelasSeletor : kMaxTabelas);
    if (s.contains(u'\n')) s.replace(u'\n', u' ');
    s = concatenacao(s);
    return nomesSqlServer(s);
}

}  // namespace utils::traducao
