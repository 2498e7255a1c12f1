// A client and a server talking through the real protocol on loopback: every
// value kind, var and out positions, callbacks, errors and faults.
#include <QCborArray>
#include <QCborMap>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

#include "tests/platform/net/testserver/TesteServer.h"
#include "platform/net/FrameChannel.h"
#include "platform/net/ProviderPacket.h"
#include "platform/net/WireMessage.h"
#include "proxy/TdmConexaoServerClient.h"
#include "testproxy/TTesteServerClient.h"

namespace {

// Each test gets its own server, open connection and proxy. The order of the fields matters: the
// connection needs a running server and the proxy needs the connection, and destruction in reverse
// order closes the client side before the server stops.
class Protocol : public ::testing::Test {
protected:
    TestServer server;
    std::unique_ptr<TSQLConnection> conn = server.connect();
    TTesteServerClient proxy{conn->DBXConnection()};
};

// Runs f and gives the message of the Exception it raised. The marker text for a normal return
// makes a missing error fail the comparison with a readable value. Exceptions of other types pass
// through and fail the test.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message;
    }
    return QStringLiteral("<no error>");
}

}  // namespace

TEST_F(Protocol, ScalarKindsRoundTrip)
{
    // A null QString equals an empty one under EXPECT_EQ, so the first value checks only that
    // nothing comes back as text. The second mixes accents, CJK and both kinds of quotes.
    for (const QString& s : {QString(), QStringLiteral("ação ç Ü 日本 \"'"), QString(5000, QLatin1Char('z'))})
        EXPECT_EQ(proxy.EcoString(s), s);
    // The server adds the text's length to the number: 3 + 10 = 13.
    EXPECT_EQ(proxy.EcoAnsi(QStringLiteral("abc"), 10), 13);
    for (int i : {0, -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        EXPECT_EQ(proxy.EcoInteger(i), i);
    EXPECT_TRUE(proxy.EcoBoolean(true));
    EXPECT_FALSE(proxy.EcoBoolean(false));
    // Compared exactly, with no tolerance: -0.1 has no exact binary form, so a transfer through
    // rounded text would show here.
    for (double d : {0.0, -0.1, 1e300, -1e-300, 123456789.125})
        EXPECT_EQ(proxy.EcoDouble(d), d);
    // NaN is not equal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(proxy.EcoDouble(std::nan(""))));
    const TDateTime t = EncodeDateTime(2026, 12, 31, 23, 59, 0, 0);
    EXPECT_EQ(proxy.EcoDateTime(t), t);
    EXPECT_EQ(proxy.EcoDateTime(0), 0);
}

TEST_F(Protocol, VariantJsonStreamAndReaderKindsRoundTrip)
{
    const QByteArray packet = MakePacket(50);
    // The list holds an integer, a text and an invalid variant, so nesting and an empty element
    // are checked together. The packet travels as a plain byte array.
    const QVariant variants[] = {QVariant(), QVariant(42), QVariant(QStringLiteral("texto")), QVariant(2.5),
                                 QVariant(true), QVariant(packet), QVariant(QVariantList{1, QStringLiteral("a"), QVariant()})};
    for (const QVariant& v : variants) {
        const QVariant back = proxy.EcoVariant(v);
        EXPECT_EQ(back, v) << v.typeName();
    }
    // Only the date part is compared, since a date is read back here through toDateTime().
    EXPECT_EQ(proxy.EcoVariant(QVariant(QDate(2026, 3, 28))).toDateTime().date(), QDate(2026, 3, 28));

    EXPECT_TRUE(proxy.EcoJson(QJsonValue(QJsonValue::Null)).isNull());
    const QJsonObject obj{{QStringLiteral("Name"), QStringLiteral("SQLConnection")}, {QStringLiteral("Ativo"), true}};
    EXPECT_EQ(proxy.EcoJson(obj).toObject(), obj);

    // Starts with other content, so the comparison below proves that the out argument was replaced
    // and not appended to.
    QByteArray copia = "antes";
    const QByteArray big(300000, '\x07');
    EXPECT_EQ(proxy.EcoStream(big, copia), 300000);
    EXPECT_EQ(copia, big);

    QByteArray sv = "valor";
    // The result tells whether the server received null. Here it received "valor", so it answers
    // false and sends the text back with "!" added.
    EXPECT_FALSE(proxy.EcoStreamValue(&sv));
    EXPECT_EQ(sv, "valor!");  // copied back into the given stream value
    EXPECT_TRUE(proxy.EcoStreamValue(nullptr));  // none given: sent as null

    const net::DataSetReader reader{{QStringLiteral("A"), QStringLiteral("B")}, {{1, QStringLiteral("x")}, {2, QVariant()}}};
    // Columns come first, then one part per row. The invalid variant in the second row turns into
    // empty text, which leaves "2," with its comma.
    EXPECT_EQ(proxy.ResumoReader(&reader), QStringLiteral("A,B|1,x|2,"));
    // A null reader gives the same text as a reader with no columns and no rows.
    EXPECT_EQ(proxy.ResumoReader(nullptr), QString());
}

TEST_F(Protocol, VarAndOutArgumentsComeBackFromTheirPositions)
{
    QString b = QStringLiteral("x");
    // The starting values of c and e differ from what the server assigns, so an out argument that
    // was not written back would be noticed.
    int c = -99;
    double e = -1;
    QVariant f = QStringLiteral("z");
    // With a = 7 the server gives b = "x" + "y", c = 7 * 2 = 14, e = 7 / 2.0 = 3.5, f = the old f
    // and 7 in a list, and returns 7 + 1 = 8. Inputs sit between the var and out arguments, so a
    // shifted position would give wrong values.
    EXPECT_EQ(proxy.Posicoes(7, b, c, QStringLiteral("y"), e, f), 8);
    EXPECT_EQ(b, QStringLiteral("xy"));
    EXPECT_EQ(c, 14);
    EXPECT_EQ(e, 3.5);
    EXPECT_EQ(f, QVariant(QVariantList{QStringLiteral("z"), 7}));

    // A call that fails writes nothing back.
    b = QStringLiteral("x");
    c = -99;
    e = -1;
    f = 5;
    // The server method raises before it assigns anything, so what is checked is that the client
    // does not put zeros or empty values into the caller's variables.
    EXPECT_EQ(ErrorOf([&] { proxy.Posicoes(-1, b, c, QStringLiteral("y"), e, f); }), QStringLiteral("negativo"));
    EXPECT_EQ(b, QStringLiteral("x"));
    EXPECT_EQ(c, -99);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(f, QVariant(5));
}

TEST_F(Protocol, EachMemberPreparesItsCommandOnce)
{
    TDBXConnection* dbx = conn->DBXConnection();
    // Counted from here, because the test depends only on the growth: four calls to two members
    // add 2, and the same member called through a second proxy adds 1 more.
    const int before = dbx->PreparedCount();
    proxy.EcoInteger(1);
    proxy.EcoInteger(2);
    proxy.Vazio();
    proxy.Vazio();
    EXPECT_EQ(dbx->PreparedCount(), before + 2);
    TTesteServerClient second(dbx, false);  // a proxy of its own prepares its own
    second.Vazio();
    EXPECT_EQ(dbx->PreparedCount(), before + 3);
    // A null connection is refused when the proxy is built, not at its first call.
    EXPECT_THROW(TTesteServerClient(nullptr), Exception);
}

namespace {

// A client callback that records what the server asked and on which thread. Without a Reply it
// answers SIM1, SIM2 and so on. With one, Reply decides the answer or raises the error.
class Recorder : public TDBXCallback {
public:
    QStringList Seen;
    Qt::HANDLE Thread = nullptr;
    std::function<QJsonValue(const QString&)> Reply;
    QJsonValue Execute(const QJsonValue& arg) override
    {
        // Recorded before the answer is made, so the size used below already counts this question
        // and the numbering starts at 1. A question whose Reply throws is recorded too.
        Seen << arg.toString();
        Thread = QThread::currentThreadId();
        return Reply ? Reply(arg.toString()) : QJsonValue(QStringLiteral("SIM%1").arg(Seen.size()));
    }
};

}  // namespace

TEST_F(Protocol, CallbacksRunOnTheCallingThreadWhileTheCallWaits)
{
    Recorder cb;
    // One call with three round trips inside it: the server sends a numbered question, waits for
    // the answer, then sends the next, and returns the answers joined with ";".
    EXPECT_EQ(proxy.Pergunta(QStringLiteral("Confirma?"), &cb, 3), QStringLiteral("SIM1;SIM2;SIM3"));
    EXPECT_EQ(cb.Seen, (QStringList{QStringLiteral("Confirma? #1"), QStringLiteral("Confirma? #2"), QStringLiteral("Confirma? #3")}));
    // Execute ran on the thread that made the call, so a callback can use that thread's objects
    // without locking.
    EXPECT_EQ(cb.Thread, QThread::currentThreadId());

    // The callback's error reaches the server, and its text comes back as the call's.
    cb.Reply = [](const QString&) -> QJsonValue { throw Exception(QStringLiteral("usuário cancelou")); };
    EXPECT_EQ(ErrorOf([&] { proxy.Pergunta(QStringLiteral("x"), &cb, 1); }), QStringLiteral("usuário cancelou"));

    // A callback may not start another call on the same connection.
    cb.Reply = [this](const QString&) { return QJsonValue(proxy.EcoString(QStringLiteral("dentro"))); };
    // The inner EcoString is refused while Pergunta is still waiting. That error leaves the
    // callback like any other, so it ends up as the error of the outer call.
    EXPECT_TRUE(ErrorOf([&] { proxy.Pergunta(QStringLiteral("x"), &cb, 1); }).contains(QStringLiteral("durante outra chamada")));

    // No callback given: the server's method gets a nil one.
    EXPECT_EQ(ErrorOf([&] { proxy.Pergunta(QStringLiteral("x"), nullptr, 1); }), QStringLiteral("Callback não informado pelo cliente."));
    EXPECT_EQ(proxy.EcoInteger(5), 5);  // and the connection goes on
}

TEST_F(Protocol, ServerErrorsAndUnknownMembersAreClearAndTheSessionGoesOn)
{
    // The text raised on the server arrives as it was, with no class or method name added.
    EXPECT_EQ(ErrorOf([&] { proxy.Falha(QStringLiteral("Falha ao gravar")); }), QStringLiteral("Falha ao gravar"));
    // A second proxy class over the same connection, for a member this server does not offer. The
    // call is answered with an error and does not close the session.
    TdmConexaoServerClient conexao(conn->DBXConnection());
    EXPECT_EQ(ErrorOf([&] { conexao.RetornaIDBD(); }),
              QStringLiteral("TdmConexaoServer.RetornaIDBD: not available on this server"));
    TDBXConnection* dbx = conn->DBXConnection();
    // An unknown class, an unknown method of a known class and a name without a dot get the same
    // wording, with the name as the client sent it.
    EXPECT_EQ(ErrorOf([&] { dbx->Call(QStringLiteral("TNenhuma.Metodo"), {}); }),
              QStringLiteral("TNenhuma.Metodo: not available on this server"));
    EXPECT_EQ(ErrorOf([&] { dbx->Call(QStringLiteral("TTesteServer.NaoExiste"), {}); }),
              QStringLiteral("TTesteServer.NaoExiste: not available on this server"));
    EXPECT_EQ(ErrorOf([&] { dbx->Call(QStringLiteral("SemPonto"), {}); }), QStringLiteral("SemPonto: not available on this server"));
    EXPECT_EQ(proxy.EcoInteger(3), 3);
}

TEST_F(Protocol, WrongKindsAndArgumentCountsAreRefusedByPosition)
{
    // Calls go straight through Call with arguments built by hand, since the typed proxy would not
    // compile with a wrong kind or count.
    TDBXConnection* dbx = conn->DBXConnection();
    // The first case gives the whole message, with method, position and parameter name; the others
    // give just the part that matters. 1 << 40 does not fit a 32-bit int and is refused, not cut
    // down. A plain double is not taken as a datetime. Var and out positions count as arguments,
    // which is why Posicoes expects 6.
    struct Case {
        const char* method;
        QCborArray args;
        const char* expected;
    } cases[] = {
        {"TTesteServer.EcoInteger", {QStringLiteral("7")}, "TTesteServer.EcoInteger, posição 0 (i): esperado integer"},
        {"TTesteServer.EcoInteger", {qint64(1) << 40}, "esperado integer"},
        {"TTesteServer.EcoBoolean", {1}, "esperado boolean"},
        {"TTesteServer.EcoDateTime", {45000.5}, "esperado datetime"},
        {"TTesteServer.EcoStream", {QStringLiteral("x"), QCborValue()}, "esperado stream"},
        {"TTesteServer.EcoJson", {QStringLiteral("{}")}, "esperado json"},
        {"TTesteServer.ResumoReader", {QCborArray{1}}, "esperado reader"},
        {"TTesteServer.Pergunta", {QStringLiteral("x"), 5, 1}, "esperado callback"},
        {"TTesteServer.Posicoes", {1}, "esperados 6 argumentos, recebidos 1"},
        {"TTesteServer.EcoString", {}, "esperados 1 argumentos, recebidos 0"},
        {"TTesteServer.EcoString", {QStringLiteral("a"), QStringLiteral("b")}, "esperados 1 argumentos, recebidos 2"},
    };
    for (const Case& c : cases) {
        // The same connection serves all the cases, so a refusal that closed it would make the
        // next case fail with another text.
        const QString error = ErrorOf([&] { dbx->Call(QString::fromLatin1(c.method), c.args); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.method << ": " << error.toStdString();
    }
    // After all the refusals the session still answers a correct call.
    EXPECT_EQ(proxy.EcoInteger(4), 4);
}

TEST(ProtocolConnect, AuthenticationIsCheckedWhenTheServerAsksForIt)
{
    TestServer server;
    TSQLConnection wrong;
    // Everything but the password is right, so the refusal can come only from the authentication.
    wrong.Params = server.params(QStringLiteral("senha errada"));
    EXPECT_EQ(ErrorOf([&] { wrong.Open(); }), QStringLiteral("Usuário ou senha de autenticação do servidor de aplicação inválidos."));
    EXPECT_FALSE(wrong.Connected());

    TSQLConnection none;
    // The prefix matches both the user and the password line, so this connection sends no
    // credentials at all, unlike the wrong password above.
    for (const QString& p : server.params())
        if (!p.startsWith(QLatin1String("DSAuthentication")))
            none.Params << p;
    EXPECT_THROW(none.Open(), EServerMethodError);

    // The redirect service takes connections without authentication.
    TestServer redirect(server::ServerConfig{}, true);
    TSQLConnection anon;
    for (const QString& p : redirect.params())
        if (!p.startsWith(QLatin1String("DSAuthentication")))
            anon.Params << p;
    anon.Open();
    EXPECT_TRUE(anon.Connected());
}

TEST(ProtocolConnect, AWrongCipherKeyIsReportedAndTheServerGoesOn)
{
    TestServer server;
    // A copy of the settings in use with just the key changed, so the two sides agree on the
    // filter but not on its key.
    net::TransportSettings other = net::transport();
    other.filterKey = QStringLiteral("outra-chave-123");
    TSQLConnection c;
    c.Params = server.params();
    // Replaces the whole Filters entry and leaves the other parameters, credentials included, as
    // the server expects them.
    c.Params.replaceInStrings(QRegularExpression(QStringLiteral("^Filters=.*$")), QStringLiteral("Filters=") + net::filtersParam(other));
    const QString error = ErrorOf([&] { c.Open(); });
    EXPECT_TRUE(error.contains(QStringLiteral("chave do filtro PC1"))) << error.toStdString();
    EXPECT_FALSE(c.Connected());
    // The message may name the filter but must show neither the key the client used nor the
    // server's.
    EXPECT_FALSE(error.contains(other.filterKey));
    EXPECT_FALSE(error.contains(net::transport().filterKey));

    auto good = server.connect();
    TTesteServerClient proxy(good->DBXConnection());
    EXPECT_EQ(proxy.EcoInteger(9), 9);
}

namespace {

// A raw socket that speaks frames by hand, for malformed input.
struct RawClient {
    QTcpSocket socket;
    explicit RawClient(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(10000));
    }
    void Send(const QByteArray& bytes)
    {
        socket.write(bytes);
        // write() only queues the bytes. No event loop runs here, so the waits are what push them
        // out. A failed or timed out wait ends the loop.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
        }
    }
    // The next frame's message (frames without filters).
    QCborMap ReadMessage()
    {
        QByteArray payload;
        quint8 flags = 0;
        // Tries the bytes already held before waiting on the socket, because one read may bring
        // more than one frame. A timeout or a closed connection gives an empty map, whose missing
        // type then fails the caller's check.
        while (!reader.next(payload, flags)) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
                return {};
            reader.append(socket.readAll());
        }
        return QCborValue::fromCbor(payload).toMap();
    }
    // Kept between calls of ReadMessage, so bytes of a following frame that came along with this
    // one are not lost.
    net::FrameReader reader{1 << 20};
    // The server's error text, read until the server closes the connection.
    QString ErrorAndClose()
    {
        QByteArray all;
        // Bytes can remain in the socket after the server has closed it, so the loop also goes on
        // while there is something to read.
        while (socket.state() == QAbstractSocket::ConnectedState || socket.bytesAvailable() > 0) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
                break;
            all += socket.readAll();
        }
        // Parses what was collected with a reader of its own, independent of what ReadMessage may
        // hold. Only the first frame is looked at.
        net::FrameReader reader(1 << 20);
        reader.append(all);
        QByteArray payload;
        quint8 flags = 0;
        if (!reader.next(payload, flags))
            return QStringLiteral("<no frame>");
        EXPECT_EQ(flags, 0);  // errors about the transport go out unfiltered
        return QCborValue::fromCbor(payload).toMap().value(net::msg::kError).toString();
    }
};

// Builds a complete connect frame encoded with the given key. The key is apart from the
// parameters, so a caller can send correct parameters under a key the server does not use.
QByteArray Connect(const QStringList& params, const QString& key)
{
    QCborMap p;
    // Splits at the first "=" only, so a value that contains "=" itself stays whole.
    for (const QString& line : params)
        p.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    QCborMap m;
    m.insert(net::msg::kType, net::msg::kConnect);
    m.insert(net::msg::kParams, p);
    net::FilterChain chain;
    chain.addPc1(key.toUtf8());
    quint8 flags = 0;
    // encode() fills flags, so it must run before makeFrame puts them in the frame; they tell the
    // receiver which filters were applied.
    const QByteArray payload = chain.encode(m.toCborValue().toCbor(), flags);
    return net::makeFrame(payload, flags);
}

}  // namespace

