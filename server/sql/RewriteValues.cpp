// Rewriter steps on values: text literals written into or compared with typed
// columns, dates as text, "||", arithmetic on texts and division.
#include "server/sql/RewriteSteps.h"

#include "server/sql/OracleFormats.h"
#include "server/sql/ResultTyper.h"
#include "server/sql/SqlTypes.h"
#include "platform/data/Characters.h"

#include <algorithm>
#include <cstring>

namespace server::rewrite {

// A text literal written into a numeric or date column is converted as the
// database converts it ("1,5" is 1.5); a text that is no number is refused.
SqlToken Rewriter::convertLiteral(const SqlToken& lit, const SqlTypeInfo& info, const QString& columnName) {
    if (lit.kind != SqlToken::String || lit.text.startsWith(u'x') || lit.text.startsWith(u'X'))
        return lit;
    const QString value = lit.stringValue();
    if (info.type == SqlType::Integer || info.type == SqlType::Float) {
        const auto n = oracle::parseNumber(value);
        if (!n)
            throw EDatabaseError(QStringLiteral("Número inválido '%1' para a coluna %2").arg(value, columnName) +
                                 QLatin1String(oracle::kInvalidNumber));
        return SqlToken{SqlToken::Number, QString::number(*n, 'g', 17)};
    }
    if (info.type == SqlType::Date) {
        try {
            const QString v = value.trimmed();
            const TDateTime d = (v.size() >= 10 && v[4] == u'-')
                                    ? oracle::parseDate(v, QStringLiteral("YYYY-MM-DD HH24:MI:SS"))
                                    : oracle::parseDate(v);
            return SqlToken{SqlToken::Number, QString::number(d, 'g', 17)};
        } catch (const EConvertError&) {
            throw EDatabaseError(QStringLiteral("Data inválida '%1' para a coluna %2").arg(value, columnName));
        }
    }
    return lit;
}

// A value written into a column declared with a scale (NUMBER(12,2); INTEGER and
// NUMBER(p) are scale 0) is rounded at that scale, as the database stores it.
void Rewriter::scaleWrittenValue(size_t a, size_t e, const QString& table, const QString& column) {
    const SqlTypeInfo* info = schema_.column(table, column);
    if (!info || e <= a || t[a].is("NULL") || t[a].is("DEFAULT"))
        return;
    int scale = -1;
    if (info->type == SqlType::Integer)
        scale = 0;
    else if (info->type == SqlType::Float && info->precision > 0)
        scale = info->scale;
    if (scale < 0 || (e == a + 1 && t[a].kind == SqlToken::Number && !t[a].text.contains(u'.') && !t[a].text.contains(u'e')))
        return;
    t.insert(t.begin() + qsizetype(e), {CM(), SqlToken{SqlToken::Number, QString::number(scale)}, RP()});
    t.insert(t.begin() + qsizetype(a), {W("ora_scale"), LP()});
}

// CAST(x AS NUMBER(p, s)), NUMERIC, DECIMAL and INTEGER round at the scale (halves
// away from zero: CAST(2.5 AS INTEGER) is 3); SQLite would keep every decimal.
void Rewriter::castScale() {
    for (size_t i = 0; i + 2 < t.size(); ++i) {
        if (!t[i].is("CAST") || t[i + 1].kind != SqlToken::LParen)
            continue;
        const size_t close = closeOf(t, i + 1);
        size_t as = npos;
        const auto dep = tokenDepths(t);
        for (size_t j = i + 2; j < close; ++j)
            if (dep[j] == dep[i + 2] && t[j].is("AS"))
                as = j;
        if (as == npos || as + 1 >= close)
            continue;
        const SqlTypeInfo info = parseDeclaredType(joinSqlTokens(t, as + 1, close));
        int scale = -1;
        if (info.type == SqlType::Integer)
            scale = 0;
        else if (info.type == SqlType::Float && info.precision > 0)
            scale = info.scale;
        if (scale < 0 || (as == i + 3 && t[i + 2].is("NULL")))
            continue;
        t.insert(t.begin() + qsizetype(as), {CM(), SqlToken{SqlToken::Number, QString::number(scale)}, RP()});
        t.insert(t.begin() + qsizetype(i) + 2, {W("ora_scale"), LP()});
    }
}

void Rewriter::writtenValues() {
    if (t.size() < 4)
        return;
    if (t[0].is("INSERT") && t[1].is("INTO")) {
        const QString table = t[2].text.toUpper().remove(u'"');
        size_t k = 3;
        QStringList columns;
        if (k < t.size() && t[k].kind == SqlToken::Word && !t[k].is("VALUES") && !t[k].is("SELECT"))
            ++k;  // alias
        if (k < t.size() && t[k].kind == SqlToken::LParen) {
            const size_t c = closeOf(t, k);
            for (auto [a, e] : splitTopLevel(t, k + 1, c, isComma))
                columns << (e > a ? t[e - 1].text.toUpper().remove(u'"') : QString());
            k = c + 1;
        } else {
            columns = schema_.columnOrder.value(table);
        }
        if (k < t.size() && (t[k].is("SELECT") || (t[k].kind == SqlToken::LParen && k + 1 < t.size() && t[k + 1].is("SELECT")))) {
            insertedSelect(k, table, columns);
            return;
        }
        if (k >= t.size() || !t[k].is("VALUES"))
            return;
        ++k;
        while (k < t.size() && t[k].kind == SqlToken::LParen) {
            const size_t c = closeOf(t, k);
            const auto items = splitTopLevel(t, k + 1, c, isComma);
            for (auto it = items.rbegin(); it != items.rend(); ++it) {  // from the right: wrapping moves what follows
                const auto [a, e] = *it;
                const int col = int(it.base() - items.begin()) - 1;
                if (col >= columns.size())
                    continue;
                writtenValue(a, e, table, columns[col]);
            }
            k = closeOf(t, k) + 1;
            if (k < t.size() && t[k].kind == SqlToken::Comma)
                ++k;
        }
        return;
    }
    if (t[0].is("UPDATE") && (t[1].kind == SqlToken::Word || t[1].kind == SqlToken::QuotedIdent)) {
        const QString table = t[1].text.toUpper().remove(u'"');
        size_t k = 2;
        while (k < t.size() && !t[k].is("SET") && k < 5)
            ++k;
        if (k >= t.size() || !t[k].is("SET"))
            return;
        const auto dep = tokenDepths(t);
        size_t end = t.size();
        for (size_t j = k + 1; j < t.size(); ++j)
            if (dep[j] == 0 && (t[j].is("WHERE") || t[j].is("FROM") || t[j].kind == SqlToken::Semicolon)) {
                end = j;
                break;
            }
        const auto items = splitTopLevel(t, k + 1, end, isComma);
        for (auto it = items.rbegin(); it != items.rend(); ++it) {  // from the right: wrapping moves what follows
            const auto [a, e] = *it;
            const size_t eq = e - a >= 3 && t[a + 1].isOp("=") ? a + 1
                              : e - a >= 5 && t[a + 1].kind == SqlToken::Dot && t[a + 3].isOp("=") ? a + 3
                                                                                                   : npos;
            if (eq == npos)
                continue;
            writtenValue(eq + 1, e, table, t[eq - 1].text.toUpper().remove(u'"'));
        }
    }
}

// The select lists of "INSERT INTO T (cols) SELECT ..." (each block of a UNION)
// give the values of the columns in order.
void Rewriter::insertedSelect(size_t from, const QString& table, const QStringList& columns) {
    const auto dep = tokenDepths(t);
    const int d = dep[from] + (t[from].kind == SqlToken::LParen ? 1 : 0);
    std::vector<std::pair<size_t, size_t>> lists;
    for (size_t j = from; j < t.size(); ++j) {
        if (dep[j] != d || !t[j].is("SELECT"))
            continue;
        size_t a = j + 1, e = t.size();
        if (a < e && (t[a].is("DISTINCT") || t[a].is("ALL") || t[a].is("UNIQUE")))
            ++a;
        for (size_t k = a; k < t.size(); ++k)
            if (dep[k] < d || (dep[k] == d && (t[k].is("FROM") || isClauseEndWord(t[k]) || t[k].kind == SqlToken::Semicolon))) {
                e = k;
                break;
            }
        lists.emplace_back(a, e);
    }
    for (auto l = lists.rbegin(); l != lists.rend(); ++l) {  // from the right: wrapping moves what follows
        const auto items = splitTopLevel(t, l->first, l->second, isComma);
        if (std::any_of(items.begin(), items.end(), [&](auto item) { return item.second > item.first && t[item.second - 1].isOp("*"); }))
            continue;  // "SELECT *": the columns are not written out
        for (size_t col = items.size(); col-- > 0;)
            if (int(col) < columns.size())
                writtenValue(items[col].first, withoutAlias(t, items[col].first, items[col].second), table, columns[int(col)]);
    }
}

// A value [a, e) written into table.column is stored as the database stores it: a
// text into a number or date column is converted ("1,5" is 1.5, "31/12/2026" a date;
// a text that is none is refused), a number is rounded at the column's scale, and a
// value for a VARCHAR2(n) or CHAR(n) column is its text (a decimal with the decimal
// comma), refused when longer than n characters, CHAR blank-padded to n.
void Rewriter::writtenValue(size_t a, size_t e, const QString& table, const QString& column) {
    const SqlTypeInfo* info = schema_.column(table, column);
    if (!info || e <= a || t[a].is("NULL") || t[a].is("DEFAULT"))
        return;
    const QString name = table.toUpper() + u'.' + column.toUpper();
    if (info->type == SqlType::Text) {
        if (e == a + 1 && (t[a].kind == SqlToken::String || t[a].kind == SqlToken::Number) && !t[a].text.startsWith(u'x') &&
            !t[a].text.startsWith(u'X')) {
            QString v = t[a].kind == SqlToken::String ? t[a].stringValue() : oracle::numberToText(t[a].text.toDouble());
            const int size = info->blankPadded ? std::max(info->size, 1) : info->size;
            const qsizetype n = data::characterCount(v);
            if (size > 0 && n > size)
                throw EDatabaseError(oracle::valueTooLarge(name, n, size));
            if (info->blankPadded && n < size)
                v += QString(size - n, u' ');
            t[a] = makeString(v);
            return;
        }
        if (info->size <= 0 && !info->blankPadded)
            return;
        const bool date = Typer(t, schema_).type(a, e).type == SqlType::Date;
        t.insert(t.begin() + qsizetype(e),
                 {CM(), SqlToken{SqlToken::Number, QString::number(info->blankPadded ? std::max(info->size, 1) : info->size)}, CM(),
                  SqlToken{SqlToken::Number, info->blankPadded ? QStringLiteral("1") : QStringLiteral("0")}, CM(), makeString(name),
                  RP()});
        if (date) {  // a date is stored as its text in the session's format
            t.insert(t.begin() + qsizetype(e), {CM(), makeString(QString::fromLatin1(kDateText)), RP()});
            t.insert(t.begin() + qsizetype(a), {W("to_char"), LP()});
        }
        t.insert(t.begin() + qsizetype(a), {W("ora_fit"), LP()});
        return;
    }
    if (e == a + 1) {
        t[a] = convertLiteral(t[a], *info, name);
    } else if ((info->type == SqlType::Integer || info->type == SqlType::Float || info->type == SqlType::Date) &&
               Typer(t, schema_).type(a, e).type == SqlType::Text) {
        // A text expression into a number or date column: converted row by row.
        t.insert(t.begin() + qsizetype(e), RP());
        t.insert(t.begin() + qsizetype(a), {W(info->type == SqlType::Date ? "to_date" : "ora_num"), LP()});
        e += 3;
    }
    scaleWrittenValue(a, e, table, column);
}

namespace {

bool isComparison(const SqlToken& k) {
    static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (const char* op : ops)
        if (k.isOp(op))
            return true;
    return false;
}

}  // namespace

// The operand a literal at `i` is compared with: "x = lit", "lit = x", "x BETWEEN lit
// AND lit", "x IN (lit, ...)" and "x LIKE lit". npos when there is none.
std::pair<size_t, size_t> Rewriter::comparedOperand(size_t i, bool& like) const {
    like = false;
    if (i >= 2 && (isComparison(t[i - 1]) || t[i - 1].is("LIKE")) && endsOperand(t[i - 2])) {
        like = t[i - 1].is("LIKE");
        return {operandStart(i - 2), i - 1};
    }
    if (i + 2 < t.size() && isComparison(t[i + 1]) && (i == 0 || !endsOperand(t[i - 1]) || t[i - 1].kind == SqlToken::LParen))
        return {i + 2, operandEnd(i + 2)};
    if (i >= 2 && (t[i - 1].is("BETWEEN") || (t[i - 1].is("AND") && i >= 4 && t[i - 3].is("BETWEEN")))) {
        const size_t between = t[i - 1].is("BETWEEN") ? i - 1 : i - 3;
        if (between >= 1 && endsOperand(t[between - 1]))
            return {operandStart(between - 1), between};
    }
    // A member of an IN list: the list's "(" follows IN (or NOT IN).
    size_t j = i;
    while (j >= 1 && (t[j - 1].kind == SqlToken::Comma || t[j - 1].kind == SqlToken::LParen) &&
           (t[j - 1].kind == SqlToken::LParen || (j >= 2 && (t[j - 2].kind == SqlToken::String || t[j - 2].kind == SqlToken::Number)))) {
        if (t[j - 1].kind == SqlToken::LParen) {
            if (j >= 3 && t[j - 2].is("IN") && endsOperand(t[j - 3]))
                return {operandStart(j - 3), j - 2};
            if (j >= 4 && t[j - 2].is("IN") && t[j - 3].is("NOT") && endsOperand(t[j - 4]))
                return {operandStart(j - 4), j - 3};
            break;
        }
        j -= 2;
    }
    return {npos, npos};
}

QString Rewriter::trimmedRight(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

// A literal compared with a typed column is read as the database reads it: a text
// against a date or number column is converted ("1,5", "31/12/2026"), a number
// against a text column converts the column (ora_num: "1,3" is 1.3, "x" is an
// invalid number), a date or number column under LIKE is written as text
// (DD/MM/YYYY, decimal comma), and CHAR columns and literals compare blank-padded.
void Rewriter::comparedLiterals() {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != SqlToken::String && t[i].kind != SqlToken::Number)
            continue;
        bool like = false;
        const auto [colFrom, colTo] = comparedOperand(i, like);
        if (colFrom == npos)
            continue;
        if (t[i].kind == SqlToken::String && colTo == colFrom + 1 && t[colFrom].kind == SqlToken::String && !like) {
            // Two literals, both CHAR to the database: trailing blanks do not count.
            t[i] = makeString(trimmedRight(t[i].stringValue()));
            t[colFrom] = makeString(trimmedRight(t[colFrom].stringValue()));
            continue;
        }
        const QString name = columnNameOf(t, colFrom, colTo);
        const SqlTypeInfo* info = name.isEmpty() ? nullptr : schema_.anyColumn(name);
        if (!info)
            continue;
        if (like && (info->type == SqlType::Date || info->type == SqlType::Float || info->type == SqlType::Integer)) {
            const bool date = info->type == SqlType::Date;
            const T close = date ? T{CM(), makeString(QString::fromLatin1(kDateText)), RP()} : T{RP()};
            t.insert(t.begin() + qsizetype(colTo), close.begin(), close.end());
            t.insert(t.begin() + qsizetype(colFrom), {W("to_char"), LP()});
            i += date ? 5 : 3;
        } else if (t[i].kind == SqlToken::String && !like &&
                   (info->type == SqlType::Date || info->type == SqlType::Integer || info->type == SqlType::Float)) {
            t[i] = convertLiteral(t[i], *info, name);
        } else if (t[i].kind == SqlToken::String && !like && info->blankPadded) {
            // The column holds its values padded to its size: so is the literal.
            const QString v = trimmedRight(t[i].stringValue());
            t[i] = makeString(v.leftJustified(std::max(info->size, 1)));
        } else if (t[i].kind == SqlToken::Number && !like && info->type == SqlType::Text) {
            t.insert(t.begin() + qsizetype(colTo), RP());
            t.insert(t.begin() + qsizetype(colFrom), {W("ora_num"), LP()});
            if (colFrom < i)
                i += 3;
        }
    }
}

