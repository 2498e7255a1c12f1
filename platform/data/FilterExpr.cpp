// Parsing and compiling filter expressions: the text becomes a tree of Ast nodes,
// which is compiled into the condition and value nodes of FilterNodes.h.
#include "platform/data/FilterExpr.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/FilterNodes.h"
#include "platform/data/Formats.h"
#include <cmath>
#include <functional>

namespace data {

using namespace filter;

namespace {

// ---- tokens ----

enum class Tok { End, Name, String, Number, Op, Arith, Comma, LParen, RParen, And, Or, Not, Is, Null, Like, In };

// One lexical unit, refilled by Parser::advance. op means something only when kind is Op. text
// holds the decoded content (quotes or brackets removed) and is also what error messages show.
struct Token {
    Tok kind = Tok::End;
    QString text;
    Op op = Op::Eq;
    int pos = 0;  // 1-based
};

// The parsed expression, before it is compiled into nodes.
struct Ast {
    // The kind decides which other members count: text for constants and Arith, field for Field,
    // fn for Func, op for Cmp, negate for IsNull, Like and In. A leading NOT gets its own Not node
    // instead of setting negate.
    enum Kind { Field, Str, Num, Null, Neg, Arith, Func, Cmp, And, Or, Not, IsNull, Like, In } kind = Null;
    int pos = 0;
    // Constants stay as text until compiling, because how a quoted one is read depends on what
    // stands on the other side: '10' may end up a number, a date or plain text.
    QString text;  // a constant, a field or function name, an arithmetic operator
    FilterField field;
    Op op = Op::Eq;
    bool negate = false;
    const FnInfo* fn = nullptr;
    // Children in source order. Cmp, And, Or, Arith and Like hold left then right; In holds the
    // tested value at 0 and the list from 1 on; Func holds its arguments, possibly none.
    std::vector<std::unique_ptr<Ast>> args;
};
using AstPtr = std::unique_ptr<Ast>;

AstPtr makeAst(Ast::Kind kind, int pos)
{
    auto a = std::make_unique<Ast>();
    a->kind = kind;
    a->pos = pos;
    return a;
}

// Picks the shapes simpleComparison can handle without a value tree. TRUE and FALSE count as well,
// since nameAst turns them into Num, and so does -5, which parseUnary folds; -F or F + 1 do not.
bool isOperand(const Ast& a) { return a.kind == Ast::Field || a.kind == Ast::Str || a.kind == Ast::Num || a.kind == Ast::Null; }

// Recursive descent with one token of lookahead, then a second pass from Ast to nodes. Each parse
// method expects tok_ on the first token of its construct and leaves it on the first token it did
// not use. The cursor is never rewound, so one object serves one expression.
class Parser {
public:
    // Keeps references to the text and the resolver, so both must outlive the parser. Loading the
    // first token here can already throw, for example on an unterminated string at the start.
    Parser(const QString& text, unsigned options, const std::function<FilterField(const QString&)>& resolve)
        : s_(text), options_(options), resolve_(resolve)
    {
        advance();
    }

    // A condition: the whole text of a filter.
    std::unique_ptr<FilterNode> parseCondition()
    {
        AstPtr a = parseOr();
        // Without this check, leftovers would be silently dropped: "A = 1 = 2" parses as A = 1 and
        // stops at the second "=", which is reported here.
        expectEnd();
        return condition(*a);
    }

    // A value: the argument of an aggregate.
    ValuePtr parseValue()
    {
        // Starts at the sum level, so a bare comparison such as "A = 1" is stopped by expectEnd.
        // In parentheses it does parse, and valueFor then rejects it as a condition.
        AstPtr a = parseSum();
        expectEnd();
        return valueOf(*a);
    }

private:
    [[noreturn]] void fail(int pos, const QString& what) const
    {
        throw EDatabaseError(QStringLiteral("Filter expression error at position %1: %2").arg(pos).arg(what));
    }

    void expectEnd()
    {
        if (tok_.kind != Tok::End) fail(tok_.pos, QStringLiteral("unexpected '%1'").arg(tok_.text));
    }

