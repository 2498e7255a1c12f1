#pragma once
// The parts calculator (rule kind "P"): parts invoices of the scheme's
// salespeople (per invoice or per invoice item) and returns of earlier parts
// sales, each valued (gross, discount, taxes, cost, freight, profit), a
// commission per document by the rule's fixed percentage or its six bands
// (with cash and term percentages by the invoice's payment condition), one
// detail row per credited salesperson, and the rule commission settled on the
// salesperson's totals ("T") or summed from the documents ("I").
//
// Works on the engine's frame: every query through `consulta`/`AbreBusca`,
// every division through `divide`.
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "client/commissions/CalculationEngine.h"

namespace commissions {

// The values of one source row of the parts statements.
struct DocumentoPecas {
    bool devolucao = false;
    QString tipoVenda, desTipoVenda;  // "VP" "VENDAS PEÇAS", "DP" "DEVOLUÇÃO PEÇAS"
    double bruto = 0;                 // VALOR_VENDA (positive for a return too)
    double desconto = 0;              // VALOR_DESCONTO
    double quantidade = 0;            // QUANTIDADE
    double impostos = 0;              // sale taxes (negated for a return)
    double custo = 0;                 // CUSTO + profitability taxes
    double lucro = 0;                 // profit value (negated for a return)
    double perLucro = 0;              // profit percentage (never negated)
    double liquido = 0;               // net value: gross - sale taxes; -gross for a return
    double perDesconto = 0;           // discount percentage, only for the "E" bands
    double percentual = 0, comissao = 0;
};

// What finds a parts credit record: the sale's invoice line, by its
// operation and line number. Who sells it now, which scheme runs them and
// which rule selects it are kept on the record, never in what finds it.
struct LinhaVendaPecas {
    int empresa = 0, revenda = 0;
    qint64 operacao = 0;
    int ordem = 0;
    // The line of row `l`, by the names of its company, dealership and
    // operation columns (its line number is ORDEM).
    static LinhaVendaPecas de(const TClientDataSet& l, const QString& empresa, const QString& revenda,
                              const QString& operacao);
    bool operator==(const LinhaVendaPecas&) const = default;
    auto operator<=>(const LinhaVendaPecas&) const = default;
};
inline size_t qHash(const LinhaVendaPecas& k, size_t seed = 0)
{
    return qHashMulti(seed, k.empresa, k.revenda, k.operacao, k.ordem);
}

// A band's result: the percentage chosen for the current document and the
// value per unit; both 0 when no band holds the value.
struct FaixaPecas {
    double percentual = 0;
    double valor = 0;
};

class CalculoPecas {
public:
    explicit CalculoPecas(CalculationEngine& engine);

    void CalculaComissaoPecas(int codRegra);

    // Reads the rule row into cdsRegraAux and fills the filters and the
    // grouping texts (false when the rule has no parts row).
    bool CarregaRegra(int codRegra);
    // The filters, column and grouping texts from the current row of `regra`.
    void LeRegra(const TClientDataSet& regra);

    // The band of `valor` in the rule row; with `porDocumento` the percentage
    // goes through BuscaOperacoesCondicao for the current source row, else the
    // band's plain percentage is taken.
    FaixaPecas BuscaFaixaPecas(double valor, bool porDocumento = true);
    // Which of a band's percentages applies to the current row of cdsBusca:
    // a sale's own operation decides, a return's by its sale's operation.
    double BuscaOperacoesCondicao(double percentual, double percentualAVista, double percentualAPrazo);
    void GravaAnaliticoPecas(int vendedor, const TClientDataSet& fonte, const DocumentoPecas& doc, bool itemEstoque);

    // The values of a source row, and its commission (the current row of
    // cdsBusca decides between a band's cash and term percentages).
    DocumentoPecas ValoresDocumento(const TClientDataSet& fonte, bool devolucao) const;
    void ComissaoDocumento(DocumentoPecas& doc);

    // The integer quantity of the rule row: halves to even.
    static int quantidadeInteira(double quantidade);

