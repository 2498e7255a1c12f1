// The session object against the stand-in TAplicacaoServer over loopback:
// defaults, the mirror before and after login, computed reads, the brand
// mapping, and the session upload at defaults and off defaults. The server
// class used here records every call it serves before serving it.
#include <QCborArray>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

#include "tests/support/StandInConnection.h"
#include "client/session/uAplicacao.h"
#include "client/utils/UVariaveis.h"
#include "platform/data/Formats.h"
#include "platform/net/NetSettings.h"
#include "platform/net/ProviderPacket.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TAplicacaoServerClient.h"
#include "server/core/AppServer.h"
#include "server/core/Session.h"
#include "server/modules/TAplicacaoServer.h"
#include "tests/client/session/TabelaMetodosFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using P = session::TPropriedadeAplicacao;

// ---------------------------------------------------------------------------
// Fixture: a server on a free loopback port whose TAplicacaoServer records.

struct Chamada {
    QString Metodo;
    QCborArray Args;
};

// The server object writes here from inside dispatch while a test body reads, so both fields are
// touched only with m held. One instance is shared by every server object the fixture's server
// creates, whatever connection it belongs to.
struct Gravacao {
    std::mutex m;
    QList<Chamada> chamadas;
    QVariantMap valores;  // the session's values after the last call
    QVariant Valor(const QString& nome)
    {
        std::lock_guard lock(m);
        return valores.value(nome);
    }
    // Hands over the calls and empties the list in one locked step, so each check sees only what
    // came since the previous Tira. Tests also call it for that effect alone, to drop the calls
    // their own setup made.
    QList<Chamada> Tira()
    {
        std::lock_guard lock(m);
        QList<Chamada> c;
        c.swap(chamadas);
        return c;
    }
};

// Passes every call on to the real TAplicacaoServer and keeps a trace in Gravacao, so the tests
// can look at what came over the wire as well as at what the getters answer.
class TAplicacaoServerGravado : public server::TAplicacaoServer {
public:
    TAplicacaoServerGravado(server::Session& s, std::shared_ptr<const server::AplicacaoServerSettings> cfg,
                            std::shared_ptr<Gravacao> g)
        : TAplicacaoServer(s, std::move(cfg)), g_(std::move(g))
    {
    }
    QCborArray dispatch(const QString& method, const QCborArray& args, server::CallContext& ctx) override
    {
        {
            // Recorded before the call is served, so a call that raises still appears in the list.
            // The inner block releases the lock before the base dispatch runs, which leaves the
            // recorder free for as long as the call takes.
            std::lock_guard lock(g_->m);
            g_->chamadas.append({method, args});
        }
        const QCborArray answer = TAplicacaoServer::dispatch(method, args, ctx);
        std::lock_guard lock(g_->m);
        // This is reached only when the base dispatch returns, so a call that raises leaves the
        // values of the last successful one. The whole map is replaced; with two connections it
        // belongs to the session that called last, and Valor has to be read before the other one
        // calls.
        g_->valores = session().values;
        return answer;
    }

private:
    std::shared_ptr<Gravacao> g_;
};

// The fixed clock. Its time part is not zero on purpose of comparison: a date taken from it
// without cutting the time would be ten hours past EncodeDate(2026, 5, 20) and fail an equality
// check.
TDateTime Hoje10h()
{
    return EncodeDateTime(2026, 5, 20, 10, 0, 0, 0);
}

// Fixes the clock before the session is built (its processing date is today).
struct Relogio {
    // The clock source is global to the process, so the destructor has to put the default back or
    // later tests would go on living on the fixed day.
    Relogio() { SetClockSource(&Hoje10h); }
    ~Relogio() { SetClockSource(nullptr); }
};

// Numbers and flags are held as text here, and the getters convert them: NfeAmbiente "2" is
// answered as the integer 2 and UsaNFCe "true" as true. SistemaSAT holds a text its getter cannot
// convert, which the getter test needs for its error case.
std::shared_ptr<server::AplicacaoServerSettings> Configuracao()
{
    auto s = std::make_shared<server::AplicacaoServerSettings>();
    s->usuarioOracle = QStringLiteral("ZELTORA");
    s->valores = {{QStringLiteral("NfeAmbiente"), QStringLiteral("2")},
                  {QStringLiteral("NfeCodigoUf"), QStringLiteral("35")},
                  {QStringLiteral("WsNfeRecepcao"), QStringLiteral("https://nfe.exemplo/recepcao")},
                  {QStringLiteral("DiretorioTxtContigencia"), QStringLiteral("/srv/contingencia")},
                  {QStringLiteral("UsaNFCe"), QStringLiteral("true")},
                  {QStringLiteral("PasswordCertificado"), QStringLiteral("cert-segredo-77")},
                  {QStringLiteral("SistemaSAT"), QStringLiteral("cert-segredo-88")}};
    return s;
}

std::unique_ptr<server::AppServer> IniciaServidor(std::shared_ptr<Gravacao> g)
{
    server::ServerConfig config;
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port, so the real number is known only after start and
    // has to be asked of the running server.
    config.port = 0;
    server::ServerClassRegistry classes;
    server::registerStandardClasses(classes);
    std::shared_ptr<const server::AplicacaoServerSettings> cfg = Configuracao();
    // Added after the standard classes, under the name the proxy calls, because the tests depend
    // on the recording class being the one that answers. The settings object is shared and
    // constant; the server object is made anew each time the factory is called.
    classes.add(QStringLiteral("TAplicacaoServer"), [cfg, g](server::Session& s) {
        return std::unique_ptr<server::ServerClass>(std::make_unique<TAplicacaoServerGravado>(s, cfg, g));
    });
    auto s = std::make_unique<server::AppServer>(config, classes);
    QString error;
    // A server that cannot listen raises here, inside the fixture's member initialisation, so no
    // test body runs without a server behind it.
    if (!s->start(&error))
        throw Exception(error);
    return s;
}

QStringList Parametros(quint16 port)
{
    return testsupport::StandInParams(port);
}

// The order of the members matters. The clock must be fixed before app is built, and gravacao must
// exist before servidor takes it. Destruction runs backwards, so app, which holds a plain pointer
// to the proxy, goes before the proxy, the proxy before the connection, and the connection before
// the server.
class Sessao : public ::testing::Test {
protected:
    Relogio relogio;
    std::shared_ptr<Gravacao> gravacao = std::make_shared<Gravacao>();
    std::unique_ptr<server::AppServer> servidor = IniciaServidor(gravacao);
    TSQLConnection conn;
    std::unique_ptr<TAplicacaoServerClient> proxy;
    TAplicacao app;

