#include "platform/data/Exceptions.h"
#include "platform/os/Clock.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/os/Registry.h"
#include "platform/os/SystemInfo.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using os::ProcessResult;

TEST(Process, ReportsExitCodeStartFailureAndStillRunning)
{
    const ProcessResult ok = os::RunAndWait(QStringLiteral("/bin/true"), {}, 10000);
    EXPECT_TRUE(ok.finished());
    EXPECT_EQ(ok.exitCode, 0);

    const ProcessResult failed = os::RunAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 10000);
    EXPECT_TRUE(failed.finished());
    EXPECT_EQ(failed.exitCode, 3);

    const ProcessResult missing = os::RunAndWait(QStringLiteral("/no/such/program"), {}, 10000);
    EXPECT_EQ(missing.status, ProcessResult::Status::FailedToStart);
    EXPECT_EQ(missing.errorCode, os::kErrorFileNotFound);

    const ProcessResult notRunnable = os::RunAndWait(QDir::tempPath(), {}, 10000);
    EXPECT_EQ(notRunnable.status, ProcessResult::Status::FailedToStart);
    EXPECT_EQ(notRunnable.errorCode, os::kErrorAccessDenied);

    // A long program: the bound passes, the result says so, and it can be ended.
    os::Process p;
    ASSERT_TRUE(p.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}));
    const ProcessResult r = p.wait(200);
    EXPECT_TRUE(r.stillRunning());
    EXPECT_TRUE(p.running());
    p.kill();
    EXPECT_FALSE(p.running());
}

TEST(Process, ArgumentsReachTheProgramUntouched)
{
    // Shell characters are plain text to the program: nothing expands them.
    os::Process p;
    const QString tricky = QStringLiteral("a b; echo $HOME `id` \"q\"");
    ASSERT_TRUE(p.start(QStringLiteral("/bin/echo"), {tricky}));
    ASSERT_TRUE(p.wait(10000).finished());
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), tricky);
}

TEST(Process, SplitsWindowsCommandLines)
{
    struct Case {
        const char* line;
        QStringList parts;
    };
    const Case cases[] = {
        {R"("C:\Program Files\Browser\browser.exe" http://x/?a=1&b=2)",
         {R"(C:\Program Files\Browser\browser.exe)", "http://x/?a=1&b=2"}},
        {"prog  a   b", {"prog", "a", "b"}},
        {R"(prog "" "x y")", {"prog", "", "x y"}},
        {"  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::SplitCommandLine(QString::fromUtf8(c.line)), c.parts) << c.line;
}

TEST(Paths, MapsWindowsPaths)
{
    testsupport::TempDir tmp;
    os::setTempRoot(tmp.file("tmp"));
    os::setDriveRoot(tmp.file("drives"));
    os::setExeDir(tmp.file("bin"));
    struct Case {
        const char* in;
        QString out;
    };
    const Case cases[] = {
        {R"(C:\Temp\LogProcessoBitributacao.txt)", tmp.file("tmp/LogProcessoBitributacao.txt")},
        {R"(c:\TEMP\sub\x.pdf)", tmp.file("tmp/sub/x.pdf")},
        {R"(C:\Temp)", tmp.file("tmp")},
        {R"(C:\Relatorios\a.txt)", tmp.file("drives/c/Relatorios/a.txt")},
        {R"(D:/dados/b.txt)", tmp.file("drives/d/dados/b.txt")},
        {R"(\\servidor\publico\c.txt)", tmp.file("drives/unc/servidor/publico/c.txt")},
        {R"(CustomizacaoDLL\customizacao_0.dll)", tmp.file("bin/CustomizacaoDLL/customizacao_0.dll")},
        {"logeis.txt", tmp.file("bin/logeis.txt")},
        {"/usr/bin/../bin/env", "/usr/bin/env"},
        {R"(C:\Temp\a\..\b.txt)", tmp.file("tmp/b.txt")},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::MapPath(QString::fromUtf8(c.in)), c.out) << c.in;

    // Climbing above the mapped folder is refused.
    EXPECT_THROW(os::MapPath(QStringLiteral(R"(C:\Temp\..\..\etc\passwd)")), Exception);
    EXPECT_THROW(os::MapPath(QStringLiteral(R"(..\segredo.txt)")), Exception);

    os::setTempRoot({});
    os::setDriveRoot({});
    os::setExeDir({});
}

TEST(Paths, FindsFilesBesideTheExecutableInAnyCase)
{
    testsupport::TempDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("CustomizacaoDLL"));
    QFile f(tmp.file("CustomizacaoDLL/Customizacao_0.DLL"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    os::setExeDir(tmp.path());
    EXPECT_EQ(os::FileBesideExe(QStringLiteral(R"(customizacaodll\customizacao_0.dll)")),
              tmp.file("CustomizacaoDLL/Customizacao_0.DLL"));
    EXPECT_EQ(os::FileBesideExe(QStringLiteral("CustomizacaoDLL/outro.dll")), QString());
    EXPECT_EQ(os::FileBesideExe(QStringLiteral("../x")), QString());
    os::setExeDir({});
}

TEST(Registry, RoundTripThroughTheFile)
{
    testsupport::TempDir tmp;
    const QString file = tmp.file("reg.json");
    {
        os::TRegistry reg(file);
        reg.setRootKey(os::RootKey::HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE"), false));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE\\KEY_OraClient11g_home1"), true));
        reg.WriteString(QStringLiteral("NLS_LANG"), QStringLiteral("BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252"));
        reg.WriteInteger(QStringLiteral("Contador"), 7);
        reg.WriteBool(QStringLiteral("Ativo"), true);
    }
    os::TRegistry reg(file);
    reg.setRootKey(os::RootKey::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\software\\oracle")));  // letter case does not matter
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Oracle"), false));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("KEY_OraClient11g_home1")});
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("KEY_OraClient11g_home1"), false));  // relative to the current key
    EXPECT_EQ(reg.GetDataType(QStringLiteral("nls_lang")), os::RegDataType::rdString);
    EXPECT_EQ(reg.ReadString(QStringLiteral("NLS_LANG")), QStringLiteral("BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Contador")), 7);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Ativo")));
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("NLS_LANG")), Exception);
    EXPECT_THROW(reg.ReadString(QStringLiteral("Falta")), Exception);
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Contador")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Contador")));

    // The other root keys are separate trees.
    os::TRegistry user(file);
    EXPECT_FALSE(user.KeyExists(QStringLiteral("\\SOFTWARE")));

    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\SOFTWARE\\ORACLE")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\SOFTWARE\\ORACLE\\KEY_OraClient11g_home1")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\SOFTWARE")));
}