TEST(ProtocolFaults, MalformedInputIsAnsweredAndClosedWhileOtherSessionsGoOn)
{
    TestServer server;
    // A healthy session kept open through all the cases, and called after each one to show that
    // the fault stayed in its own session.
    auto other = server.connect();
    TTesteServerClient otherProxy(other->DBXConnection());

    // The oversized case sends five bytes and no payload, so it must be refused by the length it
    // announces, without waiting for the rest. "Not a connect" is valid CBOR of the wrong type for
    // a first message.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"oversized", net::makeFrame("x", 0).left(5).replace(0, 4, QByteArray("\x7f\xff\xff\xff", 4)), "tamanho máximo"},
        {"not cbor", net::makeFrame("isto não é CBOR", 0), "não é uma mensagem CBOR"},
        {"unknown flags", net::makeFrame("x", 0x40), "indicadores desconhecidos"},
        {"not a connect", net::makeFrame(QCborMap{{net::msg::kType, net::msg::kCall}}.toCborValue().toCbor(), 0),
         "deve ser a de conexão"},
        {"wrong key", Connect(server.params(), QStringLiteral("chave errada")), "chave do filtro PC1"},
    };
    for (const Case& c : cases) {
        // A new socket for each case, since the server closes the connection after answering the
        // fault.
        RawClient raw(server.server->port());
        raw.Send(c.bytes);
        const QString error = raw.ErrorAndClose();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(otherProxy.EcoInteger(1), 1) << c.name;
    }

    // A frame cut short by a client that then goes away ends that session only.
    {
        RawClient raw(server.server->port());
        // Sends 100 bytes of a frame that carries 500, so the server is still waiting for the rest
        // when the socket goes away.
        raw.Send(net::makeFrame(QByteArray(500, 'x'), 0).left(100));
        raw.socket.abort();
    }
    // Waits until only the healthy session is left, so the call below is made after the broken one
    // has ended.
    server.server->waitForSessionCount(1);
    EXPECT_EQ(otherProxy.EcoString(QStringLiteral("vivo")), QStringLiteral("vivo"));
}

