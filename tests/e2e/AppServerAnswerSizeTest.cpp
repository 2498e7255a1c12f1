// Large answers from an appserver process to a logged-in client on loopback,
// with the transport filters every client sends through: an answer the
// memory for messages can hold is answered whichever call builds it (a
// dataset's rows through a provider, a text), and one it can never hold is
// refused as such, at once, naming the largest answer it holds, in the same
// words and figure whichever call builds it; the session goes on.
#include "tests/e2e/ProcessFixture.h"
#include "tests/support/StandInConnection.h"
#include "tests/support/TestSupport.h"
#include "platform/data/DataPacket.h"
#include "platform/net/RemoteProvider.h"
#include "platform/net/SQLConnection.h"
#include "proxy/TdmConexaoServerClient.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using e2e::AppServerPath;
using e2e::StartAppServer;

// An appserver on a new database with this configuration file's text.
struct Served {
    testsupport::TempDir dir;
    QProcess process;
    QString output;
    quint16 port = 0;

    explicit Served(const QByteArray& ini)
    {
        const QString config = dir.file(QStringLiteral("zelt.ini"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(ini);
        f.close();
        port = StartAppServer(process,
                              {QStringLiteral("--config"), config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                               dir.file(QStringLiteral("zelt.db")), QStringLiteral("--create-database")},
                              output);
    }
    ~Served()
    {
        process.terminate();
        process.waitForFinished(10000);
    }
};

// A logged-in client's two ways to a query's rows: a dataset's packet
// through the connection module's provider, and the first value as text.
struct Client {
    TSQLConnection connection;
    std::unique_ptr<TdmConexaoServerClient> conexao;
    std::unique_ptr<TRemoteProvider> consulta;

    explicit Client(quint16 port)
    {
        connection.Params = testsupport::StandInParams(port);
        connection.Open();
        conexao = std::make_unique<TdmConexaoServerClient>(connection.DBXConnection());
        consulta = std::make_unique<TRemoteProvider>(TDSProviderConnection{connection.DBXConnection(), QStringLiteral("TdmConexaoServer")},
                                                     QStringLiteral("dspConsulta"));
    }
    // The refusal's text, or empty when the call was answered.
    QString refusalOfPacket(const QString& sql, TDataPacket* rows = nullptr)
    {
        try {
            TDataPacket p = consulta->Open(sql, TParams());
            if (rows)
                *rows = std::move(p);
            return {};
        } catch (const Exception& e) {
            return e.Message;
        }
    }
    QString refusalOfText(const QString& sql, QString* text = nullptr)
    {
        try {
            const QString t = conexao->ExecutaSQLString(sql);
            if (text)
                *text = t;
            return {};
        } catch (const Exception& e) {
            return e.Message;
        }
    }
};

// Text of `megabytes` MB (hex of random bytes) as a query's column `name`.
QString TextColumn(int megabytes, const char* name)
{
    return QStringLiteral("hex(randomblob(%1)) %2").arg(megabytes << 19).arg(QLatin1String(name));
}

}  // namespace

// With the default memory for messages (1,024 MB), a dataset of 60 MB and
// one of 100 MB (two columns of 50 MB: a value is at most 64 MB) come whole,
// one after the other on one session.
TEST(AppServerProcess, DatasetsOf60And100MBAreAnsweredWithTheDefaultBudget)
{
    ASSERT_FALSE(AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    Served server("[Server]\n");
    ASSERT_NE(server.port, 0) << server.output.toStdString();
    Client client(server.port);
    const struct {
        QString sql;
        qsizetype bytes;
    } casos[] = {
        {QStringLiteral("select %1 from dual").arg(TextColumn(60, "T")), qsizetype(60) << 20},
        {QStringLiteral("select %1, %2 from dual").arg(TextColumn(50, "A"), TextColumn(50, "B")), qsizetype(100) << 20},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.bytes >> 20);
        TDataPacket rows;
        ASSERT_EQ(client.refusalOfPacket(caso.sql, &rows).toStdString(), "");
        ASSERT_EQ(rows.RowCount(), 1);
        qsizetype bytes = 0;
        for (int f = 0; f < rows.Fields.Count(); ++f)
            bytes += rows.Value(0, f).toString().size();
        EXPECT_EQ(bytes, caso.bytes);
    }
    EXPECT_EQ(client.conexao->ExecutaSQLInteger(QStringLiteral("select 6 * 7 from dual")), 42);
}

// With 64 MB for messages, an answer counts five times its encoding for a
// client with two filters (its values, encoding and what building it used,
// and each filter's copy): 10 MB fit; 14 MB of zeros would take just over 70 MB once
// encoded, more than the whole memory, and are refused at once as never to
// be accepted, naming 12 MB (64 / 5), the same through a dataset as through
// a text. While its rows are read a call counts them (three times their
// bytes) and the values the database holds for them: 30 MB of text made from
// 15 MB of random bytes passes the whole memory there, before it is
// encoded, and is refused in the same words, with the same figure whichever
// call asks. The session answers the next call.
TEST(AppServerProcess, AnAnswerThatCanNeverFitIsRefusedAsSuchWhicheverCallBuildsIt)
{
    ASSERT_FALSE(AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    Served server("[Server]\nMessageBudgetMB=64\n");
    ASSERT_NE(server.port, 0) << server.output.toStdString();
    Client client(server.port);
    const QString never = QStringLiteral("da memória para mensagens do servidor de aplicação, que tem 64 MB, onde cabem respostas de até "
                                         "12 MB; ela nunca será aceita. Peça menos dados de uma vez.");

    const QString dez = QStringLiteral("select %1 from dual").arg(TextColumn(10, "T"));
    QString text;
    EXPECT_EQ(client.refusalOfText(dez, &text).toStdString(), "");
    EXPECT_EQ(text.size(), 10 << 20);
    EXPECT_EQ(client.refusalOfPacket(dez).toStdString(), "");

    const QString zeros = QStringLiteral("select zeroblob(%1) Z from dual").arg(14 << 20);
    const QString porTexto = client.refusalOfText(zeros);
    EXPECT_EQ(porTexto.toStdString(), (QStringLiteral("A resposta desta chamada ocuparia 71 MB ") + never).toStdString());
    EXPECT_EQ(client.refusalOfPacket(zeros).toStdString(), porTexto.toStdString());

    const QString trinta = QStringLiteral("select %1 from dual").arg(TextColumn(30, "T"));
    const QString lendo = client.refusalOfText(trinta);
    EXPECT_TRUE(lendo.startsWith(QStringLiteral("A resposta desta chamada ocuparia "))) << lendo.toStdString();
    EXPECT_TRUE(lendo.endsWith(never)) << lendo.toStdString();
    EXPECT_EQ(client.refusalOfPacket(trinta).toStdString(), lendo.toStdString());

    EXPECT_EQ(client.conexao->ExecutaSQLInteger(QStringLiteral("select 6 * 7 from dual")), 42);
}

// With 64 MB for messages the largest answer named is 12 MB: an answer of
// 12 MB is answered whether the database reads it or builds it with its
// functions (a text made from random bytes holds the bytes, the text and a
// copy of it while its row is read), through a dataset as through a text.
TEST(AppServerProcess, AnAnswerOfTheLargestSizeNamedIsAnsweredWhicheverSqlBuildsIt)
{
    ASSERT_FALSE(AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    Served server("[Server]\nMessageBudgetMB=64\n");
    ASSERT_NE(server.port, 0) << server.output.toStdString();
    Client client(server.port);
    constexpr qsizetype kBytes = qsizetype(12) << 20;
    const QString casos[] = {
        QStringLiteral("select %1 from dual").arg(TextColumn(12, "T")),
        QStringLiteral("select substr(hex(randomblob(%1)), 1, %2) T from dual").arg(7 << 20).arg(kBytes),
        QStringLiteral("select zeroblob(%1) Z from dual").arg(kBytes),
        QStringLiteral("select upper(hex(randomblob(%1))) T from dual").arg(6 << 20),
    };
    for (const QString& sql : casos) {
        SCOPED_TRACE(sql.toStdString());
        QString text;
        ASSERT_EQ(client.refusalOfText(sql, &text).toStdString(), "");
        TDataPacket rows;
        ASSERT_EQ(client.refusalOfPacket(sql, &rows).toStdString(), "");
        ASSERT_EQ(rows.RowCount(), 1);
        const QVariant v = rows.Value(0, 0);
        EXPECT_EQ(v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().size(), kBytes);
    }
    EXPECT_EQ(client.conexao->ExecutaSQLInteger(QStringLiteral("select 6 * 7 from dual")), 42);
}
