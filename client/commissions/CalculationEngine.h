#pragma once
// The commission calculation without a window: the run over the marked schemes
// of a period (btnExecutarClick), the scheme list, the result datasets the
// calculation screen shows, and the frame every calculator works on (rule
// filters, detail rows, per-rule totals, the summary, tiers, rounding and the
// paid weekly rest).
//
// The screen owns the widgets and drives the engine: it fills the run's
// inputs, implements the two small interfaces below (progress panel and grid
// views) and shows the message the run answers. Tests and the benchmark drive
// it with fakes of the interfaces.
//
// Calculators (one per rule kind letter) plug in through `CalculatorRegistry`.
// Every query a calculator runs goes through `consulta`/`AbreBusca`: a query
// the server refuses stops the run with "Erro ao executar fórmula: " and the
// refusal in the user's words, so the rows of an earlier query are never credited again.
// Every division goes through `divide`: a zero divisor stops the run the same
// way instead of writing inf or NaN into a dataset.
//
// Main thread only. While a run is under way (`emExecucao`) a second run is
// refused.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "client/commissions/Consulta.h"
#include "client/commissions/PecasOficina.h"

class TAplicacao;
class TdmConexao;
class TdmFuncoesGerais;
class TdmVazozidizIzovezodazor;

namespace commissions {

class CalculationEngine;
class CpfsDaFolha;

// ---------------------------------------------------------------------------
// Interfaces the calculation screen fills.

// The progress panel (pnlProgressao): scheme label (Label3), rule label
// (Label19), phase label (lblTipoComissao) and the bar (pbProgressao).
// Every member does nothing by default.
class CalculationProgress {
public:
    virtual ~CalculationProgress() = default;
    // Centre the panel in the window and show it with empty texts.
    virtual void showPanel() {}
    virtual void hidePanel() {}
    virtual void setSchemeText(const QString&) {}  // "Fórmula => " + description
    virtual void setRuleText(const QString&) {}    // "Regra   => " + description
    virtual void setPhaseText(const QString&) {}   // the calculator's phase text
    // The bar's maximum; the position goes back to 0.
    virtual void setMaximum(int) {}
    virtual void setPosition(int) {}
    virtual void step() {}
    // Let pending window events run (repaint while the run works).
    virtual void processEvents() {}
};

// The grid views over the result datasets. Every member does nothing by
// default.
class CalculationViews {
public:
    virtual ~CalculationViews() = default;
    // The scheme grid (grdFormulas) lets go of cdsFormula while it is rebuilt,
    // and takes it back.
    virtual void detachFormulas() {}
    virtual void reattachFormulas() {}
    // PreparaRelatorio of the print panel, once per scheme run.
    virtual void prepareReport() {}
    // The seven result views (summary, per-rule, five document views) let go
    // of their datasets during the rules, and take them back.
    virtual void detachResults() {}
    virtual void reattachResults() {}
    // TotalizaResumo of vwResumo and TotalizaAnalitico of the five document
    // views (end of a scheme that produced summary rows).
    virtual void totalize() {}
    // Expand every group of the result views.
    virtual void expandAll() {}
    // A calculator shows or hides a column of a view ("vwAnaliticoVeiculo",
    // field name).
    virtual void setColumnVisible(const QString& /*view*/, const QString& /*field*/, bool /*visible*/) {}
};

// ---------------------------------------------------------------------------
// The run's inputs: the calculation tab's period and options.
struct CalculationInputs {
    QString periodo;         // edtPeriodo: MCC_PERIODO.COD_PERIODO as text
    TDateTime dataIni = 0;   // edtDataIni; 0 = the picker has no date
    TDateTime dataFim = 0;   // edtDataFim; 0 = the picker has no date
    bool chkMostrarZerados = true;                  // "Mostrar Vendedores com Comissão Zerada"
    bool chkSoAtivas = true;                        // "Considerar apenas Regras Ativas"
    bool chkMostrarRegrasZeradas = true;            // "Mostrar Regras com Comissão Zerada"
    bool chkConsiderarOSsemFormaPagamento = false;  // "Considerar Ordens Serviços sem Forma de Pagamento"
    // Every option unchecked ("&Limpar" clears them all).
    void limpaOpcoes();
};

// The working fields the run hands to a calculator, by the system's names.
struct CalculationContext {
    // Scheme being calculated.
    int iPvEmpresaFormula = 0, iPvRevendaFormula = 0, iPvCodFormula = 0;
    QString sPvDes_formula;
    QString sPvTipoCalculo;  // "C" compute, "R" reload a paid scheme
    QString sPvCalcDSR, sPvDSREmbutido;  // CALC_DSR, DSR_EMBUTIDO of the scheme row
    // Rule being calculated.
    int iPvCodRegra = 0;
    QString sPvDes_Regra, sPvVerba;
    QString sPvTipo_Regra, sPvDesTipo_Regra;
    TDateTime tPvDataIni = 0, tPvDataFim = 0;
    QString sPvVendedores;      // the scheme's salespeople with a summary row, joined by ","
    QString sPvRevendaCalculo;  // the rule's EMPRESA_REVENDA list
    // Filter fragments of the current rule: empty or beginning with " and ".
    QString sPvFiltro_vendedores, sPvFiltro_Departamento, sPvFiltro_DepartamentoVeiculo, sPvFiltro_TransacaoVenda,
        sPvFiltro_TransacaoDev, sPvFiltro_TransacaoCompra, sPvFiltro_Modelo, sPvFiltro_Veiculo, sPvFiltro_AnoVeiculo,
        sPvFiltro_NovoUsado, sPvFiltro_TipoDataVeiculos, sPvFiltro_TipoComissao, sPvFiltro_TipoDataVendaDireta,
        sPvFiltro_Grupo, sPvFiltro_Categoria, sPvFiltro_CatOS, sPvFiltro_CatServico, sPvFiltro_IniciativaAge,
        sPvFiltro_StatusAge, sPvFiltro_SerPeriodo, sPvFiltro_TipoDataAge, sPvFiltro_TipoVendaPecas;
    // Workshop options of the current rule.
    bool bPvMecanico = false, bPvExterno = false, bPvInterno = false, bPvRevisao = false, bPvGarantia = false,
         bPvFranquia = false, bPvNaoSubtrairFranquia = false, bPvConsideraDesconto = false,
         bPvFranquiaMecanico = false;
    int iPvTipoData = 0;
    // Fields and statements of the parts, workshop and counter rules.
    CamposPecasOficina po;
    // Source statements of the rule kinds, by kind letter (rebuilt before use).
    QHash<QString, QString> sPvSql;
    QString sPvComando;  // the statement about to be run
    std::unique_ptr<TClientDataSet> cdsRegraAux;  // the current rule's row with its kind's sub-table
    std::unique_ptr<TClientDataSet> cdsBusca;     // the rows of the current source query
    int iPvIdx = 0;                               // ORDEM of the last detail row of the rule
    QString sPvNomeVendedor;                      // NOME of the summary row AcumulaResumo last touched
};

// ---------------------------------------------------------------------------
// Calculators by kind letter ("V", "P", "O", "B", "A"). A calculator computes
// one rule (code given) of the current scheme on the engine's frame.
using Calculator = std::function<void(CalculationEngine&, int codRegra)>;

class CalculatorRegistry {
public:
    void add(const QString& kind, Calculator calculator);  // replaces one of the same kind
    void remove(const QString& kind);
    const Calculator* find(const QString& kind) const;  // null when none
    // The calculators every new engine starts with.
    static CalculatorRegistry& standard();

private:
    QHash<QString, Calculator> calculators_;
};

// One rule kind: letter, label, detail dataset name, paid document table
// (empty for scheduling), detail view name.
struct RuleKind {
    QString letter, label, dataset, paidTable, view;
};
// "V" VEÍCULOS, "P" PEÇAS, "O" OFICINA, "B" BOQUETA, "A" AGENDAMENTO; null for
// any other letter.
const RuleKind* ruleKind(const QString& letter);
const QList<RuleKind>& ruleKinds();

// Halves to even at 2 places in extended precision (0.125 -> 0.12,
// 0.135 -> 0.14): where a percentage is applied and where a calculator says so.
// Raises EMathError for a value that is not finite.
double roundCents(double value);

// `a` + `b` for a running total. When both are whole cents (each is the double
// nearest its cent, as money read, rounded or summed here is), the sum is the
// whole cent: 0.10 + 0.70 is 0.80, and a sale of 0.30 with returns of 0.10 and
// 0.20 comes to 0, never the binary remainder of the double sum. Otherwise
// (the paid weekly rest, a value-per-unit product) it is the plain double sum,
// so what is kept unrounded stays so.
double addCents(double a, double b);

// `percent` % of `value` rounded to 2 places with halves to even, worked on the
// decimals the two doubles stand for rather than on their binary product: 0.5 %
// of 1,341.00 is exactly 6.705 and gives 6.70, where the double product lies a
// hair off the half and would go either way. Every place a percentage is
// applied and rounded goes through here. Each double is read as its decimal at
// 8 places (at most 15 significant digits), which gives back money and
// percentages as stored and their sums and products, and drops the binary
// noise a double sum picks up. Raises EMathError for a value that is not
// finite or a result of 10^36 or more.
double percentCents(double value, double percent);

// `cents` shared among `weights` in proportion, as a payment among the cars of
// its invoice or an invoice's tax among the lines it bills, so that the shares
// add up to `cents` exactly whatever its sign and each is its exact part
// rounded down or up (none falls below zero, none strays a cent). Each share
// is the whole cent nearest its exact part, halves to even, except the share
// of the largest weight (the last of equals), which takes what the others
// leave; where that would put the largest's share off its exact part rounded
// down or up, every share is taken by largest remainders instead: its exact
// part's whole cents, and the cents left one each to the shares of the largest
// remainders, the earlier share first among equal remainders (five equal
// weights sharing 3 cents give 1, 1, 1, 0, 0). A weight below 0 counts as 0;
// weights that add up to nothing share equally. One share per weight, in
// their order.
QList<qint64> shareCents(qint64 cents, const QList<qint64>& weights);

// The tier rule: tiers 1..6 of `row` ("<prefix>n_INI" <= value <= "<prefix>n_FIM",
// both inclusive, the first match wins; both bounds 0 match a value of 0) give
// the tier's result columns (`results` "PER_FAIXA", "VAL_FAIXA" -> PER_FAIXAn,
// VAL_FAIXAn; a name holding "%1" takes the tier's number there:
// "PER_FAIXA%1_AVISTA" -> PER_FAIXAn_AVISTA); no match gives 0 for each. Null
// columns count as 0.
std::vector<double> buscaFaixa(const TClientDataSet& row, double value, const QStringList& results,
                               const QString& prefix = QStringLiteral("FAIXA"));

// The scheme's VENDEDOR list as whole numbers (blanks around items trimmed,
// empty items skipped, one pair of single quotes taken off); an item that is
// not a whole number raises Exception "Fórmula <scheme> possui vendedor
// inválido na lista: '<item>'.".
QList<int> vendedoresDaFormula(const QString& lista, int codFormula);

// The period code of the calculation tab as it goes into a statement (a whole
// number); EConvertError "Período de cálculo inválido: '<text>'." otherwise.
QString periodoSql(const QString& periodo);

// ---- Paying: how a field's value goes into the paid tables' statements ----
// A number: "0.00" under the process format with "," turned into "." (1234,5
// is "1234.50", -0,5 is "-0.50"); a null field counts as 0.
QString sqlNumero(const TField& f);
// The same, or null when the field is empty.
QString sqlNumeroOpcional(const TField& f);
// An integer key or code written bare: the field's text when it is a whole
// number, null when empty; anything else raises EConvertError "Valor inválido
// para o campo <field>: '<text>'." before a statement is built from it.
QString sqlCodigo(const TField& f);
// The decimal text of the field's integer value (null counts as 0).
QString sqlInteiro(const TField& f);
// A text literal: single quotes, inner quotes doubled.
QString sqlTexto(const TField& f);
// The same, or null when the field is empty.
QString sqlTextoOpcional(const TField& f);
// The summary's commission columns by kind that paying keeps beside the
// totals (TOTAL_VENDA_NORMAL ... TOTAL_AGENDAMENTO). Rows paid before they
// were kept hold none: a reload shows them empty, never 0.
const QStringList& resumoPorTipo();

// Working and rest days of the period (CalculaDiasDSR).
struct DiasDSR {
    double uteis = 0;
    double descanso = 0;
};

// One user's identity (BuscaDadosUsuario); `encontrado` false when no row.
struct DadosUsuario {
    bool encontrado = false;
    QString NOME, CODIGO_FUNCIONAL, CPF;
};

// What a run answers: nothing to show, a warning, an error (each exactly the
// text to show; errors with the OK button), or refused because a run is under
// way.
struct RunResult {
    enum Kind { Ok, Warning, Error, Busy };
    Kind kind = Ok;
    QString message;
    bool ok() const { return kind == Ok; }
};

// "O campo <campo>deve ser preenchido.": the warning of a required choice
// ("período ", "código da fórmula ") the run and paying give.
QString campoObrigatorio(const QString& campo);

// What paying and exporting say when the marked schemes have no run of the
// period on screen.
inline const QString kCalculoNaoExecutado =
    QStringLiteral("Cálculo não executado.\rPara continuar execute o cálculo das comissões.");

// ---------------------------------------------------------------------------
class CalculationEngine {
public:
    // Works on the connection module, session and commission data module given
    // (the process's globals when null). Calculators start as the standard
    // registry holds them.
    explicit CalculationEngine(TdmConexao* conexao = nullptr, TAplicacao* apl = nullptr,
                               TdmVazozidizIzovezodazor* dm = nullptr);
    ~CalculationEngine();
    CalculationEngine(const CalculationEngine&) = delete;
    CalculationEngine& operator=(const CalculationEngine&) = delete;

