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
#include <vector>

constexpr int GridFieldNameRole = Qt::UserRole + 1;
// Roles the grid model answers besides the standard ones.
constexpr int GridRowKindRole = Qt::UserRole + 100;  // int(GridRowKind)
constexpr int GridRowDepthRole = Qt::UserRole + 101;
constexpr int GridValueRole = Qt::UserRole + 102;  // the typed value of a data cell

class GridModel;

// A view of the grid: columns over one source, with its own sort, grouping,
// filter and summaries; detail levels appear under expanded master rows.
class GridLevel {
public:
    QString Name;  // the view's name ("vwResumo"); layouts are kept under it
    QAbstractItemModel* Source = nullptr;
    QList<GridColumn> Columns;  // display order
    QList<GridBand> Bands;
    bool Banded = false;
    bool Editable = false;
    // Detail levels: the rows of this level whose KeyFields equal the master row's
    // MasterKeyFields (same count, pairwise) are shown under the master row.
    QStringList KeyFields;
    QStringList MasterKeyFields;
    // When set, the level is shown under a master row only when this accepts it
    // (a master with several kinds of detail picks one by a field of its own).
    std::function<bool(const QAbstractItemModel* masterSource, int masterRow)> Condition;

    // State kept in the layout.
    QList<std::pair<QString, Qt::SortOrder>> Sort;  // position = sort index
    QStringList GroupBy;
    QHash<QString, QString> ColumnFilters;  // filter row: field -> text
    QList<GridSummaryItem> FooterSummaries;
    QList<GridSummaryItem> GroupSummaries;
    GridGroupFooterMode GroupFooters = GridGroupFooterMode::Never;
    bool ShowFooter = true;

    GridLevel* AddDetail(std::unique_ptr<GridLevel> detail);
    const std::vector<std::unique_ptr<GridLevel>>& Details() const { return details_; }
    GridLevel* Master() const { return master_; }

    int ColumnIndex(const QString& field) const;  // in Columns, -1 when absent
    QList<int> VisibleColumns() const;             // indexes into Columns
    int SourceColumn(const QString& field) const;  // -1 when the source lacks it
    QVariant Value(int sourceRow, const QString& field) const;
    QVariant Value(int sourceRow, const GridColumn& column) const;
    QString DisplayText(int sourceRow, const GridColumn& column) const;
    QString FormatValue(const QVariant& value, const GridColumn& column) const;

private:
    friend class GridModel;
    void MapFields() const;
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
    GridRowKind Kind = GridRowKind::Data;
    int Depth = 0;       // master-detail depth
    int GroupLevel = 0;  // grouping depth inside its level
    GridLevel* Level = nullptr;
    int SourceRow = -1;  // data rows
    int Group = -1;      // group header/footer rows: index of the group; footer rows of a detail block: its block
};

// A group (header row) of a level.
struct GridGroup {
    GridLevel* Level = nullptr;
    int GroupLevel = 0;
    QString Key;  // path of group values from the top of the level
    QString FieldName;
    QVariant Value;
    QString DisplayText;  // the value as shown
    std::vector<int> Rows;  // source rows inside the group (all, also when collapsed)
    bool Expanded = false;
};

// Describes a group or footer summary for the custom summary text hook.
struct GridSummaryContext {
    const GridLevel* Level = nullptr;
    const GridGroup* Group = nullptr;  // null for the footer
    int ItemIndex = 0;                 // index into the level's summary list
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // The top level; details hang below it.
    GridLevel* Root() const { return root_.get(); }
    GridLevel* SetRoot(std::unique_ptr<GridLevel> level);
    GridLevel* FindLevel(const QString& name) const;
    QList<GridLevel*> Levels() const;  // depth first, root first

    // Rebuilds the display rows after the levels' state or sources changed.
    // Between BeginUpdate and EndUpdate rebuilds wait for the last EndUpdate.
    void Refresh();
    void BeginUpdate();
    void EndUpdate();

    // Sorting: a click sorts by the column alone (ascending, then descending);
    // with `add` the column joins the sort keys (or flips its direction).
    void ClickSort(GridLevel* level, const QString& field, bool add);
    void ClearSort(GridLevel* level);
    int SortIndex(const GridLevel* level, const QString& field) const;  // -1 when not sorted
    void GroupBy(GridLevel* level, const QString& field, int position = -1);
    void Ungroup(GridLevel* level, const QString& field);
    void SetColumnFilter(GridLevel* level, const QString& field, const QString& text);
    void SetFindText(const QString& text);  // case-insensitive, any visible column of the top level
    QString FindText() const { return findText_; }
    void SetColumnVisible(GridLevel* level, const QString& field, bool visible);
    void MoveColumn(GridLevel* level, int from, int to);  // in Columns
    void SetColumnWidth(GridLevel* level, const QString& field, int width);

