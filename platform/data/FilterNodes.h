#pragma once
// The nodes a compiled filter expression is made of (see FilterExpr.h): conditions
// that answer for a row (the plain "field against constant" ones read the row store
// directly) and values computed from a row for the functions, arithmetic, LIKE and IN.
#include "platform/data/Field.h"
#include "platform/data/FilterExpr.h"
#include <QString>
#include <cmath>
#include <memory>
#include <vector>

namespace data::filter {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

template <class T>
inline bool apply(Op op, const T& a, const T& b)
{
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return b < a;
    case Op::Le: return !(b < a);
    case Op::Ge: return !(a < b);
    }
    return false;
}

inline bool applyCmp(Op op, int c)
{
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    }
    return false;
}

inline Op swapped(Op op)
{
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

// A comparison with a null field is false, as in SQL.
template <Op O>
class IntConstNode : public FilterNode {
public:
    IntConstNode(int col, int64_t v) : col_(col), v_(v) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        const Column& c = s.col(col_);
        if (c.isNull(slot)) return false;
        return apply(O, c.getInt(slot), v_);
    }

private:
    int col_;
    int64_t v_;
};

class DoubleConstNode : public FilterNode {
public:
    DoubleConstNode(int col, Op op, double v) : col_(col), op_(op), v_(v) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        const Column& c = s.col(col_);
        if (c.isNull(slot)) return false;
        return apply(op_, c.getDouble(slot), v_);
    }

private:
    int col_;
    Op op_;
    double v_;
};

class StringConstNode : public FilterNode {
public:
    StringConstNode(int col, Op op, QString v, bool ci, bool prefix)
        : col_(col), op_(op), v_(std::move(v)), cs_(ci ? Qt::CaseInsensitive : Qt::CaseSensitive), prefix_(prefix) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        const Column& c = s.col(col_);
        if (c.isNull(slot)) return false;
        const QStringView x = c.getString(slot);
        if (prefix_) {
            const bool m = x.startsWith(v_, cs_);
            return op_ == Op::Eq ? m : !m;
        }
        return applyCmp(op_, x.compare(QStringView(v_), cs_));
    }

private:
    int col_;
    Op op_;
    QString v_;
    Qt::CaseSensitivity cs_;
    bool prefix_;
};

class FieldFieldNode : public FilterNode {
public:
    FieldFieldNode(int a, int b, Op op, bool ci) : a_(a), b_(b), op_(op), ci_(ci) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        const Column& x = s.col(a_);
        const Column& y = s.col(b_);
        if (x.isNull(slot) || y.isNull(slot)) return false;
        if (x.kind() == StorageKind::String || y.kind() == StorageKind::String) {
            const QString xs = x.kind() == StorageKind::String ? x.getString(slot).toString() : QString::number(x.getDouble(slot));
            const QString ys = y.kind() == StorageKind::String ? y.getString(slot).toString() : QString::number(y.getDouble(slot));
            return applyCmp(op_, QString::compare(xs, ys, ci_ ? Qt::CaseInsensitive : Qt::CaseSensitive));
        }
        return apply(op_, x.getDouble(slot), y.getDouble(slot));
    }

private:
    int a_, b_;
    Op op_;
    bool ci_;
};

class ConstNode : public FilterNode {
public:
    explicit ConstNode(bool v) : v_(v) {}
    bool eval(const RowStore&, uint32_t) const override { return v_; }

private:
    bool v_;
};

class IsNullNode : public FilterNode {
public:
    IsNullNode(int col, bool negate) : col_(col), negate_(negate) {}
    bool eval(const RowStore& s, uint32_t slot) const override { return s.col(col_).isNull(slot) != negate_; }

private:
    int col_;
    bool negate_;
};

class AndNode : public FilterNode {
public:
    AndNode(std::unique_ptr<FilterNode> a, std::unique_ptr<FilterNode> b) : a_(std::move(a)), b_(std::move(b)) {}
    bool eval(const RowStore& s, uint32_t slot) const override { return a_->eval(s, slot) && b_->eval(s, slot); }

private:
    std::unique_ptr<FilterNode> a_, b_;
};

class OrNode : public FilterNode {
public:
    OrNode(std::unique_ptr<FilterNode> a, std::unique_ptr<FilterNode> b) : a_(std::move(a)), b_(std::move(b)) {}
    bool eval(const RowStore& s, uint32_t slot) const override { return a_->eval(s, slot) || b_->eval(s, slot); }

private:
    std::unique_ptr<FilterNode> a_, b_;
};

