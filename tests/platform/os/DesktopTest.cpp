#include "platform/data/Exceptions.h"
#include "platform/os/Desktop.h"
#include "platform/os/Paths.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