// TO_CHAR(date) without a mask writes the date, not its day number; so do text
// functions given a date.
void Rewriter::dateToText() {
    const Typer typer(t, schema_);
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].is("TO_CHAR") || t[i + 1].kind != SqlToken::LParen)
            continue;
        const size_t c = closeOf(t, i + 1);
        const auto args = splitTopLevel(t, i + 2, c, isComma);
        if (args.size() == 1 && typer.type(args[0].first, args[0].second).type == SqlType::Date)
            t.insert(t.begin() + qsizetype(c), {CM(), makeString(QString::fromLatin1(kDateText))});
    }
    // A date given to a text function is its text in the session's format.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        const SqlToken& k = t[i];
        if (t[i + 1].kind != SqlToken::LParen ||
            !(k.is("SUBSTR") || k.is("INSTR") || k.is("LENGTH") || k.is("UPPER") || k.is("LOWER") || k.is("LPAD") ||
              k.is("RPAD") || k.is("TRIM") || k.is("LTRIM") || k.is("RTRIM") || k.is("REPLACE") || k.is("ORA_LISTAGG") ||
              k.is("TO_DATE")))  // TO_DATE(date) reads the date's text: the time of day is lost
            continue;
        const size_t c = closeOf(t, i + 1);
        const auto [a, e] = splitTopLevel(t, i + 2, c, isComma).front();
        if (e > a && typer.type(a, e).type == SqlType::Date) {
            t.insert(t.begin() + qsizetype(e), {CM(), makeString(QString::fromLatin1(kDateText)), RP()});
            t.insert(t.begin() + qsizetype(a), {W("to_char"), LP()});
        }
    }
}

