// The aggregates of the dialect: SUM and AVG on decimals (also as window
// functions), LISTAGG and the one-row check of sub-selects used as values.
#include "server/sql/FunctionSupport.h"

#include <memory>
#include <vector>

namespace server::sqlfunctions {

namespace {

// ---- SUM and AVG on decimals -------------------------------------------------------
// Whole numbers add exactly as integers; decimals add in extended precision and the
// result is the sum's 15-digit decimal, so money adds up to the cent as in the
// database (0.1 + 0.2 is 0.3). A text must be a number.

struct DecimalSum {
    qint64 count = 0;
    qint64 whole = 0;
    long double decimal = 0;
    bool anyDecimal = false;
    bool overflow = false;  // whole numbers beyond 64 bits continue as decimals
};

DecimalSum* SumState(sqlite3_context* ctx, bool create) {
    return static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, create ? int(sizeof(DecimalSum)) : 0));
}

void AddToSum(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    if (isNull(v))
        return;
    DecimalSum* st = SumState(ctx, true);
    if (!st)
        throw std::bad_alloc();
    st->count += sign;
    if (sqlite3_value_type(v) == SQLITE_INTEGER && !st->overflow) {
        const qint64 x = sqlite3_value_int64(v);
        qint64 r;
        if (!(sign > 0 ? __builtin_add_overflow(st->whole, x, &r) : __builtin_sub_overflow(st->whole, x, &r))) {
            st->whole = r;
            return;
        }
        st->overflow = true;
    }
    st->anyDecimal = true;
    st->decimal += sign * static_cast<long double>(number(ctx, v));
}

void SumResult(sqlite3_context* ctx, bool average) {
    DecimalSum* st = SumState(ctx, false);
    if (!st || st->count == 0)
        return sqlite3_result_null(ctx);
    if (!st->anyDecimal && !average)
        return sqlite3_result_int64(ctx, st->whole);
    long double total = st->decimal + static_cast<long double>(st->whole);
    if (average)
        total /= static_cast<long double>(st->count);
    sqlite3_result_double(ctx, oracle::toDecimal(static_cast<double>(total)));
}

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { AddToSum(ctx, argv[0], 1); }
void SumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { AddToSum(ctx, argv[0], -1); }
void SumValue(sqlite3_context* ctx, int, sqlite3_value**) { SumResult(ctx, false); }
void AvgValue(sqlite3_context* ctx, int, sqlite3_value**) { SumResult(ctx, true); }


// ---- scalar sub-selects --------------------------------------------------------------
// ora_single(value) is the one column of a sub-select used as a value: its one row's
// value, NULL without rows, and the database's error with more than one.

struct SingleRow {
    qint64 rows = 0;
    sqlite3_value* value = nullptr;
};

void SingleStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* st = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, int(sizeof(SingleRow))));
    if (!st)
        throw std::bad_alloc();
    if (++st->rows > 1)
        throw FunctionError{QStringLiteral("ORA-01427: subconsulta de uma única linha retorna mais de uma linha "
                                           "(single-row subquery returns more than one row)")};
    st->value = sqlite3_value_dup(argv[0]);
    if (!st->value)
        throw std::bad_alloc();
}

void SingleFinal(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* st = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

// ---- LISTAGG(value, separator) WITHIN GROUP (ORDER BY keys) ------------------------
// Called as ora_listagg(value, separator, directions, key1, key2, ...) where
// directions holds "A" or "D" per key.

struct ListaggKey {
    int type = SQLITE_NULL;
    double number = 0;
    QByteArray text;
};
struct ListaggRow {
    std::vector<ListaggKey> keys;
    QByteArray value;
};
struct ListaggState {
    std::vector<ListaggRow> rows;
    QByteArray separator;
    QByteArray directions;
};

ListaggState* State(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, create ? int(sizeof(ListaggState*)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new ListaggState;
    return *slot;
}

void ListaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    ListaggState* st = State(ctx, true);
    if (!st)
        return sqlite3_result_error_nomem(ctx);
    if (isNull(argv[0]))
        return;
    ListaggRow row;
    row.value = textOf(argv[0]);  // a decimal with the decimal comma: 1.5 is "1,5", 0.25 ",25"
    if (st->rows.empty()) {
        if (argc > 1 && !isNull(argv[1]))
            st->separator = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        if (argc > 2 && !isNull(argv[2]))
            st->directions = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])));
    }
    for (int i = 3; i < argc; ++i) {
        ListaggKey k;
        k.type = sqlite3_value_type(argv[i]);
        if (k.type == SQLITE_INTEGER || k.type == SQLITE_FLOAT)
            k.number = sqlite3_value_double(argv[i]);
        else if (k.type != SQLITE_NULL)
            k.text = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
        row.keys.push_back(std::move(k));
    }
    st->rows.push_back(std::move(row));
}

int CompareKeys(const ListaggKey& a, const ListaggKey& b) {
    // NULLs last, numbers before texts.
    if (a.type == SQLITE_NULL || b.type == SQLITE_NULL)
        return (a.type == SQLITE_NULL) - (b.type == SQLITE_NULL);
    const bool na = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
    const bool nb = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
    if (na && nb)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (na != nb)
        return na ? -1 : 1;
    return a.text < b.text ? -1 : (b.text < a.text ? 1 : 0);
}

void ListaggFinal(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::unique_ptr<ListaggState> st(State(ctx, false));
    if (!st || st->rows.empty())
        return sqlite3_result_null(ctx);
    std::stable_sort(st->rows.begin(), st->rows.end(), [&](const ListaggRow& x, const ListaggRow& y) {
        for (size_t i = 0; i < x.keys.size() && i < y.keys.size(); ++i) {
            int c = CompareKeys(x.keys[i], y.keys[i]);
            if (c != 0) {
                const bool desc = qsizetype(i) < st->directions.size() && st->directions[qsizetype(i)] == 'D';
                // Descending order keeps NULLs first, as the database does.
                return desc ? c > 0 : c < 0;
            }
        }
        return false;
    });
    QByteArray out;
    for (size_t i = 0; i < st->rows.size(); ++i) {
        if (i)
            out += st->separator;
        out += st->rows[i].value;
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerOracleAggregates(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_listagg", -1, SQLITE_UTF8, const_cast<char*>("listagg"), nullptr,
                               guardedStep<ListaggStep>, guardedFinal<ListaggFinal>, nullptr);
    sqlite3_create_function_v2(db, "ora_single", 1, SQLITE_UTF8, const_cast<char*>("ora_single"), nullptr,
                               guardedStep<SingleStep>, guardedFinal<SingleFinal>, nullptr);
    // SUM and AVG replace SQLite's own, also as window functions (SUM(x) OVER (...)).
    sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8, const_cast<char*>("sum"), guardedStep<SumStep>,
                                   guardedFinal<SumValue>, guardedFinal<SumValue>, guardedStep<SumInverse>, nullptr);
    sqlite3_create_window_function(db, "avg", 1, SQLITE_UTF8, const_cast<char*>("avg"), guardedStep<SumStep>,
                                   guardedFinal<AvgValue>, guardedFinal<AvgValue>, guardedStep<SumInverse>, nullptr);
}

}  // namespace server::sqlfunctions