    void setProgress(CalculationProgress* progress);  // null: no panel
    void setViews(CalculationViews* views);           // null: no views
    CalculationViews* views() const { return views_; }  // null when none
    CalculatorRegistry& calculators() { return calculators_; }

    CalculationInputs inputs;
    CalculationContext ctx;

    // --- Result datasets (field definitions set, closed until used) --------
    TClientDataSet cdsFormula{QStringLiteral("cdsFormula")};
    TClientDataSet cdsResumo{QStringLiteral("cdsResumo")};
    TClientDataSet cdsRegraComissao{QStringLiteral("cdsRegraComissao")};
    TClientDataSet cdsAnaliticoVeiculo{QStringLiteral("cdsAnaliticoVeiculo")};
    TClientDataSet cdsAnaliticoPecas{QStringLiteral("cdsAnaliticoPecas")};
    TClientDataSet cdsAnaliticoOficina{QStringLiteral("cdsAnaliticoOficina")};
    TClientDataSet cdsAnaliticoBoqueta{QStringLiteral("cdsAnaliticoBoqueta")};
    TClientDataSet cdsAnaliticoAgendamento{QStringLiteral("cdsAnaliticoAgendamento")};
    TClientDataSet cdsRel{QStringLiteral("cdsRel")};
    // The detail dataset of a kind letter; null for any other letter.
    TClientDataSet* detailDataset(const QString& letter);

