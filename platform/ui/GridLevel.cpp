/*
 * Reads, converts, compares and formats the cell values of one grid level. A field name is
 * resolved to a source column through a cached map, the raw value is converted to the column's
 * kind by cellValue(), and formatValue() makes the shown text from the result. Sorting takes its
 * own path through sortValue(), which prefers the source's typed value where the column states no
 * kind. The comparison function serves sorting, grouping, lookups and check boxes alike, so a
 * change to it affects all four.
 */
#include "platform/ui/GridModel.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/GridValues.h"
#include "platform/ui/PlatformTexts.h"
#include <cmath>

namespace ui {

// Returns -1, 0 or 1 for typed values, and a negative, zero or positive number for text. Nulls are
// equal to each other and come before everything else. Values of different types fall through to
// text, where "10" comes before "9".
int gridCompareValues(const QVariant& a, const QVariant& b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isNumberValue(a) && isNumberValue(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDateValue(a) && isDateValue(b)) {
        const double x = dateNumber(a), y = dateNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// Takes ownership and returns a plain pointer. It stays valid when more details are added, because
// only the owning pointers move, not the levels.
GridLevel* GridLevel::addDetail(std::unique_ptr<GridLevel> detail)
{
    detail->master_ = this;
    details_.push_back(std::move(detail));
    return details_.back().get();
}

int GridLevel::columnIndex(const QString& field) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> GridLevel::visibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].visible)
            out << i;
    return out;
}

// With visible widths 50 and 30, x = 49 gives the first field, x = 50 the second, and x = 80 an
// empty string.
QString GridLevel::visibleFieldAt(int x) const
{
    if (x < 0)
        return QString();
    int left = 0;
    for (int c : visibleColumns()) {
        if (x < left + columns[c].width)
            return columns[c].fieldName;
        left += columns[c].width;
    }
    return QString();
}

// Rebuilds the name map when the source or its column count differs from the last time; header
// names are not read again otherwise.
void GridLevel::mapFields() const
{
    if (mappedSource_ == source && source && mappedColumns_ == source->columnCount())
        return;
    fieldColumn_.clear();
    mappedSource_ = source;
    mappedColumns_ = source ? source->columnCount() : -1;
    if (!source)
        return;
    for (int c = 0; c < source->columnCount(); ++c) {
        QString name = source->headerData(c, Qt::Horizontal, kGridFieldNameRole).toString();
        if (name.isEmpty())
            name = source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The first column with a name wins. The upper-case entry is the fallback for other
        // spellings: a header "Name" is also stored as "NAME", which is where sourceColumn("name")
        // finds it.
        if (!fieldColumn_.contains(name))
            fieldColumn_.insert(name, c);
        if (!fieldColumn_.contains(name.toUpper()))
            fieldColumn_.insert(name.toUpper(), c);
    }
}

int GridLevel::sourceColumn(const QString& field) const
{
    mapFields();
    const auto it = fieldColumn_.constFind(field);
    if (it != fieldColumn_.cend())
        return it.value();
    return fieldColumn_.value(field.toUpper(), -1);
}

QVariant GridLevel::value(int sourceRow, const QString& field) const
{
    const int c = sourceColumn(field);
    if (c < 0 || !source)
        return {};
    return source->data(source->index(sourceRow, c), Qt::EditRole);
}

QVariant GridLevel::typedValue(int sourceRow, const QString& field) const
{
    const int c = sourceColumn(field);
    if (c < 0 || !source)
        return {};
    return source->data(source->index(sourceRow, c), kGridTypedValueRole);
}

// Without a stated kind the plain value may be a date in text form, which would sort by its
// characters; the typed value sorts by the date itself.
QVariant GridLevel::sortValue(int sourceRow, const GridColumn& column) const
{
    if (column.kind == GridValueKind::Auto) {
        const QVariant typed = typedValue(sourceRow, column.fieldName);
        if (typed.isValid())
            return typed;
    }
    return value(sourceRow, column);
}

QVariant GridLevel::value(int sourceRow, const GridColumn& column) const
{
    // The typed value is passed as a function, so the second read of the source happens only when
    // cellValue() needs it.
    return cellValue(value(sourceRow, column.fieldName), [&] { return typedValue(sourceRow, column.fieldName); }, column);
}

QVariant GridLevel::cellValue(QVariant v, const std::function<QVariant()>& typedValue, const GridColumn& column) const
{
    if (isNullValue(v))
        return {};
    // A dataset gives its dates as their text; a date column reads the date.
    const bool dateColumn = column.kind == GridValueKind::Date || column.kind == GridValueKind::DateTime;
    if (dateColumn && v.typeId() == QMetaType::QString) {
        const QVariant typed = typedValue();
        if (isDateValue(typed) || isNumberValue(typed))
            v = typed;
    }
    switch (column.kind) {
    case GridValueKind::Date:
        // The number 0 stands for no date and becomes null, so the cell stays empty.
        if (isNumberValue(v))
            return v.toDouble() == 0 ? QVariant() : QVariant(ToQDate(v.toDouble()));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        break;
    case GridValueKind::DateTime:
        if (isNumberValue(v))
            return v.toDouble() == 0 ? QVariant() : QVariant(ToQDateTime(v.toDouble()));
        break;
    case GridValueKind::Float:
        if (!isNumberValue(v)) {
            // The dataset model gives numbers as the field's text, with the
            // decimal comma of the format settings.
            const QString text = v.toString();
            bool ok = false;
            const double d = text.toDouble(&ok);
            // "1.5" parses at once; "1,5" fails the first time and is read again as "1.5". Text
            // that is no number at all gives 0.
            return ok ? d : QString(text).replace(u',', u'.').toDouble();
        }
        break;
    case GridValueKind::Integer:
        if (!isNumberValue(v))
            return v.toLongLong();
        break;
    case GridValueKind::Text:
        return v.toString();
    default:
        break;
    }
    return v;
}

QString GridLevel::displayText(int sourceRow, const GridColumn& column) const
{
    return formatValue(value(sourceRow, column), column);
}

QString GridLevel::formatValue(const QVariant& v, const GridColumn& column) const
{
    if (isNullValue(v))
        return {};
    // A lookup is tested first, so its text wins over number and date formats. A value without a
    // matching item goes on to the formatting below.
    if (column.editor == GridEditor::Lookup) {
        for (const auto& [value, text] : column.lookupItems)
            if (gridCompareValues(value, v) == 0)
                return text;
    }
    // No text is given here; GridModel::data() supplies the check state instead.
    if (column.editor == GridEditor::CheckBox)
        return {};
    if (isDateValue(v)) {
        const double t = dateNumber(v);
        if (!column.displayFormat.isEmpty())
            return FormatDateTime(column.displayFormat, t);
        return v.typeId() == QMetaType::QDate ? DateToStr(t) : DateTimeToStr(t);
    }
    if (isNumberValue(v)) {
        if (!column.displayFormat.isEmpty())
            return FormatFloat(column.displayFormat, v.toDouble());
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return FloatToStr(v.toDouble());
        return v.toString();
    }
    if (v.typeId() == QMetaType::Bool)
        return platformText(v.toBool() ? "Boolean.Grid.True" : "Boolean.Grid.False");
    return v.toString();
}

}  // namespace ui
