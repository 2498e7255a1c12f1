// The transport layer without a server: the PC1 cipher, the filter chain and
// the frame reader.
#include <QCborArray>
#include <QCborMap>
#include <QtEndian>
#include <QCborValue>
#include <gtest/gtest.h>

#include "platform/net/FrameChannel.h"
#include "platform/net/NetSettings.h"
#include "platform/net/Pc1Cipher.h"
#include "platform/net/TransportFilters.h"

using namespace net;

namespace {

QByteArray Bytes(int n, bool compressible)
{
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = compressible ? char('a' + i % 7) : char(x >> 16);
    }
    return b;
}

}  // namespace

TEST(Pc1Cipher, RoundTripsAndDependsOnKeyAndPlainText)
{
    const QByteArray key = transport().filterKey.toUtf8();
    for (int n : {0, 1, 15, 16, 17, 1000, 70000}) {
        const QByteArray plain = Bytes(n, false);
        const QByteArray cipher = Pc1Cipher::encrypt(key, plain);
        ASSERT_EQ(cipher.size(), plain.size());
        if (n > 16) {
            EXPECT_NE(cipher, plain);
        }
        EXPECT_EQ(Pc1Cipher::decrypt(key, cipher), plain) << n;
    }
    // Another key, or one changed plain byte, changes everything after it (the
    // key state is mixed with the plain text).
    const QByteArray plain = Bytes(64, true);
    EXPECT_NE(Pc1Cipher::encrypt("Ko@Vir#Tal%Mun!", plain), Pc1Cipher::encrypt(key, plain));
    QByteArray changed = plain;
    changed[10] = char(changed[10] ^ 1);
    const QByteArray a = Pc1Cipher::encrypt(key, plain);
    const QByteArray b = Pc1Cipher::encrypt(key, changed);
    EXPECT_EQ(a.left(10), b.left(10));
    EXPECT_NE(a.mid(11), b.mid(11));
    EXPECT_NE(Pc1Cipher::decrypt("outra chave", a), plain);
}

TEST(Pc1Cipher, KnownAnswer)
{
    // Fixed so that both ends of a connection built at different times agree.
    const QByteArray plain = QStringLiteral("Comissões 2026: calcular e pagar.").toUtf8();
    const QByteArray cipher = QByteArray::fromHex("25cb90817ba8e509217545283e862882e9a0422db49a0f7d46af184652c9b51e8af3");
    EXPECT_EQ(Pc1Cipher::encrypt("Ko@Vir#Tal%Mun?", plain), cipher);
    EXPECT_EQ(Pc1Cipher::decrypt("Ko@Vir#Tal%Mun?", cipher), plain);
}

TEST(FilterChain, ReadsTheFiltersParameterInOrder)
{
    const FilterChain c = FilterChain::fromParam(filtersParam());
    EXPECT_TRUE(c.hasPc1());
    EXPECT_EQ(c.key(), transport().filterKey.toUtf8());
    EXPECT_EQ(c.compressMoreThan(), 1024);
    EXPECT_FALSE(c.paramWithoutKey().contains(transport().filterKey));
    EXPECT_TRUE(FilterChain::fromParam(QString()).isEmpty());
    EXPECT_THROW(FilterChain::fromParam(QStringLiteral("{\"Rot13\":{}}")), ETransportError);
    EXPECT_THROW(FilterChain::fromParam(QStringLiteral("{nao json")), ETransportError);
}

TEST(FilterChain, CompressesOnlyOverTheThresholdAndUndoesInEitherOrder)
{
    const QByteArray key = "chave";
    FilterChain pc1ThenZ;
    pc1ThenZ.addPc1(key);
    pc1ThenZ.addZLib(1024);
    FilterChain zThenPc1;
    zThenPc1.addZLib(1024);
    zThenPc1.addPc1(key);
    FilterChain zOnly;
    zOnly.addZLib(1024);

    struct Case {
        const FilterChain* chain;
        int size;
        quint8 flags;
    } cases[] = {
        {&pc1ThenZ, 1000, FrameFlag::Pc1},                  // 1000 + 4 check bytes: not over 1024
        {&pc1ThenZ, 1021, FrameFlag::Pc1},                  // 1025 after the cipher, which does not shrink
        {&zThenPc1, 1024, FrameFlag::Pc1},
        {&zThenPc1, 1025, FrameFlag::Pc1 | FrameFlag::ZLib | FrameFlag::ZLibFirst},
        {&zOnly, 5000, FrameFlag::ZLib},
        {&zOnly, 1025, FrameFlag::ZLib},
    };
    // Bytes that do not compress go as they are.
    quint8 randomFlags = 0;
    const QByteArray random = Bytes(5000, false);
    EXPECT_EQ(zOnly.encode(random, randomFlags), random);
    EXPECT_EQ(randomFlags, 0);
    for (const Case& c : cases) {
        const QByteArray plain = Bytes(c.size, true);
        quint8 flags = 0;
        const QByteArray wire = c.chain->encode(plain, flags);
        EXPECT_EQ(flags, c.flags) << c.size;
        if (flags & FrameFlag::ZLibFirst) {
            EXPECT_LT(wire.size(), plain.size() / 2);
        }
        // The receiver needs only the key: the flags tell what was done.
        FilterChain receiver;
        receiver.addPc1(key);
        EXPECT_EQ(receiver.decode(wire, flags, 1 << 20), plain) << c.size;
    }
}

