#pragma once
// TfrmCalculoComissao, "Cálculo de Comissões": the user picks a calculation
// period and the commission schemes to run, runs them ("&Calcular") and reads
// the result in a three-level grid (salesperson summary, per-rule rows, the
// documents of the rule's kind).
//
// The run itself, the result datasets and the scheme list live in the
// calculation engine (no widget); the screen drives it, shows its datasets,
// answers its progress (the panel pnlProgressao) and its view hints (the
// result views detached while the datasets fill, expanded afterwards). While a
// run is under way the screen takes no second run and refuses clearing,
// exporting, paying, reopening and closing.
//
// Paying and reopening (CalculoComissaoPagamento.cpp, on the engine's
// Paga/Reabre), the payroll export to files and payroll rows
// (CalculoComissaoExportacao.cpp) and to the payroll web API
// (CalculoComissaoHumanus.cpp) each have their own file.
#include <QIcon>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "client/commissions/CalculationEngine.h"
#include "client/commissions/ExportacaoFolha.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/Forms.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QFile;
class QIODevice;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TClientDataSet;
class TDatePicker;
class TSelRegistro;
class TcxDBGridPanelVKR;
class TcxDBGridVKR;
class TcxGridDBBandedTableView;
class TcxGridDBTableView;
class TdmVazozidizIzovezodazor;

namespace ui {
class GridLevel;
struct GridCustomDraw;
}  // namespace ui

namespace commissions {

// What the calculation screen asks of the main window, which lies above it:
// the period label ("Período Cálculo Comissão : ..." fitted to the window) and
// the clearing of both period labels. The main window fills the slots when it
// is created; empty slots do nothing (no main window, as in tests).
struct JanelaPrincipalCalculo {
    std::function<void(const QString& texto)> periodoCalculo;
    std::function<void()> limpaPeriodos;
};
JanelaPrincipalCalculo& janelaPrincipalCalculo();

// ---- Payroll web API (CalculoComissaoHumanus.cpp) ----------------------------
// Asks for a code (caption "Informe o código", prompt `rotulo` + ":") until the
// user gives a non-blank one of at most `tamanhoMaximo` characters, which is
// returned trimmed; cancelling returns an empty text.
QString informaCodigo(const QString& rotulo, int tamanhoMaximo);

}  // namespace commissions

class TfrmCalculoComissao : public ui::Form, public commissions::CalculationProgress, public commissions::CalculationViews {
    Q_OBJECT
public:
    // Works on `dm` (the process's commission data module when null).
    explicit TfrmCalculoComissao(QWidget* parent = nullptr, TdmVazozidizIzovezodazor* dm = nullptr);
    ~TfrmCalculoComissao() override;

    // ---- Pages ------------------------------------------------------------------
    QTabWidget* pgeCalculo;
    QWidget* tabCalculo;
    QWidget* tabResultado;
    QWidget* tabLegenda;  // never shown as a tab: panels other operations borrow

    // ---- Calculation tab ------------------------------------------------------
    QLineEdit* edtPeriodo;
    QToolButton* btnSelPeriodo;
    TDatePicker* edtDataIni;
    TDatePicker* edtDataFim;
    QWidget* pnlOpcoes;  // holds the two groups the screen's defaults keep
    QGroupBox* gbxOpcoesCalculo;
    QCheckBox* chkMostrarZerados;
    QCheckBox* chkSoAtivas;
    QCheckBox* chkMostrarRegrasZeradas;
    QCheckBox* chkConsiderarOSsemFormaPagamento;
    QGroupBox* grbTxtRodape;
    QPlainTextEdit* memTxtRodape;
    TcxDBGridVKR* grdFormulas;
    TcxGridDBTableView* vwFormulas;
    QLabel* imgLegendaPaga;
    QLabel* lblLegendaPaga;
    QPushButton* btnTodos;
    QPushButton* btnDesmarca;
    QPushButton* btnExecutar;
    QPushButton* btnLimpar;
    QPushButton* btnExportarTodos;
    QPushButton* btnGravar;
    QPushButton* btnReabrir;
    QPushButton* btnFechar;
    QFrame* pnlProgressao;
    QLabel* Label3;
    QLabel* Label19;
    QLabel* lblTipoComissao;
    QProgressBar* pbProgressao;
    TSelRegistro* SelRegistro;
    // The screen's image list: the paid icon first, the one to compute second.
    QList<QIcon> imlFormulas;

    // ---- Result tab -------------------------------------------------------------
    TcxDBGridVKR* grdComissao;
    TcxGridDBBandedTableView* vwResumo;
    ui::GridLevel* vwRegraComissao;
    ui::GridLevel* lvlAnalitico;  // the document level: one view per rule kind
    ui::GridLevel* vwAnaliticoVeiculo;
    ui::GridLevel* vwAnaliticoPecas;
    ui::GridLevel* vwAnaliticoOficina;
    ui::GridLevel* vwAnaliticoBoqueta;
    ui::GridLevel* vwAnaliticoAgendamento;
    TcxDBGridPanelVKR* pnlComissao;
    QCheckBox* chkQuebraPagina;  // "Quebrar página por Vendedor", hidden
    QPushButton* BitBtn15;

