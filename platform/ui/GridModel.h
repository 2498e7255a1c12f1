#pragma once
// The grid as shown: levels (views) over source models, with filtering, sorting,
// grouping, summaries and master-detail expansion, flattened into display rows.
// The widget shows it through a QTableView; export and print read the same rows.
//
// A source is any QAbstractItemModel whose columns are named fields: the name is the
// horizontal header's GridFieldNameRole (else its display text); values are read
// with Qt::EditRole (typed: numbers, QDate/QDateTime, text, bool) and written back
// with setData(Qt::EditRole) by editable columns.
#include "platform/ui/GridTypes.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

constexpr int kGridFieldNameRole = Qt::UserRole + 1;
// A source that refuses a cell's setData answers why with this role on that
// cell (the text the user reads); the grid keeps the cell in edit and shows it.
constexpr int kGridEditErrorRole = Qt::UserRole + 2;
// Roles the grid model answers besides the standard ones.
constexpr int kGridRowKindRole = Qt::UserRole + 100;  // int(GridRowKind)
constexpr int kGridRowDepthRole = Qt::UserRole + 101;
constexpr int kGridValueRole = Qt::UserRole + 102;  // the typed value of a data cell
// Asked of a source: a cell's value in its field's type (numbers, QDate or
// QDateTime, bool, text) when the edit role gives the field's text. Columns
// sort and group by it, so numbers and dates keep their order whatever the
// column was declared with; a source that does not answer is read as it is.
constexpr int kGridTypedValueRole = Qt::UserRole + 103;
// Asked of a source's horizontal header: whether the field holds numbers (by
// its type, rows or none). A source that does not answer is judged by the
// values of its rows.
constexpr int kGridNumericFieldRole = Qt::UserRole + 104;

class GridModel;

// A view of the grid: columns over one source, with its own sort, grouping,
// filter and summaries; detail levels appear under expanded master rows.
class GridLevel {
public:
    QString name;  // the view's name ("vwResumo"); layouts are kept under it
    QAbstractItemModel* source = nullptr;
    QList<GridColumn> columns;  // display order
    QList<GridBand> bands;
    bool banded = false;
    bool editable = false;
    // Detail levels: the rows of this level whose KeyFields equal the master row's
    // MasterKeyFields (same count, pairwise) are shown under the master row.
    QStringList keyFields;
    QStringList masterKeyFields;
    // When set, the level is shown under a master row only when this accepts it
    // (a master with several kinds of detail picks one by a field of its own).
    std::function<bool(const QAbstractItemModel* masterSource, int masterRow)> condition;

    // State kept in the layout.
    QList<std::pair<QString, Qt::SortOrder>> sort;  // position = sort index
    QStringList groupBy;
    QHash<QString, QString> columnFilters;  // filter row: field -> text
    QList<GridSummaryItem> footerSummaries;
    QList<GridSummaryItem> groupSummaries;
    GridGroupFooterMode groupFooters = GridGroupFooterMode::Never;
    bool showFooter = true;

    GridLevel* addDetail(std::unique_ptr<GridLevel> detail);
    const std::vector<std::unique_ptr<GridLevel>>& details() const { return details_; }
    GridLevel* master() const { return master_; }

    int columnIndex(const QString& field) const;  // in Columns, -1 when absent
    QList<int> visibleColumns() const;             // indexes into Columns
    // The field of the visible column `x` pixels from the level's left edge
    // (a detail level lays its own columns out across the rows); empty past them.
    QString visibleFieldAt(int x) const;
    int sourceColumn(const QString& field) const;  // -1 when the source lacks it
    QVariant value(int sourceRow, const QString& field) const;
    QVariant value(int sourceRow, const GridColumn& column) const;
    // What value(row, column) makes of a cell the source gives as `edit` (its
    // edit role), `typedValue` answering its typed-value role when asked: a
    // record not among the source's rows is read as a row would be.
    QVariant cellValue(QVariant edit, const std::function<QVariant()>& typedValue, const GridColumn& column) const;
    // The source's typed value of a field (kGridTypedValueRole); null when the
    // source does not give one.
    QVariant typedValue(int sourceRow, const QString& field) const;
    // What a column sorts and groups by: the value of its kind, or for a
    // column of kind Auto the source's typed value.
    QVariant sortValue(int sourceRow, const GridColumn& column) const;
    QString displayText(int sourceRow, const GridColumn& column) const;
    QString formatValue(const QVariant& value, const GridColumn& column) const;

private:
    friend class GridModel;
    void mapFields() const;
    GridLevel* master_ = nullptr;
    std::vector<std::unique_ptr<GridLevel>> details_;
    mutable QHash<QString, int> fieldColumn_;
    mutable const QAbstractItemModel* mappedSource_ = nullptr;
    mutable int mappedColumns_ = -1;
    // Detail rows by master key (built on demand, dropped when the source changes).
    mutable QHash<QString, std::vector<int>> keyIndex_;
    mutable bool keyIndexBuilt_ = false;
};

