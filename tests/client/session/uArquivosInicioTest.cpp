// The start-up files: "tarvek.ini" beside the executable (and the
// server-location dialog that writes it), the connection file and the optional
// files of the update folder. The executable's folder and the drive root are
// temporary folders; the dialog is answered by the scripted service.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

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

namespace {

void Grava(const QString& caminho, const QString& texto)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWin1252(texto));
}

QString Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? FromWin1252(f.readAll()) : QString();
}

class ArquivosInicio : public ::testing::Test {
protected:
    testsupport::TempDir exe, drives, servidor;
    testsupport::DialogScript dialogos;
    TAplicacao apl;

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
    struct Caso {
        const char* nome;
        QString arquivo;
        QString dataBase, porta;
        QStringList servidores;
    };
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
    EXPECT_EQ(apl.TempoLock(), -1);
    EXPECT_EQ(apl.PctMaxMemoriaUsada(), 85);
    EXPECT_EQ(apl.Idioma(), 2);
    EXPECT_EQ(apl.LoginPadrao(), QStringLiteral("ana"));
    EXPECT_TRUE(apl.AutenticaZeltDMS());
    EXPECT_EQ(apl.URLAzure(), QStringLiteral("https://azure/a"));
    EXPECT_EQ(apl.Porta(), QStringLiteral("211"));

    struct Caso {
        QString linha;
        bool firebird;
        int memoria;
    };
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
        const QString local = os::mapPath(dir);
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
    const QString padrao = b.SenhadoBanco();
    Grava(servidor.file(QStringLiteral("ConexaoCliente.dat")), QStringLiteral("[DIRATUALIZACAO]=C:\\vazio\r\n[MEMORIA]=50\r\n"));
    b.SetLocalServidor(servidor.path());
    ASSERT_TRUE(AbriArqDat(b));
    EXPECT_EQ(b.SenhadoBanco(), padrao);
    EXPECT_EQ(b.PctMaxMemoriaUsada(), 50);
}

