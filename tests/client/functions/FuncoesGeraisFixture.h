#pragma once
// The general-functions module against an in-process stand-in on a copy of the
// demo database: the server offers the standard classes, the session mirror,
// the general module and the general-functions module. The client side is a
// session object, a connection module, the general data module and the
// general-functions module, created in that order and made the process's own
// (the modules reach each other through the globals and the general module's
// change-log slot).
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/core/Session.h"
#include "server/modules/TdmGeralServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace teste {

// A step run on the server just before the general module serves a call, in
// that call's session: a test plays a colleague acting at that moment, or the
// connection dropping then. Empty: nothing.
using PassoServidor = std::function<void(server::Session& sessao, const QString& metodo)>;

class GeralServerComPasso : public server::TdmGeralServer {
public:
    GeralServerComPasso(server::Session& s, std::shared_ptr<PassoServidor> passo)
        : TdmGeralServer(s, std::make_shared<server::GeralServerSettings>()), passo_(std::move(passo))
    {
    }
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        if (*passo_)
            (*passo_)(session(), method);
        return TdmGeralServer::dispatch(method, args, ctx);
    }

private:
    std::shared_ptr<PassoServidor> passo_;
};

class FuncoesGerais : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConectaDireto(apl, conexao, servidor->port());
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        apl.SetDataProcessamento(EncodeDate(2026, 4, 15));
        Aplicacao = &apl;
        dmConexao = &conexao;
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        dmGeral = geral.get();
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
        dmFuncoesGerais = funcoes.get();
    }
    void TearDown() override
    {
        dmFuncoesGerais = nullptr;
        funcoes.reset();
        dmGeral = nullptr;
        geral.reset();
        dmConexao = nullptr;
        Aplicacao = nullptr;
    }

    TdmFuncoesGerais& modulo() { return *funcoes; }

    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }

    // Runs a statement as the stand-in runs the client's (Oracle dialect).
    server::QueryResult roda(const QString& sql)
    {
        server::SqlConnection c;
        c.open(banco);
        try {
            return c.query(sql);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.Message.toStdString() << "\n" << sql.toStdString();
            return {};
        }
    }

    testsupport::TempDir dirBanco;
    QString banco = CopiaBancoDemo(dirBanco);
    std::shared_ptr<PassoServidor> passoServidor = std::make_shared<PassoServidor>();
    std::unique_ptr<server::AppServer> servidor = IniciaServidorBanco(banco, [passo = passoServidor](server::ServerClassRegistry& classes) {
        classes.add(QStringLiteral("TdmGeralServer"), [passo](server::Session& s) {
            return std::unique_ptr<server::ServerClass>(std::make_unique<GeralServerComPasso>(s, passo));
        });
        server::registerTdmFuncoesGeraisServer(classes);
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
};

}  // namespace teste
