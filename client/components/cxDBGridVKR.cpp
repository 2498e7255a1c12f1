/*
 * Holds a configurable grid of table, banded and chart views, whose layout and colours are kept
 * per user, screen and view in GER_GRID_USUARIO. Views share one list, stack and tab bar, and most
 * operations act on the active view alone. Its first paint snapshots the designed layout and then
 * loads the stored default, so clearing can return to the design. Saving joins the view's layout
 * with a tagged text of the grid's shared styles, and restoring reads both back. Database access
 * goes either through a direct connection or, when the technology is DATASNAP, through the
 * application server.
 */
#include "client/components/cxDBGridVKR.h"

#include "client/session/GravacaoServidor.h"
#include "client/session/SQLDataSet.h"
#include "client/utils/UVariaveis.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/FailureTexts.h"
#include "platform/data/Formats.h"
#include "platform/net/RemoteProvider.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "proxy/TdmConexaoServerClient.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "client/components/GradeKit.h"

namespace {

constexpr char kDataSnap[] = "DATASNAP";
constexpr char kProvedorGrade[] = "dspDBGridVKR";
// The bytes run blue, green, red from high to low: F2 is the blue 242 and D7 the red 215.
constexpr TColor kCorZebrado = TColor(0x00F2E4D7);  // red 215, green 228, blue 242
// Two characters long, and aplicaConteudo relies on that when it cuts the end of the tagged text.
const QString kFimLinha = QStringLiteral("\r\n");
const QString kConfiguracaoDeOutraGrade = QStringLiteral(
    "A configuração gravada é de outra grade (não mostra nenhuma das colunas desta) e não foi aplicada: a grade "
    "continua como estava.");

// Caption positions by choice (rows 0-4): column and bar, pie, line and area.
constexpr TcxValueCaptionPosition kPosicoesLegenda[5][3] = {
    {TcxValueCaptionPosition::None, TcxValueCaptionPosition::None, TcxValueCaptionPosition::None},
    {TcxValueCaptionPosition::Center, TcxValueCaptionPosition::Center, TcxValueCaptionPosition::Center},
    {TcxValueCaptionPosition::InsideBase, TcxValueCaptionPosition::OutsideEnd, TcxValueCaptionPosition::Below},
    {TcxValueCaptionPosition::InsideEnd, TcxValueCaptionPosition::InsideEnd, TcxValueCaptionPosition::Above},
    {TcxValueCaptionPosition::OutsideEnd, TcxValueCaptionPosition::OutsideEndWithLeaderLines,
     TcxValueCaptionPosition::Left},
};

// Column and bar share table column 0 through the default branch, so a diagram kind not listed
// here also gets those positions.
int colunaLegenda(TcxChartDiagramKind diagram)
{
    switch (diagram) {
    case TcxChartDiagramKind::Pie: return 1;
    case TcxChartDiagramKind::Line:
    case TcxChartDiagramKind::Area: return 2;
    default: return 0;
    }
}

// The forms (screens and frames) that hold a widget, outermost first.
QList<ui::Form*> formsAcima(QWidget* w)
{
    // The walk starts at the parent, so the widget itself is not in the list even if it is a form.
    // Each form found goes to the front, which leaves the outermost at index 0.
    QList<ui::Form*> forms;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* f = qobject_cast<ui::Form*>(p))
            forms.prepend(f);
    return forms;
}

}  // namespace

namespace components {

// Choice 2 for a line diagram reads row 2, column 2 and gives Below. A choice outside 0 to 4 gives
// None instead of reading past the table.
TcxValueCaptionPosition valueCaptionPosition(int choice, TcxChartDiagramKind diagram)
{
    if (choice < 0 || choice > 4)
        return TcxValueCaptionPosition::None;
    return kPosicoesLegenda[choice][colunaLegenda(diagram)];
}

// The inverse lookup: a pie with OutsideEndWithLeaderLines is found in row 4, so the answer is 4.
// A position that the diagram's column does not hold answers 0, the same as None.
int valueCaptionChoice(TcxChartDiagramKind diagram, TcxValueCaptionPosition position)
{
    for (int choice = 0; choice <= 4; ++choice)
        if (kPosicoesLegenda[choice][colunaLegenda(diagram)] == position)
            return choice;
    return 0;
}

}  // namespace components

// ---- Construction and views -----------------------------------------------------

