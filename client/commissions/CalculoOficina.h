#pragma once
// The workshop calculator (rule kind "O"): the service lines, part lines and
// insurance franchise of the work orders closed in the period, credited to
// the appointment's consultant, the contact's aggregate salesperson or the
// mechanic of each line; one detail row per work order, kind and credited
// salesperson; the commission by fixed percentages or the rule's bands over
// the salesperson's totals, applied to the total, the services or the parts.
//
// The source statements are built by MontaSQLOficina (also the pieces the
// counter calculator shares: credited person, line discount, invoice number,
// payment-form filter) into the engine's CamposPecasOficina. Every query
// through the engine's `consulta`, every division through `divide`.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "client/commissions/CalculationEngine.h"

namespace commissions {

// One source row of a pass after its deductions (GravaAnaliticoOficina).
struct DocumentoOficina {
    QString tipoVenda, desTipoVenda;  // "VS", "VP", "VF"
    QString tipoServico;              // TIPO_SERVICO of the detail row
    QString desCategoria;             // DES_CATEGORIA_SERVICO of the detail row
    double venda = 0;                 // base value after taxes and franchise shares
    double impostos = 0;              // taxes taken off
    QString nota;                     // NOTA of the detail row; empty: the source row's
};

// The three percentages of a band (BuscaFaixaOficina).
struct FaixaOficina {
    double pecas = 0, servicos = 0, total = 0;
};

// Helpers of the calculator's statements (CalculoOficina.cpp) that its
// franchise passes (CalculoOficinaFranquia.cpp) share.
namespace oficina {
// A work order's key in a row: company.dealership.number.
QString chaveOS(const TClientDataSet& cds);
// The franchise discount the rule's lines keep in their value, by work order
// (and mechanic, for `servicos`); empty without a kind.
QString textoFranquiaNasLinhas(const CalculationEngine& e, bool servicos, bool pecas);
}  // namespace oficina

class CalculoOficina {
public:
    explicit CalculoOficina(CalculationEngine& engine);

    void CalculaComissaoOficina(int codRegra);

    // Reads the rule row into cdsRegraAux and fills the flags and filters.
    void CarregaRegra(int codRegra);
    // The flags, column texts and filter fragments from the current row of
    // `regra`, and the grid column hints.
    void LeRegra(const TClientDataSet& regra);

    FaixaOficina BuscaFaixaOficina(double valor) const;
    void GravaAnaliticoOficina(int vendedor, const TClientDataSet& fonte, const DocumentoOficina& doc);
    // The mechanic code of a user in a dealership; 0 when none. Read once per
    // rule call.
    int BuscaMecanico(int empresa, int revenda, int usuario);
    // The franchise discount of the work order's invoiced services done by the
    // mechanic; 0 without a query when the rule does not consider services.
    // The first call for a mechanic reads all the mechanic's work orders in
    // one statement (grouped by work order); later calls answer from it.
    double BuscaFranquiaMecanico(int empresa, int revenda, int mecanico, const QString& categorias, int nroOs);

    // Rule values the passes read.
    bool bPvPecas = false, bPvServicos = false;  // CONSIDERAR_PECA_SERVICO
    double dPvOutrosPecas = 0, dPvOutrosServicos = 0;  // PER_IMPOSTO_OUTROS_PEC / _SERV
    QString sPvImpostosServicos, sPvImpostosPecas;

private:
    CalculationEngine& e_;
    QHash<QString, int> mecanicos_;
    // The franchise discounts of a mechanic's work orders (NRO_OS -> value),
    // read once per rule call for each company, dealership, mechanic and
    // category list: invoices and their service lines do not change in a run.
    QHash<QString, QHash<int, double>> franquias_;
    // On Oracle, the highest invoice number of each work order of a kind
    // (work order key -> number), by kind letter, read when a pass first
    // meets the kind.
    NotasOS notasOS_;
    // With the franchise not subtracted, the franchise discount the rule's
    // lines keep in their value, of the work orders whose franchise closed in
    // the period, whatever month the lines count in: by work order
    // (company.dealership.number), and `porMecanico` by work order and
    // mechanic ("key|mechanic"). The franchise passes add only the rest.
    QHash<QString, double> franquiaNasLinhas(bool servicos, bool pecas, bool porMecanico);
    // The NOTA of a detail row of a work order of kind `letra` ("F":
    // franchise); empty off Oracle (the row's own NOTA, 0).
    QString notaDaOS(const QString& letra, const TClientDataSet& fonte);

    // Runs `sql` ordered for the pass and gives each row to `linha`.
    void percorre(const QString& fase, const QString& sql, const std::function<void(TClientDataSet&)>& linha);
    // A services or parts pass: each row's value less the taxes checked in
    // `impostos` (the invoice columns in order, then "OUTROS" at `outros` %).
    void vendasOS(const QString& fase, const QString& sql, DocumentoOficina modelo, const QString& colunaCategoria,
                  const QString& impostos, const QList<const char*>& colunasImpostos, double outros,
                  const QString& tipoRegra);
    void servicos();
    // The services pass with the invoices' taxes read: each service line
    // takes its share of the taxes of its own contact's invoices of its kind
    // (RateioImpostosServicos); a row of the pass takes off its lines' shares.
    void servicosComNotas(const DocumentoOficina& modelo);
    void pecas();
    void franquia();
    void franquiaMecanico();
    // Credits one pass's row to its salesperson or, under "D", to every one
    // of the scheme, with the rule-row kind and its amount column.
    void credita(const TClientDataSet& fonte, const DocumentoOficina& doc, const QString& tipoRegra);
    void comissao(TClientDataSet& regra);
};

}  // namespace commissions
