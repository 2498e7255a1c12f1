// The views of the configurable grid and the styles they point at.
#include "client/components/cxDBGridVKR.h"

#include "platform/ui/GridLayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QVBoxLayout>

#include "client/components/GradeKit.h"
#include "client/components/MascaraNumerica.h"
using ui::GridChartView;

namespace {

// The stored layout of a chart view: its diagram and which series show.
constexpr quint32 kChartLayoutMagic = 0x5A434856;  // "ZCHV"
// RestoreFromStream accepts this exact number and no other, so raising it makes layouts stored
// under the old number unreadable.
constexpr quint16 kChartLayoutVersion = 1;

}  // namespace

// ---- Styles -------------------------------------------------------------------

TcxStyle::TcxStyle(TcxDBGridVKR* grid, const QString& name, TColor color) : Name(name), grid_(grid), color_(color) {}

// Setting the colour the style already has notifies no one; a real change reaches the owning grid,
// when there is one, through stylesChanged().
void TcxStyle::SetColor(TColor color)
{
    if (color_ == color)
        return;
    color_ = color;
    if (grid_)
        grid_->stylesChanged();
}

// ---- Views --------------------------------------------------------------------

TcxCustomGridView::TcxCustomGridView(TcxDBGridVKR* grid, const QString& name) : grid_(grid), caption_(name)
{
    setObjectName(name);
}

void TcxCustomGridView::SetCaption(const QString& caption)
{
    caption_ = caption;
}

// The grid hears of each paint after the base class has painted, so whatever viewPainted does runs
// inside a paint event.
void TcxCustomGridView::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (grid_)
        grid_->viewPainted(this);
}

TcxGridDBTableView::TcxGridDBTableView(TcxDBGridVKR* grid, const QString& name)
    : TcxGridDBTableView(grid, name, false)
{
}

