// Records of the second billing module's change-logged tables, for company 1,
// dealership 1: additional invoice data with a packing, printer rates and
// position references, a legacy commission formula with its lines, the
// cross-references of sales, supervisors and mechanics, a variable commission
// with two value tiers, the tax references, an accounting code, a state
// substitution registration, an invoice-model use, an invoice's taxes and two
// expense processes (dealership 1 controls its expense budget, 2 does not).
// Codes stand apart from the other demo files' (contacts 80xxx, commission
// 801, formula 80). Draws no random number.
#include "db/DemoGenerator.h"

#include <QDate>

#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

// Each insert call names a table and its columns and gives back a callable that writes one row per
// call. Values are matched to columns by position, so adding or moving a column means changing the
// calls that follow it. The keys are literals, not counters, so rows that belong together must
// repeat the same numbers.
void Generator::billingRecords()
{
    auto dado = insert("FAT_DADO_ADICIONAL", {"EMPRESA", "REVENDA", "CONTATO", "ORIGEM", "VAL_FRETE", "VAL_SEGURO"});
    dado(1, 1, 80001, "P", 35.90, 12.00);
    // This contact differs from 80001 in origin, has zero charges and gets no packing row, so both
    // cases are present.
    dado(1, 1, 80002, "O", 0.0, 0.0);
    auto embalagem = insert("FAT_DADOS_ADIC_EMBALAGENS", {"EMPRESA", "REVENDA", "CONTATO", "ORIGEM", "ID_EMBALAGEM"});
    // The first four values repeat the key of contact 80001's row above; change them together.
    embalagem(1, 1, 80001, "P", 1);
    auto aliquota = insert("FAT_IMP_FISCAL_ALIQUOTA",
                           {"EMPRESA", "REVENDA", "IMPRESSORA", "POSICAO_IMPRESSORA", "CODIGO_TRIBUTACAO"});
    // Printer 3 gets two positions with different tax codes. Only position 1 is referenced below,
    // which leaves position 2 as the unreferenced case.
    aliquota(1, 1, 3, 1, "T18");
    aliquota(1, 1, 3, 2, "T12");
    auto referencia = insert("FAT_IMP_FISCAL_REFERENCIA", {"EMPRESA", "REVENDA", "IMPRESSORA", "POSICAO_IMPRESSORA"});
    referencia(1, 1, 3, 1);
    auto formula = insert("FAT_FORMULA_COMISSAO", {"EMPRESA", "REVENDA", "FORMULA"});
    formula(1, 1, 80);
    auto linha = insert("FAT_LINHA_FORMULA_COMIS", {"EMPRESA", "REVENDA", "FORMULA", "SEQUENCIA"});
    // Both lines carry formula 80's full key, and only SEQUENCIA tells them apart.
    linha(1, 1, 80, 1);
    linha(1, 1, 80, 2);
    auto chefia = insert("FAT_COMISSAO_CHEFIA", {"EMPRESA", "REVENDA", "TIPO_FUNCIONARIO", "DEPARTAMENTO", "SECAO",
                                                  "TIPO_ITEM", "CATEGORIA_ITEM", "VEI_NOVO_USADO"});
    // The 80 here fills DEPARTAMENTO; it is not the formula number used above.
    chefia(1, 1, "G", 80, "0", "P", "0", "T");
    auto vendas = insert("FAT_COMISSAO_VENDAS",
                         {"EMPRESA", "REVENDA", "DEPARTAMENTO", "SECAO", "MODALIDADE", "TIPO_ITEM", "CATEGORIA_ITEM",
                          "VEI_NOVO_USADO", "TIPO_TRANSACAO", "CATEGORIA", "CODFISCAL_OPERACAO", "GRUPO_DESCONTO", "VENDEDOR"});
    vendas(1, 1, 80, "0", "V", "P", "0", "T", "P21", "1", "5102", "**", 1);
    auto mecanico = insert("FAT_COMISSAO_MECANICO",
                           {"EMPRESA", "REVENDA", "TIPO_OS", "CATEGORIA_OS", "CATEGORIA_SERVICO", "MECANICO"});
    mecanico(1, 1, "C", "1", "MEC", 1);
    auto comissao = insert("FAT_COMISSAO", {"EMPRESA", "REVENDA", "COD_COMISSAO"});
    comissao(1, 1, 801);
    auto faixa = insert("FAT_COMISSAO_VARIAVEL",
                        {"EMPRESA", "REVENDA", "COD_COMISSAO", "SEQUENCIA", "VAL_INICIAL", "VAL_FINAL", "PER_COMISSAO"});
    // The tiers meet one cent apart: 50000.00 still falls in the first at 1.5, 50000.01 in the
    // second at 2.25. Moving one bound means moving the other, or amounts fall into a gap or into
    // both tiers.
    faixa(1, 1, 801, 1, 0.0, 50000.00, 1.5);
    faixa(1, 1, 801, 2, 50000.01, 999999999.99, 2.25);
    auto pisCofins = insert("FAT_CST_PIS_COFINS",
                            {"EMPRESA", "REVENDA", "TIPO_TRANSACAO", "CODFISCAL_OPERACAO", "PESSOA_FISICA_JURIDICA",
                             "COM_SEM_BASE_PIS_COFINS", "COM_SEM_VALOR_PIS_COFINS", "POSICAO_FISCAL1", "POSICAO_FISCAL2"});
    // P21 with 5102 is the same pair the sales cross-reference above uses.
    pisCofins(1, 1, "P21", "5102", "J", "C", "C", 1, 1);
    auto ncm = insert("FAT_REF_NCM_COD_TRIB", {"EMPRESA", "REVENDA", "NCM_INICIAL", "NCM_FINAL", "TIPO_TRANSACAO",
                                               "CATEGORIA", "UF", "COD_TRIBUTACAO_ORI"});
    // The bounds are eight-digit text, so they sort as text just as they would as numbers. Code
    // 87089990, inserted next, lies inside this range.
    ncm(1, 1, "87080000", "87089999", "P21", "1", "RS", "T18");
    auto nbs = insert("FAT_IMPOSTO_NCM_NBS", {"UF", "TABELA_NCM_NBS", "CODIGO_NCM_NBS"});
    nbs("RS", "NCM", "87089990");
    auto contabil = insert("FAT_CODIGO_CONTABIL",
                           {"EMPRESA", "REVENDA", "CODIGO_CONTABIL", "CONTA_DEBITO", "CONTA_CREDITO", "TIPO_REFERENCIA"});
    contabil(1, 1, "10", "1.1.2.01", "3.1.1.01", "V");
    auto inscricao = insert("GER_INSCR_ESTADUAL_ST", {"EMPRESA", "REVENDA", "UF"});
    inscricao(1, 1, "SC");
    auto modelo = insert("FAT_MODELO_NF_USOFISCAL", {"COD_MODELO_NF_USOFISCAL"});
    modelo("55");
    auto impostos = insert("FAT_MOVIMENTO_IMPOSTOS", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL",
                                                      "TIPO_TRANSACAO", "CONTADOR", "ORDEM_ITEM"});
    // Here 80001 is the invoice number, though it equals the contact's number above.
    impostos(1, 1, 80001, "1", "P21", 1, 1);

    // These updates need both dealership rows to exist already; an UPDATE that matches no row
    // changes nothing and raises no SQL error.
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET VER_ORCAMENTO_DESPESA = 'S' WHERE EMPRESA = 1 AND REVENDA = 1"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET VER_ORCAMENTO_DESPESA = 'N' WHERE EMPRESA = 1 AND REVENDA = 2"));
    const double dia = FromQDate(QDate(2026, 3, 2));
    auto processo = insert("FAT_PROCESSO_DESPESA", {"EMPRESA", "REVENDA", "NRO_PROCESSO", "DESCRICAO", "ORIGEM",
                                                    "VAL_PROCESSO", "SITUACAO", "USUARIO", "DTA_OCORRENCIA"});
    // Both dealerships use process number 1, so a lookup must include the dealership to find the
    // right one.
    processo(1, 1, 1, "MANUTENCAO DO ELEVADOR", "OF", 1830.45, "P", 1, dia);
    processo(1, 2, 1, "FRETE DE PECAS", "", 215.00, "P", 1, dia);
}

}  // namespace zeltdb
