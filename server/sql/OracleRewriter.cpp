#include "server/sql/OracleRewriter.h"

#include "platform/data/Exceptions.h"
#include "server/sql/OracleFormats.h"

#include <QSet>

namespace server {

namespace {

using T = SqlTokens;
constexpr size_t npos = size_t(-1);
// How a date becomes text where the statement gives no mask.
constexpr const char* kDateText = "DD/MM/YYYY";

[[noreturn]] void Unsupported(const QString& construct) {
    throw EDatabaseError(QStringLiteral("Construção SQL não suportada pela base local: %1").arg(construct));
}

// Words that never end or start an operand.
bool IsKeyword(const SqlToken& t) {
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),    QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),    QStringLiteral("ON"),       QStringLiteral("BY"),
        QStringLiteral("THEN"),   QStringLiteral("ELSE"),   QStringLiteral("WHEN"),     QStringLiteral("CASE"),
        QStringLiteral("AS"),     QStringLiteral("IN"),     QStringLiteral("IS"),       QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"),   QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("UNION"),  QStringLiteral("EXCEPT"),   QStringLiteral("INTERSECT"),
        QStringLiteral("GROUP"),  QStringLiteral("ORDER"),  QStringLiteral("HAVING"),   QStringLiteral("JOIN"),
        QStringLiteral("LEFT"),   QStringLiteral("INNER"),  QStringLiteral("OUTER"),    QStringLiteral("RETURN"),
        QStringLiteral("WITH"),   QStringLiteral("INTO"),   QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("INSERT"), QStringLiteral("PRIOR"),  QStringLiteral("ESCAPE"),   QStringLiteral("EXISTS"),
        QStringLiteral("END"),    QStringLiteral("ASC"),    QStringLiteral("DESC"),     QStringLiteral("LIMIT"),
    };
    return t.kind == SqlToken::Word && words.contains(t.upper());
}

bool EndsOperand(const SqlToken& t) {
    switch (t.kind) {
    case SqlToken::Word: return !IsKeyword(t) || t.is("END") || t.is("NULL");
    case SqlToken::QuotedIdent:
    case SqlToken::String:
    case SqlToken::Number:
    case SqlToken::Param:
    case SqlToken::RParen: return true;
    default: return false;
    }
}

size_t CloseOf(const T& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind == SqlToken::LParen)
            ++depth;
        else if (t[i].kind == SqlToken::RParen && --depth == 0)
            return i;
    }
    throw EDatabaseError(QStringLiteral("Texto SQL com parênteses sem fechamento"));
}

size_t OpenOf(const T& t, size_t close) {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (t[i].kind == SqlToken::RParen)
            ++depth;
        else if (t[i].kind == SqlToken::LParen && --depth == 0)
            return i;
    }
    throw EDatabaseError(QStringLiteral("Texto SQL com parênteses sem abertura"));
}

std::vector<int> Depths(const T& t) {
    std::vector<int> d(t.size());
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == SqlToken::RParen)
            --depth;
        d[i] = depth;
        if (t[i].kind == SqlToken::LParen)
            ++depth;
    }
    return d;
}

// Splits [from, to) at top-level tokens for which `sep` holds.
template <typename Pred>
std::vector<std::pair<size_t, size_t>> Split(const T& t, size_t from, size_t to, Pred sep) {
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t start = from;
    for (size_t i = from; i < to; ++i) {
        if (t[i].kind == SqlToken::LParen)
            ++depth;
        else if (t[i].kind == SqlToken::RParen)
            --depth;
        else if (depth == 0 && sep(t[i])) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    }
    parts.emplace_back(start, to);
    return parts;
}

bool IsClauseEndWord(const SqlToken& k) {
    return k.is("ORDER") || k.is("GROUP") || k.is("HAVING") || k.is("UNION") || k.is("INTERSECT") || k.is("EXCEPT") ||
           k.is("CONNECT") || k.is("START") || k.is("WHERE");
}

auto IsComma = [](const SqlToken& k) { return k.kind == SqlToken::Comma; };
auto IsAnd = [](const SqlToken& k) { return k.is("AND"); };

T Slice(const T& t, size_t from, size_t to) { return T(t.begin() + qsizetype(from), t.begin() + qsizetype(to)); }
T Slice(const T& t, std::pair<size_t, size_t> r) { return Slice(t, r.first, r.second); }
void Append(T& out, const T& more) { out.insert(out.end(), more.begin(), more.end()); }
void Append(T& out, std::initializer_list<SqlToken> more) { out.insert(out.end(), more.begin(), more.end()); }
SqlToken W(const char* s) { return makeWord(QString::fromLatin1(s)); }
SqlToken LP() { return makePunct(SqlToken::LParen); }
SqlToken RP() { return makePunct(SqlToken::RParen); }
SqlToken CM() { return makePunct(SqlToken::Comma); }
SqlToken DOT() { return makePunct(SqlToken::Dot); }

// A column reference [qualifier .] name: returns its last word, or empty.
QString ColumnName(const T& t, size_t from, size_t to) {
    if (to == from + 1 && (t[from].kind == SqlToken::Word || t[from].kind == SqlToken::QuotedIdent) && !IsKeyword(t[from]))
        return t[from].text.toUpper().remove(u'"');
    if (to == from + 3 && t[from + 1].kind == SqlToken::Dot && t[from + 2].kind != SqlToken::Op)
        return t[from + 2].text.toUpper().remove(u'"');
    return QString();
}

// ---- result types ------------------------------------------------------------------

class Typer {
public:
    Typer(const T& tokens, const SqlSchemaInfo& schema) : t(tokens), schema_(schema) {}

