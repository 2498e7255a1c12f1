#pragma once
// TcxDBGridVKR: the data grid of the screens. Its views (table, banded table,
// chart) sit one per tab; each keeps per user, form and view saved
// configurations in GER_GRID_USUARIO: the view's layout bytes followed by a
// tagged text with the four style colours and the chart value-caption choice.
// The first paint of each view keeps its design layout in memory and restores
// the user's configuration 0; saving, opening other configurations and
// clearing are driven from outside (the button panel and the configurations
// form).
//
// Reads and writes go through one of two roads, chosen anew at every save and
// restore from the process-wide settings (UVariaveis.h): "DATASNAP" through
// the provider "dspDBGridVKR" and the connection proxy, anything else through
// the grid's own SQL connection. A save replaces a row inside one transaction
// and answers false when any statement fails, so the old row survives.
// Main thread only.
#include "platform/ui/ChartView.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Grid.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;
class QTabBar;
class TClientDataSet;
class TDataSetProvider;
class TParams;
class TSQLConnection;
class TSQLDataSet;
class TdmConexaoServerClient;
class TcxDBGridVKR;
struct TDSProviderConnection;

// A named colour with an integer tag that views point their style slots at;
// a change of colour reaches every view that points at the style.
class TcxStyle {
public:
    TcxStyle(TcxDBGridVKR* grid, const QString& name, TColor color);
    TcxStyle(const TcxStyle&) = delete;
    TcxStyle& operator=(const TcxStyle&) = delete;

    QString Name;
    int Tag = 0;
    TColor Color() const { return color_; }
    void SetColor(TColor color);

private:
    TcxDBGridVKR* grid_;
    TColor color_;
};

enum class TcxViewKind { Table, BandedTable, Chart };

// One view of the grid, shown in its own tab of the grid.
class TcxCustomGridView : public QWidget {
    Q_OBJECT
public:
    TcxCustomGridView(TcxDBGridVKR* grid, const QString& name);

    // The view's component name ("vwResultado").
    QString Name() const { return objectName(); }
    virtual TcxViewKind Kind() const = 0;
    TcxDBGridVKR* Owner() const { return grid_; }
    // The caption of the view's tab.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    // The view's layout with its filter and summaries, as layout bytes.
    virtual QByteArray StoreToStream() const = 0;
    // Restores a layout that may be followed by other bytes (they are not
    // read); false when the bytes do not start with a layout of this kind.
    virtual bool RestoreFromStream(const QByteArray& bytes) = 0;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TcxDBGridVKR* grid_;
    QString caption_;
};

// The style slots of a table view, pointing at styles of the grid (null: the
// widget's own look).
struct TcxGridTableViewStyles {
    TcxStyle* Content = nullptr;
    TcxStyle* ContentOdd = nullptr;
    TcxStyle* Footer = nullptr;
    TcxStyle* Group = nullptr;
    TcxStyle* Header = nullptr;
};

// A data-aware table view: a grid widget whose top level is the view.
class TcxGridDBTableView : public TcxCustomGridView {
    Q_OBJECT
public:
    TcxGridDBTableView(TcxDBGridVKR* grid, const QString& name);

    TcxViewKind Kind() const override { return TcxViewKind::Table; }
    ui::GridWidget* gridWidget() const { return widget_; }
    // The view's top level (its columns, sorting, grouping, summaries); named
    // after the view.
    ui::GridLevel* Level() const { return widget_->root(); }
    // Binds the view to a source (a TDataSetTableModel) with these columns.
    // Bound again with the columns as before (a search), a grid that restores
    // configurations (RestauraConfig) keeps the user's layout (order, widths,
    // hidden columns, sorting, grouping); changed columns take their design.
    void SetSource(QAbstractItemModel* source, const QList<ui::GridColumn>& columns);

    TcxGridTableViewStyles Styles;
    // Re-reads the colours of the styles the slots point at.
    void applyStyles();

    // Options the grid sets on its views at construction.
    bool GroupByBoxVisible() const { return groupByBox_; }
    void SetGroupByBoxVisible(bool on);
    bool Editing = false;

    QByteArray StoreToStream() const override;
    bool RestoreFromStream(const QByteArray& bytes) override;

protected:
    TcxGridDBTableView(TcxDBGridVKR* grid, const QString& name, bool banded);

private:
    ui::GridWidget* widget_;
    bool groupByBox_ = false;
    QStringList designFields_;  // the columns the screen last bound, as declared
};

// A data-aware banded table view: columns under band captions; a restore does
// not hide the columns the stored layout does not name.
class TcxGridDBBandedTableView : public TcxGridDBTableView {
    Q_OBJECT
public:
    TcxGridDBBandedTableView(TcxDBGridVKR* grid, const QString& name);
    TcxViewKind Kind() const override { return TcxViewKind::BandedTable; }
};

// Where the values of a chart diagram show their captions.
enum class TcxValueCaptionPosition {
    None, Center, InsideBase, InsideEnd, OutsideEnd, OutsideEndWithLeaderLines, Below, Above, Left
};