    void SetUp() override
    {
        // The server already listens at this point, so its port can be asked. The proxy is made
        // only after Open because it is built on the connection that Open sets up. The session
        // gets the proxy but stays logged out, so tests that need mirroring set JaLogou
        // themselves.
        conn.Params = Parametros(servidor->port());
        conn.Open();
        proxy = std::make_unique<TAplicacaoServerClient>(conn.DBXConnection());
        app.xPbAplicacaoSC = proxy.get();
    }

    // A logged-in session on this connection.
    std::unique_ptr<TAplicacao> NovaLogada()
    {
        // Uses the fixture's proxy, so several sessions made this way write to the same server
        // session and the same recorder. What one of them mirrored stays on the server for the
        // next.
        auto a = std::make_unique<TAplicacao>();
        a->xPbAplicacaoSC = proxy.get();
        // Setting the flag is all the login there is here. It turns on mirroring and the upload
        // and makes no call itself, so the recorder is still empty for this session afterwards.
        a->JaLogou = true;
        return a;
    }
};

using teste::ErroDe;

// ---------------------------------------------------------------------------
// One off-default value per kind, and a writer per property built from the
// property table.

const TDateTime kDataHora = EncodeDateTime(2026, 3, 15, 14, 30, 0, 0);

// The suffix of each of these functions must be the kind as the property table spells it, because
// W_SET pastes it into the name. Text carries the property's own name, so RevendaRodape becomes
// "xRevendaRodape" and a value that lands in the wrong property shows up. The other kinds ignore
// the argument.
QString Amostra_Texto(const char* n) { return QStringLiteral("x") + QLatin1String(n); }
int Amostra_Inteiro(const char*) { return 7; }
bool Amostra_Logico(const char*) { return true; }
// 2.5 has an exact binary form, so it survives the wire unchanged and can be compared with plain
// equality.
double Amostra_Real(const char*) { return 2.5; }
TDateTime Amostra_DataHora(const char*) { return kDataHora; }
TUsuarioAutenticacaoFederada Amostra_UsuarioFederado(const char*) { return {5, QStringLiteral("ana"), QStringLiteral("pw")}; }
TMensagemWebPergunta* Amostra_PerguntaWeb(const char*) { return nullptr; }
TMensagemWebConfirmacao* Amostra_ConfirmacaoWeb(const char*) { return nullptr; }

using Escritor = std::function<void(TAplicacao&)>;

// Maps a property's name to a function that writes its sample value. The map is built once from
// the property table, so a property added there is covered by the loops below without being listed
// here. Properties that can only be read have no entry, and callers must check find against end.
const QHash<QString, Escritor>& Escritores()
{
// An Inteiro row named Empresa becomes {"Empresa", a function calling
// a.SetEmpresa(Amostra_Inteiro("Empresa"))}. The kinds below that can be written share this form,
// since the client call looks the same whether or not the value is mirrored.
#define W_SET(T, N) {QStringLiteral(#N), [](TAplicacao& a) { a.Set##N(Amostra_##T(#N)); }},
#define W_ESPELHA W_SET
#define W_ESPELHA_DATA W_SET
#define W_ESPECIAL W_SET
#define W_GRAVA W_SET
#define W_CAMPO W_SET
// Expands to nothing, because a read-only property has no setter to call and a writer for it would
// not compile.
#define W_LEITURA(T, N)
// Only the kind, the name and the write rule are used. The rule picks the macro by its name, so a
// new rule in the table stops the build here until it gets a W_ macro of its own.
#define W(T, N, D, R, E, M) W_##E(T, N)
    static const QHash<QString, Escritor> w = {ZELT_APLICACAO_PROPRIEDADES(W)};
#undef W
    return w;
}

// What the wire carries for the off-default value of a property.
QCborValue NoFio(const P& p)
{
    // Must agree with the Amostra_ functions: a sample changed there has to be changed here too.
    // Kinds without a plain wire form fall to the default and give an undefined value.
    switch (p.TipoValor) {
    case P::Tipo::Texto:
        return QCborValue(Amostra_Texto(p.Nome));
    case P::Tipo::Inteiro:
        return QCborValue(7);
    case P::Tipo::Logico:
        return QCborValue(true);
    case P::Tipo::Real:
        return QCborValue(2.5);
    case P::Tipo::DataHora:
        // Dates travel in two ways. A property under ESPELHA_DATA goes as text with the day first,
        // the others as the protocol's own date-time value, so the write rule is needed as well as
        // the kind.
        return p.Acesso == P::Escrita::ESPELHA_DATA ? QCborValue(QStringLiteral("15/03/2026 14:30:00"))
                                                    : net::wireDateTime(kDataHora);
    default:
        return QCborValue();
    }
}

