#pragma once
// The main window against the in-process stand-in on a copy of the demo
// database: the general, general-functions, general-database and commission
// server modules; a client session of company 1, dealership 1 and user 1
// with its connection, general data modules and commission module published
// as the process's; the scripted dialogs and the process clock on 15/04/2026.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "client/commissions/MntRegra.h"
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uAplicacao.h"
#include "client/session/uBuscasSessao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMenu.h"
#include "client/utils/UVariaveis.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/ui/Skins.h"
#include "server/modules/TdmFaturamento2Server.h"
#include "server/modules/TdmFaturamentoServer.h"
#include "server/modules/TdmFuncoesGeraisServer.h"
#include "server/modules/TdmGeralBDServer.h"
#include "server/modules/TdmGeralServer.h"
#include "server/modules/TdmVazozidizIzovezodazorServer.h"
#include "server/modules/TdmVeiculoCompartilhadoServer.h"
#include "tests/client/billing/ChamadasModulos.h"
#include "tests/client/session/SessaoFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"

namespace shelltest {

// The server classes of the main window's modules.
inline void registraClassesMenu(server::ServerClassRegistry& r)
{
    server::registerTdmGeralServer(r);
    server::registerTdmFuncoesGeraisServer(r);
    server::registerTdmGeralBDServer(r);
    server::registerTdmVazozidizIzovezodazorServer(r);
    server::registerTdmVeiculoCompartilhadoServer(r);
    server::registerTdmFaturamentoServer(r);
    server::registerTdmFaturamento2Server(r);
}

class MenuBanco : public ::testing::Test {
protected:
    MenuBanco()
    {
        agora = EncodeDateTime(2026, 4, 15, 10, 0, 0, 0);
        SetClockSource(&Agora);
        teste::ConectaDireto(apl, conexao, servidor->port());
        apl.SetDataProcessamento(EncodeDate(2026, 4, 15));
        apl.SetDataEncerramento(EncodeDate(2026, 3, 31));  // the parts closing, a month before
        apl.SetIP(QStringLiteral("10.0.0.5"));
        apl.SetUsuario(1);
        apl.SetLoginUsuario(QStringLiteral("ADMIN"));
        apl.SetEmpresa(1);
        apl.SetRevenda(1);
        Aplicacao = &apl;
        dmConexao = &conexao;
        geral = std::make_unique<TdmGeral>(&conexao, &apl);
        dmGeral = geral.get();
        funcoes = std::make_unique<TdmFuncoesGerais>(&conexao, &apl);
        dmFuncoesGerais = funcoes.get();
        geralBD = std::make_unique<TdmGeralBD>(&conexao, &apl, geral.get());
        dmGeralBD = geralBD.get();
        comissoes = std::make_unique<TdmVazozidizIzovezodazor>(&conexao, &apl);
        dmVazozidizIzovezodazor = comissoes.get();
        TecnologiaGlobal = QStringLiteral("DATASNAP");
        BancoDadosGlobal = apl.BancoDados();
        RemoteServerGlobal = &conexao.DSProviderdmConexao;
        ConexaoSCGlobal = conexao.xPbConexaoSC.get();
        BuscaDadosRevenda(apl, conexao, false);
    }
    ~MenuBanco() override
    {
        menu.reset();
        liberaFechadas();
        TecnologiaGlobal.clear();
        BancoDadosGlobal.clear();
        RemoteServerGlobal = nullptr;
        ConexaoSCGlobal = nullptr;
        dmVazozidizIzovezodazor = nullptr;
        dmGeralBD = nullptr;
        dmFuncoesGerais = nullptr;
        dmGeral = nullptr;
        dmConexao = nullptr;
        Aplicacao = nullptr;
        SetClockSource(nullptr);
    }

    // Changes the database behind the server's back.
    void Sql(const QString& script)
    {
        server::SqlConnection c;
        c.open(banco);
        c.executeScript(script);
    }
    QString Texto(const QString& sql) { return conexao.ExecutaSQLString(sql); }
    // The calls the stand-in's billing and vehicle modules served, in order.
    QStringList ChamadasModulos() { return teste::ChamadasModulos(banco); }
    // Runs what a close left for later (the deletion of a closed screen).
    static void liberaFechadas()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmMenu& janela()
    {
        if (!menu)
            menu = std::make_unique<TfrmMenu>();
        return *menu;
    }

