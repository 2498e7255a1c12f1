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
#include "platform/data/DateTime.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/Screenshot.h"
#include "screens/ScreenRegistry.h"
#include "screens/ServidorDemo.h"

#include <QAction>
#include <QLabel>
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
        apl.RegistraVerificacoes();
        // An update folder with no newer program in it.
        apl.SetDirAtualizacao(dir.path() + QLatin1Char('/'));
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

// The demo's day: its parts closing (June 2025) lets a login in on it, and
// the server's date (the process clock) is the processing date.
TDateTime diaDemo()
{
    return EncodeDateTime(2025, 7, 15, 10, 0, 0, 0);
}

// The picture's day on the process clock, and no dialog waited on: one that
// comes up is reported and answered at once.
struct DiaDaFoto {
    ui::ScriptedDialogs dialogos;
    DiaDaFoto()
    {
        SetClockSource(&diaDemo);
        ui::setDialogService(&dialogos);
    }
    ~DiaDaFoto()
    {
        ui::setDialogService(nullptr);
        SetClockSource(nullptr);
    }
};

// The first show logs the demo administrator in with the two command-line
// arguments, as the program does.
std::unique_ptr<TfrmMenu> menuLogado()
{
    DemoMenu& d = demo();
    d.apl.SetDataProcessamento(EncodeDate(2025, 7, 15));
    d.apl.SetLoginUsuario(QString());
    d.login->ParametrosLinhaComando = {QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")};
    auto m = std::make_unique<TfrmMenu>();
    m->resize(1024, 640);
    m->show();
    return m;
}

QImage menuPrincipal()
{
    DiaDaFoto dia;
    auto m = menuLogado();
    return ui::grabWidget(m.get());
}

QImage menuMonitor()
{
    DiaDaFoto dia;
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
