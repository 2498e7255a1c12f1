#include "platform/ui/Grid.h"
#include "platform/data/DateTime.h"
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridFit.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridScrollBars.h"
#include "platform/ui/GridValues.h"
#include "platform/ui/PlatformTexts.h"
#include <QApplication>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>
#include <utility>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

// The grid's table view. Rows of a detail level lie on the level's own column
// widths and may reach past the top level's last column: the view scrolls as
// far as the widest detail shown and paints those rows on past the last column.
class GridTableView : public QTableView {
public:
    GridTableView(GridWidget* grid, QWidget* parent) : QTableView(parent), grid_(grid) {}

protected:
    void updateGeometries() override
    {
        // The view's own layout clamps the position to the top level's
        // columns: a position past them, on a wide detail, is kept.
        QScrollBar* h = horizontalScrollBar();
        const int kept = h->value();
        QTableView::updateGeometries();
        const int needed = grid_->detailExtent_ - viewport()->width();
        if (needed > h->maximum()) {
            h->setRange(0, needed);
            h->setValue(qMin(kept, needed));
        }
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // A view with no current row makes its first row current when it
        // takes the focus; while the record is one no row shows, the focus
        // alone neither moves it nor highlights another.
        if (currentIndex().isValid() || !grid_->recordNotShown()) {
            QTableView::focusInEvent(event);
            return;
        }
        grid_->focusing_ = true;
        QTableView::focusInEvent(event);
        grid_->focusing_ = false;
        if (currentIndex().isValid())
            selectionModel()->clearCurrentIndex();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        const int right = horizontalHeader()->length() - horizontalHeader()->offset();
        const int first = rowAt(0);
        if (right >= viewport()->width() || first < 0 || grid_->detailExtent_ <= horizontalHeader()->length())
            return;
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = model()->rowCount() - 1;
        QPainter p(viewport());
        const GridModel& m = *grid_->model();
        for (int row = first; row <= last; ++row) {
            const GridDisplayRow& r = m.displayRowAt(row);
            if (r.kind != GridRowKind::GroupHeader && r.depth == 0)
                continue;
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = QRect(right, rowViewportPosition(row), viewport()->width() - right, rowHeight(row));
            if (selectionModel() && selectionModel()->isRowSelected(row, QModelIndex()))
                option.state |= QStyle::State_Selected;
            grid_->delegate_->paintWholeRow(&p, option, row);
        }
    }

    // A value the source refused (a text that does not convert) keeps its
    // editor open with what was typed: the user reads why and corrects it,
    // and nothing else of the grid changes. Esc still gives up the edit.
    // While the refusal is shown the editor loses the focus to the message,
    // and the delegate would commit and close it again: a second message for
    // the same value. Those are left alone; the editor keeps what was typed.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor && editor == refusing_)
            return;
        const QString refusal = grid_->delegate_->takeRefusal(editor);
        if (refusal.isEmpty() || hint == QAbstractItemDelegate::RevertModelCache) {
            QTableView::closeEditor(editor, hint);
            return;
        }
        refusing_ = editor;
        {
            const auto shown = qScopeGuard([this] { refusing_ = nullptr; });
            messageDialog(refusal, mtError, {mbOK});
        }
        editor->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
    }

    void commitData(QWidget* editor) override
    {
        if (editor && editor == refusing_)
            return;
        QTableView::commitData(editor);
    }

private:
    GridWidget* grid_;
    QPointer<QWidget> refusing_;  // the editor whose refusal is on the screen
};