// One display row.
struct GridDisplayRow {
    GridRowKind kind = GridRowKind::Data;
    int depth = 0;       // master-detail depth
    int groupLevel = 0;  // grouping depth inside its level
    GridLevel* level = nullptr;
    int sourceRow = -1;  // data rows
    int group = -1;      // group header/footer rows: index of the group; footer rows of a detail block: its block
};

// A group (header row) of a level.
struct GridGroup {
    GridLevel* level = nullptr;
    int groupLevel = 0;
    QString key;  // path of group values from the top of the level
    QString fieldName;
    QVariant value;
    QString displayText;  // the value as shown
    std::vector<int> rows;  // source rows inside the group (all, also when collapsed)
    bool expanded = false;
};

// Describes a group or footer summary for the custom summary text hook.
struct GridSummaryContext {
    const GridLevel* level = nullptr;
    const GridGroup* group = nullptr;  // null for the footer
    int itemIndex = 0;                 // index into the level's summary list
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // The top level; details hang below it.
    GridLevel* root() const { return root_.get(); }
    GridLevel* setRoot(std::unique_ptr<GridLevel> level);
    GridLevel* findLevel(const QString& name) const;
    QList<GridLevel*> levels() const;  // depth first, root first

    // Rebuilds the display rows after the levels' state or sources changed.
    // Between BeginUpdate and EndUpdate rebuilds wait for the last EndUpdate.
    // While the record of a top-level row is being edited (heldRow answers),
    // a rebuild waits: the rows stay as they are and are only redrawn, so a
    // filter, a sort, a find or the row's own new values neither hide nor
    // move it; the first refresh after the edit ends rebuilds. A change in
    // the number of source rows rebuilds at once, the held row passing
    // every filter.
    void refresh();
    // The top-level source row being edited: none while no record is, -1 for
    // a new record the source does not show yet.
    std::function<std::optional<int>()> heldRow;
    // Answers true while the top level's source holds only the rows its
    // filter row lets through, tested by the source itself (which may keep a
    // row the test no longer passes, such as a record just saved): the
    // filter row then hides none of its rows, so the list shows exactly what
    // the source holds. The find panel still applies.
    std::function<bool()> sourceFiltered;
    bool holding() const { return holding_; }
    void beginUpdate();
    void endUpdate();
    bool updating() const { return updateDepth_ > 0; }

    // Sorting: a click sorts by the column alone (ascending, then descending);
    // with `add` the column joins the sort keys (or flips its direction).
    void clickSort(GridLevel* level, const QString& field, bool add);
    void clearSort(GridLevel* level);
    int sortIndex(const GridLevel* level, const QString& field) const;  // -1 when not sorted
    void groupBy(GridLevel* level, const QString& field, int position = -1);
    void ungroup(GridLevel* level, const QString& field);
    void setColumnFilter(GridLevel* level, const QString& field, const QString& text);
    void setFindText(const QString& text);  // case-insensitive, any visible column of the top level
    QString findText() const { return findText_; }
    void setColumnVisible(GridLevel* level, const QString& field, bool visible);
    void moveLevelColumn(GridLevel* level, int from, int to);  // in Columns
    void setColumnWidth(GridLevel* level, const QString& field, int width);

    // Expansion of groups and master rows.
    bool isExpanded(int displayRow) const;
    void setExpanded(int displayRow, bool expanded);
    void toggleExpanded(int displayRow);
    bool canExpand(int displayRow) const;
    void expandAll(bool groups = true, bool masters = true);
    void collapseAll(bool groups = true, bool masters = true);

