#pragma once
// Splits SQL text into tokens for the Oracle compatibility rewriter. Blanks and
// comments are dropped; the rewritten text is produced again from the tokens.
#include <QString>
#include <vector>

namespace server {

struct SqlToken {
    enum Kind { Word, QuotedIdent, String, Number, Param, Op, LParen, RParen, Comma, Semicolon, Dot };
    Kind kind = Word;
    QString text;  // exactly as written (strings with their quotes)

    bool isWord() const { return kind == Word; }
    // Case-insensitive comparison of a bare word with an upper-case keyword.
    bool is(const char* upperKeyword) const;
    bool isOp(const char* op) const { return kind == Op && text == QLatin1String(op); }
    QString upper() const { return text.toUpper(); }
    // The value of a string literal without its quotes.
    QString stringValue() const;
};

using SqlTokens = std::vector<SqlToken>;

// Throws EDatabaseError on an unterminated string, identifier or comment.
SqlTokens tokenizeSql(const QString& sql);

// Writes tokens back as SQL text, one blank between tokens where one is needed.
QString joinSqlTokens(const SqlTokens& tokens, size_t from = 0, size_t to = size_t(-1));

SqlToken makeWord(const QString& text);
SqlToken makeOp(const QString& text);
SqlToken makeString(const QString& value);
SqlToken makePunct(SqlToken::Kind kind);

}  // namespace server
