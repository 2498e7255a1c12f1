#include "platform/data/Exceptions.h"
#include "platform/os/Paths.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
        EXPECT_EQ(os::mapPath(QString::fromUtf8(c.in)), c.out) << c.in;

    // Climbing above the mapped folder is refused.
    EXPECT_THROW(os::mapPath(QStringLiteral(R"(C:\Temp\..\..\etc\passwd)")), Exception);
    EXPECT_THROW(os::mapPath(QStringLiteral(R"(..\segredo.txt)")), Exception);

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
    EXPECT_EQ(os::fileBesideExe(QStringLiteral(R"(customizacaodll\customizacao_0.dll)")),
              tmp.file("CustomizacaoDLL/Customizacao_0.DLL"));
    EXPECT_EQ(os::fileBesideExe(QStringLiteral("CustomizacaoDLL/outro.dll")), QString());
    EXPECT_EQ(os::fileBesideExe(QStringLiteral("../x")), QString());
    os::setExeDir({});
}
