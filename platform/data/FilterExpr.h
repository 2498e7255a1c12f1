#pragma once
// Filter expressions of the client dataset, compiled once per text into a tree
// whose leaves read the row store directly:
//   EMPRESA = 1 and (NOME = 'Jo*' or [DATA VENDA] >= '01/02/2026') and not X is null
#include "platform/data/RowStore.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;

// The field a name in an expression refers to.
struct TFilterField {
    int Column = -1;  // column of the row store; -1 when not found
    int DataType = 0;  // TFieldType
};

class TFilterNode {
public:
    virtual ~TFilterNode() = default;
    virtual bool Eval(const TRowStore& s, uint32_t slot) const = 0;
};

class TFilterExpr {
public:
    // Compiles the text; EDatabaseError with the position (1-based) of the fault.
    // `resolve` maps a field name to its column and type (Column -1: unknown name).
    template <class Resolve>
    static std::unique_ptr<TFilterExpr> Compile(const QString& text, unsigned filterOptions, Resolve resolve)
    {
        return CompileImpl(text, filterOptions, [&](const QString& n) { return resolve(n); });
    }
    bool Matches(const TRowStore& s, uint32_t slot) const { return root_->Eval(s, slot); }
    const QString& Text() const { return text_; }

private:
    static std::unique_ptr<TFilterExpr> CompileImpl(const QString& text, unsigned filterOptions,
                                                    const std::function<TFilterField(const QString&)>& resolve);
    QString text_;
    std::unique_ptr<TFilterNode> root_;
};
