// The audit history of the commission schemes and rules, as the database's
// triggers would have written it over March and April 2025 (insertions,
// changes and deletions of the six logged tables, one by a user code that is
// no longer in GER_USUARIO, one of a table outside the log screen's tables),
// and the after-sales satisfaction scores ("CSI") that are entered per
// dealership, without a salesperson. Written without random draws.
#include <sqlite3.h>

#include "db/DemoGenerator.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

namespace {

// The first value of a query's first row (0 when there is none).
int primeiro(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int v = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

}  // namespace

void Generator::auditHistory()
{
    const Dealer& d = dealers_.front();
    const int esquema = primeiro(db_, "select min(COD_COMISSAO) from MCC_COMISSAO where EMPRESA = 1 and REVENDA = 1");
    const int regraVeiculo = primeiro(db_, "select min(COD_REGRA) from MCC_REGRA_VEICULO");
    const int regraPeca = primeiro(db_, "select min(COD_REGRA) from MCC_REGRA_PECA");
    const int regraOficina = primeiro(db_, "select min(COD_REGRA) from MCC_REGRA_OFICINA");
    const int regraDsr = primeiro(db_, "select min(COD_REGRA) from MCC_REGRA_DSR");
    const int gerente = managers_.front();
    const int desconhecido = nextUser_ + 1000;  // never a user of GER_USUARIO

    auto entrada = insert("GER_LOG_SISTEMA",
                          {"LOG_NUM", "TABELA", "DATA_HORA", "TIPO", "COMPUTADOR", "USUARIO", "PROGRAMA", "USUARIO_TARVEK"});
    auto campo = insert("GER_LOG_SISTEMA_CLOB", {"LOG_NUM", "CAMPO", "VAL_ANTERIOR", "VAL_POSTERIOR"});
    auto chave = insert("GER_LOG_CHAVE_NUMBER", {"LOG_NUM", "CAMPO", "VALOR"});
    int log = 0;
    const auto quando = [](int mes, int dia, int hora, int minuto) {
        return EncodeDate(2025, mes, dia) + (hora * 60.0 + minuto) / (24.0 * 60.0);
    };
    const auto novaEntrada = [&](const char* tabela, double dataHora, const char* tipo, const char* estacao,
                                 const char* usuarioSO, int usuario) {
        entrada(++log, tabela, dataHora, tipo, estacao, usuarioSO, "ZeltComissao.exe", usuario);
    };
    const auto chaveEsquema = [&] {
        chave(log, "EMPRESA", d.empresa);
        chave(log, "REVENDA", d.revenda);
        chave(log, "COD_COMISSAO", esquema);
    };

    // A scheme created, renamed and given a second salesperson.
    novaEntrada("MCC_COMISSAO", quando(3, 3, 9, 15), "I", "ESTACAO-01", "admin", 1);
    chaveEsquema();
    campo(log, "DES_COMISSAO", nullptr, "VENDAS NOVOS");
    campo(log, "PERMISSAO", nullptr, "N");
    campo(log, "CALC_DSR", nullptr, "S");
    novaEntrada("MCC_COMISSAO", quando(3, 4, 14, 40), "A", "ESTACAO-07", "maria.gerente", gerente);
    chaveEsquema();
    campo(log, "DES_COMISSAO", "VENDAS NOVOS", "VENDAS NOVOS E SEMINOVOS");
    campo(log, "VENDEDOR", "12", "12,14");

    // A rule attached to the scheme and later detached by a user code that no
    // longer exists.
    novaEntrada("MCC_COMISSAO_REGRA", quando(3, 5, 10, 0), "I", "ESTACAO-01", "admin", 1);
    chaveEsquema();
    chave(log, "COD_REGRA", regraVeiculo);
    campo(log, "COD_REGRA", nullptr, str(regraVeiculo));
    novaEntrada("MCC_COMISSAO_REGRA", quando(3, 20, 17, 5), "E", "NOTE-SUPORTE", "suporte", desconhecido);
    chaveEsquema();
    chave(log, "COD_REGRA", regraVeiculo);
    campo(log, "COD_REGRA", str(regraVeiculo), nullptr);

    // Changes to the bands and settings of one rule of each kind.
    novaEntrada("MCC_REGRA_VEICULO", quando(3, 10, 8, 30), "A", "ESTACAO-07", "maria.gerente", gerente);
    chave(log, "COD_REGRA", regraVeiculo);
    campo(log, "PER_FAIXA1", "1,5", "2");
    campo(log, "FAIXA1_FIM", "100000", "120000");
    novaEntrada("MCC_REGRA_PECA", quando(3, 12, 11, 45), "A", "ESTACAO-01", "admin", 1);
    chave(log, "COD_REGRA", regraPeca);
    campo(log, "TIPO_FAIXA", "V", "L");
    novaEntrada("MCC_REGRA_OFICINA", quando(3, 18, 16, 20), "I", "ESTACAO-01", "admin", 1);
    chave(log, "COD_REGRA", regraOficina);
    campo(log, "TIPO_FAIXA", nullptr, "T");
    campo(log, "PER_COMISSAO_TOTAL", nullptr, "3");
    novaEntrada("MCC_REGRA_DSR", quando(3, 28, 18, 0), "E", "ESTACAO-07", "maria.gerente", gerente);
    chave(log, "COD_REGRA", regraDsr);
    campo(log, "PER_FAIXA1", "16,67", nullptr);

    // A period changed: logged, but not one of the tables the screen reads.
    novaEntrada("MCC_PERIODO", quando(3, 31, 9, 0), "A", "ESTACAO-01", "admin", 1);
    chave(log, "COD_PERIODO", 202503);
    campo(log, "DTA_FIM", "30/03/2025", "31/03/2025");

    // April: a second change of the scheme.
    novaEntrada("MCC_COMISSAO", quando(4, 2, 10, 10), "A", "ESTACAO-01", "admin", 1);
    chaveEsquema();
    campo(log, "DSR_EMBUTIDO", "N", "S");

    // After-sales satisfaction scores of each dealership, per period, with no
    // salesperson.
    auto csi = insert("MCC_MOVIMENTO_EXTRA", {"NRO_OPERACAO", "EMPRESA", "REVENDA", "USUARIO", "COD_PERIODO", "TIPO_OPERACAO",
                                              "DESCRICAO", "VAL_COMISSAO", "NOTA_SMD_INDIVIDUAL", "NOTA_SMD_EQUIPE",
                                              "NOTA_CSI_POS_VENDA", "NOTA_REPARO"});
    for (size_t i = 0; i < dealers_.size(); ++i)
        for (int m = 1; m <= 2; ++m)
            csi(++operacaoExtra_, dealers_[i].empresa, dealers_[i].revenda, nullptr, 202500 + m, "CSI", "PESQUISA CSI POS-VENDA",
                0.0, nullptr, nullptr, 80.0 + 5.0 * double(i) + m, 92.5);
}

}  // namespace zeltdb