    SqlTypeInfo type(size_t a, size_t b) const {
        if (a >= b)
            return {};
        if (t[a].kind == SqlToken::LParen && CloseOf(t, a) == b - 1)
            return type(a + 1, b - 1);
        if (t[a].is("SELECT"))
            return scalarSelect(a, b);
        // Top-level operators.
        std::vector<size_t> addOps;
        bool mulDiv = false;
        int depth = 0;
        for (size_t i = a; i < b; ++i) {
            if (t[i].kind == SqlToken::LParen)
                ++depth;
            else if (t[i].kind == SqlToken::RParen)
                --depth;
            else if (depth == 0 && t[i].is("CASE"))
                break;
            else if (depth == 0 && t[i].kind == SqlToken::Op && i > a && EndsOperand(t[i - 1])) {
                if (t[i].isOp("+") || t[i].isOp("-"))
                    addOps.push_back(i);
                else if (t[i].isOp("*") || t[i].isOp("/") || t[i].isOp("%"))
                    mulDiv = true;
                else
                    return {};
            }
        }
        if (!addOps.empty()) {
            const SqlTypeInfo first = type(a, addOps[0]);
            int dates = first.type == SqlType::Date ? 1 : 0;
            bool allInt = first.type == SqlType::Integer;
            for (size_t k = 0; k < addOps.size(); ++k) {
                const SqlTypeInfo o = type(addOps[k] + 1, k + 1 < addOps.size() ? addOps[k + 1] : b);
                dates += o.type == SqlType::Date ? 1 : 0;
                allInt = allInt && o.type == SqlType::Integer;
            }
            if (first.type == SqlType::Date && dates == 1)
                return {SqlType::Date};
            return {allInt ? SqlType::Integer : SqlType::Float};
        }
        if (mulDiv)
            return {SqlType::Float};
        if (b - a == 1) {
            const SqlToken& k = t[a];
            if (k.kind == SqlToken::Number)
                return {k.text.contains(u'.') || k.text.contains(u'e', Qt::CaseInsensitive) ? SqlType::Float : SqlType::Integer};
            if (k.kind == SqlToken::String)
                return {SqlType::Text, int(k.stringValue().size())};
        }
        const QString col = ColumnName(t, a, b);
        if (!col.isEmpty()) {
            if (const SqlTypeInfo* info = schema_.anyColumn(col))
                return *info;
            return {};
        }
        if (t[a].is("CASE")) {
            int d = 0;
            for (size_t i = a; i < b; ++i) {
                if (t[i].kind == SqlToken::LParen)
                    ++d;
                else if (t[i].kind == SqlToken::RParen)
                    --d;
                else if (d == 0 && t[i].is("THEN")) {
                    size_t e = i + 1;
                    int dd = 0, cases = 0;
                    for (; e < b; ++e) {
                        if (t[e].kind == SqlToken::LParen)
                            ++dd;
                        else if (t[e].kind == SqlToken::RParen)
                            --dd;
                        else if (dd == 0 && t[e].is("CASE"))
                            ++cases;
                        else if (dd == 0 && t[e].is("END") && cases > 0)
                            --cases;
                        else if (dd == 0 && cases == 0 && (t[e].is("WHEN") || t[e].is("ELSE") || t[e].is("END")))
                            break;
                    }
                    return type(i + 1, e);
                }
            }
            return {};
        }
        if (t[a].kind == SqlToken::Word && a + 1 < b && t[a + 1].kind == SqlToken::LParen && CloseOf(t, a + 1) == b - 1)
            return function(t[a].upper(), a + 2, b - 1);
        return {};
    }

private:
    const T& t;
    const SqlSchemaInfo& schema_;

    // A sub-select used as a value: the type of its one column.
    SqlTypeInfo scalarSelect(size_t a, size_t b) const {
        int depth = 0;
        size_t end = b;
        for (size_t i = a + 1; i < b; ++i) {
            if (t[i].kind == SqlToken::LParen)
                ++depth;
            else if (t[i].kind == SqlToken::RParen)
                --depth;
            else if (depth == 0 && (t[i].is("FROM") || IsClauseEndWord(t[i]))) {
                end = i;
                break;
            }
        }
        size_t from = a + 1;
        if (from < end && (t[from].is("DISTINCT") || t[from].is("ALL")))
            ++from;
        if (from < end && end - from >= 2 && t[end - 2].is("AS"))
            end -= 2;
        else if (end - from >= 2 && (t[end - 1].kind == SqlToken::Word || t[end - 1].kind == SqlToken::QuotedIdent) &&
                 !t[end - 1].is("END") && t[end - 2].kind != SqlToken::Dot && t[end - 2].kind != SqlToken::Op &&
                 EndsOperand(t[end - 2]))
            end -= 1;
        return type(from, end);
    }

    SqlTypeInfo function(const QString& name, size_t a, size_t b) const {
        const auto args = Split(t, a, b, IsComma);
        auto argType = [&](size_t n) { return n < args.size() ? type(args[n].first, args[n].second) : SqlTypeInfo{}; };
        auto firstKnown = [&](size_t from, size_t step) {
            for (size_t n = from; n < args.size(); n += step) {
                const SqlTypeInfo ti = argType(n);
                if (ti.type != SqlType::Unknown)
                    return ti;
            }
            return SqlTypeInfo{};
        };
        if (name == u"CAST") {
            for (size_t i = b; i-- > a;)
                if (t[i].is("AS"))
                    return parseDeclaredType(joinSqlTokens(t, i + 1, b));
            return {};
        }
        static const QSet<QString> dates = {QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"),
                                            QStringLiteral("SYSDATE")};
        static const QSet<QString> texts = {
            QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"), QStringLiteral("LPAD"),       QStringLiteral("RPAD"),
            QStringLiteral("UPPER"),   QStringLiteral("LOWER"),  QStringLiteral("TRIM"),       QStringLiteral("LTRIM"),
            QStringLiteral("RTRIM"),   QStringLiteral("REPLACE"), QStringLiteral("ORA_CONCAT"), QStringLiteral("ORA_LISTAGG"),
            QStringLiteral("SYS_GUID"), QStringLiteral("GROUP_CONCAT")};
        static const QSet<QString> integers = {QStringLiteral("COUNT"), QStringLiteral("INSTR"), QStringLiteral("LENGTH"),
                                               QStringLiteral("SIGN"), QStringLiteral("EXTRACT")};
        static const QSet<QString> floats = {QStringLiteral("TO_NUMBER"), QStringLiteral("MOD"),  QStringLiteral("MONTHS_BETWEEN"),
                                             QStringLiteral("SUM"),       QStringLiteral("AVG"),  QStringLiteral("ABS"),
                                             QStringLiteral("CEIL"),      QStringLiteral("FLOOR"), QStringLiteral("ORA_NUM"), QStringLiteral("ORA_DIVISOR"),
                                             QStringLiteral("TOTAL")};
        if (dates.contains(name))
            return {SqlType::Date};
        if (texts.contains(name))
            return {SqlType::Text};
        if (integers.contains(name))
            return {SqlType::Integer};
        if (floats.contains(name))
            return {SqlType::Float};
        if (name == u"TRUNC" || name == u"ROUND") {
            const SqlTypeInfo first = argType(0);
            if (args.size() > 1 && args[1].second == args[1].first + 1 && t[args[1].first].kind == SqlToken::String)
                return {SqlType::Date};
            if (first.type == SqlType::Date && args.size() == 1)
                return first;
            return {first.type == SqlType::Integer ? SqlType::Integer : SqlType::Float};
        }
        if (name == u"NVL" || name == u"COALESCE" || name == u"GREATEST" || name == u"LEAST" || name == u"MAX" ||
            name == u"MIN" || name == u"IFNULL")
            return firstKnown(0, 1);
        if (name == u"NVL2")
            return firstKnown(1, 1);
        if (name == u"DECODE") {
            SqlTypeInfo ti = firstKnown(2, 2);
            if (ti.type == SqlType::Unknown && args.size() % 2 == 0)
                ti = argType(args.size() - 1);
            return ti;
        }
        return {};
    }
};


