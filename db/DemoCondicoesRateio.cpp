// Payment conditions with their day and card-instalment ranges and the days
// of each instalment; payment cross-references; expense apportionments of two
// invoice contacts, a purchase invoice and management shares; two expense
// processes of dealership 1 (which checks expenses against its budget, as the
// second billing module's demo sets it) with their apportionment, budget,
// payment line and advance titles. Dealership 2 does not check the budget and
// takes its accounting integration from dealership 1. Written without random
// draws.
#include "db/DemoGenerator.h"

#include "db/Schema.h"

namespace zeltdb {

void Generator::conditionsAndApportionment()
{
    exec(db_, QStringLiteral(
                  "update FAT_CONDICAO_PAGAMENTO set BLOQUEIA_CREDITO = coalesce(BLOQUEIA_CREDITO, 'N'), "
                  "SOLICITA_APROVACAO = 'N', RESTRICAO_NFE = 0, ENVIA_DROVIX = 'N';"
                  "update FAT_CONDICAO_PAGAMENTO set DIAS_MINIMO = 0, DIAS_MAXIMO = 0 where CONDICAO = 1;"
                  "update FAT_CONDICAO_PAGAMENTO set DIAS_MINIMO = 30, DIAS_MAXIMO = 90 where CONDICAO = 4;"
                  "update GER_REVENDA set REVENDA_INTEGRACAO_CONTABIL = 1 where EMPRESA = 1 and REVENDA = 2;"));
    // A card condition of company 1 for origin 1 of dealership 1, sent to the payment hub.
    insert("FAT_CONDICAO_PAGAMENTO",
           {"EMPRESA", "CONDICAO", "DES_CONDICAO", "CONSIDERAR_NA_COMISSAO", "TIPO_PAGTO", "BLOQUEIA_CREDITO", "INATIVO_CONSULTAS",
            "ORIGEM", "REVENDA_ORIGEM", "QTDE_PARCELAS_CARTAO_MIN", "QTDE_PARCELAS_CARTAO_MAX", "SOLICITA_APROVACAO",
            "RESTRICAO_NFE", "ENVIA_DROVIX"})(1, 9, "CARTAO 1 A 6X", "S", "C", "N", "N", 1, 1, 1, 6, "N", 0, "S");

    auto dias = insert("FAT_CONDICAO_PAGAMENTO_DIAS", {"EMPRESA", "CONDICAO", "SEQUENCIA", "QTDE_DIAS"});
    for (int empresa : {1, 2})
        for (int parcela : {1, 2, 3})
            dias(empresa, 4, parcela, 30 * parcela);
    dias(1, 9, 1, 30);

    auto referencia = insert("FAT_REFCRUZADA_PAGTO", {"EMPRESA", "REVENDA", "TIPO_TRANSACAO", "CONDICAO"});
    for (int condicao : {1, 4})
        referencia(1, 1, "P01", condicao);
    referencia(1, 1, "O01", 1);

    // Invoice contact 7001 of dealership 1 apportioned on an invoice of 100.00;
    // contact 7002 on two cost centres, one of them by origin.
    auto rateio = insert("FAT_RATEIO_DESPESA", {"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA", "REVENDA_CENTRO_CUSTO",
                                                "CENTRO_CUSTO", "ORIGEM", "VAL_LANCAMENTO", "PERCENTUAL"});
    rateio(1, 1, 7001, 1, 1, 10, nullptr, 60.00, 60.0);
    rateio(1, 1, 7001, 2, 1, 20, nullptr, 40.00, 40.0);
    rateio(1, 1, 7002, 1, 1, 10, 3, 150.00, 50.0);
    insert("GMA_RATEIO_DESPESA", {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "SEQUENCIA",
                                  "REVENDA_CENTRO_CUSTO", "CENTRO_CUSTO", "ORIGEM", "VAL_LANCAMENTO", "PERCENTUAL"})(
        1, 1, 4455, "1", "C01", 1, 1, 10, nullptr, 250.00, 100.0);
    // Management shares: contact 7101 has 1.07 % and 68.60 % of 1,234.57 (the
    // last 30.33 % is to come), contact 7102 half of 100.01.
    auto gerencial = insert("FAT_RATEIO_DESPESA_GER", {"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA", "EMPRESA_ORIGEM",
                                                       "REVENDA_ORIGEM", "CENTRO_CUSTO_ORIGEM", "ORIGEM", "VAL_LANCAMENTO",
                                                       "PER_LANCAMENTO"});
    gerencial(1, 1, 7101, 1, 1, 1, 10, nullptr, 13.21, 1.07);
    gerencial(1, 1, 7101, 2, 1, 2, 10, nullptr, 846.92, 68.60);
    gerencial(1, 1, 7102, 1, 1, 1, 10, nullptr, 50.00, 50.00);

    // Expense processes of dealership 1 paying client 1 (and one of
    // dealership 2), their apportionment and the budget of their origins and
    // cost centres.
    auto processo = insert("FAT_PROCESSO_DESPESA", {"EMPRESA", "REVENDA", "NRO_PROCESSO", "CLIENTE", "DESCRICAO", "VAL_PROCESSO"});
    processo(1, 1, 501, 1, "MANUTENCAO PREDIAL", 3000.00);
    processo(1, 1, 502, 1, "LIMPEZA", 700.00);
    processo(1, 2, 601, 2, "MATERIAL DE ESCRITORIO", 180.00);
    auto despesa = insert("FAT_PROCESSO_DESPESA_RATEIO",
                          {"EMPRESA", "REVENDA", "NRO_PROCESSO", "CENTRO_CUSTO", "ORIGEM", "VAL_LANCAMENTO"});
    despesa(1, 1, 501, 10, 1, 1800.00);
    despesa(1, 1, 501, 20, 2, 1200.00);
    despesa(1, 1, 502, 10, 1, 700.00);
    despesa(1, 2, 601, 10, nullptr, 180.00);
    auto orcamento = insert("FAT_ORCAMENTO_DESPESA", {"EMPRESA", "REVENDA", "DEPARTAMENTO", "ORIGEM", "CENTRO_CUSTO", "VAL_ORCADO"});
    orcamento(1, 1, 0, 1, 10, 5000.00);
    orcamento(1, 1, 0, 2, 20, 1500.00);
    insert("FAT_PROCESSO_DESPESA_PAGTO", {"EMPRESA", "REVENDA", "NRO_PROCESSO", "TIPO_TRANSACAO", "CONDICAO", "PERCENTUAL"})(
        1, 1, 501, "P01", 1, 100.0);
    // Advance titles of client 1: one open, one paid.
    auto titulo = insert("FIN_TITULO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "VAL_TITULO", "STATUS"});
    titulo(1, 1, 900001, "A01", "AD", 1, 500.00, "EM");
    titulo(1, 1, 900002, "A01", "AD", 1, 300.00, "PG");
}

}  // namespace zeltdb