TcxDBGridVKR::TcxDBGridVKR(QWidget* parent)
    : QWidget(parent),
      cxEstiloTitulo(this, QStringLiteral("cxEstiloTitulo"), clDefault),
      cxEstiloGrupo(this, QStringLiteral("cxEstiloGrupo"), clDefault),
      cxEstiloLinha(this, QStringLiteral("cxEstiloLinha"), clDefault),
      cxEstiloTotalTitulo(this, QStringLiteral("cxEstiloTotalTitulo"), clDefault),
      cxEstiloGraficoLegenda(this, QStringLiteral("cxEstiloGraficoLegenda"), clDefault),
      cxEstiloZebrado(this, QStringLiteral("cxEstiloZebrado"), kCorZebrado),
      cxEstiloNormal(this, QStringLiteral("cxEstiloNormal"), clWhite),
      sdsAux(std::make_unique<TSQLDataSet>(QStringLiteral("sdsAux"))),
      fcdsDBGridVKR(std::make_unique<TClientDataSet>(QStringLiteral("fcdsDBGridVKR")))
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tabs_ = new QTabBar(this);
    stack_ = new QStackedWidget(this);
    lay->addWidget(stack_);
    lay->addWidget(tabs_);
    tabs_->hide();
    // Relies on tab i and views_[i] being the same view. The range check covers the index -1 that
    // a tab bar reports when it has no current tab.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i < views_.size())
            stack_->setCurrentWidget(views_[i]);
    });
    // The name is sought first, and copiaConfiguracaoGlobal seeks it again only if it is still
    // empty. No view exists yet, so SetarVariaveisPadrao resets just the style objects here.
    localizaFormPai();
    sdsAux->NoMetadata = true;
    copiaConfiguracaoGlobal();
    SetarVariaveisPadrao();
}

TcxDBGridVKR::~TcxDBGridVKR() = default;

