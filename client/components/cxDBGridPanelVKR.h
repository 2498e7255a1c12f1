#pragma once
// The bar of buttons under a configurable grid: saved configurations,
// spreadsheet and HTML export, print, save and restore of the default
// configuration (and of any saved one through the buttons' right-click menus),
// collapse and expand of groups or master rows, the chart, and the choice of
// the grid it serves among the grids of a container.
//
// Exports and print check the user's functions 339 and 340 in
// GER_FUNCAO_USUARIO in every language. Files are written by the kit's writers
// (the spreadsheet with its sheet name) and opened with the desktop. Main
// thread only; every click runs guarded, so errors reach the error dialog.
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <memory>

#include "client/components/cxDBGridVKR.h"

class QLabel;
class QMenu;
class QToolButton;
class TdxComponentPrinter;
class TdxGridReportLink;
class TClientDataSet;
class TfrmMntcxDBGridConfiguracao;
class TField;

enum gTipoExpansao { teGrupo, teMasterDetail, teTodos };
enum gTipoGrafico { gValor, gQuantidade, gPercentuais, gTodos };
enum gPSOrientacao { PSRetrato, PSPaisagem };

namespace components {

// The name an export proposes: "ArquivoExportação_" + "yymmddhhnnssz" + ".xls"
// for the standard spreadsheet (the milliseconds without leading zeros), the
// fixed single-row and HTML names otherwise; Spanish names for `idioma` 2.
enum class TipoExportacao { Planilha, LinhaUnica, Html };
QString NomePadraoExportacao(TipoExportacao tipo, int idioma, const QDateTime& agora);

// A filter condition on one field for the detail rows of a master: text
// values quoted with inner quotes doubled, numbers in the filter's own syntax
// ("." as the decimal separator).
QString CondicaoFiltro(const TField& campo);

// The picture of a button, drawn for its resource key ("EXCEL", "IMPPOPUP", ...).
QIcon GlyphPainel(const QString& chave);

}  // namespace components

class TcxDBGridPanelVKR : public QWidget {
    Q_OBJECT
public:
    explicit TcxDBGridPanelVKR(QWidget* parent = nullptr);
    ~TcxDBGridPanelVKR() override;

    // ---- Published properties --------------------------------------------------
    TcxDBGridVKR* cxDBGridVKR() const { return grid_; }
    void SetcxDBGridVKR(TcxDBGridVKR* grid);
    QWidget* ComponentePaiGrid() const { return containerGrids_; }
    void SetComponentePaiGrid(QWidget* container);
    int Idioma = 1;
    gTipoExpansao TipoAgrupaExpande = teGrupo;
    gTipoGrafico TipoGrafico = gTodos;
    TcxGridDBChartView* Grafico = nullptr;
    bool SetarGraficoPadrao = true;
    bool HabilitarBotoesAgrupamentoAutomatico = true;
    bool PanelSimples() const { return panelSimples_; }
    void SetPanelSimples(bool simples);
    bool VisibleBtnGrafico() const { return visibleBtnGrafico_; }
    void SetVisibleBtnGrafico(bool visible);
    // The Enabled state of each button.
    bool EnableDefault() const;
    void SetEnableDefault(bool on);
    bool EnableExcel() const;
    void SetEnableExcel(bool on);
    bool EnableHTML() const;
    void SetEnableHTML(bool on);
    bool EnableImprimir() const;
    void SetEnableImprimir(bool on);
    bool EnableSalvarConf() const;
    void SetEnableSalvarConf(bool on);
    bool EnableRestaurarConf() const;
    void SetEnableRestaurarConf(bool on);
    bool EnableAgrupa() const;
    void SetEnableAgrupa(bool on);
    bool EnableDesagrupa() const;
    void SetEnableDesagrupa(bool on);
    bool EnableGrafico() const;
    void SetEnableGrafico(bool on);
    QMenu* PopUpImprimir() const { return popUpImprimir_; }
    void SetPopUpImprimir(QMenu* menu);
    QString Tecnologia;
    TDSProviderConnection* RemoteServer = nullptr;
    TdmConexaoServerClient* ConexaoServerClient = nullptr;