namespace {

constexpr int FilterRowHeight = 22;

// Text that reads on a background of `colour`: black on light, white on dark.
QColor readableOn(const QColor& colour)
{
    constexpr float kMiddleLightness = 0.5f;
    return colour.lightnessF() < kMiddleLightness ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

// ---- footer bar ----------------------------------------------------------------------

class GridFooterBar : public QWidget {
public:
    explicit GridFooterBar(GridWidget* grid) : QWidget(grid), grid_(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const GridStyles& st = grid_->styles();
        p.fillRect(rect(), st.footer.isValid() ? st.footer : palette().color(QPalette::Button));
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        GridModel* m = grid_->model();
        QHeaderView* h = grid_->view()->horizontalHeader();
        const int x0 = grid_->view()->viewport()->mapTo(grid_, QPoint(0, 0)).x() - x();
        for (int c = 0; c < m->visibleColumnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            if (!m->root())
            return;
        const QString text = m->footerText(m->visibleColumn(c).fieldName);
            if (text.isEmpty())
                continue;
            QRect r(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(1, 2, -2, -3));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(r.adjusted(4, 0, -4, 0), int(m->visibleColumn(c).alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, text);
        }
    }

private:
    GridWidget* grid_;
};

// ---- header ----------------------------------------------------------------------------

GridHeader::GridHeader(GridWidget* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int GridHeader::bandHeight() const
{
    const GridLevel* root = grid_->root();
    return root && root->banded && !root->bands.isEmpty() ? fontMetrics().height() + 8 : 0;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    const int caption = fontMetrics().height() + 8;
    s.setHeight(bandHeight() + caption + (grid_->filterRowVisible() ? FilterRowHeight : 0));
    return s;
}

void GridHeader::paintColouredSection(QPainter* painter, const QStyleOptionHeader& opt, const QColor& colour) const
{
    // A chosen header colour is the grid's own: painted here, not through the
    // style, whose skin (a style sheet) would paint its own face over it.
    painter->fillRect(opt.rect, colour);
    painter->setPen(colour.darker(140));
    painter->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    constexpr int margin = 4;
    QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    if (opt.sortIndicator != QStyleOptionHeader::None) {
        QStyleOptionHeader arrow = opt;
        arrow.rect = QRect(textRect.right() - GridDelegate::kSortMarkWidth + 1, opt.rect.top(),
                           GridDelegate::kSortMarkWidth, opt.rect.height());
        arrow.palette.setColor(QPalette::ButtonText, readableOn(colour));
        arrow.palette.setColor(QPalette::WindowText, readableOn(colour));
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
        textRect.setRight(arrow.rect.left() - 2);
    }
    painter->setPen(readableOn(colour));
    painter->drawText(textRect, int(opt.textAlignment), fontMetrics().elidedText(opt.text, Qt::ElideRight, textRect.width()));
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    GridModel* m = grid_->model();
    if (logicalIndex < 0 || logicalIndex >= m->visibleColumnCount())
        return;
    const GridColumn& col = m->visibleColumn(logicalIndex);
    const int bandH = bandHeight();
    const int captionH = fontMetrics().height() + 8;
    const GridStyles& st = m->styles;
    auto paintCell = [&](const QRect& r, const QString& text, Qt::Alignment align,
                         QStyleOptionHeader::SortIndicator indicator = QStyleOptionHeader::None) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logicalIndex;
        opt.text = text;
        opt.textAlignment = align;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = indicator;
        // The style may leave a clip of its own behind: keep it to this call.
        painter->save();
        if (st.header.isValid())
            paintColouredSection(painter, opt, st.header);
        else
            style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    };
    if (bandH > 0) {
        // The band's caption is drawn over the whole span of its columns, clipped to this section.
        const GridLevel* root = grid_->root();
        int first = logicalIndex, last = logicalIndex;
        while (first > 0 && m->visibleColumn(first - 1).band == col.band)
            --first;
        while (last + 1 < m->visibleColumnCount() && m->visibleColumn(last + 1).band == col.band)
            ++last;
        const int left = sectionViewportPosition(first);
        const int right = sectionViewportPosition(last) + sectionSize(last);
        const QString caption =
            col.band >= 0 && col.band < root->bands.size() && root->bands[col.band].visible ? root->bands[col.band].caption
                                                                                         : QString();
        painter->save();
        painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), bandH));
        paintCell(QRect(left, rect.top(), right - left, bandH), caption, Qt::AlignCenter);
        painter->restore();
    }
    QRect cap(rect.left(), rect.top() + bandH, rect.width(), captionH);
    // Sort direction by the style's own indicator; the sort index after the
    // caption when several columns sort.
    const GridLevel* root = grid_->root();
    const int sortIndex = m->sortIndex(root, col.fieldName);
    QString text = col.caption;
    QStyleOptionHeader::SortIndicator indicator = QStyleOptionHeader::None;
    if (sortIndex >= 0) {
        indicator = root->sort[sortIndex].second == Qt::DescendingOrder ? QStyleOptionHeader::SortDown
                                                                        : QStyleOptionHeader::SortUp;
        if (root->sort.size() > 1)
            text += QStringLiteral(" (%1)").arg(sortIndex + 1);
    }
    paintCell(cap, text, col.headerAlignment, indicator);
    if (grid_->filterRowVisible()) {
        painter->fillRect(QRect(rect.left(), rect.top() + bandH + captionH, rect.width(), FilterRowHeight),
                          palette().color(QPalette::Base));
    }
}