QStringList Metodos(const QList<Chamada>& c)
{
    QStringList m;
    for (const Chamada& x : c)
        m << x.Metodo;
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

// A new session works on today's date and keeps everything at home until login.
TEST_F(Sessao, ANewSessionTakesTodayAndCallsNothing)
{
    EXPECT_EQ(app.DataProcessamento(), EncodeDate(2026, 5, 20));  // the fixture's clock
    EXPECT_FALSE(app.JaLogou);
    EXPECT_TRUE(gravacao->Tira().isEmpty());
}

TEST_F(Sessao, TheDatabaseDefaultsAreSettings)
{
    // The defaults are one object for the whole process and Atual hands out a reference to it, so
    // a copy is kept to put back later.
    session::TAplicacaoPadroes antes = session::TAplicacaoPadroes::Atual();
    testsupport::TempDir dir;
    {
        QSettings ini(dir.file(QStringLiteral("sessao.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Sessao/SenhadoBanco"), QStringLiteral("outrasenha"));
        ini.setValue(QStringLiteral("Sessao/UsuarioOracle"), QStringLiteral("ZELT"));
        ini.sync();
        session::TAplicacaoPadroes::Atual().Load(ini);
    }
    TAplicacao a;
    // Put back as soon as the session is built and before anything is checked. The session must
    // therefore hold its own copy: if the upload compared with the current defaults, the two
    // loaded values would differ from them and go up as rows.
    session::TAplicacaoPadroes::Atual() = antes;
    EXPECT_EQ(a.SenhadoBanco(), QStringLiteral("outrasenha"));
    EXPECT_EQ(a.UsuarioOracle(), QStringLiteral("ZELT"));
    // The upload compares with the defaults this session was built with.
    a.xPbAplicacaoSC = proxy.get();
    a.JaLogou = true;
    a.AtualizaAplicacaoServer();
    const QList<Chamada> c = gravacao->Tira();
    ASSERT_EQ(c.size(), 1);
    const net::PacketTable t = net::decodePacket(c[0].Args[0].toByteArray());
    for (const QVariantList& row : t.rows)
        EXPECT_TRUE(row[0].toString() != u"SenhadoBanco" && row[0].toString() != u"UsuarioOracle") << row[0].toString().toStdString();
}

// ---------------------------------------------------------------------------
// The mirror

TEST_F(Sessao, EveryWriteStaysOnTheClientBeforeLogin)
{
    for (const P& p : TAplicacao::Propriedades()) {
        const auto w = Escritores().find(QString::fromLatin1(p.Nome));
        if (w != Escritores().end())
            w.value()(app);
    }
    EXPECT_TRUE(gravacao->Tira().isEmpty());
    EXPECT_EQ(app.Empresa(), 7);
    EXPECT_EQ(app.DataProcessamento(), kDataHora);
}

TEST_F(Sessao, AfterLoginMirroredWritesSendTheirValueOnceAndTheOthersNothing)
{
    // Each property gets a new session, so a value written for an earlier one cannot change what
    // this write does.
    for (const P& p : TAplicacao::Propriedades()) {
        const QString nome = QString::fromLatin1(p.Nome);
        const auto w = Escritores().find(nome);
        if (w == Escritores().end())
            continue;
        auto a = NovaLogada();
        w.value()(*a);
        const QList<Chamada> c = gravacao->Tira();
        if (!p.Espelha()) {
            EXPECT_TRUE(c.isEmpty()) << p.Nome << " sent " << Metodos(c).join(',').toStdString();
            continue;
        }
        // The brand also sets TarvekVW through its own write, which mirrors first.
        const int n = nome == u"Marca" ? 2 : 1;
        // The index below depends on this count. For Marca the list is SetTarvekVW and then
        // SetMarca, so c[n - 1] is the property's own call in both cases.
        ASSERT_EQ(c.size(), n) << p.Nome;
        const Chamada& x = c[n - 1];
        // The server member is taken from the table and not formed from the property's name, as
        // the two can differ: DiretorioTxtContigencia is sent through SettxtContingenciaNFe.
        EXPECT_EQ(x.Metodo, QString::fromLatin1(p.Membro)) << p.Nome;
        ASSERT_EQ(x.Args.size(), 1) << p.Nome;
        EXPECT_EQ(x.Args[0], NoFio(p)) << p.Nome;
        // A date may be text on the wire, so it cannot be read back from NoFio like the other
        // kinds and is compared as a number with the sample.
        if (p.TipoValor != P::Tipo::DataHora)
            EXPECT_EQ(a->Valor(nome), net::readVariant(NoFio(p), QString())) << p.Nome;
        else
            EXPECT_EQ(a->Valor(nome).toDouble(), kDataHora) << p.Nome;
    }
}

TEST_F(Sessao, MirrorCasesOfTheSessionRules)
{
    // metodos lists the expected calls in the order they are made. valor is looked at only when
    // there was a call, so the cases that must stay on the client leave both empty.
    struct Caso {
        const char* oque;
        Escritor escreve;
        QStringList metodos;
        QCborValue valor;  // of the last call
    };
    // The processing date drops its time only at midnight, while the closing date keeps the full
    // date-time form even then. In the last case the type has to be written before the brand,
    // since SetMarca works out the VW flag from both.
    const QList<Caso> casos = {
        {"Empresa 12", [](TAplicacao& a) { a.SetEmpresa(12); }, {"SetEmpresa"}, QCborValue(12)},
        {"processing date at midnight", [](TAplicacao& a) { a.SetDataProcessamento(EncodeDate(2026, 3, 15)); },
         {"SetDataProcessamento"}, QCborValue(QStringLiteral("15/03/2026"))},
        {"processing date with time", [](TAplicacao& a) { a.SetDataProcessamento(EncodeDateTime(2026, 3, 15, 14, 30, 0, 0)); },
         {"SetDataProcessamento"}, QCborValue(QStringLiteral("15/03/2026 14:30:00"))},
        {"closing date as a date-time", [](TAplicacao& a) { a.SetDataEncerramento(EncodeDate(2026, 3, 31)); },
         {"setDataEncerramento"}, net::wireDateTime(EncodeDate(2026, 3, 31))},
        {"ImprimirDireto", [](TAplicacao& a) { a.SetImprimirDireto(true); }, {"setImprimirDireto"}, QCborValue(true)},
        {"contingency folder", [](TAplicacao& a) { a.SetDiretorioTxtContigencia(QStringLiteral("c:\\cont")); },
         {"SettxtContingenciaNFe"}, QCborValue(QStringLiteral("c:\\cont"))},
        {"empty text goes as empty text", [](TAplicacao& a) { a.SetNomeUsuario(QString()); }, {"SetNomeUsuario"},
         QCborValue(QString())},
        {"Caixa", [](TAplicacao& a) { a.SetCaixa(QStringLiteral("3")); }, {}, {}},
        {"PosicaoForm", [](TAplicacao& a) { a.SetPosicaoForm(60); }, {}, {}},
        {"TempoLock", [](TAplicacao& a) { a.SetTempoLock(5); }, {}, {}},
        {"UrlPlenkoClient", [](TAplicacao& a) { a.SetUrlPlenkoClient(QStringLiteral("u")); }, {}, {}},
        {"Bitributacao", [](TAplicacao& a) { a.SetBitributacao(true); }, {}, {}},
        {"bPbUsaTEF", [](TAplicacao& a) { a.SetbPbUsaTEF(true); }, {}, {}},
        {"PosicaoPorta", [](TAplicacao& a) { a.SetPosicaoPorta(2); }, {}, {}},
        {"federated user", [](TAplicacao& a) { a.SetUsuarioAutenticacaoFederada({3, "l", "p"}); }, {}, {}},
        {"Marca VW with type A", [](TAplicacao& a) { a.SetTipoMarca("A"); a.SetMarca("VW"); },
         {"SetTipoMarca", "SetTarvekVW", "SetMarca"}, QCborValue(QStringLiteral("VW"))},
    };
    for (const Caso& c : casos) {
        auto a = NovaLogada();
        c.escreve(*a);
        const QList<Chamada> feitas = gravacao->Tira();
        EXPECT_EQ(Metodos(feitas), c.metodos) << c.oque;
        if (!feitas.isEmpty()) {
            EXPECT_EQ(feitas.last().Args[0], c.valor) << c.oque;
        }
    }
}

TEST_F(Sessao, AFailingServerLeavesTheNewValueOnTheClientAndRaises)
{
    // The client stores the value before it calls the server, so after the error the session
    // already answers 12 while the server never received it. Code that catches the error must not
    // take the old value to be still in place.
    app.JaLogou = true;
    conn.Close();
    EXPECT_THROW(app.SetEmpresa(12), Exception);
    EXPECT_EQ(app.Empresa(), 12);

    TAplicacao semProxy;
    semProxy.JaLogou = true;
    // Without a proxy the write raises this message after storing the value, just as with a closed
    // connection. ErroDe turns the error into its text, and answers "<sem erro>" when nothing was
    // raised.
    EXPECT_EQ(ErroDe([&] { semProxy.SetRevenda(4); }), QStringLiteral("A sessão não está ligada ao servidor de aplicação."));
    EXPECT_EQ(semProxy.Revenda(), 4);
}

TEST_F(Sessao, EachMemberPreparesItsCommandOnce)
{
    // Counted as a difference, so commands prepared earlier on this connection do not matter. Four
    // calls to two members may add only two prepared commands: the first call of each prepares it,
    // the second reuses it.
    const int antes = conn.DBXConnection()->PreparedCount();
    proxy->SetEmpresa(3);
    proxy->SetEmpresa(4);
    EXPECT_EQ(proxy->GetEmpresa(), 4);
    EXPECT_EQ(proxy->GetEmpresa(), 4);
    EXPECT_EQ(conn.DBXConnection()->PreparedCount(), antes + 2);
}

// ---------------------------------------------------------------------------
// Computed reads, the export folder and the brand

TEST_F(Sessao, ComputedReads)
{
    // The read answers 20 whatever was written, so the written number cannot be read back. The
    // upload sends this computed 20 too.
    for (int escrito : {0, 30, 50, 60}) {
        app.SetPosicaoForm(escrito);
        EXPECT_EQ(app.PosicaoForm(), 20);
    }

    // URL_API_ZELT takes precedence once it is filled. A later write to APIZeltDMS is hidden
    // behind it, even though it comes last.
    app.SetAPIZeltDMS(QStringLiteral("https://dms/ZeltDMS/api"));
    EXPECT_EQ(app.APIZeltDMS(), QStringLiteral("https://dms/ZeltDMS/api"));
    app.SetURL_API_ZELT(QStringLiteral("https://override/api"));
    EXPECT_EQ(app.APIZeltDMS(), QStringLiteral("https://override/api"));
    app.SetAPIZeltDMS(QStringLiteral("https://outro"));
    EXPECT_EQ(app.APIZeltDMS(), QStringLiteral("https://override/api"));

    // Properties nothing fills keep their defaults.
    EXPECT_EQ(app.Conexao(), QString());
    EXPECT_EQ(app.ClienteOSGarantiaFabrica(), 0);
    EXPECT_EQ(app.DataDB(), 0.0);
}

TEST_F(Sessao, TheExportFolderIsSharedInTheSameStep)
{
    app.SetDirArquivosExportacao(QStringLiteral("/tmp/export"));
    EXPECT_EQ(DirExportacaoGlobal, QStringLiteral("/tmp/export"));
    app.SetDirArquivosExportacao(QString());
    EXPECT_EQ(DirExportacaoGlobal, QString());
    // Building a session clears the global folder. A second session made while another is in use
    // therefore empties the folder the first one had set.
    DirExportacaoGlobal = QStringLiteral("velho");
    TAplicacao nova;
    EXPECT_EQ(DirExportacaoGlobal, QString());
}

TEST_F(Sessao, BrandMapping)
{
    struct Caso {
        const char* marca;
        TMarca esperado;
    };
    // The text is trimmed and capitalised, then compared whole: " hyun " becomes HYUN and matches,
    // while HYU matches nothing. Inner spaces stay, so "V W" is no brand. CH, CHE and CHER are
    // three separate brands, which a comparison by prefix would mix up.
    const Caso casos[] = {
        {" hyun ", TMarca::tmHyundai}, {"HYU", TMarca::tmNone},     {"fiat", TMarca::tmFiat},
        {"LEAP", TMarca::tmFiat},      {"MBB", TMarca::tmMercedes}, {"gm", TMarca::tmGM},
        {"NISS", TMarca::tmNissan},    {"NIS", TMarca::tmNissan},   {"TOYO", TMarca::tmToyota},
        {"AUDI", TMarca::tmAudi},      {"Jeep", TMarca::tmJeep},    {"CHRY", TMarca::tmChrysler},
        {"\tvw\n", TMarca::tmVolkswagen}, {"BYD", TMarca::tmBYD},   {"CHER", TMarca::tmCHER},
        {"CH", TMarca::tmCH},          {"CAOA", TMarca::tmCAOA},    {"CHE", TMarca::tmCHE},
        {"", TMarca::tmNone},          {"LX", TMarca::tmNone},      {"V W", TMarca::tmNone},
    };
    for (const Caso& c : casos) {
        app.SetMarca(QString::fromUtf8(c.marca));
        EXPECT_EQ(app.Get_Marca(), c.esperado) << c.marca;
        // In the question form, tmNone and ttmNone mean that brand or type does not matter, so the
        // answer is true whatever the current brand, including none.
        EXPECT_TRUE(app.Get_Marca(TMarca::tmNone, TTipoMarca::ttmNone)) << c.marca;
    }

    struct Tipo {
        const char* tipo;
        TTipoMarca esperado;
    };
    const Tipo tipos[] = {{"Q", TTipoMarca::ttmMaquinas}, {" a ", TTipoMarca::ttmAutomoveis}, {"c", TTipoMarca::ttmCaminhoes},
                          {"M", TTipoMarca::ttmMotos},    {"T", TTipoMarca::ttmTratores},     {"P", TTipoMarca::ttmPostos},
                          {"X", TTipoMarca::ttmNone},     {"", TTipoMarca::ttmNone}};
    for (const Tipo& t : tipos) {
        // Types go through the same trimming and capitalising as brands, so " a " counts as A.
        // Letters that are not known give ttmNone, and asking for ttmNone is then answered with
        // true.
        app.SetTipoMarca(QString::fromUtf8(t.tipo));
        EXPECT_EQ(app.Get_TipoMarca(), t.esperado) << t.tipo;
        EXPECT_TRUE(app.Get_TipoMarca(t.esperado)) << t.tipo;
    }

    // Two results that look alike but are worked out apart: vwAutomoveis asks the brand mapping,
    // tarvekVW is the flag SetMarca leaves. AUDI with type C sets the flag without being a
    // Volkswagen car.
    struct Par {
        const char* marca;
        const char* tipo;
        bool vwAutomoveis;
        bool tarvekVW;
    };
    const Par pares[] = {
        {"VW", "A", true, true},    {"VW", "C", false, false}, {"AUDI", "C", false, true},
        {"vw", "A", true, false},   // the mapping trims and capitalises; the flag compares exactly
        {"audi", "A", false, false}, {"FIAT", "A", false, false},
    };
    for (const Par& p : pares) {
        // The type goes first because SetMarca is the step that works out the flag, and it reads
        // the type that is set at that moment.
        app.SetTipoMarca(QString::fromUtf8(p.tipo));
        app.SetMarca(QString::fromUtf8(p.marca));
        EXPECT_EQ(app.Get_Marca(TMarca::tmVolkswagen, TTipoMarca::ttmAutomoveis), p.vwAutomoveis) << p.marca << p.tipo;
        EXPECT_EQ(app.TarvekVW(), p.tarvekVW) << p.marca << p.tipo;
    }
    // With AUDI the flag reads true even after false was written. With GM the brand does not force
    // it, and the written value stands until the next write.
    app.SetMarca(QStringLiteral("AUDI"));
    app.SetTarvekVW(false);
    EXPECT_TRUE(app.TarvekVW());
    app.SetMarca(QStringLiteral("GM"));
    app.SetTarvekVW(true);
    EXPECT_TRUE(app.TarvekVW());
    // Icons the program does not carry leave the application icon alone.
    app.SetMostrarParametrosVW(true);
    app.SetTarvekVW(false);
    EXPECT_FALSE(app.TarvekVW());
}

// ---------------------------------------------------------------------------
// The session upload

namespace {

// One uploaded row. tipo tells which value column was filled: S for text, F for a number, B for a
// flag, D for a date, and '?' when none was and the row carries only its name.
struct Linha {
    QString nome;
    char tipo;
    QVariant valor;
};

// Unpacks an upload into rows. The packet has five columns, the name and then one column per value
// type, and a row may fill at most one of those four.
QList<Linha> Linhas(const QByteArray& packet)
{
    const net::PacketTable t = net::decodePacket(packet);
    EXPECT_EQ(t.fields.size(), 5);
    QList<Linha> out;
    for (const QVariantList& r : t.rows) {
        int set = 0;
        Linha l{r[0].toString(), '?', {}};
        // Must follow the column order of the packet. For a row holding Empresa, null, 3.0, null,
        // null the loop stops being idle at i = 2, takes tipos[1] and so yields 'F' with 3.0.
        const char tipos[] = {'S', 'F', 'B', 'D'};
        for (int i = 1; i <= 4; ++i)
            if (!r[i].isNull()) {
                ++set;
                l.tipo = tipos[i - 1];
                // The first three value columns are kept as they come. A date may arrive as a
                // QDateTime or as a plain number, and both are brought to the TDateTime number so
                // that tests can compare it with EncodeDate.
                l.valor = i < 4 ? r[i]
                          : r[i].metaType().id() == QMetaType::QDateTime ? QVariant(FromQDateTime(r[i].toDateTime()))
                                                                         : QVariant(r[i].toDouble());
            }
        EXPECT_LE(set, 1) << l.nome.toStdString();
        out.append(l);
    }
    return out;
}

// Takes the recorded calls and expects a single upload among them. Calls mirrored by setters count
// as well, so a test that wrote to a logged-in session must empty the recorder before it uploads.
QList<Linha> Envio(Gravacao& g)
{
    const QList<Chamada> c = g.Tira();
    // ASSERT_EQ works only in functions that return nothing, so the check is an EXPECT_EQ and the
    // early return keeps c[0] from being read on an empty list.
    EXPECT_EQ(c.size(), 1);
    if (c.size() != 1)
        return {};
    EXPECT_EQ(c[0].Metodo, QStringLiteral("AtualizaVariaveis"));
    return Linhas(c[0].Args[0].toByteArray());
}

}  // namespace

TEST_F(Sessao, UploadBeforeLoginDoesNothing)
{
    app.SetEmpresa(5);
    app.AtualizaAplicacaoServer();
    // The upload leaves before it builds any rows, so nothing is left in the data set to go up
    // after a later login.
    EXPECT_TRUE(app.cdsPbAtualiza.IsEmpty());
    EXPECT_TRUE(gravacao->Tira().isEmpty());
}

TEST_F(Sessao, UploadAtDefaultsSendsTheGroupAndTheFormPosition)
{
    app.JaLogou = true;
    app.AtualizaAplicacaoServer();
    const QList<Linha> l = Envio(*gravacao);
    // These two rows go up even when nothing was changed: the group with its 0, and the form
    // position because its read always gives 20. The other upload tests have to reckon with both.
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].nome, QStringLiteral("GrupoUsu"));
    EXPECT_EQ(l[0].tipo, 'F');
    EXPECT_EQ(l[0].valor.toDouble(), 0.0);
    EXPECT_EQ(l[1].nome, QStringLiteral("PosicaoForm"));
    EXPECT_EQ(l[1].valor.toDouble(), 20.0);
    // A successful upload empties the data set, otherwise the next one would send the same rows
    // again.
    EXPECT_TRUE(app.cdsPbAtualiza.IsEmpty());
}