    // --- The run -------------------------------------------------------------
    // What "Calcular" does over the marked rows of cdsFormula, short of the
    // screen. The answer carries the message to show; nothing is shown here.
    // On Ok the screen shows the result tab, and the notice an Ok may
    // carry: a marked scheme paid or reopened by another session since the
    // list was loaded, the list reloaded (marks kept) and the run made on
    // what is stored now.
    RunResult Executar();
    bool emExecucao() const { return running_; }

    // --- Scheme list and paid schemes --------------------------------------
    // "L" empties the list; any other mode (re)loads it for the period.
    void CarregaFormulas(const QString& modo);
    // "R" when the scheme is paid in the period of `inputs`, else "C".
    QString VerificaComissaoPaga(int empresa, int revenda, int comissao);
    void MarcaTodas(bool marca);  // "&Todos" / "&Nenhum": EXECUTA "S"/"N", back to the first row
    void MontaResumoVendedores(const QString& lista);
    // The reload of a paid scheme reads its stored payment whole: the summary
    // (answering each salesperson's identity as it was paid), then every paid
    // rule row and document row of the scheme, each rule row with the
    // identity of its salesperson's paid summary row.
    QHash<int, DadosUsuario> CarregaResumoPago();
    void CarregaRegraPaga(const QHash<int, DadosUsuario>& identidades);
    void AjustaResultado(TClientDataSet& cds);
    void PreparaDataset(TClientDataSet& cds, const QString& indexFields);
    // The run's reset (step 1): closes the result datasets, frees cdsRegraAux
    // and cdsBusca, and sets GRAVAR false on every scheme row. The screen
    // calls it too when another period is chosen, so that nothing of the old
    // period is shown, exported or paid.
    void LimpaResultado();
    // The period code the result datasets were computed for; empty when there
    // is no result (before a run, after LimpaResultado).
    const QString& periodoResultado() const { return periodoResultado_; }
    // Whether the last run went through every marked scheme (a run that
    // stopped with an error leaves a result that is not exported).
    bool resultadoConcluido() const { return execucaoConcluida_; }

