/*
 * Checks what reaches the desktop by replacing its opener with one that records the addresses.
 * Paths under C:\Temp are expected inside the temporary root set here, while web addresses pass
 * unchanged.
 */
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
    os::setDesktopOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    EXPECT_TRUE(os::openDocument(QStringLiteral(R"(C:\Temp\OSTemp1.pdf)")));
    EXPECT_TRUE(os::openDocument(QStringLiteral("https://exemplo.com.br/a?b=1")));
    EXPECT_FALSE(os::openDocument(QStringLiteral("  ")));
    // No browser set: the desktop opens the address.
    os::setBrowserCommand(QString());
    EXPECT_TRUE(os::openInBrowser(QStringLiteral("http://localhost/x")));
    // The blank name was refused before reaching the opener, so three were recorded.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(tmp.file("OSTemp1.pdf")));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("https://exemplo.com.br/a?b=1"));
    // A browser that does not exist is reported, not silently ignored.
    EXPECT_FALSE(os::openInBrowser(QStringLiteral("http://localhost/x"), QStringLiteral("/no/such/browser")));
    // The opener holds a reference to the local list, so it must be removed before the test ends.
    os::setDesktopOpener(nullptr);
    os::setTempRoot({});
}
