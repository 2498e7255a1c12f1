// The main window after the login of the demo administrator, and the same with
// the SQL monitor on (the first panel blinking "Monitor").
#include "client/commissions/udmVazozidizIzovezodazor.h"
#include "client/functions/udmFuncoesGerais.h"
#include "client/general/udmGeral.h"
#include "client/general/udmGeralBD.h"
#include "client/session/uAplicacao.h"
#include "client/session/udmConexao.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMenu.h"
#include "client/utils/UVariaveis.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

#include <QAction>
#include <memory>

namespace {

// The process's modules on a small demo database, published as the start-up
// road publishes them.
struct DemoMenu : screens::ServidorDemo {
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmGeralBD> geralBD;
    std::unique_ptr<TdmVazozidizIzovezodazor> comissoes;
    std::unique_ptr<TfrmLogin> login;

    DemoMenu() : ServidorDemo(50)
    {
        Aplicacao = &apl;
        dmConexao = conexao.get();
        geral = std::make_unique<TdmGeral>(conexao.get(), &apl);
        dmGeral = geral.get();
        funcoes = std::make_unique<TdmFuncoesGerais>(conexao.get(), &apl);
        dmFuncoesGerais = funcoes.get();
        dmFuncoesGerais->setCallbackMensagem(general::encaminhaCallbackGeral());
        geralBD = std::make_unique<TdmGeralBD>(conexao.get(), &apl, geral.get());
        dmGeralBD = geralBD.get();
        geral->ConexaoOK();
        comissoes = std::make_unique<TdmVazozidizIzovezodazor>(conexao.get(), &apl);
        dmVazozidizIzovezodazor = comissoes.get();
        login = std::make_unique<TfrmLogin>();
        login->ParametrosLinhaComando.clear();
        frmLogin = login.get();
    }
};

DemoMenu& demo()
{
    static DemoMenu d;
    return d;
}

std::unique_ptr<TfrmMenu> menuLogado()
{
    demo();
    auto m = std::make_unique<TfrmMenu>();
    m->resize(1024, 640);
    m->ExecutaLogin(m.get(), QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"), QString(), QString());
    m->LabVersao->setText(QStringLiteral("Versão 1.01"));
    return m;
}

QImage menuPrincipal()
{
    auto m = menuLogado();
    return ui::grabWidget(m.get());
}

QImage menuMonitor()
{
    auto m = menuLogado();
    m->MonitordeSQLmonitortxt1->trigger();
    m->tmrMonitorandoTimer();
    const QImage img = ui::grabWidget(m.get());
    m->MonitordeSQLmonitortxt1->trigger();
    return img;
}

const screens::Registration registered[] = {
    {"menu-principal", menuPrincipal},
    {"menu-monitor", menuMonitor},
};

}  // namespace
