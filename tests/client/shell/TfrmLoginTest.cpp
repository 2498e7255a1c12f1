// The login dialog against the stand-in on the demo database: the demo user
// logs in and registers its session, the password rules, the refusals and
// warnings, the single-session rule, the command-line roads and the token.
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMntSenha.h"

#include <QApplication>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "client/components/TDatePicker.h"
#include "client/components/TMaskEdit.h"
#include "client/utils/uRequisicaoWeb.h"
#include "platform/os/Paths.h"
#include "proxy/TdmConexaoServerClient.h"
#include "tests/client/shell/LoginFixture.h"
#include "tests/support/DatasRecusadas.h"
#include "tests/support/Mouse.h"

namespace {

using shelltest::LoginBanco;

class Login : public LoginBanco {
protected:
    Login() { tela.ParametrosLinhaComando.clear(); }

    // Types user and password into the dialog and clicks OK; true when the
    // dialog closed with OK.
    bool entra(const QString& usuario, const QString& senha)
    {
        tela.setModalResult(mrNone);
        tela.dtpData->SetDate(apl.DataProcessamento());
        tela.edtUsuario->setText(usuario);
        tela.edtSenha->setText(senha);
        tela.btnOkClick();
        return tela.modalResult() == mrOk;
    }
    // Starts the next attempt as a first login of the session.
    void novaSessao()
    {
        apl.JaLogou = false;
        apl.SetLoginUsuario(QString());
        tela.bPbEncerra = false;
    }
    // A user 0 with the login "ZERO" and password "ZERO123", linked to 1.1.
    void criaUsuarioZero()
    {
        Sql(QStringLiteral("insert into GER_USUARIO (USUARIO, NOME, LOGIN, SENHA, ATIVO, BLOQUEADO, STATUS) values "
                           "(0, 'SUPORTE', 'ZERO', '%1', 'S', 'N', 'N');"
                           "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, ATIVO, PADRAO) values (0, 1, 1, 'S', 'S');"
                           "insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (0, 247);")
                .arg(Cript(QStringLiteral("ZERO123"))));
    }