class Rewriter {
public:
    Rewriter(T tokens, const SqlSchemaInfo& schema) : t(std::move(tokens)), schema_(schema) {}

    T run() {
        emptyStrings();
        sysdate();
        simpleWords();
        deleteWithoutFrom();
        forUpdate();
        extract();
        trimFrom();
        listagg();
        while (connectBy()) {
        }
        outerJoins();
        updateJoinView();
        dmlAliases();
        writtenValues();
        comparedLiterals();
        dateToText();
        concat();
        arithmetic();
        division();
        nullsOrder();
        return std::move(t);
    }

private:
    T t;
    const SqlSchemaInfo& schema_;

    // Oracle holds the empty text as NULL, wherever it is written.
    void emptyStrings() {
        for (auto& k : t)
            if (k.kind == SqlToken::String && k.text == u"''")
                k = W("NULL");
    }

    void sysdate() {
        for (size_t i = 0; i < t.size(); ++i) {
            const SqlToken& k = t[i];
            if (!(k.is("SYSDATE") || k.is("SYSTIMESTAMP") || k.is("CURRENT_DATE") || k.is("CURRENT_TIMESTAMP")))
                continue;
            if ((i > 0 && t[i - 1].kind == SqlToken::Dot) || (i + 1 < t.size() && t[i + 1].kind == SqlToken::LParen))
                continue;
            t[i] = W("sysdate");
            t.insert(t.begin() + qsizetype(i) + 1, {LP(), RP()});
        }
    }

    void simpleWords() {
        for (auto& k : t) {
            if (k.is("MINUS"))
                k = W("EXCEPT");
            else if (k.kind == SqlToken::Word && (k.text.contains(u'$') || k.text.contains(u'#')))
                k = SqlToken{SqlToken::QuotedIdent, u'"' + k.text.toUpper() + u'"'};  // V$INSTANCE
        }
    }

