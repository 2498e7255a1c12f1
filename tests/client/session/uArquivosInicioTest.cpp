// The start-up files: "tarvek.ini" beside the executable (and the
// server-location dialog that writes it), the connection file and the optional
// files of the update folder. The executable's folder and the drive root are
// temporary folders; the dialog is answered by the scripted service.
#include "client/session/TfrmLocalServidor.h"
#include "client/session/uAplicacao.h"
#include "client/session/uArquivosInicio.h"
#include "client/session/udmConexao.h"
#include "tests/client/session/ServidorFixture.h"
#include "client/utils/uDecifraTexto.h"
#include "platform/data/Win1252.h"
#include "platform/os/Paths.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestSupport.h"
#include "client/session/uBuscasSessao.h"
#include "client/utils/uQVUtils.h"
#include "proxy/TAplicacaoServerClient.h"
#include "platform/data/DateTime.h"
#include "platform/os/Clock.h"
#include "tests/client/session/SessaoFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Qt writes the bytes as given because the file is not opened in text mode, so the \r\n and \n of
// a test reach the disk unchanged. ASSERT_TRUE leaves only this helper when the open fails; the
// calling test goes on.
void Grava(const QString& caminho, const QString& texto)
{
    // QFile does not create folders, and the mapped update folders do not exist yet when their
    // first file is written.
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWin1252(texto));
}

// A file that cannot be opened gives a null string, so a missing file shows up as a failed text
// comparison in the caller.
QString Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? FromWin1252(f.readAll()) : QString();
}

// Each test gets its own three folders. The first two are handed to the os layer, while the code
// under test learns of the server folder only through LocalServidor or the ini file.
class ArquivosInicio : public ::testing::Test {
protected:
    testsupport::TempDir exe, drives, servidor;
    testsupport::DialogScript dialogos;
    TAplicacao apl;

    // Both overrides live in the os layer and not in the fixture, so TearDown must clear them, or
    // a later test would still be sent to this test's folders.
    void SetUp() override
    {
        os::setExeDir(exe.path());
        os::setDriveRoot(drives.path());
    }
    void TearDown() override
    {
        os::setExeDir({});
        os::setDriveRoot({});
    }
    // The connection file in the server folder; LocalServidor points there.
    void Conexao(const QString& texto, const QString& nome = QStringLiteral("ConexaoCliente.dat"))
    {
        Grava(servidor.file(nome), texto);
        apl.SetLocalServidor(servidor.path());
    }
};