    // Replaces tok_ with the next token and moves i_ past it. At the end of the text it leaves
    // kind End with pos one past the last character, so repeated calls there are harmless.
    void advance()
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
                if (i_ >= n) fail(tok_.pos, QStringLiteral("unterminated string"));
                if (s_[i_] == u'\'') {
                    // A doubled quote stands for one quote inside the text: 'D''or' gives D'or. It
                    // has to be tested before the closing quote, or the string would end after D.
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
        // Everything up to the matching close character is the name, so spaces and reserved words
        // work: [AND] is a field. The close character cannot be escaped, but a name containing "]"
        // can be written in double quotes.
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            const int end = int(s_.indexOf(close, i_ + 1));
            if (end < 0) fail(tok_.pos, QStringLiteral("unterminated field name"));
            tok_.kind = Tok::Name;
            tok_.text = s_.mid(i_ + 1, end - i_ - 1).trimmed();
            // Tells parsePrimary that the name came in quotes or brackets, which bars it from
            // being a function call or a constant such as TRUE.
            quotedName_ = true;
            i_ = end + 1;
            return;
        }
        quotedName_ = false;
        // A sign is never part of the number, so "A-1" splits into a name, an operator and a
        // number. Signs are dealt with in parseUnary. Repeated dots are let through here.
        if (c.isDigit() || (c == u'.' && i_ + 1 < n && s_[i_ + 1].isDigit())) {
            int j = i_ + 1;
            while (j < n && (s_[j].isDigit() || s_[j] == u'.')) ++j;
            // The exponent is taken only when a digit follows the "e" and its optional sign. "2e5"
            // is one number, while in "2em" the number ends at 2 and "em" becomes a name.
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
            return;
        }
        // Dots, "$" and "#" may continue a name, so "T.CODE" reaches the resolver as one piece.
        // Reserved words match in any letter case, while text keeps the spelling as typed.
        if (c.isLetter() || c == u'_') {
            int j = i_ + 1;
            while (j < n && (s_[j].isLetterOrNumber() || s_[j] == u'_' || s_[j] == u'$' || s_[j] == u'#' || s_[j] == u'.')) ++j;
            tok_.text = s_.mid(i_, j - i_);
            i_ = j;
            const QString up = tok_.text.toUpper();
            tok_.kind = up == u"AND" ? Tok::And : up == u"OR" ? Tok::Or : up == u"NOT" ? Tok::Not
                      : up == u"IS" ? Tok::Is : up == u"NULL" ? Tok::Null : up == u"LIKE" ? Tok::Like
                      : up == u"IN" ? Tok::In : Tok::Name;
            return;
        }
        // For + - * / this character is all that tells the operators apart: parseSum and parseTerm
        // compare the text and copy it into the Arith node.
        tok_.text = c;
        if (c == u'(') { tok_.kind = Tok::LParen; ++i_; return; }
        if (c == u')') { tok_.kind = Tok::RParen; ++i_; return; }
        if (c == u',') { tok_.kind = Tok::Comma; ++i_; return; }
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/') { tok_.kind = Tok::Arith; ++i_; return; }
        auto two = [&](const char* t) { return i_ + 1 < n && s_[i_] == QLatin1Char(t[0]) && s_[i_ + 1] == QLatin1Char(t[1]); };
        tok_.kind = Tok::Op;
        // Two-character operators are tried before the single ones; otherwise "<=" would be read
        // as "<" and a stray "=". A "!" without "=" matches nothing and ends in the error below.
        if (two("<>")) { tok_.op = Op::Ne; tok_.text = QStringLiteral("<>"); i_ += 2; return; }
        if (two("<=")) { tok_.op = Op::Le; tok_.text = QStringLiteral("<="); i_ += 2; return; }
        if (two(">=")) { tok_.op = Op::Ge; tok_.text = QStringLiteral(">="); i_ += 2; return; }
        if (two("!=")) { tok_.op = Op::Ne; tok_.text = QStringLiteral("!="); i_ += 2; return; }
        if (c == u'=') { tok_.op = Op::Eq; ++i_; return; }
        if (c == u'<') { tok_.op = Op::Lt; ++i_; return; }
        if (c == u'>') { tok_.op = Op::Gt; ++i_; return; }
        fail(tok_.pos, QStringLiteral("unexpected character '%1'").arg(c));
    }

