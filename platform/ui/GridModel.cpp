#include "platform/ui/GridModel.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QFont>
#include <cmath>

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

int GridCompareValues(const QVariant& a, const QVariant& b)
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

GridLevel* GridLevel::AddDetail(std::unique_ptr<GridLevel> detail)
{
    detail->master_ = this;
    details_.push_back(std::move(detail));
    return details_.back().get();
}

int GridLevel::ColumnIndex(const QString& field) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> GridLevel::VisibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Visible)
            out << i;
    return out;
}

void GridLevel::MapFields() const
{
    if (mappedSource_ == Source && Source && mappedColumns_ == Source->columnCount())
        return;
    fieldColumn_.clear();
    mappedSource_ = Source;
    mappedColumns_ = Source ? Source->columnCount() : -1;
    if (!Source)
        return;
    for (int c = 0; c < Source->columnCount(); ++c) {
        QString name = Source->headerData(c, Qt::Horizontal, GridFieldNameRole).toString();
        if (name.isEmpty())
            name = Source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!fieldColumn_.contains(name))
            fieldColumn_.insert(name, c);
        if (!fieldColumn_.contains(name.toUpper()))
            fieldColumn_.insert(name.toUpper(), c);
    }
}

int GridLevel::SourceColumn(const QString& field) const
{
    MapFields();
    const auto it = fieldColumn_.constFind(field);
    if (it != fieldColumn_.cend())
        return it.value();
    return fieldColumn_.value(field.toUpper(), -1);
}

QVariant GridLevel::Value(int sourceRow, const QString& field) const
{
    const int c = SourceColumn(field);
    if (c < 0 || !Source)
        return {};
    return Source->data(Source->index(sourceRow, c), Qt::EditRole);
}

