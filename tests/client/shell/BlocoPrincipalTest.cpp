// The program's own start, as the executable runs it: the main block on the
// start-up files of a client pointing at the stand-in server, with the
// identity stand-in for the federated sign-in. A login that does not succeed
// ends the program before its loop runs; a change of login that does not
// succeed keeps the user who was logged in.
#include "client/components/TDatePicker.h"
#include "client/session/AzureFederatedAuth.h"
#include "client/shell/BlocoPrincipal.h"
#include "client/shell/TfrmLogin.h"
#include "platform/os/Clock.h"
#include "platform/os/Desktop.h"
#include "platform/ui/Skins.h"
#include "server/web/FakeIdentityProvider.h"
#include "tests/client/shell/MenuFixture.h"
#include "tests/support/Mouse.h"
#include "tests/support/Navegador.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using server::FakeIdentityProvider;

const QString Tenant = QStringLiteral("revenda-teste");
const QString ClientId = QStringLiteral("0b1c2d3e-app");
const QStringList LoginAdmin = {QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")};

// The start-up files of the road with an update folder holding no newer
// version, and the identity stand-in in place of the identity platform; the
// browser is the test's (`navegador`), which by default signs in at once.
class Inicio : public shelltest::RoadLogada {
public:
    Inicio()
    {
        // Runs of the loop follow one another in this process: the main
        // window closing after a run must not leave a request to end behind
        // for the next one.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        provedor.listen();
        provedor.setClaims({{QStringLiteral("name"), QStringLiteral("Administrador")},
                            {QStringLiteral("unique_name"), QStringLiteral("Admin@Zelt.Example")},
                            {QStringLiteral("ipaddr"), QStringLiteral("10.1.2.3")}});
        TAzureFederatedAuth::DefineAutoridade(provedor.authority());
        os::setBrowserCommand(QString());
        os::setDesktopOpener([this](const QUrl& url) {
            portaRetorno = QUrl(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port(0);
            return navegador(url);
        });
        navegador = [](const QUrl& url) {
            testsupport::navega(url);
            return true;
        };
    }
    ~Inicio() override
    {
        os::setDesktopOpener(nullptr);
        QGuiApplication::setQuitOnLastWindowClosed(true);
        TAzureFederatedAuth::DefineAutoridade(QStringLiteral("https://login.microsoftonline.com"));
        // What a run left queued (its request to end) runs outside any loop.
        QCoreApplication::processEvents();
    }

    // Company 1 signs its users in through the identity platform of `tenant`.
    void federada(const QString& tenant = Tenant)
    {
        Sql(QStringLiteral("update GER_EMPRESA set AUTENTICACAO_FEDERADA = 'S', TENANT_ID = '%1', "
                           "APPLICATION_ID = '%2', URL_CALLBACK_DESKTOP = 'http://127.0.0.1:0/retorno', "
                           "ESCOPO_AUTH_FEDERADA = 'openid profile email' where EMPRESA = 1")
                .arg(tenant, ClientId));
    }

    // The connection file gives a default password besides the default login.
    void senhaPadrao()
    {
        QFile dat(conf.file(QStringLiteral("ConexaoCliente.dat")));
        ASSERT_TRUE(dat.open(QIODevice::Append));
        dat.write("[SENHAPADRAO]=ADMIN123\r\n");
    }

    // The main block; `aberta` runs once its loop has started.
    int executa(const QStringList& parametros, const std::function<void(TfrmMenu&)>& aberta = {})
    {
        return shell::ExecutaBlocoPrincipal(parametros, [&](TfrmMenu& m) {
            ++aberturas;
            painelUsuario = m.barAmbiente->panelText(1);
            if (aberta)
                aberta(m);
            QCoreApplication::quit();
        });
    }

    using MenuBanco::dialogos;
    using MenuBanco::servidor;
    using MenuBanco::Sql;
    using MenuBanco::Texto;

    FakeIdentityProvider provedor{Tenant, ClientId};
    std::function<bool(const QUrl&)> navegador;
    quint16 portaRetorno = 0;  // the sign-in's listener, from the address the browser got
    // A case that must not wait out the sign-in's bound in real time.
    os::ManualClock relogio;
    std::optional<os::ClockGuard> guardaRelogio;
    int aberturas = 0;       // runs of the loop with the main window
    QString painelUsuario;   // the status bar's user panel when the loop started
};

// A case's name as a test name: its words joined, letters and digits only.
template <class Caso>
std::string NomeDoCaso(const ::testing::TestParamInfo<Caso>& i)
{
    std::string nome;
    bool maiuscula = true;
    for (const char* c = i.param.nome; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            nome += maiuscula ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            maiuscula = false;
        } else {
            maiuscula = true;
        }
    }
    return nome;
}

// ---------------------------------------------------------------------------
// Every way the first login fails ends the program

struct Falha {
    const char* nome;
    QStringList parametros;            // the command line
    void (*prepara)(Inicio&);          // the database, the browser, the dialogs
};

const Falha kFalhas[] = {
    {"the login window cancelled", {},
     [](Inicio& t) { t.dialogos.expectForm(QStringLiteral("frmLogin"), [](QDialog*) { return mrCancel; }); }},
    {"a wrong password", {QStringLiteral("ADMIN"), QStringLiteral("ERRADA")},
     [](Inicio& t) { t.dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk); }},
    {"an inactive user", LoginAdmin,
     [](Inicio& t) {
         t.Sql(QStringLiteral("update GER_USUARIO set ATIVO = 'N' where LOGIN = 'ADMIN'"));
         t.dialogos.expectMessage(QStringLiteral("Usuário inativo não permite Login."), mrOk);
     }},
    {"an exception inside the login", LoginAdmin,
     [](Inicio& t) {
         // The user's dealership links cannot be read.
         t.Sql(QStringLiteral("drop table GER_USUARIO_REVENDA"));
         t.dialogos.expectMessage(QString(), mrOk);
     }},
    {"the server lost during the sign-in", {},
     [](Inicio& t) {
         t.federada();
         t.navegador = [&t](const QUrl& url) {
             t.servidor->stop();
             testsupport::navega(url);
             return true;
         };
         t.dialogos.expectMessage(QStringLiteral("conexão"), mrOk);
     }},
    {"an invalid tenant", {},
     [](Inicio& t) {
         t.federada(QStringLiteral("revenda teste"));
         t.dialogos.expectMessage(QStringLiteral("Diretório (tenant) inválido para a autenticação federada"), mrOk);
     }},
    {"no browser", {},
     [](Inicio& t) {
         t.federada();
         t.navegador = [](const QUrl&) { return false; };
         t.dialogos.expectMessage(QStringLiteral("Não foi possível abrir o navegador para a autenticação federada."), mrOk);
     }},
    {"the identity platform refuses", {},
     [](Inicio& t) {
         t.federada();
         t.provedor.setAuthorizeMode(FakeIdentityProvider::AuthorizeMode::Deny);
         // Its text as it wrote it: the redirect's "+" are blanks, its %2B a "+".
         t.dialogos.expectMessage(QStringLiteral("O provedor de identidade recusou a autenticação: access_denied - ")
                                      + FakeIdentityProvider::DenyDescription,
                                  mrOk);
     }},
    {"no user with the account's e-mail", {},
     [](Inicio& t) {
         t.federada();
         t.Sql(QStringLiteral("update GER_USUARIO set EMAIL = 'outro@zelt.example' where LOGIN = 'ADMIN'"));
     }},
    {"the sign-in cancelled, a toolbar button clicked while it waits", {},
     [](Inicio& t) {
         t.federada();
         t.navegador = [](const QUrl&) {
             // The main window stands behind the waiting login: its buttons
             // open nothing, and its Cancel ends the wait.
             testsupport::clicaMouse(frmMenu->btnPeriodo);
             testsupport::clicaMouse(frmMenu->btnFerias);
             EXPECT_TRUE(frmMenu->childForms().isEmpty());
             frmLogin->btnCancelar->click();
             return true;
         };
         t.dialogos.expectMessage(QStringLiteral("Autenticação federada cancelada."), mrOk);
     }},
    {"the sign-in window closed with its x while it waits", {},
     [](Inicio& t) {
         t.federada();
         // Past the wait's bound at once unless the close ends the wait.
         t.guardaRelogio.emplace(t.relogio);
         t.navegador = [](const QUrl&) {
             QTimer::singleShot(0, frmLogin, [] { frmLogin->close(); });
             return true;
         };
         t.dialogos.expectMessage(QStringLiteral("Autenticação federada cancelada."), mrOk);
     }},
    {"OK and Enter while the browser signs in, with a default password", {},
     [](Inicio& t) {
         t.senhaPadrao();
         t.federada();
         t.navegador = [&t](const QUrl&) {
             const QString sessoes = QStringLiteral("select count(*) from GER_SESSAO_USUARIO");
             const QString estacao = QStringLiteral("select coalesce(IP, '-') from GER_USUARIO where LOGIN = 'ADMIN'");
             const QString sessoesAntes = t.Texto(sessoes), estacaoAntes = t.Texto(estacao);
             // The window offers only Cancelar and says what it waits for.
             QStringList oferecidos, textos;
             for (QWidget* w : frmLogin->findChildren<QWidget*>()) {
                 if (w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
                     oferecidos << w->objectName();
                 if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible())
                     textos << l->text();
             }
             EXPECT_EQ(oferecidos.join(u',').toStdString(), "btnCancelar");
             EXPECT_TRUE(textos.join(u'\n').contains(QStringLiteral("navegador"))) << textos.join(u'|').toStdString();
             // Neither starts the password login beside the sign-in.
             frmLogin->btnOk->click();
             QTest::keyClick(frmLogin->dtpData, Qt::Key_Return);
             EXPECT_FALSE(Aplicacao->JaLogou);
             EXPECT_NE(frmLogin->modalResult(), mrOk);
             EXPECT_EQ(t.Texto(sessoes).toStdString(), sessoesAntes.toStdString());
             EXPECT_EQ(t.Texto(estacao).toStdString(), estacaoAntes.toStdString());
             frmLogin->btnCancelar->click();
             return true;
         };
         t.dialogos.expectMessage(QStringLiteral("Autenticação federada cancelada."), mrOk);
     }},
    {"the server lost before OK in the login window", {},
     [](Inicio& t) {
         t.dialogos.expectForm(QStringLiteral("frmLogin"), [&t](QDialog* d) {
             t.servidor->stop();
             bool fechou = false;
             QObject::connect(frmLogin, &ui::Form::closed, d, [&fechou] { fechou = true; });
             frmLogin->edtSenha->setText(QStringLiteral("ADMIN123"));
             const TModalResult r = testsupport::clicaBotao("btnOk")(d);
             // A retry in this dialog cannot reach the server either.
             EXPECT_TRUE(fechou) << "the login dialog stayed open";
             return r;
         });
         t.dialogos.expectMessage(QStringLiteral("A conexão com o servidor de aplicação foi perdida"), mrOk);
     }},
};