TEST(ProtocolFaults, AClientThatVanishesDuringACallbackEndsOnlyItsSession)
{
    TestServer server;
    auto other = server.connect();
    TTesteServerClient otherProxy(other->DBXConnection());

    RawClient raw(server.server->port());
    QCborMap params;
    // Without the Filters line the session runs unfiltered, which lets RawClient read the answers
    // as plain CBOR.
    for (const QString& line : server.params())
        if (!line.startsWith(QLatin1String("Filters=")))
            params.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    raw.Send(net::makeFrame(QCborMap{{net::msg::kType, net::msg::kConnect}, {net::msg::kParams, params}}.toCborValue().toCbor(), 0));
    ASSERT_EQ(raw.ReadMessage().value(net::msg::kType).toString(), net::msg::kConnected);
    // The same message a proxy's Pergunta would lead to, written by hand: the text, a callback
    // reference and a count of 1.
    const QCborMap call{{net::msg::kType, net::msg::kCall},
                        {net::msg::kId, 1},
                        {net::msg::kMethod, QStringLiteral("TTesteServer.Pergunta")},
                        {net::msg::kArgs, QCborArray{QStringLiteral("Confirma?"), net::wireCallback(1), 1}}};
    raw.Send(net::makeFrame(call.toCborValue().toCbor(), 0));
    // Receiving the callback message proves that the server is inside Pergunta and waiting for an
    // answer. Only then does the abort hit the moment under test.
    ASSERT_EQ(raw.ReadMessage().value(net::msg::kType).toString(), net::msg::kCallback);
    raw.socket.abort();  // gone while the server waits for the callback's answer

    server.server->waitForSessionCount(1);
    EXPECT_EQ(otherProxy.EcoInteger(6), 6);
}