// Registers a view under the same index in the list and the tab bar. The list comes first because
// adding the first tab makes it current and fires the handler that reads views_. The tab bar shows
// only from the second view on.
void TcxDBGridVKR::addView(TcxCustomGridView* view)
{
    views_ << view;
    stack_->addWidget(view);
    tabs_->addTab(view->Caption());
    tabs_->setVisible(views_.size() > 1);
    if (auto* table = qobject_cast<TcxGridDBTableView*>(view))
        table->applyStyles();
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

// An index out of range answers null.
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

// The stack is the source of truth for the active view, not the tab bar. Before the first view is
// added the answer is null, so callers check for it.
TcxCustomGridView* TcxDBGridVKR::ActiveView() const
{
    return qobject_cast<TcxCustomGridView*>(stack_->currentWidget());
}

void TcxDBGridVKR::SetActiveView(TcxCustomGridView* view)
{
    const int i = int(views_.indexOf(view));
    if (i < 0)
        return;
    // The tab change normally switches the stack through the signal. The stack is still set
    // directly, because no signal comes when that tab was already current. A view that is not in
    // the grid is ignored.
    tabs_->setCurrentIndex(i);
    stack_->setCurrentWidget(view);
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

// The tab bar is taken out first so that the index counts only the stack: 0 puts the bar above it
// and 1 below. Removing it from the layout does not destroy it, since the grid stays its parent.
void TcxDBGridVKR::SetDetailTabsTop(bool top)
{
    auto* lay = static_cast<QVBoxLayout*>(layout());
    lay->removeWidget(tabs_);
    lay->insertWidget(top ? 0 : 1, tabs_);
}

// The owning screen: the outermost form holding the grid, or the form or frame
// inside it (one level deeper still counts as that inner one).
// The name follows the owner's: a screen names itself after its base screen
// built the grid, and each screen keeps its own configurations. A name a
// caller gave the grid is kept.
void TcxDBGridVKR::localizaFormPai()
{
    const QList<ui::Form*> forms = formsAcima(this);
    if (forms.isEmpty())
        return;
    // With one form that form is the owner, with two or three it is the second from outside. With
    // four or more no owner is named here and NomeFormPai stays as it was, though FormPai is still
    // set to the second.
    ui::Form* dono = forms.size() == 1 ? forms[0] : forms.size() <= 3 ? forms[1] : nullptr;
    if (dono) {
        NomeFormPai = nomeAchado_ = dono->objectName();
        // Drops the link to an earlier owner, since this method can run again and only one owner's
        // renames may be followed.
        disconnect(nomeDono_);
        nomeDono_ = connect(dono, &QObject::objectNameChanged, this, [this](const QString& nome) {
            // The name follows the owner only while it still equals the last name found. If a
            // caller has put another one there, the two differ and the caller's stays.
            if (NomeFormPai == nomeAchado_)
                NomeFormPai = nome;
            nomeAchado_ = nome;
        });
    }
    FormPai = forms.size() == 1 ? forms[0] : forms[1];
}

// Runs at construction and again before each save and restore, so a change of the global
// technology or servers takes effect on the next operation and replaces what the grid held. It
// also retries the search for the owner when the grid was built before it sat inside a form.
void TcxDBGridVKR::copiaConfiguracaoGlobal()
{
    fTecnologia = TecnologiaGlobal;
    fRemoteServer = RemoteServerGlobal;
    fConexaoSC = ConexaoSCGlobal;
    if (NomeFormPai.isEmpty())
        localizaFormPai();
}

// Language 2 picks the Spanish text and any other value the Portuguese one. The literals are read
// as UTF-8, which keeps their accents.
QString TcxDBGridVKR::mensagem(const char* portugues, const char* espanhol) const
{
    return QString::fromUtf8(fIdioma == 2 ? espanhol : portugues);
}

// ---- Styles -------------------------------------------------------------------

void TcxDBGridVKR::stylesChanged()
{
    // Goes through all table views, not just the active one, because the style objects belong to
    // the grid and several views can point to the same one.
    for (TcxCustomGridView* v : views_)
        if (auto* t = qobject_cast<TcxGridDBTableView*>(v))
            t->applyStyles();
}

void TcxDBGridVKR::AjustaZebra(bool Value)
{
    // The flag is kept even when the active view is not a plain table, but the odd rows change
    // only on a plain table.
    fZebrar = Value;
    auto* view = qobject_cast<TcxGridDBTableView*>(ActiveView());
    if (!view || view->Kind() != TcxViewKind::Table)
        return;
    // Switching the stripes off assigns the white style instead of clearing the pointer, so odd
    // rows have an explicit colour in both cases.
    view->Styles.ContentOdd = fZebrar ? &cxEstiloZebrado : &cxEstiloNormal;
    view->applyStyles();
}

// Returns the four colours and the legend choice to their defaults and then applies them to the
// active view. It must pass false below: true would call back into this method without end.
void TcxDBGridVKR::SetarVariaveisPadrao()
{
    cxEstiloTitulo.SetColor(clDefault);
    cxEstiloGrupo.SetColor(clDefault);
    cxEstiloLinha.SetColor(clDefault);
    cxEstiloTotalTitulo.SetColor(clDefault);
    cxEstiloGraficoLegenda.Tag = 0;
    AjustaPropriedadesDefault(false);
}

// Links the active table view to the grid's shared styles, or sets a chart's caption positions
// from the legend choice. The reset asked for by the parameter happens only when a table view is
// active. With true, the call goes to SetarVariaveisPadrao, which comes back here once with false.
void TcxDBGridVKR::AjustaPropriedadesDefault(bool bLcReiniciaCores)
{
    TcxCustomGridView* active = ActiveView();
    if (auto* view = qobject_cast<TcxGridDBTableView*>(active)) {
        if (bLcReiniciaCores)
            SetarVariaveisPadrao();
        view->Styles.Content = &cxEstiloLinha;
        view->Styles.Footer = &cxEstiloTotalTitulo;
        view->Styles.Group = &cxEstiloGrupo;
        view->Styles.Header = &cxEstiloTitulo;
        view->applyStyles();
    }
    if (auto* chart = qobject_cast<TcxGridDBChartView*>(active)) {
        // The legend style's Tag carries the caption choice, not a colour. A value outside 0 to 4
        // leaves the chart's captions untouched.
        const int choice = cxEstiloGraficoLegenda.Tag;
        if (choice < 0 || choice > 4)
            return;
        for (TcxChartDiagramKind d : {TcxChartDiagramKind::Column, TcxChartDiagramKind::Bar, TcxChartDiagramKind::Pie,
                                      TcxChartDiagramKind::Line, TcxChartDiagramKind::Area})
            chart->SetValueCaptionPosition(d, components::valueCaptionPosition(choice, d));
        chart->Refresh();
    }
}

void TcxDBGridVKR::SetarPadraoGraficoVKR(TcxGridDBChartView* grafico)
{
    if (!grafico)
        return;
    grafico->LegendVisible = false;
    grafico->ToolBoxBorder = false;
    grafico->ToolBoxCustomizeButton = true;
    grafico->ToolBoxDiagramSelector = true;
    grafico->Refresh();
    // This moves the tab bar for the whole grid, not just for the chart passed in.
    SetDetailTabsTop(true);
}

// ---- Configuration content ------------------------------------------------------

QString TcxDBGridVKR::ObtemTagConfiguracao(const QByteArray& StrStream, const QString& sLcTagIni) const
{
    // Latin-1 turns each byte into exactly one character, so binary layout bytes in the stream
    // cannot upset the search.
    const QString texto = QString::fromLatin1(StrStream);
    const QString abre = QLatin1Char('<') + sLcTagIni + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + sLcTagIni + QLatin1Char('>');
    const qsizetype inicio = texto.indexOf(abre);
    // A missing tag answers the default in the form its reader expects: "0" for the legend, which
    // is parsed as a number, and "clDefault" for the rest, which are parsed as colours.
    if (inicio < 0)
        return sLcTagIni == QLatin1String(components::kTagLegendaValor) ? QStringLiteral("0") : QStringLiteral("clDefault");
    const qsizetype valor = inicio + abre.size();
    const qsizetype fim = texto.indexOf(fecha, valor);
    // For a tag X in "<X>12</X>" the value starts at 3 and the closing tag is found at 5, so two
    // characters are taken: "12". Without a closing tag everything up to the end is returned.
    return fim < 0 ? texto.mid(valor) : texto.mid(valor, fim - valor);
}

QString TcxDBGridVKR::StringConfigAuxiliar() const
{
    auto linha = [](const char* tag, const QString& valor) {
        // Both texts are replaced in a single pass, so the tag fills both places marked %1 and a
        // percent sign in the value is not expanded again.
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), valor) + kFimLinha;
    };
    return QStringLiteral("<CONFIGURACAO>") + kFimLinha +
           linha(components::kTagCorTitulo, ColorToString(cxEstiloTitulo.Color())) +
           linha(components::kTagCorGrupo, ColorToString(cxEstiloGrupo.Color())) +
           linha(components::kTagCorLinha, ColorToString(cxEstiloLinha.Color())) +
           linha(components::kTagCorTotalTitulo, ColorToString(cxEstiloTotalTitulo.Color())) +
           linha(components::kTagLegendaValor, QString::number(cxEstiloGraficoLegenda.Tag)) +
           QStringLiteral("</CONFIGURACAO>") + kFimLinha;
}