// ---- widget ----------------------------------------------------------------------------

GridWidget::GridWidget(QWidget* parent) : QWidget(parent), model_(new GridModel(this))
{
    model_->heldRow = [this] { return editedSourceRow(); };
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    groupBox_ = new QLabel(this);
    groupBox_->setObjectName(QStringLiteral("GroupByBox"));
    groupBox_->setMargin(6);
    groupBox_->setAutoFillBackground(true);
    groupBox_->setVisible(false);
    lay->addWidget(groupBox_);

    findPanel_ = new QWidget(this);
    auto* fl = new QHBoxLayout(findPanel_);
    fl->setContentsMargins(4, 3, 4, 3);
    fl->addWidget(new QLabel(QStringLiteral("Localizar:"), findPanel_));
    findEdit_ = new QLineEdit(findPanel_);
    findEdit_->setObjectName(QStringLiteral("findEdit"));
    findEdit_->setClearButtonEnabled(true);
    // A pasted line break is searched as the blank the edit shows.
    keepOneLine(findEdit_);
    fl->addWidget(findEdit_, 1);
    findPanel_->setVisible(false);
    lay->addWidget(findPanel_);
    findTimer_.setSingleShot(true);
    findTimer_.setInterval(300);
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { findTimer_.start(); });
    connect(&findTimer_, &QTimer::timeout, this, &GridWidget::applyPendingFind);

    view_ = new GridTableView(this, this);
    header_ = new GridHeader(this, view_);
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    delegate_ = new GridDelegate(this, view_);
    view_->setItemDelegate(delegate_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->setShowGrid(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    showGridThumb(view_->verticalScrollBar());
    showGridThumb(view_->horizontalScrollBar());
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    view_->verticalHeader()->setFixedWidth(14);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        model_->setIndicatorRow(current.isValid() ? current.row() : -1);
        currentRowMoved();
    });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { keepSelectionOnCurrentRow(); });
    view_->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->viewport()->installEventFilter(this);
    header_->viewport()->installEventFilter(this);
    lay->addWidget(view_, 1);

    footer_ = new GridFooterBar(this);
    lay->addWidget(footer_);

    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header_, &QHeaderView::sectionClicked, this, &GridWidget::headerClicked);
    connect(header_, &QHeaderView::sectionMoved, this, &GridWidget::headerMoved);
    connect(header_, &QHeaderView::sectionResized, this, &GridWidget::headerResized);
    connect(header_, &QWidget::customContextMenuRequested, this, &GridWidget::headerMenu);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeBars(); });
    connect(model_, &GridModel::rebuilt, this, &GridWidget::onRebuilt);
    // A rebuild (an edit, a new sort, a filter) keeps the current record and the scroll position.
    // The column of the current cell, kept through a rebuild with the focus.
    auto coluna = std::make_shared<int>(-1);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, coluna] {
        *coluna = view_->currentIndex().column();
        rebuilding_ = true;
        keptSourceRow_ = currentSourceRow();
        keptScroll_ = view_->verticalScrollBar()->value();
        QWidget* foco = QApplication::focusWidget();
        focusInView_ = foco && (foco == view_ || view_->isAncestorOf(foco));
    });
    // A rebuild drops the cell editor that had the focus (an edit written by
    // Return or Tab); the keyboard stays in the list, never passed on to
    // whatever control of the window comes next. (After the rebuild: the
    // view lets its editors go in its own answer to the reset.)
    connect(model_, &GridModel::rebuilt, this, [this, coluna] {
        // The row is the record's again (restoreCurrentRow); the column the
        // one the user stood in, so a key typed edits that cell.
        const QModelIndex atual = view_->currentIndex();
        if (atual.isValid() && *coluna > 0 && *coluna < model_->columnCount() && atual.column() != *coluna)
            view_->setCurrentIndex(model_->index(atual.row(), *coluna));
        *coluna = -1;
        if (!std::exchange(focusInView_, false))
            return;
        // Lost: to no control, to the editor let go (hidden, not yet freed),
        // or to another control of this window.
        QWidget* foco = QApplication::focusWidget();
        if (!foco || !foco->isVisible() ||
            (foco->window() == window() && foco != view_ && !view_->isAncestorOf(foco)))
            view_->setFocus(Qt::OtherFocusReason);
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (model_->displayRowAt(i.row()).kind == GridRowKind::GroupHeader || model_->displayRowAt(i.row()).depth > 0)
            toggleRow(i.row());
    });
    // The kit's texts, read from the table and again when it changes.
    applyPlatformTexts();
    platformTextListener_ = addPlatformTextListener([this] { applyPlatformTexts(); });
}