QVariant GridLevel::Value(int sourceRow, const GridColumn& column) const
{
    QVariant v = Value(sourceRow, column.FieldName);
    if (IsNull(v))
        return {};
    switch (column.Kind) {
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
        if (!IsNumber(v)) {
            // The dataset model gives numbers as the field's text, with the
            // decimal comma of the format settings.
            const QString text = v.toString();
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? d : QString(text).replace(u',', u'.').toDouble();
        }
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

QString GridLevel::DisplayText(int sourceRow, const GridColumn& column) const
{
    return FormatValue(Value(sourceRow, column), column);
}

QString GridLevel::FormatValue(const QVariant& v, const GridColumn& column) const
{
    if (IsNull(v))
        return {};
    if (column.Editor == GridEditor::Lookup) {
        for (const auto& [value, text] : column.LookupItems)
            if (GridCompareValues(value, v) == 0)
                return text;
    }
    if (column.Editor == GridEditor::CheckBox)
        return {};
    if (IsDate(v)) {
        const double t = DateNumber(v);
        if (!column.DisplayFormat.isEmpty())
            return FormatDateTime(column.DisplayFormat, t);
        return v.typeId() == QMetaType::QDate ? DateToStr(t) : DateTimeToStr(t);
    }
    if (IsNumber(v)) {
        if (!column.DisplayFormat.isEmpty())
            return FormatFloat(column.DisplayFormat, v.toDouble());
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

GridLevel* GridModel::SetRoot(std::unique_ptr<GridLevel> level)
{
    beginResetModel();
    root_ = std::move(level);
    for (QAbstractItemModel* m : connected_)
        disconnect(m, nullptr, this, nullptr);
    connected_.clear();
    for (GridLevel* l : Levels())
        ConnectSource(l->Source);
    expand_ = {};
    Build();
    endResetModel();
    emit Rebuilt();
    return root_.get();
}

void GridModel::ConnectSource(QAbstractItemModel* source)
{
    if (!source || connected_.contains(source))
        return;
    connected_ << source;
    auto changed = [this] { SourceChanged(); };
    connect(source, &QAbstractItemModel::modelReset, this, changed);
    connect(source, &QAbstractItemModel::rowsInserted, this, changed);
    connect(source, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(source, &QAbstractItemModel::columnsInserted, this, changed);
    connect(source, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(source, &QAbstractItemModel::layoutChanged, this, changed);
    connect(source, &QAbstractItemModel::dataChanged, this, changed);
}

void GridModel::SourceChanged()
{
    for (GridLevel* l : Levels())
        l->keyIndexBuilt_ = false;
    Refresh();
}

GridLevel* GridModel::FindLevel(const QString& name) const
{
    for (GridLevel* l : Levels())
        if (l->Name == name)
            return l;
    return nullptr;
}

QList<GridLevel*> GridModel::Levels() const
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

void GridModel::Refresh()
{
    if (updateDepth_ > 0) {
        pending_ = true;
        return;
    }
    beginResetModel();
    indicatorRow_ = -1;
    Build();
    endResetModel();
    emit Rebuilt();
}

void GridModel::BeginUpdate()
{
    ++updateDepth_;
}

void GridModel::EndUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0 && pending_) {
        pending_ = false;
        Refresh();
    }
}

void GridModel::Build()
{
    footerCache_.clear();
    rows_.clear();
    groups_.clear();
    filteredTop_.clear();
    visible_.clear();
    displayOfSource_.clear();
    if (!root_ || !root_->Source)
        return;
    visible_ = root_->VisibleColumns();
    const int n = root_->Source->rowCount();
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = i;
    rows_.reserve(size_t(n));
    BuildLevel(root_.get(), std::move(all), 0, QString(), rows_, false, groups_);
}

std::vector<int> GridModel::FilterRows(GridLevel* level, std::vector<int> rows, bool top) const
{
    QList<std::pair<const GridColumn*, QString>> filters;
    for (auto it = level->ColumnFilters.cbegin(); it != level->ColumnFilters.cend(); ++it) {
        const int c = level->ColumnIndex(it.key());
        if (c >= 0 && !it.value().isEmpty())
            filters << std::pair{&level->Columns[c], it.value()};
    }
    const bool find = top && !findText_.trimmed().isEmpty();
    if (filters.isEmpty() && !find)
        return rows;
    const QString needle = findText_.trimmed();
    const QList<int> visible = level->VisibleColumns();
    std::vector<int> out;
    out.reserve(rows.size());
    for (int r : rows) {
        bool ok = true;
        for (const auto& [col, text] : filters)
            if (!level->DisplayText(r, *col).contains(text, Qt::CaseInsensitive)) {
                ok = false;
                break;
            }
        if (ok && find) {
            ok = false;
            for (int c : visible)
                if (level->DisplayText(r, level->Columns[c]).contains(needle, Qt::CaseInsensitive)) {
                    ok = true;
                    break;
                }
        }
        if (ok)
            out.push_back(r);
    }
    return out;
}

void GridModel::BuildLevel(GridLevel* level, std::vector<int> rows, int depth, const QString& path,
                           std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const
{
    rows = FilterRows(level, std::move(rows), depth == 0);
    if (depth == 0 && &out == &rows_)
        const_cast<GridModel*>(this)->filteredTop_ = rows;

    // Sort keys: the grouped fields first, then the sort list.
    struct Key {
        QString Field;
        const GridColumn* Column;
        bool Descending;
    };
    std::vector<Key> keys;
    QStringList grouped;
    for (const QString& g : level->GroupBy) {
        const int c = level->ColumnIndex(g);
        if (c < 0)
            continue;
        bool desc = false;
        for (const auto& [f, o] : level->Sort)
            if (f.compare(g, Qt::CaseInsensitive) == 0)
                desc = o == Qt::DescendingOrder;
        keys.push_back({g, &level->Columns[c], desc});
        grouped << g;
    }
    for (const auto& [f, o] : level->Sort) {
        const int c = level->ColumnIndex(f);
        if (c >= 0 && !grouped.contains(f, Qt::CaseInsensitive))
            keys.push_back({f, &level->Columns[c], o == Qt::DescendingOrder});
    }
    // posOf maps a source row to its position in `rows`, for the key arrays.
    std::vector<int> posOf;
    std::vector<std::vector<QVariant>> keyValues(keys.size());
    if (!keys.empty()) {
        const int n = level->Source->rowCount();
        posOf.assign(size_t(n), -1);
        for (size_t i = 0; i < rows.size(); ++i)
            posOf[size_t(rows[i])] = int(i);
        for (size_t k = 0; k < keys.size(); ++k) {
            keyValues[k].resize(rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
                keyValues[k][i] = level->Value(rows[i], *keys[k].Column);
        }
        std::vector<int> perm(rows.size());
        for (size_t i = 0; i < perm.size(); ++i)
            perm[i] = int(i);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int c = GridCompareValues(keyValues[k][size_t(a)], keyValues[k][size_t(b)]);
                if (c != 0)
                    return keys[k].Descending ? c > 0 : c < 0;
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
            EmitData(level, r, depth, path, out, expandAll, groups);
        return;
    }
    EmitGroups(level, rows, 0, rows.size(), 0, depth, path, out, expandAll, groups, groupKeys, posOf);
}

void GridModel::EmitGroups(GridLevel* level, const std::vector<int>& sorted, size_t begin, size_t end,
                           int groupLevel, int depth, const QString& path, std::vector<GridDisplayRow>& out,
                           bool expandAll, std::vector<GridGroup>& groups,
                           const std::vector<std::vector<QVariant>>& groupKeys, const std::vector<int>& posOf) const
{
    const QString field = level->GroupBy[groupLevel];
    const GridColumn& column = level->Columns[level->ColumnIndex(field)];
    const auto& vals = groupKeys[size_t(groupLevel)];
    size_t i = begin;
    while (i < end) {
        const QVariant& v = vals[size_t(posOf[size_t(sorted[i])])];
        size_t j = i + 1;
        while (j < end && GridCompareValues(vals[size_t(posOf[size_t(sorted[j])])], v) == 0)
            ++j;
        GridGroup g;
        g.Level = level;
        g.GroupLevel = groupLevel;
        g.FieldName = field;
        g.Value = v;
        g.DisplayText = level->DisplayText(sorted[i], column);
        g.Key = path + KeySep + QString::number(groupLevel) + KeySep + v.toString();
        g.Rows.assign(sorted.begin() + long(i), sorted.begin() + long(j));
        g.Expanded = expandAll || Expanded(g.Key, true);
        const int gi = int(groups.size());
        const bool expanded = g.Expanded;
        const QString key = g.Key;
        groups.push_back(std::move(g));
        out.push_back({GridRowKind::GroupHeader, depth, groupLevel, level, -1, gi});
        if (expanded) {
            if (groupLevel + 1 < level->GroupBy.size())
                EmitGroups(level, sorted, i, j, groupLevel + 1, depth, key, out, expandAll, groups, groupKeys,
                           posOf);
            else
                for (size_t k = i; k < j; ++k)
                    EmitData(level, sorted[k], depth, path, out, expandAll, groups);
        }
        const bool footer = !level->GroupSummaries.isEmpty() &&
                            (level->GroupFooters == GridGroupFooterMode::Always ||
                             (level->GroupFooters == GridGroupFooterMode::WhenExpanded && expanded));
        if (footer)
            out.push_back({GridRowKind::GroupFooter, depth, groupLevel, level, -1, gi});
        i = j;
    }
}

QString GridModel::MasterKey(const GridLevel* level, int sourceRow, const QString& path) const
{
    return path + KeySep + level->Name + KeySep + QString::number(sourceRow);
}

void GridModel::EmitData(GridLevel* level, int sourceRow, int depth, const QString& path,
                         std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const
{
    out.push_back({GridRowKind::Data, depth, 0, level, sourceRow, -1});
    if (level->details_.empty())
        return;
    const QString key = MasterKey(level, sourceRow, path);
    if (!expandAll && !Expanded(key, false))
        return;
    for (const auto& d : level->details_) {
        GridLevel* detail = d.get();
        if (!detail->Source || (detail->Condition && !detail->Condition(level->Source, sourceRow)))
            continue;
        std::vector<int> rows = DetailRows(detail, sourceRow);
        // A detail block: its column captions, its rows, its footer.
        const int block = int(groups.size());
        GridGroup b;
        b.Level = detail;
        b.Key = key;
        b.Rows = rows;
        b.Expanded = true;
        groups.push_back(std::move(b));
        out.push_back({GridRowKind::ColumnHeader, depth + 1, 0, detail, sourceRow, block});
        BuildLevel(detail, std::move(rows), depth + 1, key, out, expandAll, groups);
        if (detail->ShowFooter && !detail->FooterSummaries.isEmpty())
            out.push_back({GridRowKind::Footer, depth + 1, 0, detail, sourceRow, block});
    }
}

std::vector<int> GridModel::DetailRows(const GridLevel* detail, int masterRow) const
{
    const GridLevel* master = detail->master_;
    auto keyOf = [](const GridLevel* l, const QStringList& fields, int row) {
        QString k;
        for (const QString& f : fields) {
            k += l->Value(row, f).toString();
            k += KeySep;
        }
        return k;
    };
    if (!detail->keyIndexBuilt_) {
        detail->keyIndex_.clear();
        const int n = detail->Source->rowCount();
        for (int r = 0; r < n; ++r)
            detail->keyIndex_[keyOf(detail, detail->KeyFields, r)].push_back(r);
        detail->keyIndexBuilt_ = true;
    }
    return detail->keyIndex_.value(keyOf(master, detail->MasterKeyFields, masterRow));
}

bool GridModel::Expanded(const QString& key, bool group) const
{
    const bool def = group ? expand_.DefaultGroups : expand_.DefaultMasters;
    return def != expand_.Toggled.contains(key);
}

bool GridModel::CanExpand(int displayRow) const
{
    if (displayRow < 0 || displayRow >= DisplayRowCount())
        return false;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.Kind == GridRowKind::GroupHeader)
        return true;
    return r.Kind == GridRowKind::Data && !r.Level->details_.empty();
}

QString GridModel::GroupRowText(int displayRow) const
{
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.Kind != GridRowKind::GroupHeader)
        return {};
    const GridGroup& g = groups_[size_t(r.Group)];
    const int c = g.Level->ColumnIndex(g.FieldName);
    const QString caption = c >= 0 ? g.Level->Columns[c].Caption : g.FieldName;
    return caption + QStringLiteral(" : ") + g.DisplayText;
}

static QString DataRowPath(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups, int i)
{
    // The expansion key of a master row is its chain of masters; find the block it sits in.
    const int depth = rows[size_t(i)].Depth;
    if (depth == 0)
        return QString();
    for (int k = i - 1; k >= 0; --k)
        if (rows[size_t(k)].Kind == GridRowKind::ColumnHeader && rows[size_t(k)].Depth == depth)
            return groups[size_t(rows[size_t(k)].Group)].Key;
    return QString();
}

bool GridModel::IsExpanded(int displayRow) const
{
    if (!CanExpand(displayRow))
        return false;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.Kind == GridRowKind::GroupHeader)
        return groups_[size_t(r.Group)].Expanded;
    return Expanded(MasterKey(r.Level, r.SourceRow, DataRowPath(rows_, groups_, displayRow)), false);
}

void GridModel::SetExpanded(int displayRow, bool expanded)
{
    if (!CanExpand(displayRow) || IsExpanded(displayRow) == expanded)
        return;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    const QString key = r.Kind == GridRowKind::GroupHeader
                            ? groups_[size_t(r.Group)].Key
                            : MasterKey(r.Level, r.SourceRow, DataRowPath(rows_, groups_, displayRow));
    if (expand_.Toggled.contains(key))
        expand_.Toggled.remove(key);
    else
        expand_.Toggled.insert(key);
    Refresh();
}

void GridModel::ToggleExpanded(int displayRow)
{
    SetExpanded(displayRow, !IsExpanded(displayRow));
}

void GridModel::ExpandAll(bool groups, bool masters)
{
    if (groups)
        expand_.DefaultGroups = true;
    if (masters)
        expand_.DefaultMasters = true;
    expand_.Toggled.clear();
    Refresh();
}

void GridModel::CollapseAll(bool groups, bool masters)
{
    if (groups)
        expand_.DefaultGroups = false;
    if (masters)
        expand_.DefaultMasters = false;
    expand_.Toggled.clear();
    Refresh();
}

int GridModel::DisplayRowOfSource(int sourceRow) const
{
    // Built on the first question after a rebuild: opening the grid does not pay for it.
    if (!root_ || !root_->Source)
        return -1;
    if (displayOfSource_.empty() && root_->Source->rowCount() > 0) {
        displayOfSource_.assign(size_t(root_->Source->rowCount()), -1);
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].Depth == 0 && rows_[i].Kind == GridRowKind::Data)
                displayOfSource_[size_t(rows_[i].SourceRow)] = int(i);
    }
    if (sourceRow < 0 || size_t(sourceRow) >= displayOfSource_.size())
        return -1;
    return displayOfSource_[size_t(sourceRow)];
}

int GridModel::SourceRowOfDisplay(int displayRow) const
{
    if (displayRow < 0 || displayRow >= DisplayRowCount())
        return -1;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    return r.Kind == GridRowKind::Data && r.Depth == 0 ? r.SourceRow : -1;
}

// ---- state changes --------------------------------------------------------------------

void GridModel::ClickSort(GridLevel* level, const QString& field, bool add)
{
    auto& s = level->Sort;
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
            if (level->GroupBy.contains(k.first, Qt::CaseInsensitive) &&
                k.first.compare(field, Qt::CaseInsensitive) != 0)
                kept << k;
        kept.append({field, o});
        s = kept;
    }
    Refresh();
}

void GridModel::ClearSort(GridLevel* level)
{
    level->Sort.clear();
    Refresh();
}

int GridModel::SortIndex(const GridLevel* level, const QString& field) const
{
    for (int i = 0; i < level->Sort.size(); ++i)
        if (level->Sort[i].first.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::GroupBy(GridLevel* level, const QString& field, int position)
{
    if (level->ColumnIndex(field) < 0)
        return;
    level->GroupBy.removeAll(field);
    if (position < 0 || position > level->GroupBy.size())
        level->GroupBy.append(field);
    else
        level->GroupBy.insert(position, field);
    Refresh();
}

void GridModel::Ungroup(GridLevel* level, const QString& field)
{
    level->GroupBy.removeIf([&](const QString& f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    Refresh();
}

void GridModel::SetColumnFilter(GridLevel* level, const QString& field, const QString& text)
{
    if (text.isEmpty())
        level->ColumnFilters.remove(field);
    else
        level->ColumnFilters.insert(field, text);
    Refresh();
}

void GridModel::SetFindText(const QString& text)
{
    if (text == findText_)
        return;
    findText_ = text;
    Refresh();
}

void GridModel::SetColumnVisible(GridLevel* level, const QString& field, bool visible)
{
    const int c = level->ColumnIndex(field);
    if (c < 0 || level->Columns[c].Visible == visible)
        return;
    level->Columns[c].Visible = visible;
    Refresh();
}

void GridModel::MoveColumn(GridLevel* level, int from, int to)
{
    if (from < 0 || from >= level->Columns.size() || to < 0 || to >= level->Columns.size() || from == to)
        return;
    level->Columns.move(from, to);
    Refresh();
}

void GridModel::SetColumnWidth(GridLevel* level, const QString& field, int width)
{
    const int c = level->ColumnIndex(field);
    if (c >= 0)
        level->Columns[c].Width = width;
}

// ---- summaries -------------------------------------------------------------------------

QVariant GridModel::SummaryValue(const GridLevel* level, const GridSummaryItem& item,
                                 const std::vector<int>& rows) const
{
    const int ci = level->ColumnIndex(item.FieldName);
    GridColumn plain;
    plain.FieldName = item.FieldName;
    const GridColumn& column = ci >= 0 ? level->Columns[ci] : plain;
    if (item.Kind == GridSummaryKind::Count) {
        qint64 n = 0;
        for (int r : rows)
            if (!IsNull(level->Value(r, column)))
                ++n;
        return n;
    }
    double sum = 0;
    qint64 n = 0;
    QVariant best;
    // Sums of plain numeric columns read the source directly (every record is read).
    const int sc = level->SourceColumn(column.FieldName);
    if (sc >= 0 && column.Kind == GridValueKind::Auto &&
        (item.Kind == GridSummaryKind::Sum || item.Kind == GridSummaryKind::Average)) {
        const QAbstractItemModel* src = level->Source;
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
            if (item.Kind == GridSummaryKind::Sum)
                return sum;
            return n == 0 ? QVariant() : QVariant(sum / double(n));
        }
        sum = 0;
        n = 0;
    }
    for (int r : rows) {
        const QVariant v = level->Value(r, column);
        if (IsNull(v))
            continue;
        ++n;
        if (item.Kind == GridSummaryKind::Min || item.Kind == GridSummaryKind::Max) {
            if (!best.isValid())
                best = v;
            else {
                const int c = GridCompareValues(v, best);
                if ((item.Kind == GridSummaryKind::Min && c < 0) || (item.Kind == GridSummaryKind::Max && c > 0))
                    best = v;
            }
        } else {
            sum += IsDate(v) ? DateNumber(v) : v.toDouble();
        }
    }
    switch (item.Kind) {
    case GridSummaryKind::Sum:
        return sum;
    case GridSummaryKind::Average:
        return n == 0 ? QVariant() : QVariant(sum / double(n));
    default:
        return best;
    }
}

QString GridModel::SummaryText(const GridSummaryContext& ctx, const GridSummaryItem& item,
                               const QVariant& value) const
{
    QString text;
    if (IsNull(value))
        text = QString();
    else if (IsDate(value))
        text = item.Format.isEmpty() ? DateToStr(DateNumber(value)) : FormatDateTime(item.Format, DateNumber(value));
    else if (IsNumber(value))
        text = item.Format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(item.Format, value.toDouble());
    else
        text = value.toString();
    if (CustomSummaryText)
        text = CustomSummaryText(ctx, text);
    return text;
}

QString GridModel::FooterText(const QString& field) const
{
    if (!root_)
        return {};
    const auto cached = footerCache_.constFind(field);
    if (cached != footerCache_.cend())
        return cached.value();
    QString text = ComputeFooterText(field);
    footerCache_.insert(field, text);
    return text;
}

QString GridModel::ComputeFooterText(const QString& field) const
{
    for (int i = 0; i < root_->FooterSummaries.size(); ++i) {
        const GridSummaryItem& item = root_->FooterSummaries[i];
        if (item.FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return SummaryText({root_.get(), nullptr, i}, item, SummaryValue(root_.get(), item, filteredTop_));
    }
    return {};
}

QString GridModel::GroupSummaryText(int group, const QString& field) const
{
    const GridGroup& g = groups_[size_t(group)];
    for (int i = 0; i < g.Level->GroupSummaries.size(); ++i) {
        const GridSummaryItem& item = g.Level->GroupSummaries[i];
        if (item.FieldName.compare(field, Qt::CaseInsensitive) == 0)
            return SummaryText({g.Level, &g, i}, item, SummaryValue(g.Level, item, g.Rows));
    }
    return {};
}

// ---- table model -----------------------------------------------------------------------

const GridColumn& GridModel::VisibleColumn(int column) const
{
    return root_->Columns[visible_[column]];
}

int GridModel::ColumnOfField(const QString& field) const
{
    for (int i = 0; i < visible_.size(); ++i)
        if (root_->Columns[visible_[i]].FieldName.compare(field, Qt::CaseInsensitive) == 0)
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
    if (role == GridRowKindRole)
        return int(r.Kind);
    if (role == GridRowDepthRole)
        return r.Depth;
    const GridColumn& col = VisibleColumn(index.column());
    if (r.Depth == 0 && r.Kind == GridRowKind::Data) {
        switch (role) {
        case Qt::DisplayRole:
            return r.Level->DisplayText(r.SourceRow, col);
        case Qt::EditRole:
        case GridValueRole:
            return r.Level->Value(r.SourceRow, col);
        case Qt::CheckStateRole:
            if (col.Editor != GridEditor::CheckBox)
                return {};
            return GridCompareValues(r.Level->Value(r.SourceRow, col), col.CheckedValue) == 0 ? Qt::Checked
                                                                                              : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(col.Alignment);
        case Qt::BackgroundRole: {
            if (Zebra && Styles.ContentOdd.isValid() && index.row() % 2 == 1)
                return QBrush(Styles.ContentOdd);
            if (Styles.Content.isValid())
                return QBrush(Styles.Content);
            return {};
        }
        case Qt::ToolTipRole:
            return {};
        default:
            return r.Level->Source->data(
                r.Level->Source->index(r.SourceRow, r.Level->SourceColumn(col.FieldName)), role);
        }
    }
    if (r.Depth == 0 && r.Kind == GridRowKind::GroupFooter) {
        if (role == Qt::DisplayRole)
            return GroupSummaryText(r.Group, col.FieldName);
        if (role == Qt::TextAlignmentRole)
            return int(col.Alignment);
        if (role == Qt::BackgroundRole)
            return QBrush(Styles.Footer);
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
    }
    if (r.Kind == GridRowKind::GroupHeader && role == Qt::DisplayRole && index.column() == 0)
        return GroupRowText(index.row());
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridDisplayRow& r = rows_[size_t(index.row())];
    const GridColumn& col = VisibleColumn(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (col.Editor != GridEditor::CheckBox)
            return false;
        v = value.toInt() == Qt::Checked ? col.CheckedValue : col.UncheckedValue;
    } else if (role != Qt::EditRole) {
        return false;
    }
    const int sc = r.Level->SourceColumn(col.FieldName);
    if (sc < 0)
        return false;
    return r.Level->Source->setData(r.Level->Source->index(r.SourceRow, sc), v, Qt::EditRole);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return Qt::NoItemFlags;
    const GridDisplayRow& r = rows_[size_t(index.row())];
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (r.Kind == GridRowKind::Data && r.Depth == 0 && r.Level->Editable) {
        const GridColumn& col = VisibleColumn(index.column());
        if (!col.ReadOnly)
            f |= col.Editor == GridEditor::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

void GridModel::SetIndicatorRow(int displayRow)
{
    const int old = indicatorRow_;
    indicatorRow_ = displayRow;
    if (old >= 0 && old < DisplayRowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (displayRow >= 0 && displayRow < DisplayRowCount())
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
    const GridColumn& col = VisibleColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        return col.Caption;
    case Qt::TextAlignmentRole:
        return int(col.HeaderAlignment);
    case GridFieldNameRole:
        return col.FieldName;
    default:
        return {};
    }
}

// ---- the grid as shown ------------------------------------------------------------------

namespace {

void FillSheetCell(GridSheetCell& c, const GridLevel* level, int row, const GridColumn& col)
{
    c.Span = 1;
    c.Value = level->Value(row, col);
    c.Text = level->FormatValue(c.Value, col);
    if (col.Editor == GridEditor::CheckBox) {
        c.Text = c.Value.toString();
    } else if (col.Editor == GridEditor::Lookup) {
        c.Value = c.Text;
    }
    c.NumberFormat = col.DisplayFormat;
    c.Alignment = col.Alignment;
}

}  // namespace

namespace {

QList<int> WidthsOf(const GridLevel* level, int depth)
{
    QList<int> w;
    if (depth == 0)
        return w;
    for (int c : level->VisibleColumns())
        w << level->Columns[c].Width;
    return w;
}

}  // namespace

void GridModel::EmitSheetRows(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups,
                              const std::function<void(const GridSheetRow&)>& out) const
{
    auto bandRow = [&](const GridLevel* level, int depth) {
        if (!level->Banded || level->Bands.isEmpty())
            return;
        GridSheetRow row{GridRowKind::BandHeader, depth, depth, 0, {}, WidthsOf(level, depth)};
        int lastBand = -2;
        for (int c : level->VisibleColumns()) {
            const int b = level->Columns[c].Band;
            if (b == lastBand && !row.Cells.isEmpty()) {
                ++row.Cells.last().Span;
                continue;
            }
            GridSheetCell cell;
            cell.Text = b >= 0 && b < level->Bands.size() ? level->Bands[b].Caption : QString();
            cell.Alignment = Qt::AlignCenter;
            row.Cells << cell;
            lastBand = b;
        }
        out(row);
    };
    auto headerRow = [&](const GridLevel* level, int depth) {
        GridSheetRow row{GridRowKind::ColumnHeader, depth, depth, 0, {}, WidthsOf(level, depth)};
        for (int c : level->VisibleColumns()) {
            GridSheetCell cell;
            cell.Text = level->Columns[c].Caption;
            cell.Alignment = level->Columns[c].HeaderAlignment;
            row.Cells << cell;
        }
        out(row);
    };
    auto summaryRow = [&](GridRowKind kind, const GridLevel* level, int depth, const QList<GridSummaryItem>& items,
                          const GridGroup* group, const std::vector<int>& rowsIn) {
        GridSheetRow row{kind, depth, depth, group ? group->GroupLevel : 0, {}, WidthsOf(level, depth)};
        for (int c : level->VisibleColumns()) {
            GridSheetCell cell;
            cell.Alignment = level->Columns[c].Alignment;
            for (int i = 0; i < items.size(); ++i)
                if (items[i].FieldName.compare(level->Columns[c].FieldName, Qt::CaseInsensitive) == 0) {
                    cell.Value = SummaryValue(level, items[i], rowsIn);
                    cell.Text = SummaryText({level, group, i}, items[i], cell.Value);
                    cell.NumberFormat = items[i].Format;
                    if (cell.Text != FormatFloat(items[i].Format, cell.Value.toDouble()) && !items[i].Format.isEmpty())
                        cell.Value = cell.Text;  // a custom text replaced the number
                }
            row.Cells << cell;
        }
        out(row);
    };

    const GridLevel* visibleOf = nullptr;
    QList<int> visible;
    GridSheetRow scratch;
    const GridLevel* widthsOf = nullptr;
    for (const GridDisplayRow& r : rows) {
        switch (r.Kind) {
        case GridRowKind::Data: {
            if (r.Level != visibleOf) {
                visibleOf = r.Level;
                visible = r.Level->VisibleColumns();
            }
            // One row object reused for every data row: no allocation per row.
            scratch.Kind = GridRowKind::Data;
            scratch.Depth = scratch.Indent = r.Depth;
            scratch.GroupLevel = r.GroupLevel;
            if (r.Level != widthsOf) {
                widthsOf = r.Level;
                scratch.Widths = WidthsOf(r.Level, r.Depth);
            }
            scratch.Cells.resize(visible.size());
            for (qsizetype k = 0; k < visible.size(); ++k)
                FillSheetCell(scratch.Cells[k], r.Level, r.SourceRow, r.Level->Columns[visible[k]]);
            out(scratch);
            break;
        }
        case GridRowKind::GroupHeader: {
            const GridGroup& g = groups[size_t(r.Group)];
            const int ci = g.Level->ColumnIndex(g.FieldName);
            GridSheetCell cell;
            cell.Text = (ci >= 0 ? g.Level->Columns[ci].Caption : g.FieldName) + QStringLiteral(" : ") + g.DisplayText;
            cell.Value = cell.Text;
            cell.Span = qMax(1, int(g.Level->VisibleColumns().size()));
            out(GridSheetRow{GridRowKind::GroupHeader, r.Depth, r.Depth, g.GroupLevel, {cell}});
            break;
        }
        case GridRowKind::GroupFooter: {
            const GridGroup& g = groups[size_t(r.Group)];
            summaryRow(GridRowKind::GroupFooter, g.Level, r.Depth, g.Level->GroupSummaries, &g, g.Rows);
            break;
        }
        case GridRowKind::ColumnHeader:
            bandRow(r.Level, r.Depth);
            headerRow(r.Level, r.Depth);
            break;
        case GridRowKind::Footer: {
            const GridGroup& b = groups[size_t(r.Group)];
            summaryRow(GridRowKind::Footer, r.Level, r.Depth, r.Level->FooterSummaries, nullptr, b.Rows);
            break;
        }
        case GridRowKind::BandHeader:
            break;
        }
    }
}

GridSheet GridModel::Sheet(bool expandAll) const
{
    GridSheet sheet;
    if (!root_ || !root_->Source)
        return sheet;
    for (int c : root_->VisibleColumns())
        sheet.ColumnWidths << root_->Columns[c].Width;
    VisitSheet(expandAll, [&](const GridSheetRow& row) { sheet.Rows << row; });
    return sheet;
}

void GridModel::VisitSheet(bool expandAll, const std::function<void(const GridSheetRow&)>& out) const
{
    if (!root_ || !root_->Source)
        return;
    std::vector<GridDisplayRow> rows;
    std::vector<GridGroup> groups;
    const std::vector<GridDisplayRow>* use = &rows_;
    const std::vector<GridGroup>* useGroups = &groups_;
    if (expandAll) {
        std::vector<int> all(size_t(root_->Source->rowCount()));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        BuildLevel(root_.get(), std::move(all), 0, QString(), rows, true, groups);
        use = &rows;
        useGroups = &groups;
    }
    // Top-level headers.
    std::vector<GridDisplayRow> head{{GridRowKind::ColumnHeader, 0, 0, root_.get(), -1, -1}};
    std::vector<GridGroup> none;
    EmitSheetRows(head, none, out);
    EmitSheetRows(*use, *useGroups, out);
    if (root_->ShowFooter && !root_->FooterSummaries.isEmpty()) {
        GridSheetRow row{GridRowKind::Footer, 0, 0, 0, {}};
        for (int c : root_->VisibleColumns()) {
            GridSheetCell cell;
            const GridColumn& col = root_->Columns[c];
            cell.Alignment = col.Alignment;
            for (int i = 0; i < root_->FooterSummaries.size(); ++i) {
                const GridSummaryItem& item = root_->FooterSummaries[i];
                if (item.FieldName.compare(col.FieldName, Qt::CaseInsensitive) == 0) {
                    cell.Value = SummaryValue(root_.get(), item, filteredTop_);
                    cell.Text = SummaryText({root_.get(), nullptr, i}, item, cell.Value);
                    cell.NumberFormat = item.Format;
                }
            }
            row.Cells << cell;
        }
        out(row);
    }
}
