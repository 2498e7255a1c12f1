// Painting and editing of the grid's cells: data cells through the styled
// delegate, group rows and the rows of detail levels across the columns.
#include "platform/ui/CharacterLimit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridFit.h"
#include "platform/ui/LaterMessage.h"
#include "platform/data/DateTime.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionHeader>
#include <QValidator>
#include "platform/ui/Dialogs.h"
#include <algorithm>
#include <utility>

namespace ui {

namespace {

void drawExpandSign(QPainter* p, const QRect& area, bool expanded, const QPalette& pal)
{
    const int s = 9;
    QRect box(area.left() + (area.width() - s) / 2, area.top() + (area.height() - s) / 2, s, s);
    p->save();
    p->setPen(pal.color(QPalette::Mid));
    p->setBrush(pal.color(QPalette::Base));
    p->drawRect(box);
    p->setPen(pal.color(QPalette::Text));
    const int cy = box.center().y(), cx = box.center().x();
    p->drawLine(box.left() + 2, cy, box.right() - 2, cy);
    if (!expanded)
        p->drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    p->restore();
}

// A group row: the expand sign at the group's depth and "<caption> : <value>" in bold.
void paintGroupRow(QPainter* p, const GridModel& m, int row, const QStyleOptionViewItem& option, int x0)
{
    const GridDisplayRow& r = m.displayRowAt(row);
    const QPalette& pal = option.palette;
    const QRect cell = option.rect;
    p->fillRect(cell, m.styles.group.isValid() ? m.styles.group : pal.color(QPalette::Button));
    const int gx = x0 + r.groupLevel * GridDelegate::kExpandWidth;
    drawExpandSign(p, QRect(gx, cell.top(), GridDelegate::kExpandWidth, cell.height()), m.isExpanded(row), pal);
    QFont f = option.font;
    f.setBold(true);
    p->setFont(f);
    p->setPen(pal.color(QPalette::Text));
    p->drawText(QRect(gx + GridDelegate::kExpandWidth + 2, cell.top(), 4000, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                m.groupRowText(row));
    p->setPen(pal.color(QPalette::Mid));
    p->drawLine(cell.bottomLeft(), cell.bottomRight());
}

// The background of a row painted across the columns: header and footer rows
// in their style slots, then selection, then zebra.
QColor wholeRowBackground(const GridModel& m, int row, const QStyleOptionViewItem& option)
{
    const GridDisplayRow& r = m.displayRowAt(row);
    const GridStyles& st = m.styles;
    const QPalette& pal = option.palette;
    if (r.kind == GridRowKind::ColumnHeader)
        return st.header.isValid() ? st.header : pal.color(QPalette::Button);
    if (r.kind == GridRowKind::Footer || r.kind == GridRowKind::GroupFooter)
        return st.footer.isValid() ? st.footer : pal.color(QPalette::Button);
    if (option.state & QStyle::State_Selected)
        return st.selection.isValid() ? st.selection : pal.color(QPalette::Highlight).lighter(170);
    if (m.zebra && st.contentOdd.isValid() && row % 2 == 1)
        return st.contentOdd;
    return pal.color(QPalette::Base);
}

}  // namespace

GridDelegate::GridDelegate(GridWidget* grid, QTableView* view) : QStyledItemDelegate(view), grid_(grid), view_(view) {}

QString gridShownText(const GridModel& m, const GridDisplayRow& r, const GridColumn& col, Qt::Alignment& align)
{
    const GridLevel* level = r.level;
    switch (r.kind) {
    case GridRowKind::ColumnHeader:
        align = col.headerAlignment;
        return col.caption;
    case GridRowKind::Data:
        if (col.editor == GridEditor::CheckBox)
            return gridCompareValues(level->value(r.sourceRow, col), col.checkedValue) == 0 ? QStringLiteral("\u2611")
                                                                                            : QStringLiteral("\u2610");
        return level->displayText(r.sourceRow, col);
    case GridRowKind::Footer: {
        const GridGroup& block = m.groupAt(r.group);
        QString text;
        for (int i = 0; i < level->footerSummaries.size(); ++i)
            if (level->footerSummaries[i].fieldName.compare(col.fieldName, Qt::CaseInsensitive) == 0)
                text = m.summaryText({level, nullptr, i}, level->footerSummaries[i],
                                     m.summaryValue(level, level->footerSummaries[i], block.rows));
        return text;
    }
    case GridRowKind::GroupFooter:
        return m.groupSummaryText(r.group, col.fieldName);
    default:
        return QString();
    }
}


void GridDelegate::paintWholeRow(QPainter* p, const QStyleOptionViewItem& option, int row) const
{
    const GridModel& m = *grid_->model();
    const GridDisplayRow& r = m.displayRowAt(row);
    const QPalette& pal = option.palette;
    const QRect cell = option.rect;
    p->save();
    p->setClipRect(cell);
    const int x0 = view_->columnViewportPosition(0) + r.depth * kDetailIndent;
    if (r.kind == GridRowKind::GroupHeader) {
        paintGroupRow(p, m, row, option, x0);
        p->restore();
        return;
    }

    // Rows of a detail level, laid out with the level's own columns.
    const GridLevel* level = r.level;
    const QList<int> cols = level->visibleColumns();
    const bool bold = r.kind == GridRowKind::ColumnHeader || r.kind == GridRowKind::Footer || r.kind == GridRowKind::GroupFooter;
    int levelWidth = 0;
    for (int c : cols)
        levelWidth += level->columns[c].width;
    p->fillRect(QRect(x0, cell.top(), levelWidth, cell.height()), wholeRowBackground(m, row, option));
    if (r.kind == GridRowKind::Data && !level->details().empty())
        drawExpandSign(p, QRect(x0 - kExpandWidth, cell.top(), kExpandWidth, cell.height()), m.isExpanded(row), pal);
    QFont f = option.font;
    f.setBold(bold);
    p->setFont(f);
    int x = x0;
    for (int c : cols) {
        const GridColumn& col = level->columns[c];
        QRect rc(x, cell.top(), col.width, cell.height());
        x += col.width;
        if (rc.right() < cell.left() || rc.left() > cell.right())
            continue;
        Qt::Alignment align = col.alignment;
        QString text = gridShownText(m, r, col, align);
        QRect textRect = rc.adjusted(3, 0, -3, 0);
        p->setPen(pal.color(QPalette::Midlight));
        p->drawRect(rc.adjusted(0, 0, -1, -1));
        if (r.kind == GridRowKind::ColumnHeader)
            paintSortMark(p, m, level, col, textRect, text);
        p->setPen(pal.color(QPalette::Text));
        p->drawText(textRect, int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
    p->restore();
}

void GridDelegate::paintSortMark(QPainter* p, const GridModel& m, const GridLevel* level, const GridColumn& col,
                                 QRect& textRect, QString& text) const
{
    // The style's own arrow at the caption's right, as the header draws it;
    // the sort index after the caption when several columns sort.
    const int sortIndex = m.sortIndex(level, col.fieldName);
    if (sortIndex < 0)
        return;
    QStyleOptionHeader arrow;
    arrow.initFrom(view_);
    arrow.rect = QRect(textRect.right() - kSortMarkWidth + 1, textRect.top(), kSortMarkWidth, textRect.height());
    arrow.sortIndicator = level->sort[sortIndex].second == Qt::DescendingOrder ? QStyleOptionHeader::SortDown
                                                                               : QStyleOptionHeader::SortUp;
    p->save();
    view_->style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, p, view_);
    p->restore();
    textRect.setRight(textRect.right() - kSortMarkWidth);
    if (level->sort.size() > 1)
        text += QStringLiteral(" (%1)").arg(sortIndex + 1);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    GridModel* m = grid_->model();
    const int row = index.row();
    const GridDisplayRow& r = m->displayRowAt(row);
    if (r.kind == GridRowKind::GroupHeader || r.depth > 0) {
        paintWholeRow(painter, option, row);
        return;
    }
    QStyleOptionViewItem opt(option);
    const GridColumn& col = m->visibleColumn(index.column());
    if (r.kind == GridRowKind::Data && index.column() == 0 && !r.level->details().empty()) {
        drawExpandSign(painter, QRect(opt.rect.left(), opt.rect.top(), kExpandWidth, opt.rect.height()),
                       m->isExpanded(row), opt.palette);
        opt.rect.setLeft(opt.rect.left() + kExpandWidth);
    }
    if (r.kind == GridRowKind::Data && grid_->customDrawCell) {
        GridCustomDraw d;
        d.painter = painter;
        d.rect = opt.rect;
        d.displayRow = row;
        d.sourceRow = r.sourceRow;
        d.column = &col;
        d.text = index.data(Qt::DisplayRole).toString();
        d.selected = opt.state & QStyle::State_Selected;
        if (grid_->customDrawCell(d))
            return;
    }
    if ((opt.state & QStyle::State_Selected) && m->styles.selection.isValid())
        opt.palette.setColor(QPalette::Highlight, m->styles.selection);
    QStyledItemDelegate::paint(painter, opt, index);
    // Cell lines are drawn here rather than by the view, so that group rows and
    // detail rows can run across the column boundaries.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

namespace {

// The cell's value as the editor got it, given back when a text is refused.
const char* const kOpeningText = "gridOpeningText";

// Takes the text as it comes: a line break pasted with a number reaches the
// check as a line break.
class AnyText : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString&, int&) const override { return Acceptable; }
};

// A key is checked before it lands, by the key's own check (a blank named
// as a blank) and then by the cell's typing check on the text it would
// leave: refused, it is the only thing taken back, what was typed before it
// staying as the user sees it. A paste is checked whole once it lands.
class KeyRefusalFilter : public QObject {
public:
    KeyRefusalFilter(QLineEdit* line, std::function<QString(const QString&)> check,
                     std::function<QString(const QString&)> asTaken, std::function<QString(const QString&, QChar)> refusal)
        : QObject(line), line_(line), check_(std::move(check)), asTaken_(std::move(asTaken)), refusal_(std::move(refusal))
    {
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || line_->isReadOnly())
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        const QString typed = key->text();
        if (typed.size() != 1 || !typed.at(0).isPrint() || (key->modifiers() & Qt::ControlModifier))
            return false;
        const QString text = textWithKey(*line_, typed);
        QString refusal = refusal_ ? refusal_(text, typed.at(0)) : QString();
        if (refusal.isEmpty())
            refusal = check_(asTaken_ ? asTaken_(text) : text);
        if (refusal.isEmpty())
            return false;
        messageWhenReturned(refusal, mtWarning);
        return true;
    }

private:
    QLineEdit* line_;
    std::function<QString(const QString&)> check_;
    std::function<QString(const QString&)> asTaken_;
    std::function<QString(const QString&, QChar)> refusal_;
};

}  // namespace

// Every change the user makes (a key, a paste) is checked at once: a refused
// text is gone at once (the editor holds the cell's value again, so no
// commit, move or close finds it to write) and is told once afterwards.
void GridDelegate::checkTyping(QLineEdit* line, const std::function<QString(const QString&)>& check,
                               const std::function<QString(const QString&)>& asTaken,
                               const std::function<QString(const QString&, QChar)>& keyRefusal)
{
    line->setValidator(new AnyText(line));
    line->installEventFilter(new KeyRefusalFilter(line, check, asTaken, keyRefusal));
    connect(line, &QLineEdit::textEdited, line, [line, check, asTaken](const QString& edited) {
        const QString text = asTaken ? asTaken(edited) : edited;
        const QString refusal = check(text);
        if (refusal.isEmpty()) {
            if (text.trimmed() != edited)
                line->setText(text.trimmed());
            return;
        }
        line->setText(line->property(kOpeningText).toString());
        line->selectAll();
        // Told once the line edit is done with this change: a message shown
        // here would take the focus, the cell would commit and close, and
        // the editor would be freed under its own signal.
        messageWhenReturned(refusal, mtWarning);
    });
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn& col = grid_->model()->visibleColumn(index.column());
    switch (col.editor) {
    case GridEditor::Numeric:
    case GridEditor::Currency: {
        auto* e = new QDoubleSpinBox(parent);
        e->setRange(-1e15, 1e15);
        e->setDecimals(col.editor == GridEditor::Currency ? 2 : 6);
        if (col.editor == GridEditor::Currency)
            e->setPrefix(QStringLiteral("R$ "));
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return e;
    }
    case GridEditor::Date: {
        auto* e = new QDateEdit(parent);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        return e;
    }
    case GridEditor::Lookup: {
        auto* e = new QComboBox(parent);
        for (const auto& [value, text] : col.lookupItems)
            e->addItem(text, value);
        return e;
    }
    case GridEditor::Memo:
        return new QPlainTextEdit(parent);
    default: {
        QWidget* e = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(e); line && col.typingCheck)
            checkTyping(line, col.typingCheck, col.typingText, col.keyRefusal);
        return e;
    }
    }
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* e = qobject_cast<QDoubleSpinBox*>(editor))
        e->setValue(v.toDouble());
    else if (auto* e = qobject_cast<QDateEdit*>(editor))
        e->setDate(v.typeId() == QMetaType::QDate ? v.toDate() : v.toDateTime().date());
    else if (auto* e = qobject_cast<QComboBox*>(editor))
        e->setCurrentIndex(qMax(0, e->findData(v)));
    else if (auto* e = qobject_cast<QPlainTextEdit*>(editor))
        e->setPlainText(v.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setProperty(kOpeningText, line->text());
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    refusedEditor_ = nullptr;
    refusal_.clear();
    QVariant value;
    if (auto* e = qobject_cast<QDoubleSpinBox*>(editor))
        value = e->value();
    else if (auto* e = qobject_cast<QDateEdit*>(editor))
        value = e->date();
    else if (auto* e = qobject_cast<QComboBox*>(editor))
        value = e->currentData();
    else if (auto* e = qobject_cast<QPlainTextEdit*>(editor))
        value = e->toPlainText();
    else if (const QMetaProperty user = editor->metaObject()->userProperty(); user.isValid())
        value = user.read(editor);  // the line edit's text, as the styled delegate reads it
    else
        return;
    // A checked number cell left with a sign and no digit ("-") holds no
    // number: it is written empty rather than refused on the way out.
    const QString text = value.toString();
    if (qobject_cast<QLineEdit*>(editor) && grid_->model()->visibleColumn(index.column()).typingCheck &&
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        value = QString();
    if (model->setData(index, value, Qt::EditRole))
        return;
    refusal_ = model->data(index, kGridEditErrorRole).toString();
    if (!refusal_.isEmpty())
        refusedEditor_ = editor;
}

QString GridDelegate::takeRefusal(QWidget* editor)
{
    if (!editor || refusedEditor_ != editor)
        return QString();
    refusedEditor_ = nullptr;
    return std::exchange(refusal_, QString());
}

}  // namespace ui