TEST_F(Sessao, UploadRowsOffDefaults)
{
    // tipos runs parallel to linhas and needs one letter for each row, in the same order.
    struct Caso {
        const char* oque;
        Escritor escreve;
        QList<QPair<QString, QVariant>> linhas;  // besides GrupoUsu and PosicaoForm
        QList<char> tipos;
    };
    // A row goes up when the value differs from that property's default, which need not be zero:
    // Empresa 0 sends nothing, yet CaixaUsuarioRevenda 0 does. VersaoBD and ReleaseBD are text on
    // the client but go up as numbers, so "12" becomes 12.0 in the F column and release "0" counts
    // as nothing to send.
    const QList<Caso> casos = {
        {"processing date today", [](TAplicacao& a) { a.SetDataProcessamento(EncodeDate(2026, 5, 20)); }, {}, {}},
        {"processing date yesterday", [](TAplicacao& a) { a.SetDataProcessamento(EncodeDate(2026, 5, 19)); },
         {{"DataProcessamento", EncodeDate(2026, 5, 19)}}, {'D'}},
        {"empty, false and zero", [](TAplicacao& a) { a.SetNomeUsuario(""); a.SetHomologacao(false); a.SetEmpresa(0); }, {}, {}},
        {"company and a flag", [](TAplicacao& a) { a.SetEmpresa(3); a.SetHomologacao(true); },
         {{"Empresa", 3.0}, {"Homologacao", true}}, {'F', 'B'}},
        {"default database password", [](TAplicacao& a) { a.SetSenhadoBanco("plovertaxim"); }, {}, {}},
        {"changed database password", [](TAplicacao& a) { a.SetSenhadoBanco("nova"); }, {{"SenhadoBanco", "nova"}}, {'S'}},
        {"Oracle user", [](TAplicacao& a) { a.SetUsuarioOracle("OUTRO"); }, {{"UsuarioOracle", "OUTRO"}}, {'S'}},
        {"redirector", [](TAplicacao& a) { a.SetRedirecionador("S"); }, {{"Redirecionador", "S"}}, {'S'}},
        {"database version as a number", [](TAplicacao& a) { a.SetVersaoBD("12"); a.SetReleaseBD("3"); },
         {{"VersaoBD", 12.0}, {"ReleaseBD", 3.0}}, {'F', 'F'}},
        {"release 0 stays", [](TAplicacao& a) { a.SetReleaseBD("0"); }, {}, {}},
        {"EIS version", [](TAplicacao& a) { a.SetVersaoEIS("7.0"); a.SetVersaoEIS("8.1"); }, {{"VersaoEIS", "8.1"}}, {'S'}},
        {"cash desk 0 is not the default", [](TAplicacao& a) { a.SetCaixaUsuarioRevenda(0); },
         {{"CaixaUsuarioRevenda", 0.0}}, {'F'}},
        {"Oracle version", [](TAplicacao& a) { a.SetVersaoOracle(19); }, {{"VersaoOracle", 19.0}}, {'F'}},
        {"memory limit", [](TAplicacao& a) { a.SetPctMaxMemoriaUsada(90); }, {{"PctMaxMemoriaUsada", 90.0}}, {'F'}},
        {"trade name and footer", [](TAplicacao& a) { a.SetNomeFantasia("Loja"); a.SetRevendaRodape("Rodapé"); },
         {{"NomeFantasia", "Loja"}, {"RevendaRodape", "Rodapé"}}, {'S', 'S'}},
        {"password change date", [](TAplicacao& a) { a.SetDtaUltTrocaSenha(EncodeDate(2026, 1, 2)); },
         {{"DtaUltTrocaSenha", EncodeDate(2026, 1, 2)}}, {'D'}},
        {"not uploaded", [](TAplicacao& a) { a.SetBancoDados("ORACLE"); a.SetIdioma(2); a.SetImpressoraUsuarioRomaneio(4); }, {}, {}},
    };
    for (const Caso& c : casos) {
        auto a = NovaLogada();
        c.escreve(*a);
        // The setters just run have mirrored some values already. Dropping those calls leaves the
        // upload as the only one that Envio finds.
        gravacao->Tira();
        a->AtualizaAplicacaoServer();
        QList<Linha> l = Envio(*gravacao);
        l.removeIf([](const Linha& x) { return x.nome == u"GrupoUsu" || x.nome == u"PosicaoForm"; });
        ASSERT_EQ(l.size(), c.linhas.size()) << c.oque;
        for (int i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].nome, c.linhas[i].first) << c.oque;
            EXPECT_EQ(l[i].tipo, c.tipos[i]) << c.oque;
            // Numbers and dates are compared as doubles, so the number type inside each variant
            // plays no part. Texts and flags are compared as they are.
            if (c.tipos[i] == 'F' || c.tipos[i] == 'D')
                EXPECT_EQ(l[i].valor.toDouble(), c.linhas[i].second.toDouble()) << c.oque;
            else
                EXPECT_EQ(l[i].valor, c.linhas[i].second) << c.oque;
        }
    }

    struct Grupo {
        int grupo;
        int linhas;
    };
    // Groups 0 and 1 give one row, while group 5 gives two with the same name. The full upload
    // below shows where they stand: one just before Homologacao and one just after.
    for (const Grupo g : {Grupo{0, 1}, Grupo{1, 1}, Grupo{5, 2}}) {
        auto a = NovaLogada();
        a->SetGrupoUsu(g.grupo);
        gravacao->Tira();
        a->AtualizaAplicacaoServer();
        const QList<Linha> l = Envio(*gravacao);
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const Linha& x) { return x.nome == u"GrupoUsu"; }), g.linhas) << g.grupo;
    }
}

