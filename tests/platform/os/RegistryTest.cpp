#include "platform/data/Exceptions.h"
#include "platform/os/Registry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(Registry, RoundTripThroughTheFile)
{
    testsupport::TempDir tmp;
    const QString file = tmp.file("reg.json");
    {
        TRegistry reg(file);
        reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE"), false));
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE\\KEY_OraClient11g_home1"), true));
        reg.WriteString(QStringLiteral("NLS_LANG"), QStringLiteral("BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252"));
        reg.WriteInteger(QStringLiteral("Contador"), 7);
        reg.WriteBool(QStringLiteral("Ativo"), true);
    }
    TRegistry reg(file);
    reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\software\\oracle")));  // letter case does not matter
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Oracle"), false));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("KEY_OraClient11g_home1")});
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("KEY_OraClient11g_home1"), false));  // relative to the current key
    EXPECT_EQ(reg.GetDataType(QStringLiteral("nls_lang")), RegDataType::rdString);
    EXPECT_EQ(reg.ReadString(QStringLiteral("NLS_LANG")), QStringLiteral("BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Contador")), 7);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Ativo")));
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("NLS_LANG")), Exception);
    EXPECT_THROW(reg.ReadString(QStringLiteral("Falta")), Exception);
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("Contador")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Contador")));

    // The other root keys are separate trees.
    TRegistry user(file);
    EXPECT_FALSE(user.KeyExists(QStringLiteral("\\SOFTWARE")));

    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\SOFTWARE\\ORACLE")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\SOFTWARE\\ORACLE\\KEY_OraClient11g_home1")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\SOFTWARE")));
}

TEST(Registry, ExpandableTextsAndAProtectedRoot)
{
    testsupport::TempDir tmp;
    TRegistry reg(tmp.file("reg.json"));
    reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\ORACLE"), true));
    // Expandable texts are their own kind, read as texts.
    reg.WriteExpandString(QStringLiteral("ORACLE_HOME"), QStringLiteral("%SystemDrive%\\oracle"));
    EXPECT_EQ(reg.GetDataType(QStringLiteral("ORACLE_HOME")), RegDataType::rdExpandString);
    EXPECT_EQ(reg.ReadString(QStringLiteral("ORACLE_HOME")), QStringLiteral("%SystemDrive%\\oracle"));
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("ORACLE_HOME")), Exception);

    // A protected root refuses every write and keeps its values.
    reg.WriteString(QStringLiteral("NLS_LANG"), QStringLiteral("PORTUGUESE"));

    os::setRootWritable(RootKey::HKEY_LOCAL_MACHINE, false);
    EXPECT_THROW(reg.WriteString(QStringLiteral("NLS_LANG"), QStringLiteral("AMERICAN_AMERICA")), ERegistryException);
    EXPECT_THROW(reg.DeleteValue(QStringLiteral("NLS_LANG")), ERegistryException);
    EXPECT_EQ(reg.ReadString(QStringLiteral("NLS_LANG")), QStringLiteral("PORTUGUESE"));
    TRegistry user(tmp.file("reg.json"));  // the other roots still take writes
    ASSERT_TRUE(user.OpenKey(QStringLiteral("\\Software\\Zelt"), true));
    user.WriteInteger(QStringLiteral("Contador"), 1);
    os::setRootWritable(RootKey::HKEY_LOCAL_MACHINE, true);

    reg.WriteString(QStringLiteral("NLS_LANG"), QStringLiteral("AMERICAN_AMERICA"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("NLS_LANG")), QStringLiteral("AMERICAN_AMERICA"));
}

TEST(Registry, TimeZoneBiasIsUtcMinusLocalInMinutes)
{
    testsupport::TempDir tmp;
    const QString file = tmp.file("reg.json");
    const std::pair<int, int> casos[] = {{-3 * 3600, 180}, {-4 * 3600, 240}, {0, 0}, {5 * 3600 + 1800, -330}};
    for (const auto& [deslocamento, bias] : casos) {
        const QDateTime momento(QDate(2026, 1, 15), QTime(12, 0), QTimeZone(deslocamento));
        EXPECT_EQ(os::writeActiveTimeBias(file, momento), bias);
        TRegistry reg(file);
        reg.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation"), false));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("ActiveTimeBias")), bias);
    }
}
