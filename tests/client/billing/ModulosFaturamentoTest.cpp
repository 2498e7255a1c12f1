// The billing and vehicle data modules against the stand-in: what their
// creation binds, the server calls it makes in order, and how a module whose
// creation failed answers later calls.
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
#include "tests/client/billing/FaturamentoFixture.h"
#include "client/general/udmGeralBD.h"
#include "platform/data/Exceptions.h"
#include "server/modules/TdmGeralBDServer.h"

#include <gtest/gtest.h>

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

// ----------------------------------------------------------------------------
// The change-logged datasets of every data module against one stand-in: the
// general module's registers, its cost tables, and both billing modules. Two
// rules hold for each of them: a delete logs the record deleted, however the
// rows are shown (each case shows them in a way that puts the record at
// another position than the one it was read at), and a post the dataset
// itself refuses leaves no transaction open and no log row, and says why in
// the user's words.

namespace {

class TabelasLogadas : public teste::Faturamento {
protected:
    TabelasLogadas()
        : Faturamento([](server::ServerClassRegistry& r) {
              server::registerTdmFaturamentoServer(r);
              server::registerTdmFaturamento2Server(r);
              server::registerTdmGeralBDServer(r);
          })
    {
    }
    void SetUp() override
    {
        Faturamento::SetUp();
        modulo2 = std::make_unique<TdmFaturamento2>(&conexao);
        dmFaturamento2 = modulo2.get();
        bd = std::make_unique<TdmGeralBD>(&conexao, &apl, geral.get());
    }
    void TearDown() override
    {
        bd.reset();
        dmFaturamento2 = nullptr;
        modulo2.reset();
        Faturamento::TearDown();
    }

    std::unique_ptr<TdmFaturamento2> modulo2;
    std::unique_ptr<TdmGeralBD> bd;
};

struct Caso {
    const char* nome;
    TClientDataSet& ds;
    QVariantList parametros;
    std::function<void(TClientDataSet&)> vista;
    QString chave;            // key fields, ";"-separated
    QVariantList excluida;    // the record deleted
    QString log;              // what its delete logs
    QVariantList existente;   // a key that is taken, for the refused post
};

void Ordena(TClientDataSet& ds, const char* campo)
{
    ds.SetIndexFieldNames(QLatin1String(campo));
}

TEST_F(TabelasLogadas, ADeleteLogsItsOwnRecordAndARefusedPostLeavesNothing)
{
    // Regions read SUL, NORTE, CENTRO.
    Sql(QStringLiteral("insert into FAT_REGIAO (REGIAO, DES_REGIAO) values ('CENTRO', 'REGIAO CENTRO');"));
    const QString impressora = QStringLiteral("EMPRESA;REVENDA;IMPRESSORA");
    const QString custo = QStringLiteral("EMPRESA;REVENDA;DEPARTAMENTO;ANO_MES");
    const Caso casos[] = {
        // by description: LASER x3, then MATRICIAL 1-1-5, 1-2-5 (5th; read at 5th: 2-1-1)
        {"impressoras pela descrição", geral->cdsImpressora, {}, [](TClientDataSet& d) { Ordena(d, "DES_IMPRESSORA"); },
         impressora, {1, 2, 5}, QStringLiteral("E GER_IMPRESSORA 1-2-5"), {1, 1, 5}},
        // the only child of 21000 (1st; read at 1st: the first menu)
        {"menus filtrados", geral->cdsMenu, {}, [](TClientDataSet& d) {
             d.SetFilter(QStringLiteral("MENU_PAI = 21000"));
             d.SetFiltered(true);
         },
         QStringLiteral("MENU"), {21100}, QStringLiteral("E GER_MENU 21100"), {30000}},
        // by month: 3-202505, 4-202505 (2nd; read at 2nd: 3-202506)
        {"custos pelo mês", bd->cdscustoRentabilidade, {}, [](TClientDataSet& d) { Ordena(d, "ANO_MES"); },
         custo, {1, 1, 4, 202505}, QStringLiteral("E GER_CUSTO_RENTABILIDADE 1-1-4-202505"), {1, 1, 3, 202506}},
        // NORTE alone (1st; read at 1st: SUL)
        {"regiões filtradas", modulo->cdsRegiao, {}, [](TClientDataSet& d) {
             d.SetFilter(QStringLiteral("REGIAO = 'NORTE'"));
             d.SetFiltered(true);
         },
         QStringLiteral("REGIAO"), {QStringLiteral("NORTE")}, QStringLiteral("E FAT_REGIAO NORTE"), {QStringLiteral("SUL")}},
        // then by description: CENTRO, SUL (2nd; read at 2nd: CENTRO)
        {"regiões pela descrição", modulo->cdsRegiao, {}, [](TClientDataSet& d) { Ordena(d, "DES_REGIAO"); },
         QStringLiteral("REGIAO"), {QStringLiteral("SUL")}, QStringLiteral("E FAT_REGIAO SUL"), {QStringLiteral("CENTRO")}},
        // code descending: VENDA, 10 (1st; read at 1st: 10)
        {"códigos contábeis decrescentes", modulo2->cdsCodigoContabil, {1, 1}, [](TClientDataSet& d) {
             d.AddIndex(QStringLiteral("IDX_DESC"), QStringLiteral("CODIGO_CONTABIL"), 0, QStringLiteral("CODIGO_CONTABIL"));
             d.SetIndexName(QStringLiteral("IDX_DESC"));
         },
         QStringLiteral("EMPRESA;REVENDA;CODIGO_CONTABIL"), {1, 1, QStringLiteral("VENDA")},
         QStringLiteral("E FAT_CODIGO_CONTABIL 1-1-VENDA"), {1, 1, QStringLiteral("10")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TClientDataSet& ds = c.ds;
        ds.Close();
        ds.SetFiltered(false);
        if (!ds.IndexFieldNames().isEmpty())
            ds.SetIndexFieldNames({});
        for (int i = 0; i < c.parametros.size(); ++i)
            ds.Params[i].Value = c.parametros[i];
        ds.Open();
        c.vista(ds);
        const QStringList antes = Logs();

        ASSERT_TRUE(ds.Locate(c.chave, c.excluida.size() == 1 ? c.excluida.first() : QVariant(c.excluida)));
        ds.Delete();
        EXPECT_EQ(Logs(), antes + QStringList{c.log});
        EXPECT_FALSE(conexao.EmTransacao());

        // A key already taken, refused by a unique index of the dataset (the
        // menus have their own) after the log step of the post began.
        const QStringList campos = c.chave.split(u';');
        if (!ds.IndexDefs.Find(QStringLiteral("IDX_MENU")) && !ds.IndexDefs.Find(QStringLiteral("IDX_CHAVE")))
            ds.AddIndex(QStringLiteral("IDX_CHAVE"), c.chave, ixUnique);
        ds.Append();
        for (int i = 0; i < campos.size(); ++i)
            ds.FieldByName(campos[i]).SetAsVariant(c.existente[i]);
        try {
            ds.Post();
            ADD_FAILURE() << "a taken key was posted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Já existe um registro com est"))) << e.Message.toStdString();
        }
        EXPECT_EQ(ds.State(), dsInsert);
        EXPECT_FALSE(conexao.EmTransacao());
        ds.Cancel();
        EXPECT_FALSE(conexao.EmTransacao());
        EXPECT_EQ(Logs(), antes + QStringList{c.log});
    }
}

}  // namespace
