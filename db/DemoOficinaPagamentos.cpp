// Rows the workshop, vehicle, payment and folder checks of the general-functions
// module read: linked transaction types with a vehicle's invoices, older
// identical vehicles in stock, gate records of invoiced proposals, a
// sales-force order, purchase budgets with entries and committed requests,
// payment lines, requested parts, the credit service's answers, and the image
// and attachment folders of the first dealership.
//
// Codes start at 9,000,000 (vehicles "ZS..."), far above what the document
// generator draws, so the rows stay the same whatever the demo's size.
#include "db/DemoGenerator.h"

#include <QString>

#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

namespace {

constexpr int kBase = 9000000;

}  // namespace

void Generator::workshopAndPayments()
{
    // Stock situations: only "E" stands in stock.
    auto sit = insert("VEI_SITUACAO", {"EMPRESA", "SITUACAO", "DES_SITUACAO", "LOCALIZACAO"});
    for (int e : {1, 2}) {
        sit(e, "E", "EM ESTOQUE", "E");
        sit(e, "T", "EM TRANSITO", "T");
        sit(e, "V", "VENDIDO", "V");
    }

    // Older identical vehicles: ZS000005 is the one being sold (proposal
    // 9000005). ZS000007 (bought 20/04) is the answer: ZS000004 is in transit,
    // ZS000002 is reserved by another proposal, ZS000006 has another colour,
    // and the cancelled proposal ("8") of ZS000007 reserves nothing.
    auto vei = insert("VEI_VEICULO", {"EMPRESA", "VEICULO", "REVENDA_ORIGEM", "DEPARTAMENTO", "MODELO", "CHASSI", "NOVO_USADO",
                                      "SITUACAO", "COR", "OPCIONAIS", "DTA_ENTRADA", "DTA_COMPRA_FABRICA"});
    auto ficha = insert("OFI_FICHA_SEGUIMENTO", {"CHASSI", "EMPRESA", "MODELO", "ANO_FABRICACAO", "ANO_MODELO", "PACOTE"});
    struct Estoque {
        const char *codigo, *chassi, *situacao, *cor;
        int mes, dia;
    };
    const Estoque estoque[] = {
        {"ZS000001", "9ZS00000000000001", "E", "PRATA", 1, 10}, {"ZS000002", "9ZS00000000000002", "E", "PRATA", 2, 10},
        {"ZS000003", "9ZS00000000000003", "E", "PRATA", 3, 10}, {"ZS000004", "9ZS00000000000004", "T", "PRATA", 4, 10},
        {"ZS000005", "9ZS00000000000005", "E", "PRATA", 5, 10}, {"ZS000006", "9ZS00000000000006", "E", "PRETO", 1, 5},
        {"ZS000007", "9ZS00000000000007", "E", "PRATA", 4, 20},
    };
    for (const Estoque& v : estoque) {
        const double compra = EncodeDate(2025, v.mes, v.dia);
        vei(1, v.codigo, 1, 1, "M900", v.chassi, "N", v.situacao, v.cor, "TETO SOLAR", compra + 3, compra);
        ficha(v.chassi, 1, "M900", 2025, 2026, nullptr);
    }
    auto prop = insert("VEI_PROPOSTA", {"EMPRESA", "REVENDA", "PROPOSTA", "CONTATO", "EMPRESA_VEICULO", "VEICULO", "SITUACAO"});
    prop(1, 1, kBase + 5, kBase + 5, 1, "ZS000005", "1");
    prop(1, 1, kBase + 2, kBase + 2, 1, "ZS000002", "1");
    prop(1, 1, kBase + 7, kBase + 7, 1, "ZS000007", "8");

    // Internal services on ZS000005 since it entered (13/05): 2 x 150.00 +
    // 1 x 80.50 = 380.50; a cancelled line, a customer service and an order
    // issued before the entry do not count.
    exec(db_, QStringLiteral("UPDATE VEI_PARAMETRO SET DTA_INVENTARIO_VEICULO = 'E'"));
    auto tipoServ = insert("OFI_TIPO_SERVICO", {"EMPRESA", "REVENDA", "TIPO_SERVICO", "DES_TIPO_SERVICO", "TIPO_SERVICO_OS"});
    tipoServ(1, 1, "ZI", "REVISAO INTERNA", "I");
    tipoServ(1, 1, "ZC", "SERVICO AO CLIENTE", "C");
    insert("OFI_ATENDIMENTO", {"EMPRESA", "REVENDA", "CONTATO", "CHASSI"})(1, 1, kBase + 100, "9ZS00000000000005");
    auto os = insert("OFI_ORDEM_SERVICO", {"EMPRESA", "REVENDA", "NRO_OS", "CONTATO", "DTA_EMISSAO", "DTA_ENCERRAMENTO"});
    os(1, 1, kBase + 1, kBase + 100, EncodeDate(2025, 5, 15), EncodeDate(2025, 5, 16));
    os(1, 1, kBase + 2, kBase + 100, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 20));
    auto serv = insert("OFI_SERVICO_OS", {"EMPRESA", "REVENDA", "NRO_OS", "ORDEM", "CONTATO", "SERVICO", "TIPO_SERVICO", "QUANTIDADE",
                                          "VAL_SERVICO", "SITUACAO", "TIPO_REQUISICAO"});
    serv(1, 1, kBase + 1, 1, kBase + 100, "LAVAGEM", "ZI", 2.0, 150.00, "N", "1");
    serv(1, 1, kBase + 1, 2, kBase + 100, "POLIMENTO", "ZI", 1.0, 80.50, "N", "1");
    serv(1, 1, kBase + 1, 3, kBase + 100, "ALINHAMENTO", "ZI", 1.0, 99.00, "C", "1");
    serv(1, 1, kBase + 1, 4, kBase + 100, "CHECK-UP", "ZC", 1.0, 45.00, "N", "1");
    serv(1, 1, kBase + 2, 1, kBase + 100, "REVISAO DE ENTREGA", "ZI", 1.0, 300.00, "N", "1");

    // Linked transaction types: a vehicle return (D01) follows a sale (V01 or
    // V02). ZS000001's last closed invoice is a sale; ZS000003's a purchase
    // (C01), processed after its older sale.
    auto vinc = insert("FAT_TIPO_TRANSACAO_VINCULADA", {"TIPO_TRANSACAO", "TIPO_TRANSACAO_VINCULADA"});
    vinc("D01", "V01");
    vinc("D01", "V02");
    auto capa = insert("FAT_MOVIMENTO_CAPA", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                                              "FATOPERACAO", "CONTATO", "DTA_ENTRADA_SAIDA", "DTA_PROCESSAMENTO", "STATUS"});
    auto mov = insert("FAT_MOVIMENTO_VEICULO",
                      {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR", "ORDEM", "VEICULO"});
    const auto nota = [&](int numero, const char* tt, const char* veiculo, double data, const char* status, int operacao, int contato) {
        capa(1, 1, numero, "U", tt, 1, operacao, contato, data, data, status);
        if (veiculo)
            mov(1, 1, numero, "U", tt, 1, 1, veiculo);
    };
    nota(kBase + 1, "V01", "ZS000001", EncodeDate(2025, 6, 2), "F", kBase + 1, 0);
    nota(kBase + 2, "V01", "ZS000003", EncodeDate(2025, 6, 3), "F", kBase + 2, 0);
    nota(kBase + 3, "C01", "ZS000003", EncodeDate(2025, 6, 9), "F", kBase + 3, 0);
    nota(kBase + 4, "V02", "ZS000003", EncodeDate(2025, 6, 12), "C", kBase + 4, 0);

    // Gate records: proposal 9000010 left the gate ("S"), 9000011 has one
    // record released and one held ("N"), 9000012 was invoiced without a
    // gate record, 9000013 is not invoiced.
    auto portaria = insert("GER_PORTARIA", {"EMPRESA", "REVENDA", "OPERACAO", "SITUACAO"});
    auto agenda = insert("VEI_AGENDA_ENTREGA", {"EMPRESA", "REVENDA", "PROPOSTA", "DTA_ENTREGA_PREVISTA"});
    for (int p = 10; p <= 13; ++p) {
        prop(1, 1, kBase + p, kBase + p, 1, nullptr, "5");
        if (p != 13)
            nota(kBase + p, "V01", nullptr, EncodeDate(2025, 6, p), "F", kBase + p, kBase + p);
        agenda(1, 1, kBase + p, EncodeDate(2025, 6, 10 + p));
    }
    portaria(1, 1, kBase + 10, "S");
    portaria(1, 1, kBase + 11, "S");
    portaria(1, 1, kBase + 11, "N");

    // A sales-force order of the first dealership; the second dealership has
    // a proposal of the same number scheduled on another day.
    exec(db_, QStringLiteral("UPDATE FOR_PARAMETRO SET NUMERO_DN = CAST(1000 + EMPRESA * 10 + REVENDA AS TEXT), "
                             "UTILIZA_SALES_FORCE = CASE WHEN EMPRESA = 1 AND REVENDA = 1 THEN 'S' ELSE 'N' END"));
    agenda(1, 2, kBase + 14, EncodeDate(2025, 7, 30));
    agenda(1, 1, kBase + 14, EncodeDate(2025, 7, 1));
    insert("FOR_SALES_PEDIDO", {"NUMERO_DN", "NUMERO_PEDIDO_DMS", "STATUS", "STATUS_ENVIO"})("1011", QString::number(kBase + 14).toStdString(),
                                                                                          "P", "E");

    // Payment conditions by kind: A advance, H and B bank (B blocks credit), D cash.
    auto cond = insert("FAT_CONDICAO_PAGAMENTO", {"EMPRESA", "CONDICAO", "DES_CONDICAO", "TIPO_PAGTO", "BLOQUEIA_CREDITO"});
    cond(1, 5, "ADIANTAMENTO", "A", "N");
    cond(1, 6, "DINHEIRO", "D", "N");
    cond(1, 7, "BOLETO BANCARIO", "B", "S");
    cond(1, 8, "CHEQUE PRE", "H", "S");
    auto pag = insert("VEI_PAGAMENTO", {"EMPRESA", "REVENDA", "PROPOSTA", "NEGOCIACAO", "ORDEM", "CONDICAO", "VAL_PAGAMENTO"});
    pag(1, 1, kBase + 123, 1, 1, 5, 5000.00);
    pag(1, 1, kBase + 123, 1, 2, 8, 20000.00);
    pag(1, 1, kBase + 123, 1, 3, 1, 1500.00);
    pag(1, 1, kBase + 123, 1, 4, 6, 300.00);
    auto forma = insert("OFI_FORMA_PAGAMENTO", {"ID", "EMPRESA", "REVENDA", "CONTATO", "CONDICAO", "VALOR"});
    forma(kBase + 1, 1, 1, kBase + 200, 1, 250.00);
    forma(kBase + 2, 1, 1, kBase + 200, 6, 80.00);
    forma(kBase + 3, 1, 1, kBase + 201, 5, 1200.00);

    // Requested parts of a workshop contact.
    auto peca = insert("OFI_PECA_SOLICITADA", {"EMPRESA", "REVENDA", "CONTATO", "ITEM_ESTOQUE", "NRO_LANCAMENTO", "NRO_SOLICITACAO"});
    peca(1, 1, kBase + 300, "1", 1, 1);
    peca(1, 1, kBase + 300, "2", 2, 1);
    peca(1, 1, kBase + 300, "7", 5, 2);

    // Purchase budgets of origin 7, department 4: budget 501 holds 10,000.00,
    // less 1,500.00 debited, plus 250.50 credited, less 4 x 120.25 committed by
    // an approved request = 8,269.50 available. Budget 502 belongs to supplier
    // 2 (5,000.00); 503 is closed. A request in situation 3 and one without
    // approval commit nothing.
    auto orc = insert("GMA_ORCAMENTO", {"EMPRESA", "REVENDA", "ORCAMENTO", "DES_ORCAMENTO", "STATUS"});
    orc(1, 1, 501, "MANUTENCAO PREDIAL", "P");
    orc(1, 1, 502, "FERRAMENTAS", "P");
    orc(1, 1, 503, "REFORMA 2024", "F");
    auto valores = insert("GMA_ORCAMENTO_VALORES", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "FORNECEDOR", "ORCAMENTO", "ORIGEM", "VALOR"});
    valores(1, 1, 4, 0, 501, "7", 10000.00);
    valores(1, 1, 4, 2, 502, "7", 5000.00);
    valores(1, 1, 4, 0, 503, "7", 90000.00);
    auto lcto = insert("GMA_ORCAMENTO_LCTOS", {"EMPRESA", "REVENDA", "ORCAMENTO", "DEPARTAMENTO", "ORIGEM", "NATUREZA", "VALOR"});
    lcto(1, 1, 501, 4, "7", "-", 1500.00);
    lcto(1, 1, 501, 4, "7", "+", 250.50);
    insert("FIN_ORIGEM", {"ORIGEM", "DES_ORIGEM", "PROCESSO_AUTOMATICO_SALDO"})("7", "COMPRAS", "S");
    auto sol = insert("GMA_SOLICITACAO", {"EMPRESA", "REVENDA", "SOLICITACAO", "ORIGEM", "DEPARTAMENTO", "FORNECEDOR", "ORCAMENTO"});
    auto mat = insert("GMA_SOLICITACAO_MATERIAL", {"EMPRESA", "REVENDA", "SOLICITACAO", "MATERIAL", "LANCAMENTO", "SITUACAO",
                                                   "VALOR_UNITARIO", "QTD_SOLICITADA", "ORCAMENTO_EMP"});
    auto aprov = insert("GMA_SOLICITACAO_MATERIAL_APROV", {"EMPRESA", "REVENDA", "SOLICITACAO", "MATERIAL", "LANCAMENTO"});
    sol(1, 1, 1, "7", 4, 0, 501);
    mat(1, 1, 1, 10, 1, "2", 120.25, 4.0, nullptr);
    aprov(1, 1, 1, 10, 1);
    mat(1, 1, 1, 11, 1, "3", 1000.00, 1.0, nullptr);
    aprov(1, 1, 1, 11, 1);
    mat(1, 1, 1, 12, 1, "5", 700.00, 1.0, nullptr);

    // The credit service's answers: client 9001 has 37,499.25 left of 50,000.00;
    // the check of client 9002 fails.
    auto credito = insert("ZELT_CREDITO_SAP", {"CLIENTE", "VLR_LIMITE", "VLR_UTILIZADO", "COD_CLIENTE_FATURAMENTO", "ERRO"});
    credito(9001, 50000.00, 12500.75, 9001, nullptr);
    credito(9002, 0.0, 0.0, 0, "Serviço de crédito do SAP indisponível.");

    // Online scheduling of the FCA brands at the first dealership only.
    auto fca = insert("FCA_PARAMETRO", {"EMPRESA", "REVENDA", "UTILIZA_AGENDAMENTO_ONLINE_FCA"});
    fca(1, 1, "S");
    fca(1, 2, "N");

    // Image and attachment folders of the first company.
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET DIR_IMAGEM_CLIENTE = 'C:\\Temp\\ImagensClientes\\', "
                             "TERMINACAO_IMAGEM = 'pdf, jpg' WHERE EMPRESA = 1"));
    exec(db_, QStringLiteral("UPDATE VEI_PARAMETRO SET DIR_PASTA_ANEXOS = 'C:\\Temp\\Anexos', "
                             "DIR_PASTA_DOC_VINCULADO = 'C:\\Temp\\DocVinculados' WHERE EMPRESA = 1"));
}

}  // namespace zeltdb