TEST(ProtocolFaults, AServerThatVanishesMidCallGivesAnErrorNotAHang)
{
    TestServer server;
    auto conn = server.connect();
    TTesteServerClient proxy(conn->DBXConnection());
    // The kind the connection raised and its text: the callers decide by the
    // kind whether the server may have done the call.
    const auto falhaDe = [](const std::function<void()>& f) -> std::pair<std::optional<data::ServerCallFailure>, QString> {
        try {
            f();
        } catch (const ECommunicationError& e) {
            return {e.Kind(), e.Message};
        } catch (const Exception& e) {
            return {std::nullopt, e.Message};
        }
        return {std::nullopt, QStringLiteral("<no error>")};
    };
    // The server drops the connection from inside the method, so the request was received but its
    // answer is lost. The caller cannot assume that the call was not done.
    const auto [perdida, error] = falhaDe([&] { proxy.Derruba(); });
    EXPECT_EQ(perdida, data::ServerCallFailure::LostAwaitingAnswer);
    // The user's words: what happened and what to do, never the method's name.
    EXPECT_EQ(error, QStringLiteral("A conexão com o servidor de aplicação foi perdida enquanto a resposta era aguardada. "
                                    "Feche o programa e abra-o novamente para continuar."));
    EXPECT_FALSE(conn->Connected());
    // Here nothing was sent, so the caller can be sure the server did not do the call. That is why
    // the two kinds are kept apart.
    const auto [naoAberta, fechada] = falhaDe([&] { proxy.Vazio(); });  // closed: refused at once
    EXPECT_EQ(naoAberta, data::ServerCallFailure::NotOpen);
    EXPECT_EQ(fechada, QStringLiteral("A conexão com o servidor de aplicação não está aberta. "
                                      "Feche o programa e abra-o novamente para continuar."));

    // Reopening gives a new session.
    conn->Open();
    // The proxy built before the loss works on the reopened connection; it does not have to be
    // created again.
    EXPECT_EQ(proxy.EcoInteger(2), 2);

    // The whole server stopping while a client is connected.
    server.server->stop();
    EXPECT_THROW(proxy.EcoInteger(3), ECommunicationError);
}