class NotNode : public FilterNode {
public:
    explicit NotNode(std::unique_ptr<FilterNode> a) : a_(std::move(a)) {}
    bool eval(const RowStore& s, uint32_t slot) const override { return !a_->eval(s, slot); }

private:
    std::unique_ptr<FilterNode> a_;
};

// ---- values of expressions ----

// A value computed from a row. Numbers and dates are doubles (a date is its day
// count), booleans are kept apart so they print and compare as booleans.
struct Val {
    enum Kind : uint8_t { Null, Num, Str, Bool } kind = Null;
    double num = 0;
    QString str;

    void setNull() { kind = Null; }
    void setNum(double v) { kind = Num; num = v; }
    void setStr(QString v) { kind = Str; str = std::move(v); }
    void setBool(bool v) { kind = Bool; num = v ? 1 : 0; }
};

// What a node gives, known when the expression is compiled: it decides how a
// quoted constant on the other side of a comparison is read.
enum class VType { Any, Num, Date, Str, Bool };

inline VType typeOfField(TFieldType t)
{
    if (isStringType(t)) return VType::Str;
    if (isDateType(t)) return VType::Date;
    if (t == ftBoolean) return VType::Bool;
    if (isNumericType(t)) return VType::Num;
    return VType::Any;
}

class ValueNode {
public:
    explicit ValueNode(VType type) : type_(type) {}
    virtual ~ValueNode() = default;
    virtual void eval(const RowStore& s, uint32_t slot, Val& out) const = 0;
    VType type() const { return type_; }

private:
    VType type_;
};
using ValuePtr = std::unique_ptr<ValueNode>;

class FieldValue : public ValueNode {
public:
    FieldValue(int col, TFieldType type) : ValueNode(typeOfField(type)), col_(col), type_(type) {}
    void eval(const RowStore& s, uint32_t slot, Val& out) const override
    {
        const Column& c = s.col(col_);
        if (c.isNull(slot)) return out.setNull();
        switch (c.kind()) {
        case StorageKind::String: return out.setStr(c.getString(slot).toString());
        case StorageKind::Bytes: return out.setStr(QString::fromLatin1(c.getBytes(slot)));
        case StorageKind::Int8:
            if (type_ == ftBoolean) return out.setBool(c.getInt(slot) != 0);
            return out.setNum(double(c.getInt(slot)));
        default: return out.setNum(c.getDouble(slot));
        }
    }

private:
    int col_;
    TFieldType type_;
};

class ConstValue : public ValueNode {
public:
    ConstValue(Val v, VType type) : ValueNode(type), v_(std::move(v)) {}
    void eval(const RowStore&, uint32_t, Val& out) const override { out = v_; }
    const Val& value() const { return v_; }

private:
    Val v_;
};

// A text read as a number: the expression's "." first, then the settings' form.
bool textToNumber(const QString& text, double& out);
// A number, a boolean or a text that reads as a number.
bool asNumber(const Val& v, double& out);
// The value as text; a date as the settings write it.
QString asText(const Val& v, VType type);

// Unary minus.
class NegValue : public ValueNode {
public:
    explicit NegValue(ValuePtr a) : ValueNode(VType::Num), a_(std::move(a)) {}
    void eval(const RowStore& s, uint32_t slot, Val& out) const override
    {
        a_->eval(s, slot, out);
        double v;
        if (out.kind == Val::Null || !asNumber(out, v)) return out.setNull();
        out.setNum(-v);
    }

private:
    ValuePtr a_;
};

// + - * /. Two texts joined by + are one text; a date plus or minus a number of days
// is a date; a date minus a date is a number of days. A null operand, a text that is
// not a number and a division by zero give null, which no comparison matches.
class ArithValue : public ValueNode {
public:
    ArithValue(QChar op, ValuePtr a, ValuePtr b, VType type) : ValueNode(type), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    void eval(const RowStore& s, uint32_t slot, Val& out) const override
    {
        Val b;
        a_->eval(s, slot, out);
        b_->eval(s, slot, b);
        if (out.kind == Val::Null || b.kind == Val::Null) return out.setNull();
        if (op_ == u'+' && out.kind == Val::Str && b.kind == Val::Str) return out.setStr(out.str + b.str);
        double x, y;
        if (!asNumber(out, x) || !asNumber(b, y)) return out.setNull();
        switch (op_.unicode()) {
        case u'+': return out.setNum(x + y);
        case u'-': return out.setNum(x - y);
        case u'*': return out.setNum(x * y);
        default:
            if (y == 0) return out.setNull();
            return out.setNum(x / y);
        }
    }

private:
    QChar op_;
    ValuePtr a_, b_;
};

