#include "platform/ui/GridModel.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QFont>
#include <cmath>

namespace ui {

namespace {

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

double DateNumber(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? FromQDate(v.toDate()) : FromQDateTime(v.toDateTime());
}

bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

const QChar KeySep(0x1F);

}  // namespace

int gridCompareValues(const QVariant& a, const QVariant& b)
{
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (IsDate(a) && IsDate(b)) {
        const double x = DateNumber(a), y = DateNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// ---- GridLevel ----------------------------------------------------------------------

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

QVariant GridLevel::value(int sourceRow, const GridColumn& column) const
{
    QVariant v = value(sourceRow, column.fieldName);
    if (IsNull(v))
        return {};
    switch (column.kind) {
    case GridValueKind::Date:
        if (IsNumber(v))
            return v.toDouble() == 0 ? QVariant() : QVariant(ToQDate(v.toDouble()));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        break;
    case GridValueKind::DateTime:
        if (IsNumber(v))
            return v.toDouble() == 0 ? QVariant() : QVariant(ToQDateTime(v.toDouble()));
        break;
    case GridValueKind::Float:
        if (!IsNumber(v))
            return v.toDouble();
        break;
    case GridValueKind::Integer:
        if (!IsNumber(v))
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
    if (IsNull(v))
        return {};
    if (column.editor == GridEditor::Lookup) {
        for (const auto& [value, text] : column.lookupItems)
            if (gridCompareValues(value, v) == 0)
                return text;
    }
    if (column.editor == GridEditor::CheckBox)
        return {};
    if (IsDate(v)) {
        const double t = DateNumber(v);
        if (!column.displayFormat.isEmpty())
            return FormatDateTime(column.displayFormat, t);
        return v.typeId() == QMetaType::QDate ? DateToStr(t) : DateTimeToStr(t);
    }
    if (IsNumber(v)) {
        if (!column.displayFormat.isEmpty())
            return FormatFloat(column.displayFormat, v.toDouble());
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return FloatToStr(v.toDouble());
        return v.toString();
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

// ---- GridModel ------------------------------------------------------------------------

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

GridLevel* GridModel::setRoot(std::unique_ptr<GridLevel> level)
{
    beginResetModel();
    root_ = std::move(level);
    for (QAbstractItemModel* m : connected_)
        disconnect(m, nullptr, this, nullptr);
    connected_.clear();
    for (GridLevel* l : levels())
        connectSource(l->source);
    expand_ = {};
    build();
    endResetModel();
    emit rebuilt();
    return root_.get();
}

void GridModel::connectSource(QAbstractItemModel* source)
{
    if (!source || connected_.contains(source))
        return;
    connected_ << source;
    auto changed = [this] { sourceChanged(); };
    connect(source, &QAbstractItemModel::modelReset, this, changed);
    connect(source, &QAbstractItemModel::rowsInserted, this, changed);
    connect(source, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(source, &QAbstractItemModel::columnsInserted, this, changed);
    connect(source, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(source, &QAbstractItemModel::layoutChanged, this, changed);
    connect(source, &QAbstractItemModel::dataChanged, this, changed);
}

void GridModel::sourceChanged()
{
    for (GridLevel* l : levels())
        l->keyIndexBuilt_ = false;
    refresh();
}

GridLevel* GridModel::findLevel(const QString& name) const
{
    for (GridLevel* l : levels())
        if (l->name == name)
            return l;
    return nullptr;
}

QList<GridLevel*> GridModel::levels() const
{
    QList<GridLevel*> out;
    std::function<void(GridLevel*)> walk = [&](GridLevel* l) {
        out << l;
        for (const auto& d : l->details_)
            walk(d.get());
    };
    if (root_)
        walk(root_.get());
    return out;
}

void GridModel::refresh()
{
    if (updateDepth_ > 0) {
        pending_ = true;
        return;
    }
    beginResetModel();
    indicatorRow_ = -1;
    build();
    endResetModel();
    emit rebuilt();
}

void GridModel::beginUpdate()
{
    ++updateDepth_;
}

void GridModel::endUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0 && pending_) {
        pending_ = false;
        refresh();
    }
}

void GridModel::build()
{
    footerCache_.clear();
    rows_.clear();
    groups_.clear();
    filteredTop_.clear();
    visible_.clear();
    displayOfSource_.clear();
    if (!root_ || !root_->source)
        return;
    visible_ = root_->visibleColumns();
    const int n = root_->source->rowCount();
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = i;
    rows_.reserve(size_t(n));
    buildLevel(root_.get(), std::move(all), 0, QString(), rows_, false, groups_);
}

std::vector<int> GridModel::filterRows(GridLevel* level, std::vector<int> rows, bool top) const
{
    QList<std::pair<const GridColumn*, QString>> filters;
    for (auto it = level->columnFilters.cbegin(); it != level->columnFilters.cend(); ++it) {
        const int c = level->columnIndex(it.key());
        if (c >= 0 && !it.value().isEmpty())
            filters << std::pair{&level->columns[c], it.value()};
    }
    const bool find = top && !findText_.trimmed().isEmpty();
    if (filters.isEmpty() && !find)
        return rows;
    const QString needle = findText_.trimmed();
    const QList<int> visible = level->visibleColumns();
    std::vector<int> out;
    out.reserve(rows.size());
    for (int r : rows) {
        bool ok = true;
        for (const auto& [col, text] : filters)
            if (!level->displayText(r, *col).contains(text, Qt::CaseInsensitive)) {
                ok = false;
                break;
            }
        if (ok && find) {
            ok = false;
            for (int c : visible)
                if (level->displayText(r, level->columns[c]).contains(needle, Qt::CaseInsensitive)) {
                    ok = true;
                    break;
                }
        }
        if (ok)
            out.push_back(r);
    }
    return out;
}

void GridModel::buildLevel(GridLevel* level, std::vector<int> rows, int depth, const QString& path,
                           std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const
{
    rows = filterRows(level, std::move(rows), depth == 0);
    if (depth == 0 && &out == &rows_)
        const_cast<GridModel*>(this)->filteredTop_ = rows;

    // Sort keys: the grouped fields first, then the sort list.
    struct Key {
        QString field;
        const GridColumn* column;
        bool descending;
    };
    std::vector<Key> keys;
    QStringList grouped;
    for (const QString& g : level->groupBy) {
        const int c = level->columnIndex(g);
        if (c < 0)
            continue;
        bool desc = false;
        for (const auto& [f, o] : level->sort)
            if (f.compare(g, Qt::CaseInsensitive) == 0)
                desc = o == Qt::DescendingOrder;
        keys.push_back({g, &level->columns[c], desc});
        grouped << g;
    }
    for (const auto& [f, o] : level->sort) {
        const int c = level->columnIndex(f);
        if (c >= 0 && !grouped.contains(f, Qt::CaseInsensitive))
            keys.push_back({f, &level->columns[c], o == Qt::DescendingOrder});
    }
    // posOf maps a source row to its position in `rows`, for the key arrays.
    std::vector<int> posOf;
    std::vector<std::vector<QVariant>> keyValues(keys.size());
    if (!keys.empty()) {
        const int n = level->source->rowCount();
        posOf.assign(size_t(n), -1);
        for (size_t i = 0; i < rows.size(); ++i)
            posOf[size_t(rows[i])] = int(i);
        for (size_t k = 0; k < keys.size(); ++k) {
            keyValues[k].resize(rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
                keyValues[k][i] = level->value(rows[i], *keys[k].column);
        }
        std::vector<int> perm(rows.size());
        for (size_t i = 0; i < perm.size(); ++i)
            perm[i] = int(i);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int c = gridCompareValues(keyValues[k][size_t(a)], keyValues[k][size_t(b)]);
                if (c != 0)
                    return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(rows.size());
        for (size_t i = 0; i < perm.size(); ++i)
            sorted[i] = rows[size_t(perm[i])];
        rows = std::move(sorted);
    }
    std::vector<std::vector<QVariant>> groupKeys(keyValues.begin(), keyValues.begin() + grouped.size());

    if (grouped.isEmpty()) {
        for (int r : rows)
            emitData(level, r, depth, path, out, expandAll, groups);
        return;
    }
    emitGroups(level, rows, 0, rows.size(), 0, depth, path, out, expandAll, groups, groupKeys, posOf);
}

void GridModel::emitGroups(GridLevel* level, const std::vector<int>& sorted, size_t begin, size_t end,
                           int groupLevel, int depth, const QString& path, std::vector<GridDisplayRow>& out,
                           bool expandAll, std::vector<GridGroup>& groups,
                           const std::vector<std::vector<QVariant>>& groupKeys, const std::vector<int>& posOf) const
{
    const QString field = level->groupBy[groupLevel];
    const GridColumn& column = level->columns[level->columnIndex(field)];
    const auto& vals = groupKeys[size_t(groupLevel)];
    size_t i = begin;
    while (i < end) {
        const QVariant& v = vals[size_t(posOf[size_t(sorted[i])])];
        size_t j = i + 1;
        while (j < end && gridCompareValues(vals[size_t(posOf[size_t(sorted[j])])], v) == 0)
            ++j;
        GridGroup g;
        g.level = level;
        g.groupLevel = groupLevel;
        g.fieldName = field;
        g.value = v;
        g.displayText = level->displayText(sorted[i], column);
        g.key = path + KeySep + QString::number(groupLevel) + KeySep + v.toString();
        g.rows.assign(sorted.begin() + long(i), sorted.begin() + long(j));
        g.expanded = expandAll || isKeyExpanded(g.key, true);
        const int gi = int(groups.size());
        const bool expanded = g.expanded;
        const QString key = g.key;
        groups.push_back(std::move(g));
        out.push_back({GridRowKind::GroupHeader, depth, groupLevel, level, -1, gi});
        if (expanded) {
            if (groupLevel + 1 < level->groupBy.size())
                emitGroups(level, sorted, i, j, groupLevel + 1, depth, key, out, expandAll, groups, groupKeys,
                           posOf);
            else
                for (size_t k = i; k < j; ++k)
                    emitData(level, sorted[k], depth, path, out, expandAll, groups);
        }
        const bool footer = !level->groupSummaries.isEmpty() &&
                            (level->groupFooters == GridGroupFooterMode::Always ||
                             (level->groupFooters == GridGroupFooterMode::WhenExpanded && expanded));
        if (footer)
            out.push_back({GridRowKind::GroupFooter, depth, groupLevel, level, -1, gi});
        i = j;
    }
}

QString GridModel::masterKey(const GridLevel* level, int sourceRow, const QString& path) const
{
    return path + KeySep + level->name + KeySep + QString::number(sourceRow);
}

void GridModel::emitData(GridLevel* level, int sourceRow, int depth, const QString& path,
                         std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const
{
    out.push_back({GridRowKind::Data, depth, 0, level, sourceRow, -1});
    if (level->details_.empty())
        return;
    const QString key = masterKey(level, sourceRow, path);
    if (!expandAll && !isKeyExpanded(key, false))
        return;
    for (const auto& d : level->details_) {
        GridLevel* detail = d.get();
        if (!detail->source || (detail->condition && !detail->condition(level->source, sourceRow)))
            continue;
        std::vector<int> rows = detailRows(detail, sourceRow);
        // A detail block: its column captions, its rows, its footer.
        const int block = int(groups.size());
        GridGroup b;
        b.level = detail;
        b.key = key;
        b.rows = rows;
        b.expanded = true;
        groups.push_back(std::move(b));
        out.push_back({GridRowKind::ColumnHeader, depth + 1, 0, detail, sourceRow, block});
        buildLevel(detail, std::move(rows), depth + 1, key, out, expandAll, groups);
        if (detail->showFooter && !detail->footerSummaries.isEmpty())
            out.push_back({GridRowKind::Footer, depth + 1, 0, detail, sourceRow, block});
    }
}

std::vector<int> GridModel::detailRows(const GridLevel* detail, int masterRow) const
{
    const GridLevel* master = detail->master_;
    auto keyOf = [](const GridLevel* l, const QStringList& fields, int row) {
        QString k;
        for (const QString& f : fields) {
            k += l->value(row, f).toString();
            k += KeySep;
        }
        return k;
    };
    if (!detail->keyIndexBuilt_) {
        detail->keyIndex_.clear();
        const int n = detail->source->rowCount();
        for (int r = 0; r < n; ++r)
            detail->keyIndex_[keyOf(detail, detail->keyFields, r)].push_back(r);
        detail->keyIndexBuilt_ = true;
    }
    return detail->keyIndex_.value(keyOf(master, detail->masterKeyFields, masterRow));
}

bool GridModel::isKeyExpanded(const QString& key, bool group) const
{
    const bool def = group ? expand_.defaultGroups : expand_.defaultMasters;
    return def != expand_.toggled.contains(key);
}

bool GridModel::canExpand(int displayRow) const
{
    if (displayRow < 0 || displayRow >= displayRowCount())
        return false;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.kind == GridRowKind::GroupHeader)
        return true;
    return r.kind == GridRowKind::Data && !r.level->details_.empty();
}

QString GridModel::groupRowText(int displayRow) const
{
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.kind != GridRowKind::GroupHeader)
        return {};
    const GridGroup& g = groups_[size_t(r.group)];
    const int c = g.level->columnIndex(g.fieldName);
    const QString caption = c >= 0 ? g.level->columns[c].caption : g.fieldName;
    return caption + QStringLiteral(" : ") + g.displayText;
}

static QString DataRowPath(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups, int i)
{
    // The expansion key of a master row is its chain of masters; find the block it sits in.
    const int depth = rows[size_t(i)].depth;
    if (depth == 0)
        return QString();
    for (int k = i - 1; k >= 0; --k)
        if (rows[size_t(k)].kind == GridRowKind::ColumnHeader && rows[size_t(k)].depth == depth)
            return groups[size_t(rows[size_t(k)].group)].key;
    return QString();
}

bool GridModel::isExpanded(int displayRow) const
{
    if (!canExpand(displayRow))
        return false;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.kind == GridRowKind::GroupHeader)
        return groups_[size_t(r.group)].expanded;
    return isKeyExpanded(masterKey(r.level, r.sourceRow, DataRowPath(rows_, groups_, displayRow)), false);
}

void GridModel::setExpanded(int displayRow, bool expanded)
{
    if (!canExpand(displayRow) || isExpanded(displayRow) == expanded)
        return;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    const QString key = r.kind == GridRowKind::GroupHeader
                            ? groups_[size_t(r.group)].key
                            : masterKey(r.level, r.sourceRow, DataRowPath(rows_, groups_, displayRow));
    if (expand_.toggled.contains(key))
        expand_.toggled.remove(key);
    else
        expand_.toggled.insert(key);
    refresh();
}

void GridModel::toggleExpanded(int displayRow)
{
    setExpanded(displayRow, !isExpanded(displayRow));
}

void GridModel::expandAll(bool groups, bool masters)
{
    if (groups)
        expand_.defaultGroups = true;
    if (masters)
        expand_.defaultMasters = true;
    expand_.toggled.clear();
    refresh();
}

void GridModel::collapseAll(bool groups, bool masters)
{
    if (groups)
        expand_.defaultGroups = false;
    if (masters)
        expand_.defaultMasters = false;
    expand_.toggled.clear();
    refresh();
}

int GridModel::displayRowOfSource(int sourceRow) const
{
    // Built on the first question after a rebuild: opening the grid does not pay for it.
    if (!root_ || !root_->source)
        return -1;
    if (displayOfSource_.empty() && root_->source->rowCount() > 0) {
        displayOfSource_.assign(size_t(root_->source->rowCount()), -1);
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].depth == 0 && rows_[i].kind == GridRowKind::Data)
                displayOfSource_[size_t(rows_[i].sourceRow)] = int(i);
    }
    if (sourceRow < 0 || size_t(sourceRow) >= displayOfSource_.size())
        return -1;
    return displayOfSource_[size_t(sourceRow)];
}

int GridModel::sourceRowOfDisplay(int displayRow) const
{
    if (displayRow < 0 || displayRow >= displayRowCount())
        return -1;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    return r.kind == GridRowKind::Data && r.depth == 0 ? r.sourceRow : -1;
}

// ---- state changes --------------------------------------------------------------------

void GridModel::clickSort(GridLevel* level, const QString& field, bool add)
{
    auto& s = level->sort;
    int at = -1;
    for (int i = 0; i < s.size(); ++i)
        if (s[i].first.compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    if (add) {
        if (at >= 0)
            s[at].second = s[at].second == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            s.append({field, Qt::AscendingOrder});
    } else {
        const Qt::SortOrder o =
            at >= 0 && s[at].second == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        // Grouped columns keep their place in the sort.
        QList<std::pair<QString, Qt::SortOrder>> kept;
        for (const auto& k : s)
            if (level->groupBy.contains(k.first, Qt::CaseInsensitive) &&
                k.first.compare(field, Qt::CaseInsensitive) != 0)
                kept << k;
        kept.append({field, o});
        s = kept;
    }
    refresh();
}

void GridModel::clearSort(GridLevel* level)
{
    level->sort.clear();
    refresh();
}

int GridModel::sortIndex(const GridLevel* level, const QString& field) const
{
    for (int i = 0; i < level->sort.size(); ++i)
        if (level->sort[i].first.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::groupBy(GridLevel* level, const QString& field, int position)
{
    if (level->columnIndex(field) < 0)
        return;
    level->groupBy.removeAll(field);
    if (position < 0 || position > level->groupBy.size())
        level->groupBy.append(field);
    else
        level->groupBy.insert(position, field);
    refresh();
}

void GridModel::ungroup(GridLevel* level, const QString& field)
{
    level->groupBy.removeIf([&](const QString& f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    refresh();
}

void GridModel::setColumnFilter(GridLevel* level, const QString& field, const QString& text)
{
    if (text.isEmpty())
        level->columnFilters.remove(field);
    else
        level->columnFilters.insert(field, text);
    refresh();
}

void GridModel::setFindText(const QString& text)
{
    if (text == findText_)
        return;
    findText_ = text;
    refresh();
}

void GridModel::setColumnVisible(GridLevel* level, const QString& field, bool visible)
{
    const int c = level->columnIndex(field);
    if (c < 0 || level->columns[c].visible == visible)
        return;
    level->columns[c].visible = visible;
    refresh();
}

void GridModel::moveLevelColumn(GridLevel* level, int from, int to)
{
    if (from < 0 || from >= level->columns.size() || to < 0 || to >= level->columns.size() || from == to)
        return;
    level->columns.move(from, to);
    refresh();
}

void GridModel::setColumnWidth(GridLevel* level, const QString& field, int width)
{
    const int c = level->columnIndex(field);
    if (c >= 0)
        level->columns[c].width = width;
}

// ---- summaries -------------------------------------------------------------------------

QVariant GridModel::summaryValue(const GridLevel* level, const GridSummaryItem& item,
                                 const std::vector<int>& rows) const
{
    const int ci = level->columnIndex(item.fieldName);
    GridColumn plain;
    plain.fieldName = item.fieldName;
    const GridColumn& column = ci >= 0 ? level->columns[ci] : plain;
    if (item.kind == GridSummaryKind::Count) {
        qint64 n = 0;
        for (int r : rows)
            if (!IsNull(level->value(r, column)))
                ++n;
        return n;
    }
    double sum = 0;
    qint64 n = 0;
    QVariant best;
    // Sums of plain numeric columns read the source directly (every record is read).
    const int sc = level->sourceColumn(column.fieldName);
    if (sc >= 0 && column.kind == GridValueKind::Auto &&
        (item.kind == GridSummaryKind::Sum || item.kind == GridSummaryKind::Average)) {
        const QAbstractItemModel* src = level->source;
        bool plain = true;
        for (int r : rows) {
            const QVariant v = src->data(src->index(r, sc), Qt::EditRole);
            if (IsNull(v))
                continue;
            if (!IsNumber(v)) {
                plain = false;
                break;
            }
            ++n;
            sum += v.toDouble();
        }
        if (plain) {
            if (item.kind == GridSummaryKind::Sum)
                return sum;
            return n == 0 ? QVariant() : QVariant(sum / double(n));
        }
        sum = 0;
        n = 0;
    }
    for (int r : rows) {
        const QVariant v = level->value(r, column);
        if (IsNull(v))
            continue;
        ++n;
        if (item.kind == GridSummaryKind::Min || item.kind == GridSummaryKind::Max) {
            if (!best.isValid())
                best = v;
            else {
                const int c = gridCompareValues(v, best);
                if ((item.kind == GridSummaryKind::Min && c < 0) || (item.kind == GridSummaryKind::Max && c > 0))
                    best = v;
            }
        } else {
            sum += IsDate(v) ? DateNumber(v) : v.toDouble();
        }
    }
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
    if (IsNull(value))
        text = QString();
    else if (IsDate(value))
        text = item.format.isEmpty() ? DateToStr(DateNumber(value)) : FormatDateTime(item.format, DateNumber(value));
    else if (IsNumber(value))
        text = item.format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(item.format, value.toDouble());
    else
        text = value.toString();
    if (customSummaryText)
        text = customSummaryText(ctx, text);
    return text;
}

QString GridModel::footerText(const QString& field) const
{
    if (!root_)
        return {};
    const auto cached = footerCache_.constFind(field);
    if (cached != footerCache_.cend())
        return cached.value();
    QString text = computeFooterText(field);
    footerCache_.insert(field, text);
    return text;
}

QString GridModel::computeFooterText(const QString& field) const
{
    for (int i = 0; i < root_->footerSummaries.size(); ++i) {
        const GridSummaryItem& item = root_->footerSummaries[i];
        if (item.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return summaryText({root_.get(), nullptr, i}, item, summaryValue(root_.get(), item, filteredTop_));
    }
    return {};
}

QString GridModel::groupSummaryText(int group, const QString& field) const
{
    const GridGroup& g = groups_[size_t(group)];
    for (int i = 0; i < g.level->groupSummaries.size(); ++i) {
        const GridSummaryItem& item = g.level->groupSummaries[i];
        if (item.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return summaryText({g.level, &g, i}, item, summaryValue(g.level, item, g.rows));
    }
    return {};
}

// ---- table model -----------------------------------------------------------------------

const GridColumn& GridModel::visibleColumn(int column) const
{
    return root_->columns[visible_[column]];
}

int GridModel::columnOfField(const QString& field) const
{
    for (int i = 0; i < visible_.size(); ++i)
        if (root_->columns[visible_[i]].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(visible_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= visible_.size())
        return {};
    const GridDisplayRow& r = rows_[size_t(index.row())];
    if (role == kGridRowKindRole)
        return int(r.kind);
    if (role == kGridRowDepthRole)
        return r.depth;
    const GridColumn& col = visibleColumn(index.column());
    if (r.depth == 0 && r.kind == GridRowKind::Data) {
        switch (role) {
        case Qt::DisplayRole:
            return r.level->displayText(r.sourceRow, col);
        case Qt::EditRole:
        case kGridValueRole:
            return r.level->value(r.sourceRow, col);
        case Qt::CheckStateRole:
            if (col.editor != GridEditor::CheckBox)
                return {};
            return gridCompareValues(r.level->value(r.sourceRow, col), col.checkedValue) == 0 ? Qt::Checked
                                                                                              : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(col.alignment);
        case Qt::BackgroundRole: {
            if (zebra && styles.contentOdd.isValid() && index.row() % 2 == 1)
                return QBrush(styles.contentOdd);
            if (styles.content.isValid())
                return QBrush(styles.content);
            return {};
        }
        case Qt::ToolTipRole:
            return {};
        default:
            return r.level->source->data(
                r.level->source->index(r.sourceRow, r.level->sourceColumn(col.fieldName)), role);
        }
    }
    if (r.depth == 0 && r.kind == GridRowKind::GroupFooter) {
        if (role == Qt::DisplayRole)
            return groupSummaryText(r.group, col.fieldName);
        if (role == Qt::TextAlignmentRole)
            return int(col.alignment);
        if (role == Qt::BackgroundRole)
            return QBrush(styles.footer);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
    }
    if (r.kind == GridRowKind::GroupHeader && role == Qt::DisplayRole && index.column() == 0)
        return groupRowText(index.row());
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridDisplayRow& r = rows_[size_t(index.row())];
    const GridColumn& col = visibleColumn(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (col.editor != GridEditor::CheckBox)
            return false;
        v = value.toInt() == Qt::Checked ? col.checkedValue : col.uncheckedValue;
    } else if (role != Qt::EditRole) {
        return false;
    }
    const int sc = r.level->sourceColumn(col.fieldName);
    if (sc < 0)
        return false;
    return r.level->source->setData(r.level->source->index(r.sourceRow, sc), v, Qt::EditRole);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return Qt::NoItemFlags;
    const GridDisplayRow& r = rows_[size_t(index.row())];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (r.kind == GridRowKind::Data && r.depth == 0 && r.level->editable) {
        const GridColumn& col = visibleColumn(index.column());
        if (!col.readOnly)
            f |= col.editor == GridEditor::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

void GridModel::setIndicatorRow(int displayRow)
{
    const int old = indicatorRow_;
    indicatorRow_ = displayRow;
    if (old >= 0 && old < displayRowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (displayRow >= 0 && displayRow < displayRowCount())
        emit headerDataChanged(Qt::Vertical, displayRow, displayRow);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator: a small triangle on the current row, nothing elsewhere.
        if (role == Qt::DecorationRole && section == indicatorRow_) {
            static const QPixmap arrow = [] {
                QPixmap pm(8, 9);
                pm.fill(Qt::transparent);
                QPainter p(&pm);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawPolygon(QPolygon({QPoint(1, 0), QPoint(7, 4), QPoint(1, 8)}));
                return pm;
            }();
            return arrow;
        }
        return {};
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= visible_.size())
        return {};
    const GridColumn& col = visibleColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        return col.caption;
    case Qt::TextAlignmentRole:
        return int(col.headerAlignment);
    case kGridFieldNameRole:
        return col.fieldName;
    default:
        return {};
    }
}

// ---- the grid as shown ------------------------------------------------------------------

namespace {

void FillSheetCell(GridSheetCell& c, const GridLevel* level, int row, const GridColumn& col)
{
    c.span = 1;
    c.value = level->value(row, col);
    c.text = level->formatValue(c.value, col);
    if (col.editor == GridEditor::CheckBox) {
        c.text = c.value.toString();
    } else if (col.editor == GridEditor::Lookup) {
        c.value = c.text;
    }
    c.numberFormat = col.displayFormat;
    c.alignment = col.alignment;
}

}  // namespace

namespace {

QList<int> WidthsOf(const GridLevel* level, int depth)
{
    QList<int> w;
    if (depth == 0)
        return w;
    for (int c : level->visibleColumns())
        w << level->columns[c].width;
    return w;
}

}  // namespace

void GridModel::emitSheetRows(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups,
                              const std::function<void(const GridSheetRow&)>& out) const
{
    auto bandRow = [&](const GridLevel* level, int depth) {
        if (!level->banded || level->bands.isEmpty())
            return;
        GridSheetRow row{GridRowKind::BandHeader, depth, depth, 0, {}, WidthsOf(level, depth)};
        int lastBand = -2;
        for (int c : level->visibleColumns()) {
            const int b = level->columns[c].band;
            if (b == lastBand && !row.cells.isEmpty()) {
                ++row.cells.last().span;
                continue;
            }
            GridSheetCell cell;
            cell.text = b >= 0 && b < level->bands.size() ? level->bands[b].caption : QString();
            cell.alignment = Qt::AlignCenter;
            row.cells << cell;
            lastBand = b;
        }
        out(row);
    };
    auto headerRow = [&](const GridLevel* level, int depth) {
        GridSheetRow row{GridRowKind::ColumnHeader, depth, depth, 0, {}, WidthsOf(level, depth)};
        for (int c : level->visibleColumns()) {
            GridSheetCell cell;
            cell.text = level->columns[c].caption;
            cell.alignment = level->columns[c].headerAlignment;
            row.cells << cell;
        }
        out(row);
    };
    auto summaryRow = [&](GridRowKind kind, const GridLevel* level, int depth, const QList<GridSummaryItem>& items,
                          const GridGroup* group, const std::vector<int>& rowsIn) {
        GridSheetRow row{kind, depth, depth, group ? group->groupLevel : 0, {}, WidthsOf(level, depth)};
        for (int c : level->visibleColumns()) {
            GridSheetCell cell;
            cell.alignment = level->columns[c].alignment;
            for (int i = 0; i < items.size(); ++i)
                if (items[i].fieldName.compare(level->columns[c].fieldName, Qt::CaseInsensitive) == 0) {
                    cell.value = summaryValue(level, items[i], rowsIn);
                    cell.text = summaryText({level, group, i}, items[i], cell.value);
                    cell.numberFormat = items[i].format;
                    if (cell.text != FormatFloat(items[i].format, cell.value.toDouble()) && !items[i].format.isEmpty())
                        cell.value = cell.text;  // a custom text replaced the number
                }
            row.cells << cell;
        }
        out(row);
    };

    const GridLevel* visibleOf = nullptr;
    QList<int> visible;
    GridSheetRow scratch;
    const GridLevel* widthsOf = nullptr;
    for (const GridDisplayRow& r : rows) {
        switch (r.kind) {
        case GridRowKind::Data: {
            if (r.level != visibleOf) {
                visibleOf = r.level;
                visible = r.level->visibleColumns();
            }
            // One row object reused for every data row: no allocation per row.
            scratch.kind = GridRowKind::Data;
            scratch.depth = scratch.indent = r.depth;
            scratch.groupLevel = r.groupLevel;
            if (r.level != widthsOf) {
                widthsOf = r.level;
                scratch.widths = WidthsOf(r.level, r.depth);
            }
            scratch.cells.resize(visible.size());
            for (qsizetype k = 0; k < visible.size(); ++k)
                FillSheetCell(scratch.cells[k], r.level, r.sourceRow, r.level->columns[visible[k]]);
            out(scratch);
            break;
        }
        case GridRowKind::GroupHeader: {
            const GridGroup& g = groups[size_t(r.group)];
            const int ci = g.level->columnIndex(g.fieldName);
            GridSheetCell cell;
            cell.text = (ci >= 0 ? g.level->columns[ci].caption : g.fieldName) + QStringLiteral(" : ") + g.displayText;
            cell.value = cell.text;
            cell.span = qMax(1, int(g.level->visibleColumns().size()));
            out(GridSheetRow{GridRowKind::GroupHeader, r.depth, r.depth, g.groupLevel, {cell}});
            break;
        }
        case GridRowKind::GroupFooter: {
            const GridGroup& g = groups[size_t(r.group)];
            summaryRow(GridRowKind::GroupFooter, g.level, r.depth, g.level->groupSummaries, &g, g.rows);
            break;
        }
        case GridRowKind::ColumnHeader:
            bandRow(r.level, r.depth);
            headerRow(r.level, r.depth);
            break;
        case GridRowKind::Footer: {
            const GridGroup& b = groups[size_t(r.group)];
            summaryRow(GridRowKind::Footer, r.level, r.depth, r.level->footerSummaries, nullptr, b.rows);
            break;
        }
        case GridRowKind::BandHeader:
            break;
        }
    }
}

GridSheet GridModel::sheet(bool expandAll) const
{
    GridSheet sheet;
    if (!root_ || !root_->source)
        return sheet;
    for (int c : root_->visibleColumns())
        sheet.columnWidths << root_->columns[c].width;
    visitSheet(expandAll, [&](const GridSheetRow& row) { sheet.rows << row; });
    return sheet;
}

void GridModel::visitSheet(bool expandAll, const std::function<void(const GridSheetRow&)>& out) const
{
    if (!root_ || !root_->source)
        return;
    std::vector<GridDisplayRow> rows;
    std::vector<GridGroup> groups;
    const std::vector<GridDisplayRow>* use = &rows_;
    const std::vector<GridGroup>* useGroups = &groups_;
    if (expandAll) {
        std::vector<int> all(size_t(root_->source->rowCount()));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        buildLevel(root_.get(), std::move(all), 0, QString(), rows, true, groups);
        use = &rows;
        useGroups = &groups;
    }
    // Top-level headers.
    std::vector<GridDisplayRow> head{{GridRowKind::ColumnHeader, 0, 0, root_.get(), -1, -1}};
    std::vector<GridGroup> none;
    emitSheetRows(head, none, out);
    emitSheetRows(*use, *useGroups, out);
    if (root_->showFooter && !root_->footerSummaries.isEmpty()) {
        GridSheetRow row{GridRowKind::Footer, 0, 0, 0, {}};
        for (int c : root_->visibleColumns()) {
            GridSheetCell cell;
            const GridColumn& col = root_->columns[c];
            cell.alignment = col.alignment;
            for (int i = 0; i < root_->footerSummaries.size(); ++i) {
                const GridSummaryItem& item = root_->footerSummaries[i];
                if (item.fieldName.compare(col.fieldName, Qt::CaseInsensitive) == 0) {
                    cell.value = summaryValue(root_.get(), item, filteredTop_);
                    cell.text = summaryText({root_.get(), nullptr, i}, item, cell.value);
                    cell.numberFormat = item.format;
                }
            }
            row.cells << cell;
        }
        out(row);
    }
}

}  // namespace ui