// Start of the operand that ends at `last`.
size_t Rewriter::operandStart(size_t last) const {
    const SqlToken& k = t[last];
    if (k.kind == SqlToken::RParen) {
        size_t open = openOf(t, last);
        if (open > 0 && (t[open - 1].kind == SqlToken::Word || t[open - 1].kind == SqlToken::QuotedIdent) &&
            !isKeyword(t[open - 1]))
            return open - 1;
        return open;
    }
    if (k.is("END")) {
        int depth = 0;
        for (size_t i = last + 1; i-- > 0;) {
            if (t[i].is("END"))
                ++depth;
            else if (t[i].is("CASE") && --depth == 0)
                return i;
        }
        throw EDatabaseError(QStringLiteral("Texto SQL com END sem CASE"));
    }
    size_t s = last;
    while (s >= 2 && t[s - 1].kind == SqlToken::Dot)
        s -= 2;
    return s;
}

// Index just past the operand that starts at `first`.
size_t Rewriter::operandEnd(size_t first) const {
    if (first >= t.size())
        throw EDatabaseError(QStringLiteral("Texto SQL incompleto depois de um operador"));
    const SqlToken& k = t[first];
    if (k.isOp("-") || k.isOp("+"))
        return operandEnd(first + 1);
    if (k.kind == SqlToken::LParen)
        return closeOf(t, first) + 1;
    if (k.is("CASE")) {
        int depth = 0;
        for (size_t i = first; i < t.size(); ++i) {
            if (t[i].is("CASE"))
                ++depth;
            else if (t[i].is("END") && --depth == 0)
                return i + 1;
        }
        throw EDatabaseError(QStringLiteral("Texto SQL com CASE sem END"));
    }
    size_t e = first + 1;
    while (e + 1 < t.size() && t[e].kind == SqlToken::Dot)
        e += 2;
    if (e < t.size() && t[e].kind == SqlToken::LParen && (k.kind == SqlToken::Word || k.kind == SqlToken::QuotedIdent))
        return closeOf(t, e) + 1;
    return e;
}