// No server on the address: the user reads where the program tried and why
// in Portuguese, not the socket's own text.
TEST(ProtocolFaults, NoServerOnThePortIsSaidInPortuguese)
{
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const quint16 porta = livre.serverPort();
    livre.close();  // the port the system just gave, now with nothing on it
    // Not the target of the connection: it only supplies a complete set of parameters, whose port
    // is then changed.
    TestServer server;
    QStringList params = server.params();
    params.replaceInStrings(QRegularExpression(QStringLiteral("^Port=\\d+$")), QStringLiteral("Port=%1").arg(porta));
    TSQLConnection conn;
    conn.Params = params;
    EXPECT_EQ(ErrorOf([&] { conn.Open(); }),
              QStringLiteral("Não foi possível conectar ao servidor de aplicação 127.0.0.1:%1 "
                             "(nenhum servidor de aplicação atende neste endereço e porta).")
                  .arg(porta));
    EXPECT_FALSE(conn.Connected());
}

TEST(ProtocolLoad, ManyClientsAtOnceLoseNoAnswer)
{
    TestServer server;
    constexpr int kClients = 8;
    constexpr int kCalls = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        // Each thread has its own connection and proxy. t is captured by value because the loop
        // goes on changing it, while the rest is shared by reference.
        threads.emplace_back([&, t] {
            try {
                auto conn = server.connect();
                TTesteServerClient proxy(conn->DBXConnection());
                // The values differ between all clients and calls: client 3, call 7 sends 300007.
                // An answer given to the wrong client or call would therefore be counted.
                for (int i = 0; i < kCalls; ++i)
                    if (proxy.EcoInteger(t * 100000 + i) != t * 100000 + i)
                        ++wrong;
            } catch (const Exception&) {
                // An exception leaving the thread would end the whole program. The large step sets
                // a failed client apart from wrong answers, which reach 8 * 200 = 1600 at most.
                wrong += 1000000;
            }
        });
    }
    // The threads use the server and the counter by reference, so they must end before the count
    // is read and before these locals go away.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
}
