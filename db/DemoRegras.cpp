// Rows the general data module's business rules read: a transaction map,
// the transactions a group may invoice, a client blocked for discounts,
// remanufactured-item terms, stock-classification closing dates, warranty
// work times and the e-commerce integration of items, kits and groups.
// Written without random draws.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::businessRules()
{
    // Dealership 2 invoices transfers from dealership 1 as the internal sale.
    insert("FAT_MAPA_TIPO_TRANSACAO",
           {"EMPRESA", "REVENDA", "REVENDA_ORIGEM", "TIPO_TRANSACAO_ORIGEM", "TIPO_TRANSACAO_DESTINO"})(1, 2, 1, "V01", "V03");
    // The staff group invoices new and used vehicle sales (two blanks between).
    exec(db_, QStringLiteral("update GER_GRUPO set TRANSACOES_EMITIR_NOTA = 'V01  V02' where GRUPO = 1"));
    exec(db_, QStringLiteral("update GER_USUARIO set PER_MARGEM_MIN_RENT_ATACADO = 8.5, PER_MARGEM_MIN_RENT_VAREJO = 12 "
                             "where USUARIO = 1"));
    exec(db_, QStringLiteral("update GER_DEPARTAMENTO set MODALIDADE = 'A' where DEPARTAMENTO = 3"));
    exec(db_, QStringLiteral("update FAT_CLIENTE set BLOQUEADO_PARA_DESCONTO = 'S' where CLIENTE = 1"));
    exec(db_, QStringLiteral("update FAT_CLIENTE set DIASFAT_RECON = 15 where CLIENTE = 2"));

    // Recon terms and the month the stock classification last ran.
    exec(db_, QStringLiteral("update PEC_PARAMETRO set DIASFAT_RECON = 30, DIASAVISO_RECON = 5"));
    exec(db_, QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1 where REVENDA = 1")
                  .arg(double(EncodeDate(2025, 6, 1)), 0, 'f', 0));
    exec(db_, QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1 where REVENDA = 2")
                  .arg(double(EncodeDate(2025, 5, 1)), 0, 'f', 0));
    auto trelind = insert("CUM_TRELIND", {"EMPRESA", "REVENDA", "PEDIDO", "ITEM_ESTOQUE_CUMMINS", "ITEM_RECON"});
    trelind(1, 1, 10, 100, "S");
    trelind(1, 1, 11, 101, "N");

    // Warranty work: 80 % of the standard time before a job may be closed.
    auto cdt = insert("OFI_PARAMETRO_CDT", {"EMPRESA", "REVENDA", "PERC_MIN_TRAB_OS_GAR"});
    for (const Dealer& d : dealers_)
        cdt(d.empresa, d.revenda, d.revenda == 1 ? 80.0 : 0.0);
    auto apontamento = insert("OFI_CDT", {"EMPRESA", "REVENDA", "NRO_OS", "SERVICO", "HORA_REAL"});
    apontamento(1, 1, 500, 1, 1.5);
    apontamento(1, 1, 500, 1, 0.5);

    // E-commerce: items 1 to 3 of dealership 1/1 integrated, 4 not; kit 1
    // active and integrated, kit 2 inactive.
    auto itens = insert("PEC_ITENS_INTEGRADOS", {"EMPRESA", "REVENDA", "ITEM_ESTOQUE", "INTEGRADO"});
    for (int i = 1; i <= 4; ++i)
        itens(1, 1, i, i < 4 ? "S" : "N");
    auto kit = insert("PEC_KIT", {"EMPRESA", "KIT", "DES_KIT", "KIT_ATIVO"});
    kit(1, 1, "KIT REVISAO", "S");
    kit(1, 2, "KIT FREIO", "N");
    auto kits = insert("PEC_KITS_INTEGRADOS", {"EMPRESA", "KIT", "INTEGRADO"});
    kits(1, 1, "S");
    kits(1, 2, "S");
    insert("PEC_GRUPOS_INTEGRADOS", {"EMPRESA", "REVENDA"})(1, 1);

    // Approvals of contact 20, function 100: 1 approved (1.000,00 financed),
    // 2 asked of user 1 and still open; user 1 asks through the list screen.
    auto aprov = insert("GER_APROVACAO", {"EMPRESA", "REVENDA", "APROVACAO", "CONTATO", "FUNCAO", "CONDICAO", "VAL_APROVADO",
                                          "VAL_SOLICITADO", "VAL_SOLICITADO_MO", "PER_SOLICITADO", "PER_SOLICITADO_MO", "APROVADO",
                                          "USUARIO_APROV"});
    aprov(1, 1, 1, 20, 100, 2, 1000.0, 1000.0, 0.0, 5.0, 0.0, "S", 1);
    aprov(1, 1, 2, 21, 100, 2, 0.0, 250.0, 0.0, 0.0, 0.0, nullptr, 1);
    exec(db_, QStringLiteral("update GER_USUARIO set TIPO_TELA_SOLICITACAO = 'L' where USUARIO = 1"));
}

}  // namespace zeltdb