    // ---- Legend tab ---------------------------------------------------------------
    QFrame* pnlMensagem;
    QPlainTextEdit* memMensagem;

    // ---- Payroll export (CalculoComissaoExportacao) ---------------------------------
    // Panels of the legend tab that the export's dialogs borrow: the target
    // ("Tipo de Folha"), the two dates of the payroll table, the file name.
    QFrame* pnlFolha;
    QPushButton* btnFolhaOnline;    // "Metadados On Line", result 1
    QPushButton* btnFolhaTexto;     // "Arquivo Texto", result 2
    QPushButton* btnFolhaCSV;       // "Arquivo CSV", result 3
    QPushButton* btnHumanusWebServ;  // "Integração Humanus", result 5
    QFrame* pnlDatas;
    TDatePicker* edtDtaVencimento;
    TDatePicker* edtDtaLancamento;
    QPushButton* btnOkDatas;
    QPushButton* btnCancelaDatas;
    QFrame* pnlArquivo;
    QLineEdit* edtArqFolha;
    QToolButton* btnExplora;
    QPushButton* btnOkArquivo;
    QPushButton* btnCancelaArquivo;
    // The export kind chosen: 1 payroll table, 2 text file, 3 CSV file, 5 web API
    // (the target dialog's modal results).
    int iLcTipo = 0;
    static constexpr int kFolhaOnline = 1;
    static constexpr int kArquivoTexto = 2;
    static constexpr int kArquivoCsv = 3;
    static constexpr int kIntegracaoHumanus = 5;
    // Runs the save dialog and puts the chosen name into edtArqFolha.
    virtual void btnExploraClick();
    // Writes the line of the current rule row into the open payroll file.
    void ExportaLayoutFolha();
    // Stores the MET_COMISSAO row of the current rule row.
    void AtualizaMetadadosOnline(TDateTime vencimento, TDateTime lancamento);

    // The engine: scheme list, result datasets, working fields and the run.
    commissions::CalculationEngine& motor() { return *motor_; }

    // ---- Handlers ---------------------------------------------------------------
    void initForm() override;  // FormCreate
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose(TCloseAction& action) override;
    virtual void btnSelPeriodoClick();
    virtual void btnTodosClick();
    virtual void btnDesmarcaClick();
    virtual void btnExecutarClick();
    virtual void btnLimparClick();
    virtual void btnFecharClick();
    virtual void btnExportarTodosClick();
    virtual void btnGravarClick();
    virtual void btnReabrirClick();
    // "Integração Humanus" of the payroll target dialog.
    virtual void btnHumanusWebServClick();
    virtual void chkQuebraPaginaClick();
    // Double-click on a per-rule row: in the "Regra" column, the rule screen
    // opens on that rule for consultation.
    virtual void vwRegraComissaoCellDblClick(int sourceRow, const QString& fieldName);
    bool vwFormulasCustomDrawCell(const ui::GridCustomDraw& d);
    bool vwFormulasDES_TIPO_CALCULOCustomDrawCell(const ui::GridCustomDraw& d);
    // The document view under a per-rule row of the rule kind `tipoRegra`
    // (null for a kind without one).
    ui::GridLevel* lvlAnaliticoGetGridView(const QString& tipoRegra) const;
    // Writes "TOTAL " + the group's text into the first group summary of each
    // group of a document view with a customer column.
    QString MyAfterSummary(const ui::GridLevel* level, int itemIndex, const QString& displayText,
                           const QString& text) const;

    // ---- Operations -------------------------------------------------------------
    void CarregaFormulas(const QString& pModo);
    void TotalizaResumo(ui::GridLevel* view);
    void TotalizaAnalitico(ui::GridLevel* view);
    void PreparaRelatorio(TcxDBGridPanelVKR* painel);
    void ExibeMensagemPainel(const QString& pTitulo, const QString& pMensagem, int pLargura, int pAltura);
    // The closing information of an export: a message box, or, when it names
    // more lines than a box shows on any screen (a long list of entries
    // withdrawn), the message window, which scrolls; titled by its first line.
    void ExibeConclusao(const QString& texto);