    // --- Calculator frame ----------------------------------------------------
    void LimpaFiltros();
    // The vacation filter over the document date `data` (default: the invoice
    // header's; a return is judged by its sale's).
    QString FiltroFerias(const QString& data = QStringLiteral("FMC.DTA_ENTRADA_SAIDA")) const;
    // The salesperson fragment by INCIDENCIA ("D": the team list when filled).
    QString FiltroVendedores(const QString& incidencia, const QString& equipeVendedores) const;
    // " and " + the list condition over `expressao` (values quoted, groups of
    // 995 joined by " or "); empty for an empty list.
    QString FiltroLista(const QString& expressao, const QString& lista) const;
    // " and " + the composite-key condition (fields separated by ";", types
    // "N"/"S" by ";"); empty for an empty list.
    QString FiltroChaveComposta(const QString& lista, const QString& campos, const QString& tipos) const;
    // "and ( " + the grouped company/dealership condition + ")"; an empty list
    // gives the condition on company 0 and dealership 0.
    QString FiltroEmpresaRevenda(const QString& lista, const QString& campoEmpresa, const QString& campoRevenda) const;
    QString bancoDados() const;                 // the session's BancoDados ("ORACLE", "SQLSERVER", ...)
    QString DataSql(TDateTime data) const;      // DataPSql of the session's database kind
    QString DataHoraSql(TDateTime data) const;  // DataHoraPSql of the session's database kind
    // "(campo >= <first day> and campo < <the day after the last>)": every
    // instant of the days from `ini` to `fim` (times of day ignored), so that
    // a date-time on the last day, 23:59:30 included, is in the period and
    // none lies between two periods.
    QString DiasSql(const QString& campo, TDateTime ini, TDateTime fim) const;
    // DiasSql over the run's period (tPvDataIni to tPvDataFim).
    QString PeriodoSql(const QString& campo) const;

