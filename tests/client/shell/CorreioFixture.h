#pragma once
// The internal mail against the stand-in on a copy of the demo database: the
// general and general-database server modules, one client (session object,
// connection, general data module and general database module) logged in as
// a demo user whose user session is registered on the server, and a change
// log that only remembers what it was asked.
#include <gtest/gtest.h>

#include "client/general/ServicosGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/shell/ModulosCorreio.h"
#include "server/modules/TdmGeralBDServer.h"
#include "tests/client/general/GeralFixture.h"

namespace correiotest {

// The demo's mail users: the administrator and a salesperson of the first
// dealership, with the demo mail between them.
constexpr int kAdmin = 1;
constexpr int kVendedor = 10;

class Correio : public ::testing::Test {
protected:
    explicit Correio(int usuario = kVendedor) : cliente(servidor->port(), usuario)
    {
        conexao.IncluiSessaoUsuario(usuario);
        cliente.apl.SetDataProcessamento(EncodeDate(2025, 6, 30));
        general::servicosGeral().gravaLogAlteracao = [this](TClientDataSet&, const QString& tabela, const QString& chave,
                                                            const QString& tipo, int, int) { logs.append({tabela, chave, tipo}); };
    }
    ~Correio() override { general::servicosGeral() = {}; }

    shell::ModulosCorreio Modulos() { return {&bd, &dm, &cliente.apl, &conexao}; }
    int Conta(const QString& sql) { return conexao.ExecutaSQLInteger(sql); }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }

    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::shared_ptr<geral::Gravacao> gravacao = std::make_shared<geral::Gravacao>();
    std::shared_ptr<server::GeralServerSettings> configuracao = std::make_shared<server::GeralServerSettings>();
    std::unique_ptr<server::AppServer> servidor =
        teste::IniciaServidorBanco(banco, [g = gravacao, cfg = configuracao](server::ServerClassRegistry& r) {
            geral::RegistraGeral(g, cfg)(r);
            server::registerTdmGeralBDServer(r);
        });
    testsupport::DialogScript dialogos;
    geral::Cliente cliente;
    TdmConexao& conexao = cliente.conexao;
    TdmGeral& dm = *cliente.dm;
    TdmGeralBD bd{&cliente.conexao, &cliente.apl, cliente.dm.get()};
    QList<geral::LogPedido> logs;
};

}  // namespace correiotest