// a || b || c -> ora_concat(a, b, c): a NULL operand gives the others, as in Oracle.
// "||" binds like binary + and -, left to right, below * and /: the operand on its
// left takes in the arithmetic before it (1 + 2 || 'x' is '3x'), the one on its
// right only products and quotients ('x' || 2 * 3 is 'x6'; 'x' || 1 + 2 adds 2 to 'x1').
size_t Rewriter::concatOperandStart(size_t last) const {
    size_t s = operandStart(last);
    for (;;) {
        if (s >= 1 && (t[s - 1].isOp("-") || t[s - 1].isOp("+")) && (s < 2 || !endsOperand(t[s - 2]))) {
            s -= 1;  // a sign
            continue;
        }
        if (s >= 2 && (t[s - 1].isOp("+") || t[s - 1].isOp("-") || t[s - 1].isOp("*") || t[s - 1].isOp("/")) &&
            endsOperand(t[s - 2])) {
            s = operandStart(s - 2);
            continue;
        }
        return s;
    }
}

size_t Rewriter::concatOperandEnd(size_t first) const {
    size_t e = operandEnd(first);
    while (e + 1 < t.size() && (t[e].isOp("*") || t[e].isOp("/")))
        e = operandEnd(e + 1);
    return e;
}

void Rewriter::concat() {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].isOp("||"))
            continue;
        if (i == 0 || !endsOperand(t[i - 1]))
            throw EDatabaseError(QStringLiteral("Operador || sem operando à esquerda"));
        const size_t s = concatOperandStart(i - 1);
        std::vector<std::pair<size_t, size_t>> ops{{s, i}};
        size_t k = i;
        while (k < t.size() && t[k].isOp("||")) {
            const size_t e = concatOperandEnd(k + 1);
            ops.emplace_back(k + 1, e);
            k = e;
        }
        // SQLite takes at most 127 arguments a call: a longer chain is cut into groups.
        constexpr size_t kGroup = 100;
        const bool grouped = ops.size() > kGroup;
        T out{W("ora_concat"), LP()};
        if (grouped)
            appendTokens(out, {W("ora_concat"), LP()});
        const Typer typer(t, schema_);
        for (size_t o = 0; o < ops.size(); ++o) {
            if (grouped && o && o % kGroup == 0)
                appendTokens(out, {RP(), CM(), W("ora_concat"), LP()});
            else if (o)
                out.push_back(CM());
            // A date joins the text in the date format of the sessions, not as its day number.
            const bool date = typer.type(ops[o].first, ops[o].second).type == SqlType::Date;
            if (date)
                appendTokens(out, {W("to_char"), LP()});
            appendTokens(out, slice(t, ops[o]));
            if (date)
                appendTokens(out, {CM(), makeString(QString::fromLatin1(kDateText)), RP()});
        }
        if (grouped)
            out.push_back(RP());
        out.push_back(RP());
        t.erase(t.begin() + qsizetype(s), t.begin() + qsizetype(k));
        t.insert(t.begin() + qsizetype(s), out.begin(), out.end());
        i = s + 1;
    }
}

