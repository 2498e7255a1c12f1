// Rows for the billing module's record rules, written without random draws:
// registers with a key each (regions, professions, exit types, postcodes,
// cross references), salesperson 4501's target, the journal date of
// dealership 1.1 (dealership 1.2 has none), workshop invoices in free text
// (three, two with receivables), front-desk contacts with and without a
// consolidated invoice, clients that do and do not ask for a service request,
// and three billing users, two with the date permissions (121 exempt from the journal, 1011
// entry not before the processing date).
#include "db/DemoGenerator.h"
#include "db/Schema.h"

#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::billingModuleRecords()
{
    auto regiao = insert("FAT_REGIAO", {"REGIAO", "DES_REGIAO"});
    regiao("SUL", "REGIAO SUL");
    regiao("NORTE", "REGIAO NORTE");
    auto profissao = insert("FAT_PROFISSAO", {"PROFISSAO", "DES_PROFISSAO"});
    profissao("ENG", "ENGENHEIRO");
    profissao("MED", "MEDICO");
    auto saida = insert("FAT_TIPO_SAIDA", {"TIPO_SAIDA", "DES_TIPO_SAIDA", "ATUALIZA_DEMANDA"});
    saida("V", "VENDA", "S");
    saida("T", "TRANSFERENCIA", "N");
    auto cep = insert("FAT_CEP", {"CEP", "LOGRADOURO", "DTA_ULT_ALTERACAO"});
    cep("01310100", "AVENIDA PAULISTA", EncodeDate(2025, 6, 2));
    auto referencia = insert("FAT_REFERENCIA_CRUZADA", {"EMPRESA", "REVENDA", "TIPO_TRANSACAO"});
    referencia(1, 2, "V01");

    // Salesperson 4501 is the billing user 4513.
    auto vendedor = insert("FAT_VENDEDOR", {"EMPRESA", "REVENDA", "VENDEDOR", "USUARIO", "NOME", "FUNCAO"});
    vendedor(1, 1, 4501, 4513, "FATURISTA", "V");
    auto objetivo = insert("FAT_OBJETIVO_VENDEDOR", {"EMPRESA", "REVENDA", "VENDEDOR", "ANO_MES", "VAL_OBJETIVO", "QTD_OBJETIVO"});
    objetivo(1, 1, 4501, 202603, 150000.00, 12.0);

    // Dealership 1.1 closed its journal on 31/03/2026.
    auto livros = insert("FAT_NUMERACAO_LIVROS", {"EMPRESA", "REVENDA", "DTA_LIVRO_DIARIO"});
    livros(1, 1, EncodeDate(2026, 3, 31));

    // Workshop invoices describe their services in free text.
    exec(db_, QStringLiteral("update FAT_TIPO_TRANSACAO set UTILIZA_DESCLIVRE = 'S' where TIPO_TRANSACAO = 'O01'"));

    // Clients: 99450001 asks for a service request, 99450002 does not say.
    auto cliente = insert("FAT_CLIENTE", {"CLIENTE", "NOME", "FISJUR", "INF_SOLICITACAO_SERVICO"});
    cliente(99450001, "CLIENTE COM SOLICITACAO", "J", "S");
    cliente(99450002, "CLIENTE SEM SOLICITACAO", "F", nullptr);

    // Contacts of dealership 1.1: 9450001 has a consolidated workshop invoice,
    // 9450002 only a draft one, 9450003 none; all three stand at the front desk.
    auto contato = insert("CAC_CONTATO", {"EMPRESA", "REVENDA", "CONTATO", "CLIENTE", "ORIGEM"});
    auto frente = insert("FAT_FRENTE_CAIXA", {"EMPRESA", "REVENDA", "CAIXA", "CONTATO", "ORIGEM", "SITUACAO", "TIPO_OS"});
    for (int c : {9450001, 9450002, 9450003}) {
        contato(1, 1, c, 99450001, "O");
        frente(1, 1, 1, c, "O", "F", "C");
    }
    auto adicional = insert("FAT_DADO_ADICIONAL", {"EMPRESA", "REVENDA", "CONTATO", "ORIGEM", "SOLICITACAO_SERVICO"});
    adicional(1, 1, 9450002, "O", "SS-2026-118");

    auto capa = insert("FAT_MOVIMENTO_CAPA",
                       {"EMPRESA", "REVENDA", "NUMERO_NOTA_FISCAL", "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR",
                        "OPERACAO", "CLIENTE", "CONTATO", "DTA_ENTRADA_SAIDA", "DTA_DOCUMENTO", "STATUS", "TIPO_OS"});
    capa(1, 1, 99450001, "U", "O01", 1, 99450001, 99450001, 9450001, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 10), "F", "C");
    capa(1, 1, 99450002, "U", "O01", 1, 99450002, 99450001, 9450002, EncodeDate(2026, 4, 11), EncodeDate(2026, 4, 11), "N", "C");
    capa(1, 2, 99450003, "U", "O01", 1, 99450003, 99450002, nullptr, EncodeDate(2026, 5, 9), EncodeDate(2026, 5, 8), "N", nullptr);
    auto titulo = insert("FIN_TITULO", {"EMPRESA", "REVENDA", "TITULO", "DUPLICATA", "TIPO", "CLIENTE", "OPERACAO", "VAL_TITULO"});
    titulo(1, 1, 99450001, "1", "DP", 99450001, 99450001, 612.40);
    titulo(1, 1, 99450001, "2", "DP", 99450001, 99450001, 612.40);
    titulo(1, 1, 99450002, "1", "DP", 99450001, 99450002, 80.00);

    auto usuario = insert("GER_USUARIO", {"USUARIO", "NOME", "LOGIN", "SENHA", "ATIVO", "BLOQUEADO", "EMPRESA", "REVENDA", "STATUS"});
    auto funcao = insert("GER_FUNCAO_USUARIO", {"USUARIO", "FUNCAO"});
    // Linked to their dealership as every demo user is, so they can log in.
    auto link = insert("GER_USUARIO_REVENDA", {"USUARIO", "EMPRESA", "REVENDA", "ATIVO", "VISUALIZAR_VENDEDORES", "PADRAO"});
    auto faturista = [&](int id, const char* nome, const char* login) {
        usuario(id, nome, login, demoPassword(QLatin1String(login) + QStringLiteral("123")), "S", "N", 1, 1, "N");
        link(id, 1, 1, "S", "N", "S");
    };
    faturista(4511, "FATURISTA DIARIO LIVRE", "FATDIARIO");
    funcao(4511, 121);
    faturista(4512, "FATURISTA DATA ATUAL", "FATDATA");
    funcao(4512, 1011);
    faturista(4513, "FATURISTA", "FATURISTA");
}

}  // namespace zeltdb