enum class TcxChartDiagramKind { Column, Bar, Pie, Line, Area };

// One series of a chart view: the values of one field.
struct TcxGridDBChartSeries {
    QString name;  // "cxSerieVLR_VENDA"; the panel shows series by "_VLR", "_QTD", "_PER"
    QString fieldName;
    QString displayText;
    bool visible = true;
};

// A data-aware chart view: one category per row of its source, one series a
// value field, drawn by the active diagram.
class TcxGridDBChartView : public TcxCustomGridView {
    Q_OBJECT
public:
    TcxGridDBChartView(TcxDBGridVKR* grid, const QString& name);

    TcxViewKind Kind() const override { return TcxViewKind::Chart; }
    ui::GridChartView* chartView() const { return chart_; }
    void SetSource(QAbstractItemModel* source, const QString& categoryField);

    QList<TcxGridDBChartSeries> Series;
    TcxChartDiagramKind ActiveDiagram = TcxChartDiagramKind::Column;
    // The value-caption position of each diagram.
    TcxValueCaptionPosition ValueCaptionPosition(TcxChartDiagramKind diagram) const;
    void SetValueCaptionPosition(TcxChartDiagramKind diagram, TcxValueCaptionPosition position);

    // Legend, tool box and diagram selector.
    bool LegendVisible = true;
    bool ToolBoxBorder = true;
    bool ToolBoxCustomizeButton = false;
    bool ToolBoxDiagramSelector = false;

    // Draws the chart again from the source, the series and the diagram.
    void Refresh();

    QByteArray StoreToStream() const override;
    bool RestoreFromStream(const QByteArray& bytes) override;

private:
    ui::GridModel* model_;
    ui::GridChartView* chart_;
    QString categoryField_;
    TcxValueCaptionPosition positions_[5] = {};
};

namespace components {

// The value-caption choices of a saved configuration (0 "Não mostrar",
// 1 "Centro", 2 "Base", 3 "Topo", 4 "Fora da Área") as each diagram places
// its captions; a choice out of 0-4 gives none.
TcxValueCaptionPosition valueCaptionPosition(int choice, TcxChartDiagramKind diagram);
// The choice that gives a diagram's caption position (0 when none does).
int valueCaptionChoice(TcxChartDiagramKind diagram, TcxValueCaptionPosition position);

// The tagged-text names of a configuration content.
inline constexpr char kTagConfiguracao[] = "CONFIGURACAO";
inline constexpr char kTagCorTitulo[] = "COR-BKG-TITULO";
inline constexpr char kTagCorGrupo[] = "COR-BKG-GRUPO";
inline constexpr char kTagCorLinha[] = "COR-BKG-LINHA";
inline constexpr char kTagCorTotalTitulo[] = "COR-BKG-TOTTITULO";
inline constexpr char kTagLegendaValor[] = "LEG-BKG-VALOR";

// Renders a grouped grid with a saved configuration (colours, zebra rows,
// summaries) to a PNG file (offscreen screens).
bool RenderGradeConfigurada(const QString& path);

}  // namespace components

class TcxDBGridVKR : public QWidget {
    Q_OBJECT
public:
    explicit TcxDBGridVKR(QWidget* parent = nullptr);
    ~TcxDBGridVKR() override;

    // The grid's component name.
    QString Name() const { return objectName(); }
    QString HelpKeyword;

    // ---- Views ----------------------------------------------------------------
    // Views are created by the grid, one tab each, in creation order; the first
    // becomes the active one.
    TcxGridDBTableView* CreateTableView(const QString& name);
    TcxGridDBBandedTableView* CreateBandedTableView(const QString& name);
    TcxGridDBChartView* CreateChartView(const QString& name);
    int ViewCount() const;
    TcxCustomGridView* View(int index) const;
    TcxCustomGridView* FindView(const QString& name) const;
    TcxCustomGridView* ActiveView() const;
    void SetActiveView(TcxCustomGridView* view);
    // Whether a view's tab is shown (a chart level shown on demand).
    void SetViewVisible(TcxCustomGridView* view, bool visible);
    // The tabs of the views above the views (the chart defaults put them there).
    bool DetailTabsTop() const;
    void SetDetailTabsTop(bool top);

    // ---- Properties -----------------------------------------------------------
    int Usuario() const { return fUsuario; }
    void SetUsuario(int usuario) { fUsuario = usuario; }
    int Contador() const { return fContador; }
    void SetContador(int contador) { fContador = contador; }
    int Idioma() const { return fIdioma; }
    void SetIdioma(int idioma) { fIdioma = idioma; }
    TSQLConnection* SQLConnection() const { return fSQLConnection; }
    void SetSQLConnection(TSQLConnection* connection) { fSQLConnection = connection; }
    QString ArqExcelExporta() const { return fsPvNomeArquivoExcel; }
    void SetArqExcelExporta(const QString& name) { fsPvNomeArquivoExcel = name; }
    QString ArqHTMLExporta() const { return fsPvNomeArquivoHTML; }
    void SetArqHTMLExporta(const QString& name) { fsPvNomeArquivoHTML = name; }
    bool Zebrar() const { return fZebrar; }
    void SetZebrar(bool value) { AjustaZebra(value); }
    QString Tecnologia() const { return fTecnologia; }
    void SetTecnologia(const QString& tecnologia) { fTecnologia = tecnologia; }
    TDSProviderConnection* RemoteServer() const { return fRemoteServer; }
    void SetRemoteServer(TDSProviderConnection* server) { fRemoteServer = server; }
    TdmConexaoServerClient* ConexaoSC() const { return fConexaoSC; }
    // Raised after every successful restore.
    std::function<void(QObject* sender)> AfterRestore;

