/*
 * Gives the protocol tests a server whose answers can be worked out by hand, and starts it inside
 * the test process. TestServer registers TTesteServer next to the program's own classes and
 * listens on loopback; connect() then opens a client with the parameters params() builds from the
 * running server. The methods transform their arguments in simple ways, call back to the client,
 * raise errors or drop the connection.
 */
#include "tests/platform/net/testserver/TesteServer.h"

#include <mutex>

#include "platform/net/ProviderPacket.h"
#include "server/core/Session.h"

int TTesteServer::EcoStream(const QByteArray& s, QByteArray& copia)
{
    copia = s;
    return int(s.size());
}

bool TTesteServer::EcoStreamValue(std::optional<QByteArray>& s)
{
    const bool wasNull = !s.has_value();
    // Null becomes "!" and "valor" becomes "valor!". Whether it was null is noted first, because s
    // always has a value after this.
    s = s.value_or(QByteArray()) + "!";
    return wasNull;
}

QString TTesteServer::ResumoReader(const net::DataSetReader& r)
{
    QStringList parts{r.Columns.join(QLatin1Char(','))};
    for (const QVariantList& row : r.Rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        parts << cells.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char('|'));
}

int TTesteServer::Posicoes(int a, QString& b, int& c, const QString& d, double& e, QVariant& f)
{
    // Checked before any assignment, so a refused call leaves the var and out arguments as they
    // came.
    if (a < 0)
        throw server::EServerError(QStringLiteral("negativo"));
    b = b + d;
    c = a * 2;
    e = a / 2.0;
    // The list is built from the old f before the assignment: "z" with a = 7 gives the list "z",
    // 7.
    f = QVariantList{f, a};
    return a + 1;
}

QString TTesteServer::Pergunta(const QString& texto, const server::CallbackRef& cb, int vezes)
{
    QStringList answers;
    // Execute returns only with the client's answer, so the questions go out one at a time and an
    // error in one ends the loop.
    for (int i = 0; i < vezes; ++i)
        answers << cb.Execute(QJsonValue(QStringLiteral("%1 #%2").arg(texto).arg(i + 1))).toString();
    return answers.join(QLatin1Char(';'));
}

void TTesteServer::Falha(const QString& mensagem)
{
    throw server::EServerError(mensagem);
}

int TTesteServer::Derruba()
{
    // Dropped before returning, so the client does not receive the result.
    session().dropConnection();
    return 1;
}

QVariant TTesteServer::Pacote(int linhas)
{
    // Built once per size: the benchmark measures the transfer, not the build.
    static std::mutex mutex;
    static QHash<int, QByteArray> built;
    // Sessions may call this at the same time. The lock covers the build too, so two calls for a
    // new size do not both build it.
    std::lock_guard lock(mutex);
    auto it = built.find(linhas);
    if (it == built.end())
        it = built.insert(linhas, MakePacket(linhas));
    return it.value();
}

QByteArray MakePacket(int rows)
{
    net::PacketTable t;
    t.fields = {{QStringLiteral("COD"), QStringLiteral("integer")},
                {QStringLiteral("NOME"), QStringLiteral("string")},
                {QStringLiteral("VALOR"), QStringLiteral("float")},
                {QStringLiteral("DATA"), QStringLiteral("float")}};
    t.rows.reserve(rows);
    // Values follow from the row number: row 400 has VALOR 500 and DATA 46000 + 35 = 46035.
    for (int i = 0; i < rows; ++i)
        t.rows.append({i, QStringLiteral("Vendedor %1").arg(i), i * 1.25, 46000.0 + i % 365});
    return net::encodePacket(t);
}

TestServer::TestServer(server::ServerConfig config, bool redirect)
{
    config.address = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free one, so servers can run side by side. params() asks the
    // running server for the real port.
    config.port = 0;
    server::ServerClassRegistry classes;
    if (redirect) {
        config.requireAuthentication = false;
        server::registerRedirectClasses(classes);
    } else {
        server::registerStandardClasses(classes);
    }
    classes.add(QStringLiteral("TTesteServer"),
                     [](server::Session& s) { return std::unique_ptr<server::ServerClass>(std::make_unique<TTesteServer>(s)); });
    server = std::make_unique<server::AppServer>(config, classes);
    QString error;
    if (!server->start(&error))
        throw Exception(error);
}

TestServer::~TestServer()
{
    server->stop();
}

QStringList TestServer::params(const QString& password) const
{
    return {QStringLiteral("DriverName=DataSnap"),
            QStringLiteral("HostName=127.0.0.1"),
            QStringLiteral("Port=%1").arg(server->port()),
            QStringLiteral("CommunicationProtocol=tcp/ip"),
            QStringLiteral("Filters=") + net::filtersParam(),
            QStringLiteral("BufferKBSize=32"),
            QStringLiteral("ConnectTimeout=60000"),
            QStringLiteral("DSAuthenticationUser=") + net::transport().authenticationUser,
            QStringLiteral("DSAuthenticationPassword=") + password,
            QStringLiteral("client_computer=ESTACAO"),
            QStringLiteral("client_program=TARVEK_01.01"),
            QStringLiteral("util_redireciona=Não")};
}

std::unique_ptr<TSQLConnection> TestServer::connect() const
{
    auto c = std::make_unique<TSQLConnection>();
    c->Params = params();
    c->Open();
    return c;
}
