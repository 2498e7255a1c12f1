// The general registers the general data module edits and asks about: user
// groups and their menus, a menu tree with active and inactive sub-menus,
// printers, counters and internal mail in every situation. Written without
// random draws, so the documents stay the same.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

namespace zeltdb {

void Generator::generalRegisters()
{
    // Groups: the administrator is in group 0 (every menu), staff in 1, managers in 2.
    auto grupo = insert("GER_GRUPO", {"GRUPO", "DES_GRUPO"});
    grupo(0, "ADMINISTRADORES");
    grupo(1, "EQUIPE");
    grupo(2, "GERENCIA");
    exec(db_, QStringLiteral("update GER_USUARIO set GRUPO = 0 where USUARIO = 1"));
    exec(db_, QStringLiteral("update GER_USUARIO set GRUPO = 1 where USUARIO > 1 and STATUS <> 'G'"));
    exec(db_, QStringLiteral("update GER_USUARIO set GRUPO = 2 where STATUS = 'G'"));

    // Menu tree: 10000 and 19000 are always visible; 20000 has two active
    // sub-menus and an inactive one; 21000 one active sub-menu; 30000 and
    // 56950 are leaves.
    auto menu = insert("GER_MENU", {"MENU", "MENU_PAI", "ATIVO", "TIPO_TELA"});
    menu(10000, nullptr, "S", "N");
    menu(19000, nullptr, "S", "N");
    menu(20000, nullptr, "S", "N");
    menu(20100, 20000, "S", "N");
    menu(20200, 20000, "S", "N");
    menu(20300, 20000, "N", "N");
    menu(21000, nullptr, "S", "N");
    menu(21100, 21000, "S", "N");
    menu(30000, nullptr, "S", "N");
    menu(56950, nullptr, "S", "N");
    auto grupoMenu = insert("GER_GRUPO_MENU", {"GRUPO", "MENU"});
    grupoMenu(1, 20000);
    grupoMenu(1, 20100);
    grupoMenu(2, 20000);
    grupoMenu(2, 30000);
    // The first staff user also opens 30000 in the first dealership and 21000 in the second.
    auto usuarioMenu = insert("GER_USUARIO_MENU", {"USUARIO", "EMPRESA", "REVENDA", "MENU"});
    usuarioMenu(10, 1, 1, 30000);
    usuarioMenu(10, 1, 2, 21000);

    // States of the dealerships (the fiscal operation codes compare them with the customer's).
    exec(db_, QStringLiteral("update GER_REVENDA set UF = 'RS' where EMPRESA = 1"));
    exec(db_, QStringLiteral("update GER_REVENDA set UF = 'SC' where EMPRESA = 2"));

    // Printers of each dealership.
    auto impressora = insert("GER_IMPRESSORA", {"EMPRESA", "REVENDA", "IMPRESSORA", "DES_IMPRESSORA", "CAMINHO"});
    for (const Dealer& d : dealers_) {
        impressora(d.empresa, d.revenda, 1, "LASER ADMINISTRATIVO", "\\\\SERVIDOR\\LASER");
        impressora(d.empresa, d.revenda, 5, "MATRICIAL OFICINA", "\\\\SERVIDOR\\MATRICIAL");
    }

    // Counters: the change log's, and one per dealership for the printers.
    auto numerador = insert("GER_NUMERADOR", {"EMPRESA", "REVENDA", "TABELA", "CAMPO", "PROXIMO_NUMERO"});
    numerador(1, 1, "GER_LOG_CADASTROS", "LOG_CADASTROS", 1);
    for (const Dealer& d : dealers_)
        numerador(d.empresa, d.revenda, "GER_IMPRESSORA", "IMPRESSORA", 6);

    // Mail between the administrator and the first staff user, one message per situation.
    auto mensagem = insert("GER_MENSAGEM", {"USUARIO_ORIGEM", "USUARIO_DESTINO", "ASSUNTO", "MENSAGEM", "DTA_MENSAGEM",
                                            "SITUACAO", "SITUACAO_ORIGEM"});
    mensagem(1, 10, "BOAS-VINDAS", "Bem-vindo ao sistema.", base_ + 1.375, "L", nullptr);
    mensagem(1, 10, "REUNIAO", "Reunião na sexta-feira às 9h.", base_ + 30.4, "N", nullptr);
    mensagem(1, 10, "AVISO ANTIGO", "Mensagem na lixeira.", base_ + 2.5, "E", nullptr);
    mensagem(1, 10, "EXCLUIDA", "Mensagem excluída definitivamente.", base_ + 3.5, "D", nullptr);
    mensagem(10, 1, "RE: BOAS-VINDAS", "Obrigado!", base_ + 1.5, "N", "E");
    mensagem(10, 1, "RELATORIO", "Segue o relatório do mês.", base_ + 31.6, "L", nullptr);
}

}  // namespace zeltdb