class FalhaDoLogin : public Inicio, public ::testing::WithParamInterface<Falha> {};

TEST_P(FalhaDoLogin, EndsTheProgramBeforeAnyScreen)
{
    const Falha& f = GetParam();
    f.prepara(*this);
    const int codigo = executa(f.parametros);
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(aberturas, 0) << "the main window opened with \"" << painelUsuario.toStdString() << "\"";
    EXPECT_EQ(dialogos.pending(), 0);
    // A sign-in's listener is gone with it: its port can be taken again.
    if (portaRetorno != 0) {
        QTcpServer outro;
        EXPECT_TRUE(outro.listen(QHostAddress::LocalHost, portaRetorno)) << outro.errorString().toStdString();
    }
}

// With no browser to open, the desktop's complaint goes to the log with the
// sign-in's address, but without its query (the state, the code challenge).
TEST_F(Inicio, WithNoBrowserTheSignInsQueryStaysOffTheLog)
{
    static QStringList registrado;
    registrado.clear();
    federada();
    os::setDesktopOpener(nullptr);  // the desktop's own: none here (offscreen)
    dialogos.expectMessage(QStringLiteral("Não foi possível abrir o navegador para a autenticação federada."), mrOk);
    const QtMessageHandler anterior =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { registrado << m; });
    const int codigo = executa({});
    qInstallMessageHandler(anterior);
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(aberturas, 0);
    const QString log = registrado.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("/%1/oauth2/v2.0/authorize").arg(Tenant))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("state="))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("code_challenge"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CadaManeira, FalhaDoLogin, ::testing::ValuesIn(kFalhas),
                         NomeDoCaso<Falha>);

