// The consumption-tax reform (CBS, IBS, IS) of the demo: dealership 1.1 under
// the reform since 01/01/2026 (homologation), 1.2 only from 01/01/2027, 2.1 in
// the Simples Nacional without the parameter that sends it anyway; the reform
// CSTs with their flags and one CST reference; clients with postal codes
// (one abroad, one without); and parts invoices of 1.1: a sale with its tax
// rows and a return of half of its first item referring to it, and a sale with
// no tax rows yet.
//
// Codes start at 9,200,000, far above what the document generator draws.
#include "db/DemoGenerator.h"

#include "db/Schema.h"

namespace zeltdb {

void Generator::reformaTributaria()
{
    // Reform start dates as the dealership parameters keep them ("dd/mm/yyyy").
    auto par = insert("GER_PARAM_CORINGA", {"PARAMETRO", "NIVEL", "EMPRESA", "REVENDA", "VALOR"});
    par("REFORMA_HOM_FACULTATIVO", "R", 1, 1, "01/01/2026");
    par("REFORMA_HOM_FACULTATIVO", "R", 1, 2, "01/01/2027");
    par("REFORMA_HOM_OBRIGATORIO", "B", nullptr, nullptr, "01/01/2027");
    par("REFORMA_PROD_OBRIGATORIO", "B", nullptr, nullptr, "01/01/2027");

    // The dealerships' own client records carry their regime.
    auto cli = insert("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "CLIFOR", "CATEGORIA", "UF_ENTREGA", "CEP_ENTREGA", "ENDERECO_MALA",
                                      "ENQUADRADO_NO_SIMPLES", "INDICADOR_IE", "EH_MEI"});
    cli(9200101, "ZELT AUTO LOJA 1 LTDA", "J", "F", 2, "RS", "90010000", 1, "N", "1", "N");
    cli(9200102, "ZELT AUTO LOJA 2 LTDA", "J", "F", 2, "RS", "90010000", 1, "N", "1", "N");
    cli(9200201, "ZELT TRUCK LOJA 1 ME", "J", "F", 2, "SC", "88010000", 1, "S", "1", "N");
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET CLIENTE = 9200101, NFE_AMBIENTE = 2, LUCRO_PRESUMIDO = 'N', COD_REGIME_TRIBUTARIO = 3"
                             " WHERE EMPRESA = 1 AND REVENDA = 1"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET CLIENTE = 9200102, NFE_AMBIENTE = 2, LUCRO_PRESUMIDO = 'N', COD_REGIME_TRIBUTARIO = 3"
                             " WHERE EMPRESA = 1 AND REVENDA = 2"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET CLIENTE = 9200201, NFE_AMBIENTE = 2, LUCRO_PRESUMIDO = 'N', COD_REGIME_TRIBUTARIO = 1"
                             " WHERE EMPRESA = 2 AND REVENDA = 1"));

    // Customers: one in Porto Alegre, one abroad, one without a postal code.
    cli(9200001, "CLIENTE DA REFORMA", "F", "C", 1, "RS", "90010000", 1, "N", "9", "N");
    cli(9200002, "CLIENTE NO EXTERIOR", "J", "C", 2, "EX", "99999999", 1, "N", "9", "N");
    cli(9200003, "CLIENTE SEM CEP", "F", "C", 1, "RS", nullptr, 1, "N", "9", "N");
    auto cep = insert("FAT_CEP", {"CEP", "COD_MUNICIPIO", "UF"});
    cep("90010000", "4314902", "RS");
    cep("88010000", "4205407", "SC");
    cep("99999999", "9999999", "EX");

    // Reform CSTs: full taxation, a donation classification, IS.
    auto cst = insert("GER_CST", {"ID_CST", "IMPOSTO", "COD_CST", "DESCRICAO_CST", "COD_CLASSIF_TRIB", "DESCRICAO_CLASSIF_TRIB",
                                  "IND_GIBSCBS", "VBC_IS", "IND_G_TRIB_REGULAR"});
    cst(1, "CI", 0, "TRIBUTACAO INTEGRAL", 1, "SITUACOES TRIBUTADAS INTEGRALMENTE", "1", nullptr, 1);
    cst(2, "CI", 200, "ALIQUOTA REDUZIDA", 200001, "REDUCAO DE 60%", "1", nullptr, 1);
    cst(3, "CI", 410, "IMUNIDADE E NAO INCIDENCIA", 410003, "DOACOES", "0", nullptr, 0);
    cst(4, "IS", 0, "TRIBUTACAO DO IMPOSTO SELETIVO", 1, "BENS PREJUDICIAIS", "0", "SIM", 0);
    cst(5, "SI", 0, "TRIBUTACAO DO IMPOSTO SELETIVO", 1, "BENS PREJUDICIAIS", "0", "SIM", 0);
    insert("FAT_REF_CST", {"ID_REFERENCIA_CST"})(7);
    insert("FAT_REF_CST_TIPO_TRANSACAO", {"ID_REFERENCIA_CST", "TIPO_TRANSACAO"})(7, "P01");
    insert("FAT_REF_CST_CATEGORIA", {"ID_REFERENCIA_CST", "CATEGORIA"})(7, "1");
    insert("FAT_REF_CST_UF", {"ID_REFERENCIA_CST", "UF"})(7, "RS");

    // Parts with their NCM and the operations of the invoices.
    auto item = insert("PEC_ITEM_ESTOQUE", {"EMPRESA", "ITEM_ESTOQUE", "DES_ITEM_ESTOQUE", "POSICAO_FISCAL"});
    item(1, 9200001, "FILTRO DE OLEO REFORMA", 84212300);
    item(1, 9200002, "PASTILHA DE FREIO REFORMA", 87083090);
    auto cfo = insert("FAT_CODFISCAL_OPERACAO", {"EMPRESA", "REVENDA", "CODFISCAL_OPERACAO", "DES_CODFISCAL_OPERACAO",
                                                 "CODIGO_LIVROFISCAL", "INDTOT", "CALCULAICMS_NAOGRAVA_NANF"});
    cfo(1, 1, "1202", "DEVOLUCAO DE VENDA", "1202", 1, "N");
    cfo(1, 1, "5910", "REMESSA EM BONIFICACAO", "5910", 1, "N");

    // Sale 9200001 (two parts, taxed rows written) and its return 9200002 (one
    // of the two filters); sale 9200003 waits for its rows.
    const double dia = EncodeDate(2026, 4, 10);
    auto capa = insert("FAT_MOVIMENTO_CAPA", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                                              "CLIENTE", "CONTATO", "DTA_ENTRADA_SAIDA", "STATUS", "NFE_CHAVE_ACESSO",
                                              "NFE_REFERENCIAL_CHAVE_ACESSO", "TOT_SERVICOS"});
    const char* chaveVenda = "43260400000000000100550010092000011920000010";
    capa(1, 1, 9200001, "U", "P01", 1, 9200001, 9200001, dia, "F", chaveVenda, nullptr, 0.0);
    capa(1, 1, 9200002, "U", "D02", 1, 9200001, 9200002, dia + 2, "F", nullptr, chaveVenda, 0.0);
    capa(1, 1, 9200003, "U", "P01", 1, 9200001, 9200003, dia + 3, "F", nullptr, nullptr, 0.0);
    auto it = insert("FAT_MOVIMENTO_ITEM", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                                            "ORDEM", "ITEM_ESTOQUE", "QUANTIDADE", "VAL_TOTAL_NOTA_ITEM", "VAL_ICMS", "VAL_PIS", "VAL_COFINS",
                                            "CODFISCAL_OPERACAO"});
    it(1, 1, 9200001, "U", "P01", 1, 1, 9200001, 2.0, 160.00, 19.20, 1.04, 3.26, "5102");
    it(1, 1, 9200001, "U", "P01", 1, 2, 9200002, 4.0, 320.00, 38.40, 2.08, 9.60, "5102");
    it(1, 1, 9200002, "U", "D02", 1, 1, 9200001, 1.0, 80.00, 9.60, 0.52, 2.40, "1202");
    it(1, 1, 9200003, "U", "P01", 1, 1, 9200002, 1.0, 100.00, 12.00, 0.65, 3.00, "5102");
    it(1, 1, 9200003, "U", "P01", 1, 2, 9200001, 3.0, 240.00, 28.80, 1.56, 7.20, "5910");

    // The sale's rows: base 136.50 = 160 - 23.50; CBS 0.9 % 1.23 (1.2285),
    // state IBS 0.1 % 0.14 (0.1365); the second item 269.92, 2.43, 0.27.
    auto imp = insert("FAT_MOVIMENTO_IMPOSTOS",
                      {"ID_MOV_IMP", "EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                       "ORIGEM_DA_TABELA_IMPOSTOS", "ORDEM_ITEM", "ENTRADA_SAIDA", "SUBTIPO_TRANSACAO", "CST_CBSIBS", "COD_CLASSIF_CBSIBS",
                       "BASE_CBSIBS", "ALIQ_IBS_MUNICIPAL", "VAL_IBS_MUNICIPAL", "ALIQ_IBS_ESTADUAL", "VAL_IBS_ESTADUAL", "ALIQ_CBS",
                       "VAL_CBS", "VAL_IBS_ISENTO", "VAL_CBS_ISENTO", "ID_CST_IBSCBS", "VAL_IBS", "VAL_VITEM_REF_TRIB", "IND_DOACAO"});
    imp(9200001, 1, 1, 9200001, "U", "P01", 1, "P", 1, "S", "N", 0, 1, 136.50, 0.0, 0.0, 0.1, 0.14, 0.9, 1.23, 0.0, 0.0, 1, 0.14, 160.00, 0);
    imp(9200002, 1, 1, 9200001, "U", "P01", 1, "P", 2, "S", "N", 0, 1, 269.92, 0.0, 0.0, 0.1, 0.27, 0.9, 2.43, 0.0, 0.0, 1, 0.27, 320.00, 0);
    exec(db_, QStringLiteral("UPDATE FAT_MOVIMENTO_CAPA SET BASE_CBSIBS = 406.42, VAL_IBS_ESTADUAL = 0.41, VAL_IBS_MUNICIPAL = 0, VAL_CBS = 3.66,"
                             " VAL_IBS = 0.41, VAL_VNFTOT_REF_TRIB = 480, EH_SUFRAMA = 'N', EH_ZONA_FRANCA = 'N', EH_ORGAO_PUBLICO = 'N'"
                             " WHERE EMPRESA = 1 AND REVENDA = 1 AND NUMERO_NOTA_FISCAL = 9200001 AND TIPO_TRANSACAO = 'P01'"));
}

}  // namespace zeltdb