// Arithmetic on a text: a literal must be a number; a text column is checked row by row.
void Rewriter::arithmetic() {
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        const SqlToken& op = t[i];
        if (!(op.isOp("+") || op.isOp("-") || op.isOp("*") || op.isOp("/")))
            continue;
        if (!endsOperand(t[i - 1]))
            continue;  // unary sign, "select *", "count(*)"
        if (op.isOp("*") && (t[i + 1].kind == SqlToken::RParen || t[i + 1].kind == SqlToken::Comma || isKeyword(t[i + 1])))
            continue;
        i += checkOperand(i - 1, true);  // the operator moves right when its left operand is wrapped
        size_t r = i + 1;
        if (t[r].isOp("-") || t[r].isOp("+"))
            ++r;
        if (r < t.size())
            checkOperand(r, false);
    }
}

// "a / b" divides as decimals (SQLite would divide two whole numbers as integers)
// and a zero divisor is an error, as in the database, not a NULL.
void Rewriter::division() {
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (!t[i].isOp("/") || !endsOperand(t[i - 1]))
            continue;
        // The left operand goes along: NULL / 0 is NULL, not a division by zero.
        const T left = slice(t, operandStart(i - 1), i);
        const size_t e = operandEnd(i + 1);
        t.insert(t.begin() + qsizetype(e), RP());
        t.insert(t.begin() + qsizetype(e), left.begin(), left.end());
        t.insert(t.begin() + qsizetype(e), CM());
        t.insert(t.begin() + qsizetype(i) + 1, {W("ora_divisor"), LP()});
        i += 2;
    }
}

