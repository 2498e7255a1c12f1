// The billing and vehicle data modules against the stand-in: what their
// creation binds, the server calls it makes in order, and how a module whose
// creation failed answers later calls.
#include <gtest/gtest.h>

#include "client/billing/udmFaturamento.h"
#include "client/billing/udmFaturamento2.h"
#include "client/billing/udmVeiculoCompartilhado.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "server/modules/TdmFaturamento2Server.h"
#include "server/modules/TdmFaturamentoServer.h"
#include "server/modules/TdmVeiculoCompartilhadoServer.h"
#include "server/sql/SqlConnection.h"
#include "tests/client/billing/ChamadasModulos.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"

namespace {

class ModulosFaturamento : public ::testing::Test {
protected:
    ModulosFaturamento() { teste::ConectaDireto(apl, conexao, servidor->port()); }

    // The calls the stand-in's modules served, "Class.Method(argument)", in order.
    QStringList Chamadas() { return teste::ChamadasModulos(banco); }
    void Recusa(const QString& classe, const QString& metodo, const QString& mensagem)
    {
        server::SqlConnection c;
        c.open(banco);
        c.exec(QStringLiteral("insert into ZELT_MODULO_RECUSA (CLASSE, METODO, MENSAGEM) values (?, ?, ?)"),
               {classe, metodo, mensagem});
    }

    testsupport::TempDir dir;
    QString banco = teste::CopiaBancoDemo(dir);
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& r) {
        server::registerTdmVeiculoCompartilhadoServer(r);
        server::registerTdmFaturamentoServer(r);
        server::registerTdmFaturamento2Server(r);
    });
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
};

// The shell's first "Cálculo": the vehicle module and its connection, then the
// two billing modules; the connection itself never travels.
TEST_F(ModulosFaturamento, CreationCallsTheServerModulesInOrderAndSendsNoConnection)
{
    TdmVeiculoCompartilhado veiculo(&conexao);
    veiculo.AtribuiConexao(&conexao.SQLConnection);
    TdmFaturamento faturamento(&conexao);
    TdmFaturamento2 faturamento2(&conexao);

    EXPECT_EQ(Chamadas(), (QStringList{QStringLiteral("TdmVeiculoCompartilhadoServer.CriadmServer()"),
                                       QStringLiteral("TdmVeiculoCompartilhadoServer.AtribuiConexao(null)"),
                                       QStringLiteral("TdmFaturamentoServer.CriadmServer()"),
                                       QStringLiteral("TdmFaturamento2Server.CriadmServer()")}));
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

// Every dataset reads through its own module's provider connection under the
// name it was given; statement datasets run through the server on the shared
// connection; data sources keep their datasets; nothing is opened.
TEST_F(ModulosFaturamento, TheWalkBindsEachDatasetToItsModulesProviderConnection)
{
    TdmVeiculoCompartilhado veiculo(&conexao);
    TdmFaturamento faturamento(&conexao);
    TdmFaturamento2 faturamento2(&conexao);

    struct Caso {
        const std::vector<billing::Componente>& componentes;
        QString classe;
    };
    const Caso casos[] = {{veiculo.Componentes(), QStringLiteral("TdmVeiculoCompartilhadoServer")},
                          {faturamento.Componentes(), QStringLiteral("TdmFaturamentoServer")},
                          {faturamento2.Componentes(), QStringLiteral("TdmFaturamento2Server")}};
    for (const Caso& caso : casos) {
        for (const billing::Componente& c : caso.componentes) {
            if (!c.dataSet)
                continue;
            SCOPED_TRACE(c.dataSet->Name.toStdString());
            const TDSProviderConnection* remoto = billing::remoteServer(*c.dataSet);
            EXPECT_FALSE(c.dataSet->Active());
            if (c.dataSet->ProviderName.isEmpty()) {  // filled locally
                EXPECT_EQ(remoto, nullptr);
                continue;
            }
            ASSERT_NE(remoto, nullptr);
            EXPECT_EQ(remoto->ServerClassName, caso.classe);
            EXPECT_EQ(remoto->SQLConnection, conexao.SQLConnection.DBXConnection());
            EXPECT_FALSE(c.dataSet->Active());
        }
    }
    EXPECT_EQ(faturamento2.cdsImpostos.ProviderName, QStringLiteral("dspImpostos"));
    EXPECT_TRUE(faturamento2.cdsCamposObr2.ProviderName.isEmpty());  // filled locally
    EXPECT_EQ(faturamento2.dtsReducaoZ.DataSet(), &faturamento2.cdsReducaoZ);
    EXPECT_EQ(faturamento2.dtsToboaoSerra.DataSet(), &faturamento2.cdsToboaoSerra);

    for (TSQLDataSetZelt* sds : {&faturamento.sdsAux, &faturamento.sdsBux, &faturamento.sdsAuxB, &faturamento.sdsCon}) {
        SCOPED_TRACE(sds->Name.toStdString());
        EXPECT_EQ(sds->Tecnologia(), tDataSnap);
        EXPECT_EQ(sds->SQLConnection(), &conexao.SQLConnection);
        EXPECT_EQ(sds->ProviderName, QStringLiteral("dsp") + sds->Name.mid(3));
    }
    EXPECT_FALSE(faturamento.bPbSenhaAlterada);
}

// A server that refuses a module leaves it created with the error shown once;
// what is later asked of it is refused in the module's own words.
TEST_F(ModulosFaturamento, ARefusedServerModuleIsShownOnceAndLaterCallsAreRefused)
{
    Recusa(QStringLiteral("TdmFaturamentoServer"), QStringLiteral("CriadmServer"),
           QStringLiteral("Módulo de faturamento indisponível."));
    dialogos.expectMessage(QStringLiteral("Módulo de faturamento indisponível."), mrOk);
    TdmFaturamento faturamento(&conexao);
    EXPECT_EQ(dialogos.asked().size(), 1);
    ASSERT_NE(faturamento.xPbFaturamentoSC, nullptr);
    try {
        faturamento.Servidor();
        FAIL() << "a module without its server module answered";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("O módulo de faturamento não foi criado no servidor de aplicação."));
    }

    // The next module is created as usual.
    TdmFaturamento2 faturamento2(&conexao);
    EXPECT_NO_THROW(faturamento2.Servidor());
}

// Without an open connection the server module cannot be created: the module
// is still created (the reason shown once), and a later call is refused in the
// module's words instead of going out on a connection that is not there.
TEST_F(ModulosFaturamento, AModuleCreatedWithoutConnectionRefusesLaterCalls)
{
    TAplicacao semServidor;
    TdmConexao desconectado{&semServidor};
    dialogos.expectMessage(QStringLiteral("A conexão com o servidor de aplicação não está aberta."), mrOk);
    TdmVeiculoCompartilhado veiculo(&desconectado);
    EXPECT_EQ(dialogos.asked().size(), 1);
    try {
        veiculo.AtribuiConexao(&desconectado.SQLConnection);
        FAIL() << "a module without its server module answered";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message, QStringLiteral("O módulo de veículos não foi criado no servidor de aplicação."));
    }
    EXPECT_TRUE(Chamadas().isEmpty());
}

}  // namespace