    static inline TDateTime agora = 0;

    testsupport::TempDir dirBanco;
    QString banco = teste::CopiaBancoDemo(dirBanco);
    std::unique_ptr<server::AppServer> servidor = teste::IniciaServidorBanco(banco, registraClassesMenu);
    testsupport::DialogScript dialogos;
    TAplicacao apl;
    TdmConexao conexao{&apl};
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmGeralBD> geralBD;
    std::unique_ptr<TdmVazozidizIzovezodazor> comissoes;
    std::unique_ptr<TfrmMenu> menu;

private:
    static TDateTime Agora() { return agora; }
};

// The start-up files of a client beside an executable folder of the test's,
// pointing at the fixture's server; the process's modules are the road's own
// while the window lives.
class Road : public MenuBanco {
protected:
    Road()
    {
        exe.file(QStringLiteral("x"));
        conf.file(QStringLiteral("x"));
        grava(exe.file(QStringLiteral("tarvek.ini")), conf.path() + QStringLiteral("\r\n"));
        grava(conf.file(QStringLiteral("ConexaoCliente.dat")),
              QStringLiteral("[BANCODADOS]=DATASNAP\r\n[DATABASE]=AUXILIAR:127.0.0.1:%1\r\n[REDIRECIONADOR]=N\r\n"
                             "[LOGINPADRAO]=ADMIN\r\n[IDIOMA]=1\r\n")
                  .arg(servidor->port()));
        os::setExeDir(exe.path());
        os::setRegistryFile(exe.file(QStringLiteral("registry.json")));
        // The road publishes its own modules.
        Aplicacao = nullptr;
        dmConexao = nullptr;
        dmGeral = nullptr;
        dmFuncoesGerais = nullptr;
        dmGeralBD = nullptr;
    }
    ~Road() override
    {
        menu.reset();
        os::setExeDir(QString());
        os::setRegistryFile(QString());
    }
    static void grava(const QString& arquivo, const QString& texto)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    testsupport::TempDir exe, conf;
};

// The road as a user starts it: an update folder holding no newer version,
// the parts closing within two months of the processing date, no skin;
// `abre` logs in from the command line and shows the main window (offscreen),
// so its document area has its real size.
class RoadLogada : public Road {
protected:
    RoadLogada()
    {
        QDir().mkpath(conf.file(QStringLiteral("atualizacao")));
        QFile dat(conf.file(QStringLiteral("ConexaoCliente.dat")));
        if (dat.open(QIODevice::Append))
            dat.write(QStringLiteral("[DIRATUALIZACAO]=%1/\r\n").arg(conf.file(QStringLiteral("atualizacao"))).toUtf8());
        Sql(QStringLiteral("update PEC_PARAMETRO set DATA_ENCERRAMENTO = %1; update GER_USUARIO set SKIN = null")
                .arg(EncodeDate(2026, 3, 31)));
        ui::setSkinLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/Skins.so"));
    }
    ~RoadLogada() override { ui::setSkinLibraryPath(QString()); }

    TfrmMenu& abre()
    {
        TfrmMenu& m = janela();
        EXPECT_TRUE(m.FormCreate());
        frmLogin->ParametrosLinhaComando = {QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")};
        m.show();
        QApplication::processEvents();
        EXPECT_FALSE(m.encerrar());
        return m;
    }

    // Regras opened from its menu button with every rule searched and `regra`
    // current; null, with the failure recorded, where the screen or the rule
    // is not there.
    TfrmMntRegra* abreNaRegra(TfrmMenu& m, int regra)
    {
        QApplication::setActiveWindow(&m);
        QTest::mouseClick(m.btnRegras, Qt::LeftButton);
        auto* tela = qobject_cast<TfrmMntRegra*>(m.tela("btnRegras"));
        EXPECT_NE(tela, nullptr);
        if (!tela)
            return nullptr;
        tela->ckbTodos->setChecked(true);
        QTest::mouseClick(tela->btnProcurar, Qt::LeftButton);
        const bool achou = tela->dtsCadastro->DataSet()->Locate(QStringLiteral("COD_REGRA"), regra);
        EXPECT_TRUE(achou) << "regra " << regra;
        QCoreApplication::processEvents();
        return achou ? tela : nullptr;
    }
};

}  // namespace shelltest