    // ---- Public fields --------------------------------------------------------
    TcxStyle cxEstiloTitulo;
    TcxStyle cxEstiloGrupo;
    TcxStyle cxEstiloLinha;
    TcxStyle cxEstiloTotalTitulo;
    TcxStyle cxEstiloGraficoLegenda;  // Tag: the chart value-caption choice, 0 to 4
    TcxStyle cxEstiloZebrado;
    TcxStyle cxEstiloNormal;
    // The form or frame that holds the grid, and the form that holds it.
    QString NomeFormPai;
    QWidget* FormPai = nullptr;
    // Whether the first paint of a view restores configuration 0.
    bool RestauraConfig = true;

    // ---- Operations -----------------------------------------------------------
    void AjustaZebra(bool Value);
    void SetarVariaveisPadrao();
    void AjustaPropriedadesDefault(bool bLcReiniciaCores);
    void SetarPadraoGraficoVKR(TcxGridDBChartView* grafico);
    // One tag of a configuration content ("0" for a missing "LEG-BKG-VALOR",
    // "clDefault" for any other missing tag).
    QString ObtemTagConfiguracao(const QByteArray& StrStream, const QString& sLcTagIni) const;
    // The tagged text of the current styles.
    QString StringConfigAuxiliar() const;
    // Restores configuration Contador of the active view; false when the
    // connection it needs is missing or closed; true also when no row exists.
    bool RestauraPadraoGrid();
    // Saves the active view as configuration Contador; false when the
    // connection is missing or a statement failed (the old row is kept).
    bool GravaPadraoGrid(bool bLcSomenteUpdate);
    // Prepares the active view once: keeps its design layout, restores
    // configuration 0.
    void RestauraConfiguracaoPadrao();
    // The active view back to its design layout, the styles to their defaults.
    void LimpaConfiguracao();
    void AfterRestoreConf(QObject* Sender);

    // Applies a configuration content to the active view as a restore does:
    // styles from the tagged text (when present), then the layout.
    void aplicaConfiguracao(const QByteArray& conteudo);
    // The configuration content of the active view: its layout bytes followed
    // by the tagged text (what a save stores).
    QByteArray conteudoConfiguracao() const;
    // Called by a view when it paints: the first paint of a view prepares it;
    // a failure is reported once through the error dialog, never thrown.
    void viewPainted(TcxCustomGridView* view);
    // Called by the styles when their colour changes.
    void stylesChanged();
    // Why the last save answered false, in the user's words (a refusal of the
    // database's engine read into its kind, the server's own text as it is);
    // empty after a save that worked or failed for want of a connection.
    QString ultimoErro() const { return ultimoErro_; }

private:
    void addView(TcxCustomGridView* view);
    void copiaConfiguracaoGlobal();
    void localizaFormPai();
    QString condicaoConfiguracao(const QString& nomeGrid) const;
    void aplicaConteudo(TcxCustomGridView* view, const QByteArray& conteudo);
    void restauraLayout(TcxCustomGridView* view, const QByteArray& layout);
    bool gravaClienteServidor(bool somenteUpdate, const QString& condicao, const TParams& insercao,
                              const QByteArray& conteudo);
    bool gravaDataSnap(bool somenteUpdate, const QString& condicao, const TParams& insercao,
                       const QByteArray& conteudo);
    TDataSetProvider& provedorDBGridVKR();
    QString mensagem(const char* portugues, const char* espanhol) const;

    TSQLConnection* fSQLConnection = nullptr;
    int fIdioma = 1;
    int fUsuario = 0;
    int fContador = 0;
    QString fTecnologia;
    QString nomeAchado_;  // the owner's name as the owner search found it
    QMetaObject::Connection nomeDono_;
    QString sPvListaAbasCriadas;
    QString fsPvNomeArquivoExcel;
    QString fsPvNomeArquivoHTML;
    QByteArray sPvConfiguracoes;
    bool fZebrar = false;
    TDSProviderConnection* fRemoteServer = nullptr;
    TdmConexaoServerClient* fConexaoSC = nullptr;

    std::unique_ptr<TSQLDataSet> sdsAux;
    std::unique_ptr<TClientDataSet> fcdsDBGridVKR;
    std::unique_ptr<TDataSetProvider> dspDBGridVKR_;
    const TDSProviderConnection* dspServer_ = nullptr;
    QString ultimoErro_;

    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QList<TcxCustomGridView*> views_;
    QStringList failedViews_;
};