GridWidget::~GridWidget()
{
    removePlatformTextListener(platformTextListener_);
    model_->heldRow = nullptr;
}

void GridWidget::applyPlatformTexts()
{
    findEdit_->setPlaceholderText(platformText("Grid.FindPanelInfo"));
    updateGroupBox();
    view_->viewport()->update();
}

GridLevel* GridWidget::setRoot(std::unique_ptr<GridLevel> level)
{
    return model_->setRoot(std::move(level));
}

void GridWidget::measureDetails()
{
    detailExtent_ = 0;
    QHash<const GridLevel*, int> widths;
    for (int row = 0; row < model_->displayRowCount(); ++row) {
        const GridDisplayRow& r = model_->displayRowAt(row);
        if (r.depth == 0 || !r.level)
            continue;
        auto it = widths.constFind(r.level);
        if (it == widths.cend()) {
            int w = 0;
            for (int c : r.level->visibleColumns())
                w += r.level->columns[c].width;
            it = widths.insert(r.level, w);
        }
        detailExtent_ = qMax(detailExtent_, r.depth * GridDelegate::kDetailIndent + it.value());
    }
}

void GridWidget::onRebuilt()
{
    gridFitColumnsToValues(*this, !footer_->isHidden());
    applyColumnWidths();
    measureDetails();
    // The scroll range follows the detail rows now shown.
    QMetaObject::invokeMethod(view_, "updateGeometries");
    restoreCurrentRow();
    if (keptScroll_ >= 0) {
        view_->verticalScrollBar()->setValue(keptScroll_);
        keptScroll_ = -1;
    }
    updateGroupBox();
    // Filter row editors follow the visible columns, keeping their text.
    if (filterRowVisible()) {
        QList<std::pair<QString, QLineEdit*>> kept;
        for (int c = 0; c < model_->visibleColumnCount(); ++c) {
            const QString field = model_->visibleColumn(c).fieldName;
            QLineEdit* e = nullptr;
            for (auto& [f, ed] : filterEdits_)
                if (f == field && ed) {
                    e = ed;
                    ed = nullptr;
                }
            if (!e) {
                e = new QLineEdit(header_->viewport());
                e->setObjectName(QStringLiteral("Filtro_") + field);
                e->setFrame(false);
                keepOneLine(e);
                connect(e, &QLineEdit::textChanged, this,
                        [this, field, e](const QString& t) { filterTyped(field, e, t); });
                e->show();
            }
            showFilterOf(field, e);
            kept.append({field, e});
        }
        for (auto& [f, ed] : filterEdits_)
            delete ed;
        filterEdits_ = kept;
    }
    if (autoHeight_ && model_->displayRowCount() <= 5000)
        view_->resizeRowsToContents();
    header_->updateGeometry();
    syncFrozen();
    placeBars();
    footer_->update();
}

