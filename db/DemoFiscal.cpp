// Fiscal data of the general functions: the states with their interstate ICMS
// calculation forms and NF-e bodies, the NF-e web services, the CFOP rates per
// destination state, clients of every fiscal kind (non-taxpayer, taxpayer,
// exempt, rural producer, MEI, a delivery place) with their invoice contacts,
// income-tax categories and rates, and the dealerships' invoice-image folder.
// Draws no random number, so the rest of the demo stays as it was.
#include "db/DemoGenerator.h"

#include <QString>

#include "db/Schema.h"

namespace zeltdb {

void Generator::fiscalData()
{
    // Dealerships of company 1 (RS): form F, the whole difference to the
    // destination, 1/2 with its own time-zone offset; company 2 (SC) without a
    // form of its own.
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET NFE_UF_NORMAL = 'RS', PCT_PARTILHA_ICMS_INTER = 100, "
                             "FORMA_CALC_IMPOSTOS_NT2015_03 = 'F', FUSO_HORARIO = 0, "
                             "DIR_IMAGEM_NOTA_FISCAL = 'C:\\Temp\\NotasFiscais\\', SEPARADOR_IMAGEM = '_' WHERE EMPRESA = 1"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET FUSO_HORARIO = 240 WHERE EMPRESA = 1 AND REVENDA = 2"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET NFE_UF_NORMAL = 'SC', PCT_PARTILHA_ICMS_INTER = 100, "
                             "FORMA_CALC_IMPOSTOS_NT2015_03 = NULL, FUSO_HORARIO = 180 WHERE EMPRESA = 2"));

    // States: code, NF-e web-service state, calculation form, event body.
    auto uf = insert("GER_ESTADO", {"UF", "NOME", "COD_UF", "WS_UF", "FORMA_CALC_IMPOSTOS_NT2015_03", "ORGAO_RECEPCAO_EVENTO_NFE"});
    uf("SP", "SAO PAULO", 35, "SP", "F", "35");
    uf("RJ", "RIO DE JANEIRO", 33, "RJ", "F", "33");
    uf("MG", "MINAS GERAIS", 31, "MG", "D", "31");
    uf("PR", "PARANA", 41, "PR", "M", "41");
    uf("BA", "BAHIA", 29, "BA", "U", "29");
    uf("GO", "GOIAS", 52, "GO", "S", "52");
    uf("PE", "PERNAMBUCO", 26, "PE", "B", "26");
    uf("SC", "SANTA CATARINA", 42, "SC", "N", "42");
    uf("PA", "PARA", 15, "PA", "P", "15");
    uf("RS", "RIO GRANDE DO SUL", 43, "RS", nullptr, "43");

    // NF-e web services: RS answers events itself and sends the recipient's
    // manifestation to the national environment; SC is served by the virtual
    // authoriser and names no body.
    auto ws = insert("GER_NFE_WEBSERVICE",
                     {"WEB", "WS_UF", "TIPO_AUTORIZADO", "PRO_ORGAO_EVENTO", "HOM_ORGAO_EVENTO", "PRO_ORGAO_CCORRECAO",
                      "HOM_ORGAO_CCORRECAO", "PRO_ORGAO_MANDEST", "HOM_ORGAO_MANDEST", "PRO_NFECONSULTAPROTOCOLO",
                      "HOM_NFECONSULTAPROTOCOLO"});
    ws("RS", "RS", "RS", "43", "43", "43", "43", "91", "91", "https://nfe.rs.exemplo/consulta",
       "https://homologacao.nfe.rs.exemplo/consulta");
    ws("SC", "SC", "SV", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "https://svrs.exemplo/consulta",
       "https://homologacao.svrs.exemplo/consulta");
    ws("MG", "MG", "MG", "31", "31", "31", "31", "91", "91", "https://nfe.mg.exemplo/consulta",
       "https://homologacao.nfe.mg.exemplo/consulta");

    // CFOP 6108 (sale to a non-taxpayer in another state) with its rates per
    // destination, and 5405 (retained ICMS), which does not add to the total.
    auto cfo = insert("FAT_CODFISCAL_OPERACAO", {"EMPRESA", "REVENDA", "CODFISCAL_OPERACAO", "DES_CODFISCAL_OPERACAO",
                                                 "IDENT_DESTINO", "ALIQ_DIFERIMENTO_ICMS", "INDTOT"});
    auto cfopUf = insert("FAT_CFOP_UF", {"EMPRESA", "REVENDA", "CODFISCAL_OPERACAO", "UF", "ALIQ_ICMS_UF_DESTINO",
                                         "ALIQ_ICMS_UF_ENVOLVI", "ALIQ_ICMS_COMB_POBRE", "PCT_BASE"});
    for (const Dealer& d : dealers_) {
        cfo(d.empresa, d.revenda, "6108", "VENDA A NAO CONTRIBUINTE DE OUTRO ESTADO", "2", 0.0, 1);
        cfo(d.empresa, d.revenda, "5405", "VENDA COM ICMS RETIDO", "1", 0.0, 0);
        cfopUf(d.empresa, d.revenda, "6108", "MG", 18.0, 12.0, 2.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "PR", 19.5, 12.0, 0.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "BA", 20.5, 7.0, 2.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "GO", 19.0, 7.0, 0.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "PE", 20.5, 7.0, 2.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "SC", 17.0, 12.0, 0.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "PA", 19.0, 7.0, 0.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "RJ", 22.0, 12.0, 2.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "SP", 18.0, 12.0, 0.0, 0.0);
        cfopUf(d.empresa, d.revenda, "6108", "RS", 17.0, 12.0, 0.0, 0.0);
    }

    // Client categories: 1 final consumer by default, 2 and 3 not.
    auto cat = insert("FAT_CATEGORIA_CLIENTE", {"CATEGORIA", "CONSUMIDOR_FINAL"});
    cat("1", "S");
    cat("2", "N");
    cat("3", "N");

    // Clients of each fiscal kind (mailing address 1: delivery state, 2: billing state).
    auto cli = insert("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "CLIFOR", "CATEGORIA", "UF_ENTREGA", "UF_COBRANCA",
                                      "ENDERECO_MALA", "INDICADOR_IE", "PRODUTOR_RURAL", "EH_MEI"});
    auto pf = insert("FAT_PESSOA_FISICA", {"CLIENTE", "INSCRICAO_ESTADUAL", "CPF"});
    auto pj = insert("FAT_PESSOA_JURIDICA", {"CLIENTE", "CGC", "INSCRICAO_ESTADUAL", "INDICADOR_INSCRICAO_ESTADUAL"});
    cli(9001, "CONSUMIDOR NAO CONTRIBUINTE", "F", "C", 1, "MG", "PR", 1, "9", "N", "N");
    pf(9001, "ISENTO", 12345678909LL);
    cli(9002, "COMERCIO CONTRIBUINTE LTDA", "J", "C", 2, "MG", "MG", 1, "1", "N", "N");
    pj(9002, "11222333000181", "0012345670089", "1");
    cli(9003, "ASSOCIACAO ISENTA", "J", "C", 2, "PR", "PR", 2, "2", "N", "N");
    pj(9003, "22333444000172", "ISENTO", "2");
    cli(9004, "PRODUTOR RURAL", "F", "C", 3, "GO", "GO", 1, "1", "S", "N");
    pf(9004, "1234567", 98765432100LL);
    cli(9005, "MICROEMPREENDEDOR MEI", "J", "C", 1, "SC", "SC", 1, "9", "N", "S");
    pj(9005, "33444555000163", nullptr, "9");
    cli(9006, "LOCAL DE ENTREGA NA BAHIA", "F", "C", 1, "BA", "BA", 1, "9", "N", "N");
    pf(9006, "ISENTO", 11144477735LL);
    cli(9007, "ORGAO PUBLICO MUNICIPAL", "J", "C", 2, "SP", "SP", 0, "9", "N", "N");
    pj(9007, "44555666000154", nullptr, "9");

    // Forms of contact: 1 at the counter (presential), 2 over the internet.
    auto forma = insert("CAC_FORMA_CONTATO", {"ID", "EMPRESA", "FORMA_CONTATO", "INDICADOR_PRESENCA"});
    forma(1, 1, 1, "1");
    forma(2, 1, 2, "2");
    auto contato = insert("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "CLIENTE", "ORIGEM", "FORMA_CONTATO"});
    contato(1, 1, 90001, 9001, "P", 2);
    contato(1, 1, 90002, 9002, "P", 2);
    contato(1, 1, 90003, 9001, "P", 1);
    contato(1, 1, 90004, 9002, "P", 2);

    // Invoice contacts' additional data: a contact sold to 9002 and delivered
    // to the final consumer 9006 in BA; charges to apportion on another.
    auto fda = insert("FAT_DADO_ADICIONAL", {"EMPRESA", "REVENDA", "CONTATO", "ORIGEM", "COD_LOCAL_ENTREGA", "UF_ENTREGA",
                                            "CONSUMIDOR_FINAL", "INDICADOR_PRESENCA", "VAL_FRETE", "VAL_SEGURO",
                                            "VAL_EMBALAGEM", "VAL_ENCARGOS_FINANCEIROS"});
    fda(1, 1, 90001, "P", nullptr, nullptr, "S", nullptr, 10.0, 0.0, 0.0, 0.0);
    fda(1, 1, 90004, "P", "9006", "BA", "S", "2", 0.0, 0.0, 0.0, 0.0);

    // Income tax: parts categories by fiscal classification, and rates of the public body.
    auto pcat = insert("PEC_CATEGORIA", {"EMPRESA", "CATEGORIA", "DES_CATEGORIA", "IDENTIFICACAO"});
    pcat(1, 11, "PECAS DE REPOSICAO", "P");
    pcat(1, 12, "ACESSORIOS", "A");
    auto item = insert("PEC_ITEM_ESTOQUE", {"EMPRESA", "ITEM_ESTOQUE", "ITEM_EDICAO", "DES_ITEM_ESTOQUE", "CATEGORIA",
                                            "POSICAO_FISCAL", "COD_SEGMENTO_NCM", "UNIDADE_MEDIDA"});
    item(1, 90001, "FIS000001", "PASTILHA DE FREIO", 11, 87083090, "01", "UN");
    item(1, 90002, "FIS000002", "TAPETE DE BORRACHA", 12, 40169100, "01", "UN");
    item(1, 90003, "FIS000003", "OLEO DE MOTOR", 11, 27101932, "01", "LT");
    // Lubricants are told by their fiscal classification, whatever the category.
    insert("PEC_CLASS_FISCAL", {"CLASSIFICACAO", "COD_SEGMENTO_NCM", "TIPO_CATEGORIA"})("27101932", "01", "L");
    auto ir = insert("FAT_CLIENTE_ALIQUOTA_IR", {"CLIENTE", "TIPO", "ALIQUOTA_IR"});
    ir(9007, "S", 4.8);
    ir(9007, "P", 1.2);
    ir(9007, "A", 2.4);
    ir(9007, "L", 1.0);

    exec(db_, QStringLiteral("UPDATE PEC_PARAMETRO SET TRANSACOES_NAO_MOVIMENTA = 'V1 V2' WHERE EMPRESA = 1 AND REVENDA = 1"));
    insert("GER_DADOS_PAF_ECF", {"UF", "CODIGO_MD5", "LAUDO_MD5"})("SP", "8D1B7A6C5E4F3A2B1C0D9E8F7A6B5C4D", "LAUDO-SP-01");
}

}  // namespace zeltdb