    // A period the current scheme has paid (its marker stored): its code,
    // first day and last day (0 when the period has none).
    struct PeriodoPago {
        int codigo = 0;
        double inicio = 0, fim = 0;
    };
    // The current scheme's paid periods that have a first day; a return or a
    // reversal takes back what they stored for its sale.
    QList<PeriodoPago> PeriodosPagosFormula();
    // The period holding day `data` (first and last day): its MCC_PERIODO
    // row (read once per run), else its calendar month.
    std::pair<double, double> PeriodoDe(double data);
    // The rules running in the current scheme: its rule list of this run.
    const QSet<int>& RegrasDaFormula() const { return regrasDaFormula_; }
    // A credit a paid period stored under a rule no longer running in the
    // scheme is taken back once, by the first rule of the run whose return
    // meets it: whether `credito` (the stored row's rule, salesperson and
    // document) is the current rule's, asked first by it in the scheme's run.
    bool TomaCreditoOrfao(const QString& credito)
    {
        return orfaosTomados_.try_emplace(credito, ctx.iPvCodRegra).first->second == ctx.iPvCodRegra;
    }

    // A parts sale line a rule credited in this run (individual incidence):
    // the sale's operation and invoice line, its item and units, the measure
    // the credit was computed on ("V" net value, "L" profit, "Q" units) and
    // the line's share of the credit (an invoice's credit shared among its
    // lines by that measure). The payment stores them with the rule row.
    struct CreditoLinhaPecas {
        int empresa = 0, revenda = 0;
        qint64 operacao = 0;
        int ordem = 0;
        QString item;
        double quantidade = 0;
        QString medida;
        double valorMedida = 0;
        double comissao = 0, percentual = 0;
    };
    // The run's records by scheme (company, dealership, code), salesperson and rule.
    using ChaveCreditoLinha = std::tuple<int, int, int, int, int>;
    std::map<ChaveCreditoLinha, std::vector<CreditoLinhaPecas>> creditosLinhaPecas;
    // What a parts return took back in this run of a record (the sale's line
    // and the scheme and rule the record credited), by its return's
    // operation; kept by the rule row that took it (the credited
    // salesperson's) and stored with it, so that a later return takes what
    // remains of the record.
    struct TomadaLinhaPecas {
        int empresa = 0, revenda = 0;
        qint64 operacao = 0;
        int ordem = 0;
        int empresaCredito = 0, revendaCredito = 0, formulaCredito = 0, regraCredito = 0;
        qint64 devolucao = 0;
        double valor = 0;  // what it took, positive
    };
    std::map<ChaveCreditoLinha, std::vector<TomadaLinhaPecas>> tomadasLinhaPecas;
    // Records still to be worked out (an invoice's credit shared among its
    // lines reads them): done when first needed, by the payment, so that the
    // run does not wait on them.
    std::vector<std::function<void(CalculationEngine&)>> creditosLinhaPendentes;
    void completaCreditosLinha()
    {
        auto pendentes = std::move(creditosLinhaPendentes);
        creditosLinhaPendentes.clear();
        for (const auto& f : pendentes)
            f(*this);
    }

    // What the vehicle calculator credited and took back on the paid value,
    // vehicle by vehicle, at the grain a later cancellation or return names
    // (MCC_CREDITO_VEICULO_PERIODO): "P" a document row's payment (the car's
    // share, signed) and the credit it gave under the rule's percentage ("D"
    // a return row's, its sale's payment taken back); "C" a movement of the
    // car's value per car. A payment stores them with the rule row; a
    // computed period yields them from its run.
    struct CreditoVeiculo {
        QString tipo;
        int empresaOperacao = 0, revendaOperacao = 0, operacao = 0;
        QString veiculo;
        int titulo = 0;
        QString duplicata;
        int nroPagamento = 0;
        double dataPagamento = 0;
        double valorPagamento = 0, valorComissao = 0;
    };
    // By "company|dealership|scheme|salesperson|rule", in the order credited.
    QHash<QString, QList<CreditoVeiculo>> creditosVeiculo;
    static QString chaveCreditosVeiculo(int empresa, int revenda, int formula, int vendedor, int regra)
    {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(empresa).arg(revenda).arg(formula).arg(vendedor).arg(regra);
    }

