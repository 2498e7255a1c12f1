/*
 * Computes the footer and group-footer summaries and turns them into text. Both text lookups find
 * the first summary item whose field matches, ignoring case, let summaryValue compute over the
 * rows concerned, and pass the result to summaryText. Footer texts are cached per field; group
 * texts are computed at each call.
 */
#include "platform/ui/GridModel.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/GridValues.h"

namespace ui {

QVariant GridModel::summaryValue(const GridLevel* level, const GridSummaryItem& item,
                                 const std::vector<int>& rows) const
{
    const int ci = level->columnIndex(item.fieldName);
    // A summary may name a field that has no column; a bare column with just the field name then
    // stands in for it.
    GridColumn plain;
    plain.fieldName = item.fieldName;
    const GridColumn& column = ci >= 0 ? level->columns[ci] : plain;
    if (item.kind == GridSummaryKind::Count) {
        qint64 n = 0;
        for (int r : rows)
            if (!isNullValue(level->value(r, column)))
                ++n;
        return n;
    }
    double sum = 0;
    qint64 n = 0;
    QVariant best;
    // With decimals 2, the values 1.004 and 1.004 add up to 2.00, not 2.008. An average is not
    // rounded this way.
    const bool rounded = item.kind == GridSummaryKind::Sum && item.decimals >= 0;
    const auto shown = [&](double v) { return rounded ? data::roundDecimal(v, item.decimals) : v; };
    // Sums of plain numeric columns read the source directly (every record is read).
    const int sc = level->sourceColumn(column.fieldName);
    if (sc >= 0 && column.kind == GridValueKind::Auto &&
        (item.kind == GridSummaryKind::Sum || item.kind == GridSummaryKind::Average)) {
        // Holds only while each non-null value is a number; the first other one, a date for
        // instance, sends the whole sum to the general loop below.
        const QAbstractItemModel* src = level->source;
        bool plain = true;
        for (int r : rows) {
            const QVariant v = src->data(src->index(r, sc), Qt::EditRole);
            if (isNullValue(v))
                continue;
            if (!isNumberValue(v)) {
                plain = false;
                break;
            }
            ++n;
            sum += shown(v.toDouble());
        }
        if (plain) {
            if (item.kind == GridSummaryKind::Sum)
                return sum;
            return n == 0 ? QVariant() : QVariant(sum / double(n));
        }
        // Drops the partial result: after 5, 7 and then a date, the 12 would otherwise be counted
        // twice.
        sum = 0;
        n = 0;
    }
    for (int r : rows) {
        const QVariant v = level->value(r, column);
        if (isNullValue(v))
            continue;
        ++n;
        if (item.kind == GridSummaryKind::Min || item.kind == GridSummaryKind::Max) {
            // The first non-null value starts the comparison, and a later equal one does not
            // replace it.
            if (!best.isValid())
                best = v;
            else {
                const int c = gridCompareValues(v, best);
                if ((item.kind == GridSummaryKind::Min && c < 0) || (item.kind == GridSummaryKind::Max && c > 0))
                    best = v;
            }
        } else {
            sum += isDateValue(v) ? dateNumber(v) : shown(v.toDouble());
        }
    }
    // With no values a sum is 0, while an average, minimum or maximum is an invalid QVariant,
    // shown as empty text.
    switch (item.kind) {
    case GridSummaryKind::Sum:
        return sum;
    case GridSummaryKind::Average:
        return n == 0 ? QVariant() : QVariant(sum / double(n));
    default:
        return best;
    }
}

QString GridModel::summaryText(const GridSummaryContext& ctx, const GridSummaryItem& item,
                               const QVariant& value) const
{
    QString text;
    if (isNullValue(value))
        text = QString();
    else if (isDateValue(value))
        text = item.format.isEmpty() ? DateToStr(dateNumber(value)) : FormatDateTime(item.format, dateNumber(value));
    else if (isNumberValue(value))
        text = item.format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(item.format, value.toDouble());
    else
        text = value.toString();
    // Called for a null value as well, with an empty text, so the callback can supply one.
    if (customSummaryText)
        text = customSummaryText(ctx, text);
    return text;
}

QString GridModel::footerText(const QString& field) const
{
    if (!root_)
        return {};
    const auto cached = footerCache_.constFind(field);
    // Tests for presence, so an empty text is a cached answer too.
    if (cached != footerCache_.cend())
        return cached.value();
    QString text = computeFooterText(field);
    footerCache_.insert(field, text);
    return text;
}

QString GridModel::computeFooterText(const QString& field) const
{
    // Relies on root_ being set, which footerText checks first.
    for (int i = 0; i < root_->footerSummaries.size(); ++i) {
        const GridSummaryItem& item = root_->footerSummaries[i];
        if (item.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return summaryText({root_.get(), nullptr, i}, item, summaryValue(root_.get(), item, filteredTop_));
    }
    return {};
}

QString GridModel::groupSummaryText(int group, const QString& field) const
{
    // The index must be a valid one into groups_; it is not checked.
    const GridGroup& g = groups_[size_t(group)];
    for (int i = 0; i < g.level->groupSummaries.size(); ++i) {
        const GridSummaryItem& item = g.level->groupSummaries[i];
        if (item.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return summaryText({g.level, &g, i}, item, summaryValue(g.level, item, g.rows));
    }
    return {};
}

}  // namespace ui