    // Operations of the cash and term conditions, by company, dealership and
    // operation; empty until first needed.
    using ChaveOperacao = std::tuple<int, int, qint64>;
    // The operation of row `l` by the names of its company, dealership and
    // operation columns.
    static ChaveOperacao operacaoDe(const TClientDataSet& l, const QString& empresa, const QString& revenda,
                                    const QString& operacao);

private:
    CalculationEngine& e_;
    // Rule fields read once per rule.
    QString condicaoAVista_, condicaoAPrazo_, tipoFaixa_, aplicarSobre_, incidencia_;
    QString impostosVenda_, impostosRentabilidade_;
    double perImpostoOutros_ = 0;
    bool tratarQuantidade_ = false;
    // The current pass's operations (a sale's own, a return's sale's), and
    // which of them are of the cash and the term conditions.
    bool devolucoes_ = false;
    std::set<ChaveOperacao> operacoesPasse_;
    std::optional<std::set<ChaveOperacao>> aVista_, aPrazo_;

    // --- Keys of the returns' look-ups -----------------------------------------
    // A document's line for the rule: its operation (a sale's or a return's)
    // and its line key (linhaDe; empty for a return row stored without its
    // item).
    struct LinhaDoDocumento {
        ChaveOperacao operacao;
        QString linha;
        bool operator==(const LinhaDoDocumento&) const = default;
        friend size_t qHash(const LinhaDoDocumento& k, size_t seed = 0)
        {
            return qHashMulti(seed, std::get<0>(k.operacao), std::get<1>(k.operacao), std::get<2>(k.operacao), k.linha);
        }
    };
    // The line of row `l` by the names of its operation's columns.
    LinhaDoDocumento linhaDoDocumento(const TClientDataSet& l, const QString& empresa, const QString& revenda,
                                      const QString& operacao) const;
    // A sale's invoice ("number-series") in its company and dealership, and
    // a line of it: what finds rows stored before they carried their
    // operation.
    struct NotaDaVenda {
        int empresa = 0, revenda = 0;
        QString nota;
        bool operator==(const NotaDaVenda&) const = default;
        friend size_t qHash(const NotaDaVenda& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.empresa, k.revenda, k.nota);
        }
    };
    struct LinhaDaNota {
        NotaDaVenda nota;
        QString linha;
        bool operator==(const LinhaDaNota&) const = default;
        friend size_t qHash(const LinhaDaNota& k, size_t seed = 0) { return qHashMulti(seed, k.nota, k.linha); }
    };
    // One of those keys for one salesperson.
    template <class Chave>
    struct DoVendedor {
        int vendedor = 0;
        Chave chave;
        bool operator==(const DoVendedor&) const = default;
        friend size_t qHash(const DoVendedor& k, size_t seed = 0) { return qHashMulti(seed, k.vendedor, k.chave); }
    };
    using CreditoDaLinha = DoVendedor<LinhaDoDocumento>;
    // The text naming a line's credit to the engine's orphan credits.
    static QString textoDoCredito(const CreditoDaLinha& credito);