TEST_F(Sessao, UploadOfAFullSessionSendsTheRowsInTheirOrder)
{
    auto a = NovaLogada();
    for (const P& p : TAplicacao::Propriedades()) {
        const auto w = Escritores().find(QString::fromLatin1(p.Nome));
        if (w != Escritores().end())
            w.value()(*a);
    }
    // The sample texts "xVersaoBD" and "xReleaseBD" are no numbers, and these two go up in the
    // number column. Left as they are, they would make the upload raise a conversion error.
    a->SetVersaoBD(QStringLiteral("12"));
    a->SetReleaseBD(QStringLiteral("3"));
    gravacao->Tira();
    a->AtualizaAplicacaoServer();
    const QList<Linha> l = Envio(*gravacao);
    // Counts rows, not properties, as GrupoUsu is in there twice. The number changes whenever a
    // property joins or leaves the upload.
    ASSERT_EQ(l.size(), 205);
    EXPECT_EQ(l.first().nome, QStringLiteral("AgendCamin"));
    EXPECT_EQ(l.last().nome, QStringLiteral("NomeLogXMLPPSo"));
    QStringList nomes;
    for (const Linha& x : l)
        nomes << x.nome;
    // indexOf finds the first GrupoUsu row and lastIndexOf the second, so these two checks
    // together place Homologacao exactly between them.
    EXPECT_EQ(nomes.indexOf(QStringLiteral("GrupoUsu")), nomes.indexOf(QStringLiteral("Homologacao")) - 1);
    EXPECT_EQ(nomes.lastIndexOf(QStringLiteral("GrupoUsu")), nomes.indexOf(QStringLiteral("Homologacao")) + 1);
    EXPECT_EQ(nomes.indexOf(QStringLiteral("RevendaRodape")), nomes.indexOf(QStringLiteral("NomeFantasia")) + 1);
    EXPECT_EQ(nomes.indexOf(QStringLiteral("UsuarioOracle")), nomes.indexOf(QStringLiteral("Redirecionador")) + 1);
    for (const Linha& x : l) {
        // The lookup gives null for a name that is not in the property table, so the pointer is
        // checked before its kind is read.
        const P* p = TAplicacao::Propriedade(x.nome);
        ASSERT_NE(p, nullptr) << x.nome.toStdString();
        // The column follows the kind in the table, with whole and real numbers both in F. The two
        // database version properties are named first because the table has them as text and would
        // otherwise ask for S.
        const char esperado = x.nome == u"VersaoBD" || x.nome == u"ReleaseBD" ? 'F'
                              : p->TipoValor == P::Tipo::Texto             ? 'S'
                              : p->TipoValor == P::Tipo::Logico            ? 'B'
                              : p->TipoValor == P::Tipo::DataHora          ? 'D'
                                                                           : 'F';
        EXPECT_EQ(x.tipo, esperado) << x.nome.toStdString();
        if (x.tipo == 'S') {
            EXPECT_EQ(x.valor.toString(), a->Valor(x.nome).toString()) << x.nome.toStdString();
        }
    }
    EXPECT_TRUE(a->cdsPbAtualiza.IsEmpty());

    // The server holds what went up, in the kinds its getters answer.
    EXPECT_EQ(proxy->GetEmpresa(), 7);
    // The value went up as the number 12.0, and the getter has to answer it as the text "12"
    // without a decimal part.
    EXPECT_EQ(proxy->GetVersaoBD(), QStringLiteral("12"));
    EXPECT_EQ(proxy->GetRevendaRodape(), QStringLiteral("xRevendaRodape"));
    EXPECT_EQ(proxy->GetMemoriaUtilizada(), 2.5);
    EXPECT_TRUE(proxy->getUsaZeltTef());
    EXPECT_EQ(proxy->GetUsuarioOracle(), QStringLiteral("xUsuarioOracle"));
    EXPECT_EQ(proxy->GetNomeLogXMLPPSo(), QStringLiteral("xNomeLogXMLPPSo"));
}