    TfrmLogin tela{nullptr, &conexao, &apl, geral.get(), funcoes.get()};
};

TEST_F(Login, DemoUserLogsInAndRegistersItsSession)
{
    ASSERT_TRUE(entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")));
    EXPECT_TRUE(apl.JaLogou);
    EXPECT_EQ(apl.Usuario(), 1);
    EXPECT_EQ(apl.LoginUsuario(), QStringLiteral("ADMIN"));
    EXPECT_EQ(apl.NomeUsuario(), QStringLiteral("ADMINISTRADOR"));
    EXPECT_EQ(apl.sPbSenhaUsuario(), QStringLiteral("ADMIN123"));
    EXPECT_EQ(apl.Empresa(), 1);
    EXPECT_EQ(apl.Revenda(), 1);
    const double id = conexao.RetornaIDSessaoUsuario();
    EXPECT_EQ(Texto(QStringLiteral("select USUARIO from GER_SESSAO_USUARIO where ID = %1").arg(id)), QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("select NOME_APLICATIVO from GER_SESSAO_USUARIO where ID = %1").arg(id)), os::exeFileName());
    // The validity runs 25 minutes past the last sign of life; the keep-alive moves it on.
    const double validade = conexao.ExecutaSQLFloat(QStringLiteral("select DTA_VALIDADE from GER_SESSAO_USUARIO where ID = %1").arg(id));
    EXPECT_NEAR(validade, agora + 25.0 / 1440, 1e-6);
    agora = agora + 10.0 / 1440;
    conexao.xPbConexaoSC->VerificaAtividadeCliente();
    EXPECT_NEAR(conexao.ExecutaSQLFloat(QStringLiteral("select DTA_VALIDADE from GER_SESSAO_USUARIO where ID = %1").arg(id)),
                agora + 25.0 / 1440, 1e-6);
    conexao.xPbConexaoSC->RemoveSessaoAtiva();
    EXPECT_EQ(conexao.ExecutaSQLInteger(QStringLiteral("select count(*) from GER_SESSAO_USUARIO")), 0);
}

TEST_F(Login, PasswordCaseCountsOnlyUnderTheStrictCriteria)
{
    struct Caso {
        int criterio;
        const char* senha;
        bool aceita;
    } casos[] = {
        {0, "admin123", true}, {0, "AdMiN123", true}, {1, "ADMIN123", true},
        {1, "admin123", false}, {2, "Admin123", false}, {2, "ADMIN123", true},
    };
    for (const Caso& c : casos) {
        novaSessao();
        Sql(QStringLiteral("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = %1 where EMPRESA = 1 and REVENDA = 1").arg(c.criterio));
        if (!c.aceita)
            dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
        EXPECT_EQ(entra(QStringLiteral("ADMIN"), QString::fromLatin1(c.senha)), c.aceita) << c.criterio << " " << c.senha;
    }
}

TEST_F(Login, UnknownStoredPasswordIsAWrongPassword)
{
    Sql(QStringLiteral("update GER_USUARIO set SENHA = 'texto-que-nao-veio-do-cript' where USUARIO = 1"));
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
    EXPECT_FALSE(entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")));
}

TEST_F(Login, InactiveBlockedAndUnknownUsersAreRefused)
{
    struct Caso {
        const char *login, *senha, *mensagem;
    } casos[] = {
        {"INATIVO", "INATIVO123", "Usuário inativo não permite Login."},
        {"BLOQUEADO", "BLOQUEADO123", "Usuário bloqueado não permite Login."},
        {"NINGUEM", "X", "Usuário ou senha inválida."},
    };
    for (const Caso& c : casos) {
        dialogos.expectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_FALSE(entra(QString::fromLatin1(c.login), QString::fromLatin1(c.senha))) << c.login;
        EXPECT_FALSE(tela.bPbEncerra) << c.login;
    }
}

TEST_F(Login, StockCountAsksUserZeroAndRefusesEveryoneElse)
{
    criaUsuarioZero();
    Sql(QStringLiteral("insert into GER_SESSAO_USUARIO (EMPRESA, REVENDA, ACERTA_ESTOQUE, ID, USUARIO) values (1, 1, 'S', 900, 10)"));
    dialogos.expectMessage(QStringLiteral("está executando o processo de Apuração de quantidades e saldos do estoque, para todo o "
                                          "estoque. Login cancelado."),
                           mrOk);
    EXPECT_FALSE(entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")));
    EXPECT_TRUE(tela.bPbEncerra);

    novaSessao();
    dialogos.expectMessage(QStringLiteral("estoque. Fazer login?"), mrNo);
    EXPECT_FALSE(entra(QStringLiteral("ZERO"), QStringLiteral("ZERO123")));
    EXPECT_TRUE(tela.bPbEncerra);

    novaSessao();
    dialogos.expectMessage(QStringLiteral("estoque. Fazer login?"), mrYes);
    EXPECT_TRUE(entra(QStringLiteral("ZERO"), QStringLiteral("ZERO123")));
    EXPECT_EQ(apl.Usuario(), 0);
}

TEST_F(Login, OtherStationWarnsUnlessSameAddressOrTheWildcardStation)
{
    struct Caso {
        const char *ipUsuario, *ipEstacao;
        bool avisa;
    } casos[] = {
        {"10.0.0.9", "10.0.0.5", true},
        {"10.0.0.5", "10.0.0.5", false},
        {"10.0.0.9", "999.999.999.999", false},
    };
    for (const Caso& c : casos) {
        novaSessao();
        apl.SetIP(QString::fromLatin1(c.ipEstacao));
        Sql(QStringLiteral("update GER_USUARIO set IP = '%1' where USUARIO = 1").arg(QLatin1String(c.ipUsuario)));
        if (c.avisa)
            dialogos.expectMessage(QStringLiteral("Usuário [ADMIN] já está logado no sistema. Estação [%1].").arg(QLatin1String(c.ipUsuario)),
                                   mrOk);
        EXPECT_TRUE(entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"))) << c.ipUsuario << " " << c.ipEstacao;
    }
}

TEST_F(Login, ProcessingDateADayOffIsShownAndTheLoginGoesOn)
{
    for (const int dia : {15, 14}) {
        novaSessao();
        apl.SetDataProcessamento(EncodeDate(2026, 4, dia));
        if (dia != 15)
            dialogos.expectMessage(QStringLiteral("Data de Processamento [14/04/2026]\r\nData do Banco de Dados [15/04/2026]."), mrOk);
        EXPECT_TRUE(entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"))) << dia;
    }
}

TEST_F(Login, SingleSessionHoldsUntil24MinutesBeforeTheValidity)
{
    apl.SetUsuario(1);
    EXPECT_FALSE(tela.VerificaSessaoUnica());  // the rule is off for the user
    const TDateTime validade = EncodeDateTime(2026, 4, 15, 11, 0, 0, 0);
    Sql(QStringLiteral("update GER_USUARIO set UTILIZAR_SESSAO_UNICA = 'S' where USUARIO = 1;"
                       "insert into GER_SESSAO_USUARIO (ID, USUARIO, NOME_APLICATIVO, DTA_VALIDADE) values (901, 1, '%1', %2)")
            .arg(os::exeFileName())
            .arg(double(validade), 0, 'g', 17));
    const struct {
        int minutos, segundos;  // before the validity
        bool bloqueia;
    } tabela[] = {{30, 0, true}, {24, 1, true}, {23, 59, false}, {5, 0, false}};
    for (const auto& c : tabela) {
        agora = validade - (c.minutos * 60 + c.segundos) / 86400.0;
        EXPECT_EQ(tela.VerificaSessaoUnica(), c.bloqueia) << c.minutos << ":" << c.segundos;
        // The processing date the user picks does not move the rule.
        apl.SetDataProcessamento(EncodeDate(2026, 4, 14));
        EXPECT_EQ(tela.VerificaSessaoUnica(), c.bloqueia) << c.minutos << ":" << c.segundos << " on another processing date";
        apl.SetDataProcessamento(EncodeDate(2026, 4, 15));
    }
}

TEST_F(Login, BrandParameterIsReadInUpperCase)
{
    apl.SetMostrarParametrosHPE(true);
    tela.ParametrosLinhaComando = {QStringLiteral("/marca=suzuki ")};
    tela.FormShow();
    EXPECT_EQ(tela.Marca, QStringLiteral("SUZUKI"));
    EXPECT_FALSE(tela.imgSuz->isHidden());
    EXPECT_TRUE(tela.imgHPE->isHidden());
    EXPECT_TRUE(tela.Image1->isHidden());
}

TEST_F(Login, TwoCommandLineArgumentsLogInWithoutTheDialog)
{
    tela.ParametrosLinhaComando = {QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")};
    EXPECT_TRUE(tela.LogaUsuario({}, {}, {}, {}));
    EXPECT_EQ(apl.Usuario(), 1);

    novaSessao();
    tela.ParametrosLinhaComando = {QStringLiteral("ADMIN"), QStringLiteral("ERRADA")};
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
    EXPECT_FALSE(tela.LogaUsuario({}, {}, {}, {}));
}

TEST_F(Login, GivenUserWithAWrongPasswordIsNotLoggedIn)
{
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
    EXPECT_FALSE(tela.LogaUsuario(QStringLiteral("ADMIN"), QStringLiteral("ERRADA"), {}, {}));
    EXPECT_FALSE(tela.bPbEncerra);
    EXPECT_TRUE(tela.LogaUsuario(QStringLiteral("ADMIN"), QStringLiteral("ADMIN123"), {}, {}));
}

TEST_F(Login, WrongPasswordWithoutATokenAsksNoWebApi)
{
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
    EXPECT_FALSE(entra(QStringLiteral("ADMIN"), QStringLiteral("ERRADA")));
    EXPECT_TRUE(web.requisicoes().isEmpty());
}

TEST_F(Login, TokenIssuedByTheWebApiLogsInAndARefusedOneChangesNothing)
{
    apl.SetEmpresa(2);
    apl.SetRevenda(1);
    tela.sPvToken = QStringLiteral("nao-emitido");
    dialogos.expectMessage(QStringLiteral("Token inválido, verifique se login ZeltDMS(web) está ativo!"), mrOk);
    EXPECT_FALSE(entra(QStringLiteral("ADMIN"), QStringLiteral("ERRADA")));
    ASSERT_EQ(web.requisicoes().size(), 1);
    EXPECT_EQ(web.requisicoes()[0].rota, QStringLiteral("/Geral/Cadastros/Usuarios/ValidarToken"));
    // The stand-in read the token to refuse it, and keeps it masked.
    EXPECT_EQ(web.requisicoes()[0].corpo, QByteArray("{\"Token\":\"***\"}"));
    EXPECT_EQ(apl.LoginUsuario(), QString());
    EXPECT_EQ(apl.Empresa(), 2);
    EXPECT_EQ(apl.Revenda(), 1);

    const QString emitido = BuscaToken(web.enderecoBase(), QStringLiteral("zelt"), QStringLiteral("zelt")).section(u' ', 1);
    ASSERT_FALSE(emitido.isEmpty());
    EXPECT_TRUE(tela.LogaUsuario(QStringLiteral("ADMIN"), {}, {}, {}, {}, emitido));
    EXPECT_TRUE(tela.bPbTokenValido);
    EXPECT_EQ(apl.Usuario(), 1);
}

TEST_F(Login, FirstAccessOpensThePasswordChangeAndKeepsTheDialog)
{
    bool abriu = false;
    dialogos.expectForm(QStringLiteral("frmMntSenha"), [&](QDialog*) {
        abriu = true;
        return mrCancel;
    });
    EXPECT_FALSE(entra(QStringLiteral("NOVO"), QStringLiteral("NOVO123")));
    EXPECT_TRUE(abriu);
    EXPECT_FALSE(tela.bPbEncerra);
    EXPECT_FALSE(apl.JaLogou);
}

// A wrong password, typed and sent with OK in the shown dialog, leaves the
// dialog open with the password selected and the focus on it: what the user
// types next replaces it, and Enter logs in.
TEST_F(Login, AWrongPasswordIsSelectedForTheNextAttempt)
{
    dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog*) {
        tela.edtUsuario->clear();
        QTest::keyClicks(tela.edtUsuario, QStringLiteral("ADMIN"));
        tela.edtSenha->clear();
        QTest::keyClicks(tela.edtSenha, QStringLiteral("ERRADA"));
        QTest::mouseClick(tela.btnOk, Qt::LeftButton);
        EXPECT_EQ(tela.modalResult(), mrNone);
        EXPECT_EQ(tela.focusWidget(), tela.edtSenha);
        EXPECT_EQ(tela.edtSenha->selectionStart(), 0);
        EXPECT_EQ(tela.edtSenha->selectionLength(), QStringLiteral("ERRADA").size());
        QTest::keyClicks(tela.edtSenha, QStringLiteral("ADMIN123"));
        EXPECT_EQ(tela.edtSenha->text(), QStringLiteral("ADMIN123"));
        QTest::keyClick(tela.edtSenha, Qt::Key_Return);
        return tela.modalResult();
    });
    dialogos.expectMessage(QStringLiteral("Usuário ou senha inválida."), mrOk);
    EXPECT_TRUE(tela.LogaUsuario({}, {}, {}, {}));
    EXPECT_EQ(apl.Usuario(), 1);
}

// Esc pressed in any field of the shown dialog cancels the login and closes
// the dialog; the processing date's field is a picker whose inner edit has the
// focus.
TEST_F(Login, EscClosesTheDialogFromEveryField)
{
    const struct {
        const char* nome;
        QWidget* campo;
    } casos[] = {{"dtpData", tela.dtpData->Edit()}, {"edtUsuario", tela.edtUsuario}, {"edtSenha", tela.edtSenha}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool fechou = false;
        dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog* janela) {
            c.campo->setFocus();
            QTest::keyClick(c.campo, Qt::Key_Escape);
            fechou = tela.modalResult() == mrCancel && janela->result() == mrCancel;
            return fechou ? mrCancel : mrNone;
        });
        EXPECT_FALSE(tela.LogaUsuario({}, {}, {}, {}));
        EXPECT_TRUE(fechou);
        EXPECT_FALSE(apl.JaLogou);
    }
}

// The user's name holds 15 characters, as every sized text: a longer one
// put in whole (Ctrl+V or the menu over the name typed, the middle button
// beside it) is refused whole, once, the name typed kept, never cut to its
// first 15; 15 pasted are taken, upper-cased, and so is a last "ß" only while
// its upper case ("SS") still fits; typed, the 16th key is left out.
TEST_F(Login, AUserNameLongerThanItsFieldIsRefusedWhole)
{
    const QString recusa = QStringLiteral("Texto não aceito: o campo aceita até 15 caracteres.");
    const QString dezesseis = QStringLiteral("abcdefghijklmnop");
    enum class Via { CtrlV, Menu, Meio, Digitado };
    const struct {
        const char* nome;
        QString texto;
        Via via;
        QString fica;  // the name left in the field; "ADMIN": the paste refused
    } casos[] = {
        {"sixteen, pasted", dezesseis, Via::CtrlV, QStringLiteral("ADMIN")},
        {"sixteen, by the menu", dezesseis, Via::Menu, QStringLiteral("ADMIN")},
        {"eleven beside the five, by the middle button", dezesseis.left(11), Via::Meio, QStringLiteral("ADMIN")},
        {"ten beside the five, by the middle button", dezesseis.left(10), Via::Meio, QStringLiteral("ABCDEFGHIJADMIN")},
        {"fifteen, pasted", dezesseis.left(15), Via::CtrlV, QStringLiteral("ABCDEFGHIJKLMNO")},
        {"fourteen and a sharp s, pasted", dezesseis.left(14) + QStringLiteral("ß"), Via::CtrlV, QStringLiteral("ADMIN")},
        {"thirteen and a sharp s, pasted", dezesseis.left(13) + QStringLiteral("ß"), Via::CtrlV,
         QStringLiteral("ABCDEFGHIJKLMSS")},
        {"sixteen, typed", dezesseis, Via::Digitado, QStringLiteral("ABCDEFGHIJKLMNO")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qsizetype perguntas = dialogos.asked().size();
        const bool recusado = c.fica == QStringLiteral("ADMIN");
        QString ficou;
        dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog*) {
            QLineEdit* usuario = tela.edtUsuario;
            usuario->clear();
            QTest::mouseClick(usuario, Qt::LeftButton);
            QTest::keyClicks(usuario, QStringLiteral("admin"));
            QTest::keyClick(usuario, Qt::Key_A, Qt::ControlModifier);
            switch (c.via) {
            case Via::CtrlV:
                QGuiApplication::clipboard()->setText(c.texto);
                QTest::keyClick(usuario, Qt::Key_V, Qt::ControlModifier);
                break;
            case Via::Menu:
                QGuiApplication::clipboard()->setText(c.texto);
                testsupport::colaPeloMenu(usuario);
                break;
            case Via::Meio: testsupport::colaPeloMeio(usuario, c.texto); break;
            case Via::Digitado: QTest::keyClicks(usuario, c.texto); break;
            }
            // The refusal is told once the paste returned, the focus moved on.
            QTest::keyClick(usuario, Qt::Key_Tab);
            QCoreApplication::processEvents();
            ficou = usuario->text();
            return mrCancel;
        });
        if (recusado)
            dialogos.expectMessage(recusa, mrOk);
        EXPECT_FALSE(tela.LogaUsuario({}, {}, {}, {}));
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_EQ(dialogos.asked().size(), perguntas + (recusado ? 2 : 1));
        EXPECT_EQ(ficou, c.fica);
    }
}

}  // namespace

