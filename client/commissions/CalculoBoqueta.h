#pragma once
// The counter-parts calculator (rule kind "B"): the part lines of work orders
// that the parts counter handed over through packing lists, credited to the
// user who requested each list. A return list counts only where the same
// requester has a sale list for the same work order and part, and lowers the
// requester's total. One percentage, fixed or from the rule's bands over each
// salesperson's own total, is applied to that total.
//
// Works on the engine's frame: the source statement comes from
// MontaSQLPecasOficina (the counter part is MontaSQLBoqueta), every query goes
// through `consulta`, detail rows through `IniciaAnalitico`.
#include "client/commissions/CalculationEngine.h"

namespace commissions {

// The values of one source row as the detail row and the rule row take them.
// A return list negates the sale, the discount and the net value, never the
// franchise.
struct DocumentoBoqueta {
    double venda = 0, desconto = 0, liquido = 0, franquia = 0;
};

class CalculoBoqueta {
public:
    explicit CalculoBoqueta(CalculationEngine& engine);

    void CalculaComissaoBoqueta(int codRegra);

    // Reads the rule row into cdsRegraAux and sets the work-order kind flags,
    // the discount flags, the filters and the category columns.
    void CarregaRegra(int codRegra);
    void LeRegra(const TClientDataSet& regra);

    // The signed values of the current row of a source dataset.
    DocumentoBoqueta ValoresDocumento(const TClientDataSet& fonte) const;
    // PER_TOTAL_FAIXAn of the first band of the rule row holding `valor`; 0
    // when none does.
    double BuscaFaixaBoqueta(double valor) const;
    void GravaAnaliticoBoqueta(int vendedor, const TClientDataSet& fonte, const DocumentoBoqueta& doc);

private:
    CalculationEngine& e_;
    // The invoice numbers of the work orders by kind, as the workshop reads
    // them (notaDaOS): on Oracle the highest number of the kind's invoices.
    NotasOS notasOS_;

    void documentos();
    void comissao(TClientDataSet& regra);
};

}  // namespace commissions