TEST_F(Sessao, AFailedUploadRaisesAndTakesItsRowsBack)
{
    auto a = NovaLogada();
    // A row put in by hand before the upload, to tell rows that were already waiting from those
    // the upload adds itself.
    a->LancaAtualizacao(QStringLiteral("Empresa"), QStringLiteral("F"), 1);
    a->SetVersaoBD(QStringLiteral("versão 12"));
    gravacao->Tira();
    EXPECT_THROW(a->AtualizaAplicacaoServer(), EConvertError);
    // The conversion fails while the rows are being built, so no call has gone out. The upload
    // takes back only what it added, which leaves the hand-made Empresa row as the one record.
    EXPECT_TRUE(gravacao->Tira().isEmpty());
    ASSERT_EQ(a->cdsPbAtualiza.RecordCount(), 1);
    a->cdsPbAtualiza.First();
    EXPECT_EQ(a->cdsPbAtualiza.FieldByName(QStringLiteral("VARIAVEL")).AsString(), QStringLiteral("Empresa"));
    // The failure must not leave the data set in the middle of an insert, or the next upload would
    // start from a half-filled record.
    EXPECT_EQ(a->cdsPbAtualiza.State(), dsBrowse);

    // A second upload sends only its own rows (and the row left before it).
    a->SetVersaoBD(QString());
    gravacao->Tira();
    a->AtualizaAplicacaoServer();
    const QList<Linha> l = Envio(*gravacao);
    // The waiting Empresa row comes first, followed by GrupoUsu and PosicaoForm. The success
    // empties the data set, so the upload after this one is back to two rows.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].nome, QStringLiteral("Empresa"));
    a->AtualizaAplicacaoServer();
    EXPECT_EQ(Envio(*gravacao).size(), 2);
}

