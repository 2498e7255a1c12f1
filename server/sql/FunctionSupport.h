#pragma once
// What the registered functions of the dialect share: reading arguments the way the
// database converts them, writing results, and guarded, which turns every failure
// of a function (its own errors, a platform exception, an allocation failure) into
// the statement's error. Private to server/sql.
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "server/sql/OracleFormats.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace server::sqlfunctions {

// ---- argument and result helpers ------------------------------------------------

// The longest text a function gives in SQL: LPAD and RPAD stop there, as in the
// database, so that a length taken from data cannot ask for gigabytes.
inline constexpr int kMaxTextLength = 4000;

struct FunctionError {
    QString message;
};

inline const char* functionName(sqlite3_context* ctx) { return static_cast<const char*>(sqlite3_user_data(ctx)); }

[[noreturn]] inline void fail(sqlite3_context* ctx, const QString& what) {
    throw FunctionError{QStringLiteral("%1: %2").arg(QString::fromLatin1(functionName(ctx)).toUpper(), what)};
}

inline bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

inline bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

// A value as text: decimals with the decimal comma, as the database writes a number
// it turns into text (2.5 is "2,5", 0.75 is ",75").
inline QString text(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return oracle::numberToText(sqlite3_value_double(v));
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

// A number, or a text the database would convert to one; anything else is an error.
inline double number(sqlite3_context* ctx, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const QString t = text(v);
        if (const auto n = oracle::parseNumber(t))
            return *n;
        fail(ctx, QStringLiteral("número inválido '%1'").arg(t) + QLatin1String(oracle::kInvalidNumber));
    }
    default: fail(ctx, QStringLiteral("valor binário onde se espera um número"));
    }
}

inline int intArg(sqlite3_context* ctx, sqlite3_value* v) {
    const double d = number(ctx, v);
    if (std::fabs(d) > 2e9)
        fail(ctx, QStringLiteral("número fora do intervalo: %1").arg(d));
    return int(std::trunc(d));
}

// A date: a day number, or a text in "dd/mm/yyyy [hh24:mi:ss]" or ISO form.
inline TDateTime dateArg(sqlite3_context* ctx, sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const QString t = text(v).trimmed();
        try {
            if (t.size() >= 10 && t[4] == u'-')
                return oracle::parseDate(t, QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
            return oracle::parseDate(t);
        } catch (const EConvertError&) {
            fail(ctx, QStringLiteral("data inválida '%1'").arg(t));
        }
    }
    return number(ctx, v);
}

// A text as the database counts its characters: one per code point, so a character
// outside the Basic Multilingual Plane (an emoji) is one, not the two halves of UTF-16.
inline std::u32string chars(sqlite3_value* v) { return text(v).toStdU32String(); }

inline void resultText(sqlite3_context* ctx, const QString& s) {
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);  // the empty text is NULL in this dialect
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

inline void resultNumber(sqlite3_context* ctx, double d) {
    if (!std::isfinite(d))
        fail(ctx, QStringLiteral("resultado numérico inválido"));
    if (d == std::trunc(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

inline void resultChars(sqlite3_context* ctx, const std::u32string& s) { resultText(ctx, QString::fromStdU32String(s)); }

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

template <Body F>
inline void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        F(ctx, argc, argv);
    } catch (const FunctionError& e) {
        const QByteArray u = e.message.toUtf8();
        sqlite3_result_error(ctx, u.constData(), int(u.size()));
    } catch (const Exception& e) {
        const QByteArray u = QStringLiteral("%1: %2").arg(QString::fromLatin1(functionName(ctx)).toUpper(), e.Message).toUtf8();
        sqlite3_result_error(ctx, u.constData(), int(u.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);  // the statement fails with "out of memory"; the server stays up
    }
}

inline bool isNumeric(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

inline QByteArray textOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return oracle::numberToText(sqlite3_value_double(v)).toUtf8();
    return QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Compares as numbers (a text converted, or an error) or as texts (a number written
// as the database writes it), as the function's rule for its arguments says.
inline int compareAs(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool numeric) {
    if (numeric) {
        const double x = number(ctx, a), y = number(ctx, b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (sqlite3_value_type(a) != SQLITE_FLOAT && sqlite3_value_type(b) != SQLITE_FLOAT) {
        // Texts (and whole numbers, whose text SQLite writes alike) compare in place.
        const auto* pa = sqlite3_value_text(a);
        const int la = sqlite3_value_bytes(a);
        const auto* pb = sqlite3_value_text(b);
        const int lb = sqlite3_value_bytes(b);
        const int c = memcmp(pa, pb, size_t(std::min(la, lb)));
        return c != 0 ? (c < 0 ? -1 : 1) : (la < lb ? -1 : (la > lb ? 1 : 0));
    }
    const QByteArray l = textOf(a), r = textOf(b);
    return l < r ? -1 : (r < l ? 1 : 0);
}

// Adapts the aggregate callbacks to Guarded's shape.
template <Body F>
inline void guardedStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) { guarded<F>(ctx, argc, argv); }
template <Body F>
inline void guardedFinal(sqlite3_context* ctx) { guarded<F>(ctx, 0, nullptr); }

// SUM, AVG, LISTAGG and the one-row check of sub-selects (OracleAggregates.cpp).
void registerOracleAggregates(sqlite3* db);

}  // namespace server::sqlfunctions