// Returns how many tokens were inserted before the operator that follows a left operand.
size_t Rewriter::checkOperand(size_t at, bool left) {
    const SqlToken& k = t[at];
    if (k.kind == SqlToken::String) {
        if (!oracle::parseNumber(k.stringValue()))
            throw EDatabaseError(QStringLiteral("Operação aritmética com texto não numérico: %1").arg(k.text) +
                                 QLatin1String(oracle::kInvalidNumber));
        t[at] = SqlToken{SqlToken::Number, QString::number(*oracle::parseNumber(k.stringValue()), 'g', 17)};
        return 0;
    }
    // A text column, or an expression of text (a function's, a concatenation's, a
    // CASE's): its value must be a number, row by row.
    size_t s = at, e = at + 1;
    if (left) {
        if (!endsOperand(k) || k.kind == SqlToken::Number || k.kind == SqlToken::Param)
            return 0;
        s = operandStart(at);
    } else {
        if (k.kind != SqlToken::Word && k.kind != SqlToken::QuotedIdent && k.kind != SqlToken::LParen)
            return 0;
        e = operandEnd(at);
        if (e < t.size() && t[e].kind == SqlToken::LParen)
            return 0;
    }
    if (Typer(t, schema_).type(s, e).type != SqlType::Text)
        return 0;
    t.insert(t.begin() + qsizetype(e), RP());
    t.insert(t.begin() + qsizetype(s), {W("ora_num"), LP()});
    return left ? 3 : 0;
}