    // What a return takes back under a rule whose total is the sum of its
    // documents' commissions (item by item, or by invoice with bands from
    // 0,00): its share of what its sale's line (the invoice at invoice
    // level) was credited, in proportion to the measure that credit was
    // computed on among the line's own sale rows: the value a percentage
    // applied to (net value or profit), the units of a value per unit. A
    // line of a sale whose period the scheme paid was credited what that
    // payment stored for the salesperson (0 when the period was paid without
    // it); a line of a period not paid, what the rule credits it now. A
    // credit stored under a rule no longer running in the scheme is taken
    // back once, by the first rule of the run that meets the return. The
    // pieces of a line returned over several returns take back the share of
    // what was returned so far less what the earlier pieces took (as their
    // paid period stored it, or as worked out), so they add up to the line's
    // credit. Read once per returns pass (leVendasDevolvidas); units in
    // ten-thousandths, values in cents.
    struct LinhaVendida {
        QList<int> registros;  // its rows in linhasVendidas_
        int empresa = 0, revenda = 0;
        QString nota;   // the sale's invoice ("number-series")
        QString linha;  // linhaDe
        qint64 unidades = 0;
        qint64 valor = 0;  // the base a percentage applies to, in cents
        double data = 0;
        std::optional<std::pair<double, double>> credito;  // commission and percentage now, once valued
    };
    // What one paid period stored for a line, by the rule that stored it.
    struct LinhaPaga {
        double comissao = 0, percentual = 0;
    };
    using PagasPorRegra = QHash<int, LinhaPaga>;
    struct PeriodoPago {
        double inicio = 0, fim = 0;
    };
    // A piece returned before the period: its return's operation, day and
    // what it brought back (units and the base's cents).
    struct PecaDevolvida {
        qint64 operacao = 0;
        double data = 0;
        qint64 unidades = 0, valor = 0;
    };
    // A line's returns so far in the pass for one salesperson: the units
    // and base that came back, and what was taken back, in cents.
    struct Andamento {
        qint64 unidades = 0, devolvido = 0, tomado = 0;
    };
    std::unique_ptr<TClientDataSet> linhasVendidas_;  // the returned sales' documents
    QHash<LinhaDoDocumento, LinhaVendida> vendidas_;  // by the sale's line
    QHash<NotaDaVenda, int> linhasDaNota_;            // by the sale's invoice: its lines for the rule
    QHash<CreditoDaLinha, PagasPorRegra> linhasPagas_;  // by salesperson and the sale's line
    // Rows stored before they carried their operation, found by the
    // salesperson and the sale's invoice and line, and all of the invoice's.
    QHash<DoVendedor<LinhaDaNota>, PagasPorRegra> pagasPorNota_;
    QHash<DoVendedor<NotaDaVenda>, PagasPorRegra> notasPagas_;
    // The paid rows of earlier pieces: by salesperson and the return's line.
    QHash<CreditoDaLinha, PagasPorRegra> pecasPagas_;
    QList<PeriodoPago> periodosPagos_;
    QHash<LinhaDoDocumento, QList<PecaDevolvida>> devolvidasAntes_;  // by the sale's line, by day
    std::set<ChaveOperacao> operacoesDeUmaLinha_;  // the returns of one line for the rule
    QHash<CreditoDaLinha, std::pair<double, double>> creditos_;  // by salesperson and the sale's line
    QHash<CreditoDaLinha, Andamento> andamento_;                 // by salesperson and the sale's line
    // Under a quantity band paid once on the month's total ("S"), the band
    // value is recorded on the month's own sales (registraBanda) and a
    // return of an earlier period's sale takes back of those records as of
    // any other (devolveRegistros): a paid period's as it stored them, an
    // open period's as its payment would store them now (the period's net
    // quantity and own sales, leBandasDoPeriodo). A period paid before
    // records were kept gives its share by units of the band value it paid
    // the salesperson (none when its net quantity was not positive), never
    // more than its sale's own share, as its rule row stored it.
    struct VendaDaBanda {
        double data = 0;
        qint64 unidades = 0;
    };
    struct BandaDoPeriodo {
        qint64 centavos = 0, unidades = 0;
    };
    bool bandaDevolvida_ = false;                 // the returns pass takes back band values
    std::map<ChaveOperacao, VendaDaBanda> vendasDaBanda_;  // by the sale's operation
    QHash<DoVendedor<qint64>, BandaDoPeriodo> bandas_;     // by salesperson and the period's first day
    QSet<qint64> periodosDasBandas_;              // first days read into bandas_
    // --- Records of credited sale lines ------------------------------------
    // Every credited sale line is recorded under the rule that credited it
    // (CalculationEngine::creditosLinhaPecas, stored with the payment): at
    // item level the line's own credit, at invoice level the invoice's credit
    // shared among its lines by the measure it was computed on (a line sold
    // at a loss has its negative share). A return reverses the records of the
    // lines it returns: each returned line meets the sale's lines of its item
    // (those of its own price first, then in line order), never more units
    // than remain of a line, and takes back of each record its share by units
    // (the last piece the remainder); units beyond the sale's lines are valued
    // as a return with no recorded sale is. A paid period's records are what
    // its payment stored; an open period's are what the rule credits now. A
    // record is taken back by the rule that made it while it runs in the
    // scheme, otherwise once, by the first rule of the run that meets the
    // return. A paid period with no record (paid before records were kept)
    // is read as before (devolveCredito).
    struct LinhaDaVenda {
        int registro = 0;  // its row in the lines' dataset
        int ordem = 0;
        QString item, linha;  // its item; linhaDe
        qint64 unidades = 0, bruto = 0;
        double data = 0;
    };
    struct LinhaDevolvida {
        qint64 operacao = 0;  // the return's operation
        int ordem = 0;
        double data = 0;
        QString item, linha;
        qint64 unidades = 0, bruto = 0;
    };
    using Formula = std::tuple<int, int, int>;  // company, dealership and code of a scheme
    // A credit record as found by its sale line: the scheme, salesperson and
    // rule it credited, and what it credited.
    struct Registro {
        Formula formula;
        int vendedor = 0, regra = 0;
        qint64 centavos = 0;
        double percentual = 0;
    };
    // What a paid return took of a record (the record's scheme, salesperson
    // and rule) by its return's operation.
    struct Tomada {
        Formula formula;
        int vendedor = 0, regra = 0;
        qint64 devolucao = 0;
        qint64 centavos = 0;
    };
    // A sale's returns so far for one credited salesperson: the units back of
    // each of its lines, and what was taken of each record of a line.
    struct EstadoVenda {
        QHash<int, qint64> devolvidas;  // by the sale line's ORDEM
        std::map<std::tuple<int, Formula, int>, qint64> tomado;  // by ORDEM, the record's scheme and rule
        // Units of a line back in the sale's own period that took none of a
        // band paid once's record, by the same key.
        std::map<std::tuple<int, Formula, int>, qint64> netadas;
    };
    std::unique_ptr<TClientDataSet> linhasDasVendas_;               // the returned sales' lines (invoice level)
    std::map<ChaveOperacao, QList<LinhaDaVenda>> linhasDaVenda_;    // by the sale's operation
    std::map<ChaveOperacao, QList<LinhaDevolvida>> devolucoesDaVenda_;  // by the sale's operation, by day
    // The records of the returned sales' lines that paid periods stored,
    // whichever scheme, salesperson and rule they credited (periods ended
    // before this one), and what paid returns took of them.
    QHash<LinhaVendaPecas, QList<Registro>> registrosPagos_;
    QHash<LinhaVendaPecas, QList<Tomada>> tomadas_;
    std::map<ChaveOperacao, QList<Registro>> registrosDaVenda_;  // every line's, by the sale's operation
    std::map<ChaveOperacao, std::pair<double, double>> periodoDosRegistros_;  // the paid period of a sale's records
    QSet<int> periodosComRegistros_;                             // this scheme's paid periods that stored records
    QList<CalculationEngine::PeriodoPago> pagos_;                // the scheme's paid periods
    std::map<std::pair<int, LinhaVendaPecas>, QList<Registro>> registrosAgora_;  // by salesperson: credited now
    std::map<std::pair<int, ChaveOperacao>, EstadoVenda> estados_;             // by the credited salesperson
    // The return lines whose records a credited salesperson had taken in the
    // pass (a return read once per salesperson of its invoice gives back once).
    std::set<std::tuple<int, qint64, int>> devolvidasDoPasse_;  // salesperson, return operation, its line
    std::map<ChaveOperacao, QSet<int>> vendedoresDaVenda_;       // the returns' rows' salespeople, by the sale
    // Each scheme's salespeople, read once per rule run when first needed.
    std::optional<QHash<int, QList<std::pair<Formula, QSet<std::pair<int, int>>>>>> formulasDoVendedor_;
    // Invoice-level sales credited in the pass, shared among their lines
    // once the pass is read.
    struct NotaCreditada {
        int vendedor = 0;
        ChaveOperacao operacao;
        QString linha;
        qint64 centavos = 0;
        double percentual = 0;
    };
    QList<NotaCreditada> notasCreditadas_;
    // Where the records are worked out after the run: whether the rule groups
    // an invoice by group and by category (linhaDe).
    std::optional<std::pair<bool, bool>> agrupamento_;
    // The records of notasCreditadas_ from `linhas` (leLinhasDasVendas) under
    // scheme `formula` and rule `regra`.
    void registraLinhasDasNotas(TClientDataSet& linhas, const std::tuple<int, int, int>& formula, int regra);
    bool registraLinhas() const;
    QString medida(double percentual) const;
    // The lines (one row per invoice line, with ORDEM and item) of the sales
    // under `operacoes` as the rule's sales statement selects them.
    std::unique_ptr<TClientDataSet> leLinhasDasVendas(const std::set<ChaveOperacao>& operacoes);
    QString sqlLinhasDasVendas(const std::set<ChaveOperacao>& operacoes) const;
    // The credit `centavos` of `linhas` (rows of `l`) shared by their measure.
    QList<qint64> repartePorLinhas(TClientDataSet& l, const QList<int>& registros, qint64 centavos, bool porUnidades);
    // The one road of a sale's credit records, into `destino`: the run keeps
    // them for the payment, which stores them, and a return of a sale whose
    // period is open builds them the same way. An item credited `d` (its
    // row `l` of the sale `venda`): the line's own record; an invoice's
    // credit `n`: shared among its lines `registros` (rows of `l`) by the
    // measure it was computed on. Nothing for a credit of 0,00.
    void creditosDoItem(const ChaveOperacao& venda, const TClientDataSet& l, const DocumentoPecas& d,
                        std::vector<CalculationEngine::CreditoLinhaPecas>& destino) const;
    void creditosDaNota(TClientDataSet& l, const QList<int>& registros, const NotaCreditada& n,
                        std::vector<CalculationEngine::CreditoLinhaPecas>& destino);
    void registraVenda(int vendedor, const TClientDataSet& b, const DocumentoPecas& d);
    void registraNotasCreditadas();
    void leRegistros(const std::set<ChaveOperacao>& operacoes);
    // The records of the sale line `linha` of `vendedor`: stored by a paid
    // period (`pago`), else what the rule credits it now.
    QList<Registro> registrosDaLinha(int vendedor, const ChaveOperacao& venda, const LinhaDaVenda& linha, bool pago);
    // Whether this scheme takes back `r` of the sale `venda`: of the schemes
    // running its salesperson now with a parts rule reading the sale's
    // dealership, the one that credited them while it is one, else the
    // first by its key; the crediting scheme when none runs them.
    bool formulaToma(const Registro& r, const ChaveOperacao& venda);
    // Whose records of the sale `venda` (ended before the period) this
    // scheme takes back on the return row of `vendedor`: theirs when they
    // have any, else the first salesperson's the invoice no longer names;
    // none without records.
    std::optional<int> donoDosRegistros(int vendedor, const ChaveOperacao& venda);
    // Whether this scheme paid the period of the sale `venda` (its records
    // tell the period) without a record of it that credited `vendedor` here:
    // a return of it has nothing to take back from them.
    bool pagaSemCreditar(int vendedor, const ChaveOperacao& venda);
    // Reverses what the current return row `b` returns (false when its sale
    // falls in a period paid without records: devolveCredito then).
    // `creditado` is the salesperson it takes back from.
    // A piece of a return line on a sale line: the line (its index), the
    // units back of it before, and the piece's units.
    struct PecaCasada {
        int indice;
        qint64 antes, unidades;
    };
    // The sale lines `linhas` the return line `r` meets, in the state
    // `estado` (which it advances): of its item, those whose unit price is
    // nearest its own first (its own price within a cent's rounding), then
    // in line order; never more than remains of a line. `alem` is the units
    // beyond the sale's lines.
    static QList<PecaCasada> casaDevolvida(const QList<LinhaDaVenda>& linhas, EstadoVenda& estado,
                                           const LinhaDevolvida& r, qint64& alem);
    bool devolveRegistros(int vendedor, const TClientDataSet& b, DocumentoPecas& d, int& creditado);
    // Whether rule `regra` pays a quantity band once on the month's total
    // (its records are the band value), read once per calculator.
    bool regraDeBandaUmaVez(int regra);
    std::optional<QSet<int>> regrasDeBandaUmaVez_;
    bool bandaPagaUmaVez() const;
    // The operations that decide the rows of `b` (operacaoDaLinha).
    std::set<ChaveOperacao> operacoesDe(TClientDataSet& b) const;
    void leVendasDaBanda(TClientDataSet& devolucoes);
    void leBandasDoPeriodo(double ini, double fim);
    // Whether the return `b` is of an earlier period's sale (which takes
    // back into `d` from `creditado`, the salesperson its sale's records
    // credited); a return of the period's own sale takes back nothing and
    // lowers the month's quantity.
    bool devolveBanda(int vendedor, const TClientDataSet& b, DocumentoPecas& d, int& creditado);
    // The records an open period's band value makes on the sale `venda` for
    // `vendedor`, as its payment would store them (leBandasDoPeriodo reads
    // the period), into `destino`.
    void creditosDaBanda(int vendedor, const ChaveOperacao& venda, double data,
                         std::vector<CalculationEngine::CreditoLinhaPecas>& destino);
    // Per salesperson, the units of the returns of earlier periods' sales
    // (the month's band counts its own sales) and what they took back.
    QHash<int, qint64> unidadesDeOutrosPeriodos_;
    QHash<int, double> tomadoDaBanda_;
    // Whether the rule's total is the sum of its documents' commissions, so
    // that each document is credited on its own.
    bool creditoPorDocumento() const;
    // The line part of a key of row `l`: its item at item level; at invoice
    // level its group and category when the rule groups by them.
    QString linhaDe(const TClientDataSet& l) const;
    // Reads the documents of the sales the returns `devolucoes` take back,
    // the units returned of them before the period, the scheme's paid
    // periods and what they stored for those documents.
    void leVendasDevolvidas(TClientDataSet& devolucoes);
    // The records of the sales the returns `b` take back, whichever scheme,
    // salesperson and rule they credited, and what paid returns took of
    // them; answers the sales' operations.
    std::set<ChaveOperacao> leRegistrosDasDevolucoes(TClientDataSet& b);
    // Rules over the totals: the returns are credited to whom their sales'
    // records credited.
    bool donosDasDevolucoes_ = false;
    // Under a band paid once, each salesperson's own sales of the month
    // (operation, line key, units): the band value is recorded on them.
    struct VendaDoMes {
        ChaveOperacao operacao;
        QString linha;
        qint64 unidades = 0;
    };
    QHash<int, QList<VendaDoMes>> vendasDoMes_;
    void registraBanda(int vendedor, double valor);
    // The band value `centavos` of `vendedor` shared among their sales
    // `vendas` by units (each then among its lines by creditosDaNota).
    static QList<NotaCreditada> notasDaBanda(int vendedor, qint64 centavos, const QList<VendaDoMes>& vendas);
    // An open period's own sales of each salesperson, as its sales pass
    // meets them, by salesperson and the period's first day.
    QHash<DoVendedor<qint64>, QList<VendaDoMes>> vendasDoPeriodo_;
    // Answers the operations of those earlier returns.
    std::set<ChaveOperacao> leDevolucoesAnteriores(const std::set<ChaveOperacao>& operacoes);
    void leLinhasPagas(const std::set<ChaveOperacao>& operacoes, const std::set<ChaveOperacao>& devolucoes);
    // What the sale's line `v` was credited to `vendedor`: (commission,
    // percentage), as a paid period stored it or as the rule credits it now.
    std::pair<double, double> creditoDaLinha(const CreditoDaLinha& credito, LinhaVendida& v);
    std::pair<double, double> creditoPagoDaLinha(const CreditoDaLinha& credito, LinhaVendida& v);
    // The stored credits of one line: this rule's, and those of rules no
    // longer in the scheme that no other rule of the run took (`credito`
    // names the line for that); nothing when none is left.
    std::optional<std::pair<double, double>> somaPagas(const PagasPorRegra& pagas, const CreditoDaLinha& credito);
    // The paid period holding day `data`, if any.
    bool diaPago(double data) const;
    // The cents of the base a percentage of `d` applies to, positive for a
    // sale and for a return (`d` as ValoresDocumento answers it).
    qint64 valorDaBase(const DocumentoPecas& d) const;
    // What the current return row `b` takes back from `vendedor`: `d` with
    // its commission (negative) and percentage set from its sale's line; `d`
    // as it stands when the sale's line is not found.
    void devolveCredito(int vendedor, const TClientDataSet& b, DocumentoPecas& d);
    std::set<ChaveOperacao> carregaOperacoes(const QString& condicoes);
    // The operation that decides a row's cash or term percentage: a sale's
    // own, a return's sale's (FATOPERACAO_VENDA).
    ChaveOperacao operacaoDaLinha(const TClientDataSet& fonte) const;
    void descartaOperacoes();
    double numeroRegra(const char* campo) const;
    // The salesperson condition of the returns statement: the scheme's
    // salespeople, and under individual incidence the returns of sales whose
    // paid records credited one of them or this scheme, whoever the invoice
    // names now (whether the scheme takes them back is formulaToma's).
    QString vendedoresDasDevolucoes() const;
    QSet<int> vendedoresRodados() const;  // the scheme's salespeople in this run
    void passe(bool devolucao);
    void credita(const TClientDataSet& fonte, const DocumentoPecas& doc);
    void totais(TClientDataSet& regra);
    void mostraColunas();
};

// Shared by the parts calculator's files.
namespace pecas {
// The six invoice key columns of `nota` joined to those of `outra`.
QString juncaoNota(const QString& nota, const QString& outra);
// The condition that the columns `empresa`, `revenda`, `operacao` name one
// of `operacoes`.
QString condicaoOperacoes(const std::set<std::tuple<int, int, qint64>>& operacoes, const QString& empresa,
                          const QString& revenda, const QString& operacao);
// The parts invoices (live) under `operacoes`, by the column `operacao` of
// their header FMC, with the filters `filtros`: the from and where of a
// statement over the sales or returns of given operations.
QString documentosDasOperacoes(const QString& filtros, const std::set<std::tuple<int, int, qint64>>& operacoes,
                               const QString& operacao);
// The value columns of a parts document (group and category names, client,
// gross, discount, costs, units, freight and taxes), summed over its lines.
extern const QString kColunasValores;
}  // namespace pecas

// Installs the parts calculator as kind "P".
void registraCalculoPecas(CalculatorRegistry& registry);

}  // namespace commissions