// Defines the stored format: the view's own layout first, then the tagged text. aplicaConteudo
// finds the second part by its opening tag, and restauraLayout reads the first with the rest still
// behind it. Without an active view the result is empty.
QByteArray TcxDBGridVKR::conteudoConfiguracao() const
{
    TcxCustomGridView* view = ActiveView();
    if (!view)
        return {};
    return view->StoreToStream() + StringConfigAuxiliar().toLatin1();
}

// Restores a view from a layout (with or without the tagged text behind it):
// a table view's columns are hidden first, so columns the layout does not
// name stay hidden; bytes that are no layout leave the view as it was.
void TcxDBGridVKR::restauraLayout(TcxCustomGridView* view, const QByteArray& layout)
{
    auto* table = qobject_cast<TcxGridDBTableView*>(view);
    QList<ui::GridColumn> antes;
    if (table && table->Kind() == TcxViewKind::Table) {
        // A copy of the columns is kept before they are hidden, so a refused layout can be undone.
        // Only plain table views are prepared and put back this way.
        antes = table->Level()->columns;
        for (GridColumn& c : table->Level()->columns)
            c.visible = false;
    }
    const bool restaurou = view->RestoreFromStream(layout);
    // A layout of another grid names none of this one's columns: taken, it
    // would leave a grid that shows nothing.
    const bool semColunas = restaurou && table && table->Kind() == TcxViewKind::Table &&
                            !antes.isEmpty() && table->Level()->visibleColumns().isEmpty();
    if (!restaurou || semColunas) {
        if (table && table->Kind() == TcxViewKind::Table) {
            table->Level()->columns = antes;
            table->gridWidget()->model()->refresh();
        }
        // Tells apart a valid layout that shows none of this grid's columns from bytes that are no
        // layout at all. Both end in an exception, after the columns are back.
        if (semColunas)
            throw EConvertError(kConfiguracaoDeOutraGrade);
        throw EConvertError(QStringLiteral("A configuração gravada não é um layout da visão %1.").arg(view->Name()));
    }
}

