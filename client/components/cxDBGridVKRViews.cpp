// The views of the configurable grid and the styles they point at.
#include "client/components/cxDBGridVKR.h"

#include "platform/ui/GridLayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QVBoxLayout>

namespace {

// The stored layout of a chart view: its diagram and which series show.
constexpr quint32 kChartLayoutMagic = 0x5A434856;  // "ZCHV"
constexpr quint16 kChartLayoutVersion = 1;

}  // namespace

// ---- Styles -------------------------------------------------------------------

TcxStyle::TcxStyle(TcxDBGridVKR* grid, const QString& name, TColor color) : Name(name), grid_(grid), color_(color) {}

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

TcxGridDBTableView::TcxGridDBTableView(TcxDBGridVKR* grid, const QString& name, bool banded)
    : TcxCustomGridView(grid, name), widget_(new GridWidget(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(widget_);
    auto level = std::make_unique<GridLevel>();
    level->Name = name;
    level->Banded = banded;
    widget_->SetRoot(std::move(level));
    widget_->SetGroupByBoxVisible(false);
}

void TcxGridDBTableView::SetSource(QAbstractItemModel* source, const QList<GridColumn>& columns)
{
    widget_->BeginUpdate();
    Level()->Source = source;
    Level()->Columns = columns;
    widget_->EndUpdate();
    widget_->Model()->Refresh();
}

void TcxGridDBTableView::SetGroupByBoxVisible(bool on)
{
    groupByBox_ = on;
    widget_->SetGroupByBoxVisible(on);
}

void TcxGridDBTableView::applyStyles()
{
    GridStyles& s = widget_->Styles();
    const GridStyles defaults;
    s.Content = Styles.Content ? ColorToQColor(Styles.Content->Color()) : defaults.Content;
    s.Header = Styles.Header ? ColorToQColor(Styles.Header->Color()) : defaults.Header;
    QColor group = Styles.Group ? ColorToQColor(Styles.Group->Color()) : QColor();
    s.Group = group.isValid() ? group : defaults.Group;
    QColor footer = Styles.Footer ? ColorToQColor(Styles.Footer->Color()) : QColor();
    s.Footer = footer.isValid() ? footer : defaults.Footer;
    s.ContentOdd = Styles.ContentOdd ? ColorToQColor(Styles.ContentOdd->Color()) : QColor();
    widget_->SetZebra(s.ContentOdd.isValid());
    widget_->ApplyStyles();
}

QByteArray TcxGridDBTableView::StoreToStream() const
{
    return GridSaveLayout(*widget_->Model());
}

bool TcxGridDBTableView::RestoreFromStream(const QByteArray& bytes)
{
    return GridRestoreLayout(*widget_->Model(), bytes);
}

TcxGridDBBandedTableView::TcxGridDBBandedTableView(TcxDBGridVKR* grid, const QString& name)
    : TcxGridDBTableView(grid, name, true)
{
}

TcxGridDBChartView::TcxGridDBChartView(TcxDBGridVKR* grid, const QString& name)
    : TcxCustomGridView(grid, name), model_(new GridModel(this)), chart_(new GridChartView(this))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(chart_);
    auto level = std::make_unique<GridLevel>();
    level->Name = name;
    model_->SetRoot(std::move(level));
}

void TcxGridDBChartView::SetSource(QAbstractItemModel* source, const QString& categoryField)
{
    categoryField_ = categoryField;
    model_->Root()->Source = source;
    QList<GridColumn> columns;
    GridColumn category;
    category.FieldName = categoryField;
    columns << category;
    for (const TcxGridDBChartSeries& s : Series) {
        GridColumn c;
        c.FieldName = s.FieldName;
        c.Caption = s.DisplayText;
        columns << c;
    }
    model_->Root()->Columns = columns;
    model_->Refresh();
    Refresh();
}

TcxValueCaptionPosition TcxGridDBChartView::ValueCaptionPosition(TcxChartDiagramKind diagram) const
{
    return positions_[int(diagram)];
}

void TcxGridDBChartView::SetValueCaptionPosition(TcxChartDiagramKind diagram, TcxValueCaptionPosition position)
{
    positions_[int(diagram)] = position;
}

void TcxGridDBChartView::Refresh()
{
    GridChartOptions o;
    o.ValueCaptions = components::valueCaptionChoice(ActiveDiagram, ValueCaptionPosition(ActiveDiagram));
    o.CategoryField = categoryField_;
    for (const TcxGridDBChartSeries& s : Series)
        if (s.Visible)
            o.ValueFields << s.FieldName;
    o.Legend = LegendVisible;
    switch (ActiveDiagram) {
    case TcxChartDiagramKind::Pie: o.Kind = GridChartKind::Pie; break;
    case TcxChartDiagramKind::Line:
    case TcxChartDiagramKind::Area: o.Kind = GridChartKind::Line; break;
    default: o.Kind = GridChartKind::Bar; break;
    }
    chart_->SetGrid(model_, o);
}

QByteArray TcxGridDBChartView::StoreToStream() const
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << kChartLayoutMagic << kChartLayoutVersion << Name() << qint32(ActiveDiagram) << qint32(Series.size());
    for (const TcxGridDBChartSeries& serie : Series)
        s << serie.Name << serie.Visible;
    return out;
}

bool TcxGridDBChartView::RestoreFromStream(const QByteArray& bytes)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    QString name;
    qint32 diagram = 0, count = 0;
    s >> magic >> version >> name >> diagram >> count;
    if (s.status() != QDataStream::Ok || magic != kChartLayoutMagic || version != kChartLayoutVersion || count < 0 ||
        diagram < 0 || diagram > int(TcxChartDiagramKind::Area))
        return false;
    QList<std::pair<QString, bool>> visible;
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        QString serie;
        bool on = true;
        s >> serie >> on;
        visible.append({serie, on});
    }
    if (s.status() != QDataStream::Ok)
        return false;
    ActiveDiagram = TcxChartDiagramKind(diagram);
    for (const auto& [serie, on] : visible)
        for (TcxGridDBChartSeries& own : Series)
            if (own.Name.compare(serie, Qt::CaseInsensitive) == 0)
                own.Visible = on;
    Refresh();
    return true;
}