TEST(FilterChain, RefusesWrongKeyDamageAndBombs)
{
    FilterChain sender;
    sender.addZLib(10);
    sender.addPc1("certa");
    quint8 flags = 0;
    const QByteArray wire = sender.encode(Bytes(5000, true), flags);

    FilterChain wrong;
    wrong.addPc1("errada");
    try {
        wrong.decode(wire, flags, 1 << 20);
        FAIL() << "wrong key accepted";
    } catch (const ETransportError& e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("chave do filtro PC1"))) << e.Message.toStdString();
    }
    FilterChain right;
    right.addPc1("certa");
    QByteArray damaged = wire;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x40);
    EXPECT_THROW(right.decode(damaged, flags, 1 << 20), ETransportError);
    // The expanded size is checked before anything is inflated.
    EXPECT_THROW(right.decode(wire, flags, 1000), ETransportError);
    // A frame that claims a filter this side does not run.
    EXPECT_THROW(FilterChain().decode(wire, flags, 1 << 20), ETransportError);
    EXPECT_THROW(right.decode(wire, quint8(0x80), 1 << 20), ETransportError);
}

TEST(FilterChain, AnExpandedSizeThatDoesNotMatchIsDamage)
{
    FilterChain z;
    z.addZLib(0);
    const QByteArray plain(100000, 'a');
    const QByteArray packed = qCompress(plain, 1);  // the expanded size first, as the filter writes it
    ASSERT_EQ(z.decode(packed, FrameFlag::ZLib, 1 << 20), plain);
    for (const quint32 stated : {99999u, 100001u, 0u, 200000000u}) {
        SCOPED_TRACE(stated);
        QByteArray lying = packed;
        qToBigEndian<quint32>(stated, lying.data());
        try {
            z.decode(lying, FrameFlag::ZLib, qint64(1) << 30);
            ADD_FAILURE() << "accepted";
        } catch (const ETransportError& e) {
            EXPECT_EQ(e.Message, QStringLiteral("Mensagem comprimida danificada."));
        }
    }
}

TEST(CheckMessage, RefusesWhatIsNotOneMapWithinTheLimits)
{
    const MessageLimits limits{1 << 20, 100, 4};
    const QByteArray map = QCborMap{{QStringLiteral("t"), QStringLiteral("call")},
                                    {QStringLiteral("a"), QCborArray{1, QCborArray{2, QCborArray{3}}, QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("x"))}}}
                               .toCborValue()
                               .toCbor();
    EXPECT_NO_THROW(checkMessage(map, limits));
    struct Case {
        const char* name;
        QByteArray cbor;
        const char* expected;
    } cases[] = {
        {"trailing bytes", map + QByteArray(1, '\0'), "bytes depois do fim"},
        {"cut short", map.left(map.size() - 1), "não é uma mensagem CBOR"},
        {"not a map", QCborValue(QCborArray{1}).toCbor(), "não é uma mensagem CBOR"},
        {"empty", QByteArray(), "não é uma mensagem CBOR"},
        {"too deep", QCborMap{{1, QCborArray{QCborArray{QCborArray{QCborArray{}}}}}}.toCborValue().toCbor(), "níveis"},
        {"too many items", QCborMap{{1, QCborArray::fromVariantList(QVariantList(120, 1))}}.toCborValue().toCbor(), "elementos"},
        // An array that announces 2^32 items in five bytes is refused before it is entered.
        {"announced length", QByteArray("\xA1\x01\x9B\x00\x00\x00\x01\x00\x00\x00\x00", 11), "elementos"},
        {"tag over a deep value", QCborMap{{1, QCborValue(QCborTag(99), QCborArray{QCborArray{QCborArray{QCborArray{}}}})}}.toCborValue().toCbor(), "níveis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            checkMessage(c.cbor, limits);
            ADD_FAILURE() << "accepted";
        } catch (const ETransportError& e) {
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(c.expected))) << e.Message.toStdString();
        }
    }
}

TEST(FrameReader, CutsFramesAndRefusesOversizedHeaders)
{
    FrameReader reader(100);
    const QByteArray a = makeFrame("abc", 1);
    const QByteArray b = makeFrame(QByteArray(100, 'x'), 0);
    QByteArray payload;
    quint8 flags = 0;
    reader.append(a.left(3));
    EXPECT_FALSE(reader.next(payload, flags));  // a truncated header waits
    reader.append(a.mid(3) + b.left(50));
    ASSERT_TRUE(reader.next(payload, flags));
    EXPECT_EQ(payload, "abc");
    EXPECT_EQ(flags, 1);
    EXPECT_FALSE(reader.next(payload, flags));  // a truncated payload waits
    reader.append(b.mid(50));
    ASSERT_TRUE(reader.next(payload, flags));
    EXPECT_EQ(payload.size(), 100);

    FrameReader small(10);
    small.append(makeFrame(QByteArray(11, 'x'), 0).left(5));  // the header alone is enough to refuse
    EXPECT_THROW(small.next(payload, flags), ETransportError);
}