// Applies stored content in two steps, styles first and layout second. The reset at the start
// means that content without the tagged part ends with default colours rather than those of the
// configuration shown before.
void TcxDBGridVKR::aplicaConteudo(TcxCustomGridView* view, const QByteArray& conteudo)
{
    SetarVariaveisPadrao();
    const QString texto = QString::fromLatin1(conteudo);
    const qsizetype inicio = texto.indexOf(QStringLiteral("<CONFIGURACAO>"));
    if (inicio >= 0) {
        // The 2 drops the line end that StringConfigAuxiliar writes after the closing tag.
        const QByteArray tags = texto.mid(inicio, texto.size() - inicio - 2).toLatin1();
        auto cor = [&](const char* tag) { return StringToColor(ObtemTagConfiguracao(tags, QLatin1String(tag))); };
        cxEstiloTitulo.SetColor(cor(components::kTagCorTitulo));
        cxEstiloTotalTitulo.SetColor(cor(components::kTagCorTotalTitulo));
        cxEstiloGrupo.SetColor(cor(components::kTagCorGrupo));
        cxEstiloLinha.SetColor(cor(components::kTagCorLinha));
        bool ok = false;
        const QString legenda = ObtemTagConfiguracao(tags, QLatin1String(components::kTagLegendaValor));
        cxEstiloGraficoLegenda.Tag = legenda.trimmed().toInt(&ok);
        // A legend that is not a whole number stops the restore here, before the layout is
        // touched.
        if (!ok)
            throw EConvertError(data::conversionMessage(data::ConversionFailure::Integer, legenda));
        // Must follow the reading of the Tag, since a chart's caption positions are derived from
        // it.
        AjustaPropriedadesDefault(false);
    }
    restauraLayout(view, conteudo);
}

void TcxDBGridVKR::aplicaConfiguracao(const QByteArray& conteudo)
{
    TcxCustomGridView* view = ActiveView();
    if (view)
        aplicaConteudo(view, conteudo);
}

// ---- Restore --------------------------------------------------------------------

QString TcxDBGridVKR::condicaoConfiguracao(const QString& nomeGrid) const
{
    // One condition serves the select, the update and the delete, so all three address the same
    // row. It starts with a space because it is appended straight to the statement. Both names are
    // compared in upper case, the way GravaPadraoGrid stores them.
    return QStringLiteral(" where USUARIO   = %1 and NOME_UNIT = %2 and NOME_GRID = %3 and CONTADOR  = %4")
        .arg(fUsuario)
        .arg(QuotedStr(NomeFormPai.toUpper()), QuotedStr(nomeGrid))
        .arg(fContador);
}

// The provider is kept between calls and rebuilt only when the remote server has changed. The data
// set is closed before the old provider is destroyed, and the caller must then assign the returned
// one to it. The remote server must not be null; RestauraPadraoGrid checks that first.
TDataSetProvider& TcxDBGridVKR::provedorDBGridVKR()
{
    if (!dspDBGridVKR_ || dspServer_ != fRemoteServer) {
        fcdsDBGridVKR->Close();
        dspDBGridVKR_ = std::make_unique<TRemoteProvider>(*fRemoteServer, QLatin1String(kProvedorGrade));
        dspServer_ = fRemoteServer;
    }
    return *dspDBGridVKR_;
}