TEST_F(ArquivosInicio, MissingOrMalformedConnectionFileIsReportedAndRefused)
{
    apl.SetLocalServidor(servidor.path());
    dialogos.expectMessage(QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [") + servidor.path() +
                               QStringLiteral("\\ConexaoCliente.dat]."),
                           mrOk);
    EXPECT_FALSE(AbriArqDat(apl));
    EXPECT_EQ(dialogos.asked().last().type, mtError);

    struct Caso {
        QString linha, mensagem;
    };
    for (const Caso& c : {Caso{QStringLiteral("[IDIOMA]=espanhol"), QStringLiteral("Idioma inválido")},
                          Caso{QStringLiteral("[DATABASE]=AUXILIAR:red01"), QStringLiteral("redirecionamento mal informado")},
                          Caso{QStringLiteral("[DATABASE]=AUXILIAR::8080"), QStringLiteral("redirecionamento mal informado")}}) {
        SCOPED_TRACE(c.linha.toStdString());
        TAplicacao a;
        Grava(servidor.file(QStringLiteral("conexaocliente.DAT")), QStringLiteral("[DATABASE]=srv\r\n") + c.linha + QStringLiteral("\r\n"));
        a.SetLocalServidor(servidor.path());
        dialogos.expectMessage(QStringLiteral("linha 2: "), mrOk);
        EXPECT_FALSE(AbriArqDat(a));
        EXPECT_TRUE(dialogos.asked().last().text.contains(c.mensagem)) << dialogos.asked().last().text.toStdString();
        QFile::remove(servidor.file(QStringLiteral("conexaocliente.DAT")));
    }
}

TEST_F(ArquivosInicio, IniFileIsReadAsWrittenInAnyLetterCase)
{
    Grava(exe.file(QStringLiteral("TARVEK.INI")), QStringLiteral(" C:\\Servidor \r\nsegunda linha\r\n"));
    ASSERT_TRUE(AbriArqIni(apl));
    EXPECT_EQ(apl.LocalServidor(), QStringLiteral(" C:\\Servidor "));
    EXPECT_TRUE(dialogos.asked().isEmpty());
}

TEST_F(ArquivosInicio, DialogWritesTheIniFileAndTheFilesRoundTrip)
{
    Grava(servidor.file(QStringLiteral("CONEXAOCLIENTE.DAT")),
          QStringLiteral("[BANCODADOS]=DATASNAP\r\n[DATABASE]=srv09\r\n[LOGINPADRAO]=joao\r\n"));
    const QString vazia = exe.file(QStringLiteral("vazia"));
    QDir().mkpath(vazia);
    bool okComBrancos = true;
    dialogos.expectForm(QStringLiteral("frmLocalServidor"), [&](QDialog* host) {
        auto* edt = host->findChild<QLineEdit*>(QStringLiteral("edtLocalServidor"));
        auto* ok = host->findChild<QPushButton*>(QStringLiteral("btnOk"));
        EXPECT_FALSE(ok->isEnabled());
        edt->setText(QStringLiteral("   "));
        okComBrancos = ok->isEnabled();
        edt->setText(vazia);  // no connection file there: the warning, the dialog stays
        ok->click();
        edt->setText(servidor.path());
        ok->click();
        return mrNone;
    });
    dialogos.expectMessage(QStringLiteral("Caminho inválido. Arquivo [conexaoCliente.dat] não foi encontrado."), mrOk);
    ASSERT_TRUE(AbriArqIni(apl));
    EXPECT_FALSE(okComBrancos);
    EXPECT_EQ(dialogos.asked().at(1).type, mtWarning);
    EXPECT_EQ(apl.LocalServidor(), servidor.path());
    EXPECT_EQ(Le(exe.file(QStringLiteral("tarvek.ini"))), servidor.path() + QStringLiteral("\r\n"));

    // The next start reads what the dialog wrote, without a dialog.
    TAplicacao depois;
    ASSERT_TRUE(AbriArqIni(depois));
    ASSERT_TRUE(AbriArqDat(depois));
    EXPECT_EQ(depois.LocalServidor(), servidor.path());
    EXPECT_EQ(depois.BancoDados(), QStringLiteral("DATASNAP"));
    EXPECT_EQ(depois.DataBase(), QStringLiteral("srv09"));
    EXPECT_EQ(depois.LoginPadrao(), QStringLiteral("joao"));
    EXPECT_EQ(dialogos.asked().size(), 2);
}

TEST_F(ArquivosInicio, CancelledDialogReportsTheIniFileAndWritesNothing)
{
    dialogos.expectForm(QStringLiteral("frmLocalServidor"), [](QDialog* host) {
        host->findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
        return mrNone;
    });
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
    const QString antes = QDir::currentPath();
    QDir::setCurrent(exe.path());
    apl.SetOcultoEIS(true);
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
    auto registro = std::make_shared<teste::Registro>();
    auto servidor = teste::IniciaServidor(registro);
    auto lista = server::RedirectList::fromEntries({QStringLiteral("AUXILIAR:127.0.0.1:%1").arg(servidor->port())});
    auto redir = teste::IniciaRedirecionador(registro, lista);
    struct Caso {
        const char* modo;
        quint16 porta;
    };
    for (const Caso c : {Caso{"direct", servidor->port()}, Caso{"redirect", redir->port()}}) {
        SCOPED_TRACE(c.modo);
        QProcess p;
        p.start(QStringLiteral("bash"), {testsupport::SourceDir() + QStringLiteral("/scripts/startup-files"), exe.path(),
                                          this->servidor.file(QStringLiteral("conf")),
                                          QStringLiteral("127.0.0.1"), QString::number(c.porta), QString::fromLatin1(c.modo)});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        TAplicacao a;
        ASSERT_TRUE(AbriArqIni(a));
        ASSERT_TRUE(AbriArqDat(a));
        TdmConexao dm(&a);
        dm.AtribuiConexao();
        EXPECT_EQ(a.BancoDados(), QStringLiteral("ORACLE"));
        EXPECT_EQ(a.LoginPadrao(), QStringLiteral("ADMIN"));
    }
    EXPECT_EQ(registro->Conta(QStringLiteral("ConectaBanco")), 2);
}

}  // namespace