    // Expansion of groups and master rows.
    bool IsExpanded(int displayRow) const;
    void SetExpanded(int displayRow, bool expanded);
    void ToggleExpanded(int displayRow);
    bool CanExpand(int displayRow) const;
    void ExpandAll(bool groups = true, bool masters = true);
    void CollapseAll(bool groups = true, bool masters = true);

    // Display rows.
    int DisplayRowCount() const { return int(rows_.size()); }
    const GridDisplayRow& DisplayRow(int row) const { return rows_[size_t(row)]; }
    const GridGroup& Group(int index) const { return groups_[size_t(index)]; }
    // The top-level data row showing a source row, -1 when not shown; and back.
    int DisplayRowOfSource(int sourceRow) const;
    int SourceRowOfDisplay(int displayRow) const;  // -1 for anything but a top-level data row
    int FilteredRowCount() const { return int(filteredTop_.size()); }  // top-level records passing the filters
    QString GroupRowText(int displayRow) const;

    // Summaries.
    QVariant SummaryValue(const GridLevel* level, const GridSummaryItem& item, const std::vector<int>& rows) const;
    QString SummaryText(const GridSummaryContext& ctx, const GridSummaryItem& item, const QVariant& value) const;
    // Footer summary of a top-level column ("" when none).
    QString FooterText(const QString& field) const;
    // Group-footer text of a column, for a group header/footer row.
    QString GroupSummaryText(int group, const QString& field) const;
    // Changes the text of a summary (the system's "TOTAL <group>" captions).
    std::function<QString(const GridSummaryContext&, const QString& text)> CustomSummaryText;

    // The grid as shown (headers, groups, data, group footers, footers; details
    // under expanded masters); with expandAll, every group and master as expanded.
    GridSheet Sheet(bool expandAll = false) const;
    // The same rows one at a time, without holding the whole sheet (large exports).
    // The row passed is valid during the call only.
    void VisitSheet(bool expandAll, const std::function<void(const GridSheetRow&)>& out) const;

    // Columns of the table: the top level's visible columns.
    int VisibleColumnCount() const { return int(visible_.size()); }
    const GridColumn& VisibleColumn(int column) const;
    int ColumnOfField(const QString& field) const;  // table column of a top-level field, -1 if hidden

    bool Zebra = false;
    GridStyles Styles;
    // The row the row indicator points at (the view's current row).
    void SetIndicatorRow(int displayRow);
    int IndicatorRow() const { return indicatorRow_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void Rebuilt();

private:
    struct ExpandState {
        bool DefaultGroups = false;
        bool DefaultMasters = false;
        QSet<QString> Toggled;
    };
    void Build();
    void BuildLevel(GridLevel* level, std::vector<int> rows, int depth, const QString& path,
                    std::vector<GridDisplayRow>& out, bool expandAll, std::vector<GridGroup>& groups) const;
    void EmitGroups(GridLevel* level, const std::vector<int>& sorted, size_t begin, size_t end, int groupLevel,
                    int depth, const QString& path, std::vector<GridDisplayRow>& out, bool expandAll,
                    std::vector<GridGroup>& groups, const std::vector<std::vector<QVariant>>& groupKeys,
                    const std::vector<int>& posOf) const;
    void EmitData(GridLevel* level, int sourceRow, int depth, const QString& path, std::vector<GridDisplayRow>& out,
                  bool expandAll, std::vector<GridGroup>& groups) const;
    std::vector<int> FilterRows(GridLevel* level, std::vector<int> rows, bool top) const;
    std::vector<int> DetailRows(const GridLevel* detail, int masterRow) const;
    QString MasterKey(const GridLevel* level, int sourceRow, const QString& path) const;
    bool Expanded(const QString& key, bool group) const;
    void ConnectSource(QAbstractItemModel* source);
    void SourceChanged();
    void EmitSheetRows(const std::vector<GridDisplayRow>& rows, const std::vector<GridGroup>& groups,
                       const std::function<void(const GridSheetRow&)>& out) const;

    QString ComputeFooterText(const QString& field) const;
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
    QList<QAbstractItemModel*> connected_;

    friend class GridLayoutIo;
};

// Compares two cell values the way the grid sorts them (nulls first, numbers and
// dates by value, texts case-insensitively).
int GridCompareValues(const QVariant& a, const QVariant& b);
