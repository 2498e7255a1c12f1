// The general data module: creation against the stand-in, saved screen
// defaults, the permission caches, the counters and the proxy's positions.
#include "tests/client/general/GeralFixture.h"
#include "client/utils/UVariaveis.h"
#include "platform/os/Desktop.h"
#include "proxy/TdmGeralServerClient.h"
#include "platform/os/Paths.h"
#include "tests/support/StandInConnection.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <latch>
#include <thread>

namespace geral {
namespace {

void AbreDefault(TdmGeral& dm, const QString& formulario)
{
    TClientDataSet& d = dm.cdsDefault;
    d.Close();
    d.Params.ParamByName(QStringLiteral("Empresa")).SetAsBCD(1);
    d.Params.ParamByName(QStringLiteral("Revenda")).SetAsBCD(1);
    d.Params.ParamByName(QStringLiteral("Formulario")).SetAsString(formulario);
    d.Params.ParamByName(QStringLiteral("Usuario")).SetAsBCD(1);
    d.Params.ParamByName(QStringLiteral("Contador")).SetAsBCD(1);
    d.Open();
}

void GravaDefault(TClientDataSet& d, const QString& formulario, const QString& configuracao)
{
    d.FieldByName(QStringLiteral("EMPRESA")).SetAsInteger(1);
    d.FieldByName(QStringLiteral("REVENDA")).SetAsInteger(1);
    d.FieldByName(QStringLiteral("FORMULARIO")).SetAsString(formulario);
    d.FieldByName(QStringLiteral("USUARIO")).SetAsInteger(1);
    d.FieldByName(QStringLiteral("CONTADOR")).SetAsInteger(1);
    d.FieldByName(QStringLiteral("CONFIGURACAO")).SetAsString(configuracao);
    d.Post();
}

TEST_F(Geral, CreationAsksTheServerModuleAndTypesTheDefaultsParameters)
{
    EXPECT_EQ(gravacao->Conta(QStringLiteral("CriadmServer")), 1);
    EXPECT_EQ(dm.iPvUsuarioFuncao, -1);
    EXPECT_EQ(dm.iPvUsuarioMenu, -1);
    EXPECT_EQ(dm.iPvUsuarioAnt, -1);
    EXPECT_FALSE(dm.bPbNaoMostraTela);
    QStringList nomes;
    for (int i = 0; i < dm.cdsDefault.Params.Count(); ++i)
        nomes << dm.cdsDefault.Params[i].Name;
    EXPECT_EQ(nomes.join(u','), QStringLiteral("Empresa,Revenda,Formulario,Usuario,Contador,Contador1"));
    EXPECT_EQ(dm.cdsDefault.Params.ParamByName(QStringLiteral("Contador1")).DataType, ftBCD);
    EXPECT_TRUE(dm.cdsDefault.Params.ParamByName(QStringLiteral("Contador1")).IsNull());
}

TEST_F(Geral, AnIncompatibleServerLibraryIsShownAndEndsTheApplication)
{
    configuracao->compativel = false;
    configuracao->versaoDll = QStringLiteral("9.9.9");
    cliente.apl.SetVersaoBD(QString());
    int encerramentos = 0;
    general::servicosGeral().encerraAplicacao = [&] { ++encerramentos; };
    dialogos.expectMessage(QStringLiteral("Versão da DLL QVGeral01.dll 9.9.9 incompatível com banco versão "), mrOk);
    TdmGeral outro(&conexao, &cliente.apl);
    EXPECT_EQ(encerramentos, 1);
    // The creation went on: the caches are reset and the datasets bound.
    EXPECT_EQ(outro.iPvUsuarioMenu, -1);
    EXPECT_EQ(outro.cdsDefault.ProviderName, QStringLiteral("dspDefault"));
}

TEST_F(Geral, ConnectionCheckOpensTheVersionAndWritesTheGlobalSettings)
{
    ASSERT_EQ(cliente.apl.BancoDados(), QStringLiteral("ORACLE"));  // what the stand-in answers
    TecnologiaGlobal.clear();
    ASSERT_TRUE(dm.ConexaoOK());
    EXPECT_TRUE(dm.cdsDBVersao.Active());
    EXPECT_EQ(cliente.apl.DriverBanco(), QStringLiteral("dbexpoda40.dll"));
    EXPECT_TRUE(conexao.tmrDatasnap.isActive());
    EXPECT_EQ(TecnologiaGlobal, QStringLiteral("DATASNAP"));
    EXPECT_EQ(RemoteServerGlobal, &conexao.DSProviderdmConexao);
    EXPECT_EQ(ConexaoSCGlobal, conexao.xPbConexaoSC.get());
    EXPECT_EQ(BancoDadosGlobal, QStringLiteral("ORACLE"));
    conexao.tmrDatasnap.stop();
}

TEST_F(Geral, ConnectionCheckRetriesOnceWithTheOlderDriver)
{
    // The first attempt fails: the retry opens with the older driver and starts no timer.
    gravacao->falhasDBVersao = 1;
    ASSERT_TRUE(dm.ConexaoOK());
    EXPECT_EQ(cliente.apl.DriverBanco(), QStringLiteral("dbxora30.dll"));
    EXPECT_FALSE(conexao.tmrDatasnap.isActive());
    EXPECT_TRUE(dm.cdsDBVersao.Active());

    // Both fail: the message, then false.
    gravacao->falhasDBVersao = 2;
    dialogos.expectMessage(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."), mrOk);
    EXPECT_FALSE(dm.ConexaoOK());
    // Unless the module was told to stay silent.
    gravacao->falhasDBVersao = 2;
    dm.bPbNaoMostraTela = true;
    EXPECT_FALSE(dm.ConexaoOK());
}

TEST_F(Geral, ScreenDefaultsAreStoredReadBackAndChangedByTheirKey)
{
    AbreDefault(dm, QStringLiteral("frmTeste"));
    ASSERT_TRUE(dm.cdsDefault.IsEmpty());
    dm.cdsDefault.Append();
    GravaDefault(dm.cdsDefault, QStringLiteral("frmTeste"), QStringLiteral("edtNome=ANA;"));
    EXPECT_EQ(dm.cdsDefault.State(), dsBrowse);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from GER_DEFAULT_FORMULARIO where FORMULARIO = 'frmTeste'")), 1);

    AbreDefault(dm, QStringLiteral("frmTeste"));
    ASSERT_EQ(dm.cdsDefault.RecordCount(), 1);
    EXPECT_EQ(dm.cdsDefault.FieldByName(QStringLiteral("CONFIGURACAO")).AsString(), QStringLiteral("edtNome=ANA;"));
    dm.cdsDefault.Edit();
    dm.cdsDefault.FieldByName(QStringLiteral("CONFIGURACAO")).SetAsString(QStringLiteral("edtNome=BIA;"));
    dm.cdsDefault.Post();
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select CONFIGURACAO from GER_DEFAULT_FORMULARIO where FORMULARIO = 'frmTeste'")),
              QStringLiteral("edtNome=BIA;"));

    // Another form of the same user sees nothing of it.
    AbreDefault(dm, QStringLiteral("frmOutro"));
    EXPECT_TRUE(dm.cdsDefault.IsEmpty());
}

TEST_F(Geral, ARefusedDefaultIsShownAndStaysInEdit)
{
    AbreDefault(dm, QStringLiteral("frmTeste"));
    dm.cdsDefault.Append();
    GravaDefault(dm.cdsDefault, QStringLiteral("frmTeste"), QStringLiteral("a"));
    // A second row with the same key: the server refuses it, in the user's words.
    dialogos.expectMessage(QStringLiteral("Já existe um registro com est"), mrOk);
    dm.cdsDefault.Append();
    GravaDefault(dm.cdsDefault, QStringLiteral("frmTeste"), QStringLiteral("b"));
    EXPECT_EQ(dm.cdsDefault.State(), dsEdit);
    dm.cdsDefault.Cancel();
    EXPECT_EQ(dm.cdsDefault.ChangeCount(), 0);
    EXPECT_EQ(conexao.ExecutaSQLString(QStringLiteral("select CONFIGURACAO from GER_DEFAULT_FORMULARIO where FORMULARIO = 'frmTeste'")),
              QStringLiteral("a"));
}

// ---- permissions ---------------------------------------------------------------------------

TEST_F(Geral, FunctionCacheFollowsTheUser)
{
    // ADMIN (1) holds 197; a staff user (10) holds nothing.
    struct Pergunta {
        int usuario, funcao;
        bool resposta;
        int chamadas;  // server calls so far
    };
    const Pergunta perguntas[] = {
        {1, 197, true, 1},   {1, 342, false, 1},  // the cache answers the second question
        {10, 197, false, 2}, {10, 197, false, 3},  // an empty cache is loaded again every time
        {1, 197, true, 4},                         // A, B, A: three users loaded, three calls
        {0, 999, true, 5},                         // user 0 may do anything (its cache is loaded first,
        {0, 1, true, 6},                           // and, being empty, every time)
    };
    for (const Pergunta& p : perguntas) {
        SCOPED_TRACE(testing::Message() << p.usuario << "/" << p.funcao);
        EXPECT_EQ(dm.PermissaoFuncao(p.usuario, p.funcao), p.resposta);
        EXPECT_EQ(gravacao->Conta(QStringLiteral("PermissaoFuncaoA")), p.chamadas);
        EXPECT_EQ(dm.iPvUsuarioFuncao, p.usuario);
    }
}

TEST_F(Geral, MenuChecksByGroupAlwaysVisibleListAndDealership)
{
    cliente.apl.LstMenuSempreVisivel = {10000, 19000, 980000, 982000, 983000, 984000, 990000, 999000};
    struct Pergunta {
        int usuario, grupo, menu, empresa, revenda;  // empresa 0: the one-argument check
        bool resposta;
    };
    const Pergunta perguntas[] = {
        {1, 0, 77777, 0, 0, true},    // group 0: every menu
        {10, 1, 10000, 0, 0, true},   // always visible
        {10, 1, 20100, 0, 0, true},   // the group's menu
        {10, 1, 30000, 0, 0, true},   // the user's own menu
        {10, 1, 56950, 0, 0, false},
        {10, 1, 30000, 1, 1, true},   // the user's menu in one dealership...
        {10, 1, 30000, 1, 2, false},  // ...and not in the other
        {10, 1, 21000, 1, 2, true},
        {10, 1, 20100, 1, 1, true},   // group menus in the dealerships of the user...
        {10, 1, 20100, 2, 1, false},  // ...only
        {10, 1, 10000, 9, 9, true},
    };
    for (const Pergunta& p : perguntas) {
        SCOPED_TRACE(testing::Message() << p.usuario << "/" << p.menu << "/" << p.empresa << "." << p.revenda);
        cliente.apl.SetUsuario(p.usuario);
        cliente.apl.SetGrupoUsu(p.grupo);
        const bool r = p.empresa == 0 ? dm.PermissaoMenu(p.menu) : dm.PermissaoMenu(p.menu, p.empresa, p.revenda);
        EXPECT_EQ(r, p.resposta);
    }
}

TEST_F(Geral, BothMenuCachesFollowAChangeOfUser)
{
    cliente.apl.SetGrupoUsu(1);
    cliente.apl.SetUsuario(10);
    ASSERT_TRUE(dm.PermissaoMenu(21000, 1, 2));  // user 10's own menu in dealership 1.2
    ASSERT_TRUE(dm.PermissaoMenu(30000));
    // User 11 (same group) has neither: each cache is reloaded for the new user,
    // whichever is asked first.
    cliente.apl.SetUsuario(11);
    EXPECT_FALSE(dm.PermissaoMenu(30000));
    EXPECT_FALSE(dm.PermissaoMenu(21000, 1, 2));
    EXPECT_TRUE(dm.PermissaoMenu(20100, 1, 1));
    // Back to user 10: the one-argument cache is copied from the other, no server call.
    cliente.apl.SetUsuario(10);
    const int chamadas = gravacao->Conta(QStringLiteral("PermissaoMenuA"));
    EXPECT_TRUE(dm.PermissaoMenu(21000, 1, 2));
    EXPECT_TRUE(dm.PermissaoMenu(30000));
    EXPECT_EQ(gravacao->Conta(QStringLiteral("PermissaoMenuA")), chamadas + 1);
}

TEST_F(Geral, ServerFunctionCheckAndActiveMenu)
{
    EXPECT_TRUE(dm.ValidaFuncao(1, 1, 1, 197));
    EXPECT_FALSE(dm.ValidaFuncao(1, 1, 10, 197));
    EXPECT_TRUE(dm.ValidaFuncao(1, 1, 0, 12345));
    EXPECT_TRUE(dm.MenuAtivo());
}

// ---- counters and pass-throughs ---------------------------------------------------------------

TEST_F(Geral, CountersHandOutEachNumberOnce)
{
    const int a = dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"));
    const int b = dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"));
    EXPECT_EQ(a, 6);  // the demo counter
    EXPECT_EQ(b, 7);
    // A counter without a row starts above the highest code in its table.
    const int maior = Conta(QStringLiteral("select max(USUARIO) from GER_USUARIO"));
    EXPECT_EQ(dm.BuscaProximoNumero(2, 1, QStringLiteral("GER_USUARIO"), QStringLiteral("USUARIO")), maior + 1);
    // Inside the client's transaction, rolled back with it.
    ASSERT_TRUE(conexao.IniciaTransacao());
    const int t = dm.BuscaProximoNumeroTran(nullptr, 1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"));
    EXPECT_EQ(t, 8);
    ASSERT_TRUE(conexao.RollbackTransacao());
    EXPECT_EQ(dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA")), 8);
    // Names that are not identifiers never reach the SQL.
    EXPECT_THROW(dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_USUARIO; drop table GER_MENU"), QStringLiteral("USUARIO")),
                 Exception);
}

TEST_F(Geral, MessagesOfTheIntervalAndTheMonitor)
{
    bool mensagem = false, autoriza = true, solicita = true;
    dm.IntervaloMsgTimer(10, mensagem, autoriza, solicita);
    EXPECT_TRUE(mensagem);  // one new message for user 10
    EXPECT_FALSE(autoriza);
    EXPECT_FALSE(solicita);
    conexao.ExecutaDML(QStringLiteral("update GER_MENSAGEM set SITUACAO = 'L' where USUARIO_DESTINO = 10 and SITUACAO = 'N'"));
    dm.IntervaloMsgTimer(10, mensagem, autoriza, solicita);
    EXPECT_FALSE(mensagem);
    EXPECT_FALSE(dm.MonitorAtivo());
    dm.RegistraMonitor(QStringLiteral("linha"));
    EXPECT_FALSE(dm.ExclusaoItemOS(1, 1, 1, 1, 1));  // no double-taxation link for that line
}

TEST_F(Geral, ShellOpensOnlyWebAddresses)
{
    QList<QUrl> abertos;
    os::setDesktopOpener([&](const QUrl& u) {
        abertos << u;
        return true;
    });
    for (const char* texto : {"https://pagamento.example/pagar?id=1", "http://zelt.example", "C:\\Windows\\system32\\cmd.exe",
                              "cmd.exe /c del *.*", "file:///etc/passwd", "mailto:a@b.example", "", "https://"})
        dm.ExecutaShell(QString::fromLatin1(texto));
    os::setDesktopOpener(nullptr);
    ASSERT_EQ(abertos.size(), 2);
    EXPECT_EQ(abertos[0].host(), QStringLiteral("pagamento.example"));
    EXPECT_EQ(abertos[1].host(), QStringLiteral("zelt.example"));
}

TEST_F(Geral, FiscalOperationCodeByStateKindAndItem)
{
    struct Caso {
        int empresa;
        const char *uf, *transacao, *item;
        int cfo;
    };
    const Caso casos[] = {
        {1, "RS", "V01", "P", 5102}, {1, "SP", "V01", "P", 6102}, {1, "rs", "V01", "S", 5933},
        {1, "RS", "D02", "P", 1102}, {1, "PR", "C01", "P", 2102}, {2, "SC", "V01", "P", 5102},
        {1, "RS", "XXX", "P", -1},   {9, "RS", "V01", "P", -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.empresa << " " << c.uf << " " << c.transacao << " " << c.item);
        EXPECT_EQ(dm.xPbGeralSC->RetornaCFO(c.empresa, 1, QString::fromLatin1(c.uf), QString::fromLatin1(c.transacao), 0, 0,
                                            QString::fromLatin1(c.item), QString(), QString(), 0, 0),
                  c.cfo);
    }
}

// ---- the proxy's positions --------------------------------------------------------------------

TEST_F(Geral, ProxyWritesAndReadsByPosition)
{
    TdmGeralServerClient& sc = *dm.xPbGeralSC;
    // CriadmServer: the version goes in at 0 and comes back there, the answer at 1.
    QString versao = QStringLiteral("x");
    configuracao->versaoDll = QStringLiteral("2.5.0");
    EXPECT_TRUE(sc.CriadmServer(versao));
    EXPECT_EQ(versao, QStringLiteral("2.5.0"));
    Chamada c = gravacao->Ultima(QStringLiteral("CriadmServer"));
    ASSERT_EQ(c.argumentos.size(), 1);
    ASSERT_EQ(c.resposta.size(), 2);

    // No arguments: the result at 0.
    sc.MonitorAtivo();
    c = gravacao->Ultima(QStringLiteral("MonitorAtivo"));
    EXPECT_EQ(c.argumentos.size(), 0);
    EXPECT_EQ(c.resposta.size(), 1);

    // A null connection at 0, the other five at 1..5, the result at 6.
    const int n = dm.BuscaProximoNumeroTran(nullptr, 1, 1, QStringLiteral("GER_LOG_CADASTROS"), QStringLiteral("LOG_CADASTROS"), 1);
    c = gravacao->Ultima(QStringLiteral("BuscaProximoNumeroTran"));
    ASSERT_EQ(c.argumentos.size(), 6);
    EXPECT_EQ(c.resposta.size(), 7);
    EXPECT_GT(n, 0);

    // No result: the four var doubles come back from 9..12.
    double pis = 1, cofins = 2, basePis = 3, baseCofins = 4;
    sc.RetornaPctPisPctCofins(1, 1, QStringLiteral("RS"), QStringLiteral("V01"), 5, 6, QStringLiteral("P"), QStringLiteral("N"),
                              QStringLiteral("8708"), pis, cofins, basePis, baseCofins);
    c = gravacao->Ultima(QStringLiteral("RetornaPctPisPctCofins"));
    EXPECT_EQ(c.argumentos.size(), 13);
    EXPECT_EQ(c.resposta.size(), 13);
    EXPECT_DOUBLE_EQ(pis, 1.5);
    EXPECT_DOUBLE_EQ(cofins, 2.5);
    EXPECT_DOUBLE_EQ(basePis, 3.5);
    EXPECT_DOUBLE_EQ(baseCofins, 4.5);

    // A member the stand-in does not serve says so.
    try {
        sc.SetsdsMenuAfterOpen(true);
        ADD_FAILURE() << "SetsdsMenuAfterOpen answered";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("TdmGeralServer.SetsdsMenuAfterOpen"))) << e.Message.toStdString();
    }
}

}  // namespace
}  // namespace geral

