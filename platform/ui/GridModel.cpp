/*
 * Flattens a tree of levels into one list of display rows for a table view. build() passes the top
 * source's rows to buildLevel(), which filters and sorts them and hands them to emitGroups() or
 * emitData(); an expanded master row calls buildLevel() again for its details, so nesting is plain
 * recursion. Sorting, grouping, filtering and expanding change the stored state and then call
 * refresh(), which batches, holds back or performs the rebuild. Display row numbers and group
 * indexes hold only until the next rebuild.
 */
#include "platform/ui/GridModel.h"
#include "platform/data/DateTime.h"
#include "platform/data/Formats.h"
#include "platform/ui/GridValues.h"
#include <QBrush>
#include <algorithm>
#include <QPainter>
#include <QPixmap>
#include <QFont>
#include <cmath>

namespace ui {

namespace {

// A control character that ordinary values do not contain, so joined key parts stay apart.
// Expansion keys are saved with the layout: with another separator or key form, saved keys would
// no longer match.
const QChar kKeySeparator(0x1F);

}  // namespace

// ---- GridModel ------------------------------------------------------------------------

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}
GridModel::~GridModel() = default;

// Takes ownership of the level tree and rebuilds at once, even between beginUpdate() and
// endUpdate(). A null level leaves an empty grid and returns null.
GridLevel* GridModel::setRoot(std::unique_ptr<GridLevel> level)
{
    beginResetModel();
    root_ = std::move(level);
    for (QAbstractItemModel* m : connected_)
        disconnect(m, nullptr, this, nullptr);
    connected_.clear();
    for (GridLevel* l : levels())
        connectSource(l->source);
    // Expansion keys name groups and rows of the former tree, so they start afresh.
    expand_ = {};
    // Display rows and groups hold plain pointers to levels. They have to be replaced before
    // endResetModel() lets the views read again, as the former levels are gone.
    build();
    endResetModel();
    emit rebuilt();
    return root_.get();
}

// A source may serve several levels. It is connected once, otherwise one change would cause
// several rebuilds.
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

// Key indexes map key values to source rows, so any change in a source can make them stale. They
// are dropped for all levels before the refresh, because detailRows() reuses an index whose flag
// is still set.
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

// Depth first, each master before its details. findLevel() follows this order, so the first level
// of a given name wins.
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

