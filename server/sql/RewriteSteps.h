#pragma once
// The steps of the Oracle rewriter, one class working on the tokens of one
// statement. The steps live in files by family; OracleRewriter.cpp runs them in
// order. Private to server/sql.
#include "server/sql/ResultTyper.h"
#include "server/sql/RewriteTokens.h"
#include "server/sql/SqlTypes.h"

#include <QHash>

namespace server::rewrite {

class Rewriter {
public:
    Rewriter(T tokens, const SqlSchemaInfo& schema) : t(std::move(tokens)), schema_(schema) {}

    // Runs every step in order and gives the rewritten tokens.
    T run();

private:
    struct Block {
        size_t select = npos, from = npos, where = npos, end = npos;
    };

    static bool isClauseEnd(const SqlToken& k) { return !k.is("WHERE") && isClauseEndWord(k); }
    static SqlToken makeToken(SqlToken::Kind k, const char* text) { return SqlToken{k, QString::fromLatin1(text)}; }

    // ---- Words and clauses (RewriteWords.cpp)
    // Oracle holds the empty text as NULL, wherever it is written.
    void emptyStrings();
    void sysdate();
    void simpleWords();
    // "DELETE tbl WHERE ..." is "DELETE FROM tbl WHERE ...".
    void deleteWithoutFrom();
    // Row locks are not taken: the database file is locked as a whole while writing.
    void forUpdate();
    void extract();
    // TRIM([LEADING | TRAILING | BOTH] [chars] FROM text) -> ltrim/rtrim/trim(text, chars).
    void trimFrom();
    // LISTAGG(value, sep) WITHIN GROUP (ORDER BY keys) -> ora_listagg(value, sep, 'dirs', keys).
    void listagg();
    // The database sorts NULLs after the other values in ascending order and before
    // them in descending order; SQLite does the opposite unless told.
    void nullsOrder();
    // The database reads a plain name in the ORDER BY of a query as the select
    // list's column of that name ("MC.EMPRESA" is EMPRESA) before any table's;
    // SQLite only knows written aliases, so such an item gets its name as one.
    void orderByOutputNames();

    // ---- CONNECT BY (RewriteConnectBy.cpp)
    // The query block around position p: its SELECT, FROM and WHERE at the same depth.
    Block blockAt(const std::vector<int>& dep, size_t p) const;
    void replaceLevel(T& part) const;
    // SELECT ... FROM ... [WHERE ...] CONNECT BY LEVEL <= n [AND PRIOR key = key ...]
    // [AND PRIOR SYS_GUID() IS NOT NULL]: every row of the block is repeated for
    // LEVEL 1 to n, through a recursive list of levels.
    bool connectBy();
    struct ConnectByCondition {
        T bound;  // n of LEVEL <= n
        bool strict = false;  // LEVEL < n
        bool keyed = false;  // PRIOR k = k
        std::vector<T> keys;  // the child's side of each PRIOR k = k
    };
    ConnectByCondition readConnectBy(size_t from, size_t to) const;
    // PRIOR x = y with x and y the same column: the child's side (y), else empty.
    T priorSameColumn(size_t a, size_t e) const;
    T levelListQuery(const Block& b, size_t connect, size_t condEnd, const ConnectByCondition& c) const;

    // ---- Outer joins and the targets of UPDATE and DELETE (RewriteJoins.cpp)
    static bool isOuterMark(const T& t, size_t j);
    // a.x = b.y(+): b becomes "LEFT JOIN b ON a.x = b.y" after the other tables of the
    // FROM list, with every condition that marks b; one block at a time.
    void outerJoins();
    bool combinesWithOr(size_t a, size_t e) const;
    // UPDATE (SELECT d.c c_d, o.c c_o FROM T d, T o WHERE ...) SET c_d = c_o
    // -> UPDATE T AS d SET c = o.c FROM T AS o WHERE ...
    void updateJoinView();
    struct JoinViewColumn {
        QString qualifier, column;
    };
    struct JoinViewTable {
        T table;
        QString alias;
    };
    struct JoinView {
        size_t close = npos, where = npos;  // the view's ")" and its WHERE
        QHash<QString, JoinViewColumn> columns;  // by the view's column name
        std::vector<JoinViewTable> tables;
    };
    JoinView readJoinView() const;
    T mapViewColumns(const JoinView& view, size_t a, size_t e) const;
    T joinViewSets(const JoinView& view, size_t from, size_t to, QString& target) const;
    // "UPDATE T A SET A.C = ..." and "DELETE FROM T A WHERE ...": SQLite wants "AS"
    // before the alias and plain column names after SET.
    void dmlAliases();
    void unqualifySetColumns(const QString& qualifier, size_t set);

    // ---- Sub-selects used as values (RewriteSubselects.cpp)
    bool isValueSubselect(const std::vector<int>& dep, size_t open) const;
    // A sub-select used as a value gives at most one row, or the database's error.
    void scalarSubselects();

    // ---- Grouping (RewriteGrouping.cpp)
    // A grouped select list names only grouped columns, or the database's error.
    void groupByCheck();
    void checkGroupedBlock(size_t select, const std::vector<int>& dep);
    std::vector<QString> columnsOutsideAggregates(size_t a, size_t e, bool& star) const;

    // ---- Values: literals, text and arithmetic (RewriteValues.cpp)
    // A text literal written into a numeric or date column is converted as the
    // database converts it ("1,5" is 1.5); a text that is no number is refused.
    static SqlToken convertLiteral(const SqlToken& lit, const SqlTypeInfo& info, const QString& columnName);
    void writtenValues();
    void insertedSelect(size_t from, const QString& table, const QStringList& columns);
    void writtenValue(size_t a, size_t e, const QString& table, const QString& column);
    void scaleWrittenValue(size_t a, size_t e, const QString& table, const QString& column);
    void castScale();
    // Literals compared with typed columns are read as the database reads them
    // (SQLite would compare a number with a text and never find it equal).
    void comparedLiterals();
    std::pair<size_t, size_t> comparedOperand(size_t i, bool& like) const;
    static QString trimmedRight(QString s);
    // TO_CHAR(date) without a mask writes the date, not its day number; so do text
    // functions given a date.
    void dateToText();
    // Start of the operand that ends at `last`.
    size_t operandStart(size_t last) const;
    // Index just past the operand that starts at `first`.
    size_t operandEnd(size_t first) const;
    // a || b || c -> ora_concat(a, b, c): a NULL operand gives the others, as in Oracle.
    void concat();
    // Comparisons of decimal arithmetic compare the 15-digit decimals.
    void decimalComparisons();
    std::pair<size_t, size_t> comparisonSide(size_t op, bool left) const;
    size_t concatOperandStart(size_t last) const;
    size_t concatOperandEnd(size_t first) const;
    // Arithmetic on a text: a literal must be a number; a text column is checked row by row.
    void arithmetic();
    // The results of a CASE are of one type (ORA-00932).
    void caseTypes();
    // Texts meeting numbers and dates in comparisons, NVL, NVL2 and CAST.
    void implicitConversions();
    size_t convertText(size_t a, size_t e, SqlType target, const Typer& typer);
    // "a / b" divides as decimals (SQLite would divide two whole numbers as integers)
    // and a zero divisor is an error, as in the database, not a NULL.
    void division();
    // Returns how many tokens were inserted before the operator that follows a left operand.
    size_t checkOperand(size_t at, bool left);

    T t;
    const SqlSchemaInfo& schema_;
};

}  // namespace server::rewrite