namespace {

// A server whose database file cannot be written (made immutable, which
// refuses even the superuser; skipped where the file system has no such
// flag) lets nobody in: every OK says so in Portuguese and the dialog stays.
// The file is made so before the server's session opens it, as when it
// changes under a running server.
TEST_F(LoginBanco, ADatabaseThatCannotBeWrittenLetsNobodyIn)
{
    const testsupport::Immutable imutavel(banco);
    if (!imutavel.made())
        GTEST_SKIP() << "no immutable files here";
    auto somenteLeitura = teste::IniciaServidorBanco(banco, [](server::ServerClassRegistry& classes) {
        server::registerTdmGeralServer(classes);
        server::registerTdmFuncoesGeraisServer(classes);
    });
    // A client of that server, published as the process's for the login.
    TAplicacao apl2;
    TdmConexao conexao2{&apl2};
    teste::ConectaDireto(apl2, conexao2, somenteLeitura->port());
    TdmGeral geral2(&conexao2, &apl2);
    TdmFuncoesGerais funcoes2(&conexao2, &apl2);
    apl2.SetDataProcessamento(EncodeDate(2026, 4, 15));
    apl2.SetDataEncerramento(EncodeDate(2026, 3, 31));
    apl2.SetIP(QStringLiteral("10.0.0.5"));
    apl2.SetURL_API_ZELT(web.enderecoBase());
    struct Publica {
        TAplicacao* apl = Aplicacao;
        TdmConexao* conexao = dmConexao;
        TdmGeral* geral = dmGeral;
        TdmFuncoesGerais* funcoes = dmFuncoesGerais;
        Publica(TAplicacao* a, TdmConexao* c, TdmGeral* g, TdmFuncoesGerais* f)
        {
            Aplicacao = a;
            dmConexao = c;
            dmGeral = g;
            dmFuncoesGerais = f;
        }
        ~Publica()
        {
            Aplicacao = apl;
            dmConexao = conexao;
            dmGeral = geral;
            dmFuncoesGerais = funcoes;
        }
    };
    Publica publica(&apl2, &conexao2, &geral2, &funcoes2);
    TfrmLogin tela{nullptr, &conexao2, &apl2, &geral2, &funcoes2};
    tela.ParametrosLinhaComando.clear();

    const QString recusa = QStringLiteral("Não foi possível entrar no sistema.\r\n"
                                          "O banco de dados do servidor está somente para leitura: nada pode ser gravado.");
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        dialogos.expectMessage(recusa, mrOk);
        tela.setModalResult(mrNone);
        tela.dtpData->SetDate(apl2.DataProcessamento());
        tela.edtUsuario->setText(QStringLiteral("ADMIN"));
        tela.edtSenha->setText(QStringLiteral("ADMIN123"));
        QTest::mouseClick(tela.btnOk, Qt::LeftButton);
        ASSERT_EQ(dialogos.asked().size(), vez);
        EXPECT_EQ(dialogos.asked().last().text, recusa);
        EXPECT_EQ(dialogos.asked().last().type, mtError);
        EXPECT_NE(tela.modalResult(), mrOk);
        EXPECT_FALSE(apl2.JaLogou);
    }
}

}  // namespace

