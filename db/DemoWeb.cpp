// The web side of the second dealership of company 1: the web application's
// menu control, a released web-only menu, the partners' addresses, the card
// terminal's conditions and a counter sale whose payment lines are in every
// state (paid, pending, without a title). Written without random draws.
#include "db/DemoGenerator.h"
#include "db/Schema.h"

namespace zeltdb {

void Generator::webAndPayments()
{
    // The workshop's web application is enabled; the first staff user has the
    // web-only menu 60710 released and 60720 only listed.
    auto controle = insert("GER_CONTROLE_MENU", {"ID", "EMPRESA", "REVENDA", "MENU"});
    controle(100, 1, 2, 70000);
    auto usuarioMenu = insert("GER_USUARIO_MENU", {"USUARIO", "EMPRESA", "REVENDA", "MENU", "PRIVILEGIO"});
    usuarioMenu(10, 1, 2, 60710, "L");
    usuarioMenu(10, 1, 2, 60720, "N");

    // Partners: the finance-and-insurance portal and the bank's lead page.
    exec(db_, QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA) select 1, 2 "
                             "where not exists (select 1 from VEI_PARAMETRO where EMPRESA = 1 and REVENDA = 2)"));
    exec(db_, QStringLiteral("update VEI_PARAMETRO set USA_INTEGRACAO_AVONALE = 'S', URL_AVONALE = 'https://fi.invalid' "
                             "where EMPRESA = 1 and REVENDA = 2"));
    exec(db_, QStringLiteral("update GER_REVENDA set WS_CAPTURA_LEADS_ITAU = 'https://leads.invalid/captura-lead.html', "
                             "USA_POSCONECT = 'S', CONDICAO_PAGCRE_POSCONECT = 10, CONDICAO_PAGDEB_POSCONECT = 11 "
                             "where EMPRESA = 1 and REVENDA = 2"));
    exec(db_, QStringLiteral("update FAT_VENDEDOR set CPF = 12345678909 where EMPRESA = 1 and REVENDA = 2"));

    // Condition 12 is paid by card; 20 is cash.
    auto cartao = insert("FIN_REF_PAGTO_CARTAO", {"ID", "EMPRESA", "REVENDA", "CONDICAO"});
    cartao(100, 1, 2, 12);

    // Counter sale of contact 700100: credit (paid), debit (pending), card
    // reference (no title yet) and cash.
    auto linha = insert("OFI_FORMA_PAGAMENTO",
                        {"ID", "EMPRESA", "REVENDA", "CONTATO", "CONTADOR", "CONDICAO", "NRO_DIAS", "ORIGEM", "VALOR"});
    linha(100, 1, 2, 700100, 1, 10, 0, "P", 120.50);
    linha(101, 1, 2, 700100, 2, 11, 0, "P", 80.00);
    linha(102, 1, 2, 700100, 3, 12, 30, "P", 45.25);
    linha(103, 1, 2, 700100, 4, 20, 0, "P", 10.00);
    auto titulo = insert("FAT_MEIOSPAGAMENTO_TITULO",
                         {"ID", "EMP_FORMPAG", "REV_FORMPAG", "CONTATO_FORMPAG", "CONTADOR_FORMPAG", "CONDICAO_FORMPAG",
                          "NRO_DIAS_FORMPAG", "EMP_QRZELT", "REV_QRZELT", "CONTATO_QRZELT", "SEQUENCIA_QRZELT"});
    titulo(100, 1, 2, 700100, 1, 10, 0, 1, 2, 700100, 1);
    titulo(101, 1, 2, 700100, 2, 11, 0, 1, 2, 700100, 2);
    // Items: 3 and 5 are paid, 1 waits; one item of each other status.
    auto item = insert("FAT_PAGTO_QRZELT_ITEM", {"EMPRESA", "REVENDA", "CONTATO", "SEQUENCIA", "STATUS"});
    item(1, 2, 700100, 1, 3);
    item(1, 2, 700100, 2, 1);
    item(1, 2, 700101, 1, 5);
    item(1, 2, 700102, 1, 2);
    item(1, 2, 700103, 1, 4);
}

}  // namespace zeltdb