TEST(Clock, ManualClockMakesWaitsFree)
{
    os::ManualClock manual;
    os::ClockGuard guard(manual);
    const os::Deadline deadline(10000);
    int tries = 0;
    while (!deadline.expired()) {
        ++tries;
        os::Sleep(1000);
    }
    EXPECT_EQ(tries, 10);
    EXPECT_EQ(manual.totalSlept(), 10000);
    EXPECT_EQ(deadline.remainingMs(), 0);
}

TEST(SystemInfo, MemoryCountersAndStationNames)
{
    const QByteArray status = "Name:\tx\nVmPeak:\t  9000 kB\nVmSize:\t  8000 kB\nVmHWM:\t  3000 kB\nVmRSS:\t  2500 kB\n";
    const os::MemoryCounters c = os::ParseProcStatus(status);
    EXPECT_EQ(c.residentKb, 2500);
    EXPECT_EQ(c.peakResidentKb, 3000);
    EXPECT_EQ(c.virtualKb, 8000);
    EXPECT_GT(os::UsedMemoryKb(), 0);
    os::TrimMemory();
    EXPECT_FALSE(os::ComputerName().isEmpty());
    EXPECT_FALSE(os::LocalIP().isEmpty());
}

TEST(Desktop, OpensFilesAndAddressesThroughTheDesktop)
{
    testsupport::TempDir tmp;
    os::setTempRoot(tmp.path());
    QList<QUrl> opened;
    os::SetDesktopOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    EXPECT_TRUE(os::OpenDocument(QStringLiteral(R"(C:\Temp\OSTemp1.pdf)")));
    EXPECT_TRUE(os::OpenDocument(QStringLiteral("https://exemplo.com.br/a?b=1")));
    EXPECT_FALSE(os::OpenDocument(QStringLiteral("  ")));
    // No browser set: the desktop opens the address.
    os::SetBrowserCommand(QString());
    EXPECT_TRUE(os::OpenInBrowser(QStringLiteral("http://localhost/x")));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(tmp.file("OSTemp1.pdf")));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://exemplo.com.br/a?b=1"));
    // A browser that does not exist is reported, not silently ignored.
    EXPECT_FALSE(os::OpenInBrowser(QStringLiteral("http://localhost/x"), QStringLiteral("/no/such/browser")));
    os::SetDesktopOpener(nullptr);
    os::setTempRoot({});
}