    // ---- grammar: or, and, not, predicate, sum, term, unary, primary ----

    AstPtr binary(Ast::Kind kind, int pos, AstPtr a, AstPtr b)
    {
        AstPtr n = makeAst(kind, pos);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    // Lowest precedence, so AND groups first: "A = 1 or B = 2 and C = 3" becomes Or(A = 1, And(B =
    // 2, C = 3)).
    AstPtr parseOr()
    {
        AstPtr left = parseAnd();
        while (tok_.kind == Tok::Or) {
            const int pos = tok_.pos;
            advance();
            // Folding into left makes the operator group to the left: "a or b or c" becomes
            // Or(Or(a, b), c).
            left = binary(Ast::Or, pos, std::move(left), parseAnd());
        }
        return left;
    }

    AstPtr parseAnd()
    {
        AstPtr left = parseNot();
        while (tok_.kind == Tok::And) {
            const int pos = tok_.pos;
            advance();
            left = binary(Ast::And, pos, std::move(left), parseNot());
        }
        return left;
    }

    AstPtr parseNot()
    {
        if (tok_.kind == Tok::Not) {
            AstPtr n = makeAst(Ast::Not, tok_.pos);
            advance();
            // The operand is a whole predicate, so "not X is null" means not (X is null).
            // Recursing into parseNot lets NOT be repeated.
            n->args.push_back(parseNot());
            return n;
        }
        return parsePredicate();
    }

    AstPtr parsePredicate()
    {
        // The left side is read first, and the token after it decides what kind of predicate this
        // is. The position of that token, not of the left side, becomes the position of the node.
        AstPtr left = parseSum();
        const int pos = tok_.pos;
        switch (tok_.kind) {
        case Tok::Op: {
            const Op op = tok_.op;
            advance();
            AstPtr n = binary(Ast::Cmp, pos, std::move(left), parseSum());
            n->op = op;
            return n;
        }
        case Tok::Is: {
            advance();
            AstPtr n = makeAst(Ast::IsNull, pos);
            if (tok_.kind == Tok::Not) { n->negate = true; advance(); }
            if (tok_.kind != Tok::Null) fail(tok_.pos, QStringLiteral("NULL expected after IS"));
            advance();
            n->args.push_back(std::move(left));
            return n;
        }
        case Tok::Not:
        case Tok::Like:
        case Tok::In: {
            // NOT after a value belongs to the LIKE or IN behind it and ends up in negate. NOT
            // before a predicate never gets here, as parseNot has already consumed it.
            const bool negate = tok_.kind == Tok::Not;
            if (negate) {
                advance();
                if (tok_.kind != Tok::Like && tok_.kind != Tok::In) fail(tok_.pos, QStringLiteral("LIKE or IN expected after NOT"));
            }
            if (tok_.kind == Tok::Like) {
                advance();
                AstPtr n = binary(Ast::Like, pos, std::move(left), parseSum());
                n->negate = negate;
                return n;
            }
            advance();
            AstPtr n = makeAst(Ast::In, pos);
            n->negate = negate;
            n->args.push_back(std::move(left));
            if (tok_.kind != Tok::LParen) fail(tok_.pos, QStringLiteral("'(' expected after IN"));
            const int open = tok_.pos;
            advance();
            for (;;) {
                // An item is required each time round, so both "in ()" and a trailing comma fail
                // inside parseSum.
                n->args.push_back(parseSum());
                if (tok_.kind == Tok::Comma) { advance(); continue; }
                // When the text simply ends, the opening parenthesis is the more useful place to
                // point at; otherwise the token that should have been ")" is reported.
                if (tok_.kind != Tok::RParen) fail(tok_.kind == Tok::End ? open : tok_.pos, QStringLiteral("missing ')'"));
                advance();
                break;
            }
            return n;
        }
        case Tok::And:
        case Tok::Or:
        case Tok::RParen:
        case Tok::Comma:
        case Tok::End:
            // No operator follows, so the value goes up unchanged. It may be an inner sum, as in
            // "(A + 1) * 2", or a lone boolean; condition and valueFor judge later whether it
            // fits.
            return left;
        default:
            fail(tok_.pos, QStringLiteral("comparison operator expected at '%1'").arg(tok_.text));
        }
    }

    // Both + and - group to the left, so "10 - 4 - 3" is (10 - 4) - 3 = 3. Products bind tighter
    // because each operand comes from parseTerm.
    AstPtr parseSum()
    {
        AstPtr left = parseTerm();
        while (tok_.kind == Tok::Arith && (tok_.text == u"+" || tok_.text == u"-")) {
            const int pos = tok_.pos;
            const QString op = tok_.text;
            advance();
            left = binary(Ast::Arith, pos, std::move(left), parseTerm());
            left->text = op;
        }
        return left;
    }

    AstPtr parseTerm()
    {
        AstPtr left = parseUnary();
        while (tok_.kind == Tok::Arith && (tok_.text == u"*" || tok_.text == u"/")) {
            const int pos = tok_.pos;
            const QString op = tok_.text;
            advance();
            left = binary(Ast::Arith, pos, std::move(left), parseUnary());
            left->text = op;
        }
        return left;
    }

    // Signs bind tighter than * and /, so "-A * 2" is (-A) * 2. A leading plus is dropped whatever
    // follows it.
    AstPtr parseUnary()
    {
        if (tok_.kind == Tok::Arith && (tok_.text == u"-" || tok_.text == u"+")) {
            const int pos = tok_.pos;
            const bool minus = tok_.text == u"-";
            advance();
            AstPtr a = parseUnary();
            if (!minus) return a;
            if (a->kind == Ast::Num) {  // a negative constant stays a constant
                // Toggles the sign in the text: "5" becomes "-5", and a second minus turns it back
                // into "5". Staying a Num keeps "F = -5" on the direct path of simpleComparison.
                a->text = a->text.startsWith(u'-') ? a->text.mid(1) : u'-' + a->text;
                a->pos = pos;
                return a;
            }
            AstPtr n = makeAst(Ast::Neg, pos);
            n->args.push_back(std::move(a));
            return n;
        }
        return parsePrimary();
    }

    AstPtr parsePrimary()
    {
        const int pos = tok_.pos;
        switch (tok_.kind) {
        case Tok::LParen: {
            advance();
            // Restarts at the lowest level because the parentheses may hold a condition or a
            // value. A condition used as an operand, as in "(A = 1) + 2", therefore parses and is
            // refused when compiled.
            AstPtr inner = parseOr();
            if (tok_.kind != Tok::RParen) fail(tok_.kind == Tok::End ? pos : tok_.pos, QStringLiteral("missing ')'"));
            advance();
            return inner;
        }
        case Tok::String:
        case Tok::Number: {
            AstPtr a = makeAst(tok_.kind == Tok::String ? Ast::Str : Ast::Num, pos);
            a->text = tok_.text;
            advance();
            return a;
        }
        case Tok::Null:
            advance();
            return makeAst(Ast::Null, pos);
        case Tok::Name: {
            const QString name = tok_.text;
            // Must be copied before advance, which overwrites the flag along with the token.
            const bool quoted = quotedName_;
            advance();
            if (!quoted && tok_.kind == Tok::LParen) return parseCall(name, pos);
            return nameAst(name, pos, quoted);
        }
        case Tok::End: fail(pos, QStringLiteral("expression incomplete"));
        default: fail(pos, QStringLiteral("unexpected '%1'").arg(tok_.text));
        }
    }

    // A field; else TRUE, FALSE or GetDate written without parentheses.
    AstPtr nameAst(const QString& name, int pos, bool quoted)
    {
        AstPtr a = makeAst(Ast::Field, pos);
        a->text = name;
        // Fields are looked up first, so a column named TRUE or GETDATE wins over the built-in
        // meaning. A quoted name has no fallback and fails when it is not a field.
        a->field = resolve_(name);
        if (a->field.column >= 0 || quoted) {
            if (a->field.column < 0) fail(pos, QStringLiteral("Field '%1' not found").arg(name));
            return a;
        }
        const QString up = name.toUpper();
        if (up == u"TRUE" || up == u"FALSE") {
            a->kind = Ast::Num;
            // A boolean constant is carried as the number 1 or 0; simpleComparison accepts both
            // spellings for boolean fields.
            a->text = up == u"TRUE" ? QStringLiteral("1") : QStringLiteral("0");
            return a;
        }
        if (up == u"GETDATE") {
            a->kind = Ast::Func;
            a->fn = findFunction(name);
            return a;
        }
        fail(pos, QStringLiteral("Field '%1' not found").arg(name));
    }

    AstPtr parseCall(const QString& name, int pos)
    {
        const FnInfo* fn = findFunction(name);
        // Checked before the arguments are read, so an unknown name is reported at the name itself
        // and not at something inside the parentheses.
        if (!fn) fail(pos, QStringLiteral("unknown function '%1'").arg(name));
        AstPtr a = makeAst(Ast::Func, pos);
        a->fn = fn;
        a->text = name;
        const int open = tok_.pos;
        advance();  // (
        // An immediate ")" means no arguments, as in GetDate(). After a comma another argument is
        // required.
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                a->args.push_back(parseSum());
                if (tok_.kind == Tok::Comma) { advance(); continue; }
                break;
            }
        }
        if (tok_.kind != Tok::RParen) fail(tok_.kind == Tok::End ? open : tok_.pos, QStringLiteral("missing ')'"));
        advance();
        const int n = int(a->args.size());
        // The count is checked once the call is complete, against the limits in the function
        // table, so the node constructors receive a list of an allowed length.
        if (n < fn->minArgs || n > fn->maxArgs)
            fail(pos, QStringLiteral("wrong number of arguments for %1").arg(QLatin1String(fn->name)));
        return a;
    }