namespace {

using shelltest::LoginBanco;

class LoginNaTela : public LoginBanco {
protected:
    LoginNaTela() { tela.ParametrosLinhaComando.clear(); }
    TfrmLogin tela{nullptr, &conexao, &apl, geral.get(), funcoes.get()};
};

// The processing date emptied in the shown dialog, then OK (by the mouse or
// by Return in the date): the user is asked for the date, the dialog stays
// open with the focus in the date, and nothing of the login has run; the
// date typed again, Return logs in.
TEST_F(LoginNaTela, AnEmptiedDateIsAskedForAndTheDialogStaysOpen)
{
    for (bool peloEnter : {false, true}) {
        SCOPED_TRACE(peloEnter ? "Return in the date" : "a click on OK");
        apl.JaLogou = false;
        apl.SetLoginUsuario(QString());
        bool ficouAberta = false;
        dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog* janela) {
            QApplication::setActiveWindow(janela);
            tela.edtUsuario->clear();
            QTest::keyClicks(tela.edtUsuario, QStringLiteral("ADMIN"));
            tela.edtSenha->clear();
            QTest::keyClicks(tela.edtSenha, QStringLiteral("ADMIN123"));
            TMaskEdit* data = tela.dtpData->Edit();
            tela.dtpData->SetFocus();
            data->selectAll();
            QTest::keyClick(data, Qt::Key_Delete);
            if (peloEnter)
                QTest::keyClick(data, Qt::Key_Return);
            else
                QTest::mouseClick(tela.btnOk, Qt::LeftButton);
            QCoreApplication::processEvents();
            ficouAberta = tela.modalResult() == mrNone && !tela.bPbEncerra;
            EXPECT_EQ(tela.focusWidget(), data);
            EXPECT_FALSE(apl.JaLogou);
            data->selectAll();
            QTest::keyClicks(data, QStringLiteral("15/04/2026"));
            QTest::keyClick(data, Qt::Key_Return);
            return tela.modalResult();
        });
        dialogos.expectMessage(QStringLiteral("Informe a data de processamento"), mrOk);
        EXPECT_TRUE(tela.LogaUsuario({}, {}, {}, {}));
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_TRUE(ficouAberta);
        EXPECT_EQ(apl.Usuario(), 1);
        EXPECT_EQ(apl.DataProcessamento(), EncodeDate(2026, 4, 15));
        const auto perguntas = dialogos.asked();
        ASSERT_GE(perguntas.size(), 1);
        EXPECT_EQ(perguntas.at(perguntas.size() - 1).type, mtWarning);
    }
}

