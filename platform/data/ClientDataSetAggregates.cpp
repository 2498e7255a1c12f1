// Aggregates: SUM, COUNT, MIN, MAX and AVG over the rows the cursor sees.
#include "platform/data/ClientDataSetImpl.h"
#include <cmath>

using namespace data;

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
        const double scaled = std::nearbyint(c.getDouble(r) * factor);
        if (std::fabs(scaled) > kExactLimit) return false;
        total += int64_t(scaled);
        if (total > int64_t(kExactLimit) || total < -int64_t(kExactLimit)) return false;
        ++count;
    }
    sum = double(total) / factor;
    return true;
}

int compareAggregateValues(const QVariant& a, const QVariant& b)
{
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString());
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

QVariant TAggregate::Value() const
{
    if (!Active || !dataSet_ || !dataSet_->AggregatesActive || !dataSet_->Active()) return {};
    const QString e = Expression.trimmed();
    const int open = int(e.indexOf(u'('));
    auto invalid = [&](const QString& why = {}) {
        return EDatabaseError(why.isEmpty() ? QStringLiteral("Invalid aggregate expression '%1'").arg(Expression)
                                            : QStringLiteral("Invalid aggregate expression '%1': %2").arg(Expression, why));
    };
    if (open <= 0 || !e.endsWith(u')')) throw invalid();
    const QString fn = e.left(open).trimmed().toUpper();
    if (fn != u"SUM" && fn != u"AVG" && fn != u"MIN" && fn != u"MAX" && fn != u"COUNT") throw invalid();
    const QString arg = e.mid(open + 1, e.size() - open - 2).trimmed();
    const auto& d = *dataSet_->d;
    const auto& rows = d.visibleRows();
    if (fn == u"COUNT" && arg == u"*") return int(rows.size());
    const bool summing = fn == u"SUM" || fn == u"AVG";
    if (TField* f = dataSet_->FindField(arg)) {
        if (f->FieldKind != fkData) throw invalid();
        if (summing && !data::isNumericType(f->DataType())) throw invalid(QStringLiteral("a number is expected"));
        const data::Column& c = d.data->cur.col(f->StoreIndex());
        int count = 0;
        double sum = 0;
        const bool bcd = f->DataType() == ftBCD || f->DataType() == ftFMTBcd;
        if (summing && bcd && exactScaledSum(c, rows, f->Size > 0 ? f->Size : 4, sum, count)) {
            if (count == 0) return {};
            return fn == u"SUM" ? sum : sum / count;
        }
        int best = -1;
        for (uint32_t r : rows) {
            if (c.isNull(r)) continue;
            ++count;
            if (summing) sum += c.getDouble(r);
            else if (fn != u"COUNT") {
                const int cmp = best < 0 ? 0 : data::compareValues(c, r, c, uint32_t(best), false);
                if (best < 0 || (fn == u"MIN" && cmp < 0) || (fn == u"MAX" && cmp > 0)) best = int(r);
            }
        }
        if (fn == u"COUNT") return count;
        if (count == 0) return {};
        if (fn == u"SUM") return sum;
        if (fn == u"AVG") return sum / count;
        return data::storedValue(c, uint32_t(best), f->DataType());
    }
    // An expression over each row: SUM(QTD * PRECO).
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
        throw invalid(err.Message);
    }
    if (summing && !expr->isNumeric()) throw invalid(QStringLiteral("a number is expected"));
    const data::RowStore& store = d.data->cur;
    int count = 0;
    double sum = 0;
    QVariant best;
    for (uint32_t r : rows) {
        if (summing) {
            double v;
            if (!expr->number(store, r, v)) continue;
            sum += v;
            ++count;
            continue;
        }
        const QVariant v = expr->value(store, r);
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