// The results of a CASE are of one type: a number and a text, or a date and either,
// are the database's ORA-00932, not a column of mixed values.
void Rewriter::caseTypes() {
    const Typer typer(t, schema_);
    auto category = [](SqlType type) -> const char* {
        switch (type) {
        case SqlType::Integer:
        case SqlType::Float: return "NUMBER";
        case SqlType::Text: return "CHAR";
        case SqlType::Date: return "DATE";
        default: return nullptr;
        }
    };
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("CASE"))
            continue;
        const size_t end = operandEnd(i) - 1;  // its END
        int depth = 0, cases = 0;
        size_t start = npos;
        const char* expected = nullptr;
        for (size_t j = i + 1; j <= end; ++j) {
            if (t[j].kind == SqlToken::LParen)
                ++depth;
            else if (t[j].kind == SqlToken::RParen)
                --depth;
            else if (depth == 0 && t[j].is("CASE"))
                ++cases;
            else if (depth == 0 && cases > 0 && t[j].is("END"))
                --cases;
            else if (depth == 0 && cases == 0 && (t[j].is("WHEN") || t[j].is("ELSE") || t[j].is("END") || t[j].is("THEN"))) {
                if (start != npos) {
                    if (const char* got = category(typer.type(start, j).type)) {
                        if (expected && std::strcmp(expected, got) != 0)
                            throw EDatabaseError(QStringLiteral("ORA-00932: tipos de dados inconsistentes: esperado %1, obtido %2 "
                                                                "(inconsistent datatypes: expected %1 got %2) em %3")
                                                     .arg(QLatin1String(expected), QLatin1String(got), joinSqlTokens(t, i, end + 1)));
                        expected = got;
                    }
                }
                start = t[j].is("THEN") || t[j].is("ELSE") ? j + 1 : npos;
            }
        }
    }
}

// A text that meets a number or a date where the database converts it implicitly:
// compared with a number it is read as a number ("1,5"; "x" is an invalid number),
// compared with a date as a date in the session's format (DD/MM/YYYY), as NVL's
// second argument (NVL2's third) it takes the type of the one before, and CAST reads
// it the same way. A literal is converted here, anything else row by row. Returns
// how many tokens were inserted before `e`.
size_t Rewriter::convertText(size_t a, size_t e, SqlType target, const Typer& typer) {
    const bool number = target == SqlType::Integer || target == SqlType::Float;
    if ((!number && target != SqlType::Date) || e <= a || typer.type(a, e).type != SqlType::Text)
        return 0;
    if (e == a + 1 && t[a].kind == SqlToken::String) {
        const QString value = t[a].stringValue();
        if (number) {
            const auto n = oracle::parseNumber(value);
            if (!n)
                throw EDatabaseError(QStringLiteral("Número inválido '%1'").arg(value) + QLatin1String(oracle::kInvalidNumber));
            t[a] = SqlToken{SqlToken::Number, QString::number(*n, 'g', 17)};
        } else {
            try {
                t[a] = SqlToken{SqlToken::Number, QString::number(oracle::parseDate(value.trimmed()), 'g', 17)};
            } catch (const EConvertError&) {
                throw EDatabaseError(QStringLiteral("Data inválida '%1' para o formato DD/MM/YYYY").arg(value));
            }
        }
        return 0;
    }
    t.insert(t.begin() + qsizetype(e), RP());
    t.insert(t.begin() + qsizetype(a), {W(number ? "ora_num" : "to_date"), LP()});
    return 3;
}