bool GridWidget::numericColumn(const GridColumn& column) const
{
    if (column.kind == GridValueKind::Integer || column.kind == GridValueKind::Float)
        return true;
    if (column.kind != GridValueKind::Auto || column.editor == GridEditor::Lookup || !column.lookupItems.isEmpty() ||
        !root() || !root()->source)
        return false;
    // The field's own type where the source tells it, so the column reads
    // its filter the same way whether or not any row is listed.
    const int sourceColumn = root()->sourceColumn(column.fieldName);
    if (sourceColumn >= 0) {
        const QVariant numeric = root()->source->headerData(sourceColumn, Qt::Horizontal, kGridNumericFieldRole);
        if (numeric.isValid())
            return numeric.toBool();
    }
    // Else a column of the source's numbers, as its rows give them.
    for (int r = 0; r < root()->source->rowCount(); ++r) {
        const QVariant v = root()->sortValue(r, column);
        if (!v.isNull())
            return isNumberValue(v);
    }
    return false;
}

void GridWidget::showFilterOf(const QString& field, QLineEdit* edit)
{
    // What the edit last gave the filter ("filtroAplicado") against what
    // filters the column now: a filter set otherwise (a restored layout, the
    // code) is shown as its text, so every filter the list applies can be
    // seen and cleared where it stands.
    const QString applied = root() ? root()->columnFilters.value(field) : QString();
    if (edit->property("filtroAplicado").isValid() && edit->property("filtroAplicado").toString() == applied)
        return;
    const QSignalBlocker quiet(edit);
    edit->setText(applied);
    edit->setProperty("filtroAceito", applied);
    edit->setProperty("filtroAplicado", applied);
}

void GridWidget::filterTyped(const QString& field, QLineEdit* edit, const QString& text)
{
    const int c = root() ? root()->columnIndex(field) : -1;
    const auto apply = [&](const QString& filter) {
        edit->setProperty("filtroAceito", text);
        edit->setProperty("filtroAplicado", filter);
        model_->setColumnFilter(root(), field, filter);
    };
    if (c < 0 || !numericColumn(root()->columns[c])) {
        apply(text);
        return;
    }
    const QString numero = text.trimmed();
    const auto parteDeNumero = [](QChar ch) { return ch.isDigit() && ch.unicode() < 128; };
    const auto foraDoNumero = [&](QChar ch) { return !parteDeNumero(ch) && ch != u',' && ch != u'.' && ch != u'-'; };
    // A letter is named before a blank inside the number.
    auto recusado = std::find_if(numero.cbegin(), numero.cend(), [&](QChar ch) { return foraDoNumero(ch) && !ch.isSpace(); });
    if (recusado == numero.cend())
        recusado = std::find_if(numero.cbegin(), numero.cend(), foraDoNumero);
    if (recusado == numero.cend()) {
        apply(numero);
        return;
    }
    // Taken back before it is said, so the list never shows the rows of a
    // text the column cannot hold.
    const QChar caractere = *recusado;
    {
        const QSignalBlocker quieto(edit);
        edit->setText(edit->property("filtroAceito").toString());
    }
    const QString nome = caractere.isSpace() ? QStringLiteral("O espaço no meio do número não é aceito")
                                             : QStringLiteral("O caractere \"%1\" não é aceito").arg(caractere);
    messageDialog(QStringLiteral("Valor não aceito: %1. %2: a coluna \"%3\" aceita só números.")
                      .arg(numero, nome, root()->columns[c].caption),
                  mtWarning, {mbOK});
}

