// Rules of the second billing module: legacy commission formulas with lines,
// cross-references and variable commissions with tiers in two companies;
// billing parameters per dealership with the mandatory client fields and
// clients that lack some of them; a consortium department with titles that
// have quota rows, belong to it, or neither. Written without random draws.
#include "db/DemoGenerator.h"

#include "db/Schema.h"

namespace zeltdb {

void Generator::secondBillingRules()
{
    // Formulas 1 and 2 of company 1's first dealership, formula 1 of company 2.
    auto formula = insert("FAT_FORMULA_COMISSAO", {"EMPRESA", "REVENDA", "FORMULA"});
    auto linha = insert("FAT_LINHA_FORMULA_COMIS", {"EMPRESA", "REVENDA", "FORMULA", "SEQUENCIA"});
    formula(1, 1, 1);
    linha(1, 1, 1, 1);
    linha(1, 1, 1, 2);
    formula(1, 1, 2);
    linha(1, 1, 2, 1);
    formula(2, 1, 1);
    linha(2, 1, 1, 1);
    linha(2, 1, 1, 2);
    linha(2, 1, 1, 3);

    // Variable commission 10 with three value tiers; company 2's with one.
    auto comissao = insert("FAT_COMISSAO", {"EMPRESA", "REVENDA", "COD_COMISSAO"});
    auto faixa = insert("FAT_COMISSAO_VARIAVEL", {"EMPRESA", "REVENDA", "COD_COMISSAO", "SEQUENCIA", "VAL_INICIAL", "VAL_FINAL",
                                                  "PER_COMISSAO"});
    comissao(1, 1, 10);
    faixa(1, 1, 10, 1, 0.00, 10000.00, 1.50);
    faixa(1, 1, 10, 2, 10000.01, 50000.00, 2.00);
    faixa(1, 1, 10, 3, 50000.01, 999999999.99, 2.50);
    comissao(2, 1, 10);
    faixa(2, 1, 10, 1, 0.00, 99999.99, 3.00);

    // One cross-reference of each kind in company 1's first dealership.
    insert("FAT_COMISSAO_VENDAS", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "SECAO", "MODALIDADE", "TIPO_ITEM", "CATEGORIA_ITEM",
                                   "VEI_NOVO_USADO", "TIPO_TRANSACAO", "CATEGORIA", "CODFISCAL_OPERACAO", "GRUPO_DESCONTO",
                                   "VENDEDOR", "PADRAO"})(1, 1, 1, "0", "V", "V", "0", "N", "V21", "1", "5405", "**", 0, "S");
    insert("FAT_COMISSAO_CHEFIA", {"EMPRESA", "REVENDA", "TIPO_FUNCIONARIO", "DEPARTAMENTO", "SECAO", "TIPO_ITEM",
                                   "CATEGORIA_ITEM", "VEI_NOVO_USADO"})(1, 1, "G", 1, "0", "V", "0", "T");
    insert("FAT_COMISSAO_MECANICO", {"EMPRESA", "REVENDA", "TIPO_OS", "CATEGORIA_OS", "CATEGORIA_SERVICO", "MECANICO",
                                     "PADRAO"})(1, 1, "C", "1", "1", 0, "N");

    // Billing parameters: which client classes must have a complete register.
    auto parametro = insert("FAT_PARAMETRO", {"EMPRESA", "REVENDA", "OBRIGA_CAMPOS_CLI_ESPECIAL", "OBRIGA_CAMPOS_CLI_NORMAL",
                                              "OBRIGA_CAMPOS_CLI_PRATA", "OBRIGA_CAMPOS_CLI_OURO", "OBRIGA_CAMPOS_CLI_BRONZE",
                                              "OBRIGA_CAMPOS_CLI_LISTA_NEGRA", "OBRIGA_CAMPOS_CLI_PROSPECCAO"});
    parametro(1, 1, "S", "S", "S", "S", "N", "N", "N");
    parametro(1, 2, "N", "N", "N", "N", "N", "N", "N");
    parametro(2, 1, "S", "N", "N", "N", "N", "N", "N");

