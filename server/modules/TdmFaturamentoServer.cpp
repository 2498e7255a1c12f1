#include "server/modules/TdmFaturamentoServer.h"

#include "server/modules/ChamadasModulo.h"

namespace server {

TdmFaturamentoServer::TdmFaturamentoServer(Session& session) : WithProviders(session, StandardProviders(), {}) {}

ProviderRegistry TdmFaturamentoServer::StandardProviders()
{
    ProviderRegistry r;
    // The statement datasets and the ad hoc queries run the client's text.
    for (const char* nome : {"dspAux", "dspBux", "dspAuxB", "dspCon", "dspAuxC"})
        r.add({QLatin1String(nome), {}, {}, {}, true});

    // --- Clients, fiscal documents and fiscal references: each read from and
    // written to its own table, keyed as the client logs it.
    const auto tabela = [&r](const char* provedor, const char* sql, const char* table, const QStringList& chave) {
        r.add({QLatin1String(provedor), QLatin1String(sql), QLatin1String(table), chave, true});
    };
    const QString cliente = QStringLiteral("CLIENTE");
    const QString empresa = QStringLiteral("EMPRESA"), revenda = QStringLiteral("REVENDA");
    tabela("dspIncluiCliente", "select * from FAT_CLIENTE where CLIENTE = :Cliente", "FAT_CLIENTE", {cliente});
    tabela("dspDadosCliente", "select * from FAT_CLIENTE where CLIENTE = :Cliente", "FAT_CLIENTE", {cliente});
    tabela("dspPessoaFisica", "select * from FAT_PESSOA_FISICA where CLIENTE = :Cliente", "FAT_PESSOA_FISICA", {cliente});
    tabela("dspPessoaJuridica", "select * from FAT_PESSOA_JURIDICA where CLIENTE = :Cliente", "FAT_PESSOA_JURIDICA", {cliente});
    tabela("dspAutorizaDownloadNfe", "select * from GER_NFE_AUTXML", "GER_NFE_AUTXML", {empresa, revenda, cliente});
    tabela("dspRefCodigoFiscal", "select * from FAT_REF_CODIGO_FISCAL where EMPRESA = :Empresa and REVENDA = :revenda",
           "FAT_REF_CODIGO_FISCAL",
           {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("UF"), QStringLiteral("CATEGORIA"),
            QStringLiteral("CODIGO_TRIBUTACAO_ORI")});
    tabela("dspRefCFPS", "select * from FAT_REF_CFPS where EMPRESA = :Empresa and REVENDA = :revenda", "FAT_REF_CFPS",
           {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("UF"), QStringLiteral("DENTRO_FORA_MUNICIPIO"),
            QStringLiteral("COM_SEM_SERVICOS"), QStringLiteral("SERVICO")});
    tabela("dspCodFiscalOperacao", "select * from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_CODFISCAL_OPERACAO", {empresa, revenda, QStringLiteral("CODFISCAL_OPERACAO")});
    tabela("dspCFOPorUF",
           "select * from FAT_CFOP_UF where EMPRESA = :Empresa and REVENDA = :Revenda and to_number(CODFISCAL_OPERACAO) = :CFOP",
           "FAT_CFOP_UF", {empresa, revenda, QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("UF")});
    tabela("dspRefTributacao", "select * from FAT_REF_CODIGO_TRIBUTACAO where EMPRESA = :Empresa and REVENDA = :revenda",
           "FAT_REF_CODIGO_TRIBUTACAO", {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CODIGO_TRIBUTACAO")});
    tabela("dspCodEnquadramentoIPI", "select * from FAT_ENQUADRAMENTO_IPI where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_ENQUADRAMENTO_IPI", {empresa, revenda, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CODIGO_TRIBUTACAO")});
    tabela("dspReferenciaCruzada", "select * from FAT_REFERENCIA_CRUZADA where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_REFERENCIA_CRUZADA", {revenda, empresa, QStringLiteral("TIPO_TRANSACAO")});
    tabela("dspReferenciaInterna", "select * from FAT_REFERENCIA_INTERNA where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_REFERENCIA_INTERNA", {empresa, revenda, QStringLiteral("CATEGORIA_OS")});
    tabela("dspAliqICMSEfetivo", "select * from FAT_ALIQ_ICMS_EFETIVO", "FAT_ALIQ_ICMS_EFETIVO",
           {QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("ALIQ_ICMS_OP")});
    tabela("dspCodigoContabil", "select * from FAT_CODIGO_CONTABIL where EMPRESA = :EMPRESA and REVENDA = :REVENDA",
           "FAT_CODIGO_CONTABIL", {empresa, revenda, QStringLiteral("CODIGO_CONTABIL")});
    return r;
}

void TdmFaturamentoServer::CriadmServer()
{
    atendeChamadaModulo(session(), className(), QStringLiteral("CriadmServer"));
}

void registerTdmFaturamentoServer(ServerClassRegistry& registry)
{
    registry.add(TdmFaturamentoServer::className(), [](Session& s) { return std::unique_ptr<ServerClass>(std::make_unique<TdmFaturamentoServer>(s)); });
}

}  // namespace server
