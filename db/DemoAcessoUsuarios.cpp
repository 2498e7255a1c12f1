// The users the company, dealership and brand pick lists tell apart: a
// supervisor in group 0, who sees every dealership without grants, and a
// restricted user with grants of the menu entry 57000 in two dealerships, only
// one of which lets him see its salespeople. A brand that no dealership sells
// stays out of every brand list. Written without random draws.
#include "db/DemoGenerator.h"

#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::userAccess()
{
    auto usu = insert("GER_USUARIO", {"USUARIO", "NOME", "LOGIN", "SENHA", "ATIVO", "BLOQUEADO", "EMPRESA", "REVENDA", "STATUS",
                                      "DTA_ULT_TROCA_SENHA", "GRUPO"});
    auto link = insert("GER_USUARIO_REVENDA", {"USUARIO", "EMPRESA", "REVENDA", "ATIVO", "VISUALIZAR_VENDEDORES", "PADRAO"});
    auto grant = insert("GER_USUARIO_MENU", {"USUARIO", "EMPRESA", "REVENDA", "MENU"});
    const double pwdDate = EncodeDate(2024, 12, 1);

    const int supervisor = nextUser_++;
    usu(supervisor, "SUPERVISOR GERAL", "SUPERVISOR", demoPassword(QStringLiteral("SUPERVISOR123")), "S", "N", 1, 1, "N", pwdDate, 0);
    link(supervisor, 1, 1, "S", "S", "S");

    const int restrito = nextUser_++;
    usu(restrito, "USUARIO RESTRITO", "RESTRITO", demoPassword(QStringLiteral("RESTRITO123")), "S", "N", 1, 2, "N", pwdDate, 1);
    link(restrito, 1, 2, "S", "N", "S");
    link(restrito, 2, 1, "S", "S", "N");
    grant(restrito, 1, 2, 57000);
    grant(restrito, 2, 1, 57000);

    insert("GER_MARCA", {"MARCA", "NOME_MARCA"})("ZMT", "ZELT MOTOS");
}

}  // namespace zeltdb