// Every road into the password change from the login (a first access, a
// password expired, one about to expire): once "Senha alterada com
// sucesso." is said, Senha holds the new password, selected and focused,
// and Return logs in with it; the old one is no longer asked for.
TEST_F(LoginNaTela, AfterThePasswordChangeTheNewPasswordLogsIn)
{
    const struct {
        const char* nome;
        const char* usuario;
        const char* senha;
        const char* preparo;   // %1: the day of the last change
        const char* pergunta;  // the question of the periodic change, when asked
        TDateTime ultimaTroca;
    } casos[] = {
        {"first access", "NOVO", "NOVO123", "", nullptr, 0},
        {"expired", "ADMIN", "ADMIN123",
         "update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30 where EMPRESA = 1 and REVENDA = 1;"
         "update GER_USUARIO set DTA_ULT_TROCA_SENHA = %1 where USUARIO = 1;",
         "Sua Senha expirou.\r\nDeseja alterá-la agora?", EncodeDate(2026, 3, 1)},
        {"about to expire", "ADMIN", "ADMIN123",
         "update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, QTDE_DIAS_AVISA_TROCA = 5 "
         "where EMPRESA = 1 and REVENDA = 1;"
         "update GER_USUARIO set DTA_ULT_TROCA_SENHA = %1 where USUARIO = 1;",
         "Sua Senha expira em [3] dias.\r\nDeseja alterá-la agora?", EncodeDate(2026, 3, 19)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nova = QStringLiteral("Abcdefg1");
        if (*c.preparo)
            Sql(QString::fromLatin1(c.preparo).arg(c.ultimaTroca));
        apl.JaLogou = false;
        apl.SetLoginUsuario(QString());
        bool pronta = false;
        dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog* janela) {
            QApplication::setActiveWindow(janela);
            tela.edtUsuario->clear();
            QTest::keyClicks(tela.edtUsuario, QString::fromLatin1(c.usuario));
            tela.edtSenha->clear();
            QTest::keyClicks(tela.edtSenha, QString::fromLatin1(c.senha));
            QTest::mouseClick(tela.btnOk, Qt::LeftButton);
            EXPECT_EQ(tela.modalResult(), mrNone);
            pronta = tela.edtSenha->text() == nova && tela.focusWidget() == tela.edtSenha &&
                     tela.edtSenha->selectedText().size() == nova.size();
            QTest::keyClick(tela.edtSenha, Qt::Key_Return);
            return tela.modalResult();
        });
        if (c.pergunta)
            dialogos.expectMessage(QString::fromUtf8(c.pergunta), mrYes);
        dialogos.expectForm(QStringLiteral("frmMntSenha"), [&](QDialog* d) {
            auto* senha = d->findChild<TfrmMntSenha*>();
            EXPECT_NE(senha, nullptr);
            if (!senha)
                return mrCancel;
            QTest::keyClicks(senha->edtSenhaAtual, QString::fromLatin1(c.senha));
            QTest::keyClicks(senha->edtNovaSenha, nova);
            QTest::keyClicks(senha->edtConfirmacao, nova);
            QTest::mouseClick(senha->btnOk, Qt::LeftButton);
            return senha->modalResult();
        });
        dialogos.expectMessage(QStringLiteral("Senha alterada com sucesso."), mrOk);
        EXPECT_TRUE(tela.LogaUsuario({}, {}, {}, {}));
        EXPECT_EQ(dialogos.pending(), 0);
        EXPECT_TRUE(pronta);
        EXPECT_EQ(apl.LoginUsuario(), QString::fromLatin1(c.usuario));
        Sql(QStringLiteral("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'N' where EMPRESA = 1 and REVENDA = 1;"
                           "update GER_USUARIO set SENHA = '%1' where LOGIN = '%2';")
                .arg(Cript(QString::fromLatin1(c.senha)), QString::fromLatin1(c.usuario)));
    }
}

}  // namespace