    // "DELETE tbl WHERE ..." is "DELETE FROM tbl WHERE ...".
    void deleteWithoutFrom() {
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("DELETE") || t[i + 1].is("FROM") || t[i + 1].kind == SqlToken::Semicolon)
                continue;
            if (i > 0 && t[i - 1].kind != SqlToken::Semicolon)
                continue;  // a trigger event ("AFTER DELETE ON") and the like
            t.insert(t.begin() + qsizetype(i) + 1, W("FROM"));
        }
    }

    // Row locks are not taken: the database file is locked as a whole while writing.
    void forUpdate() {
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("FOR") || !t[i + 1].is("UPDATE"))
                continue;
            size_t j = i + 2;
            if (j < t.size() && t[j].is("OF")) {
                ++j;
                while (j < t.size() && (t[j].kind == SqlToken::Word || t[j].kind == SqlToken::QuotedIdent ||
                                        t[j].kind == SqlToken::Dot || t[j].kind == SqlToken::Comma) &&
                       !t[j].is("NOWAIT") && !t[j].is("WAIT") && !t[j].is("SKIP"))
                    ++j;
            }
            if (j < t.size() && t[j].is("NOWAIT"))
                ++j;
            else if (j + 1 < t.size() && t[j].is("WAIT") && t[j + 1].kind == SqlToken::Number)
                j += 2;
            else if (j + 1 < t.size() && t[j].is("SKIP") && t[j + 1].is("LOCKED"))
                j += 2;
            t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(j));
            --i;
        }
    }

    void extract() {
        for (size_t i = 0; i + 3 < t.size(); ++i) {
            if (!t[i].is("EXTRACT") || t[i + 1].kind != SqlToken::LParen)
                continue;
            const QString unit = t[i + 2].upper();
            if (!t[i + 3].is("FROM"))
                Unsupported(QStringLiteral("EXTRACT(%1 ...)").arg(unit));
            static const QSet<QString> units = {QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                                                QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
            if (!units.contains(unit))
                Unsupported(QStringLiteral("EXTRACT(%1 FROM ...)").arg(unit));
            t[i] = W("extract");
            t[i + 2] = makeString(unit);
            t[i + 3] = CM();
        }
    }

    // TRIM([LEADING | TRAILING | BOTH] [chars] FROM text) -> ltrim/rtrim/trim(text, chars).
    void trimFrom() {
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("TRIM") || t[i + 1].kind != SqlToken::LParen)
                continue;
            const size_t c = CloseOf(t, i + 1);
            const auto dep = Depths(t);
            size_t from = npos;
            for (size_t j = i + 2; j < c; ++j)
                if (dep[j] == dep[i + 1] + 1 && t[j].is("FROM")) {
                    from = j;
                    break;
                }
            if (from == npos)
                continue;
            size_t a = i + 2;
            const char* fn = "trim";
            if (t[a].is("LEADING") || t[a].is("TRAILING") || t[a].is("BOTH")) {
                fn = t[a].is("LEADING") ? "ltrim" : (t[a].is("TRAILING") ? "rtrim" : "trim");
                ++a;
            }
            T out{W(fn), LP()};
            Append(out, Slice(t, from + 1, c));
            out.push_back(CM());
            if (a < from)
                Append(out, Slice(t, a, from));
            else
                out.push_back(makeString(QStringLiteral(" ")));
            out.push_back(RP());
            t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(c) + 1);
            t.insert(t.begin() + qsizetype(i), out.begin(), out.end());
        }
    }

    // LISTAGG(value, sep) WITHIN GROUP (ORDER BY keys) -> ora_listagg(value, sep, 'dirs', keys).
    void listagg() {
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("LISTAGG") || t[i + 1].kind != SqlToken::LParen)
                continue;
            const size_t c = CloseOf(t, i + 1);
            const auto args = Split(t, i + 2, c, IsComma);
            if (args.size() > 2)
                Unsupported(QStringLiteral("LISTAGG com mais de dois argumentos"));
            T out{W("ora_listagg"), LP()};
            Append(out, Slice(t, args[0]));
            out.push_back(CM());
            if (args.size() > 1)
                Append(out, Slice(t, args[1]));
            else
                out.push_back(W("NULL"));
            size_t end = c + 1;
            QString dirs;
            T keys;
            if (c + 3 < t.size() && t[c + 1].is("WITHIN") && t[c + 2].is("GROUP") && t[c + 3].kind == SqlToken::LParen) {
                const size_t c2 = CloseOf(t, c + 3);
                if (c2 < c + 6 || !(t[c + 4].is("ORDER") && t[c + 5].is("BY")))
                    Unsupported(QStringLiteral("LISTAGG ... WITHIN GROUP sem ORDER BY"));
                for (auto [a, b] : Split(t, c + 6, c2, IsComma)) {
                    QChar dir = u'A';
                    if (b > a + 1 && (t[b - 1].is("FIRST") || t[b - 1].is("LAST")) && t[b - 2].is("NULLS"))
                        b -= 2;
                    if (b > a && (t[b - 1].is("ASC") || t[b - 1].is("DESC"))) {
                        dir = t[b - 1].is("DESC") ? u'D' : u'A';
                        --b;
                    }
                    dirs += dir;
                    keys.push_back(CM());
                    Append(keys, Slice(t, a, b));
                }
                end = c2 + 1;
            }
            out.push_back(CM());
            out.push_back(makeString(dirs.isEmpty() ? QStringLiteral("A") : dirs));
            Append(out, keys);
            out.push_back(RP());
            t.erase(t.begin() + qsizetype(i), t.begin() + qsizetype(end));
            t.insert(t.begin() + qsizetype(i), out.begin(), out.end());
        }
    }

    struct Block {
        size_t select = npos, from = npos, where = npos, end = npos;
    };

    // The query block around position p: its SELECT, FROM and WHERE at the same depth.
    Block blockAt(const std::vector<int>& dep, size_t p) const {
        Block b;
        const int d = dep[p];
        for (size_t i = p + 1; i-- > 0;) {
            if (dep[i] < d)
                break;
            if (dep[i] == d && t[i].is("SELECT")) {
                b.select = i;
                break;
            }
        }
        b.end = t.size();
        for (size_t i = p; i < t.size(); ++i) {
            if (dep[i] < d || (dep[i] == d && t[i].kind == SqlToken::Semicolon)) {
                b.end = i;
                break;
            }
        }
        if (b.select == npos)
            return b;
        for (size_t i = b.select + 1; i < p; ++i) {
            if (dep[i] != d)
                continue;
            if (t[i].is("FROM") && b.from == npos)
                b.from = i;
            else if (t[i].is("WHERE") && b.from != npos && b.where == npos)
                b.where = i;
            else if (t[i].is("SELECT")) {  // an earlier block of a compound
                b.from = b.where = npos;
            }
        }
        return b;
    }

    static bool IsClauseEnd(const SqlToken& k) { return !k.is("WHERE") && IsClauseEndWord(k); }

    void replaceLevel(T& part) const {
        for (size_t i = 0; i < part.size(); ++i) {
            if (part[i].is("LEVEL") && !(i > 0 && part[i - 1].kind == SqlToken::Dot) &&
                !(i + 1 < part.size() && part[i + 1].kind == SqlToken::LParen)) {
                part[i] = W("connect_by_level");
                part.insert(part.begin() + qsizetype(i) + 1, {DOT(), W("lvl")});
                i += 2;
            }
        }
    }

    // SELECT ... FROM ... [WHERE ...] CONNECT BY LEVEL <= n [AND PRIOR key = key ...]
    // [AND PRIOR SYS_GUID() IS NOT NULL]: every row of the block is repeated for
    // LEVEL 1 to n, through a recursive list of levels.
    bool connectBy() {
        const auto dep = Depths(t);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("CONNECT") || !t[i + 1].is("BY"))
                continue;
            const int d = dep[i];
            const Block b = blockAt(dep, i);
            if (b.select == npos || b.from == npos)
                Unsupported(QStringLiteral("CONNECT BY fora de um SELECT ... FROM"));
            size_t condEnd = b.end;
            for (size_t j = i + 2; j < b.end; ++j) {
                if (dep[j] == d && IsClauseEnd(t[j])) {
                    condEnd = j;
                    break;
                }
            }
            for (size_t j = b.select; j < b.end; ++j)
                if (dep[j] == d && t[j].is("START") && j + 1 < b.end && t[j + 1].is("WITH"))
                    Unsupported(QStringLiteral("CONNECT BY com START WITH"));
            T bound;
            bool strict = false, keyed = false;
            for (auto [a, e] : Split(t, i + 2, condEnd, IsAnd)) {
                const QString text = joinSqlTokens(t, a, e);
                if (e - a >= 3 && t[a].is("LEVEL") && (t[a + 1].isOp("<=") || t[a + 1].isOp("<")) && bound.empty()) {
                    strict = t[a + 1].isOp("<");
                    bound = Slice(t, a + 2, e);
                    continue;
                }
                const QString compact = text.toUpper().remove(u' ');
                if (compact == u"PRIORSYS_GUID()ISNOTNULL" || compact == u"PRIORDBMS_RANDOM.VALUEISNOTNULL")
                    continue;
                // PRIOR x = y with x and y the same column (of the same or a joined table).
                size_t eq = npos;
                for (size_t j = a; j < e; ++j)
                    if (t[j].isOp("="))
                        eq = j;
                if (eq != npos) {
                    size_t la = a, rb = eq + 1;
                    bool prior = false;
                    if (t[la].is("PRIOR")) {
                        ++la;
                        prior = true;
                    }
                    if (rb < e && t[rb].is("PRIOR")) {
                        ++rb;
                        prior = !prior;
                    }
                    const QString l = ColumnName(t, la, eq), r = ColumnName(t, rb, e);
                    if (prior && !l.isEmpty() && l == r) {
                        keyed = true;
                        continue;
                    }
                }
                Unsupported(QStringLiteral("CONNECT BY %1").arg(text));
            }
            if (bound.empty())
                Unsupported(QStringLiteral("CONNECT BY sem LEVEL <= n"));
            const size_t fromEnd = b.where != npos ? b.where : i;
            T fromList = Slice(t, b.from + 1, fromEnd);
            if (!keyed && !(fromList.size() == 1 && fromList[0].is("DUAL")))
                Unsupported(QStringLiteral("CONNECT BY sem PRIOR sobre uma tabela de várias linhas"));
            T where = b.where != npos ? Slice(t, b.where + 1, i) : T();
            T items = Slice(t, b.select + 1, b.from);
            T rest = Slice(t, condEnd, b.end);
            replaceLevel(items);
            replaceLevel(where);
            replaceLevel(rest);

            T out{W("WITH"), W("RECURSIVE"), W("connect_by_level"), LP(), W("lvl"), RP(), W("AS"), LP(), W("SELECT"),
                  MakeToken(SqlToken::Number, "1"), W("UNION"), W("ALL"), W("SELECT"), W("lvl"), makeOp(QStringLiteral("+")),
                  MakeToken(SqlToken::Number, "1"), W("FROM"), W("connect_by_level"), W("WHERE"), W("lvl"),
                  makeOp(QStringLiteral("<")), LP(), W("SELECT"), W("max"), LP()};
            Append(out, bound);
            Append(out, {RP(), W("FROM")});
            Append(out, fromList);
            if (!where.empty()) {
                out.push_back(W("WHERE"));
                Append(out, Slice(t, b.where + 1, i));
            }
            Append(out, {RP(), RP(), W("SELECT")});
            Append(out, items);
            out.push_back(W("FROM"));
            Append(out, fromList);
            Append(out, {CM(), W("connect_by_level"), W("WHERE")});
            if (!where.empty()) {
                out.push_back(LP());
                Append(out, where);
                Append(out, {RP(), W("AND")});
            }
            Append(out, {W("connect_by_level"), DOT(), W("lvl"), makeOp(strict ? QStringLiteral("<") : QStringLiteral("<=")), LP()});
            Append(out, bound);
            out.push_back(RP());
            Append(out, rest);
            if (b.select > 0 && t[b.select - 1].kind != SqlToken::LParen && t[b.select - 1].kind != SqlToken::Semicolon)
                Unsupported(QStringLiteral("CONNECT BY em parte de uma consulta composta"));
            t.erase(t.begin() + qsizetype(b.select), t.begin() + qsizetype(b.end));
            t.insert(t.begin() + qsizetype(b.select), out.begin(), out.end());
            return true;
        }
        return false;
    }

    static SqlToken MakeToken(SqlToken::Kind k, const char* text) { return SqlToken{k, QString::fromLatin1(text)}; }

    static bool IsOuterMark(const T& t, size_t j) {
        return j + 2 < t.size() && t[j].kind == SqlToken::LParen && t[j + 1].isOp("+") && t[j + 2].kind == SqlToken::RParen;
    }

    // a.x = b.y(+): b becomes "LEFT JOIN b ON a.x = b.y" after the other tables of the
    // FROM list, with every condition that marks b; one block at a time.
    void outerJoins() {
        for (;;) {
            const auto dep = Depths(t);
            size_t mark = npos;
            for (size_t i = 0; i < t.size() && mark == npos; ++i)
                if (IsOuterMark(t, i))
                    mark = i;
            if (mark == npos)
                return;
            const Block b = blockAt(dep, mark);
            if (b.select == npos || b.from == npos || b.where == npos || mark < b.where)
                Unsupported(QStringLiteral("junção externa (+) fora da cláusula WHERE"));
            const int d = dep[b.where];
            size_t whereEnd = b.end;
            for (size_t j = b.where + 1; j < b.end; ++j)
                if (dep[j] == d && IsClauseEnd(t[j])) {
                    whereEnd = j;
                    break;
                }
            // Conditions by the table their (+) marks.
            QHash<QString, T> joinConds;
            T whereRest;
            for (auto [a, e] : Split(t, b.where + 1, whereEnd, IsAnd)) {
                QString q;
                for (size_t j = a; j < e; ++j) {
                    if (!IsOuterMark(t, j))
                        continue;
                    if (j < a + 3 || t[j - 2].kind != SqlToken::Dot)
                        Unsupported(QStringLiteral("junção externa (+) sem coluna qualificada"));
                    const QString mq = t[j - 3].upper();
                    if (!q.isEmpty() && q != mq)
                        Unsupported(QStringLiteral("junção externa (+) sobre duas tabelas na mesma condição"));
                    q = mq;
                }
                if (!q.isEmpty()) {
                    for (size_t j = a; j < e; ++j)
                        if (dep[j] == d && t[j].is("OR"))
                            Unsupported(QStringLiteral("junção externa (+) dentro de OR"));
                }
                T part;
                for (size_t j = a; j < e; ++j) {
                    if (IsOuterMark(t, j)) {
                        j += 2;
                        continue;
                    }
                    part.push_back(t[j]);
                }
                T& dest = q.isEmpty() ? whereRest : joinConds[q];
                if (!dest.empty())
                    dest.push_back(W("AND"));
                Append(dest, part);
            }
            // The FROM entries of the marked tables leave the list and come back as LEFT JOINs.
            T fromKept, joins;
            int joined = 0;
            for (auto [a, e] : Split(t, b.from + 1, b.where, IsComma)) {
                const bool simple = (e - a == 1) || (e - a == 2) || (e - a == 3 && t[a + 1].is("AS"));
                const QString alias = t[e - 1].upper();
                if (simple && joinConds.contains(alias) &&
                    (t[a].kind == SqlToken::Word || t[a].kind == SqlToken::QuotedIdent)) {
                    Append(joins, {W("LEFT"), W("JOIN")});
                    Append(joins, Slice(t, a, e));
                    joins.push_back(W("ON"));
                    Append(joins, joinConds.value(alias));
                    ++joined;
                    continue;
                }
                if (!fromKept.empty())
                    fromKept.push_back(CM());
                Append(fromKept, Slice(t, a, e));
            }
            if (joined != joinConds.size() || fromKept.empty())
                Unsupported(QStringLiteral("junção externa (+) sobre %1").arg(QStringList(joinConds.keys()).join(u',')));
            T out{W("FROM")};
            Append(out, fromKept);
            Append(out, joins);
            if (!whereRest.empty()) {
                out.push_back(W("WHERE"));
                Append(out, whereRest);
            }
            t.erase(t.begin() + qsizetype(b.from), t.begin() + qsizetype(whereEnd));
            t.insert(t.begin() + qsizetype(b.from), out.begin(), out.end());
        }
    }

    // UPDATE (SELECT d.c c_d, o.c c_o FROM T d, T o WHERE ...) SET c_d = c_o
    // -> UPDATE T AS d SET c = o.c FROM T AS o WHERE ...
    void updateJoinView() {
        if (t.size() < 4 || !t[0].is("UPDATE") || t[1].kind != SqlToken::LParen || !t[2].is("SELECT"))
            return;
        const size_t c = CloseOf(t, 1);
        const auto dep = Depths(t);
        size_t from = npos, where = npos;
        for (size_t j = 3; j < c; ++j) {
            if (dep[j] != 1)
                continue;
            if (t[j].is("FROM") && from == npos)
                from = j;
            else if (t[j].is("WHERE") && from != npos && where == npos)
                where = j;
            else if (IsClauseEnd(t[j]) || t[j].is("DISTINCT"))
                Unsupported(QStringLiteral("UPDATE de visão com %1").arg(t[j].upper()));
        }
        if (from == npos)
            Unsupported(QStringLiteral("UPDATE de visão sem FROM"));
        struct Item {
            QString qualifier, column;
        };
        QHash<QString, Item> items;
        for (auto [a, e] : Split(t, 3, from, IsComma)) {
            if (e - a < 3 || t[a + 1].kind != SqlToken::Dot)
                Unsupported(QStringLiteral("UPDATE de visão com coluna calculada: %1").arg(joinSqlTokens(t, a, e)));
            Item it{t[a].upper(), t[a + 2].text};
            QString alias = t[a + 2].upper();
            if (e - a == 4)
                alias = t[a + 3].upper();
            else if (e - a == 5 && t[a + 3].is("AS"))
                alias = t[a + 4].upper();
            else if (e - a != 3)
                Unsupported(QStringLiteral("UPDATE de visão com coluna calculada: %1").arg(joinSqlTokens(t, a, e)));
            items.insert(alias, it);
        }
        struct Entry {
            T table;
            QString alias;
        };
        std::vector<Entry> entries;
        for (auto [a, e] : Split(t, from + 1, where != npos ? where : c, IsComma)) {
            if (e - a == 2)
                entries.push_back({Slice(t, a, a + 1), t[a + 1].upper()});
            else if (e - a == 3 && t[a + 1].is("AS"))
                entries.push_back({Slice(t, a, a + 1), t[a + 2].upper()});
            else if (e - a == 1)
                entries.push_back({Slice(t, a, a + 1), t[a].upper()});
            else
                Unsupported(QStringLiteral("UPDATE de visão com junção %1").arg(joinSqlTokens(t, a, e)));
        }
        size_t k = c + 1;
        if (k < t.size() && !t[k].is("SET"))
            ++k;  // alias of the view
        if (k >= t.size() || !t[k].is("SET"))
            Unsupported(QStringLiteral("UPDATE de visão sem SET"));
        size_t setEnd = t.size(), extraWhere = npos;
        for (size_t j = k + 1; j < t.size(); ++j) {
            if (dep[j] == 0 && (t[j].is("WHERE") || t[j].kind == SqlToken::Semicolon)) {
                setEnd = j;
                if (t[j].is("WHERE"))
                    extraWhere = j;
                break;
            }
        }
        auto mapAliases = [&](size_t a, size_t e) {
            T out;
            for (size_t j = a; j < e; ++j) {
                const auto it = items.constFind(t[j].upper());
                if (t[j].kind == SqlToken::Word && it != items.cend() && !(j > a && t[j - 1].kind == SqlToken::Dot) &&
                    !(j + 1 < e && t[j + 1].kind == SqlToken::LParen)) {
                    Append(out, {makeWord(it->qualifier), DOT(), makeWord(it->column)});
                } else {
                    out.push_back(t[j]);
                }
            }
            return out;
        };
        QString target;
        T sets;
        for (auto [a, e] : Split(t, k + 1, setEnd, IsComma)) {
            if (e - a < 3 || !t[a + 1].isOp("="))
                Unsupported(QStringLiteral("UPDATE de visão: SET %1").arg(joinSqlTokens(t, a, e)));
            const auto it = items.constFind(t[a].upper());
            if (it == items.cend())
                Unsupported(QStringLiteral("UPDATE de visão: coluna %1 não está na visão").arg(t[a].text));
            if (!target.isEmpty() && target != it->qualifier)
                Unsupported(QStringLiteral("UPDATE de visão que altera duas tabelas"));
            target = it->qualifier;
            if (!sets.empty())
                sets.push_back(CM());
            Append(sets, {makeWord(it->column), makeOp(QStringLiteral("="))});
            Append(sets, mapAliases(a + 2, e));
        }
        T out{W("UPDATE")};
        T others;
        bool found = false;
        for (const Entry& en : entries) {
            if (en.alias == target && !found) {
                Append(out, en.table);
                Append(out, {W("AS"), makeWord(en.alias)});
                found = true;
                continue;
            }
            if (!others.empty())
                others.push_back(CM());
            Append(others, en.table);
            Append(others, {W("AS"), makeWord(en.alias)});
        }
        if (!found)
            Unsupported(QStringLiteral("UPDATE de visão: tabela %1 não encontrada").arg(target));
        out.push_back(W("SET"));
        Append(out, sets);
        if (!others.empty()) {
            out.push_back(W("FROM"));
            Append(out, others);
        }
        if (where != npos || extraWhere != npos) {
            out.push_back(W("WHERE"));
            if (where != npos) {
                out.push_back(LP());
                Append(out, Slice(t, where + 1, c));
                out.push_back(RP());
            }
            if (extraWhere != npos) {
                if (where != npos)
                    out.push_back(W("AND"));
                out.push_back(LP());
                Append(out, mapAliases(extraWhere + 1, t.size()));
                out.push_back(RP());
            }
        }
        t = std::move(out);
    }

    // "UPDATE T A SET A.C = ..." and "DELETE FROM T A WHERE ...": SQLite wants "AS"
    // before the alias and plain column names after SET.
    void dmlAliases() {
        size_t k = npos;
        if (t.size() > 3 && t[0].is("UPDATE"))
            k = 2;
        else if (t.size() > 4 && t[0].is("DELETE") && t[1].is("FROM"))
            k = 3;
        if (k == npos || t[k - 1].kind == SqlToken::LParen || t[k].kind != SqlToken::Word || IsKeyword(t[k]) ||
            t[k].is("AS") || t[k].kind == SqlToken::Dot)
            return;
        if (k + 1 < t.size() && t[k + 1].kind == SqlToken::Dot)
            return;  // a schema-qualified name
        const QString alias = t[k].upper();
        t.insert(t.begin() + qsizetype(k), W("AS"));
        if (!t[0].is("UPDATE"))
            return;
        const auto dep = Depths(t);
        size_t set = k + 2;
        if (set >= t.size() || !t[set].is("SET"))
            return;
        size_t end = t.size();
        for (size_t j = set + 1; j < t.size(); ++j)
            if (dep[j] == 0 && (t[j].is("WHERE") || t[j].is("FROM") || t[j].kind == SqlToken::Semicolon)) {
                end = j;
                break;
            }
        std::vector<size_t> drop;
        for (auto [a, e] : Split(t, set + 1, end, IsComma))
            if (e - a >= 4 && t[a].upper() == alias && t[a + 1].kind == SqlToken::Dot && t[a + 3].isOp("="))
                drop.push_back(a);
        for (auto it = drop.rbegin(); it != drop.rend(); ++it)
            t.erase(t.begin() + qsizetype(*it), t.begin() + qsizetype(*it) + 2);
    }

    // A text literal written into a numeric or date column is converted as the
    // database converts it ("1,5" is 1.5); a text that is no number is refused.
    SqlToken convertLiteral(const SqlToken& lit, const QString& table, const QString& column) const {
        const SqlTypeInfo* info = schema_.column(table, column);
        if (!info)
            return lit;
        return convertLiteral(lit, *info, table.toUpper() + u'.' + column.toUpper());
    }

    static SqlToken convertLiteral(const SqlToken& lit, const SqlTypeInfo& info, const QString& columnName) {
        if (lit.kind != SqlToken::String || lit.text.startsWith(u'x') || lit.text.startsWith(u'X'))
            return lit;
        const QString value = lit.stringValue();
        if (info.type == SqlType::Integer || info.type == SqlType::Float) {
            const auto n = oracle::parseNumber(value);
            if (!n)
                throw EDatabaseError(QStringLiteral("Número inválido '%1' para a coluna %2").arg(value, columnName));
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

    void writtenValues() {
        if (t.size() < 4)
            return;
        if (t[0].is("INSERT") && t[1].is("INTO")) {
            const QString table = t[2].text.toUpper().remove(u'"');
            size_t k = 3;
            QStringList columns;
            if (k < t.size() && t[k].kind == SqlToken::Word && !t[k].is("VALUES") && !t[k].is("SELECT"))
                ++k;  // alias
            if (k < t.size() && t[k].kind == SqlToken::LParen) {
                const size_t c = CloseOf(t, k);
                for (auto [a, e] : Split(t, k + 1, c, IsComma))
                    columns << (e > a ? t[e - 1].text.toUpper().remove(u'"') : QString());
                k = c + 1;
            } else {
                columns = schema_.columnOrder.value(table);
            }
            if (k >= t.size() || !t[k].is("VALUES"))
                return;
            ++k;
            while (k < t.size() && t[k].kind == SqlToken::LParen) {
                const size_t c = CloseOf(t, k);
                int col = 0;
                for (auto [a, e] : Split(t, k + 1, c, IsComma)) {
                    if (e == a + 1 && col < columns.size())
                        t[a] = convertLiteral(t[a], table, columns[col]);
                    ++col;
                }
                k = c + 1;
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
            const auto dep = Depths(t);
            size_t end = t.size();
            for (size_t j = k + 1; j < t.size(); ++j)
                if (dep[j] == 0 && (t[j].is("WHERE") || t[j].is("FROM") || t[j].kind == SqlToken::Semicolon)) {
                    end = j;
                    break;
                }
            for (auto [a, e] : Split(t, k + 1, end, IsComma))
                if (e - a == 3 && t[a + 1].isOp("="))
                    t[a + 2] = convertLiteral(t[a + 2], table, t[a].text.toUpper().remove(u'"'));
                else if (e - a == 5 && t[a + 1].kind == SqlToken::Dot && t[a + 3].isOp("="))
                    t[a + 4] = convertLiteral(t[a + 4], table, t[a + 2].text.toUpper().remove(u'"'));
        }
    }

    // A text literal compared with a date or numeric column is read as the database
    // reads it (SQLite would compare a number with a text and never find it equal).
    void comparedLiterals() {
        static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        auto isCompare = [](const SqlToken& k) {
            for (const char* op : ops)
                if (k.isOp(op))
                    return true;
            return false;
        };
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind != SqlToken::String)
                continue;
            size_t colFrom = npos, colTo = npos;
            if (i >= 2 && isCompare(t[i - 1]) && EndsOperand(t[i - 2])) {
                colTo = i - 1;
                colFrom = operandStart(i - 2);
            } else if (i + 2 < t.size() && isCompare(t[i + 1])) {
                colFrom = i + 2;
                colTo = operandEnd(i + 2);
            } else if (i >= 2 && (t[i - 1].is("BETWEEN") || (t[i - 1].is("AND") && i >= 4 && t[i - 3].is("BETWEEN")))) {
                const size_t between = t[i - 1].is("BETWEEN") ? i - 1 : i - 3;
                if (between >= 1 && EndsOperand(t[between - 1])) {
                    colTo = between;
                    colFrom = operandStart(between - 1);
                }
            }
            if (colFrom == npos)
                continue;
            const QString name = ColumnName(t, colFrom, colTo);
            if (name.isEmpty())
                continue;
            const SqlTypeInfo* info = schema_.anyColumn(name);
            if (info && (info->type == SqlType::Date || info->type == SqlType::Integer || info->type == SqlType::Float))
                t[i] = convertLiteral(t[i], *info, name);
        }
    }

    // TO_CHAR(date) without a mask writes the date, not its day number.
    void dateToText() {
        const Typer typer(t, schema_);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("TO_CHAR") || t[i + 1].kind != SqlToken::LParen)
                continue;
            const size_t c = CloseOf(t, i + 1);
            const auto args = Split(t, i + 2, c, IsComma);
            if (args.size() == 1 && typer.type(args[0].first, args[0].second).type == SqlType::Date)
                t.insert(t.begin() + qsizetype(c), {CM(), makeString(QString::fromLatin1(kDateText))});
        }
    }

    // Start of the operand that ends at `last`.
    size_t operandStart(size_t last) const {
        const SqlToken& k = t[last];
        if (k.kind == SqlToken::RParen) {
            size_t open = OpenOf(t, last);
            if (open > 0 && (t[open - 1].kind == SqlToken::Word || t[open - 1].kind == SqlToken::QuotedIdent) &&
                !IsKeyword(t[open - 1]))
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
    size_t operandEnd(size_t first) const {
        if (first >= t.size())
            throw EDatabaseError(QStringLiteral("Texto SQL incompleto depois de um operador"));
        const SqlToken& k = t[first];
        if (k.isOp("-") || k.isOp("+"))
            return operandEnd(first + 1);
        if (k.kind == SqlToken::LParen)
            return CloseOf(t, first) + 1;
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
            return CloseOf(t, e) + 1;
        return e;
    }

    // a || b || c -> ora_concat(a, b, c): a NULL operand gives the others, as in Oracle.
    void concat() {
        for (size_t i = 0; i < t.size(); ++i) {
            if (!t[i].isOp("||"))
                continue;
            if (i == 0 || !EndsOperand(t[i - 1]))
                throw EDatabaseError(QStringLiteral("Operador || sem operando à esquerda"));
            const size_t s = operandStart(i - 1);
            std::vector<std::pair<size_t, size_t>> ops{{s, i}};
            size_t k = i;
            while (k < t.size() && t[k].isOp("||")) {
                const size_t e = operandEnd(k + 1);
                ops.emplace_back(k + 1, e);
                k = e;
            }
            T out{W("ora_concat"), LP()};
            const Typer typer(t, schema_);
            for (size_t o = 0; o < ops.size(); ++o) {
                if (o)
                    out.push_back(CM());
                // A date joins the text in the date format of the sessions, not as its day number.
                const bool date = typer.type(ops[o].first, ops[o].second).type == SqlType::Date;
                if (date)
                    Append(out, {W("to_char"), LP()});
                Append(out, Slice(t, ops[o]));
                if (date)
                    Append(out, {CM(), makeString(QString::fromLatin1(kDateText)), RP()});
            }
            out.push_back(RP());
            t.erase(t.begin() + qsizetype(s), t.begin() + qsizetype(k));
            t.insert(t.begin() + qsizetype(s), out.begin(), out.end());
            i = s + 1;
        }
    }

    // Arithmetic on a text: a literal must be a number; a text column is checked row by row.
    void arithmetic() {
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            const SqlToken& op = t[i];
            if (!(op.isOp("+") || op.isOp("-") || op.isOp("*") || op.isOp("/")))
                continue;
            if (!EndsOperand(t[i - 1]))
                continue;  // unary sign, "select *", "count(*)"
            if (op.isOp("*") && (t[i + 1].kind == SqlToken::RParen || t[i + 1].kind == SqlToken::Comma || IsKeyword(t[i + 1])))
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
    void division() {
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            if (!t[i].isOp("/") || !EndsOperand(t[i - 1]))
                continue;
            const size_t e = operandEnd(i + 1);
            t.insert(t.begin() + qsizetype(e), RP());
            t.insert(t.begin() + qsizetype(i) + 1, {W("ora_divisor"), LP()});
            i += 2;
        }
    }

    // The database sorts NULLs after the other values in ascending order and before
    // them in descending order; SQLite does the opposite unless told.
    void nullsOrder() {
        const auto dep = Depths(t);
        std::vector<std::pair<size_t, bool>> inserts;  // position, descending
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (!t[i].is("ORDER") || !t[i + 1].is("BY"))
                continue;
            const int d = dep[i];
            size_t end = t.size();
            for (size_t j = i + 2; j < t.size(); ++j) {
                if (dep[j] < d || (dep[j] == d && (t[j].kind == SqlToken::Semicolon || t[j].is("LIMIT") || t[j].is("OFFSET") ||
                                                   t[j].is("UNION") || t[j].is("INTERSECT") || t[j].is("EXCEPT") ||
                                                   t[j].is("ROWS") || t[j].is("RANGE") || t[j].is("GROUPS")))) {
                    end = j;
                    break;
                }
            }
            for (auto [a, b] : Split(t, i + 2, end, IsComma)) {
                if (b <= a || (b - a >= 2 && t[b - 2].is("NULLS")))
                    continue;
                inserts.emplace_back(b, t[b - 1].is("DESC"));
            }
        }
        for (auto it = inserts.rbegin(); it != inserts.rend(); ++it)
            t.insert(t.begin() + qsizetype(it->first), {W("NULLS"), it->second ? W("FIRST") : W("LAST")});
    }

    // Returns how many tokens were inserted before the operator that follows a left operand.
    size_t checkOperand(size_t at, bool left) {
        const SqlToken& k = t[at];
        if (k.kind == SqlToken::String) {
            if (!oracle::parseNumber(k.stringValue()))
                throw EDatabaseError(QStringLiteral("Operação aritmética com texto não numérico: %1").arg(k.text));
            t[at] = SqlToken{SqlToken::Number, QString::number(*oracle::parseNumber(k.stringValue()), 'g', 17)};
            return 0;
        }
        size_t s = at, e = at + 1;
        if (left) {
            if (k.kind != SqlToken::Word && k.kind != SqlToken::QuotedIdent)
                return 0;
            s = operandStart(at);
        } else {
            if (k.kind != SqlToken::Word && k.kind != SqlToken::QuotedIdent)
                return 0;
            e = operandEnd(at);
            if (e < t.size() && t[e].kind == SqlToken::LParen)
                return 0;
        }
        const QString name = ColumnName(t, s, e);
        if (name.isEmpty())
            return 0;
        const SqlTypeInfo* info = schema_.anyColumn(name);
        if (!info || info->type != SqlType::Text)
            return 0;
        t.insert(t.begin() + qsizetype(e), RP());
        t.insert(t.begin() + qsizetype(s), {W("ora_num"), LP()});
        return left ? 3 : 0;
    }
};

}  // namespace

