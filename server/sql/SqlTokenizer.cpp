/*
 * Scans SQL text once from left to right and can write a token list back as SQL. tokenizeSql()
 * picks a kind from the first character or two, and a helper finds where the token ends. These
 * helpers take an index and return the index just past what they read, so the position only moves
 * forward. Text that ends too early, or a character no rule accepts, raises EDatabaseError.
 * joinSqlTokens() rebuilds text with its own spacing, so the original layout is not kept.
 */
#include "server/sql/SqlTokenizer.h"

#include "platform/data/Exceptions.h"

#include <optional>

namespace server {

bool SqlToken::is(const char* upperKeyword) const {
    // Only a bare Word can match, so a column quoted as "SELECT" is never taken for the keyword.
    return kind == Word && text.compare(QLatin1String(upperKeyword), Qt::CaseInsensitive) == 0;
}

QString SqlToken::stringValue() const {
    // Tokens that are not plain quoted strings come back unchanged. That includes x'4142', which
    // has kind String but starts with x.
    if (kind != String || text.size() < 2 || !text.startsWith(u'\''))
        return text;
    QString inner = text.mid(1, text.size() - 2);
    // Doubled quotes are folded after the outer pair is cut off: 'it''s' becomes it''s and then
    // it's. makeString() does the reverse.
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
}

namespace {

// Letters are judged by Unicode, so accented names are words. $ and # may continue a word but not
// start one: V$X is one Word, while $X is a Param.
bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Never returns, so callers need no value for the failing path. The argument is decoded as UTF-8
// because it may carry accents.
[[noreturn]] void unterminated(const char* what) {
    throw EDatabaseError(QStringLiteral("Texto SQL incompleto: %1 sem fim").arg(QString::fromUtf8(what)));
}

// Past blanks and comments from i; throws on a comment without its end.
qsizetype skipBlanks(const QString& sql, qsizetype i) {
    const qsizetype n = sql.size();
    for (;;) {
        if (i < n && sql[i].isSpace()) {
            ++i;
        } else if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
            // Stops on the line break itself, which the next round skips as a blank. A line
            // comment may also end with the text, without an error.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                unterminated("comentário");
            i = end + 2;
        } else {
            return i;
        }
    }
}

// Past the closing `close` of a quoted text or name whose body starts at i; a doubled
// closing character stands for itself when `doubled`.
qsizetype endOfQuoted(const QString& sql, qsizetype i, QChar close, bool doubled, const char* what) {
    const qsizetype n = sql.size();
    for (;;) {
        if (i >= n)
            unterminated(what);
        if (sql[i] == close) {
            // This must be tested before the closing return, or 'a''b' would end after a and be
            // read as two strings.
            if (doubled && i + 1 < n && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
}

// Past a number starting at i: digits, a decimal part, and an exponent only when
// digits follow ("15else" is a number and a word).
qsizetype endOfNumber(const QString& sql, qsizetype i) {
    const qsizetype n = sql.size();
    while (i < n && sql[i].isDigit())
        ++i;
    // The point is taken even without digits before or after it, so .5, 1.5 and 1. all pass
    // through here.
    if (i < n && sql[i] == u'.') {
        ++i;
        while (i < n && sql[i].isDigit())
            ++i;
    }
    if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
        // j looks ahead while i stays before the e. In 1e-5 the digit confirms the exponent and i
        // moves on; in 15else it finds l, and i stays after 15.
        qsizetype j = i + 1;
        if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
            ++j;
        if (j < n && sql[j].isDigit()) {
            i = j;
            while (i < n && sql[i].isDigit())
                ++i;
        }
    }
    return i;
}

// Past an operator at i, or i when there is none.
qsizetype endOfOperator(const QString& sql, qsizetype i) {
    static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
    // Pairs are tried before single characters, otherwise <= would come out as < and =. The caller
    // must pass an i inside the text, since the last line reads sql[i] unchecked.
    if (i + 1 < sql.size())
        for (const char* op : twoChar)
            if (sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1]))
                return i + 2;
    return QStringLiteral("+-*/%<>=&|~!").contains(sql[i]) ? i + 1 : i;
}

std::optional<SqlToken::Kind> punctuation(QChar c) {
    switch (c.unicode()) {
    case '(': return SqlToken::LParen;
    case ')': return SqlToken::RParen;
    case ',': return SqlToken::Comma;
    case ';': return SqlToken::Semicolon;
    case '.': return SqlToken::Dot;
    default: return std::nullopt;
    }
}

}  // namespace