// ----------------------------------------------------------------------------
// The general data module's small utilities: the program library lists of
// the server and the client, the picture shrunk into a JPEG blob, and the
// e-mail cleaner.

namespace geral {
namespace {

class Utilitarios : public Geral {
protected:
    void TearDown() override { os::setExeDir(QString()); }
};

TEST_F(Utilitarios, TheLibraryListHasTheServersPartThenTheClientsLibraries)
{
    const QString pasta = dir.path() + QStringLiteral("/exe");
    QDir().mkpath(pasta + QStringLiteral("/Plugins.BPL"));  // a folder counts too
    for (const char* nome : {"b.dll", "A.DLL", ".oculta.dll", "leia.txt", "Skins.so", "dll"}) {
        QFile f(pasta + QLatin1Char('/') + QString::fromLatin1(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    os::setExeDir(pasta);
    const QString lista = dm.ListaDLL();
    ASSERT_TRUE(lista.startsWith(QStringLiteral("DLL pasta Server "))) << lista.toStdString();
    const int cliente = lista.indexOf(QStringLiteral("DLL pasta Client ") + pasta + QLatin1Char('\n'));
    ASSERT_GE(cliente, 0) << lista.toStdString();
    QStringList nomes;
    for (const QString& linha : lista.mid(cliente).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
        nomes << linha.section(QLatin1Char('|'), 0, 0);
        EXPECT_FALSE(linha.section(QLatin1Char('|'), 1).isEmpty()) << linha.toStdString();
    }
    EXPECT_EQ(nomes, QStringList({"A.DLL", "Plugins.BPL", "Skins.so", "b.dll"}));
}

TEST_F(Utilitarios, APictureIsShrunkIntoTheBlobAndLeftInEdit)
{
    QImage foto(40, 20, QImage::Format_RGB32);
    foto.fill(Qt::red);
    const QString arquivo = dir.path() + QStringLiteral("/foto.jpg");
    ASSERT_TRUE(foto.save(arquivo, "JPG"));

    TClientDataSet cds;
    cds.FieldDefs.Add(QStringLiteral("COD"), ftInteger);
    cds.FieldDefs.Add(QStringLiteral("FOTO"), ftBlob);
    cds.CreateDataSet();
    dm.ReduzImagemJPG(arquivo, 10, 10, cds, QStringLiteral("FOTO"));  // no record: nothing
    EXPECT_EQ(cds.RecordCount(), 0);

    cds.AppendRecord({1, QVariant()});
    dialogos.expectMessage(QStringLiteral("Arquivo não encontrado."), mrOk);
    dm.ReduzImagemJPG(dir.path() + QStringLiteral("/falta.jpg"), 10, 10, cds, QStringLiteral("FOTO"));
    EXPECT_EQ(cds.State(), dsBrowse);

    dm.ReduzImagemJPG(arquivo, 12, 16, cds, QStringLiteral("FOTO"));
    EXPECT_EQ(cds.State(), dsEdit);
    const QImage reduzida = QImage::fromData(cds.FieldByName(QStringLiteral("FOTO")).AsBytes(), "JPG");
    EXPECT_EQ(reduzida.size(), QSize(16, 12));

    // A picture that is not a JPEG cannot be read as one: an error, the blob as it was.
    const QString png = dir.path() + QStringLiteral("/foto.png");
    ASSERT_TRUE(foto.save(png, "PNG"));
    cds.Cancel();
    EXPECT_THROW(dm.ReduzImagemJPG(png, 12, 16, cds, QStringLiteral("FOTO")), Exception);
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("FOTO")).IsNull());
}

TEST_F(Utilitarios, AnAddressKeepsOnlyItsPlainCharacters)
{
    struct Caso {
        const char *entrada, *saida;
    } casos[] = {
        {"joão.silva @zelt.com.br", "joo.silva@zelt.com.br"},
        {"Ana_Maria-2024@Mail.COM", "Ana_Maria-2024@Mail.COM"},
        {"<ana>; bia,@x.y", "anabia@x.y"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dm.RemoveCaracterEspecialEmail(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;
}

}  // namespace
}  // namespace geral

// ----------------------------------------------------------------------------
// Many sessions drawing the same counter at the same moment.

namespace geral {
namespace {

TEST_F(Geral, FiftyClientsDrawingOneCounterGetFiftyNumbers)
{
    constexpr int kClientes = 50;
    const quint16 porta = servidor->port();
    std::vector<int> numeros(kClientes, 0);
    std::vector<QString> erros(kClientes);
    std::latch conectados(kClientes);
    std::vector<std::thread> clientes;
    for (int i = 0; i < kClientes; ++i) {
        clientes.emplace_back([&, i] {
            bool chegou = false;
            try {
                TSQLConnection c;
                c.DriverName = QStringLiteral("DataSnap");
                c.Params = testsupport::StandInParams(porta);
                c.Open();
                TdmGeralServerClient proxy(c.DBXConnection());
                chegou = true;
                conectados.arrive_and_wait();  // all connected: draw together
                // Half on the plain form, half on the session's own connection.
                numeros[size_t(i)] = i % 2 ? proxy.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"),
                                                                      nullptr, 1)
                                           : proxy.BuscaProximoNumeroTran(QJsonValue(QJsonValue::Null), 1, 1,
                                                                          QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA"), 1);
            } catch (const Exception& e) {
                erros[size_t(i)] = e.Message;
                if (!chegou)
                    conectados.count_down();
            }
        });
    }
    for (std::thread& t : clientes)
        t.join();
    for (const QString& e : erros)
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    const QSet<int> distintos(numeros.begin(), numeros.end());
    EXPECT_EQ(distintos.size(), kClientes);
    EXPECT_EQ(*std::min_element(numeros.begin(), numeros.end()), 6);
    EXPECT_EQ(*std::max_element(numeros.begin(), numeros.end()), 6 + kClientes - 1);
    EXPECT_EQ(dm.BuscaProximoNumero(1, 1, QStringLiteral("GER_IMPRESSORA"), QStringLiteral("IMPRESSORA")), 6 + kClientes);
}

}  // namespace
}  // namespace geral
