#pragma once
// The grid widget: a QTableView over a GridModel (virtual: rows are painted, never
// built as widgets), with a banded header showing sort marks and sort indexes, a
// group-by box, a filter row, a find panel, a footer with summaries, frozen
// columns, zebra rows, style slots and custom cell drawing.
#include "platform/ui/GridModel.h"
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class TDataSetTableModel;

namespace ui {
class GridWidget;

// Column header: band captions above column captions in a banded view, sort marks.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(GridWidget* grid, QWidget* parent);
    QSize sizeHint() const override;
    int bandHeight() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void paintColouredSection(QPainter* painter, const QStyleOptionHeader& opt, const QColor& colour) const;
    GridWidget* grid_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridWidget* grid, QTableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Writes the editor's value; a write the source refuses with a reason
    // (kGridEditErrorRole) is remembered for the view, which keeps the editor.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Why the last write of `editor` was refused, once; empty when it was taken.
    QString takeRefusal(QWidget* editor);

    static constexpr int kExpandWidth = 16;  // room of the expand sign
    static constexpr int kDetailIndent = 20; // per master-detail depth
    static constexpr int kSortMarkWidth = 12; // the sort arrow in a detail level's caption row

private:
    friend class GridTableView;
    static void checkTyping(QLineEdit* line, const std::function<QString(const QString&)>& check,
                            const std::function<QString(const QString&)>& asTaken = {},
                            const std::function<QString(const QString&, QChar)>& keyRefusal = {});
    void paintWholeRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
    void paintSortMark(QPainter* p, const GridModel& m, const GridLevel* level, const GridColumn& col, QRect& textRect,
                       QString& text) const;
    GridWidget* grid_;
    QTableView* view_;
    mutable QPointer<QWidget> refusedEditor_;
    mutable QString refusal_;
};

// Arguments of the custom cell drawing hook.
struct GridCustomDraw {
    QPainter* painter = nullptr;
    QRect rect;
    int displayRow = -1;
    int sourceRow = -1;
    const GridColumn* column = nullptr;
    QString text;
    bool selected = false;
};

class GridWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    GridModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    GridHeader* header() const { return header_; }
    GridLevel* setRoot(std::unique_ptr<GridLevel> level);
    GridLevel* root() const { return model_->root(); }

    void beginUpdate() { model_->beginUpdate(); }
    void endUpdate() { model_->endUpdate(); }

    void setGroupByBoxVisible(bool on);
    void setFilterRowVisible(bool on);
    void setFindPanelVisible(bool on);
    void setFooterVisible(bool on);
    void setRowIndicatorVisible(bool on);
    bool filterRowVisible() const;
    bool findPanelVisible() const;
    // The header's right-click menu: grouping by the column, dropping the
    // sort, hiding the column (never the last one shown) and showing a
    // hidden one again. Off, the header offers no menu (a list whose columns
    // and order its screen fixes).
    void setColumnCustomization(bool on) { columnCustomization_ = on; }
    bool columnCustomization() const { return columnCustomization_; }
    // Text typed in the find panel applies after this delay (ms) without typing.
    void setFindDelay(int ms) { findTimer_.setInterval(ms); }
    QLineEdit* findEdit() const { return findEdit_; }
    QLineEdit* filterEdit(const QString& field) const;
    void applyPendingFind();  // applies the find text now

    void setZebra(bool on);
    bool zebra() const { return model_->zebra; }
    GridStyles& styles() { return model_->styles; }
    void applyStyles();

    // Columns that stay in place while the others scroll (count of leading visible columns).
    void setFrozenColumns(int count);
    int frozenColumns() const { return frozen_; }
    // Rows grow to show all the text of their cells.
    void setCellAutoHeight(bool on);
    bool cellAutoHeight() const { return autoHeight_; }

    // The top-level record of the current row (-1 on group rows and detail rows).
    // A top level fed by a dataset model keeps the current row and the dataset's
    // record together: a click or a key that moves the row moves the record, and
    // a scroll of the dataset (navigator, code) moves the row. Group and detail
    // rows move nothing, nor does collapsing a group; when a find or a filter
    // the user changes hides the record, the first row shown becomes current, so
    // whatever acts on "the current record" acts on a row the user sees. A
    // record the grid does not show otherwise (its saved values no longer pass
    // the filter, the dataset moved to it) leaves no row highlighted. A record
    // being edited stays shown and current: the grid's rebuilds wait until it is
    // saved or cancelled (GridModel::heldRow).
    int currentSourceRow() const;
    void setCurrentSourceRow(int sourceRow);

    QByteArray saveLayout() const;
    bool restoreLayout(const QByteArray& bytes);

    // Draws a cell instead of the default painting when it returns true.
    std::function<bool(const GridCustomDraw&)> customDrawCell;

    void toggleRow(int displayRow);
    // A header dropped on the group-by box: groups by that column (visible index).
    void groupByColumn(int section);
    QString groupByBoxText() const;

