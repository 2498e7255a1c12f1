// Clients and fiscal references of the billing module: clients that share a
// CPF (as client and as supplier, twice as client), a company client, a
// client delivering in another municipality; received NF-e and CT-e XML of
// each kind the dealership's CNPJ check meets; download authorisations; CFOP
// and CFPS references, effective ICMS rates and accounting codes over a small
// chart of accounts. Draws no random number, so the rest of the demo stays as
// it was.
#include "db/DemoGenerator.h"

#include <QString>

#include "db/Schema.h"

namespace zeltdb {

void Generator::clientesFiscalData()
{
    // Dealership 1/1 is in Porto Alegre; the others name no municipality.
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET CIDADE = 'PORTO ALEGRE' WHERE EMPRESA = 1 AND REVENDA = 1"));

    // CPF 01234567890 (kept as the number 1234567890) as client and as
    // supplier; CPF 52998224725 on two clients; a company client; a client
    // delivering in Joinville (SC).
    auto cli = insert("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "CLIFOR", "CATEGORIA", "ORIGEM", "EMPRESA_ORIGEM",
                                      "REVENDA_ORIGEM", "UF_ENTREGA", "MUNICIPIO_ENTREGA"});
    auto pf = insert("FAT_PESSOA_FISICA", {"CLIENTE", "CPF"});
    auto pj = insert("FAT_PESSOA_JURIDICA", {"CLIENTE", "CGC"});
    cli(9101, "JOAO DA SILVA", "F", "C", 1, "A", 1, 1, nullptr, nullptr);
    pf(9101, 1234567890LL);
    cli(9102, "JOAO DA SILVA FORNECEDOR", "F", "F", 1, "A", 1, 1, nullptr, nullptr);
    pf(9102, 1234567890LL);
    cli(9103, "MARIA SOUZA", "F", "C", 1, "A", 1, 1, nullptr, nullptr);
    pf(9103, 52998224725LL);
    cli(9104, "MARIA SOUZA DUPLICADA", "F", "C", 1, "A", 1, 2, nullptr, nullptr);
    pf(9104, 52998224725LL);
    cli(9105, "AUTO PECAS GAUCHA LTDA", "J", "C", 2, "A", 1, 1, "RS", "PORTO ALEGRE");
    pj(9105, "87654321000109");
    cli(9106, "CLIENTE DE JOINVILLE", "F", "C", 1, "A", 1, 1, "SC", "JOINVILLE");
    pf(9106, 39053344705LL);

    // Received documents. Dealership 1/1 holds CNPJ 12345678000195.
    auto xml = insert("FAT_XMLNFE_RECEBIDO", {"CHAVE_NFE", "XML_NOTA"});
    xml("43260412345678000195550010000001011000001010", "");
    xml("43260487654321000109550010000001021000001020",
        "<nfeProc><NFe><infNFe Id=\"NFe1\"><emit><CNPJ>87654321000109</CNPJ></emit>"
        "<dest><CNPJ>12345678000195</CNPJ><xNome>ZELT AUTO LOJA 1</xNome></dest></infNFe></NFe></nfeProc>");
    xml("43260487654321000109550010000001031000001030",
        "<nfeProc><NFe><infNFe><dest><CPF>01234567890</CPF></dest></infNFe></NFe></nfeProc>");
    xml("43260487654321000109570010000001041000001040",
        "<cteProc><CTe><infCte versao=\"4.00\"><ide><toma3><toma>3</toma></toma3></ide>"
        "<rem><CNPJ>87654321000109</CNPJ></rem><dest><CNPJ>12345678000195</CNPJ></dest></infCte></CTe></cteProc>");
    xml("43260487654321000109570010000001051000001050",
        "<cteProc><CTe><infCte versao=\"4.00\"><ide><toma4><toma>4</toma><CNPJ>55666777000188</CNPJ></toma4></ide>"
        "<dest><CNPJ>12345678000195</CNPJ></dest></infCte></CTe></cteProc>");

    // Parties allowed to download the XML of 1/1: the company client and a
    // code no client has.
    auto aut = insert("GER_NFE_AUTXML", {"EMPRESA", "REVENDA", "CLIENTE"});
    aut(1, 1, 9105);
    aut(1, 1, 99999);

    // Tax codes, CFOP references of 1/1 for the transaction list, and CFPS
    // references: P01 inside Porto Alegre without services, O01 with them.
    auto trib = insert("GER_CODIGO_TRIBUTACAO", {"EMPRESA", "CODIGO_TRIBUTACAO", "CODIGO_CST", "OPERACAO_FISCAL"});
    trib(1, "0", "000", 1);
    trib(1, "60", "060", 1);
    auto ref = insert("FAT_REF_CODIGO_FISCAL", {"EMPRESA", "REVENDA", "TIPO_TRANSACAO", "UF", "CATEGORIA",
                                                "CODIGO_TRIBUTACAO_ORI", "CODIGO_TRIBUTACAO", "CODFISCAL_OPERACAO", "SITUACAO",
                                                "PCT_MARGEM_LUCRO_CFOP"});
    ref(1, 1, "P01", "RS", "1", "60", "60", "5405", "E", 0.0);
    ref(1, 1, "V01", "RS", "1", "0", "0", "6108", "E", 0.0);
    ref(1, 1, "V03", "RS", "1", "0", "0", "6108", "E", 0.0);  // transaction hidden from lists
    auto cfps = insert("FAT_REF_CFPS", {"EMPRESA", "REVENDA", "TIPO_TRANSACAO", "UF", "DENTRO_FORA_MUNICIPIO",
                                        "COM_SEM_SERVICOS", "SERVICO", "CFPS"});
    cfps(1, 1, "P01", "RS", "D", "S", "P01", "9101");
    cfps(1, 1, "O01", "RS", "D", "C", "O01", "9201");
    cfps(1, 1, "O01", "SC", "F", "C", "O01", "9202");

    // Effective ICMS rate of the retained-ICMS CFOP.
    auto ef = insert("FAT_ALIQ_ICMS_EFETIVO", {"CODFISCAL_OPERACAO", "ALIQ_ICMS_OP", "ALIQ_ICMS_EF"});
    ef("5405", 17.0, 12.0);

    // Chart of accounts of 1/1: 1.1 is synthetic, the others analytic.
    auto conta = insert("CTB_CONTA", {"EMPRESA", "REVENDA", "CONTA", "NIVEL"});
    conta(1, 1, "1.1", "S");
    conta(1, 1, "1.1.01", "A");
    conta(1, 1, "3.1.01", "A");
    auto codigo = insert("FAT_CODIGO_CONTABIL", {"EMPRESA", "REVENDA", "CODIGO_CONTABIL", "CONTA_DEBITO", "CONTA_CREDITO",
                                                 "TIPO_REFERENCIA"});
    codigo(1, 1, "VENDA", "1.1.01", "3.1.01", "V");

    // The administrator may register one CPF as client and as supplier.
    insert("GER_FUNCAO_USUARIO", {"USUARIO", "FUNCAO"})(1, 1018);
}

}  // namespace zeltdb
