#include "platform/data/FilterExpr.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Formats.h"
#include <cmath>
#include <functional>

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

template <class T>
bool Apply(Op op, const T& a, const T& b)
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

bool ApplyCmp(Op op, int c)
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

Op Swap(Op op)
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
class IntConstNode : public TFilterNode {
public:
    IntConstNode(int col, int64_t v) : col_(col), v_(v) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override
    {
        const TColumn& c = s.Col(col_);
        if (c.IsNull(slot)) return false;
        return Apply(O, c.GetInt(slot), v_);
    }

private:
    int col_;
    int64_t v_;
};

class DoubleConstNode : public TFilterNode {
public:
    DoubleConstNode(int col, Op op, double v) : col_(col), op_(op), v_(v) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override
    {
        const TColumn& c = s.Col(col_);
        if (c.IsNull(slot)) return false;
        return Apply(op_, c.GetDouble(slot), v_);
    }

private:
    int col_;
    Op op_;
    double v_;
};

class StringConstNode : public TFilterNode {
public:
    StringConstNode(int col, Op op, QString v, bool ci, bool prefix)
        : col_(col), op_(op), v_(std::move(v)), cs_(ci ? Qt::CaseInsensitive : Qt::CaseSensitive), prefix_(prefix) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override
    {
        const TColumn& c = s.Col(col_);
        if (c.IsNull(slot)) return false;
        const QStringView x = c.GetString(slot);
        if (prefix_) {
            const bool m = x.startsWith(v_, cs_);
            return op_ == Op::Eq ? m : !m;
        }
        return ApplyCmp(op_, x.compare(QStringView(v_), cs_));
    }

private:
    int col_;
    Op op_;
    QString v_;
    Qt::CaseSensitivity cs_;
    bool prefix_;
};

class FieldFieldNode : public TFilterNode {
public:
    FieldFieldNode(int a, int b, Op op, bool ci) : a_(a), b_(b), op_(op), ci_(ci) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override
    {
        const TColumn& x = s.Col(a_);
        const TColumn& y = s.Col(b_);
        if (x.IsNull(slot) || y.IsNull(slot)) return false;
        if (x.Kind() == TStorageKind::String || y.Kind() == TStorageKind::String) {
            const QString xs = x.Kind() == TStorageKind::String ? x.GetString(slot).toString() : QString::number(x.GetDouble(slot));
            const QString ys = y.Kind() == TStorageKind::String ? y.GetString(slot).toString() : QString::number(y.GetDouble(slot));
            return ApplyCmp(op_, QString::compare(xs, ys, ci_ ? Qt::CaseInsensitive : Qt::CaseSensitive));
        }
        return Apply(op_, x.GetDouble(slot), y.GetDouble(slot));
    }

private:
    int a_, b_;
    Op op_;
    bool ci_;
};

class ConstNode : public TFilterNode {
public:
    explicit ConstNode(bool v) : v_(v) {}
    bool Eval(const TRowStore&, uint32_t) const override { return v_; }

private:
    bool v_;
};

class IsNullNode : public TFilterNode {
public:
    IsNullNode(int col, bool negate) : col_(col), negate_(negate) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override { return s.Col(col_).IsNull(slot) != negate_; }

private:
    int col_;
    bool negate_;
};

class AndNode : public TFilterNode {
public:
    AndNode(std::unique_ptr<TFilterNode> a, std::unique_ptr<TFilterNode> b) : a_(std::move(a)), b_(std::move(b)) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override { return a_->Eval(s, slot) && b_->Eval(s, slot); }

private:
    std::unique_ptr<TFilterNode> a_, b_;
};

class OrNode : public TFilterNode {
public:
    OrNode(std::unique_ptr<TFilterNode> a, std::unique_ptr<TFilterNode> b) : a_(std::move(a)), b_(std::move(b)) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override { return a_->Eval(s, slot) || b_->Eval(s, slot); }

private:
    std::unique_ptr<TFilterNode> a_, b_;
};

class NotNode : public TFilterNode {
public:
    explicit NotNode(std::unique_ptr<TFilterNode> a) : a_(std::move(a)) {}
    bool Eval(const TRowStore& s, uint32_t slot) const override { return !a_->Eval(s, slot); }

private:
    std::unique_ptr<TFilterNode> a_;
};

// ---- tokens ----