    // The one road of every query: runs `sql` (recorded when recording is on)
    // and answers its rows; a refused query raises Exception with the server's
    // text (the run shows "Erro ao executar fórmula: " + it).
    std::unique_ptr<TClientDataSet> consulta(const QString& sql);
    // The rows of `sql` read once per run: a later call with the same text
    // in the run answers the first reading (the source documents are only
    // read during a run). For statements that rules of one run repeat.
    TClientDataSet& consultaDaExecucao(const QString& sql);
    // A T built from `args` at its first call in the run (from readings of
    // consultaDaExecucao, or filled by its callers as they read), kept for
    // the run under `chave`: rules of one run that read the same source rows
    // build it once. `chave` names the type and what the object reads.
    template <class T, class... Args>
    T& montadoNaExecucao(const QString& chave, Args&&... args)
    {
        std::shared_ptr<void>& montado = montadosDaExecucao_[chave];
        if (!montado)
            montado = std::make_shared<T>(std::forward<Args>(args)...);
        return *static_cast<T*>(montado.get());
    }
    // consulta into ctx.cdsRegraAux / ctx.cdsBusca (sPvComando := sql).
    TClientDataSet& AbreRegraAux(const QString& sql);
    TClientDataSet& AbreBusca(const QString& sql);
    // a / b; b == 0 (or a non-finite result) raises EMathError with `motivo`.
    static double divide(double a, double b, const QString& motivo);

    // Progress of a source query: phase text, maximum := rows, position 0.
    void iniciaProgresso(const QString& fase, int maximo);
    void passoProgresso();  // one step, then pending events run

    // The ids a source row is credited to: its own salesperson, or with
    // INCIDENCIA "D" every id of sPvVendedores in list order, once per
    // document. A document that names several salespeople comes back from its
    // statement as one copy per salesperson; the team takes only the copy of
    // the first salesperson met for `documento` (the document's key within
    // the source query now open), and the other copies credit no one. Rows
    // that are shares of a document rather than copies (each line under its
    // own mechanic) pass an empty key and are all credited.
    QList<int> creditados(const QString& incidencia, int vendedorDocumento, const QString& documento = QString());
    // A document's key within the current source query: the row's `campos`
    // (names joined by ";") joined into one text.
    static QString chaveDocumento(const TClientDataSet& fonte, const QString& campos);
    // Appends a detail row to the kind's dataset with the common columns
    // (period, scheme key, rule, ORDEM := ++iPvIdx, descriptions, credited and
    // document salesperson, TIPO_VENDA/DES_TIPO_VENDA) and leaves it in insert
    // state for the kind's columns; the caller posts it.
    TClientDataSet& IniciaAnalitico(const QString& letter, int vendedor, int vendedorVenda,
                                    const QString& nomeVendedor, const QString& tipoVenda,
                                    const QString& desTipoVenda);

    void GravaRegraComissao(const QString& tipo, int vendedor, double venda, double lucro, double desconto,
                            double pagamento, int qtde, double servicos, double pecas, double franquia,
                            double comissao);
    void AcumulaResumo(int vendedor, const QString& campo, double valor, const QString& flag);
    DadosUsuario BuscaDadosUsuario(int usuario);

    // Rule phase: every per-rule row of the current rule in edit mode is given
    // to `calcula` (which sets TOTAL_COMISSAO and what its kind shows), then
    // ended the common way (TOTAL_SALARIO, post, extras and rest into the
    // summary); the filter is removed afterwards.
    void FechaRegra(const std::function<void(TClientDataSet&)>& calcula);
    // The common end of the current per-rule row (in edit mode), as FechaRegra
    // does it.
    void FinalizaLinhaRegra();
    double BuscaRegraDSR(double comissao);
    DiasDSR CalculaDiasDSR(int empresa, int revenda);

