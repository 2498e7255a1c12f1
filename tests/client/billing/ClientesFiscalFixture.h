#pragma once
// The billing module against the stand-in on a copy of the demo database
// (dealership 1/1 in Porto Alegre, RS, CNPJ 12345678000195), with the
// general data module for log numbers and the database's time, and a change
// log that only remembers what it was asked to write.
#include <gtest/gtest.h>

#include "client/billing/udmFaturamento.h"
#include "client/general/ServicosGeral.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/modules/TdmFaturamentoServer.h"
#include "server/modules/TdmGeralServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace teste {

struct LogPedidoFaturamento {
    QString tabela, chave, tipo;
    bool operator==(const LogPedidoFaturamento&) const = default;
};

inline void PrintTo(const LogPedidoFaturamento& l, std::ostream* os)
{
    *os << l.tipo.toStdString() << " " << l.tabela.toStdString() << " " << l.chave.toStdString();
}

class ClientesFiscal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(usuario);
        apl.SetUFRevenda(QStringLiteral("RS"));
        apl.SetCNPJ(QStringLiteral("12345678000195"));
        Aplicacao = &apl;
        dmConexao = &conexao;
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        dmGeral = geral.get();
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& t, const QString& c, const QString& tipo, int,
                                                            int) { logs.append({t, c, tipo}); };
        modulo = std::make_unique<TdmFaturamento>(&conexao);
        dmFaturamento = modulo.get();
        LigaCompartilhados();
    }
    void TearDown() override
    {
        general::servicosGeral().gravaLogAlteracao = nullptr;
        dmFaturamento = nullptr;
        modulo.reset();
        dmGeral = nullptr;
        geral.reset();
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    // The module's shared write-through and logged tables for the datasets
    // these tests post, where the module's own binding left them unbound; the
    // handlers the topics bound stay in place.
    void LigaCompartilhados()
    {
        billing::RegistroAlteracoes& r = modulo->Registro();
        if (!modulo->cdsIncluiCliente.AfterPost)
            r.ligaPadrao(modulo->cdsIncluiCliente);
        const auto logada = [&](TClientDataSet& ds, billing::TabelaLogada t) {
            if (r.tabela(ds))
                return;
            const auto antesPost = ds.BeforePost;
            const auto antesExclusao = ds.BeforeDelete;
            const auto aposExclusao = ds.AfterDelete;
            r.ligaLogada(ds, std::move(t));
            if (antesPost)
                ds.BeforePost = antesPost;
            if (antesExclusao)
                ds.BeforeDelete = antesExclusao;
            if (aposExclusao)
                ds.AfterDelete = aposExclusao;
        };
        const QString e = QStringLiteral("EMPRESA"), rv = QStringLiteral("REVENDA");
        logada(modulo->cdsAutorizaDownloadNfe, {QStringLiteral("GER_NFE_AUTXML"), {e, rv, QStringLiteral("CLIENTE")}});
        logada(modulo->cdsRefCodigoFiscal,
               {QStringLiteral("FAT_REF_CODIGO_FISCAL"),
                {e, rv, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("UF"), QStringLiteral("CATEGORIA"),
                 QStringLiteral("CODIGO_TRIBUTACAO_ORI")}});
        logada(modulo->cdsRefCFPS, {QStringLiteral("FAT_REF_CFPS"),
                                    {e, rv, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("UF"),
                                     QStringLiteral("DENTRO_FORA_MUNICIPIO"), QStringLiteral("COM_SEM_SERVICOS"),
                                     QStringLiteral("SERVICO")}});
        logada(modulo->cdsRefTributacao, {QStringLiteral("FAT_REF_CODIGO_TRIBUTACAO"),
                                          {e, rv, QStringLiteral("TIPO_TRANSACAO"), QStringLiteral("CODIGO_TRIBUTACAO")}});
        logada(modulo->cdsCodigoContabil, {QStringLiteral("FAT_CODIGO_CONTABIL"), {e, rv, QStringLiteral("CODIGO_CONTABIL")}});
    }

    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    int Conta(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }

    int usuario = 1;
    QList<LogPedidoFaturamento> logs;
    testsupport::TempDir dir;
    // The dealership's state (the fiscal calculations of other tests read it unset).
    QString banco = CopiaBancoDemo(dir, QStringLiteral("UPDATE GER_REVENDA SET UF = 'RS' WHERE EMPRESA = 1;"));
    std::unique_ptr<server::AppServer> servidor = IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) {
        server::registerTdmGeralServer(r);
        server::registerTdmFaturamentoServer(r);
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFaturamento> modulo;
};

}  // namespace teste