// Loads the row for the current user, screen, view and fContador. False means there was no active
// view or no open connection. True means the query ran: with no stored row the view stays as it
// is, and AfterRestore is still called.
bool TcxDBGridVKR::RestauraPadraoGrid()
{
    try {
        copiaConfiguracaoGlobal();
        TcxCustomGridView* view = ActiveView();
        if (!view)
            return false;
        const QString sql = QStringLiteral("select CONFIGURACAO from GER_GRID_USUARIO") +
                            condicaoConfiguracao(view->Name().toUpper());
        TClientDataSet* ds = nullptr;
        if (fTecnologia != QLatin1String(kDataSnap)) {
            if (!fSQLConnection || !fSQLConnection->Connected())
                return false;
            sdsAux->SetSQLConnection(fSQLConnection);
            sdsAux->Close();
            sdsAux->Params.Clear();
            sdsAux->CommandText = sql;
            sdsAux->Open();
            ds = sdsAux.get();
        } else {
            if (!fRemoteServer || !fRemoteServer->SQLConnection || !fRemoteServer->SQLConnection->IsOpen())
                return false;
            fcdsDBGridVKR->Provider = &provedorDBGridVKR();
            fcdsDBGridVKR->Close();
            fcdsDBGridVKR->CommandText = sql;
            fcdsDBGridVKR->Open();
            ds = fcdsDBGridVKR.get();
        }
        if (!ds->IsEmpty()) {
            // The bytes are copied out before the data set closes, because its current record is
            // gone afterwards.
            const QByteArray conteudo = ds->FieldByName(QStringLiteral("CONFIGURACAO")).AsBytes();
            ds->Close();
            aplicaConteudo(view, conteudo);
        }
        ds->Close();
    } catch (const Exception& e) {
        throw Exception(mensagem("Erro ao restaurar as configurações da grade!",
                                 "¡Error al restaurar las configuraciones de la grada!") +
                        QLatin1Char('\n') + data::queryRefusalMessage(e.Message));
    }
    // Called outside the try block, so an error raised by the handler is not reported as a failed
    // restore.
    AfterRestoreConf(this);
    return true;
}

// ---- Save -----------------------------------------------------------------------

bool TcxDBGridVKR::GravaPadraoGrid(bool bLcSomenteUpdate)
{
    // Cleared first, so a reason left by an earlier save is not taken for this one. When there is
    // no view or connection the method answers false and the reason stays empty.
    ultimoErro_.clear();
    try {
        copiaConfiguracaoGlobal();
        TcxCustomGridView* view = ActiveView();
        if (!view)
            return false;
        const QString nomeGrid = view->Name().toUpper();
        // Counter 0 marks the default configuration and gets a fixed description in the grid's
        // language. Any other counter is described by the view's name.
        const QString descricao = fContador != 0 ? nomeGrid
                                  : fIdioma == 2 ? QStringLiteral("CONFIGURACIÓN PATRÓN")
                                                 : QStringLiteral("CONFIGURAÇÃO PADRÃO");
        const QByteArray conteudo = conteudoConfiguracao();
        // These parameters serve the insert. An update uses only the content and the condition, so
        // it leaves the stored description unchanged.
        TParams insercao;
        insercao.CreateParam(ftInteger, QStringLiteral("USUARIO")).SetAsInteger(fUsuario);
        insercao.CreateParam(ftString, QStringLiteral("NOMEUNIT")).SetAsString(NomeFormPai.toUpper());
        insercao.CreateParam(ftString, QStringLiteral("NOMEGRID")).SetAsString(nomeGrid);
        TParam& blob = insercao.CreateParam(ftBlob, QStringLiteral("CONFIGURACAO"));
        blob.Value = conteudo;
        insercao.CreateParam(ftInteger, QStringLiteral("CONTADOR")).SetAsInteger(fContador);
        insercao.CreateParam(ftString, QStringLiteral("DESCONF")).SetAsString(descricao.toUpper());
        const QString condicao = condicaoConfiguracao(nomeGrid);
        if (fTecnologia != QLatin1String(kDataSnap))
            return gravaClienteServidor(bLcSomenteUpdate, condicao, insercao, conteudo);
        return gravaDataSnap(bLcSomenteUpdate, condicao, insercao, conteudo);
    } catch (const Exception& e) {
        throw Exception(mensagem("Erro ao gravar as configurações da grade!",
                                 "¡Error al grabar las configuraciones de la grada!") +
                        QLatin1Char('\n') + session::textoParaUsuario(e.Message));
    }
}

namespace {

// The parameter names must match those GravaPadraoGrid creates. Some differ from their columns,
// such as NOMEUNIT for NOME_UNIT.
const QString kInsercao = QStringLiteral(
    "insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONFIGURACAO, CONTADOR, DES_CONFIGURACAO) "
    "values (:USUARIO, :NOMEUNIT, :NOMEGRID, :CONFIGURACAO, :CONTADOR, :DESCONF)");

QString comandoAtualizacao(const QString& condicao)
{
    return QStringLiteral("update GER_GRID_USUARIO set CONFIGURACAO = :CONFIGURACAO ") + condicao;
}

// The list is emptied first because the update has a single parameter; its condition carries the
// other values as literals.
void parametroConteudo(TParams& params, const QByteArray& conteudo)
{
    params.Clear();
    params.CreateParam(ftBlob, QStringLiteral("CONFIGURACAO")).Value = conteudo;
}

}  // namespace