    // --- Paying and reopening (CalculationPaying.cpp) -------------------------
    // "Pagar Comissão" after its confirmation: the marked schemes the last run
    // computed (EXECUTA "S", GRAVAR true) go into the paid-result tables of the
    // period with their markers, every row of each scheme whatever display
    // filter is on, all in one server transaction: every scheme or none. GRAVAR
    // and the stored rows' change log change only after the commit, so a
    // second press after a failure stores everything again. A period deleted
    // meanwhile stores nothing. Then the scheme list is reloaded unmarked, as
    // after a reopening (marks kept when another session had paid a scheme
    // and nothing was stored). Ok carries "Execução
    // encerrada com sucesso!", Error the text to show.
    RunResult Paga();
    // What paying would refuse, before asking anything: no period ("O campo
    // período  deve ser preenchido."), no marked scheme (the same with
    // "código da fórmula "), no marked scheme computed for this period
    // ("Cálculo não executado."), or marked schemes the run left out beside
    // computed ones (named, one a line), each a Warning; Ok when Paga would
    // store.
    RunResult VerificaPagamento();
    // "Reabrir Comissão" after its confirmation: the stored rows and markers of
    // the marked paid schemes (EXECUTA "S", TIPO_CALCULO "R") are deleted in
    // one server transaction, then the scheme list is reloaded unmarked.
    // A marked scheme whose paid state changed since the list was loaded (a
    // colleague paid or reopened it) reopens nothing: a Warning names the
    // schemes and the list is reloaded, the marks kept.
    RunResult Reabre();
    // --- Exporting (CalculationExport.cpp) ------------------------------------
    // What the screen knows before asking anything of an export: a run under
    // way (Busy), no scheme ticked, a result of a run that stopped with an error, or a result
    // an earlier export found out of date (each a Warning to compute again,
    // until the next run). The schemes reopened after the run are refused once
    // the target is known (VerificaReabertasNoResultado).
    RunResult VerificaExportacao();
    // What "Reabrir Comissão" can tell before asking: no scheme marked.
    RunResult VerificaReabertura();
    // Whether a scheme of the list is ticked (EXECUTA "S").
    bool haFormulaMarcada();
    // Inside the export's transaction, before anything else is read for it:
    // takes the write turn (the no-op update of each marked scheme's marker,
    // as the reopening does), so no colleague pays, reopens or exports in
    // between, then answers the marked schemes of the result whose paid
    // state or payment is no longer the one the result shows, one line each
    // (empty when the export may go on). Reads only.
    QStringList ConfereExportacao();
    // The answer to an export ConfereExportacao refused, once its transaction
    // is over: the list is reloaded with its marks and every export after it
    // asks for a new calculation until the next run.
    RunResult RecusaExportacao(const QStringList& mudadas);
    // Whether the scheme is still registered (MCC_COMISSAO): one a colleague
    // deleted after the run is neither paid nor sent.
    bool formulaCadastrada(int empresa, int revenda, int formula);
    // Whether the last run computed or reloaded the scheme: a scheme of the
    // result with no row to send has its earlier export withdrawn, a scheme
    // outside it is never touched.
    bool formulaNoResultado(int empresa, int revenda, int formula) const
    {
        return formulasDoResultado_.contains({empresa, revenda, formula});
    }
    // Whether this screen reopened the scheme after the last run: the result
    // shows the payment reopened, which no target may send.
    bool reabertaNoResultado(int empresa, int revenda, int formula) const
    {
        return reabertasNoResultado_.count({empresa, revenda, formula}) > 0;
    }
    // After the target is chosen: refuses the marked schemes this screen
    // reopened after the last run (a Warning naming them), except those
    // `retiravel` accepts (the payroll web integration takes them out).
    RunResult VerificaReabertasNoResultado(const std::function<bool(int, int, int)>& retiravel = {});
    // Whether the last run reloaded the scheme as paid: its rows are the
    // payment's, salespeople as the payment keeps them.
    bool formulaRecarregada(int empresa, int revenda, int formula) const
    {
        return recarregadas_.contains({empresa, revenda, formula});
    }
    // Whether the figures the result shows of the scheme are a payment's:
    // reloaded as paid, or paid from this result in this screen.
    bool formulaPagaNoResultado(int empresa, int revenda, int formula) const
    {
        const auto p = pagamentosDoResultado_.find({empresa, revenda, formula});
        return p != pagamentosDoResultado_.end() && !p->second.isEmpty();
    }
    // What the payroll would refuse of the rows a payment would store (the
    // marked, computed schemes not stored yet): the salespeople whose CPF is
    // not 11 digits (`linhas`) and the rules without a valid VERBA
    // (`linhasVerba`), one line each, gathered in one walk of the rows.
    CpfsDaFolha conferePagamento();
    // Whether the dealership exports to the payroll table (an export of it is
    // on record in MCC_EXPORTACAO_FOLHA): its Verbas must then be numbers.
    bool usaTabelaFolha(int empresa, int revenda);