// Both table kinds end here: the public constructor passes false for banded and the banded view
// passes true. The root level is moved into the widget, which is reached through Level() from then
// on.
TcxGridDBTableView::TcxGridDBTableView(TcxDBGridVKR* grid, const QString& name, bool banded)
    : TcxCustomGridView(grid, name), widget_(new ui::GridWidget(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(widget_);
    auto level = std::make_unique<GridLevel>();
    level->name = name;
    level->banded = banded;
    widget_->setRoot(std::move(level));
    widget_->setGroupByBoxVisible(false);
}

// Replaces source and columns, and carries the user's layout over when the design is the same as
// last time. The design is one text per column, such as "NOME|Nome|80|1" for a visible column 80
// wide, so a new caption or width counts as another design while the case of a field name does
// not.
void TcxGridDBTableView::SetSource(QAbstractItemModel* source, const QList<ui::GridColumn>& columns)
{
    QStringList design;
    for (const ui::GridColumn& c : columns)
        design << QStringLiteral("%1|%2|%3|%4").arg(c.fieldName.toUpper(), c.caption).arg(c.width).arg(c.visible);
    // Only a grid that restores the user's configurations by itself keeps
    // them; the others (the pickers, fitted to each search) start anew.
    const bool sameDesign =
        Owner() && Owner()->RestauraConfig && !designFields_.isEmpty() && design == designFields_;
    // Taken before the columns are replaced below, because the layout is read from the model that
    // is about to change.
    const QByteArray userLayout = sameDesign ? StoreToStream() : QByteArray();
    designFields_ = design;
    // The fields in the order the screen declared its columns, whatever
    // layout the user gives the list: what names a record the same way
    // under every layout reads them (see components::registroNaLista).
    QStringList declarados;
    for (const ui::GridColumn& c : columns)
        declarados << c.fieldName;
    widget_->setProperty("camposDeclarados", declarados);
    widget_->beginUpdate();
    Level()->source = source;
    Level()->columns = columns;
    // A whole number typed into a cell is checked as the number edits check
    // theirs: the same sentence for the same text, whichever screen.
    // A number pasted with its grouping ("1.234") is that number; a blank
    // typed is refused by name, as a pasted one inside a number is.
    for (ui::GridColumn& c : Level()->columns) {
        // A column that brings its own typingCheck is skipped whole, so its typingText and
        // keyRefusal stay as the screen set them too.
        if (!c.readOnly && !c.typingCheck && c.editor == ui::GridEditor::Text && c.kind == ui::GridValueKind::Integer) {
            c.typingCheck = [](const QString& texto) { return components::refusalOf(texto, components::kMascaraInteiro); };
            c.typingText = [](const QString& texto) { return components::withoutGrouping(texto); };
            c.keyRefusal = [](const QString& texto, QChar tecla) {
                return tecla.isSpace() ? components::characterRefusal(texto, tecla) : QString();
            };
        }
    }
    widget_->endUpdate();
    // The layout goes back only once the new columns are in place to receive it; under another
    // design the columns stay as the screen declared them.
    if (sameDesign)
        RestoreFromStream(userLayout);
    widget_->model()->refresh();
}

void TcxGridDBTableView::SetGroupByBoxVisible(bool on)
{
    groupByBox_ = on;
    widget_->setGroupByBoxVisible(on);
}

// Content and header take the colour of their style whenever there is one. Group and footer also
// ask for a valid colour and otherwise use the defaults, so an unset colour there does not blank
// the row.
void TcxGridDBTableView::applyStyles()
{
    GridStyles& s = widget_->styles();
    const GridStyles defaults;
    s.content = Styles.Content ? ColorToQColor(Styles.Content->Color()) : defaults.content;
    s.header = Styles.Header ? ColorToQColor(Styles.Header->Color()) : defaults.header;
    const QColor group = Styles.Group ? ColorToQColor(Styles.Group->Color()) : QColor();
    s.group = group.isValid() ? group : defaults.group;
    const QColor footer = Styles.Footer ? ColorToQColor(Styles.Footer->Color()) : QColor();
    s.footer = footer.isValid() ? footer : defaults.footer;
    // Odd rows have no default colour: without a style, or with an invalid colour, the striping is
    // switched off.
    s.contentOdd = Styles.ContentOdd ? ColorToQColor(Styles.ContentOdd->Color()) : QColor();
    widget_->setZebra(s.contentOdd.isValid());
    widget_->applyStyles();
}

QByteArray TcxGridDBTableView::StoreToStream() const
{
    return gridSaveLayout(*widget_->model());
}

bool TcxGridDBTableView::RestoreFromStream(const QByteArray& bytes)
{
    return gridRestoreLayout(*widget_->model(), bytes);
}

TcxGridDBBandedTableView::TcxGridDBBandedTableView(TcxDBGridVKR* grid, const QString& name)
    : TcxGridDBTableView(grid, name, true)
{
}

TcxGridDBChartView::TcxGridDBChartView(TcxDBGridVKR* grid, const QString& name)
    : TcxCustomGridView(grid, name), model_(new ui::GridModel(this)), chart_(new ui::GridChartView(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(chart_);
    auto level = std::make_unique<GridLevel>();
    level->name = name;
    model_->setRoot(std::move(level));
}

// Gives the model the category column first and then one column per entry of Series, hidden ones
// included, so showing a series later needs only Refresh(). Series has to be filled before this
// call, since the columns are built from it here.
void TcxGridDBChartView::SetSource(QAbstractItemModel* source, const QString& categoryField)
{
    categoryField_ = categoryField;
    model_->root()->source = source;
    QList<GridColumn> columns;
    GridColumn category;
    category.fieldName = categoryField;
    columns << category;
    for (const TcxGridDBChartSeries& s : Series) {
        GridColumn c;
        c.fieldName = s.fieldName;
        c.caption = s.displayText;
        columns << c;
    }
    model_->root()->columns = columns;
    model_->refresh();
    Refresh();
}

// Each diagram kind has its own slot, indexed by the enum's value, so changing ActiveDiagram
// brings that kind's own position into use.
TcxValueCaptionPosition TcxGridDBChartView::ValueCaptionPosition(TcxChartDiagramKind diagram) const
{
    return positions_[int(diagram)];
}

// Only stores the position; the chart shows it after the next Refresh().
void TcxGridDBChartView::SetValueCaptionPosition(TcxChartDiagramKind diagram, TcxValueCaptionPosition position)
{
    positions_[int(diagram)] = position;
}

// Builds the chart options from scratch out of the public settings, so it has to be called after a
// change to ActiveDiagram, LegendVisible, a caption position or the visibility of a series.
void TcxGridDBChartView::Refresh()
{
    GridChartOptions o;
    o.valueCaptions = components::valueCaptionChoice(ActiveDiagram, ValueCaptionPosition(ActiveDiagram));
    o.categoryField = categoryField_;
    for (const TcxGridDBChartSeries& s : Series)
        if (s.visible)
            o.valueFields << s.fieldName;
    o.legend = LegendVisible;
    switch (ActiveDiagram) {
    case TcxChartDiagramKind::Pie: o.kind = GridChartKind::Pie; break;
    case TcxChartDiagramKind::Line:
    // Area is drawn as a line chart; Column and Bar both fall to the default and are drawn as
    // bars.
    case TcxChartDiagramKind::Area: o.kind = GridChartKind::Line; break;
    default: o.kind = GridChartKind::Bar; break;
    }
    chart_->setGrid(model_, o);
}

QByteArray TcxGridDBChartView::StoreToStream() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    // RestoreFromStream reads these values in this order and with these widths. The qint32 casts
    // matter: size() may be 64 bits wide, and writing it uncast would shift what follows.
    s << kChartLayoutMagic << kChartLayoutVersion << Name() << qint32(ActiveDiagram) << qint32(Series.size());
    for (const TcxGridDBChartSeries& serie : Series)
        s << serie.name << serie.visible;
    return out;
}

// Reads and checks the whole content before touching the view, so a false result leaves diagram
// and series as they were. The stored name is read to move past it and is not compared.
bool TcxGridDBChartView::RestoreFromStream(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    QString name;
    qint32 diagram = 0, count = 0;
    s >> magic >> version >> name >> diagram >> count;
    // The upper bound relies on Area being the last diagram kind; one added after it would be
    // refused here until the bound moves.
    if (s.status() != QDataStream::Ok || magic != kChartLayoutMagic || version != kChartLayoutVersion || count < 0 ||
        diagram < 0 || diagram > int(TcxChartDiagramKind::Area))
        return false;
    QList<std::pair<QString, bool>> visible;
    // With a count of 5 over bytes that hold 3 series, the fourth read fails, the loop stops and
    // the status check below returns false, so the half-read entry never reaches Series.
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QString serie;
        bool on = true;
        s >> serie >> on;
        visible.append({serie, on});
    }
    if (s.status() != QDataStream::Ok)
        return false;
    ActiveDiagram = TcxChartDiagramKind(diagram);
    // Series are matched by name: a stored one the view does not have is ignored, and one missing
    // from the bytes keeps its present visibility.
    for (const auto& [serie, on] : visible)
        for (TcxGridDBChartSeries& own : Series)
            if (own.name.compare(serie, Qt::CaseInsensitive) == 0)
                own.visible = on;
    Refresh();
    return true;
}