TEST_F(Sessao, UploadRowsByType)
{
    app.LancaAtualizacao(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("texto"));
    app.LancaAtualizacao(QStringLiteral("B"), QStringLiteral("B"), true);
    app.LancaAtualizacao(QStringLiteral("C"), QStringLiteral("F"), 4);
    app.LancaAtualizacao(QStringLiteral("D"), QStringLiteral("D"), EncodeDate(2026, 2, 1));
    // The type letter is compared with its case: a small "s" is not S, so the row is added with
    // its name and no value.
    app.LancaAtualizacao(QStringLiteral("E"), QStringLiteral("s"), QStringLiteral("minúscula"));
    // A number may come as text with a decimal comma, and "1,5" is stored as 1.5.
    app.LancaAtualizacao(QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("1,5"));
    // A value that does not convert raises and leaves no row behind, which is why six rows follow
    // from seven calls.
    EXPECT_THROW(app.LancaAtualizacao(QStringLiteral("G"), QStringLiteral("F"), QStringLiteral("x")), EConvertError);
    const QList<Linha> l = Linhas(app.cdsPbAtualiza.Data().ToBytes());
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(l[0].tipo, 'S');
    EXPECT_EQ(l[1].tipo, 'B');
    EXPECT_EQ(l[2].tipo, 'F');
    EXPECT_EQ(l[3].tipo, 'D');
    EXPECT_EQ(l[3].valor.toDouble(), EncodeDate(2026, 2, 1));
    EXPECT_EQ(l[4].tipo, '?');  // only its name
    EXPECT_EQ(l[5].valor.toDouble(), 1.5);
    // A text longer than the column's 1,000 characters goes up whole.
    app.cdsPbAtualiza.EmptyDataSet();
    app.LancaAtualizacao(QStringLiteral("spbChavePublica"), QStringLiteral("S"), QString(1500, u'k'));
    EXPECT_EQ(Linhas(app.cdsPbAtualiza.Data().ToBytes())[0].valor.toString().size(), 1500);
}

// ---------------------------------------------------------------------------
// The stand-in server

TEST_F(Sessao, ServerGettersAnswerWhatTheServerKnows)
{
    EXPECT_EQ(proxy->GetBancoDados(), QStringLiteral("ORACLE"));
    EXPECT_EQ(proxy->GetUsuarioOracle(), QStringLiteral("ZELTORA"));
    EXPECT_EQ(proxy->GetEspelhado(), QStringLiteral("N"));
    EXPECT_FALSE(proxy->GetDataBase().isEmpty());
    EXPECT_EQ(proxy->GetNfeAmbiente(), 2);
    EXPECT_EQ(proxy->GetNfeCodigoUf(), 35);
    EXPECT_EQ(proxy->GetWsNfeRecepcao(), QStringLiteral("https://nfe.exemplo/recepcao"));
    EXPECT_EQ(proxy->GettxtContingenciaNFe(), QStringLiteral("/srv/contingencia"));
    EXPECT_TRUE(proxy->GetUsaNFCe());
    EXPECT_EQ(proxy->GetPasswordCertificado(), QStringLiteral("cert-segredo-77"));
    EXPECT_EQ(proxy->GetWsNfeEventoSVC(), QString());
    EXPECT_EQ(proxy->getDataEncerramento(), 0.0);

    // A value that does not fit its getter is an error that does not show it.
    const QString erro = ErroDe([&] { proxy->GetSistemaSAT(); });
    // The message names the member, so the failing call can be found, but must not repeat the
    // stored text, which may be a password or the like.
    EXPECT_TRUE(erro.contains(QStringLiteral("GetSistemaSAT"))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(QStringLiteral("segredo"))) << erro.toStdString();
}

