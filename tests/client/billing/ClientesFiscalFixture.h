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