void GridWidget::applyColumnWidths()
{
    applyingWidths_ = true;
    for (int c = 0; c < model_->visibleColumnCount(); ++c)
        header_->resizeSection(c, model_->visibleColumn(c).width);
    applyingWidths_ = false;
}

void GridWidget::placeBars()
{
    for (int c = 0; c < filterEdits_.size(); ++c) {
        QLineEdit* e = filterEdits_[c].second;
        if (!e)
            continue;
        // Editors of frozen columns stand on the frozen view's header.
        QHeaderView* h = frozenView_ && c < frozen_ ? frozenView_->horizontalHeader() : header_;
        if (e->parentWidget() != h->viewport()) {
            e->setParent(h->viewport());
            e->show();
        }
        const int top = header_->bandHeight() + header_->fontMetrics().height() + 8;
        e->setGeometry(h->sectionViewportPosition(c) + 1, top + 1, h->sectionSize(c) - 2, FilterRowHeight - 2);
    }
    footer_->update();
}

void GridWidget::updateGroupBox()
{
    const GridLevel* root = this->root();
    if (!root || root->groupBy.isEmpty()) {
        groupBox_->setText(platformText("Grid.GroupByBox"));
        return;
    }
    QStringList captions;
    for (const QString& g : root->groupBy) {
        const int c = root->columnIndex(g);
        captions << (c >= 0 ? root->columns[c].caption : g);
    }
    groupBox_->setText(QStringLiteral("Agrupado por: ") + captions.join(QStringLiteral(" \u2192 ")));
}

void GridWidget::headerClicked(int section)
{
    if (!root() || section < 0 || section >= model_->visibleColumnCount())
        return;
    const bool add = QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    model_->clickSort(root(), model_->visibleColumn(section).fieldName, add);
    emit layoutChanged();
}

void GridWidget::headerMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    // The model holds the order: undo the header's own move and move the column.
    const QSignalBlocker block(header_);
    header_->moveSection(newVisual, oldVisual);
    if (droppedOnGroupBox_)
        return;  // the drag ended on the group-by box: grouping, not a move
    const QList<int> vis = root()->visibleColumns();
    if (oldVisual < vis.size() && newVisual < vis.size())
        model_->moveLevelColumn(root(), vis[oldVisual], vis[newVisual]);
    emit layoutChanged();
}

void GridWidget::headerResized(int logical, int, int newSize)
{
    if (!applyingWidths_ && logical < model_->visibleColumnCount()) {
        model_->setColumnWidth(root(), model_->visibleColumn(logical).fieldName, newSize);
        emit layoutChanged();
    }
    placeBars();
    syncFrozen();
}

void GridWidget::headerMenu(const QPoint& pos)
{
    const int section = header_->logicalIndexAt(pos);
    if (!root() || section < 0 || !columnCustomization_)
        return;
    const QString field = model_->visibleColumn(section).fieldName;
    QMenu menu(this);
    const bool grouped = root()->groupBy.contains(field, Qt::CaseInsensitive);
    menu.addAction(grouped ? QStringLiteral("Desagrupar por esta coluna") : QStringLiteral("Agrupar por esta coluna"),
                   this, [this, field, grouped] {
                       if (grouped)
                           model_->ungroup(root(), field);
                       else
                           model_->groupBy(root(), field);
                       emit layoutChanged();
                   });
    menu.addAction(QStringLiteral("Remover ordenação"), this, [this] { model_->clearSort(root()); });
    // The last column shown stays: a grid without columns shows nothing, and
    // its menu, on the header, could not bring one back.
    QAction* ocultar = menu.addAction(QStringLiteral("Ocultar coluna"), this, [this, field] {
        model_->setColumnVisible(root(), field, false);
        emit layoutChanged();
    });
    ocultar->setEnabled(root()->visibleColumns().size() > 1);
    QMenu* mostrar = menu.addMenu(QStringLiteral("Mostrar coluna"));
    for (const GridColumn& c : root()->columns)
        if (!c.visible)
            mostrar->addAction(c.caption.trimmed().isEmpty() ? c.fieldName : c.caption.trimmed(), this,
                               [this, oculto = c.fieldName] {
                                   model_->setColumnVisible(root(), oculto, true);
                                   emit layoutChanged();
                               });
    mostrar->setEnabled(!mostrar->isEmpty());
    menu.exec(header_->mapToGlobal(pos));
}