// Every branch moves i forward or throws, so the loop ends. The order of the branches matters: x'
// must be tested before words, and a point followed by a digit before punctuation. Empty text, or
// text of blanks and comments only, gives an empty list.
SqlTokens tokenizeSql(const QString& sql) {
    SqlTokens out;
    const qsizetype n = sql.size();
    qsizetype i = skipBlanks(sql, 0);
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype start = i;
        SqlToken::Kind kind = SqlToken::Op;
        if (c == u'\'' || ((c == u'x' || c == u'X') && i + 1 < n && sql[i + 1] == u'\'')) {
            kind = SqlToken::String;
            // The body starts one character after a plain quote and two after x'. The token text
            // still begins at start, so it keeps the prefix and both quotes.
            i = endOfQuoted(sql, i + (c == u'\'' ? 1 : 2), u'\'', true, "texto entre aspas");
        } else if (c == u'"' || c == u'`' || c == u'[') {
            kind = SqlToken::QuotedIdent;
            // A bracketed name closes with ] and has no doubling, so [a]] ends at the first ]. The
            // other two quote characters close with themselves and may be doubled.
            i = endOfQuoted(sql, i + 1, c == u'[' ? QChar(u']') : c, c != u'[', "identificador entre aspas");
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            kind = SqlToken::Number;
            i = endOfNumber(sql, i);
        } else if (isIdentStart(c)) {
            kind = SqlToken::Word;
            while (i < n && isIdentChar(sql[i]))
                ++i;
        } else if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && isIdentChar(sql[i + 1])) {
            kind = SqlToken::Param;
            for (++i; i < n && isIdentChar(sql[i]);)
                ++i;
        } else if (c == u'?') {
            // Takes ? alone or with a number, so ?12 is one token.
            kind = SqlToken::Param;
            for (++i; i < n && sql[i].isDigit();)
                ++i;
        } else if (const auto p = punctuation(c)) {
            kind = *p;
            ++i;
        } else {
            i = endOfOperator(sql, i);
            if (i == start) {
                // The whole character, also one outside the Basic Multilingual Plane (two UTF-16 units).
                const bool par = c.isHighSurrogate() && i + 1 < n && sql[i + 1].isLowSurrogate();
                throw EDatabaseError(QStringLiteral("Caractere inválido no texto SQL: '%1'").arg(sql.mid(i, par ? 2 : 1)));
            }
        }
        out.push_back(SqlToken{kind, sql.mid(start, i - start)});
        i = skipBlanks(sql, i);
    }
    return out;
}

// Joins tokens from `from` up to but not including `to`, which is cut to the list's size; an empty
// range gives empty text. Two operators always get a blank between them, so two minus tokens
// cannot merge into the start of a comment.
QString joinSqlTokens(const SqlTokens& tokens, size_t from, size_t to) {
    QString out;
    if (to > tokens.size())
        to = tokens.size();
    const SqlToken* prev = nullptr;
    for (size_t i = from; i < to; ++i) {
        const SqlToken& t = tokens[i];
        if (prev) {
            // No blank goes before a closing mark, after an opening parenthesis or around a point,
            // nor between a name and its parenthesis: COUNT ( * ) is written COUNT(*), and a , b
            // becomes a, b.
            const bool noSpace = t.kind == SqlToken::Comma || t.kind == SqlToken::RParen || t.kind == SqlToken::Dot ||
                                 t.kind == SqlToken::Semicolon || prev->kind == SqlToken::LParen ||
                                 prev->kind == SqlToken::Dot ||
                                 (t.kind == SqlToken::LParen && (prev->kind == SqlToken::Word || prev->kind == SqlToken::QuotedIdent));
            if (!noSpace)
                out += u' ';
        }
        out += t.text;
        prev = &t;
    }
    return out;
}

SqlToken makeWord(const QString& text) { return SqlToken{SqlToken::Word, text}; }
SqlToken makeOp(const QString& text) { return SqlToken{SqlToken::Op, text}; }
// Takes the bare value and adds the quoting: O'Brien becomes 'O''Brien'.
SqlToken makeString(const QString& value) {
    QString v = value;
    v.replace(QLatin1String("'"), QLatin1String("''"));
    return SqlToken{SqlToken::String, u'\'' + v + u'\''};
}
SqlToken makePunct(SqlToken::Kind kind) {
    switch (kind) {
    case SqlToken::LParen: return SqlToken{kind, QStringLiteral("(")};
    case SqlToken::RParen: return SqlToken{kind, QStringLiteral(")")};
    case SqlToken::Comma: return SqlToken{kind, QStringLiteral(",")};
    case SqlToken::Semicolon: return SqlToken{kind, QStringLiteral(";")};
    case SqlToken::Dot: return SqlToken{kind, QStringLiteral(".")};
    // A kind that is not punctuation gets an empty text, so it adds no characters of its own when
    // joined.
    default: return SqlToken{kind, QString()};
    }
}

}  // namespace server