// The same road with the login succeeding: the loop runs with the user in the
// status bar, through the password and through the federated sign-in.
TEST_F(Inicio, ASucceededLoginRunsTheLoopWithTheUser)
{
    EXPECT_EQ(executa(LoginAdmin), 0);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(painelUsuario, QStringLiteral("Usuário: ADMIN"));

    federada();
    aberturas = 0;
    dialogos.expectForm(QStringLiteral("frmLogin"), testsupport::clicaBotao("btnOk"));
    EXPECT_EQ(executa({}), 0);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(painelUsuario, QStringLiteral("Usuário: ADMIN"));
    EXPECT_EQ(dialogos.pending(), 0);
}

// ---------------------------------------------------------------------------
// A change of login that fails keeps the user who was logged in

struct TrocaFalha {
    const char* nome;
    void (*prepara)(Inicio&);
};

// U10 would be let in but has no dealership linked: the login has already put
// U10 into the session when it refuses.
const TrocaFalha kTrocas[] = {
    {"cancelled", [](Inicio& t) { t.dialogos.expectForm(QStringLiteral("frmLogin"), [](QDialog*) { return mrCancel; }); }},
    {"refused after the session took the other user",
     [](Inicio& t) {
         t.Sql(QStringLiteral("delete from GER_USUARIO_REVENDA where USUARIO = 10"));
         t.dialogos.expectForm(QStringLiteral("frmLogin"), [](QDialog* d) {
             frmLogin->edtUsuario->setText(QStringLiteral("U10"));
             frmLogin->edtSenha->setText(QStringLiteral("U10123"));
             return testsupport::clicaBotao("btnOk")(d);
         });
         t.dialogos.expectMessage(QStringLiteral("[Erro 2009]"), mrOk);
     }},
    {"the server lost",
     [](Inicio& t) {
         t.dialogos.expectForm(QStringLiteral("frmLogin"), [&t](QDialog* d) {
             t.servidor->stop();
             testsupport::clicaBotao("btnOk")(d);
             return mrCancel;
         });
         t.dialogos.expectMessage(QStringLiteral("conexão"), mrOk);
     }},
};