    // ---- compiling: conditions ----

    std::unique_ptr<FilterNode> condition(const Ast& a)
    {
        switch (a.kind) {
        case Ast::And: return std::make_unique<AndNode>(condition(*a.args[0]), condition(*a.args[1]));
        case Ast::Or: return std::make_unique<OrNode>(condition(*a.args[0]), condition(*a.args[1]));
        case Ast::Not: return std::make_unique<NotNode>(condition(*a.args[0]));
        case Ast::Cmp: return comparison(*a.args[0], a.op, *a.args[1]);
        case Ast::IsNull: {
            const Ast& x = *a.args[0];
            // A plain field tests its column directly, without building a value node. Other
            // expressions, such as Upper(NOME) is null, go through ValueIsNullNode below.
            if (x.kind == Ast::Field) return std::make_unique<IsNullNode>(x.field.column, a.negate);
            if (x.kind == Ast::Str || x.kind == Ast::Num || x.kind == Ast::Null)
                fail(x.pos, QStringLiteral("field name expected before IS"));
            return std::make_unique<ValueIsNullNode>(valueOf(x), a.negate);
        }
        case Ast::Like:
            return std::make_unique<LikeNode>(valueOf(*a.args[0]), valueOf(*a.args[1]), options_ & foCaseInsensitive, a.negate);
        case Ast::In: {
            ValuePtr x = valueOf(*a.args[0]);
            std::vector<ValuePtr> list;
            // The list is read with the type of the tested value, so for a date value the quoted
            // items become dates, and an invalid one fails here with its own position. x is still
            // needed for its type, hence the move comes later.
            for (size_t i = 1; i < a.args.size(); ++i) list.push_back(valueFor(*a.args[i], x->type()));
            return std::make_unique<InNode>(std::move(x), std::move(list), options_ & foCaseInsensitive, a.negate);
        }
        default: {
            // A value standing alone must be a boolean.
            ValuePtr v = valueOf(a);
            if (v->type() != VType::Bool) fail(a.pos, QStringLiteral("comparison operator expected"));
            return std::make_unique<BoolValueNode>(std::move(v));
        }
        }
    }