TEST_F(Sessao, ServerKeepsEachSessionsValues)
{
    // A second connection gets a server session of its own. Written values belong to one session,
    // while both start from the same settings: after the writes the first answers "/c1" and the
    // second still the configured folder.
    TSQLConnection outra;
    outra.Params = Parametros(servidor->port());
    outra.Open();
    TAplicacaoServerClient proxy2(outra.DBXConnection());

    proxy->SetEmpresa(11);
    proxy->setDataEncerramento(EncodeDate(2026, 4, 30));
    proxy->SetBiTributacao(true);
    proxy->SettxtContingenciaNFe(QStringLiteral("/c1"));
    proxy2.SetEmpresa(22);
    EXPECT_EQ(proxy->GetEmpresa(), 11);
    EXPECT_EQ(proxy2.GetEmpresa(), 22);
    EXPECT_EQ(proxy->getDataEncerramento(), EncodeDate(2026, 4, 30));
    EXPECT_TRUE(proxy->GetBitributacao());
    EXPECT_FALSE(proxy2.GetBitributacao());
    EXPECT_EQ(proxy->GettxtContingenciaNFe(), QStringLiteral("/c1"));
    EXPECT_EQ(proxy2.GettxtContingenciaNFe(), QStringLiteral("/srv/contingencia"));

    // Rows whose names have no setter are kept too; a row without a name is not.
    app.LancaAtualizacao(QStringLiteral("ImpressoraUsuarioRomaneio"), QStringLiteral("F"), 4);
    // app serves only to build packets here. It is not logged in, and the rows are sent by calling
    // the proxy directly.
    app.LancaAtualizacao(QStringLiteral("ValorSemSetter"), QStringLiteral("S"), QStringLiteral("v"));
    app.LancaAtualizacao(QStringLiteral("NfeAmbiente"), QStringLiteral("F"), 1);
    app.LancaAtualizacao(QStringLiteral("WsNfeRecepcao"), QStringLiteral("S"), QStringLiteral("https://outra"));
    EXPECT_TRUE(proxy->AtualizaVariaveis(app.cdsPbAtualiza.Data().ToBytes()));
    // No getter exists for this name, so the value is read from the recorder's copy of the
    // session. That works because the first connection made the last call.
    EXPECT_EQ(gravacao->Valor(QStringLiteral("ValorSemSetter")), QVariant(QStringLiteral("v")));
    EXPECT_EQ(gravacao->Valor(QStringLiteral("ImpressoraUsuarioRomaneio")).toDouble(), 4.0);
    EXPECT_EQ(proxy->GetNfeAmbiente(), 1);
    EXPECT_EQ(proxy->GetWsNfeRecepcao(), QStringLiteral("https://outra"));
    EXPECT_EQ(proxy2.GetNfeAmbiente(), 2);
    app.cdsPbAtualiza.EmptyDataSet();
    // A row without a name makes the call answer false instead of raising. An empty packet, by
    // contrast, counts as a success.
    app.LancaAtualizacao(QString(), QStringLiteral("S"), QStringLiteral("v"));
    EXPECT_FALSE(proxy->AtualizaVariaveis(app.cdsPbAtualiza.Data().ToBytes()));
    app.cdsPbAtualiza.EmptyDataSet();
    EXPECT_TRUE(proxy->AtualizaVariaveis(app.cdsPbAtualiza.Data().ToBytes()));

    // A malformed packet is an error of the call; the connection stays.
    const QString erro = ErroDe([&] { proxy->AtualizaVariaveis(QByteArray("lixo")); });
    EXPECT_TRUE(erro.contains(QStringLiteral("AtualizaVariaveis"))) << erro.toStdString();
    EXPECT_EQ(proxy->GetEmpresa(), 11);
}

TEST_F(Sessao, ServerRefusesAdministrativeCommands)
{
    testsupport::TempDir dir;
    // The path of a file the command would create. That it does not exist afterwards shows that
    // nothing was run, which the error text alone would not prove.
    const QString marca = dir.file(QStringLiteral("criado"));
    const QString e1 = ErroDe([&] { proxy->ExecutaComandoWinAdm(QStringLiteral("touch"), marca); });
    EXPECT_EQ(e1, QStringLiteral("ExecutaComandoWinAdm não é permitido neste servidor: nenhum comando foi executado."));
    EXPECT_FALSE(QFile::exists(marca));
    // The process number is the test's own, so if the server carried the command out, the test run
    // itself would end.
    const QString e2 = ErroDe([&] { proxy->EncerraPID(QString::number(::getpid())); });
    EXPECT_EQ(e2, QStringLiteral("EncerraPID não é permitido neste servidor: nenhum processo foi encerrado."));
    EXPECT_EQ(proxy->GetBancoDados(), QStringLiteral("ORACLE"));  // the connection goes on
}

TEST_F(Sessao, ServerServesEveryMemberOfTheMethodTable)
{
    // Goes through the method table and calls each member by name on the connection, without the
    // client proxy, so a member the server does not know shows up as an error under its own name.
    const QList<teste::MembroTabela> membros = teste::MembrosDaTabela(QStringLiteral("TAplicacaoServer"));
    for (const teste::MembroTabela& m : membros) {
        const QString& nome = m.nome;
        // One argument for each kind in the member's signature. Any kind not named here gets the
        // bytes of an empty upload packet.
        QCborArray valores;
        for (const QString& kind : m.tipos)
            valores.append(kind == u"string"    ? QCborValue(QStringLiteral("1"))
                           : kind == u"integer" ? QCborValue(1)
                           : kind == u"boolean" ? QCborValue(true)
                           : kind == u"double"  ? QCborValue(1.5)
                           : kind == u"datetime" ? net::wireDateTime(1)
                                                 : QCborValue(app.cdsPbAtualiza.Data().ToBytes()));
        const QString erro = ErroDe([&] { conn.DBXConnection()->Call(QStringLiteral("TAplicacaoServer.") + nome, valores); });
        if (nome == u"EncerraPID" || nome == u"ExecutaComandoWinAdm")
            EXPECT_TRUE(erro.contains(QStringLiteral("não é permitido"))) << nome.toStdString();
        else
            EXPECT_EQ(erro, QStringLiteral("<sem erro>")) << nome.toStdString();
    }
    // Without a count, a table that was read short or not at all would pass, since the loop would
    // simply have less to check.
    EXPECT_EQ(membros.size(), 343);
}

TEST(AplicacaoServerSettings, LoadsTheOracleUserAndTheNFeValues)
{
    testsupport::TempDir dir;
    QSettings ini(dir.file(QStringLiteral("appserver.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Aplicacao/UsuarioOracle"), QStringLiteral("ZELTPROD"));
    ini.setValue(QStringLiteral("NFe/NfeAmbiente"), 1);
    ini.setValue(QStringLiteral("NFe/WsNfeEvento"), QStringLiteral("https://nfe/evento"));
    ini.sync();
    server::AplicacaoServerSettings s;
    s.load(ini);
    // The Oracle user goes to a field of its own. The keys of the NFe group go into valores under
    // their bare names, which is why valores ends up with two entries and not three.
    EXPECT_EQ(s.usuarioOracle, QStringLiteral("ZELTPROD"));
    EXPECT_EQ(s.dtaCompilacao, QString());
    EXPECT_EQ(s.valores.value(QStringLiteral("NfeAmbiente")).toInt(), 1);
    EXPECT_EQ(s.valores.value(QStringLiteral("WsNfeEvento")).toString(), QStringLiteral("https://nfe/evento"));
    EXPECT_EQ(s.valores.size(), 2);
}
