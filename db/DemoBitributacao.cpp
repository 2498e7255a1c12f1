// Double taxation of parts: two entries of one part with balances 2 (older)
// and 10 (newer), a used-up entry of a second part, an entry invoice the web
// API has not recorded yet, counter attendances of 15/04/2026 still held at
// cash desk 7, and a workshop order and a budget asking for the first part.
//
// Codes start at 9,100,000, above what the document generator draws.
#include "db/DemoGenerator.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::doubleTaxation()
{
    constexpr int kItem = 9100001;       // two open entries
    constexpr int kItemGasto = 9100002;  // its only entry used up
    auto item = insert("PEC_ITEM_ESTOQUE", {"EMPRESA", "ITEM_ESTOQUE", "ITEM_ESTOQUE_PUB", "DES_ITEM_ESTOQUE"});
    item(1, kItem, "BT-0001", "PASTILHA DE FREIO DUAS TRIBUTACOES");
    item(1, kItemGasto, "BT-0002", "FILTRO DE OLEO DUAS TRIBUTACOES");

    auto entrada = insert("PEC_PECA_DUAS_TRIBUTACOES",
                          {"EMPRESA", "REVENDA", "ITEM_ESTOQUE", "DATA_HORA_ENTRADA_SAIDA", "OPERACAO_ENTRADA_SAIDA", "TIPO_OPERACAO",
                           "DATA_HORA_DOCUMENTO", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                           "ORDEM_ITEM_NF", "CODIGO_FCI", "NFE_CHAVE_ACESSO", "ALIQUOTA_ICMS", "ALIQUOTA_ICMS_RET",
                           "CODTRIBUTACAO_ITEM", "CODFISCAL_OPERACAO", "QTDE_NOTA", "QTDE_SALDO", "STATUS"});
    const double jan10 = double(EncodeDateTime(2026, 1, 10, 8, 0, 0, 0));
    const double jan20 = double(EncodeDateTime(2026, 1, 20, 9, 30, 0, 0));
    entrada(1, 1, kItem, jan10, "E", "E", jan10, 9100001, "1", "D02", 1, 1, "FCI-0001", "43260112345678000199550010091000011000000011",
            18.0, 0.0, 10, 1102, 5.0, 2.0, "F");
    entrada(1, 1, kItem, jan20, "E", "E", jan20, 9100002, "1", "D02", 1, 1, "FCI-0002", "43260112345678000199550010091000021000000021",
            12.0, 0.0, 10, 2102, 10.0, 10.0, "F");
    entrada(1, 1, kItemGasto, jan20, "E", "E", jan20, 9100002, "1", "D02", 1, 2, nullptr, "43260112345678000199550010091000021000000021",
            12.0, 0.0, 10, 2102, 4.0, 0.0, "F");

    // An entry invoice whose items the web API has not recorded yet.
    auto capa = insert("FAT_MOVIMENTO_CAPA", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO",
                                              "CONTADOR", "DTA_ENTRADA_SAIDA", "DTA_DOCUMENTO", "STATUS", "NFE_CHAVE_ACESSO"});
    const double fev05 = double(EncodeDate(2026, 2, 5));
    capa(1, 1, 9100003, "1", "D02", 1, fev05, fev05, "F", "43260212345678000199550010091000031000000031");
    auto itemNota = insert("FAT_MOVIMENTO_ITEM", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO",
                                                  "CONTADOR", "ORDEM", "ITEM_ESTOQUE", "QUANTIDADE"});
    itemNota(1, 1, 9100003, "1", "D02", 1, 1, kItemGasto, 6.0);
    itemNota(1, 1, 9100003, "1", "D02", 1, 2, kItem, 3.0);

    // Cash desk 7 closes 15/04/2026 with attendance 9100030 never sent to it:
    // 1.5 of the older entry and 2 of the used-up one go back. Attendance
    // 9100031 was sent ("S") and stays.
    auto caixa = insert("FAT_FRENTE_CAIXA", {"EMPRESA", "REVENDA", "CAIXA"});
    caixa(1, 1, 7);
    auto contato = insert("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "DTA_CONTATO", "ORIGEM"});
    const double abr15 = double(EncodeDate(2026, 4, 15));
    contato(1, 1, 9100030, abr15, "B");
    contato(1, 1, 9100031, abr15, "B");
    auto balcao = insert("PEC_PECA_BALCAO", {"EMPRESA", "REVENDA", "ATENDE_BALCAO", "SITUACAO", "EMPRESA_NOTA_FISCAL_E",
                                             "REVENDA_NOTA_FISCAL_E", "NUMERO_NOTA_FISCAL_E", "SERIE_NOTA_FISCAL_E", "TIPO_TRANSACAO_E",
                                             "CONTADOR_E", "ORDEM_ITEM_NF_E", "ITEM_ESTOQUE", "QUANTIDADE"});
    balcao(1, 1, 9100030, "N", 1, 1, 9100001, "1", "D02", 1, 1, kItem, 1.5);
    balcao(1, 1, 9100030, "N", 1, 1, 9100002, "1", "D02", 1, 2, kItemGasto, 2.0);
    balcao(1, 1, 9100031, "S", 1, 1, 9100002, "1", "D02", 1, 1, kItem, 1.0);

    // A workshop order's line and a budget's request of 5 and 4 of the first part.
    contato(1, 1, 9100041, abr15, "O");
    contato(1, 1, 9100042, abr15, "O");
    auto pecaOS = insert("OFI_PECA_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "ITEM_ESTOQUE", "QUANTIDADE",
                                         "NRO_SOLICITACAO", "NRO_LANCAMENTO"});
    pecaOS(1, 1, 9100040, 1, 9100041, kItem, 5.0, 1, 1);
    auto solicitada = insert("OFI_PECA_SOLICITADA", {"EMPRESA", "REVENDA", "CONTATO", "ITEM_ESTOQUE", "NRO_LANCAMENTO",
                                                     "NRO_SOLICITACAO", "QUANTIDADE", "SITUACAO"});
    solicitada(1, 1, 9100042, kItem, 1, 1, 4.0, "1");
}

}  // namespace zeltdb