    std::unique_ptr<FilterNode> comparison(const Ast& x, Op op, const Ast& y)
    {
        // Two plain operands take the direct path. From here on at least one side is computed,
        // such as VALOR * 2 or Upper(NOME).
        if (isOperand(x) && isOperand(y)) return simpleComparison(x, op, y);
        const bool ci = options_ & foCaseInsensitive;
        if (x.kind == Ast::Null || y.kind == Ast::Null) {
            const Ast& other = x.kind == Ast::Null ? y : x;
            // A comparison with NULL becomes a null test: = asks for null and <> for not null.
            // Ordering operators have no such reading and are refused.
            if (op == Op::Eq || op == Op::Ne) return std::make_unique<ValueIsNullNode>(valueOf(other), op == Op::Ne);
            fail(x.kind == Ast::Null ? x.pos : y.pos, QStringLiteral("NULL can only be compared with = or <>"));
        }
        ValuePtr a = valueOf(x);
        ValuePtr b = valueFor(y, a->type());
        // The first compile of a quoted left side had no type to go by. Now that the right side is
        // known it is compiled again, so in '01/02/2026' <= Date(F) the text is read as a date if
        // the function yields one.
        if (x.kind == Ast::Str) a = valueFor(x, b->type());
        // 'Jo*' against a text: the text begins with "Jo".
        bool prefix = false;
        // The star is special only in a quoted constant compared by = or <>; with
        // foNoPartialCompare it is an ordinary character. The constant built above is replaced by
        // one without the star.
        if (y.kind == Ast::Str && a->type() == VType::Str && !(options_ & foNoPartialCompare) &&
            y.text.endsWith(u'*') && (op == Op::Eq || op == Op::Ne)) {
            Val v;
            v.setStr(y.text.chopped(1));
            b = std::make_unique<ConstValue>(v, VType::Str);
            prefix = true;
        }
        return std::make_unique<CompareNode>(std::move(a), op, std::move(b), ci, prefix);
    }

