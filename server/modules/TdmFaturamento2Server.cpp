#include "server/modules/TdmFaturamento2Server.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

TdmFaturamento2Server::TdmFaturamento2Server(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamento2Server::StandardProviders()
{
    ProviderRegistry r;
    r.add({QStringLiteral("dspConsulta"), {}, {}, {}, true});
    const QString empresaRevenda = QStringLiteral(" where EMPRESA = :Empresa and REVENDA = :Revenda");
    const QString reducao = QStringLiteral(
        " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and IMPRESSORA = :IMPRESSORA and DTA_REDUCAO = :DTA_REDUCAO");
    const QStringList chaveReducao = {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("IMPRESSORA"),
                                      QStringLiteral("DTA_REDUCAO")};
    r.add({QStringLiteral("dspImpressoraFiscal"), QStringLiteral("select * from FAT_IMPRESSORA_FISCAL") + empresaRevenda,
           QStringLiteral("FAT_IMPRESSORA_FISCAL"),
           {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("IMPRESSORA")}, true});
    r.add({QStringLiteral("dspReducaoZ"), QStringLiteral("select * from FAT_IMP_FISCAL_REDUCAOZ") + empresaRevenda,
           QStringLiteral("FAT_IMP_FISCAL_REDUCAOZ"), chaveReducao, true});
    r.add({QStringLiteral("dspReducaoBase"), QStringLiteral("select * from FAT_IMP_FISCAL_BASE") + reducao,
           QStringLiteral("FAT_IMP_FISCAL_BASE"), chaveReducao + QStringList{QStringLiteral("POSICAO_IMPRESSORA")}, true});
    r.add({QStringLiteral("dspReducaoST"), QStringLiteral("select * from FAT_IMP_FISCAL_REDZ_ST") + reducao,
           QStringLiteral("FAT_IMP_FISCAL_REDZ_ST"), chaveReducao + QStringList{QStringLiteral("CODFISCAL_OPERACAO_ST")},
           true});
    r.add({QStringLiteral("dspCodFiscalOperacao2"), QStringLiteral("select * from FAT_CODFISCAL_OPERACAO") + empresaRevenda,
           QStringLiteral("FAT_CODFISCAL_OPERACAO"),
           {QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CODFISCAL_OPERACAO")}, true});
    return r;
}

void TdmFaturamento2Server::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamento2Server(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamento2Server::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamento2Server>(s)); });
}

}  // namespace server