enum class Fn { Upper, Lower, Substring, Trim, TrimLeft, TrimRight, Year, Month, Day, Hour, Minute, Second, Date, Time, GetDate };

struct FnInfo {
    const char* name;
    Fn fn;
    int minArgs, maxArgs;
    VType result;
};

// The function of a name (any letter case); nullptr when there is none.
const FnInfo* findFunction(const QString& name);

class FuncValue : public ValueNode {
public:
    FuncValue(const FnInfo& info, std::vector<ValuePtr> args) : ValueNode(info.result), fn_(info.fn), args_(std::move(args)) {}
    void eval(const RowStore& s, uint32_t slot, Val& out) const override;

private:
    Fn fn_;
    std::vector<ValuePtr> args_;
};

// Orders two non-null values: numbers as numbers (a text on either side read as a
// number when it is one), otherwise as texts.
bool compareVals(const Val& a, const Val& b, VType ta, VType tb, Qt::CaseSensitivity cs, int& c);

// Two expressions compared; a null on either side is false.
class CompareNode : public FilterNode {
public:
    CompareNode(ValuePtr a, Op op, ValuePtr b, bool ci, bool prefix)
        : a_(std::move(a)), b_(std::move(b)), op_(op), cs_(ci ? Qt::CaseInsensitive : Qt::CaseSensitive), prefix_(prefix) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        Val x, y;
        a_->eval(s, slot, x);
        if (x.kind == Val::Null) return false;
        b_->eval(s, slot, y);
        if (y.kind == Val::Null) return false;
        if (prefix_) {
            const bool m = asText(x, a_->type()).startsWith(y.str, cs_);
            return op_ == Op::Eq ? m : !m;
        }
        int c = 0;
        return compareVals(x, y, a_->type(), b_->type(), cs_, c) && applyCmp(op_, c);
    }

private:
    ValuePtr a_, b_;
    Op op_;
    Qt::CaseSensitivity cs_;
    bool prefix_;
};

class ValueIsNullNode : public FilterNode {
public:
    ValueIsNullNode(ValuePtr a, bool negate) : a_(std::move(a)), negate_(negate) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        Val v;
        a_->eval(s, slot, v);
        return (v.kind == Val::Null) != negate_;
    }

private:
    ValuePtr a_;
    bool negate_;
};

// A boolean expression standing alone ("ATIVO", "not ATIVO").
class BoolValueNode : public FilterNode {
public:
    explicit BoolValueNode(ValuePtr a) : a_(std::move(a)) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        Val v;
        a_->eval(s, slot, v);
        return v.kind != Val::Null && v.num != 0;
    }

private:
    ValuePtr a_;
};

// SQL's LIKE: '%' any run of characters, '_' one character.
bool likeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs);

class LikeNode : public FilterNode {
public:
    LikeNode(ValuePtr a, ValuePtr pattern, bool ci, bool negate)
        : a_(std::move(a)), pattern_(std::move(pattern)), cs_(ci ? Qt::CaseInsensitive : Qt::CaseSensitive), negate_(negate) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        Val x, p;
        a_->eval(s, slot, x);
        if (x.kind == Val::Null) return false;
        pattern_->eval(s, slot, p);
        if (p.kind == Val::Null) return false;
        return likeMatch(asText(x, a_->type()), asText(p, pattern_->type()), cs_) != negate_;
    }

private:
    ValuePtr a_, pattern_;
    Qt::CaseSensitivity cs_;
    bool negate_;
};

class InNode : public FilterNode {
public:
    InNode(ValuePtr a, std::vector<ValuePtr> list, bool ci, bool negate)
        : a_(std::move(a)), list_(std::move(list)), cs_(ci ? Qt::CaseInsensitive : Qt::CaseSensitive), negate_(negate) {}
    bool eval(const RowStore& s, uint32_t slot) const override
    {
        Val x, y;
        a_->eval(s, slot, x);
        if (x.kind == Val::Null) return false;
        for (const auto& item : list_) {
            item->eval(s, slot, y);
            int c = 1;
            if (y.kind != Val::Null && compareVals(x, y, a_->type(), item->type(), cs_, c) && c == 0) return !negate_;
        }
        return negate_;
    }

private:
    ValuePtr a_;
    std::vector<ValuePtr> list_;
    Qt::CaseSensitivity cs_;
    bool negate_;
};

}  // namespace data::filter