    // ---- compiling: values ----

    ValuePtr valueOf(const Ast& a) { return valueFor(a, VType::Any); }

    // The value of a node; a quoted constant is read as what it is compared with
    // (a date, a number or a boolean) so that a bad one fails here, naming its place.
    ValuePtr valueFor(const Ast& a, VType other)
    {
        switch (a.kind) {
        case Ast::Field: return std::make_unique<FieldValue>(a.field.column, TFieldType(a.field.dataType));
        case Ast::Null: return std::make_unique<ConstValue>(Val{}, VType::Any);
        case Ast::Num: {
            Val v;
            bool ok = false;
            v.setNum(a.text.toDouble(&ok));  // numbers in expressions always take "."
            if (!ok) fail(a.pos, QStringLiteral("'%1' is not a valid number").arg(a.text));
            return std::make_unique<ConstValue>(v, VType::Num);
        }
        case Ast::Str: {
            Val v;
            if (other == VType::Date) {
                v.setNum(dateConstant(a));
                return std::make_unique<ConstValue>(v, VType::Date);
            }
            if (other == VType::Num) {
                double d;
                if (!textToNumber(a.text, d)) fail(a.pos, QStringLiteral("'%1' is not a valid number").arg(a.text));
                v.setNum(d);
                return std::make_unique<ConstValue>(v, VType::Num);
            }
            v.setStr(a.text);
            return std::make_unique<ConstValue>(v, VType::Str);
        }
        // Asking for a number makes a quoted operand numeric, so -'5' negates the number 5.
        case Ast::Neg: return std::make_unique<NegValue>(valueFor(*a.args[0], VType::Num));
        case Ast::Arith: {
            ValuePtr x = valueOf(*a.args[0]);
            ValuePtr y = valueOf(*a.args[1]);
            const QChar op = a.text[0];
            // The result type is settled before x and y are moved away, and it steers how a quoted
            // text opposite is read. Date + 1 stays a date, so it can be compared with
            // '01/02/2026'; date - date is a number of days; text + text is joined text.
            VType type = VType::Num;
            if (op == u'+' && x->type() == VType::Str && y->type() == VType::Str) type = VType::Str;
            else if ((op == u'+' || op == u'-') && x->type() == VType::Date && y->type() != VType::Date) type = VType::Date;
            else if (op == u'+' && y->type() == VType::Date && x->type() != VType::Date) type = VType::Date;
            return std::make_unique<ArithValue>(op, std::move(x), std::move(y), type);
        }
        case Ast::Func: {
            std::vector<ValuePtr> args;
            for (size_t i = 0; i < a.args.size(); ++i) {
                // Date parts read a quoted date; positions and lengths are numbers.
                const bool datePart = a.fn->result != VType::Str;
                // Only the second and later arguments of Substring are asked for as numbers, so
                // '2' there means 2. The character given to Trim stays text, so '0' is not turned
                // into a number.
                args.push_back(valueFor(*a.args[i], i == 0 ? (datePart ? VType::Date : VType::Any) : (a.fn->fn == Fn::Substring ? VType::Num : VType::Any)));
            }
            return std::make_unique<FuncValue>(*a.fn, std::move(args));
        }
        default:
            fail(a.pos, QStringLiteral("a value is expected here, not a condition"));
        }
    }

