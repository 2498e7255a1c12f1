#pragma once
// The commission data module against an in-process stand-in on a copy of the
// demo database: the server offers the standard classes, the session mirror
// and the commission module, every session on its own connection to the file
// through the SQL layer. The client side is a session object, a connection
// module and the commission data module, created in that order.
#include <QFile>
#include <gtest/gtest.h>

#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/core/AppServer.h"
#include "server/core/OracleSqlSession.h"
#include "server/modules/TAplicacaoServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace comissao {

// One client: session object, connection module and commission data module.
struct Cliente {
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmVazozidizIzovezodazor> dm;

    explicit Cliente(quint16 porta)
    {
        teste::ConectaDireto(apl, conexao, porta);
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        dm = std::make_unique<TdmVazozidizIzovezodazor>(&conexao, &apl);
    }
    int Conta(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
};

class Comissao : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, server::registerTdmVazozidizIzovezodazorServer);
    testsupport::DialogScript dialogos;
    Cliente cliente{servidor->port()};
    TdmVazozidizIzovezodazor& dm = *cliente.dm;
    TdmConexao& conexao = cliente.conexao;

    int Conta(const QString& sql) { return cliente.Conta(sql); }
};

}  // namespace comissao