    // Whether a run is under way (the screen refuses the actions it guards).
    bool emExecucao() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // ---- Engine interfaces --------------------------------------------------------
    void showPanel() override;
    void hidePanel() override;
    void setSchemeText(const QString& texto) override;
    void setRuleText(const QString& texto) override;
    void setPhaseText(const QString& texto) override;
    void setMaximum(int maximo) override;
    void setPosition(int posicao) override;
    void step() override;
    void processEvents() override;
    void detachFormulas() override;
    void reattachFormulas() override;
    void prepareReport() override;
    void detachResults() override;
    void reattachResults() override;
    void totalize() override;
    void expandAll() override;
    void setColumnVisible(const QString& view, const QString& field, bool visible) override;

private:
    void montaCalculo();
    void montaResultado();
    void montaLegenda();
    void montaVisoesAnaliticas();
    // Widens the result grid's columns whose caption would be cut.
    void alargaColunas();
    // Payroll export: the three panels, a dialog lent a panel, the export's state.
    void montaExportacao();
    TModalResult dialogoPainel(QFrame* painel, const QString& titulo);
    // The due and entry dates as the dates panel shows them once it closes
    // with OK: an empty picker is the processing date; a text that is no date
    // of 1900 on is never replaced by another: it is told (unless the picker
    // told it on being left) and the panel opens again. False: cancelled.
    bool datasDaExportacao(TDateTime& vencimento, TDateTime& lancamento);
    bool dataRecusada_ = false;  // a dates panel's picker refused a text since the panel opened
    // The entries of the marked schemes into the payroll table (no file) or
    // the file, and the messages that close the export.
    QString nomeArquivoFolha(const QString& digitado) const;
    void exportaEntradas(TDateTime vencimento, TDateTime lancamento);
    void produzEntradas(TDateTime vencimento, TDateTime lancamento, QIODevice* arquivo);
    // What the export does with a marked scheme, from what the result holds
    // of it (the computed rows, or the payment reloaded), never from what the
    // display filter hides: a scheme holding no rule row has its earlier
    // export withdrawn from the payroll table (only a scheme of the result);
    // one holding rows sends them all when one is shown, or, to the payroll
    // table, when an earlier export of the period is to be replaced.
    enum class DecisaoFolha { Nada, Envia, Retira };
    DecisaoFolha decisaoFolha(int empresa, int revenda, int formula, bool online);
    static QString filtroFormula(int empresa, int revenda, int formula);
    // Whether a marked scheme has an entry to send to the target.
    bool haEntradasFolha(bool online);
    // A marked scheme the export passes over (DecisaoFolha::Nada), as the
    // closing message names it: "F - D: why".
    QString formulaNaoEnviada(int empresa, int revenda, int formula, const QString& descricao) const;
    // Every marked scheme the target would pass over, one line each.
    QStringList formulasNaoEnviadas(bool online);
    // The scheme on the schemes list's current row, when it is marked
    // (EXECUTA "S"): what the export and the integration go through.
    struct FormulaMarcada {
        int empresa;
        int revenda;
        int formula;
        QString descricao;
    };
    static std::optional<FormulaMarcada> formulaMarcada(TClientDataSet& formulas);
    // The closing message's sentence naming the marked schemes not sent;
    // empty when every one went.
    static QString textoNaoEnviadas(const QStringList& naoEnviadas);
    // The payment a scheme reloaded as paid shows, as CpfsDaFolha names it;
    // empty for a computed scheme.
    QString pagamentoDaFormula(int empresa, int revenda, int formula, const QString& descricao) const;
    // Whether a marked scheme of the result holds no rule row and rows of an
    // earlier export of the period are in the payroll table, to be withdrawn.
    bool haRetiradasFolha();
    // The payroll rows of the export under way, made at its first use.
    commissions::MetadadosOnline& metadadosDaExportacao(TDateTime vencimento, TDateTime lancamento);
    // Puts back the rule rows' display filter as the export found it.
    void restauraFiltroRegras(const QString& filtro, bool filtrado);
    QIODevice* fPvArqFolha = nullptr;   // the open payroll file while an export writes it
    bool bPvArquivoCsv = false;
    QList<commissions::CampoLayoutFolha> layoutFolha_;
    std::unique_ptr<commissions::MetadadosOnline> metadados_;
    QStringList retiradas_;  // the entries the last export withdrew
    QStringList naoEnviadas_;  // the marked schemes the last export passed over
    QList<FormulaMarcada> noArquivo_;  // the schemes the last file export wrote
    commissions::CpfsDaFolha cpfsDaFolha_;  // salespeople of the export under way without a CPF
    // Rows of the payroll table no export knows that the bookkeeper accepted
    // to write beside, for the export under way.
    QStringList avulsasAceitas_;
    // Shows a warning that the run is under way and answers true while it is.
    bool recusaDuranteCalculo();
    // The period and options of the calculation tab into the engine's inputs.
    void sincronizaEntradas();
    // Drops the result (another period was chosen): the datasets reset as a
    // run resets them, "Exportar" off and the result tab hidden until the
    // next run.
    void descartaResultado();
    ui::GridLevel* visao(const QString& nome) const;
    void ajustaColunas(ui::GridLevel& visao, const TClientDataSet& ds);
    QList<ui::GridLevel*> visoesAnaliticas() const;

    // ---- Paying and reopening -----------------------------------------------------
    // Asks `confirmacao` (Yes/No); on Yes runs `acao` under the hourglass and
    // shows its answer (information, warning or error, OK button).
    void pagaOuReabre(const QString& confirmacao, const std::function<commissions::RunResult()>& acao);

    TdmVazozidizIzovezodazor* dm_;
    std::unique_ptr<commissions::CalculationEngine> motor_;
    TDataSetTableModel modeloFormula_;
    TDataSetTableModel modeloResumo_;
    TDataSetTableModel modeloRegra_;
    TDataSetTableModel modeloVeiculo_;
    TDataSetTableModel modeloPecas_;
    TDataSetTableModel modeloOficina_;
    TDataSetTableModel modeloBoqueta_;
    TDataSetTableModel modeloAgendamento_;
};