    // A date in quotes: the settings' form, or ISO.
    double dateConstant(const Ast& a) const
    {
        TDateTime t;
        // The forms are tried in turn and the first that reads the text wins, so the settings take
        // precedence over ISO. A text that fits none is an error at the constant.
        if (TryStrToDateTime(a.text, t)) return t;
        const QDateTime iso = QDateTime::fromString(a.text, Qt::ISODate);
        if (iso.isValid()) return FromQDateTime(iso);
        const QDate isoDate = QDate::fromString(a.text, Qt::ISODate);
        if (isoDate.isValid()) return FromQDate(isoDate);
        fail(a.pos, QStringLiteral("'%1' is not a valid date").arg(a.text));
    }

    // A field against a constant or another field: nodes that read the row store directly.
    std::unique_ptr<FilterNode> simpleComparison(const Ast& x, Op op, const Ast& y)
    {
        const Ast* a = &x;
        const Ast* b = &y;
        const bool ci = options_ & foCaseInsensitive;
        // Puts the field on the left so the cases below handle one order only. The operator is
        // mirrored with it: "5 < F" becomes "F > 5".
        if (a->kind != Ast::Field && b->kind == Ast::Field) {
            std::swap(a, b);
            op = swapped(op);
        }
        if (a->kind == Ast::Null || b->kind == Ast::Null) {
            // "F = NULL" reads as "F is null", "F <> NULL" as "F is not null".
            if (a->kind == Ast::Field && (op == Op::Eq || op == Op::Ne))
                return std::make_unique<IsNullNode>(a->field.column, op == Op::Ne);
            fail(b->pos, QStringLiteral("NULL can only be compared with = or <>"));
        }
        if (a->kind == Ast::Field && b->kind == Ast::Field)
            return std::make_unique<FieldFieldNode>(a->field.column, b->field.column, op, ci);
        // After the swap, a left side that is not a field means neither side is one, so the result
        // is the same for all rows.
        if (a->kind != Ast::Field) {
            // Two constants: fold.
            bool ok1 = false, ok2 = false;
            const double p = a->text.toDouble(&ok1), q = b->text.toDouble(&ok2);
            // When both read as numbers they are compared as numbers: '10' > 9 is true, although
            // as text "10" sorts before "9". Otherwise the texts are compared, honouring the case
            // option.
            if (ok1 && ok2) return std::make_unique<ConstNode>(apply(op, p, q));
            return std::make_unique<ConstNode>(applyCmp(op, QString::compare(a->text, b->text, ci ? Qt::CaseInsensitive : Qt::CaseSensitive)));
        }
        const auto type = TFieldType(a->field.dataType);
        const int col = a->field.column;
        if (isStringType(type)) {
            // An unquoted number against a text field is used exactly as typed: F = 007 looks for
            // "007", not "7".
            QString v = b->text;
            bool prefix = false;
            if (b->kind == Ast::Str && !(options_ & foNoPartialCompare) && v.endsWith(u'*') && (op == Op::Eq || op == Op::Ne)) {
                v.chop(1);
                // The star has been cut off, so 'Jo*' is passed on as "Jo" with the prefix flag
                // set. Quoted constants alone qualify.
                prefix = true;
            }
            return std::make_unique<StringConstNode>(col, op, v, ci, prefix);
        }
        if (type == ftBoolean) {
            // Case and surrounding spaces are ignored. Any other text, 2 or 'yes' for instance, is
            // an error instead of counting as true or false.
            const QString up = b->text.trimmed().toUpper();
            int64_t v;
            if (up == u"TRUE" || up == u"T" || up == u"1") v = 1;
            else if (up == u"FALSE" || up == u"F" || up == u"0") v = 0;
            else fail(b->pos, QStringLiteral("'%1' is not a valid boolean value").arg(b->text));
            return makeInt(col, op, v);
        }
        double value = 0;
        if (b->kind == Ast::Num) {
            bool ok = false;
            value = b->text.toDouble(&ok);  // numbers in expressions always take "."
            if (!ok) fail(b->pos, QStringLiteral("'%1' is not a valid number").arg(b->text));
        } else if (isDateType(type)) {
            value = dateConstant(*b);
        } else if (!textToNumber(b->text, value)) {
            fail(b->pos, QStringLiteral("'%1' is not a valid number").arg(b->text));
        }
        const StorageKind kind = storageOf(type);
        // Whole values on columns not stored as double are compared as integers. A fraction must
        // stay double: cutting F < 2.5 down to F < 2 would lose the rows with 2. The bound keeps
        // the cast inside int64_t, whose largest value is about 9.22e18.
        if (kind != StorageKind::Double && value == std::floor(value) && std::fabs(value) < 9.2e18)
            return makeInt(col, op, int64_t(value));
        return std::make_unique<DoubleConstNode>(col, op, value);
    }