    // Mandatory fields per client table ("N": listed, not mandatory).
    auto campo = insert("FAT_CAMPOS_OBRIGATORIOS", {"TABELA", "NOME_CAMPO", "DESCRICAO_CAMPO", "OBRIGATORIO"});
    campo("FAT_CLIENTE", "NOME", "Nome", "S");
    campo("FAT_CLIENTE", "FONE_PRINCIPAL", "Telefone principal", "S");
    campo("FAT_CLIENTE", "CEP_ENTREGA", "CEP de entrega", "S");
    campo("FAT_CLIENTE", "CEP_COBRANCA", "CEP de cobrança", "S");
    campo("FAT_CLIENTE", "UF_ENTREGA", "UF de entrega", "N");
    campo("FAT_PESSOA_FISICA", "CPF", "CPF", "S");
    campo("FAT_PESSOA_FISICA", "INSCRICAO_ESTADUAL", "Inscrição estadual", "S");
    campo("FAT_PESSOA_JURIDICA", "CGC", "CNPJ", "S");
    campo("FAT_PESSOA_JURIDICA", "SOCIOS", "Sócios", "S");

    // Clients: complete; a foreign person without phone, delivery postal code
    // or person row; a company without partners or person in charge; an
    // "other" client without phone.
    auto cliente = insert("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "CLIFOR", "CATEGORIA", "FONE_PRINCIPAL", "CEP_ENTREGA",
                                          "CEP_COBRANCA", "CLIENTE_ESTRANGEIRO"});
    auto fisica = insert("FAT_PESSOA_FISICA", {"CLIENTE", "INSCRICAO_ESTADUAL", "CPF"});
    auto juridica = insert("FAT_PESSOA_JURIDICA", {"CLIENTE", "CGC", "INSCRICAO_ESTADUAL", "SOCIOS", "RESPONSAVEL"});
    cliente(910701, "CADASTRO COMPLETO", "F", "C", 1, "3133334444", "30110000", "30110000", "N");
    fisica(910701, "ISENTO", 91070100102LL);
    cliente(910702, "CLIENTE DE MONTEVIDEU", "F", "C", 1, nullptr, nullptr, "11000000", "S");
    cliente(910703, "TRANSPORTES SEM SOCIOS LTDA", "J", "C", 2, "3132221111", "30120000", "30120000", "N");
    juridica(910703, "91070300000100", "0623079040081", nullptr, nullptr);
    cliente(910704, "ORGAO SEM TELEFONE", "O", "C", 2, nullptr, "30130000", "30130000", "N");

    // Consortium: company 1's first dealership uses advances, its second has no
    // setting, company 2 does not; a consortium department with one contact.
    exec(db_, QStringLiteral("update COT_PARAMETRO set USA_ADIANTAMENTO = 'S' where EMPRESA = 1 and REVENDA = 1"));
    exec(db_, QStringLiteral("update COT_PARAMETRO set USA_ADIANTAMENTO = null where EMPRESA = 1 and REVENDA = 2"));
    insert("GER_DEPARTAMENTO", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "NOME", "SETOR"})(1, 1, 71, "CONSORCIO", "C");
    auto contato = insert("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "CLIENTE", "DEPARTAMENTO"});
    contato(1, 1, ++contato_, 910710, 71);
    contato(1, 1, ++contato_, 910710, 1);

    // Titles of one consortium client: with quota rows, of the consortium
    // department, and neither.
    cliente(910710, "CONSORCIADO DA LOJA", "F", "C", 1, "3135556666", "30140000", "30140000", "N");
    fisica(910710, "ISENTO", 91071000195LL);
    auto titulo = insert("FIN_TITULO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "DEPARTAMENTO", "VAL_TITULO"});
    auto cota = insert("FIN_TITULO_COTA", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "CLIENTE"});
    const int comCota = ++titulo_;
    titulo(1, 1, comCota, "1", "CT", 910710, 1, 1500.00);
    cota(1, 1, comCota, "1", 910710);
    cota(1, 1, comCota, "1", 910710);
    titulo(1, 1, ++titulo_, "1", "CT", 910710, 71, 820.35);
    titulo(1, 1, ++titulo_, "1", "DP", 910710, 1, 300.10);
}

}  // namespace zeltdb
