// Users of the demo that the login treats apart: an inactive one, a blocked
// one and one on the first access of a dealership that asks new users to
// change their password. Written without random draws, so the rest of the
// demo stays the same.
#include "db/DemoGenerator.h"

#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::loginUsers()
{
    auto usu = insert("GER_USUARIO", {"USUARIO", "NOME", "LOGIN", "SENHA", "ATIVO", "BLOQUEADO", "EMPRESA", "REVENDA",
                                      "STATUS", "DTA_ULT_TROCA_SENHA", "ALTERA_SENHA_PRIMEIRO_ACESSO", "UTILIZAR_SESSAO_UNICA"});
    auto link = insert("GER_USUARIO_REVENDA", {"USUARIO", "EMPRESA", "REVENDA", "ATIVO", "VISUALIZAR_VENDEDORES", "PADRAO"});
    const double pwdDate = EncodeDate(2024, 12, 1);
    struct Demo {
        const char* nome;
        const char* login;
        const char* ativo;
        const char* bloqueado;
        const char* primeiroAcesso;
    };
    const Demo demos[] = {
        {"USUARIO INATIVO", "INATIVO", "N", "N", "N"},
        {"USUARIO BLOQUEADO", "BLOQUEADO", "S", "S", "N"},
        {"USUARIO NOVO", "NOVO", "S", "N", "S"},
    };
    for (const Demo& d : demos) {
        const int id = nextUser_++;
        const std::string senha = demoPassword(QString::fromLatin1(d.login) + QStringLiteral("123"));
        usu(id, d.nome, d.login, senha, d.ativo, d.bloqueado, 1, 1, "N", pwdDate, d.primeiroAcesso, "N");
        link(id, 1, 1, "S", "N", "S");
    }
    // Dealership 1.1 asks a new user to change the password on the first access.
    exec(db_, QStringLiteral("update GER_REVENDA set TROCA_SENHA_USR_NOVO = 'S' where EMPRESA = 1 and REVENDA = 1"),
         QStringLiteral("loginUsers"));
}

}  // namespace zeltdb
