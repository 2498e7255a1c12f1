#pragma once
// The grid widget: a QTableView over a GridModel (virtual: rows are painted, never
// built as widgets), with a banded header showing sort marks and sort indexes, a
// group-by box, a filter row, a find panel, a footer with summaries, frozen
// columns, zebra rows, style slots and custom cell drawing.
#include "platform/ui/GridModel.h"
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class GridWidget;

// Column header: band captions above column captions in a banded view, sort marks.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(GridWidget* grid, QWidget* parent);
    QSize sizeHint() const override;
    int BandHeight() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    GridWidget* grid_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(GridWidget* grid, QTableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    static constexpr int ExpandWidth = 16;  // room of the expand sign
    static constexpr int DetailIndent = 20; // per master-detail depth

private:
    void PaintWholeRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
    GridWidget* grid_;
    QTableView* view_;
};

// Arguments of the custom cell drawing hook.
struct GridCustomDraw {
    QPainter* Painter = nullptr;
    QRect Rect;
    int DisplayRow = -1;
    int SourceRow = -1;
    const GridColumn* Column = nullptr;
    QString Text;
    bool Selected = false;
};

class GridWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    GridModel* Model() const { return model_; }
    QTableView* View() const { return view_; }
    GridHeader* Header() const { return header_; }
    GridLevel* SetRoot(std::unique_ptr<GridLevel> level);
    GridLevel* Root() const { return model_->Root(); }

    void BeginUpdate() { model_->BeginUpdate(); }
    void EndUpdate() { model_->EndUpdate(); }

    void SetGroupByBoxVisible(bool on);
    void SetFilterRowVisible(bool on);
    void SetFindPanelVisible(bool on);
    void SetFooterVisible(bool on);
    void SetRowIndicatorVisible(bool on);
    bool FilterRowVisible() const;
    bool FindPanelVisible() const;
    // Text typed in the find panel applies after this delay (ms) without typing.
    void SetFindDelay(int ms) { findTimer_.setInterval(ms); }
    QLineEdit* FindEdit() const { return findEdit_; }
    QLineEdit* FilterEdit(const QString& field) const;
    void ApplyPendingFind();  // applies the find text now

    void SetZebra(bool on);
    bool Zebra() const { return model_->Zebra; }
    GridStyles& Styles() { return model_->Styles; }
    void ApplyStyles();

    // Columns that stay in place while the others scroll (count of leading visible columns).
    void SetFrozenColumns(int count);
    int FrozenColumns() const { return frozen_; }
    // Rows grow to show all the text of their cells.
    void SetCellAutoHeight(bool on);
    bool CellAutoHeight() const { return autoHeight_; }

    // The top-level record of the current row (-1 on group rows and detail rows).
    int CurrentSourceRow() const;
    void SetCurrentSourceRow(int sourceRow);

    QByteArray SaveLayout() const;
    bool RestoreLayout(const QByteArray& bytes);

    // Draws a cell instead of the default painting when it returns true.
    std::function<bool(const GridCustomDraw&)> CustomDrawCell;

    void ToggleRow(int displayRow);
    // A header dropped on the group-by box: groups by that column (visible index).
    void GroupByColumn(int section);
    QString GroupByBoxText() const;

signals:
    void LayoutChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuilt();
    void ApplyColumnWidths();
    void PlaceBars();
    void UpdateGroupBox();
    void HeaderClicked(int section);
    void HeaderMoved(int logical, int oldVisual, int newVisual);
    void HeaderResized(int logical, int oldSize, int newSize);
    void HeaderMenu(const QPoint& pos);
    void SyncFrozen();

    GridModel* model_;
    QTableView* view_ = nullptr;
    GridHeader* header_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    QLabel* groupBox_ = nullptr;
    QWidget* findPanel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QTimer findTimer_;
    bool filterRowOn_ = false;
    QList<std::pair<QString, QLineEdit*>> filterEdits_;
    QWidget* footer_ = nullptr;
    QTableView* frozenView_ = nullptr;
    int frozen_ = 0;
    bool applyingWidths_ = false;
    int pressedSection_ = -1;
    int keptSourceRow_ = -1;
    int keptScroll_ = -1;
    bool droppedOnGroupBox_ = false;
    bool autoHeight_ = false;
    friend class GridDelegate;
    friend class GridHeader;
    friend class GridFooterBar;
    friend class GridFilterBar;
};