signals:
    void layoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onRebuilt();
    void applyColumnWidths();
    void placeBars();
    void updateGroupBox();
    void headerClicked(int section);
    void headerMoved(int logical, int oldVisual, int newVisual);
    void headerResized(int logical, int oldSize, int newSize);
    void headerMenu(const QPoint& pos);
    void syncFrozen();
    void measureDetails();
    void followRootSource();
    // A text typed into the filter row of `field`: in a column of numbers it
    // is taken without the blanks around it, and a text that can be no part
    // of a number is refused aloud and taken back.
    void filterTyped(const QString& field, QLineEdit* edit, const QString& text);
    // The filter edit of `field` shows the text that filters the column.
    void showFilterOf(const QString& field, QLineEdit* edit);
    bool numericColumn(const GridColumn& column) const;
    void restoreCurrentRow();
    // The followed dataset's row being edited (see GridModel::heldRow).
    std::optional<int> editedSourceRow();
    // Whether the filter row or the find text changed since the last rebuild
    // shown; records them as shown.
    bool filtersChangedSinceShown();
    // The followed dataset is on a record no row shows.
    bool recordNotShown();
    void currentRowMoved();
    void recordMoved(int sourceRow);
    // The highlight is the current row, or nothing when there is none.
    void keepSelectionOnCurrentRow();
    // The group panel's and the find panel's texts, and the yes/no cells, as
    // the kit's text table has them now.
    void applyPlatformTexts();

    GridModel* model_;
    QTableView* view_ = nullptr;
    GridHeader* header_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    QLabel* groupBox_ = nullptr;
    QWidget* findPanel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QTimer findTimer_;
    bool filterRowOn_ = false;
    bool columnCustomization_ = true;
    bool focusInView_ = false;  // the list or its cell editor had the focus when a rebuild began
    QList<std::pair<QString, QLineEdit*>> filterEdits_;
    QWidget* footer_ = nullptr;
    QTableView* frozenView_ = nullptr;
    int frozen_ = 0;
    bool applyingWidths_ = false;
    int pressedSection_ = -1;
    int keptSourceRow_ = -1;
    int keptScroll_ = -1;
    // The top level's filter row and the find text at the last rebuild shown.
    QHash<QString, QString> shownFilters_;
    QString shownFind_;
    // The dataset model of the top level, while it is one; between the reset
    // of the grid's rows and the end of the rebuild nobody moves the record.
    TDataSetTableModel* followed_ = nullptr;
    QMetaObject::Connection followedRow_;
    QMetaObject::Connection followedGone_;
    bool rebuilding_ = false;
    bool keepingSelection_ = false;
    bool focusing_ = false;  // the view takes the focus: its current row moves no record
    bool droppedOnGroupBox_ = false;
    int platformTextListener_ = -1;
    bool autoHeight_ = false;
    // The widest run of a detail level shown (its indent and its columns), in
    // pixels from the first column: the view scrolls that far even when the
    // top level's columns end sooner.
    int detailExtent_ = 0;
    friend class GridDelegate;
    friend class GridTableView;
    friend class GridHeader;
    friend class GridFooterBar;
    friend class GridFilterBar;
};

}  // namespace ui
