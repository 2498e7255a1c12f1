// Aggregates: SUM, COUNT, MIN, MAX and AVG over the rows the cursor sees.
#include "platform/data/ClientDataSetImpl.h"
#include <cmath>

using namespace data;

// Each aggregate is held through its own unique_ptr, so the returned reference stays good when
// later calls grow the list, and until Clear. The owner pointer is copied here, once: without it
// Value answers null.
TAggregate& TAggregates::Add()
{
    items_.push_back(std::make_unique<TAggregate>());
    items_.back()->dataSet_ = owner_;
    return *items_.back();
}

TAggregate& TAggregates::Add(const QString& name, const QString& expression, bool active)
{
    TAggregate& a = Add();
    a.AggregateName = name;
    a.Expression = expression;
    a.Active = active;
    return a;
}

// Names are matched without regard to case. Add does not refuse duplicates, so among equal names
// the first one added wins; null when there is none.
TAggregate* TAggregates::Find(const QString& name) const
{
    for (const auto& a : items_)
        if (a->AggregateName.compare(name, Qt::CaseInsensitive) == 0) return a.get();
    return nullptr;
}

namespace {

// Sum of the values of a BCD column, exact at the column's scale: the values are kept
// at that scale, so their scaled sum is a whole number and no residue builds up.
bool exactScaledSum(const data::Column& c, const std::vector<uint32_t>& rows, int scale, double& sum, int& count)
{
    constexpr double kExactLimit = 9e15;  // whole numbers a double holds exactly
    const double factor = std::pow(10.0, scale);
    int64_t total = 0;
    count = 0;
    for (uint32_t r : rows) {
        if (c.isNull(r)) continue;
        // Rounding to a whole number drops the binary residue of each value. At scale 2, 0.10 and
        // 0.20 become 10 and 20, total 30, and come back as 0.3, where adding the doubles gives
        // 0.30000000000000004.
        const double scaled = std::nearbyint(c.getDouble(r) * factor);
        if (std::fabs(scaled) > kExactLimit) return false;
        total += int64_t(scaled);
        // Checked after each addition, so the total never passes the limit by more than one value,
        // far inside the int64_t range.
        if (total > int64_t(kExactLimit) || total < -int64_t(kExactLimit)) return false;
        ++count;
    }
    sum = double(total) / factor;
    return true;
}

// Orders MIN and MAX candidates of an expression: as text, case-sensitively, when either is a
// string, so "10" comes before "9"; else as numbers.
int compareAggregateValues(const QVariant& a, const QVariant& b)
{
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString());
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

EDatabaseError invalidAggregate(const QString& expression, const QString& why = {})
{
    return EDatabaseError(why.isEmpty() ? QStringLiteral("Invalid aggregate expression '%1'").arg(expression)
                                        : QStringLiteral("Invalid aggregate expression '%1': %2").arg(expression, why));
}

// The aggregate `fn` of a data field's column over the rows.
QVariant fieldAggregate(const QString& fn, const TField& f, const data::Column& c, const std::vector<uint32_t>& rows)
{
    const bool summing = fn == u"SUM" || fn == u"AVG";
    int count = 0;
    double sum = 0;
    const bool bcd = f.DataType() == ftBCD || f.DataType() == ftFMTBcd;
    if (summing && bcd && exactScaledSum(c, rows, f.Size > 0 ? f.Size : 4, sum, count)) {
        // With no value that counts, a sum is null rather than 0.
        if (count == 0) return {};
        return fn == u"SUM" ? sum : sum / count;
    }
    int best = -1;
    for (uint32_t r : rows) {
        if (c.isNull(r)) continue;
        ++count;
        if (summing) sum += c.getDouble(r);
        else if (fn != u"COUNT") {
            // Until a first value is found there is no row to compare with, and -1 must not reach
            // compareValues as a row number. On a tie the earlier row stays.
            const int cmp = best < 0 ? 0 : data::compareValues(c, r, c, uint32_t(best), false);
            if (best < 0 || (fn == u"MIN" && cmp < 0) || (fn == u"MAX" && cmp > 0)) best = int(r);
        }
    }
    // Answered before the empty check below: a count over no values is 0, while the other
    // functions give null.
    if (fn == u"COUNT") return count;
    if (count == 0) return {};
    if (fn == u"SUM") return sum;
    if (fn == u"AVG") return sum / count;
    return data::storedValue(c, uint32_t(best), f.DataType());
}

// The aggregate `fn` of an expression computed for each row: SUM(QTD * PRECO).
QVariant expressionAggregate(const QString& fn, const data::RowExpr& expr, const data::RowStore& store,
                             const std::vector<uint32_t>& rows)
{
    const bool summing = fn == u"SUM" || fn == u"AVG";
    int count = 0;
    double sum = 0;
    QVariant best;
    for (uint32_t r : rows) {
        if (summing) {
            double v;
            // A row that yields no number enters neither the sum nor the count, so AVG over 10,
            // nothing and 20 is 30 / 2 = 15.
            if (!expr.number(store, r, v)) continue;
            sum += v;
            ++count;
            continue;
        }
        const QVariant v = expr.value(store, r);
        if (v.isNull()) continue;
        ++count;
        if (fn == u"COUNT") continue;
        const int cmp = best.isNull() ? 0 : compareAggregateValues(v, best);
        if (best.isNull() || (fn == u"MIN" && cmp < 0) || (fn == u"MAX" && cmp > 0)) best = v;
    }
    if (fn == u"COUNT") return count;
    if (count == 0) return {};
    if (fn == u"SUM") return sum;
    if (fn == u"AVG") return sum / count;
    return best;
}

}  // namespace