TEST_F(ArquivosInicio, ServerEntriesAndKeysFollowTheLineRules)
{
    // servidores is the expected content of lstServers: the accepted entries in file order and
    // exactly as written, even when dataBase and porta come from only one of them.
    struct Caso {
        const char* nome;
        QString arquivo;
        QString dataBase, porta;
        QStringList servidores;
    };
    // Without a redirect the port is 211. An AUXILIAR entry supplies both host and port, and the
    // last one decides: red02:9090 replaces red01:8080. The blank after 9090 stays in lstServers
    // but is gone from Porta.
    const QList<Caso> casos = {
        {"plain server", QStringLiteral("[DATABASE]=srv01\r\n"), QStringLiteral("srv01"), QStringLiteral("211"),
         {QStringLiteral("srv01")}},
        {"plain then redirect", QStringLiteral("[DATABASE]=srv01\r\n[DATABASE]=AUXILIAR:red01:8080\r\n"),
         QStringLiteral("red01"), QStringLiteral("8080"), {QStringLiteral("srv01"), QStringLiteral("AUXILIAR:red01:8080")}},
        {"two redirects, the last wins",
         QStringLiteral("[DATABASE]=AUXILIAR:red01:8080\n[DATABASE]=AUXILIAR:red02:9090 \n"), QStringLiteral("red02"),
         QStringLiteral("9090"), {QStringLiteral("AUXILIAR:red01:8080"), QStringLiteral("AUXILIAR:red02:9090 ")}},
        {"commented server ignored", QStringLiteral("//[DATABASE]=velho\n[DATABASE]=novo\n"), QStringLiteral("novo"),
         QStringLiteral("211"), {QStringLiteral("novo")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new session per case keeps the server list and port of the previous case out of the
        // comparison.
        TAplicacao a;
        Grava(servidor.file(QStringLiteral("ConexaoCliente.dat")), c.arquivo);
        a.SetLocalServidor(servidor.path());
        ASSERT_TRUE(AbriArqDat(a));
        EXPECT_EQ(a.DataBase(), c.dataBase);
        EXPECT_EQ(a.Porta(), c.porta);
        EXPECT_EQ(a.lstServers, c.servidores);
    }
}

TEST_F(ArquivosInicio, ValuesAreTakenAsWrittenWithTheirFallbacks)
{
    // A line that starts with "//" is skipped, but the second line has other text first, so its
    // key counts although "//" stands before it. Text values keep their blanks, which is why "
    // DATASNAP" and "S " are expected below.
    Conexao(QStringLiteral("//[BANCODADOS]=ORACLE\r\n"
                           "qualquer coisa // [BANCODADOS]= DATASNAP\r\n"
                           "[REDIRECIONADOR]=S \r\n"
                           "[USUARIOPADRAOFIREBIRD]= nao\r\n"
                           "[TEMPO_LOCK]=x\r\n"
                           "[MEMORIA]=5\r\n"
                           "[IDIOMA]= 2 \r\n"
                           "[LOGINPADRAO]=ana\r\n"
                           "[AutenticaZeltDMS]=True\r\n"
                           "[URL_AZURE]=https://azure/a\r\n"
                           "[URL_AZURE]=https://azure/b\r\n"));
    ASSERT_TRUE(AbriArqDat(apl));
    EXPECT_EQ(apl.BancoDados(), QStringLiteral(" DATASNAP"));
    EXPECT_EQ(apl.Redirecionador(), QStringLiteral("S "));
    EXPECT_TRUE(apl.UsuarioPadraoFirebird());  // " na" is not "NAO"
    // A value that is not a number gives -1 here.
    EXPECT_EQ(apl.TempoLock(), -1);
    // The 5 is not accepted and 85 takes its place. The second table shows the same fallback for
    // "x", while 10 and 90 are taken as given.
    EXPECT_EQ(apl.PctMaxMemoriaUsada(), 85);
    // Numbers tolerate surrounding blanks, unlike the text keys: " 2 " is read as 2.
    EXPECT_EQ(apl.Idioma(), 2);
    EXPECT_EQ(apl.LoginPadrao(), QStringLiteral("ana"));
    EXPECT_TRUE(apl.AutenticaZeltDMS());
    // The first of two [URL_AZURE] lines stays, the reverse of the redirect entries, where the
    // last one wins.
    EXPECT_EQ(apl.URLAzure(), QStringLiteral("https://azure/a"));
    // The file has no [DATABASE] line at all, and the port still has its default.
    EXPECT_EQ(apl.Porta(), QStringLiteral("211"));

    struct Caso {
        QString linha;
        bool firebird;
        int memoria;
    };
    // Only the first three characters count and letter case does not: "nao" and "NAOx" both turn
    // the setting off, while "SIM" leaves it on.
    for (const Caso& c : {Caso{QStringLiteral("[USUARIOPADRAOFIREBIRD]=nao\n[MEMORIA]=90\n"), false, 90},
                          Caso{QStringLiteral("[USUARIOPADRAOFIREBIRD]=NAOx\n[MEMORIA]=x\n"), false, 85},
                          Caso{QStringLiteral("[USUARIOPADRAOFIREBIRD]=SIM\n[MEMORIA]=10\n"), true, 10}}) {
        SCOPED_TRACE(c.linha.toStdString());
        TAplicacao a;
        Grava(servidor.file(QStringLiteral("ConexaoCliente.dat")), c.linha);
        a.SetLocalServidor(servidor.path());
        ASSERT_TRUE(AbriArqDat(a));
        EXPECT_EQ(a.UsuarioPadraoFirebird(), c.firebird);
        EXPECT_EQ(a.PctMaxMemoriaUsada(), c.memoria);
    }
}

TEST_F(ArquivosInicio, OptionalFilesOfTheUpdateFolderAnyLetterCase)
{
    // "C:\upd" puts "/" before the file name; "C:\upd2\" does not need it.
    for (const QString& dir : {QStringLiteral("C:\\upd"), QStringLiteral("C:\\upd2\\")}) {
        SCOPED_TRACE(dir.toStdString());
        // mapPath turns the Windows path into a real folder below the temporary drive root. The
        // connection file still carries the Windows form, so the code under test has to do the
        // same mapping.
        const QString local = os::mapPath(dir);
        // The password is stored enciphered and must come back as plain text, without the line end
        // that follows it in the file.
        Grava(local + QStringLiteral("/SenhaBD.DAT"), utils::cifraTexto(QStringLiteral("Segredo42")) + QStringLiteral("\r\n"));
        Grava(local + QStringLiteral("/memoria.TXT"), QStringLiteral("[MEMORIA]=70\r\n"));
        TAplicacao a;
        Grava(servidor.file(QStringLiteral("ConexaoCliente.dat")),
              QStringLiteral("[MEMORIA]=90\r\n[DIRATUALIZACAO]=") + dir + QStringLiteral("\r\n"));
        a.SetLocalServidor(servidor.path());
        ASSERT_TRUE(AbriArqDat(a));
        EXPECT_EQ(a.SenhadoBanco(), QStringLiteral("Segredo42"));
        EXPECT_EQ(a.PctMaxMemoriaUsada(), 70);  // memoria.txt is read after the connection file
    }
    // Missing optional files leave the defaults.
    TAplicacao b;
    // The default is read from an untouched session, so the test holds whatever that default is.
    const QString padrao = b.SenhadoBanco();
    // Nothing creates C:\vazio under the drive root. Opening still succeeds, and the 50 of the
    // connection file stays because no memoria.txt replaces it.
    Grava(servidor.file(QStringLiteral("ConexaoCliente.dat")), QStringLiteral("[DIRATUALIZACAO]=C:\\vazio\r\n[MEMORIA]=50\r\n"));
    b.SetLocalServidor(servidor.path());
    ASSERT_TRUE(AbriArqDat(b));
    EXPECT_EQ(b.SenhadoBanco(), padrao);
    EXPECT_EQ(b.PctMaxMemoriaUsada(), 50);
}

TEST_F(ArquivosInicio, MissingOrMalformedConnectionFileIsReportedAndRefused)
{
    // The server folder exists but is empty, so it is the file that is missing, not the path.
    apl.SetLocalServidor(servidor.path());
    // The answer has to be scripted before the call that opens the box. The expected text joins
    // folder and file name with a backslash, although the folder is a path of the test machine.
    dialogos.expectMessage(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [") + servidor.path() +
                               QStringLiteral("\\ConexaoCliente.dat]."),
                           mrOk);
    EXPECT_FALSE(AbriArqDat(apl));
    EXPECT_EQ(dialogos.asked().last().type, mtError);

    struct Caso {
        QString linha, mensagem;
    };
    // One unknown language and two incomplete redirects: the first lacks the port, the second has
    // an empty host between the colons.
    for (const Caso& c : {Caso{QStringLiteral("[IDIOMA]=espanhol"), QStringLiteral("Idioma inválido")},
                          Caso{QStringLiteral("[DATABASE]=AUXILIAR:red01"), QStringLiteral("redirecionamento mal informado")},
                          Caso{QStringLiteral("[DATABASE]=AUXILIAR::8080"), QStringLiteral("redirecionamento mal informado")}}) {
        SCOPED_TRACE(c.linha.toStdString());
        TAplicacao a;
        Grava(servidor.file(QStringLiteral("conexaocliente.DAT")), QStringLiteral("[DATABASE]=srv\r\n") + c.linha + QStringLiteral("\r\n"));
        a.SetLocalServidor(servidor.path());
        // The script matches only the start of the report; the cause after the line number is
        // compared separately below.
        dialogos.expectMessage(QStringLiteral("linha 2: "), mrOk);
        EXPECT_FALSE(AbriArqDat(a));
        EXPECT_TRUE(dialogos.asked().last().text.contains(c.mensagem)) << dialogos.asked().last().text.toStdString();
        QFile::remove(servidor.file(QStringLiteral("conexaocliente.DAT")));
    }
}

TEST_F(ArquivosInicio, IniFileIsReadAsWrittenInAnyLetterCase)
{
    // Only the first line is the server folder, and its blanks are kept. The second line must have
    // no effect.
    Grava(exe.file(QStringLiteral("TARVEK.INI")), QStringLiteral(" C:\\Servidor \r\nsegunda linha\r\n"));
    ASSERT_TRUE(AbriArqIni(apl));
    EXPECT_EQ(apl.LocalServidor(), QStringLiteral(" C:\\Servidor "));
    // A readable ini file is enough to go on: no dialog opens, even though the folder it names was
    // never created.
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

TEST_F(ArquivosInicio, DialogWritesTheIniFileAndTheFilesRoundTrip)
{
    // The upper-case file name shows that the dialog's check for the connection file ignores
    // letter case, as the later reading does.
    Grava(servidor.file(QStringLiteral("CONEXAOCLIENTE.DAT")),
          QStringLiteral("[BANCODADOS]=DATASNAP\r\n[DATABASE]=srv09\r\n[LOGINPADRAO]=joao\r\n"));
    const QString vazia = exe.file(QStringLiteral("vazia"));
    QDir().mkpath(vazia);
    // Starts as true so that the check after the dialog fails if the handler never runs.
    bool okComBrancos = true;
    // The handler works the open form through its widgets, found by object name. It returns
    // mrNone, so the outcome comes from the button clicks and not from a result given here.
    dialogos.expectForm(QStringLiteral("frmLocalServidor"), [&](QDialog* host) {
        auto* edt = host->findChild<QLineEdit*>(QStringLiteral("edtLocalServidor"));
        auto* ok = host->findChild<QPushButton*>(QStringLiteral("btnOk"));
        EXPECT_FALSE(ok->isEnabled());
        // OK starts disabled with the empty field, and blanks alone must not enable it.
        edt->setText(QStringLiteral("   "));
        okComBrancos = ok->isEnabled();
        edt->setText(vazia);  // no connection file there: the warning, the dialog stays
        // This first click raises the warning scripted below and leaves the form open, which is
        // what lets the handler correct the path and click again.
        ok->click();
        edt->setText(servidor.path());
        ok->click();
        return mrNone;
    });
    // Scripted after the form because it appears while the form is already open. In the record of
    // questions the form is therefore entry 0 and the warning entry 1.
    dialogos.expectMessage(QStringLiteral("Caminho inválido. Arquivo [conexaoCliente.dat] não foi encontrado."), mrOk);
    ASSERT_TRUE(AbriArqIni(apl));
    EXPECT_FALSE(okComBrancos);
    EXPECT_EQ(dialogos.asked().at(1).type, mtWarning);
    EXPECT_EQ(apl.LocalServidor(), servidor.path());
    // The file holds just the path and a line end, the same first-line layout that AbriArqIni
    // reads back below.
    EXPECT_EQ(Le(exe.file(QStringLiteral("tarvek.ini"))), servidor.path() + QStringLiteral("\r\n"));

    // The next start reads what the dialog wrote, without a dialog.
    TAplicacao depois;
    // The ini file comes first because it supplies the LocalServidor in which AbriArqDat looks for
    // the connection file.
    ASSERT_TRUE(AbriArqIni(depois));
    ASSERT_TRUE(AbriArqDat(depois));
    EXPECT_EQ(depois.LocalServidor(), servidor.path());
    EXPECT_EQ(depois.BancoDados(), QStringLiteral("DATASNAP"));
    EXPECT_EQ(depois.DataBase(), QStringLiteral("srv09"));
    EXPECT_EQ(depois.LoginPadrao(), QStringLiteral("joao"));
    // Still the form and the warning only, so the second start asked nothing.
    EXPECT_EQ(dialogos.asked().size(), 2);
}

TEST_F(ArquivosInicio, CancelledDialogReportsTheIniFileAndWritesNothing)
{
    // With no ini file in the executable's folder the dialog opens, and cancelling it must end the
    // start-up with an error rather than a half-set session.
    dialogos.expectForm(QStringLiteral("frmLocalServidor"), [](QDialog* host) {
        host->findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
        return mrNone;
    });
    // This path is joined with "/", while the message for the connection file uses a backslash.
    dialogos.expectMessage(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [") + exe.path() +
                               QStringLiteral("/tarvek.ini]."),
                           mrOk);
    EXPECT_FALSE(AbriArqIni(apl));
    EXPECT_FALSE(QFile::exists(exe.file(QStringLiteral("tarvek.ini"))));
}

}  // namespace

namespace {

TEST_F(ArquivosInicio, HiddenSessionLogsTheErrorInsteadOfShowingIt)
{
    // The working folder belongs to the whole process, so it is saved here and put back right
    // after the call, before the results are checked.
    const QString antes = QDir::currentPath();
    QDir::setCurrent(exe.path());
    apl.SetOcultoEIS(true);
    // Nothing was created under this path, so opening must fail. The logged message keeps the
    // Windows form of the path, not the mapped one.
    apl.SetLocalServidor(QStringLiteral("C:\\sem\\arquivo"));
    EXPECT_FALSE(AbriArqDat(apl));
    QDir::setCurrent(antes);
    EXPECT_TRUE(dialogos.asked().isEmpty());
    EXPECT_TRUE(Le(exe.file(QStringLiteral("logeis.txt")))
                    .contains(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [C:\\sem\\arquivo\\ConexaoCliente.dat].")));
}

}  // namespace

namespace {

// The demo's start-up files, as scripts/startup-files writes them, are read
// back and connect: straight to the server, and through the redirect service.
TEST_F(ArquivosInicio, DemoFilesReachTheServer)
{
    // Both services share this one record, so the count at the end covers the direct and the
    // redirected connection together.
    auto registro = std::make_shared<teste::Registro>();
    // This local hides the fixture's folder of the same name, hence the this->servidor further
    // down.
    auto servidor = teste::IniciaServidor(registro);
    // The redirect list needs the port of the running server, so the server must be started before
    // it. In the second pass the client knows only the redirect service's port and reaches the
    // server through this entry.
    auto lista = server::RedirectList::fromEntries({QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(servidor->port())});
    auto redir = teste::IniciaRedirecionador(registro, lista);
    struct Caso {
        const char* modo;
        quint16 porta;
    };
    for (const Caso c : {Caso{"direct", servidor->port()}, Caso{"redirect", redir->port()}}) {
        SCOPED_TRACE(c.modo);
        QProcess p;
        // The script receives the executable's folder, the folder for the connection file, the
        // host, the port and the mode. The second pass runs it again on the same folders.
        p.start(QStringLiteral("bash"), {testsupport::SourceDir() + QStringLiteral("/scripts/startup-files"), exe.path(),
                                          this->servidor.file(QStringLiteral("conf")),
                                          QStringLiteral("127.0.0.1"), QString::number(c.porta), QString::fromLatin1(c.modo)});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        TAplicacao a;
        ASSERT_TRUE(AbriArqIni(a));
        ASSERT_TRUE(AbriArqDat(a));
        // The connection works on the session just filled from the two files, so both must have
        // been read before it.
        TdmConexao dm(&a);
        dm.AtribuiConexao();
        EXPECT_EQ(a.BancoDados(), QStringLiteral("ORACLE"));
        EXPECT_EQ(a.LoginPadrao(), QStringLiteral("ADMIN"));
    }
    // One database connection for each of the two modes.
    EXPECT_EQ(registro->Conta(QStringLiteral("ConectaBanco")), 2);
}

}  // namespace

// ----------------------------------------------------------------------------
// The session look-ups of start-up and login against the stand-in on the demo
// database, through the SQL layer with the Oracle dialect (the server's date
// comes from SYSDATE on the test's clock).

namespace {

// The users' dealerships (user 11: (1,1) and (1,2 PADRAO S); user 12: no PADRAO S;
// user 13: none), a company without dealerships, user 12's e-mail and password,
// and the parameters of dealership 1/2.
QString PreparoBuscas()
{
    // The deletes clear the demo's own links first, so the rows below are the only ones for users
    // 11 to 13. The lower-case 's' in PADRAO must count as 'S', and user 12 loses all functions,
    // which the permission cases rely on. The password is stored through Cript, since the look-up
    // is expected to return it in plain form.
    return QStringLiteral(
        "delete from GER_USUARIO_REVENDA where USUARIO in (11, 12, 13);"
        "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO, CAIXA, IMPRESSORA) values "
        "(11, 1, 1, 'N', 5, 6), (11, 1, 2, 's', 7, 8), (12, 1, 1, 'N', 3, 4), (12, 2, 1, 'N', 9, 9);"
        "delete from GER_FUNCAO_USUARIO where USUARIO = 12;"
        "insert into GER_EMPRESA (EMPRESA, NOME) values (3, 'SEM LOJAS');"
        "update GER_USUARIO set EMAIL = 'Joao.Silva@Zelt.example', SENHA = '") +
        Cript(QStringLiteral("segredo-9")) +
        QStringLiteral("' where USUARIO = 12;"
                       "update GER_REVENDA set MARCA = 'LX', TIPO_MARCA = 'A', USA_NOME_FANTASIA_RODAPE = 'S', "
                       "QDT_HORAS_DIF_SERVIDOR = 0, URL_ZELT_DMS = 'https://dms/ZeltDMSPrincipal/api', EXTENSAO_RELATORIO = 1, "
                       "ESTPECAS_ST = 'S', IPI_VENDA = 'N', ID_NO_ICARROS = 77, SISTEMA_SAT = 2, CNPJ = '12345678000199', "
                       "USA_NFCE = 'S', NFCE_ENDERECO = 'https://nfce' where EMPRESA = 1 and REVENDA = 2;");
}

// The SQL above goes to the base fixture, which provides the session, the data module, the dialog
// script and the clock value used below.
class Buscas : public teste::SessaoDemo {
protected:
    Buscas() : SessaoDemo(PreparoBuscas()) {}

    // A session of user `usuario` in company 1, dealership 2.
    void Sessao(int usuario, TDateTime processamento, TDateTime encerramento)
    {
        // Only fields of the session are set here; nothing is looked up until a test calls
        // BuscaDadosRevenda.
        apl.SetUsuario(usuario);
        apl.SetEmpresa(1);
        apl.SetRevenda(2);
        apl.SetDataProcessamento(processamento);
        apl.SetDataEncerramento(encerramento);
    }
};

TEST_F(Buscas, DefaultDealershipOfTheUser)
{
    struct Caso {
        const char* nome;
        int usuario;
        QString empresaAuto, revendaAuto;
        int empresa, revenda, caixa, impressora;
    };
    // Empty automatic values lead to the user's own rows; given ones are taken as they are. User
    // 11 has no row for dealership 3, so the last case still becomes 1/3, but with the 42 and 43
    // set before the call.
    const QList<Caso> casos = {
        {"the PADRAO row", 11, {}, {}, 1, 2, 7, 8},
        {"no PADRAO row: the first", 12, {}, {}, 1, 1, 3, 4},
        {"automatic login with a row", 11, QStringLiteral("1"), QStringLiteral("1"), 1, 1, 5, 6},
        {"automatic login without a row keeps till and printer", 11, QStringLiteral("1"), QStringLiteral("3"), 1, 3, 42, 43},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apl.SetUsuario(c.usuario);
        // Marker values that occur in no row, so a till or printer that was not replaced can be
        // told from one that was read.
        apl.SetCaixaUsuarioRevenda(42);
        apl.SetImpressoraUsuarioRomaneio(43);
        ASSERT_TRUE(BuscaRevendaPadraoUsuario(apl, dm, c.empresaAuto, c.revendaAuto, true));
        EXPECT_EQ(apl.Empresa(), c.empresa);
        EXPECT_EQ(apl.Revenda(), c.revenda);
        EXPECT_EQ(apl.CaixaUsuarioRevenda(), c.caixa);
        EXPECT_EQ(apl.ImpressoraUsuarioRomaneio(), c.impressora);
        EXPECT_EQ(apl.cdsPbAtualiza.RecordCount(), 0);  // sent and emptied
        EXPECT_EQ(apl.xPbAplicacaoSC->GetRevenda(), c.revenda);  // the server-side session has them
        // The shared query must be left closed for the next look-up.
        EXPECT_FALSE(dm.cdsAux.Active());
    }

    // No dealership: error 2009 in a box, or in the caller's text for the web.
    apl.SetUsuario(13);
    dialogos.expectMessage(QStringLiteral("[Erro 2009] Nenhuma Revenda vinculada a este usuário."), mrOk);
    EXPECT_FALSE(BuscaRevendaPadraoUsuario(apl, dm, {}, {}, true));
    QString mensagem;
    // No box is scripted for this call: the web variant hands the text back through mensagem.
    EXPECT_FALSE(BuscaRevendaPadraoUsuarioWeb(apl, dm, {}, {}, true, true, mensagem));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("[Erro 2009]")));
    EXPECT_FALSE(BuscaRevendaPadraoUsuario(apl, dm, {}, {}, false));  // silent
}

TEST_F(Buscas, FederatedUserByEmail)
{
    // The letter case differs from the stored address on both sides of the @, so the comparison
    // has to ignore it.
    EXPECT_TRUE(BuscaUsuarioAutenticacaoFederada(apl, dm, QStringLiteral("joao.silva@zelt.EXAMPLE")));
    EXPECT_EQ(apl.UsuarioAutenticacaoFederada(), (TUsuarioAutenticacaoFederada{12, QStringLiteral("U12"), QStringLiteral("segredo-9")}));
    // The quote in the address must not break the query; the result is simply no match. The -1
    // shows that user 12 from the call before does not linger in the session.
    EXPECT_FALSE(BuscaUsuarioAutenticacaoFederada(apl, dm, QStringLiteral("o'brien@zelt.example")));
    EXPECT_EQ(apl.UsuarioAutenticacaoFederada().Usuario, -1);
}

TEST_F(Buscas, DealershipDataFillsTheSession)
{
    // Processing date and closing date are one month apart, so the month check passes and the data
    // itself can be tested.
    Sessao(1, EncodeDate(2026, 4, 15), EncodeDate(2026, 3, 31));
    apl.SetURLAzure(QStringLiteral("   "));  // blanks only do not count
    ASSERT_TRUE(BuscaDadosRevenda(apl, dm, true));
    EXPECT_EQ(apl.NomeEmpresa(), QStringLiteral("ZELT AUTO LOJA 1 LTDA"));
    EXPECT_EQ(apl.RazaoSocial(), QStringLiteral("ZELT AUTO LOJA 2 LTDA"));
    EXPECT_EQ(apl.RevendaRodape(), QStringLiteral("ZELT AUTO LOJA 2"));
    // The row holds 'LX' with TIPO_MARCA 'A', yet the session gets TOYO: the brand is derived, not
    // copied.
    EXPECT_EQ(apl.Marca(), QStringLiteral("TOYO"));
    // The report extension is stored as a number; 1 becomes ".pdf".
    EXPECT_EQ(apl.Extensao_agendaProc(), QStringLiteral(".pdf"));
    EXPECT_TRUE(apl.Regime_Pecas_ST());
    EXPECT_FALSE(apl.Tributa_IPI_Pecas());
    // The flag follows from the stored id 77; there is no S/N column for it in the prepared data.
    EXPECT_TRUE(apl.IntegraICarros());
    EXPECT_EQ(apl.SistemaSAT(), 2);
    EXPECT_TRUE(apl.UsaNFCe());
    EXPECT_EQ(apl.URLZeltDMS(), QStringLiteral("https://dms/ZeltDMSPrincipal/api"));
    EXPECT_EQ(apl.CNPJ(), QStringLiteral("12345678000199"));
    // The base is the first eight digits once outer blanks are removed: 12345678000199 gives
    // 12345678. Six digits are too few and give an empty string.
    EXPECT_EQ(BuscaCnpjBase(QStringLiteral("  ") + apl.CNPJ() + QStringLiteral(" ")), QStringLiteral("12345678"));
    EXPECT_EQ(BuscaCnpjBase(QStringLiteral("123456")), QString());
    // The look-up also took the database date, which here is the test's clock.
    EXPECT_EQ(FDataDB(), agora);
}

TEST_F(Buscas, ProcessingMonthWindowAndPermission)
{
    struct Caso {
        const char* nome;
        int usuario;
        TDateTime servidor, processamento, encerramento;
        QString erro;  // empty: accepted
    };
    const TDateTime marco = EncodeDate(2026, 3, 31);
    // With the books closed on 31 March and the server in April, only April is accepted: March and
    // May are refused with different texts. On 31 March itself, March still passes. User 12 has no
    // functions, so even within April any day other than the server's is refused.
    const QList<Caso> casos = {
        {"server April, processing April", 1, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 10), marco, {}},
        {"server April, processing March", 1, EncodeDate(2026, 4, 10), EncodeDate(2026, 3, 20), marco, QStringLiteral("Mês/Ano da Data de processamento")},
        {"server April, processing May", 1, EncodeDate(2026, 4, 10), EncodeDate(2026, 5, 2), marco, QStringLiteral("Altere o login para Mês/Ano [04/2026]")},
        {"server March, processing March", 1, EncodeDate(2026, 3, 31), EncodeDate(2026, 3, 10), marco, {}},
        {"no function 247, another day", 12, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 11), marco, QStringLiteral("[Erro 2454]")},
        {"no function 247, the server's day", 12, EncodeDate(2026, 4, 10), EncodeDate(2026, 4, 10), marco, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Half a day puts the server at noon while the processing dates are at midnight. The last
        // case is accepted only if days are compared without the time.
        agora = c.servidor + 0.5;
        Sessao(c.usuario, c.processamento, c.encerramento);
        // A box is scripted only for the refused cases; the accepted ones should ask nothing.
        if (!c.erro.isEmpty())
            dialogos.expectMessage(c.erro, mrOk);
        EXPECT_EQ(BuscaDadosRevenda(apl, dm, true), c.erro.isEmpty());
        if (!c.erro.isEmpty()) {
            EXPECT_TRUE(apl.sPbMsgTarvekWeb().contains(c.erro));
        }
    }
    // Company and dealership that do not exist.
    Sessao(1, EncodeDate(2026, 4, 10), marco);
    agora = EncodeDate(2026, 4, 10);
    apl.SetEmpresa(9);
    QString mensagem;
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, true, true, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2006] Empresa não encontrada. Código [9]"));
    // Company 3 was inserted without dealerships, which is reported differently from a company
    // that does have some but not the one asked for, as with dealership 8 of company 1.
    apl.SetEmpresa(3);
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, true, true, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2007] Nenhuma revenda cadastrada."));
    apl.SetEmpresa(1);
    apl.SetRevenda(8);
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, true, true, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("[Erro 2008] Revenda não encontrada. Código [8]"));
    EXPECT_EQ(apl.sPbMsgTarvekWeb(), mensagem);
    // Without showing, the message is only kept.
    mensagem.clear();
    EXPECT_FALSE(BuscaDadosRevendaWeb(apl, dm, false, true, mensagem));
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_TRUE(apl.sPbMsgTarvekWeb().startsWith(QStringLiteral("[Erro 2008]")));
}

// A clock whose sleeps answer the pending web question after `depois` rounds.
class RelogioResposta : public os::ManualClock {
public:
    RelogioResposta(TAplicacao& a, int depois) : apl(a), resta(depois) {}
    // The base clock counts the sleep first, so the answering round is part of the total. Clearing
    // the callback text is the answer. A start value of -1 only moves further from zero, so such a
    // clock never answers.
    void sleepMs(qint64 ms) override
    {
        ManualClock::sleepMs(ms);
        if (--resta == 0)
            apl.SetRetornoCallback(QString());
    }
    // Held by reference: the session must outlive the clock.
    TAplicacao& apl;
    int resta;
};

TEST_F(Buscas, WaitForTheWebAnswerIsBounded)
{
    struct Caso {
        bool pendente;
        int respondeApos;
        int voltas;
    };
    // With nothing pending there is still one wait, so the question is looked at after sleeping,
    // not before. An answer in round 3 ends the wait there, and without one it gives up after 30
    // rounds.
    for (const Caso c : {Caso{false, -1, 1}, Caso{true, 3, 3}, Caso{true, -1, 30}}) {
        RelogioResposta relogio(apl, c.respondeApos);
        // Declared after the clock, so it is destroyed first and the clock is still alive when the
        // guard lets go of it.
        os::ClockGuard guarda(relogio);
        apl.SetRetornoCallback(c.pendente ? QStringLiteral("pergunta") : QString());
        VerificaCallBack(apl);
        EXPECT_EQ(relogio.sleeps(), c.voltas);
        // Each round sleeps 1000 ms, so the longest wait is 30 seconds, spent here on the manual
        // clock only.
        EXPECT_EQ(relogio.totalSlept(), c.voltas * 1000);
    }
    EXPECT_TRUE(VersaoOk());
    EXPECT_TRUE(VersaoBDValida());
}

TEST_F(Buscas, MessageDialogKeepsItsText)
{
    // MostraMensagemDlg takes no session and works on the global one. It is swapped for the
    // fixture's and put back at once, because the fixture's session ends with the test.
    TAplicacao* anterior = Aplicacao;
    Aplicacao = &apl;
    dialogos.expectMessage(QStringLiteral("Confirma?"), mrYes);
    EXPECT_EQ(MostraMensagemDlg(QStringLiteral("Confirma?"), mtConfirmation, {mbYes, mbNo}), mrYes);
    Aplicacao = anterior;
    EXPECT_EQ(dialogos.asked().last().title, QStringLiteral("Confirmação"));
    // The text is kept in the session as well as shown in the box.
    EXPECT_EQ(apl.MensagemWebService(), QStringLiteral("Confirma?"));
}

}  // namespace