enum class Tok { End, Name, String, Number, Op, LParen, RParen, And, Or, Not, Is, Null };

struct Token {
    Tok kind = Tok::End;
    QString text;
    Op op = Op::Eq;
    int pos = 0;  // 1-based
};

class Parser {
public:
    Parser(const QString& text, unsigned options, const std::function<TFilterField(const QString&)>& resolve)
        : s_(text), options_(options), resolve_(resolve)
    {
        Advance();
    }

    std::unique_ptr<TFilterNode> Parse()
    {
        auto n = ParseOr();
        if (tok_.kind != Tok::End) Fail(tok_.pos, QStringLiteral("unexpected '%1'").arg(tok_.text));
        return n;
    }

private:
    [[noreturn]] void Fail(int pos, const QString& what) const
    {
        throw EDatabaseError(QStringLiteral("Filter expression error at position %1: %2").arg(pos).arg(what));
    }

    void Advance()
    {
        const int n = int(s_.size());
        while (i_ < n && s_[i_].isSpace()) ++i_;
        tok_ = Token{};
        tok_.pos = i_ + 1;
        if (i_ >= n) return;
        const QChar c = s_[i_];
        if (c == u'\'') {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= n) Fail(tok_.pos, QStringLiteral("unterminated string"));
                if (s_[i_] == u'\'') {
                    if (i_ + 1 < n && s_[i_ + 1] == u'\'') { v += u'\''; i_ += 2; continue; }
                    ++i_;
                    break;
                }
                v += s_[i_++];
            }
            tok_.kind = Tok::String;
            tok_.text = v;
            return;
        }
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const int end = int(s_.indexOf(close, i_ + 1));
            if (end < 0) Fail(tok_.pos, QStringLiteral("unterminated field name"));
            tok_.kind = Tok::Name;
            tok_.text = s_.mid(i_ + 1, end - i_ - 1).trimmed();
            i_ = end + 1;
            return;
        }
        if (c.isDigit() || (c == u'.' && i_ + 1 < n && s_[i_ + 1].isDigit()) ||
            (c == u'-' && i_ + 1 < n && (s_[i_ + 1].isDigit() || s_[i_ + 1] == u'.') && lastWasOperator_)) {
            int j = i_ + 1;
            while (j < n && (s_[j].isDigit() || s_[j] == u'.')) ++j;
            if (j < n && (s_[j] == u'e' || s_[j] == u'E')) {
                int k = j + 1;
                if (k < n && (s_[k] == u'+' || s_[k] == u'-')) ++k;
                if (k < n && s_[k].isDigit()) {
                    j = k;
                    while (j < n && s_[j].isDigit()) ++j;
                }
            }
            tok_.kind = Tok::Number;
            tok_.text = s_.mid(i_, j - i_);
            i_ = j;
            lastWasOperator_ = false;
            return;
        }
        if (c.isLetter() || c == u'_') {
            int j = i_ + 1;
            while (j < n && (s_[j].isLetterOrNumber() || s_[j] == u'_' || s_[j] == u'$' || s_[j] == u'#' || s_[j] == u'.')) ++j;
            tok_.text = s_.mid(i_, j - i_);
            i_ = j;
            const QString up = tok_.text.toUpper();
            tok_.kind = up == u"AND" ? Tok::And : up == u"OR" ? Tok::Or : up == u"NOT" ? Tok::Not
                      : up == u"IS" ? Tok::Is : up == u"NULL" ? Tok::Null : Tok::Name;
            lastWasOperator_ = tok_.kind != Tok::Name && tok_.kind != Tok::Null;
            return;
        }
        lastWasOperator_ = true;
        if (c == u'(') { tok_.kind = Tok::LParen; tok_.text = c; ++i_; return; }
        if (c == u')') { tok_.kind = Tok::RParen; tok_.text = c; ++i_; lastWasOperator_ = false; return; }
        auto two = [&](const char* t) { return i_ + 1 < n && s_[i_] == QLatin1Char(t[0]) && s_[i_ + 1] == QLatin1Char(t[1]); };
        tok_.kind = Tok::Op;
        if (two("<>")) { tok_.op = Op::Ne; tok_.text = QStringLiteral("<>"); i_ += 2; return; }
        if (two("<=")) { tok_.op = Op::Le; tok_.text = QStringLiteral("<="); i_ += 2; return; }
        if (two(">=")) { tok_.op = Op::Ge; tok_.text = QStringLiteral(">="); i_ += 2; return; }
        if (two("!=")) { tok_.op = Op::Ne; tok_.text = QStringLiteral("!="); i_ += 2; return; }
        if (c == u'=') { tok_.op = Op::Eq; tok_.text = c; ++i_; return; }
        if (c == u'<') { tok_.op = Op::Lt; tok_.text = c; ++i_; return; }
        if (c == u'>') { tok_.op = Op::Gt; tok_.text = c; ++i_; return; }
        Fail(tok_.pos, QStringLiteral("unexpected character '%1'").arg(c));
    }

    std::unique_ptr<TFilterNode> ParseOr()
    {
        auto left = ParseAnd();
        while (tok_.kind == Tok::Or) {
            Advance();
            left = std::make_unique<OrNode>(std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<TFilterNode> ParseAnd()
    {
        auto left = ParseNot();
        while (tok_.kind == Tok::And) {
            Advance();
            left = std::make_unique<AndNode>(std::move(left), ParseNot());
        }
        return left;
    }

    std::unique_ptr<TFilterNode> ParseNot()
    {
        if (tok_.kind == Tok::Not) {
            Advance();
            return std::make_unique<NotNode>(ParseNot());
        }
        return ParseComparison();
    }

    struct Operand {
        Tok kind = Tok::End;  // Name, String, Number, Null
        QString text;
        TFilterField field;
        int pos = 0;
    };

    Operand ParseOperand()
    {
        Operand o;
        o.kind = tok_.kind;
        o.text = tok_.text;
        o.pos = tok_.pos;
        switch (tok_.kind) {
        case Tok::Name:
            o.field = resolve_(tok_.text);
            if (o.field.Column < 0) {
                const QString up = tok_.text.toUpper();
                if (up == u"TRUE" || up == u"FALSE") {  // boolean constants
                    o.kind = Tok::Number;
                    o.text = up == u"TRUE" ? QStringLiteral("1") : QStringLiteral("0");
                    break;
                }
                Fail(tok_.pos, QStringLiteral("Field '%1' not found").arg(tok_.text));
            }
            break;
        case Tok::String:
        case Tok::Number:
        case Tok::Null:
            break;
        case Tok::End: Fail(tok_.pos, QStringLiteral("expression incomplete"));
        default: Fail(tok_.pos, QStringLiteral("unexpected '%1'").arg(tok_.text));
        }
        Advance();
        return o;
    }

    std::unique_ptr<TFilterNode> ParseComparison()
    {
        if (tok_.kind == Tok::LParen) {
            const int pos = tok_.pos;
            Advance();
            auto inner = ParseOr();
            if (tok_.kind != Tok::RParen) Fail(tok_.kind == Tok::End ? pos : tok_.pos, QStringLiteral("missing ')'"));
            Advance();
            return inner;
        }
        Operand left = ParseOperand();
        if (tok_.kind == Tok::Is) {
            Advance();
            bool negate = false;
            if (tok_.kind == Tok::Not) { negate = true; Advance(); }
            if (tok_.kind != Tok::Null) Fail(tok_.pos, QStringLiteral("NULL expected after IS"));
            Advance();
            if (left.kind != Tok::Name) Fail(left.pos, QStringLiteral("field name expected before IS"));
            return std::make_unique<IsNullNode>(left.field.Column, negate);
        }
        if (tok_.kind != Tok::Op) {
            Fail(tok_.pos, tok_.kind == Tok::End ? QStringLiteral("comparison operator expected")
                                                 : QStringLiteral("comparison operator expected at '%1'").arg(tok_.text));
        }
        const Op op = tok_.op;
        Advance();
        Operand right = ParseOperand();
        return MakeComparison(left, op, right);
    }

    std::unique_ptr<TFilterNode> MakeComparison(Operand a, Op op, Operand b)
    {
        const bool ci = options_ & foCaseInsensitive;
        if (a.kind != Tok::Name && b.kind == Tok::Name) {
            std::swap(a, b);
            op = Swap(op);
        }
        if (a.kind == Tok::Null || b.kind == Tok::Null) {
            // "F = NULL" reads as "F is null", "F <> NULL" as "F is not null".
            if (a.kind == Tok::Name && (op == Op::Eq || op == Op::Ne))
                return std::make_unique<IsNullNode>(a.field.Column, op == Op::Ne);
            Fail(b.pos, QStringLiteral("NULL can only be compared with = or <>"));
        }
        if (a.kind == Tok::Name && b.kind == Tok::Name)
            return std::make_unique<FieldFieldNode>(a.field.Column, b.field.Column, op, ci);
        if (a.kind != Tok::Name) {
            // Two constants: fold.
            bool ok1 = false, ok2 = false;
            const double x = a.text.toDouble(&ok1), y = b.text.toDouble(&ok2);
            if (ok1 && ok2) return std::make_unique<ConstNode>(Apply(op, x, y));
            return std::make_unique<ConstNode>(ApplyCmp(op, QString::compare(a.text, b.text, ci ? Qt::CaseInsensitive : Qt::CaseSensitive)));
        }
        const auto type = TFieldType(a.field.DataType);
        const int col = a.field.Column;
        if (IsStringType(type)) {
            QString v = b.text;
            bool prefix = false;
            if (b.kind == Tok::String && !(options_ & foNoPartialCompare) && v.endsWith(u'*') && (op == Op::Eq || op == Op::Ne)) {
                v.chop(1);
                prefix = true;
            }
            return std::make_unique<StringConstNode>(col, op, v, ci, prefix);
        }
        if (type == ftBoolean) {
            const QString up = b.text.trimmed().toUpper();
            int64_t v;
            if (up == u"TRUE" || up == u"T" || up == u"1") v = 1;
            else if (up == u"FALSE" || up == u"F" || up == u"0") v = 0;
            else Fail(b.pos, QStringLiteral("'%1' is not a valid boolean value").arg(b.text));
            return MakeInt(col, op, v);
        }
        double value = 0;
        if (b.kind == Tok::Number) {
            bool ok = false;
            value = b.text.toDouble(&ok);  // numbers in expressions always take "."
            if (!ok) Fail(b.pos, QStringLiteral("'%1' is not a valid number").arg(b.text));
        } else if (IsDateType(type)) {
            TDateTime t;
            if (!TryStrToDateTime(b.text, t)) {
                const QDateTime iso = QDateTime::fromString(b.text, Qt::ISODate);
                if (!iso.isValid()) Fail(b.pos, QStringLiteral("'%1' is not a valid date").arg(b.text));
                t = FromQDateTime(iso);
            }
            value = t;
        } else {
            bool ok = false;
            value = b.text.toDouble(&ok);
            if (!ok && !TryStrToFloat(b.text, value)) Fail(b.pos, QStringLiteral("'%1' is not a valid number").arg(b.text));
        }
        const TStorageKind kind = StorageOf(type);
        if (kind != TStorageKind::Double && value == std::floor(value) && std::fabs(value) < 9.2e18)
            return MakeInt(col, op, int64_t(value));
        return std::make_unique<DoubleConstNode>(col, op, value);
    }

    static std::unique_ptr<TFilterNode> MakeInt(int col, Op op, int64_t v)
    {
        switch (op) {
        case Op::Eq: return std::make_unique<IntConstNode<Op::Eq>>(col, v);
        case Op::Ne: return std::make_unique<IntConstNode<Op::Ne>>(col, v);
        case Op::Lt: return std::make_unique<IntConstNode<Op::Lt>>(col, v);
        case Op::Gt: return std::make_unique<IntConstNode<Op::Gt>>(col, v);
        case Op::Le: return std::make_unique<IntConstNode<Op::Le>>(col, v);
        case Op::Ge: return std::make_unique<IntConstNode<Op::Ge>>(col, v);
        }
        return nullptr;
    }

    const QString& s_;
    unsigned options_;
    const std::function<TFilterField(const QString&)>& resolve_;
    int i_ = 0;
    bool lastWasOperator_ = true;
    Token tok_;
};

}  // namespace

std::unique_ptr<TFilterExpr> TFilterExpr::CompileImpl(const QString& text, unsigned filterOptions,
                                                      const std::function<TFilterField(const QString&)>& resolve)
{
    auto e = std::unique_ptr<TFilterExpr>(new TFilterExpr);
    e->text_ = text;
    if (text.trimmed().isEmpty()) {
        e->root_ = std::make_unique<ConstNode>(true);
        return e;
    }
    Parser p(text, filterOptions, resolve);
    e->root_ = p.Parse();
    return e;
}