// The replacement (delete, insert) or the update runs in one transaction of
// the connection (inside the caller's when one is open); any failure rolls it
// back, so the saved row stays as it was, and answers false.
bool TcxDBGridVKR::gravaClienteServidor(bool somenteUpdate, const QString& condicao, const TParams& insercao,
                                        const QByteArray& conteudo)
{
    if (!fSQLConnection)
        return false;
    sdsAux->SetSQLConnection(fSQLConnection);
    sdsAux->Close();
    session::TConexaoDireta& conexao = sdsAux->conexao();
    // Only a transaction started here is committed or rolled back here. Inside a caller's
    // transaction, both decisions stay with the caller.
    const bool propria = !conexao.InTransaction();
    if (propria)
        conexao.StartTransaction();
    bool gravou = true;
    try {
        if (somenteUpdate) {
            sdsAux->CommandText = comandoAtualizacao(condicao);
            parametroConteudo(sdsAux->Params, conteudo);
            sdsAux->ExecSQL();
        } else {
            // The delete has no parameters, so any left from an earlier command are removed before
            // it runs.
            sdsAux->Params.Clear();
            sdsAux->CommandText = QStringLiteral("delete from GER_GRID_USUARIO") + condicao;
            sdsAux->ExecSQL();
            sdsAux->CommandText = kInsercao;
            sdsAux->Params = insercao;
            sdsAux->ExecSQL();
        }
        if (propria)
            conexao.Commit();
    } catch (const Exception& e) {
        // The error does not travel further: the reason is kept in ultimoErro_ and the caller gets
        // false.
        ultimoErro_ = session::textoParaUsuario(e.Message);
        gravou = false;
        // Asks again whether the transaction is open, because the failure may have come from the
        // commit itself.
        if (propria && conexao.InTransaction())
            conexao.Rollback();
    }
    sdsAux->Params.Clear();
    sdsAux->Close();
    return gravou;
}

// The same through the application server: the proxy's transaction brackets
// the proxy's delete and the provider's insert (one server session).
bool TcxDBGridVKR::gravaDataSnap(bool somenteUpdate, const QString& condicao, const TParams& insercao,
                                 const QByteArray& conteudo)
{
    if (!fConexaoSC || !fSQLConnection || !fRemoteServer || !fRemoteServer->SQLConnection ||
        !fRemoteServer->SQLConnection->IsOpen())
        return false;
    TClientDataSet cds(QStringLiteral("cdsGrava"));
    TRemoteProvider provedor(*fRemoteServer, QLatin1String(kProvedorGrade));
    cds.Provider = &provedor;
    const bool propria = !fConexaoSC->EmTransacao();
    // The proxy reports failure by answering false, with the text in GetMensagemErro. Nothing has
    // been changed at this point, so there is nothing to roll back.
    if (propria && !fConexaoSC->IniciaTransacao()) {
        ultimoErro_ = session::textoParaUsuario(fConexaoSC->GetMensagemErro());
        return false;
    }
    try {
        if (somenteUpdate) {
            cds.CommandText = comandoAtualizacao(condicao);
            parametroConteudo(cds.Params, conteudo);
            cds.Execute();
        } else {
            // A refused delete is turned into an exception so that it takes the same path as a
            // failed insert: reason kept, own transaction rolled back, false returned.
            if (!fConexaoSC->ExecutaDML(QStringLiteral("delete from GER_GRID_USUARIO") + condicao, false))
                throw EDatabaseError(fConexaoSC->GetMensagemErro());
            cds.CommandText = kInsercao;
            cds.Params = insercao;
            cds.Execute();
        }
        if (propria && !fConexaoSC->ComitaTransacao())
            throw EDatabaseError(fConexaoSC->GetMensagemErro());
    } catch (const Exception& e) {
        ultimoErro_ = session::textoParaUsuario(e.Message);
        if (propria && fConexaoSC->EmTransacao())
            fConexaoSC->RollbackTransacao();
        return false;
    }
    return true;
}

// ---- First paint and clear ------------------------------------------------------

