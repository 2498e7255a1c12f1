#include "platform/data/Win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromWin1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToWin1252(text), all);
}

TEST(Win1252, MapsTheWindowsCharacters)
{
    struct Case { char16_t unicode; unsigned char byte; };
    const Case cases[] = {
        {u'A', 0x41},   {u'ç', 0xE7},   {u'ã', 0xE3},   {u'É', 0xC9},    {0x00A0, 0xA0}, {0x00FF, 0xFF},
        {0x20AC, 0x80}, {0x201A, 0x82}, {0x2026, 0x85}, {0x0160, 0x8A},  {0x2018, 0x91}, {0x201D, 0x94},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x2122, 0x99}, {0x0178, 0x9F},
        // bytes the code page leaves undefined travel as the control of the same value
        {0x0081, 0x81}, {0x008D, 0x8D}, {0x008F, 0x8F}, {0x0090, 0x90}, {0x009D, 0x9D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QString s(QChar(c.unicode));
        EXPECT_EQ(ToWin1252(s), QByteArray(1, static_cast<char>(c.byte)));
        EXPECT_EQ(FromWin1252(QByteArray(1, static_cast<char>(c.byte))), s);
    }
    EXPECT_EQ(ToWin1252(QStringLiteral("Comissão €")), QByteArray("Comiss\xE3o \x80"));
}

TEST(Win1252, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    // U+0080 and U+0099 are not in the code page (0x80 and 0x99 hold € and ™).
    EXPECT_EQ(ToWin1252(QString(QChar(0x0080))), QByteArray("?"));
    EXPECT_EQ(ToWin1252(QString(QChar(0x0099))), QByteArray("?"));
    EXPECT_EQ(ToWin1252(QStringLiteral("a中b")), QByteArray("a?b"));
    EXPECT_EQ(ToWin1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));  // outside the BMP
    EXPECT_EQ(ToWin1252(QString()), QByteArray());
}