namespace {

// A processing date that is no date, put in by any way (typed then Return or
// Tab, pasted, the middle button): one warning names it as given, the date
// shown goes back to the one held, and the Return that ran the check logs
// nobody in; Return then logs in with the date shown.
TEST_F(Login, ADateThatIsNoDateIsRefusedAloudAndReturnLogsNobodyIn)
{
    const TDateTime dia = apl.DataProcessamento();
    dialogos.expectForm(QStringLiteral("frmLogin"), [&](QDialog* janela) -> TModalResult {
        QApplication::setActiveWindow(janela);
        TMaskEdit* data = tela.dtpData->Edit();
        testsupport::recusaCadaData(dialogos, tela.dtpData, [&] {
            EXPECT_EQ(tela.modalResult(), mrNone);
            EXPECT_FALSE(apl.JaLogou);
        });
        tela.edtUsuario->setText(QStringLiteral("ADMIN"));
        tela.edtSenha->setText(QStringLiteral("ADMIN123"));
        data->setFocus();
        QTest::keyClick(data, Qt::Key_Return);
        return tela.modalResult();
    });
    EXPECT_TRUE(tela.LogaUsuario({}, {}, {}, {}));
    EXPECT_EQ(apl.DataProcessamento(), dia);
}

}  // namespace
