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

    // Item by item, what a return takes back: its share by units of what
    // its sale's line was credited. A line of a sale whose period the scheme
    // paid was credited what that payment stored for the salesperson (by the
    // sale's company, dealership, operation and item; 0 when the period was
    // paid without it); a line of a period not paid, what the rule credits
    // it now. Read once per returns pass (leVendasDevolvidas).
    struct LinhaPaga {
        double comissao = 0, quantidade = 0, percentual = 0;
    };
    struct PeriodoPago {
        double inicio = 0, fim = 0;
        bool semOperacao = false;  // stored before rows carried their operation
    };
    QHash<QString, LinhaPaga> linhasPagas_;  // salesperson|company|dealership|operation|item
    QList<PeriodoPago> periodosPagos_;
    std::unique_ptr<TClientDataSet> linhasVendidas_;  // the returned sales' lines, by operation and item
    // Reads the lines of the sales the returns `devolucoes` take back, the
    // scheme's paid periods and what they stored for those lines.
    void leVendasDevolvidas(TClientDataSet& devolucoes);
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
    void passe(bool devolucao);
    void credita(const TClientDataSet& fonte, const DocumentoPecas& doc);
    void totais(TClientDataSet& regra);
    void mostraColunas();
};

// Installs the parts calculator as kind "P".
void registraCalculoPecas(CalculatorRegistry& registry);

}  // namespace commissions