    // --- Statement recording (benchmark floor) ------------------------------
    // Each statement sent while recording is on, with the seconds it took from
    // sending to its rows being in a dataset (same order, same size).
    void setRecording(bool on) { recording_ = on; }
    const QStringList& recordedStatements() const { return recorded_; }
    const QList<double>& recordedSeconds() const { return recordedSeconds_; }
    void clearRecordedStatements()
    {
        recorded_.clear();
        recordedSeconds_.clear();
    }

private:
    TdmConexao& conexao() const;
    TAplicacao& apl() const;
    TdmVazozidizIzovezodazor& dm() const;
    void runScheme();
    // A paid scheme of the run: its payment reloaded, then the end of the scheme.
    void recarregaPagamento();
    // The end of a scheme (totals, display filters, views reattached).
    void fechaFormula();
    void defineFields();
    // The marked schemes whose paid state in the period is no longer the
    // list's, one line each; when there is any, the list is reloaded with the
    // same marks. Empty when every marked row is as stored.
    QStringList recarregaSituacoesMudadas();
    // The notice of the changed schemes, ending with what the action did
    // about it (`conclusao`).
    QString avisoSituacoesMudadas(const QStringList& mudadas, const QString& conclusao) const;
    // The scheme list read again, the marked schemes still marked.
    void recarregaMantendoMarcas();
    // When the scheme's figures of the period are in the payroll table: the
    // export's day and its two dates, as one sentence; empty otherwise.
    QString exportacaoDaFormula(const QString& periodo, int empresa, int revenda, int comissao);
    // The scheme's rows of the period in the payroll table that the payroll
    // has already processed, one line each.
    QStringList processadasDaFormula(const QString& periodo, int empresa, int revenda, int comissao,
                                     const QString& descricao);
    // What is stored of the scheme's payment in the period of `inputs`: the
    // marker's date and identity and every paid rule row, as one text; empty
    // when the scheme is not paid. Two payments differ here even when made on
    // one day with the same figures: each draws its own identity.
    QString pagamentoGravado(int empresa, int revenda, int comissao);

    TdmConexao* conexao_;
    TAplicacao* apl_;
    TdmVazozidizIzovezodazor* dm_;
    CalculationProgress* progress_ = nullptr;
    CalculationViews* views_ = nullptr;
    CalculatorRegistry calculators_;
    bool running_ = false;
    bool recording_ = false;
    QStringList recorded_;
    QList<double> recordedSeconds_;
    // Whether the current row of the summary belongs to a scheme reloaded
    // from the paid tables in this run.
    bool ehFormulaRecarregada(const TClientDataSet& resumo) const;

    std::unique_ptr<TClientDataSet> regras_;  // the rule list of the scheme being run
    QSet<int> regrasDaFormula_;                // the codes of regras_
    std::map<QString, int> orfaosTomados_;     // TomaCreditoOrfao, per scheme: the rule that took it
    QString periodoResultado_;
    bool resultadoDefasado_ = false;  // the result shows a paid state the database no longer holds
    bool execucaoConcluida_ = false;  // the last run went through every marked scheme
    bool execucaoFalhou_ = false;     // the last run stopped with an error: its rows are partial
    std::set<std::tuple<int, int, int>> recarregadas_;  // schemes reloaded as paid (company, dealership, scheme)
    QStringList semCadastro_;  // salespeople the last run's schemes list whose user record is gone
    std::set<std::tuple<int, int, int>> formulasDoResultado_;  // schemes the last run computed or reloaded
    // The payment each scheme shown paid had when the list was loaded
    // (pagamentoGravado): a reopening deletes only the payment its user saw.
    std::map<std::tuple<int, int, int>, QString> pagamentosNaLista_;
    // The payment whose figures the result shows, per scheme reloaded from the
    // paid tables or paid from this result (pagamentoGravado); a computed,
    // unpaid scheme has none. An export sends only figures still paid so.
    std::map<std::tuple<int, int, int>, QString> pagamentosDoResultado_;
    // Schemes of the result this screen reopened since the run: what the
    // result shows of them is the payment just deleted.
    std::set<std::tuple<int, int, int>> reabertasNoResultado_;
    // The marked schemes of the result the last ConfereExportacao found
    // deleted, one "F - description" each.
    QStringList excluidasNaExportacao_;
    bool resultsDetached_ = false;
    // Look-ups read once per run (the period and the users do not change
    // during a run).
    QHash<int, DadosUsuario> usuarios_;
    QHash<QString, DiasDSR> diasDSR_;
    std::unordered_map<QString, std::unique_ptr<TClientDataSet>> leiturasDaExecucao_;  // consultaDaExecucao
    std::unordered_map<QString, std::shared_ptr<void>> montadosDaExecucao_;            // montadoNaExecucao
    // Under team incidence: the salesperson whose copy of each document of
    // the open source query the team is credited with (emptied by AbreBusca).
    QHash<QString, int> copiaCreditada_;
};

}  // namespace commissions