// Has three outcomes: inside an update it only notes the request; while a row is held and the top
// source is the same with the same row count, it repaints the cells in place; otherwise it resets
// the model and builds anew.
void GridModel::refresh()
{
    if (updateDepth_ > 0) {
        pending_ = true;
        return;
    }
    // A source given to a level after the root was set is followed from now on.
    for (GridLevel* l : levels())
        connectSource(l->source);
    const std::optional<int> held = heldRow ? heldRow() : std::nullopt;
    const int sourceRows = root_ && root_->source ? root_->source->rowCount() : -1;
    // Keeping the rows in place leaves the held row where the user sees it. Sorting or filter
    // changes made meanwhile are stored but reach the rows only with the next rebuild. A changed
    // row count forces the rebuild, since source row numbers in the display rows may then be
    // wrong.
    if (held && root_ && sourceRows == builtSourceRows_ && root_->source == builtSource_) {
        holding_ = true;
        // Values may have changed even though the rows stay, so cached footer results must go.
        footerCache_.clear();
        if (!rows_.empty() && !visible_.isEmpty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    holding_ = false;
    // Lets filterRows() keep the held record through this rebuild; -1 matches no row.
    heldTop_ = held ? *held : -1;
    beginResetModel();
    // The old display row number means nothing in the new list.
    indicatorRow_ = -1;
    build();
    endResetModel();
    emit rebuilt();
}

// Updates nest. After two begins and any number of refreshes, the first endUpdate() does nothing
// and the second refreshes once.
void GridModel::beginUpdate()
{
    ++updateDepth_;
}

void GridModel::endUpdate()
{
    // An endUpdate() without a begin is ignored, and an update in which nothing asked for a
    // refresh ends without one.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && pending_) {
        pending_ = false;
        refresh();
    }
}

// Fills all state derived from the levels. Clearing comes before the early return, so a grid
// without root or source shows no rows and no columns.
void GridModel::build()
{
    footerCache_.clear();
    builtSourceRows_ = -1;
    // Remembered together with the row count for the test in refresh() that decides whether the
    // rows can stay.
    builtSource_ = root_ ? root_->source : nullptr;
    rows_.clear();
    groups_.clear();
    filteredTop_.clear();
    visible_.clear();
    displayOfSource_.clear();
    if (!root_ || !root_->source)
        return;
    visible_ = root_->visibleColumns();
    const int n = root_->source->rowCount();
    builtSourceRows_ = n;
    // Starts with every source row in source order: for three rows 0, 1, 2.
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = i;
    rows_.reserve(size_t(n));
    buildLevel(root_.get(), std::move(all), 0, QString(), rows_, false, groups_);
}

// Returns the rows that pass, in the order given. A row must match every column filter, while the
// find text needs a match in just one visible column. Both search the shown text without regard to
// case, so a date is found as it is displayed.
std::vector<int> GridModel::filterRows(GridLevel* level, std::vector<int> rows, bool top) const
{
    QList<std::pair<const GridColumn*, QString>> filters;
    // When the callback reports that the source filters by itself, the column filters of the top
    // level are not applied a second time. The find text still is.
    const bool bySource = top && sourceFiltered && sourceFiltered();
    for (auto it = level->columnFilters.cbegin(); it != level->columnFilters.cend() && !bySource; ++it) {
        // Filters on fields the level does not have are ignored rather than hiding every row.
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
        if (top && r == heldTop_) {
            out.push_back(r);  // the record being edited stays shown
            continue;
        }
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

// Filters, sorts and emits one level; at depth 0 these are the top rows, deeper ones the rows of
// one master. The path is the key of that master and prefixes the expansion keys below it.
void GridModel::buildLevel(GridLevel* level, std::vector<int> rows, int depth, const QString& path,
                           std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const
{
    rows = filterRows(level, std::move(rows), depth == 0);
    // Rows may be built into another list than the one on the screen, and only the latter may
    // replace filteredTop_. It is stored before sorting, because passesFilters() searches it as an
    // ascending list.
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
    // Grouped fields lead the sort so that equal group values end up next to each other, which
    // emitGroups() relies on. Their direction comes from the sort list, ascending if absent.
    // Grouping by Country with the sort Name, Country descending gives the keys Country
    // descending, Name ascending.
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
        // A grouped field already has its key above.
        if (c >= 0 && !grouped.contains(f, Qt::CaseInsensitive))
            keys.push_back({f, &level->columns[c], o == Qt::DescendingOrder});
    }
    // posOf maps a source row to its position in `rows`, for the key arrays.
    std::vector<int> posOf;
    // Each key value is read once per row and not in every comparison, where it would go through
    // the source and the conversion again.
    std::vector<std::vector<QVariant>> keyValues(keys.size());
    if (!keys.empty()) {
        const int n = level->source->rowCount();
        posOf.assign(size_t(n), -1);
        // For rows 4, 7, 9 this sets posOf[7] to 1. The positions are those before sorting, which
        // is how keyValues is indexed.
        for (size_t i = 0; i < rows.size(); ++i)
            posOf[size_t(rows[i])] = int(i);
        for (size_t k = 0; k < keys.size(); ++k) {
            keyValues[k].resize(rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
                keyValues[k][i] = level->sortValue(rows[i], *keys[k].column);
        }
        std::vector<int> perm(rows.size());
        for (size_t i = 0; i < perm.size(); ++i)
            perm[i] = int(i);
        // Sorts positions instead of rows, so the key arrays can stay in place. Rows equal in all
        // keys keep their former order, in descending sorts too, because equality returns false in
        // both directions.
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int c = gridCompareValues(keyValues[k][size_t(a)], keyValues[k][size_t(b)]);
                if (c != 0)
                    return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(rows.size());
        // With rows 4, 7, 9 and perm 2, 0, 1 the result is 9, 4, 7.
        for (size_t i = 0; i < perm.size(); ++i)
            sorted[i] = rows[size_t(perm[i])];
        rows = std::move(sorted);
    }
    // The grouped fields were added first, so the leading arrays are theirs, one per group level.
    std::vector<std::vector<QVariant>> groupKeys(keyValues.begin(), keyValues.begin() + grouped.size());

    if (grouped.isEmpty()) {
        for (int r : rows)
            emitData(level, r, depth, path, out, expandAll, groups);
        return;
    }
    emitGroups(level, rows, 0, rows.size(), 0, depth, path, out, expandAll, groups, groupKeys, posOf);
}

// Cuts sorted[begin, end) into runs of equal values at this group level and emits a header, the
// content and perhaps a footer for each run. Deeper group levels recurse into the run alone. The
// rows must already be sorted by the group fields.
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
        // sorted holds source rows, while the values lie in pre-sort order; posOf leads from one
        // to the other.
        const QVariant& v = vals[size_t(posOf[size_t(sorted[i])])];
        size_t j = i + 1;
        // Values A, A, B give the runs [0, 2) and [2, 3). Equality is that of sorting, so texts
        // differing only in case share a group, which shows the text of its first row.
        while (j < end && gridCompareValues(vals[size_t(posOf[size_t(sorted[j])])], v) == 0)
            ++j;
        GridGroup g;
        g.level = level;
        g.groupLevel = groupLevel;
        g.fieldName = field;
        g.value = v;
        g.displayText = level->displayText(sorted[i], column);
        // The path holds the key of the enclosing group, so the same value under two parents has
        // two separate expansion states.
        g.key = path + kKeySeparator + QString::number(groupLevel) + kKeySeparator + v.toString();
        g.rows.assign(sorted.begin() + long(i), sorted.begin() + long(j));
        g.expanded = expandAll || isKeyExpanded(g.key, true);
        const int gi = int(groups.size());
        // Copied before g is moved away. The recursion below appends to groups and may reallocate
        // it, so the group is afterwards reached by index and not by reference.
        const bool expanded = g.expanded;
        const QString key = g.key;
        groups.push_back(std::move(g));
        out.push_back({GridRowKind::GroupHeader, depth, groupLevel, level, -1, gi});
        // Data rows receive the path of the level, not the key of the group. A master's expansion
        // therefore survives a change of grouping, and dataRowPath() can find the same path again.
        if (expanded) {
            if (groupLevel + 1 < level->groupBy.size())
                emitGroups(level, sorted, i, j, groupLevel + 1, depth, key, out, expandAll, groups, groupKeys,
                           posOf);
            else
                for (size_t k = i; k < j; ++k)
                    emitData(level, sorted[k], depth, path, out, expandAll, groups);
        }
        // Placed after the whole content of the group, nested groups included. In the WhenExpanded
        // mode a collapsed group shows its header only.
        const bool footer = !level->groupSummaries.isEmpty() &&
                            (level->groupFooters == GridGroupFooterMode::Always ||
                             (level->groupFooters == GridGroupFooterMode::WhenExpanded && expanded));
        if (footer)
            out.push_back({GridRowKind::GroupFooter, depth, groupLevel, level, -1, gi});
        i = j;
    }
}

// Identifies a master row by its path, level name and row number in the source. emitData(),
// isExpanded() and setExpanded() must all form the key here, or clicks would not match the rows
// built.
QString GridModel::masterKey(const GridLevel* level, int sourceRow, const QString& path) const
{
    return path + kKeySeparator + level->name + kKeySeparator + QString::number(sourceRow);
}

// Emits one data row and, if it is an expanded master, a block for each of its details. A detail
// without a source, or whose condition refuses this row, is left out entirely.
void GridModel::emitData(GridLevel* level, int sourceRow, int depth, const QString& path,
                         std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const
{
    out.push_back({GridRowKind::Data, depth, 0, level, sourceRow, -1});
    if (level->details_.empty())
        return;
    const QString key = masterKey(level, sourceRow, path);
    // Masters are looked up with the default for masters, groups with their own.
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
        // dataRowPath() reads this key back through the column header row to find the path of the
        // rows in the block.
        b.key = key;
        b.rows = rows;
        b.expanded = true;
        groups.push_back(std::move(b));
        out.push_back({GridRowKind::ColumnHeader, depth + 1, 0, detail, sourceRow, block});
        // The block keeps its own copy of the rows, so the list can be moved on. The master's key
        // becomes the path of the detail level.
        buildLevel(detail, std::move(rows), depth + 1, key, out, expandAll, groups);
        if (detail->showFooter && !detail->footerSummaries.isEmpty())
            out.push_back({GridRowKind::Footer, depth + 1, 0, detail, sourceRow, block});
    }
}

// Finds the detail rows of a master through an index from key text to rows, built on first use;
// later masters need one lookup instead of a scan of the detail source. A master without a match
// gets an empty list.
std::vector<int> GridModel::detailRows(const GridLevel* detail, int masterRow) const
{
    const GridLevel* master = detail->master_;
    auto keyOf = [](const GridLevel* l, const QStringList& fields, int row) {
        QString k;
        for (const QString& f : fields) {
            k += l->value(row, f).toString();
            // A separator after each part keeps "a", "bc" apart from "ab", "c".
            k += kKeySeparator;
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
    // The master's fields must be listed in the same order as the detail's key fields, since the
    // joined texts are compared. A number 1 therefore matches the text "1".
    return detail->keyIndex_.value(keyOf(master, detail->masterKeyFields, masterRow));
}

// The toggled set holds the exceptions to the default: with groups expanded by default, a key in
// the set means collapsed, and the reverse.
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
    // Asks only whether the level has details, so a master whose details turn out empty can be
    // expanded too.
    return r.kind == GridRowKind::Data && !r.level->details_.empty();
}

QString GridModel::groupRowText(int displayRow) const
{
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    if (r.kind != GridRowKind::GroupHeader)
        return {};
    // Gives for example "City : Berlin", with the field name in place of the caption when the
    // column no longer exists.
    const GridGroup& g = groups_[size_t(r.group)];
    const int c = g.level->columnIndex(g.fieldName);
    const QString caption = c >= 0 ? g.level->columns[c].caption : g.fieldName;
    return caption + QStringLiteral(" : ") + g.displayText;
}

static QString dataRowPath(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups, int i)
{
    // The expansion key of a master row is its chain of masters; find the block it sits in.
    const int depth = rows[size_t(i)].depth;
    if (depth == 0)
        return QString();
    // Searching upwards, the nearest column header of the same depth opens the row's own block;
    // headers of nested blocks lie deeper and are passed over.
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
    // A group carries the state it was built with; a master's state is worked out again from its
    // key.
    if (r.kind == GridRowKind::GroupHeader)
        return groups_[size_t(r.group)].expanded;
    return isKeyExpanded(masterKey(r.level, r.sourceRow, dataRowPath(rows_, groups_, displayRow)), false);
}

void GridModel::setExpanded(int displayRow, bool expanded)
{
    if (!canExpand(displayRow) || isExpanded(displayRow) == expanded)
        return;
    const GridDisplayRow& r = rows_[size_t(displayRow)];
    const QString key = r.kind == GridRowKind::GroupHeader
                            ? groups_[size_t(r.group)].key
                            : masterKey(r.level, r.sourceRow, dataRowPath(rows_, groups_, displayRow));
    // The state is known to differ from the one wanted, so flipping the key's membership is right
    // for either default.
    if (expand_.toggled.contains(key))
        expand_.toggled.remove(key);
    else
        expand_.toggled.insert(key);
    refresh();
}

// A row that cannot expand counts as collapsed here, and setExpanded() then ignores the request.
void GridModel::toggleExpanded(int displayRow)
{
    setExpanded(displayRow, !isExpanded(displayRow));
}

// Changes the default instead of listing every key, so groups that appear later follow it too. The
// exceptions of groups and masters share one set, which is emptied whichever flag is given.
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

// Gives -1 for a record that has no row at present, because it is filtered out or lies in a
// collapsed group.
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

bool GridModel::passesFilters(int sourceRow) const
{
    // Filtering keeps the source order, so the records let through are sorted.
    return std::binary_search(filteredTop_.begin(), filteredTop_.end(), sourceRow);
}

// Detail rows, headers and footers give -1: their numbers do not refer to the top source.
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
    // Adding flips the direction of a field already in the sort, or appends it as the last key.
    if (add) {
        if (at >= 0)
            s[at].second = s[at].second == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            s.append({field, Qt::AscendingOrder});
    } else {
        // Without adding, the field becomes the only sort besides the grouped ones. From Name
        // ascending, a click on Name gives Name descending, and a click on City then gives City
        // ascending alone.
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

// Grouped columns lose their stored direction as well and sort ascending.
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

// An unknown field is refused, since emitGroups() looks up the column of each grouped field.
void GridModel::groupBy(GridLevel* level, const QString& field, int position)
{
    if (level->columnIndex(field) < 0)
        return;
    level->groupBy.removeAll(field);
    // The position counts after the field's removal: moving A to 2 in A, B, C gives B, C, A. A
    // position out of range appends.
    if (position < 0 || position > level->groupBy.size())
        level->groupBy.append(field);
    else
        level->groupBy.insert(position, field);
    refresh();
}

void GridModel::ungroup(GridLevel* level, const QString& field)
{
    // The field's sort entry stays, so the rows may remain ordered by it.
    level->groupBy.removeIf([&](const QString& f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    refresh();
}

void GridModel::setColumnFilter(GridLevel* level, const QString& field, const QString& text)
{
    // An empty text means no filter, so its entry is removed.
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
    // A hidden column has no cell in the filter row: its filter goes with
    // it, or the list would leave out records for a reason it shows nowhere.
    if (!visible)
        level->columnFilters.removeIf([&field](const QHash<QString, QString>::iterator& f) {
            return f.key().compare(field, Qt::CaseInsensitive) == 0;
        });
    refresh();
}

// Both positions count all columns of the level, hidden ones included, unlike the section numbers
// of the view.
void GridModel::moveLevelColumn(GridLevel* level, int from, int to)
{
    if (from < 0 || from >= level->columns.size() || to < 0 || to >= level->columns.size() || from == to)
        return;
    level->columns.move(from, to);
    refresh();
}

// Stores the width without a refresh, as the display rows do not depend on it.
void GridModel::setColumnWidth(GridLevel* level, const QString& field, int width)
{
    const int c = level->columnIndex(field);
    if (c >= 0)
        level->columns[c].width = width;
}

// ---- table model -----------------------------------------------------------------------

const GridColumn& GridModel::visibleColumn(int column) const
{
    // Takes a view column, which must be within visible_, and leads through it to the top level's
    // column.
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
    // Kind and depth are answered for every row, before the tests that leave most other roles of
    // detail rows empty.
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
            // Compared as in sorting, so an integer 1 and a floating-point 1.0 both count as
            // checked.
            return gridCompareValues(r.level->value(r.sourceRow, col), col.checkedValue) == 0 ? Qt::Checked
                                                                                              : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(col.alignment);
        case Qt::BackgroundRole: {
            // The stripes follow display rows, so group headers and footers count in the
            // alternation.
            if (zebra && styles.contentOdd.isValid() && index.row() % 2 == 1)
                return QBrush(styles.contentOdd);
            if (styles.content.isValid())
                return QBrush(styles.content);
            return {};
        }
        // Stops the source's own tool tip from coming through the default branch.
        case Qt::ToolTipRole:
            return {};
        default:
            // Roles not handled here, such as fonts or text colours, come from the source cell.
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
    // flags() admits only top-level data rows in editable columns, so the row below has a valid
    // source row.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridDisplayRow& r = rows_[size_t(index.row())];
    const GridColumn& col = visibleColumn(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (col.editor != GridEditor::CheckBox)
            return false;
        // A tick is stored as the column's own checked or unchecked value and written to the
        // source like any other edit.
        v = value.toInt() == Qt::Checked ? col.checkedValue : col.uncheckedValue;
    } else if (role != Qt::EditRole) {
        return false;
    }
    const int sc = r.level->sourceColumn(col.fieldName);
    if (sc < 0)
        return false;
    // The display rows are not touched here; they follow when the source signals its change and
    // sourceChanged() runs.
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
        // A check box column is checkable but not editable, so the view toggles it without opening
        // an editor.
        if (!col.readOnly)
            f |= col.editor == GridEditor::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

// Repaints just the two header sections concerned. The former row is checked against the current
// count before it is signalled.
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
            // Drawn on first use and then shared: a QPixmap needs the running GUI application, so
            // it cannot be created during static initialisation.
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
    // The role by which GridLevel::mapFields() asks a source for field names before it falls back
    // to captions.
    case kGridFieldNameRole:
        return col.fieldName;
    default:
        return {};
    }
}

}  // namespace ui
