// The client executable as operators start it: appserver on a demo database,
// the start-up files beside the client, and the client with the demo user's
// two arguments, drawing its main window once the login has filled the
// status bar (ZELT_RETRATO) and ending by itself.
#include "tests/e2e/ProcessFixture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using e2e::ClientPath;

// The client and its skin library beside its start-up files: "tarvek.ini"
// and "Skins.so" are read from the executable's folder.
QString PlaceClient(testsupport::TempDir& dir)
{
    const auto place = [](const QString& from, const QString& to) {
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            QFile::copy(from, to);
    };
    const QString exe = dir.file(QStringLiteral("zelt-comissoes"));
    place(ClientPath(), exe);
    place(QFileInfo(ClientPath()).dir().filePath(QStringLiteral("Skins.so")), dir.file(QStringLiteral("Skins.so")));
    return exe;
}

// Runs the client offscreen with the arguments until it ends by itself (bounded).
struct ClientRun {
    int exitCode = -1;
    bool finished = false;
    QString output;
};

ClientRun RunClient(const QString& exe, const QStringList& args, const QString& picture)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELT_RETRATO"), picture);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    ClientRun r;
    r.finished = p.waitForFinished(180000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

QStringList Lines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

TEST(ClientProcess, LogsInWithTheTwoArgumentsAndFillsTheStatusBar)
{
    ASSERT_FALSE(e2e::AppServerPath().isEmpty()) << "ZELT_APPSERVER not set";
    ASSERT_FALSE(ClientPath().isEmpty()) << "ZELT_CLIENTE not set";
    testsupport::TempDir dir;
    QProcess server;
    QString serverOutput;
    const quint16 port = e2e::StartDemoAppServer(server, dir.file(QStringLiteral("demo.db")), serverOutput);
    ASSERT_NE(port, 0) << serverOutput.toStdString();

    QProcess files;
    files.start(QStringLiteral("bash"), {testsupport::SourceDir() + QStringLiteral("/scripts/startup-files"), dir.path(),
                                         dir.file(QStringLiteral("conexao")), QStringLiteral("127.0.0.1"),
                                         QString::number(port)});
    ASSERT_TRUE(files.waitForFinished(30000));
    ASSERT_EQ(files.exitCode(), 0) << files.readAllStandardError().toStdString();

    const QString picture = dir.file(QStringLiteral("janela.png"));
    const ClientRun run = RunClient(PlaceClient(dir), {QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")}, picture);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("diálogo no caminho"))) << run.output.toStdString();

    const QStringList panels = Lines(picture + QStringLiteral(".txt"));
    ASSERT_GE(panels.size(), 5) << run.output.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(panels[0]).hasMatch()) << panels[0].toStdString();
    EXPECT_EQ(panels[1], QStringLiteral("Usuário: ADMIN"));
    EXPECT_TRUE(panels[4].startsWith(QStringLiteral("Empresa/Revenda [1.1] - "))) << panels[4].toStdString();
    EXPECT_GT(panels[4].size(), QStringLiteral("Empresa/Revenda [1.1] - ").size());
    const QImage image(picture);
    EXPECT_FALSE(image.isNull());

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(10000));
}

TEST(ClientProcess, ADialogInTheWayIsSavedAndReportedAndTheClientEnds)
{
    ASSERT_FALSE(ClientPath().isEmpty()) << "ZELT_CLIENTE not set";
    testsupport::TempDir dir;
    // No start-up files: the server-location dialog comes up, is cancelled,
    // and the missing file is reported.
    const QString picture = dir.file(QStringLiteral("janela.png"));
    const ClientRun run = RunClient(PlaceClient(dir), {QStringLiteral("ADMIN"), QStringLiteral("ADMIN123")}, picture);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.output.contains(QStringLiteral("[Erro 2001]"))) << run.output.toStdString();
    EXPECT_TRUE(QFile::exists(picture + QStringLiteral("-dialogo-1.png"))) << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(picture));
}

}  // namespace
