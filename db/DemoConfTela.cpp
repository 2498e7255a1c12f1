// What the general data module's screen services find in the demo: two
// managers with a skin of the skin library (one "Padrão", the platform's own
// look; the administrator keeps none), the administrator's layout of the
// demonstration export screen's grid, and one export period of that screen
// (menu 7001, November 2025) saved twice with status "G": the configuration
// of the latest save and the change its save logged. Written without random
// draws.
#include <sqlite3.h>

#include "db/DemoGenerator.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

namespace {

int proximoId(sqlite3* db, const char* tabela)
{
    const std::string sql = std::string("select coalesce(max(ID), 0) + 1 from ") + tabela;
    sqlite3_stmt* st = nullptr;
    int v = 1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

}  // namespace

void Generator::screenConfigurations()
{
    auto skin = [this](int usuario, const char* nome) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "update GER_USUARIO set SKIN = ? where USUARIO = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, nome, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, usuario);
        sqlite3_step(st);
        sqlite3_finalize(st);
    };
    if (managers_.size() >= 2) {
        skin(managers_[0], "Grafite");
        skin(managers_[1], "Padrão");
    }

    auto grade = insert("GER_USUARIO_GRID", {"USUARIO", "NOME_UNIT", "NOME_GRID", "NOME_CAMPO", "POSICAO", "LARGURA", "FIXO", "TITULO_CAMPO"});
    grade(1, "FRMEXPORTADEMO", "GRDITENS", "CODIGO", 0, 60, "S", "Código");
    grade(1, "FRMEXPORTADEMO", "GRDITENS", "DESCRICAO", 1, 240, "N", "Descrição do item");
    grade(1, "FRMEXPORTADEMO", "GRDITENS", "VALOR", 2, 90, "N", "Valor (R$)");
    grade(1, "FRMEXPORTADEMO", "GRDITENS", "DATA", 3, 80, "N", "Data");

    const int periodo = proximoId(db_, "GER_PERIODO");
    insert("GER_PERIODO", {"ID", "EMPRESA", "REVENDA", "MENU", "DATA_INICIO", "DATA_FIM", "STATUS"})(
        periodo, 1, 1, 7001, EncodeDate(2025, 11, 1), EncodeDate(2025, 11, 30), "A");
    const int primeiro = proximoId(db_, "GER_PERIODO_MOVIMENTACAO");
    auto movimento = insert("GER_PERIODO_MOVIMENTACAO", {"ID", "ID_PERIODO", "STATUS", "USUARIO"});
    movimento(primeiro, periodo, "G", 1);
    movimento(primeiro + 1, periodo, "G", 1);

    const int conf = proximoId(db_, "GER_PERIODO_MOV_CONFTELA");
    auto configuracao = insert("GER_PERIODO_MOV_CONFTELA", {"ID", "ID_PERIODO_MOVIMENTACAO", "TIPO", "CAMPO", "CONFIGURACAO"});
    configuracao(conf, primeiro + 1, "C", "cdsItens",
                 "[{\"codigo\":1,\"descricao\":\"Pneu 175/70 R14\",\"valor\":389.9},"
                 "{\"codigo\":2,\"descricao\":\"Óleo 5W30 (litro)\",\"valor\":42.0}]");
    configuracao(conf + 1, primeiro + 1, "T", nullptr,
                 "edtNome||comissoes_112025.txt;;chkAtivo||True;;rgTipo||0;;clbLojas[0]||True;;clbLojas[1]||False;;"
                 "clbLojas[2]||True;;cbxFormato||1;;speDias||30;;dtpInicio||01/11/2025;;lstArquivos||vendas.csv\r\n;;"
                 "mmoObs||Enviar ao escritório\r\nsomente após o fechamento;;edtCliente||1027;;");
    insert("GER_PERIODO_MOV_LOG", {"ID", "ID_PERIODO_MOVIMENTACAO", "TIPO", "CAMPO", "VALOR_ANTERIOR", "VALOR_ATUAL"})(
        proximoId(db_, "GER_PERIODO_MOV_LOG"), primeiro + 1, "A", "rgTipo", "Quinzenal", "Mensal");
}

}  // namespace zeltdb
