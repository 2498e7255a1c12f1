#pragma once
// Filter expressions of the client dataset, compiled once per text into a tree
// whose leaves read the row store directly:
//   EMPRESA = 1 and (NOME = 'Jo*' or [DATA VENDA] >= '01/02/2026') and not X is null
//   Upper(NOME) like '%SILVA' and CODIGO in (1, 3) and VALOR * 2 > 10 and Year(DATA) = 2024
// Values: fields, numbers (with "."), quoted texts (a quoted date or number where it is
// compared with one), NULL, TRUE/FALSE; + - * / (+ also joins texts); the functions
// Upper, Lower, Substring(text, start[, length]), Trim/TrimLeft/TrimRight(text[, char]),
// Year, Month, Day, Hour, Minute, Second, Date, Time and GetDate. Conditions: comparisons,
// [NOT] LIKE with % and _, [NOT] IN (list), IS [NOT] NULL, AND, OR, NOT, parentheses.
#include "platform/data/RowStore.h"
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;

namespace data {

// The field a name in an expression refers to.
struct FilterField {
    int column = -1;  // column of the row store; -1 when not found
    int dataType = 0;  // TFieldType
};

class FilterNode {
public:
    virtual ~FilterNode() = default;
    virtual bool eval(const RowStore& s, uint32_t slot) const = 0;
};

class FilterExpr {
public:
    // Compiles the text; EDatabaseError with the position (1-based) of the fault.
    // `resolve` maps a field name to its column and type (Column -1: unknown name).
    template <class Resolve>
    static std::unique_ptr<FilterExpr> compile(const QString& text, unsigned filterOptions, Resolve resolve)
    {
        return compileImpl(text, filterOptions, [&](const QString& n) { return resolve(n); });
    }
    bool matches(const RowStore& s, uint32_t slot) const { return root_->eval(s, slot); }
    const QString& text() const { return text_; }

private:
    static std::unique_ptr<FilterExpr> compileImpl(const QString& text, unsigned filterOptions,
                                                    const std::function<FilterField(const QString&)>& resolve);
    QString text_;
    std::unique_ptr<FilterNode> root_;
};

// A value computed from a row with the same grammar (the argument of an aggregate:
// "QTD * PRECO"). EDatabaseError with the position when malformed.
class RowExpr {
public:
    ~RowExpr();
    template <class Resolve>
    static std::unique_ptr<RowExpr> compile(const QString& text, unsigned options, Resolve resolve)
    {
        return compileImpl(text, options, [&](const QString& n) { return resolve(n); });
    }
    // Null, a double (numbers and dates), a text or a boolean.
    QVariant value(const RowStore& s, uint32_t slot) const;
    // The value as a number; false when null or not a number.
    bool number(const RowStore& s, uint32_t slot, double& out) const;
    bool isNumeric() const;  // the expression gives numbers or dates

private:
    RowExpr();
    static std::unique_ptr<RowExpr> compileImpl(const QString& text, unsigned options,
                                                 const std::function<FilterField(const QString&)>& resolve);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace data
