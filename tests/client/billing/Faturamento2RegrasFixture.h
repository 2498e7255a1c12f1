#pragma once
// The second billing module's rules against the stand-in on a copy of the demo
// database (legacy commission tables, billing parameters, consortium titles
// of DemoFaturamento2Regras): the server offers the general module and the
// second billing module; the client is a session in company 1, dealership 1,
// its connection, the general data module and the billing module, made the
// process's own. The change log is recorded as "type table key", and the
// statements the client runs through the connection module (ExecutaDML) as
// the server received them.
#include <gtest/gtest.h>

#include "client/billing/udmFaturamento2.h"
#include "client/general/ServicosGeral.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/core/ConexaoServer.h"
#include "server/modules/TdmFaturamento2Server.h"
#include "server/modules/TdmGeralServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/billing/ChamadasModulos.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace teste {

// The connection module's server side, writing down each statement it runs.
class ConexaoComandos : public server::TdmConexaoServer {
public:
    ConexaoComandos(server::Session& s, std::shared_ptr<Gravacao> g) : TdmConexaoServer(s), g_(std::move(g)) {}
    bool ExecutaDML(const QString& sPfComando, bool pClonaConexao) override
    {
        g_->anota(sPfComando);
        return TdmConexaoServer::ExecutaDML(sPfComando, pClonaConexao);
    }

private:
    std::shared_ptr<Gravacao> g_;
};

class Faturamento2Regras : public ::testing::Test {
protected:
    explicit Faturamento2Regras(const QString& preparo = QString()) : banco(CopiaBancoDemo(dir, preparo)) {}

    void SetUp() override
    {
        ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetUsuario(1);
        apl.SetDataProcessamento(EncodeDate(2026, 4, 15));
        Aplicacao = &apl;
        dmConexao = &conexao;
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        dmGeral = geral.get();
        modulo = std::make_unique<TdmFaturamento2>(&conexao);
        dmFaturamento2 = modulo.get();
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) {
            logs << tipo + u' ' + tabela + u' ' + chave;
        };
    }
    void TearDown() override
    {
        general::servicosGeral().gravaLogAlteracao = nullptr;
        dmFaturamento2 = nullptr;
        modulo.reset();
        dmGeral = nullptr;
        geral.reset();
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    // Opens a dataset of the module with its company and dealership.
    static void abre(TClientDataSet& ds, int empresa, int revenda)
    {
        ds.Close();
        ds.Params.ParamByName(QStringLiteral("Empresa")).SetAsInteger(empresa);
        ds.Params.ParamByName(QStringLiteral("Revenda")).SetAsInteger(revenda);
        ds.Open();
    }

    // The rows of a query on the database file, each as its values joined by "|".
    QStringList linhas(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        QStringList out;
        for (const QVariantList& r : c.query(sql).rows) {
            QStringList valores;
            for (const QVariant& v : r)
                valores << (v.isNull() ? QStringLiteral("null") : v.toString());
            out << valores.join(u'|');
        }
        return out;
    }

    // Changes the database behind the server's back.
    void sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }

    testsupport::TempDir dir;
    QString banco;
    std::shared_ptr<Gravacao> comandos = std::make_shared<Gravacao>();
    std::unique_ptr<server::AppServer> servidor = IniciaServidorBanco(banco, [g = comandos](server::ServerClassRegistry& classes) {
        classes.add(QStringLiteral("TdmConexaoServer"), [g](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<ConexaoComandos>(s, g));
        });
        server::registerTdmGeralServer(classes);
        server::registerTdmFaturamento2Server(classes);
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFaturamento2> modulo;
    QStringList logs;
};

}  // namespace teste