    // Export and print settings.
    QString ArqExcelExporta;
    QString ArqHTMLExporta;
    bool FormatoNativo = true;  // spreadsheet cells hold the fields' own types; off, the texts shown
    QString NomeAbaExcel;
    bool ExpExcelRegistroUnico = false;
    QString TituloRelatorio;
    QString DescEmpresa;
    QString DescRevenda;
    QString NomeUsuario;
    QString LogoTipo;  // a bitmap's bytes carried as text (one byte a character)
    QString TextoFootNotes;
    gPSOrientacao RelOrientacao = PSRetrato;
    bool AjustarAPagina = false;
    bool EncolherAPagina = false;
    bool ImprimirUmGrupoPorPagina = false;
    bool ImprimirBandHeaders = true;
    bool ImprimirGroupFooters = true;
    bool ImprimirCaption = true;
    bool ImprimirHeaders = true;
    bool ImprimirFooters = true;
    bool ImprimirFilterBar = true;

    // The form that holds the panel.
    QWidget* FormPai = nullptr;

    // ---- Children ----------------------------------------------------------------
    QLabel* pnlMensagem;
    QLabel* imgGrids;
    QToolButton* btnDefault;
    QToolButton* btnExcel;
    QToolButton* btnHTML;
    QToolButton* btnImprimir;
    QToolButton* btnSalvar;
    QToolButton* btnRestaurar;
    QToolButton* btnAgrupar;
    QToolButton* btnExpandir;
    QToolButton* btnGrafico;
    // The right-click menus of the save and restore buttons while attached
    // (null when the list of configurations was empty), the grid chooser and
    // the Excel button's menu (single-row option only).
    QMenu* MenuSalvar() const { return menuSalvarAnexado_; }
    QMenu* MenuAbrir() const { return menuAbrirAnexado_; }
    QMenu* MenuGrids() const { return menuGrids_; }
    QMenu* MenuExcel() const { return menuExcel_; }

    // ---- Operations -----------------------------------------------------------------
    void AjustaOpcoesAgrupamento();
    void Imprimir();
    // The print's report link while its preview is shown.
    TdxGridReportLink* LinkImpressao() const { return linkAtual_; }

    // The buttons' and menus' actions (what a click runs).
    void btnDefaultClick();
    void btnExcelClick();
    void ExportacaoPadrao();
    void ExportacaoLinhaUnica();
    void btnHTMLClick();
    void btnImprimirClick();
    void btnSalvarClick();
    void btnRestaurarClick();
    void btnAgruparClick();
    void btnExpandirClick();
    void btnGraficoClick();
    void imgGridsClick();
    // The pointer moved over a button.
    void BotaoMouseMove();
    // Rebuilds the save and open menus from the stored configurations.
    void MontaMenusConfiguracao();
    void AplicaTextos();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* novoBotao(const QString& nome);
    void carregaGlyphs();
    void atualizaImagemGrids();
    void preencheMenuGrids();
    void marcaGridAtual();
    bool gradeAssociada();
    bool conexaoOk() const;
    bool permissao(int funcao);
    QString localizaArquivo(components::TipoExportacao tipo, const QString& nomePadrao, bool pastaExportacao);
    TcxGridDBTableView* visaoTabela() const;
    void percorreLinhas(bool expandir);
    void menuConfiguracao(TClientDataSet& cds, QMenu* menu, bool salvar);
    TfrmMntcxDBGridConfiguracao* criaFormConfiguracao();
    QString condicaoConfiguracoes() const;
    void erro(const QString& portugues, const QString& espanhol);
    // "Não foi possível gravar a configuração!" and the grid's reason, if any.
    void erroGravacao();

    TcxDBGridVKR* grid_ = nullptr;
    QList<QMetaObject::Connection> agrupamentoSeguido_;  // the views' rebuilds, while bound
    QWidget* containerGrids_ = nullptr;
    bool panelSimples_ = false;
    bool visibleBtnGrafico_ = true;
    bool cancelar_ = false;
    bool textosAplicados_ = false;
    bool agrupamentoInicial_ = false;
    QString visaoMenus_;
    QMenu* popUpImprimir_ = nullptr;
    QMenu* menuSalvar_;
    QMenu* menuAbrir_;
    QMenu* menuGrids_;
    QMenu* menuExcel_ = nullptr;
    QMenu* menuSalvarAnexado_ = nullptr;
    QMenu* menuAbrirAnexado_ = nullptr;
    bool abreArquivo_ = true;
    std::unique_ptr<TdxComponentPrinter> impressora_;
    TdxGridReportLink* linkAtual_ = nullptr;
};