class TrocaDeLogin : public Inicio, public ::testing::WithParamInterface<TrocaFalha> {};

TEST_P(TrocaDeLogin, KeepsTheUserWhoWasLoggedIn)
{
    struct Sessao {
        int usuario = -1, empresa = -1, revenda = -1;
        QString login, nome, razao, painel;
        bool logado = false;
    };
    const auto sessao = [](TfrmMenu& m) {
        return Sessao{Aplicacao->Usuario(),     Aplicacao->Empresa(),     Aplicacao->Revenda(),
                      Aplicacao->LoginUsuario(), Aplicacao->NomeUsuario(), Aplicacao->RazaoSocial(),
                      m.barAmbiente->panelText(1), Aplicacao->JaLogou};
    };
    Sessao antes, depois;
    bool encerrou = true;
    const int codigo = executa(LoginAdmin, [&](TfrmMenu& m) {
        antes = sessao(m);
        GetParam().prepara(*this);
        m.spbTrocaLoginClick();
        depois = sessao(m);
        encerrou = m.encerrar();
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(aberturas, 1);
    EXPECT_FALSE(encerrou);
    EXPECT_EQ(dialogos.pending(), 0);
    EXPECT_EQ(antes.login, QStringLiteral("ADMIN"));
    EXPECT_EQ(depois.usuario, antes.usuario);
    EXPECT_EQ(depois.login, antes.login);
    EXPECT_EQ(depois.nome, antes.nome);
    EXPECT_EQ(depois.empresa, antes.empresa);
    EXPECT_EQ(depois.revenda, antes.revenda);
    EXPECT_EQ(depois.razao, antes.razao);
    EXPECT_EQ(depois.painel, QStringLiteral("Usuário: ADMIN"));
    EXPECT_TRUE(depois.logado);
}

INSTANTIATE_TEST_SUITE_P(CadaManeira, TrocaDeLogin, ::testing::ValuesIn(kTrocas),
                         NomeDoCaso<TrocaFalha>);

}  // namespace
