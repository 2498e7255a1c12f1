#include "server/sql/SqlTokenizer.h"

#include "platform/data/Exceptions.h"

namespace server {

bool SqlToken::is(const char* upperKeyword) const {
    return kind == Word && text.compare(QLatin1String(upperKeyword), Qt::CaseInsensitive) == 0;
}

QString SqlToken::stringValue() const {
    if (kind != String || text.size() < 2 || !text.startsWith(u'\''))
        return text;
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QLatin1String("''"), QLatin1String("'"));
    return inner;
}

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

[[noreturn]] void unterminated(const char* what) {
    throw EDatabaseError(QStringLiteral("Texto SQL incompleto: %1 sem fim").arg(QString::fromUtf8(what)));
}

}  // namespace

SqlTokens tokenizeSql(const QString& sql) {
    SqlTokens out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto push = [&](SqlToken::Kind k, qsizetype from, qsizetype to) {
        out.push_back(SqlToken{k, sql.mid(from, to - from)});
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                unterminated("comentário");
            i = end + 2;
            continue;
        }
        const qsizetype start = i;
        if (c == u'\'' || ((c == u'x' || c == u'X') && i + 1 < n && sql[i + 1] == u'\'')) {
            i += (c == u'\'') ? 1 : 2;
            for (;;) {
                if (i >= n)
                    unterminated("texto entre aspas");
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(SqlToken::String, start, i);
            continue;
        }
        if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = (c == u'[') ? u']' : c;
            ++i;
            for (;;) {
                if (i >= n)
                    unterminated("identificador entre aspas");
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(SqlToken::QuotedIdent, start, i);
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == u'.') {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            // An exponent only when digits follow: "15else" is a number and a word.
            if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql[j] == u'+' || sql[j] == u'-'))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(SqlToken::Number, start, i);
            continue;
        }
        if (isIdentStart(c)) {
            while (i < n && isIdentChar(sql[i]))
                ++i;
            push(SqlToken::Word, start, i);
            continue;
        }
        if ((c == u':' || c == u'@' || c == u'$') && i + 1 < n && isIdentChar(sql[i + 1])) {
            ++i;
            while (i < n && isIdentChar(sql[i]))
                ++i;
            push(SqlToken::Param, start, i);
            continue;
        }
        if (c == u'?') {
            ++i;
            while (i < n && sql[i].isDigit())
                ++i;
            push(SqlToken::Param, start, i);
            continue;
        }
        switch (c.unicode()) {
        case '(': push(SqlToken::LParen, i, i + 1); ++i; continue;
        case ')': push(SqlToken::RParen, i, i + 1); ++i; continue;
        case ',': push(SqlToken::Comma, i, i + 1); ++i; continue;
        case ';': push(SqlToken::Semicolon, i, i + 1); ++i; continue;
        case '.': push(SqlToken::Dot, i, i + 1); ++i; continue;
        default: break;
        }
        static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>"};
        bool matched = false;
        if (i + 1 < n) {
            for (const char* op : twoChar) {
                if (sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                    push(SqlToken::Op, i, i + 2);
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("+-*/%<>=&|~!").contains(c)) {
            push(SqlToken::Op, i, i + 1);
            ++i;
            continue;
        }
        throw EDatabaseError(QStringLiteral("Caractere inválido no texto SQL: '%1'").arg(c));
    }
    return out;
}

QString joinSqlTokens(const SqlTokens& tokens, size_t from, size_t to) {
    QString out;
    if (to > tokens.size())
        to = tokens.size();
    const SqlToken* prev = nullptr;
    for (size_t i = from; i < to; ++i) {
        const SqlToken& t = tokens[i];
        if (prev) {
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
    default: return SqlToken{kind, QString()};
    }
}

}  // namespace server
