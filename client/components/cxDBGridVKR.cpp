#include "client/components/cxDBGridVKR.h"

#include "client/utils/UVariaveis.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridLayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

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
    return {};
}

bool TcxGridDBChartView::RestoreFromStream(const QByteArray&)
{
    return false;
}

// ---- The grid -----------------------------------------------------------------

TcxDBGridVKR::TcxDBGridVKR(QWidget* parent)
    : QWidget(parent),
      cxEstiloTitulo(this, QStringLiteral("cxEstiloTitulo"), clDefault),
      cxEstiloGrupo(this, QStringLiteral("cxEstiloGrupo"), clDefault),
      cxEstiloLinha(this, QStringLiteral("cxEstiloLinha"), clDefault),
      cxEstiloTotalTitulo(this, QStringLiteral("cxEstiloTotalTitulo"), clDefault),
      cxEstiloGraficoLegenda(this, QStringLiteral("cxEstiloGraficoLegenda"), clDefault),
      cxEstiloZebrado(this, QStringLiteral("cxEstiloZebrado"), TColor(0x00F2E4D7)),
      cxEstiloNormal(this, QStringLiteral("cxEstiloNormal"), clWhite)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tabs_ = new QTabBar(this);
    stack_ = new QStackedWidget(this);
    lay->addWidget(stack_);
    lay->addWidget(tabs_);
    tabs_->hide();
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < views_.size())
            stack_->setCurrentWidget(views_[i]);
    });
    fTecnologia = TecnologiaGlobal;
    fRemoteServer = RemoteServerGlobal;
    fConexaoSC = ConexaoSCGlobal;
    SetarVariaveisPadrao();
}

TcxDBGridVKR::~TcxDBGridVKR() = default;

void TcxDBGridVKR::addView(TcxCustomGridView* view)
{
    views_ << view;
    stack_->addWidget(view);
    tabs_->addTab(view->Caption());
    tabs_->setVisible(views_.size() > 1);
}

TcxGridDBTableView* TcxDBGridVKR::CreateTableView(const QString& name)
{
    auto* v = new TcxGridDBTableView(this, name);
    addView(v);
    return v;
}

TcxGridDBBandedTableView* TcxDBGridVKR::CreateBandedTableView(const QString& name)
{
    auto* v = new TcxGridDBBandedTableView(this, name);
    addView(v);
    return v;
}

TcxGridDBChartView* TcxDBGridVKR::CreateChartView(const QString& name)
{
    auto* v = new TcxGridDBChartView(this, name);
    addView(v);
    return v;
}

int TcxDBGridVKR::ViewCount() const
{
    return int(views_.size());
}

TcxCustomGridView* TcxDBGridVKR::View(int index) const
{
    return views_.value(index);
}

TcxCustomGridView* TcxDBGridVKR::FindView(const QString& name) const
{
    for (TcxCustomGridView* v : views_)
        if (v->Name().compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return nullptr;
}

TcxCustomGridView* TcxDBGridVKR::ActiveView() const
{
    return qobject_cast<TcxCustomGridView*>(stack_->currentWidget());
}

void TcxDBGridVKR::SetActiveView(TcxCustomGridView* view)
{
    const int i = int(views_.indexOf(view));
    if (i >= 0)
        tabs_->setCurrentIndex(i), stack_->setCurrentWidget(view);
}

void TcxDBGridVKR::SetViewVisible(TcxCustomGridView* view, bool visible)
{
    const int i = int(views_.indexOf(view));
    if (i >= 0)
        tabs_->setTabVisible(i, visible);
}

bool TcxDBGridVKR::DetailTabsTop() const
{
    return layout()->indexOf(tabs_) == 0;
}

void TcxDBGridVKR::SetDetailTabsTop(bool top)
{
    auto* lay = static_cast<QVBoxLayout*>(layout());
    lay->removeWidget(tabs_);
    lay->insertWidget(top ? 0 : 1, tabs_);
}

void TcxDBGridVKR::AjustaZebra(bool Value)
{
    fZebrar = Value;
}

void TcxDBGridVKR::SetarVariaveisPadrao()
{
    cxEstiloTitulo.SetColor(clDefault);
    cxEstiloGrupo.SetColor(clDefault);
    cxEstiloLinha.SetColor(clDefault);
    cxEstiloTotalTitulo.SetColor(clDefault);
    cxEstiloGraficoLegenda.Tag = 0;
    AjustaPropriedadesDefault(false);
}

void TcxDBGridVKR::AjustaPropriedadesDefault(bool)
{
}

void TcxDBGridVKR::SetarPadraoGraficoVKR(TcxGridDBChartView*)
{
}

QString TcxDBGridVKR::ObtemTagConfiguracao(const QByteArray&, const QString&) const
{
    return {};
}

QString TcxDBGridVKR::StringConfigAuxiliar() const
{
    return {};
}

bool TcxDBGridVKR::RestauraPadraoGrid()
{
    return false;
}

bool TcxDBGridVKR::GravaPadraoGrid(bool)
{
    return false;
}

void TcxDBGridVKR::RestauraConfiguracaoPadrao()
{
}

void TcxDBGridVKR::LimpaConfiguracao()
{
}

void TcxDBGridVKR::AfterRestoreConf(QObject* Sender)
{
    if (AfterRestore)
        AfterRestore(Sender);
}

QByteArray TcxDBGridVKR::conteudoConfiguracao() const
{
    return {};
}

void TcxDBGridVKR::viewPainted(TcxCustomGridView*)
{
}

void TcxDBGridVKR::stylesChanged()
{
    for (TcxCustomGridView* v : views_)
        if (auto* t = qobject_cast<TcxGridDBTableView*>(v))
            t->applyStyles();
}
