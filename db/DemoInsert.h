#pragma once
// The demo generator's way of writing rows: one prepared INSERT per table,
// reused for every row, values bound by position (never formatted into the
// text: a decimal comma of the C locale cannot reach SQL).
#include <initializer_list>
#include <optional>
#include <sqlite3.h>
#include <string>

#include "platform/data/Exceptions.h"

namespace zeltdb {

class Insert {
public:
    // `rowCounter` counts every row written through this statement.
    Insert(sqlite3* db, const char* table, std::initializer_list<const char*> columns, std::int64_t* rowCounter);
    ~Insert() { sqlite3_finalize(statement_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Writes one row; the values are given in the order of the columns.
    template <typename... V>
    void operator()(const V&... values)
    {
        if (static_cast<int>(sizeof...(values)) != columnCount_)
            throw EDatabaseError(QStringLiteral("%1: wrong number of values").arg(QString::fromStdString(table_)));
        int position = 0;
        (bind(++position, values), ...);
        step();
    }

private:
    void bind(int i, int v) { sqlite3_bind_int64(statement_, i, v); }
    void bind(int i, long v) { sqlite3_bind_int64(statement_, i, v); }
    void bind(int i, long long v) { sqlite3_bind_int64(statement_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(statement_, i, v); }
    void bind(int i, const char* v) { sqlite3_bind_text(statement_, i, v, -1, SQLITE_TRANSIENT); }
    void bind(int i, const std::string& v)
    {
        sqlite3_bind_text(statement_, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, std::nullptr_t) { sqlite3_bind_null(statement_, i); }
    void bind(int i, std::optional<long long> v) { v ? bind(i, *v) : bind(i, nullptr); }
    void step();

    sqlite3* db_;
    std::string table_;
    int columnCount_;
    std::int64_t* rowCounter_;
    sqlite3_stmt* statement_ = nullptr;
};

// Small text and number helpers of the generator.
std::string str(std::int64_t v);
std::string padded(std::int64_t v, int width);  // zeros in front up to `width` digits
double round2(double v);                        // to cents, halves away from zero

}  // namespace zeltdb