// Computed anew at each call, nothing is cached. The expression is parsed only once the aggregate,
// the dataset's AggregatesActive and the dataset itself are all active, so a malformed one throws
// only then.
QVariant TAggregate::Value() const
{
    if (!Active || !dataSet_ || !dataSet_->AggregatesActive || !dataSet_->Active()) return {};
    const QString e = Expression.trimmed();
    const int open = int(e.indexOf(u'('));
    // Refuses a missing parenthesis as well as an empty function name, as in "(X)".
    if (open <= 0 || !e.endsWith(u')')) throw invalidAggregate(Expression);
    const QString fn = e.left(open).trimmed().toUpper();
    if (fn != u"SUM" && fn != u"AVG" && fn != u"MIN" && fn != u"MAX" && fn != u"COUNT") throw invalidAggregate(Expression);
    // For "SUM(QTD * PRECO)" the parenthesis is at 3 and the size 16, so 11 characters are taken
    // from position 4.
    const QString arg = e.mid(open + 1, e.size() - open - 2).trimmed();
    const auto& d = *dataSet_->d;
    const auto& rows = d.visibleRows();
    // Counts rows, nulls included, unlike COUNT of a field or expression.
    if (fn == u"COUNT" && arg == u"*") return int(rows.size());
    const bool summing = fn == u"SUM" || fn == u"AVG";
    // The whole argument is tried as a field name first; only when no field matches is it compiled
    // as an expression.
    if (TField* f = dataSet_->FindField(arg)) {
        if (f->FieldKind != fkData) throw invalidAggregate(Expression);
        if (summing && !data::isNumericType(f->DataType()))
            throw invalidAggregate(Expression, QStringLiteral("a number is expected"));
        return fieldAggregate(fn, *f, d.data->cur.col(f->StoreIndex()), rows);
    }
    std::unique_ptr<data::RowExpr> expr;
    try {
        expr = data::RowExpr::compile(arg, 0, [this](const QString& n) {
            data::FilterField ff;
            if (TField* f = dataSet_->FindField(n)) {
                if (f->FieldKind != fkData)
                    throw EDatabaseError(QStringLiteral("Field '%1' cannot be used in an aggregate").arg(n));
                ff.column = f->StoreIndex();
                ff.dataType = f->DataType();
            }
            return ff;
        });
    } catch (const EDatabaseError& err) {
        // Wrapped again so the message quotes the whole aggregate, with the inner error as the
        // reason.
        throw invalidAggregate(Expression, err.Message);
    }
    if (summing && !expr->isNumeric()) throw invalidAggregate(Expression, QStringLiteral("a number is expected"));
    return expressionAggregate(fn, *expr, d.data->cur, rows);
}
