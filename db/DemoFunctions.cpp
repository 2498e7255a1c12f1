// Settings the general-functions server module reads: user groups, the
// dealerships' integration switches and four-decimal parts prices, the
// income-tax rates of a few clients, a refused program build, and a few
// follow-up actions and text messages of contacts.
#include "db/DemoGenerator.h"

#include <QString>

#include "db/Schema.h"
#include "platform/data/DateTime.h"

namespace zeltdb {

void Generator::functionSettings()
{
    // User 10 (the first salesperson of the first dealership) is restricted to group 1.
    exec(db_, QStringLiteral("UPDATE GER_USUARIO SET GRUPO = 1 WHERE USUARIO = 10"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET UTILIZA_WEB_VEICULOS = 'N', UTILIZA_DROVIX = 'N', UTILIZA_LUTOVA = 'N'"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET UTILIZA_WEB_VEICULOS = 'S', UTILIZA_DROVIX = 'S' WHERE EMPRESA = 1 AND REVENDA = 1"));
    exec(db_, QStringLiteral("UPDATE GER_REVENDA SET UTILIZA_LUTOVA = 'S' WHERE EMPRESA = 2 AND REVENDA = 1"));
    exec(db_,
         QStringLiteral("UPDATE PEC_PARAMETRO SET UTILIZA_4_CASAS_DECIMAIS = CASE WHEN EMPRESA = 1 AND REVENDA = 1 THEN 'S' ELSE 'N' END"));

    auto ir = insert("FAT_CLIENTE_ALIQUOTA_IR", {"CLIENTE", "TIPO", "ALIQUOTA_IR"});
    ir(1, "S", 1.5);
    ir(1, "1", 1.0);
    ir(2, "S", 4.8);

    insert("GER_VERSAO_RECUSADA", {"PROGRAMA", "VERSAO", "MOTIVO"})("ZELTCOMISSAO.EXE", "1.0.0.7",
                                                                    "Esta versão calcula errado o DSR dos mecânicos.");

    const double dia = EncodeDate(2025, 3, 10);
    auto prov = insert("CAC_PROVIDENCIA", {"EMPRESA", "REVENDA", "CONTATO", "PROVIDENCIA", "DTA_PROVIDENCIA", "USUARIO", "TEXTO"});
    prov(1, 1, 1, 1, dia, 1, "LIGAR PARA O CLIENTE SOBRE A REVISAO");
    prov(1, 1, 1, 2, dia + 7, 1, "CONFIRMAR AGENDAMENTO");
    auto sms = insert("CAC_SMS", {"EMPRESA", "REVENDA", "SMS", "CONTATO", "CELULAR", "TEXTO", "SITUACAO"});
    sms(1, 1, 1, 1, "51999990001", "SUA REVISAO ESTA AGENDADA", "P");
    sms(1, 1, 2, 1, "51999990001", "OBRIGADO PELA VISITA", "E");
    sms(1, 2, 1, 2, "51999990002", "SEU VEICULO ESTA PRONTO", "P");
}

}  // namespace zeltdb