    // Display rows.
    int displayRowCount() const { return int(rows_.size()); }
    const GridDisplayRow& displayRowAt(int row) const { return rows_[size_t(row)]; }
    const GridGroup& groupAt(int index) const { return groups_[size_t(index)]; }
    // The top-level data row showing a source row, -1 when not shown; and back.
    int displayRowOfSource(int sourceRow) const;
    int sourceRowOfDisplay(int displayRow) const;  // -1 for anything but a top-level data row
    int filteredRowCount() const { return int(filteredTop_.size()); }  // top-level records passing the filters
    bool passesFilters(int sourceRow) const;  // the find text and the filter row let the record through
    QString groupRowText(int displayRow) const;

    // Summaries.
    QVariant summaryValue(const GridLevel* level, const GridSummaryItem& item, const std::vector<int>& rows) const;
    QString summaryText(const GridSummaryContext& ctx, const GridSummaryItem& item, const QVariant& value) const;
    // Footer summary of a top-level column ("" when none).
    QString footerText(const QString& field) const;
    // Group-footer text of a column, for a group header/footer row.
    QString groupSummaryText(int group, const QString& field) const;
    // Changes the text of a summary (the system's "TOTAL <group>" captions).
    std::function<QString(const GridSummaryContext&, const QString& text)> customSummaryText;

    // The grid as shown (headers, groups, data, group footers, footers; details
    // under expanded masters); with expandAll, every group and master as expanded.
    GridSheet sheet(bool expandAll = false) const;
    // The same rows one at a time, without holding the whole sheet (large exports).
    // The row passed is valid during the call only.
    void visitSheet(bool expandAll, const std::function<void(const GridSheetRow&)>& out) const;

    // Columns of the table: the top level's visible columns.
    int visibleColumnCount() const { return int(visible_.size()); }
    const GridColumn& visibleColumn(int column) const;
    int columnOfField(const QString& field) const;  // table column of a top-level field, -1 if hidden

    bool zebra = false;
    GridStyles styles;
    // The row the row indicator points at (the view's current row).
    void setIndicatorRow(int displayRow);
    int indicatorRow() const { return indicatorRow_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void rebuilt();

private:
    struct ExpandState {
        bool defaultGroups = false;
        bool defaultMasters = false;
        QSet<QString> toggled;
    };
    void build();
    void buildLevel(GridLevel* level, std::vector<int> rows, int depth, const QString& path,
                    std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const;
    void emitGroups(GridLevel* level, const std::vector<int>& sorted, size_t begin, size_t end, int groupLevel,
                    int depth, const QString& path, std::vector<GridDisplayRow>& out, bool expandAll,
                    std::vector<GridGroup>& groups, const std::vector<std::vector<QVariant>>& groupKeys,
                    const std::vector<int>& posOf) const;
    void emitData(GridLevel* level, int sourceRow, int depth, const QString& path, std::vector<GridDisplayRow>& out,
                  bool expandAll, std::vector<GridGroup>& groups) const;
    std::vector<int> filterRows(GridLevel* level, std::vector<int> rows, bool top) const;
    std::vector<int> detailRows(const GridLevel* detail, int masterRow) const;
    QString masterKey(const GridLevel* level, int sourceRow, const QString& path) const;
    bool isKeyExpanded(const QString& key, bool group) const;
    void connectSource(QAbstractItemModel* source);
    void sourceChanged();
    void emitSheetRows(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups,
                       const std::function<void(const GridSheetRow&)>& out) const;

    QString computeFooterText(const QString& field) const;
    mutable QHash<QString, QString> footerCache_;
    std::unique_ptr<GridLevel> root_;
    std::vector<GridDisplayRow> rows_;
    std::vector<GridGroup> groups_;
    std::vector<int> filteredTop_;
    mutable std::vector<int> displayOfSource_;
    QList<int> visible_;
    QString findText_;
    ExpandState expand_;
    int updateDepth_ = 0;
    int indicatorRow_ = -1;
    bool pending_ = false;
    bool holding_ = false;      // a rebuild waits for the edit to end
    int heldTop_ = -1;          // the source row that passes every filter while held
    int builtSourceRows_ = -1;  // the top source's row count at the last build
    const QAbstractItemModel* builtSource_ = nullptr;
    QList<QAbstractItemModel*> connected_;

    friend class GridLayoutIo;
};

// Compares two cell values the way the grid sorts them (nulls first, numbers and
// dates by value, texts case-insensitively).
int gridCompareValues(const QVariant& a, const QVariant& b);

}  // namespace ui