    // Turns the run-time operator into a template argument, so each node has its comparison built
    // in and need not choose one per row. A new Op value needs a case here, or the result is null.
    static std::unique_ptr<FilterNode> makeInt(int col, Op op, int64_t v)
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
    const std::function<FilterField(const QString&)>& resolve_;
    // Index of the first character not yet read; tok_ is the token just before it.
    int i_ = 0;
    // Valid only while tok_ is a Name; other tokens may leave an older value behind.
    bool quotedName_ = false;
    Token tok_;
};

}  // namespace

std::unique_ptr<FilterExpr> FilterExpr::compileImpl(const QString& text, unsigned filterOptions,
                                                      const std::function<FilterField(const QString&)>& resolve)
{
    auto e = std::unique_ptr<FilterExpr>(new FilterExpr);
    e->text_ = text;
    // A blank filter lets all rows through. It needs its own branch because the parser reports an
    // empty text as an incomplete expression.
    if (text.trimmed().isEmpty()) {
        e->root_ = std::make_unique<ConstNode>(true);
        return e;
    }
    Parser p(text, filterOptions, resolve);
    // A syntax error leaves by exception, and the half-built object is released with e, so callers
    // never receive an expression without a root.
    e->root_ = p.parseCondition();
    return e;
}

// ---- row expressions ----

struct RowExpr::Impl {
    ValuePtr root;
};

RowExpr::RowExpr() = default;
// Defined here because destroying the unique_ptr needs the complete Impl.
RowExpr::~RowExpr() = default;

std::unique_ptr<RowExpr> RowExpr::compileImpl(const QString& text, unsigned options,
                                                const std::function<FilterField(const QString&)>& resolve)
{
    // The constructor is private, so make_unique cannot be used. Unlike a filter, a blank text is
    // an error here, since there is no value to give.
    auto e = std::unique_ptr<RowExpr>(new RowExpr);
    e->d_ = std::make_unique<Impl>();
    Parser p(text, options, resolve);
    e->d_->root = p.parseValue();
    return e;
}

QVariant RowExpr::value(const RowStore& s, uint32_t slot) const
{
    Val v;
    d_->root->eval(s, slot, v);
    // Dates come out as plain doubles, because the row value has no date kind of its own. Booleans
    // are kept in num, where nonzero means true, and null gives an invalid QVariant.
    switch (v.kind) {
    case Val::Num: return v.num;
    case Val::Str: return v.str;
    case Val::Bool: return v.num != 0;
    default: return {};
    }
}

bool RowExpr::number(const RowStore& s, uint32_t slot, double& out) const
{
    Val v;
    d_->root->eval(s, slot, v);
    // Null is tested first, so asNumber is not called for it and out keeps its previous content.
    // Callers must look at the result before using out.
    return v.kind != Val::Null && asNumber(v, out);
}

bool RowExpr::isNumeric() const
{
    // Answered from the type fixed at compile time, without reading a row. A bare NULL has type
    // Any and so is not numeric.
    const VType t = d_->root->type();
    return t == VType::Num || t == VType::Date;
}

}  // namespace data
