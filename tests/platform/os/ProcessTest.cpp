#include "platform/data/Exceptions.h"
#include "platform/os/Process.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using os::ProcessResult;

TEST(Process, ReportsExitCodeStartFailureAndStillRunning)
{
    const ProcessResult ok = os::runAndWait(QStringLiteral("/bin/true"), {}, 10000);
    EXPECT_TRUE(ok.finished());
    EXPECT_EQ(ok.exitCode, 0);

    const ProcessResult failed = os::runAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 10000);
    EXPECT_TRUE(failed.finished());
    EXPECT_EQ(failed.exitCode, 3);

    const ProcessResult missing = os::runAndWait(QStringLiteral("/no/such/program"), {}, 10000);
    EXPECT_EQ(missing.status, ProcessResult::Status::FailedToStart);
    EXPECT_EQ(missing.errorCode, os::kErrorFileNotFound);

    const ProcessResult notRunnable = os::runAndWait(QDir::tempPath(), {}, 10000);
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
        EXPECT_EQ(os::splitCommandLine(QString::fromUtf8(c.line)), c.parts) << c.line;
}
