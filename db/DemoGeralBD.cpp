// The demo rows of the general database module: items at the dealerships with
// their stock, alternatives and a kit, discount groups, fiscal operations with
// an interstate increase, and the cost, profitability and objective tables. Written from fixed formulas (no random
// draws), so the rest of the demo stays what it was for a seed.
#include "db/DemoGenerator.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::generalDatabase()
{
    // The first 30 items at every dealership: stock, reserve, cost and what the
    // parts selection shows of them; item 1 has items 2 and 3 as alternatives.
    auto pir = insert("PEC_ITEM_REVENDA", {"EMPRESA", "REVENDA", "ITEM_ESTOQUE", "QTD_ESTOQUE", "QTD_RESERVADA",
                                           "QTD_PERTENCE_TERCEIROS", "QTD_ENTREGA_FUTURA", "QTD_VENDA_FUTURA", "CUSTO_MEDIO",
                                           "GIRO_IDEAL", "PRAZO_ENTREGA", "CLASSE_ABC"});
    const char* classes[] = {"A1", "B2", "C3"};
    for (const Dealer& d : dealers_)
        for (int i = 1; i <= 30; ++i)
            pir(d.empresa, d.revenda, i, double(10 * i + d.revenda), double(i % 4), double(i % 3), double(i % 2), 0.0,
                round2(12.5 * i + 0.37), 1.5 + (i % 5) / 2.0, 2 + i % 10, classes[i % 3]);
    auto alt = insert("PEC_ITEM_ALTERNATIVO", {"EMPRESA", "ITEM_ESTOQUE", "ITEM_ESTOQUE_REFERENCIADO", "COD_REFERENCIA_MBB"});
    for (int e : {1, 2}) {
        alt(e, 1, 2, "REF-0002");
        alt(e, 1, 3, "REF-0003");
    }
    auto kit = insert("PEC_KIT_ITEM", {"EMPRESA", "KIT", "ITEM_ESTOQUE", "QUANTIDADE"});
    for (int i : {1, 4, 9})
        kit(1, "KIT-REVISAO", i, double(i % 3 + 1));
    auto gd = insert("PEC_GRUPO_DESCONTO", {"EMPRESA", "GRUPO_DESCONTO", "PCT_DESCONTO", "PCT_DESCONTO_VENDA"});
    for (int e : {1, 2})
        for (int g = 1; g <= 3; ++g)
            gd(e, g, 5.0 * g, 2.5 * g);

    // Fiscal operations: inside the state, to another state with a 4% increase,
    // abroad without one.
    auto cfo = insert("FAT_CODFISCAL_OPERACAO", {"EMPRESA", "REVENDA", "CODFISCAL_OPERACAO", "DES_CODFISCAL_OPERACAO",
                                                 "IDENT_DESTINO", "PCT_ACRESCIMO_PARTILHA"});
    for (const Dealer& d : dealers_) {
        cfo(d.empresa, d.revenda, "5102", "VENDA DENTRO DO ESTADO", "1", 0.0);
        cfo(d.empresa, d.revenda, "6102", "VENDA PARA OUTRO ESTADO", "2", 4.0);
        cfo(d.empresa, d.revenda, "7102", "VENDA PARA O EXTERIOR", "3", 0.0);
    }

    // Cost, profitability and objectives of the parts (3) and workshop (4)
    // departments of the first dealership, for two months.
    auto custo = insert("GER_CUSTO_RENTABILIDADE", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES", "PERCENTUAL"});
    auto lote = insert("GER_CUSTO_RENTABILIDADE_LOTE", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES", "LOTE_ECONOMICO", "PERCENTUAL"});
    auto obj = insert("GER_OBJETIVO_DEPARTAMENTO", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ANO_MES", "QTD_VENDEDORES",
                                                    "VAL_OBJETIVO_PECAS", "VAL_OBJETIVO_SERVICOS", "VAL_DESPESA_PECAS"});
    for (int depto : {3, 4})
        for (int anoMes : {202505, 202506}) {
            custo(1, 1, depto, anoMes, 18.0 + depto);
            lote(1, 1, depto, anoMes, "A", 12.0 + depto);
            lote(1, 1, depto, anoMes, "B", 15.0 + depto);
            obj(1, 1, depto, anoMes, depto, 150000.0 * depto, 90000.0, 32500.5);
        }
}

}  // namespace zeltdb