void TcxDBGridVKR::RestauraConfiguracaoPadrao()
{
    TcxCustomGridView* view = ActiveView();
    if (!view)
        return;
    // The angle brackets make the search exact: the mark "<Grid1>" is not found inside "<Grid10>",
    // as the bare name would be.
    const QString marca = QLatin1Char('<') + view->Name() + QLatin1Char('>');
    if (sPvListaAbasCriadas.contains(marca))
        return;
    // A table view the screen has not given its columns yet (a list bound at
    // its first search) has no design to keep: it is prepared once it has.
    if (auto* table = qobject_cast<TcxGridDBTableView*>(view); table && table->Level()->columns.isEmpty())
        return;
    // Prepared before the read: a view whose default could not be read is not
    // read again at every paint.
    sPvListaAbasCriadas += marca;
    try {
        // The design is stored between marks bearing the view's name before the saved default
        // replaces it. LimpaConfiguracao depends on this copy, so it has to come before the read.
        sPvConfiguracoes += QStringLiteral("<INICIO-%1>").arg(view->Name()).toLatin1() + view->StoreToStream() +
                            QStringLiteral("<FIM-%1>").arg(view->Name()).toLatin1();
        const int contador = fContador;
        // Counter 0 selects the default row. The caller's counter is put back on success and on
        // failure alike, because later saves and restores use it to choose their row.
        fContador = 0;
        try {
            RestauraPadraoGrid();
        } catch (...) {
            fContador = contador;
            throw;
        }
        fContador = contador;
    } catch (const Exception& e) {
        throw Exception(mensagem("Erro ao restaurar a configuração padrão da grade!",
                                 "¡Error al restaurar la configuración patrón de la grada!") +
                        QLatin1Char('\n') + e.Message);
    }
}

// Triggers the preparation of a view at its first paint. Only the active view qualifies, since
// RestauraConfiguracaoPadrao works on whichever view is active.
void TcxDBGridVKR::viewPainted(TcxCustomGridView* view)
{
    if (!RestauraConfig || view != ActiveView())
        return;
    try {
        RestauraConfiguracaoPadrao();
    } catch (const Exception& e) {
        // Reported after the paint, once per view.
        if (failedViews_.contains(view->Name()))
            return;
        failedViews_ << view->Name();
        // The text is copied because the exception no longer exists when the queued call runs.
        // Passing the grid as context drops the call if the grid is destroyed before then.
        const QString texto = e.Message;
        QMetaObject::invokeMethod(
            this, [texto] { ui::showException(Exception(texto)); }, Qt::QueuedConnection);
    }
}

void TcxDBGridVKR::LimpaConfiguracao()
{
    TcxCustomGridView* view = ActiveView();
    if (!view)
        return;
    try {
        // A view that was never prepared has no stored design, so there is nothing to return to
        // and the method leaves it alone.
        if (!sPvListaAbasCriadas.contains(QLatin1Char('<') + view->Name() + QLatin1Char('>')))
            return;
        const QByteArray inicio = QStringLiteral("<INICIO-%1>").arg(view->Name()).toLatin1();
        const QByteArray fim = QStringLiteral("<FIM-%1>").arg(view->Name()).toLatin1();
        const qsizetype de = sPvConfiguracoes.indexOf(inicio);
        // The end mark is sought only after the start mark. With the start mark at 0 and 10 bytes
        // long and the end mark at 50, the layout taken below is the 40 bytes from 10 on.
        const qsizetype ate = de < 0 ? -1 : sPvConfiguracoes.indexOf(fim, de + inicio.size());
        if (de < 0 || ate < 0)
            return;
        restauraLayout(view, sPvConfiguracoes.mid(de + inicio.size(), ate - de - inicio.size()));
        cxEstiloTitulo.SetColor(clDefault);
        cxEstiloGrupo.SetColor(clDefault);
        cxEstiloLinha.SetColor(clDefault);
        cxEstiloTotalTitulo.SetColor(clDefault);
        cxEstiloGraficoLegenda.Tag = 0;
    } catch (const Exception& e) {
        throw Exception(mensagem("Erro ao limpar as configurações da grade!",
                                 "¡Error al limpiar las configuraciones de la grada!") +
                        QLatin1Char('\n') + e.Message);
    }
}

void TcxDBGridVKR::AfterRestoreConf(QObject* Sender)
{
    if (AfterRestore)
        AfterRestore(Sender);
}