QString rewriteOracleSql(const QString& sql, const SqlSchemaInfo& schema) {
    const T all = tokenizeSql(sql);
    QString out;
    size_t start = 0;
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i].kind != SqlToken::Semicolon)
            continue;
        if (i > start) {
            if (!out.isEmpty())
                out += QLatin1String(";\n");
            out += joinSqlTokens(Rewriter(Slice(all, start, i), schema).run());
        }
        start = i + 1;
    }
    return out;
}

QList<SqlTypeInfo> inferSelectTypes(const QString& rewrittenSql, const SqlSchemaInfo& schema, int columnCount) {
    T t;
    try {
        t = tokenizeSql(rewrittenSql);
    } catch (const Exception&) {
        return {};
    }
    const auto dep = Depths(t);
    size_t select = npos, from = t.size();
    for (size_t i = 0; i < t.size(); ++i) {
        if (dep[i] != 0)
            continue;
        if (select == npos && t[i].is("SELECT")) {
            select = i;
        } else if (select != npos && (t[i].is("FROM") || IsClauseEndWord(t[i]))) {
            from = i;
            break;
        }
    }
    if (select == npos)
        return {};
    size_t a0 = select + 1;
    if (a0 < from && (t[a0].is("DISTINCT") || t[a0].is("ALL")))
        ++a0;
    const auto items = Split(t, a0, from, IsComma);
    if (int(items.size()) != columnCount)
        return {};
    QList<SqlTypeInfo> types;
    const Typer typer(t, schema);
    for (auto [a, b] : items) {
        if (b > a && t[b - 1].isOp("*"))
            return {};
        // Drop the alias.
        if (b - a >= 2 && t[b - 2].is("AS"))
            b -= 2;
        else if (b - a >= 2 && (t[b - 1].kind == SqlToken::Word || t[b - 1].kind == SqlToken::QuotedIdent) &&
                 !t[b - 1].is("END") && t[b - 2].kind != SqlToken::Dot && t[b - 2].kind != SqlToken::Op &&
                 EndsOperand(t[b - 2]))
            b -= 1;
        try {
            types.append(typer.type(a, b));
        } catch (const Exception&) {
            types.append(SqlTypeInfo{});
        }
    }
    return types;
}

}  // namespace server