void GridWidget::toggleRow(int displayRow)
{
    const int v = view_->verticalScrollBar()->value();
    model_->toggleExpanded(displayRow);
    view_->verticalScrollBar()->setValue(v);
    if (displayRow < model_->displayRowCount())
        view_->setCurrentIndex(model_->index(displayRow, 0));
}

bool GridWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_->viewport()) {
        // A column header dragged down onto the group-by box groups by that column.
        if (event->type() == QEvent::MouseButtonPress) {
            pressedSection_ = header_->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const QPoint inBox = groupBox_->mapFromGlobal(me->globalPosition().toPoint());
            if (pressedSection_ >= 0 && groupBox_->isVisible() && groupBox_->rect().contains(inBox)) {
                droppedOnGroupBox_ = true;
                const int section = pressedSection_;
                QTimer::singleShot(0, this, [this, section] {
                    droppedOnGroupBox_ = false;
                    groupByColumn(section);
                });
            }
            pressedSection_ = -1;
        }
    }
    if (event->type() == QEvent::Resize && watched == view_->viewport()) {
        syncFrozen();
        placeBars();
    }
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == view_->viewport() || (frozenView_ && watched == frozenView_->viewport()))) {
        auto* me = static_cast<QMouseEvent*>(event);
        QTableView* v = watched == view_->viewport() ? view_ : frozenView_;
        const QModelIndex i = v->indexAt(me->position().toPoint());
        // A detail level's caption row is its header: a click there sorts
        // that level, as a click on the header sorts the top level.
        if (i.isValid() && me->button() == Qt::LeftButton) {
            const GridDisplayRow& r = model_->displayRowAt(i.row());
            if (r.kind == GridRowKind::ColumnHeader && r.depth > 0) {
                const int x = me->position().toPoint().x() - v->columnViewportPosition(0) -
                              r.depth * GridDelegate::kDetailIndent;
                const QString field = r.level->visibleFieldAt(x);
                if (!field.isEmpty()) {
                    const bool add = me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
                    model_->clickSort(r.level, field, add);
                    emit layoutChanged();
                }
                return true;
            }
        }
        if (i.isValid() && model_->canExpand(i.row())) {
            const GridDisplayRow& r = model_->displayRowAt(i.row());
            const int x = me->position().toPoint().x() - v->columnViewportPosition(0);
            const int signLeft = r.kind == GridRowKind::GroupHeader
                                     ? r.depth * GridDelegate::kDetailIndent + r.groupLevel * GridDelegate::kExpandWidth
                                     : (r.depth == 0 ? 0 : r.depth * GridDelegate::kDetailIndent - GridDelegate::kExpandWidth);
            if (x >= signLeft && x < signLeft + GridDelegate::kExpandWidth) {
                toggleRow(i.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GridWidget::groupByColumn(int section)
{
    if (!root() || section < 0 || section >= model_->visibleColumnCount())
        return;
    model_->groupBy(root(), model_->visibleColumn(section).fieldName);
    emit layoutChanged();
}

QString GridWidget::groupByBoxText() const
{
    return groupBox_->text();
}

void GridWidget::setGroupByBoxVisible(bool on)
{
    groupBox_->setVisible(on);
}

void GridWidget::setFilterRowVisible(bool on)
{
    filterRowOn_ = on;
    if (!on) {
        for (auto& [f, e] : filterEdits_)
            delete e;
        filterEdits_.clear();
    }
    onRebuilt();
    view_->updateGeometry();
    // The header's height changed: the view lays its header and viewport out again.
    emit header_->geometriesChanged();
    placeBars();
}

bool GridWidget::filterRowVisible() const
{
    return filterRowOn_;
}

void GridWidget::setFindPanelVisible(bool on)
{
    findPanel_->setVisible(on);
}

bool GridWidget::findPanelVisible() const
{
    return !findPanel_->isHidden();
}

QLineEdit* GridWidget::filterEdit(const QString& field) const
{
    for (const auto& [f, e] : filterEdits_)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

void GridWidget::applyPendingFind()
{
    findTimer_.stop();
    model_->setFindText(findEdit_->text());
}

void GridWidget::setFooterVisible(bool on)
{
    footer_->setVisible(on);
}

void GridWidget::setRowIndicatorVisible(bool on)
{
    view_->verticalHeader()->setVisible(on);
}

void GridWidget::setZebra(bool on)
{
    model_->zebra = on;
    if (on && !model_->styles.contentOdd.isValid())
        model_->styles.contentOdd = gridZebraColor();
    view_->viewport()->update();
}

void GridWidget::applyStyles()
{
    view_->viewport()->update();
    header_->viewport()->update();
    footer_->update();
}

void GridWidget::setCellAutoHeight(bool on)
{
    autoHeight_ = on;
    view_->setWordWrap(on);
    if (on && model_->displayRowCount() <= 5000)
        view_->resizeRowsToContents();
    else if (!on)
        view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void GridWidget::setFrozenColumns(int count)
{
    frozen_ = qMax(0, count);
    if (frozen_ > 0 && !frozenView_) {
        frozenView_ = new QTableView(view_);
        frozenView_->setModel(model_);
        frozenView_->setSelectionModel(view_->selectionModel());
        frozenView_->setItemDelegate(new GridDelegate(this, frozenView_));
        frozenView_->setFocusPolicy(Qt::NoFocus);
        frozenView_->verticalHeader()->hide();
        frozenView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozenView_->setSelectionBehavior(QAbstractItemView::SelectRows);
        frozenView_->setFrameShape(QFrame::NoFrame);
        frozenView_->setShowGrid(false);
        frozenView_->setHorizontalHeader(new GridHeader(this, frozenView_));
        frozenView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozenView_->horizontalHeader()->setSectionsMovable(false);
        frozenView_->setVerticalScrollMode(view_->verticalScrollMode());
        view_->viewport()->stackUnder(frozenView_);
        frozenView_->viewport()->installEventFilter(this);
        connect(frozenView_->verticalScrollBar(), &QAbstractSlider::valueChanged, view_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(view_->verticalScrollBar(), &QAbstractSlider::valueChanged, frozenView_->verticalScrollBar(),
                &QAbstractSlider::setValue);
    }
    syncFrozen();
}

void GridWidget::syncFrozen()
{
    if (!frozenView_)
        return;
    frozenView_->setVisible(frozen_ > 0);
    if (frozen_ == 0)
        return;
    int width = 0;
    frozenView_->verticalHeader()->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < model_->visibleColumnCount(); ++c) {
        const bool show = c < frozen_;
        frozenView_->setColumnHidden(c, !show);
        if (show) {
            frozenView_->setColumnWidth(c, view_->columnWidth(c));
            width += view_->columnWidth(c);
        }
    }
    frozenView_->horizontalHeader()->setFixedHeight(header_->height());
    frozenView_->setGeometry(view_->verticalHeader()->width() + view_->frameWidth(), view_->frameWidth(), width,
                             view_->viewport()->height() + header_->height());
    frozenView_->show();
    frozenView_->raise();
    placeBars();
    frozenView_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

int GridWidget::currentSourceRow() const
{
    return model_->sourceRowOfDisplay(view_->currentIndex().row());
}

void GridWidget::setCurrentSourceRow(int sourceRow)
{
    const int r = model_->displayRowOfSource(sourceRow);
    if (r >= 0)
        view_->setCurrentIndex(model_->index(r, 0));
}

QByteArray GridWidget::saveLayout() const
{
    return gridSaveLayout(*model_);
}

bool GridWidget::restoreLayout(const QByteArray& bytes)
{
    return gridRestoreLayout(*model_, bytes);
}

}  // namespace ui