void Rewriter::implicitConversions() {
    const Typer typer(t, schema_);
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (isComparison(t[i])) {
            const auto l = comparisonSide(i, true), r = comparisonSide(i, false);
            if (l.first > 0 && (t[l.first - 1].is("SET") || t[l.first - 1].kind == SqlToken::Comma))
                continue;  // an assignment of UPDATE ... SET (writtenValues converts its value)
            const SqlType left = typer.type(l.first, l.second).type, right = typer.type(r.first, r.second).type;
            convertText(r.first, r.second, left, typer);  // the right side first: the left stays in place
            i += convertText(l.first, l.second, right, typer);
        } else if (t[i].is("BETWEEN")) {
            const auto x = comparisonSide(i, true), low = comparisonSide(i, false);
            if (low.second >= t.size() || !t[low.second].is("AND"))
                continue;
            const auto high = comparisonSide(low.second, false);
            const SqlType tx = typer.type(x.first, x.second).type;
            const SqlType tl = typer.type(low.first, low.second).type, th = typer.type(high.first, high.second).type;
            convertText(high.first, high.second, tx, typer);
            convertText(low.first, low.second, tx, typer);
            i += convertText(x.first, x.second, tl != SqlType::Text && tl != SqlType::Unknown ? tl : th, typer);
        } else if ((t[i].is("NVL") || t[i].is("NVL2") || t[i].is("CAST")) && t[i + 1].kind == SqlToken::LParen) {
            const size_t close = closeOf(t, i + 1);
            if (t[i].is("CAST")) {
                const auto dep = tokenDepths(t);
                for (size_t j = i + 2; j < close; ++j)
                    if (dep[j] == dep[i + 2] && t[j].is("AS")) {
                        convertText(i + 2, j, parseDeclaredType(joinSqlTokens(t, j + 1, close)).type, typer);
                        break;
                    }
                continue;
            }
            const auto args = splitTopLevel(t, i + 2, close, isComma);
            const size_t from = t[i].is("NVL") ? 0 : 1;
            if (args.size() == from + 2)
                convertText(args[from + 1].first, args[from + 1].second, typer.type(args[from].first, args[from].second).type, typer);
        }
    }
}

// Bounds of the operand of a comparison operator at `op`: back and forth over
// operands, operators and brackets at its depth, up to a keyword, comma or bracket.
std::pair<size_t, size_t> Rewriter::comparisonSide(size_t op, bool left) const {
    auto partOfOperand = [&](const SqlToken& k) {
        return (k.kind != SqlToken::Word || !isKeyword(k) || k.is("NULL")) && k.kind != SqlToken::Comma &&
               k.kind != SqlToken::Semicolon && !isComparison(k) && !k.isOp("||") && !k.isOp("=");
    };
    if (left) {
        size_t s = op;
        while (s > 0) {
            const SqlToken& k = t[s - 1];
            if (k.kind == SqlToken::RParen)
                s = openOf(t, s - 1);
            else if (k.kind == SqlToken::LParen || !partOfOperand(k))
                break;
            else
                --s;
        }
        return {s, op};
    }
    size_t e = op + 1;
    while (e < t.size()) {
        const SqlToken& k = t[e];
        if (k.kind == SqlToken::LParen)
            e = closeOf(t, e) + 1;
        else if (k.kind == SqlToken::RParen || !partOfOperand(k))
            break;
        else
            ++e;
    }
    return {op + 1, e};
}

// A comparison of sums, differences and products of decimals compares their 15-digit
// decimals, as the database compares its exact results: 0.1 + 0.2 = 0.3 holds. Date
// arithmetic is left alone (a time of day needs every digit).
void Rewriter::decimalComparisons() {
    const Typer typer(t, schema_);
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (!isComparison(t[i]))
            continue;
        for (const bool left : {false, true}) {
            const auto [a, e] = comparisonSide(i, left);
            bool arithmetic = false;
            int depth = 0;
            for (size_t j = a; j < e; ++j) {
                if (t[j].kind == SqlToken::LParen)
                    ++depth;
                else if (t[j].kind == SqlToken::RParen)
                    --depth;
                else if (depth == 0 && j > a && endsOperand(t[j - 1]) &&
                         (t[j].isOp("+") || t[j].isOp("-") || t[j].isOp("*") || t[j].isOp("/")))
                    arithmetic = true;
            }
            if (!arithmetic || typer.type(a, e).type == SqlType::Date)
                continue;
            t.insert(t.begin() + qsizetype(e), RP());
            t.insert(t.begin() + qsizetype(a), {W("ora_decimal"), LP()});
            if (left)
                i += 2;
        }
    }
}

}  // namespace server::rewrite
