/*
 * Encrypts a text into URL-safe base64 without padding and reads it back, throwing EConvertError
 * when the tag does not match. Both directions derive two HMAC-SHA-256 subkeys from the caller's
 * key, one for the tag and one for the key stream. The tag is computed from the clear text and
 * also seeds the stream, so the same text and key give the same result. The stored form is the tag
 * followed by the UTF-8 bytes XORed with that stream.
 */
#include "platform/data/PasswordCipher.h"

#include <QMessageAuthenticationCode>

#include "platform/data/Exceptions.h"

namespace data {

namespace {

constexpr int kTagSize = 16;
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// The key stream for a text of `size` bytes: HMAC blocks over the tag and a
// big-endian block counter.
QByteArray keyStream(const QByteArray& encKey, const QByteArray& tag, qsizetype size)
{
    // A text of 40 bytes takes two 32-byte blocks, cut from 64 to 40; an empty text takes none.
    QByteArray stream;
    for (quint32 block = 0; stream.size() < size; ++block) {
        QByteArray input = tag;
        for (int i = 3; i >= 0; --i)
            input.append(char((block >> (8 * i)) & 0xFF));
        stream += hmac(encKey, input);
    }
    stream.truncate(size);
    return stream;
}

// XOR undoes itself, so both directions use this step; the stream must be at least as long as the
// bytes.
void xorInPlace(QByteArray& bytes, const QByteArray& stream)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ stream[i]);
}

}  // namespace

QByteArray defaultPasswordKey()
{
    return QByteArrayLiteral("QV-Utils-01/Senhas-Usuarios");
}

QString encryptPassword(const QString& plain, const QByteArray& key)
{
    const QByteArray macKey = hmac(key, QByteArrayLiteral("mac"));
    const QByteArray encKey = hmac(key, QByteArrayLiteral("enc"));
    QByteArray bytes = plain.toUtf8();
    const QByteArray tag = hmac(macKey, bytes).left(kTagSize);
    xorInPlace(bytes, keyStream(encKey, tag, bytes.size()));
    return QString::fromLatin1((tag + bytes).toBase64(kBase64));
}

QString decryptPassword(const QString& stored, const QByteArray& key)
{
    const auto invalid = [] { return EConvertError(QStringLiteral("Senha criptografada inválida.")); };
    const QByteArray ascii = stored.toLatin1();
    // toLatin1 replaces characters outside Latin-1, so only a text that survives the round trip
    // goes on to decoding.
    if (QString::fromLatin1(ascii) != stored)
        throw invalid();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 16 bytes is a valid length: the tag of an empty text.
    if (!decoded || decoded.decoded.size() < kTagSize)
        throw invalid();
    const QByteArray macKey = hmac(key, QByteArrayLiteral("mac"));
    const QByteArray encKey = hmac(key, QByteArrayLiteral("enc"));
    const QByteArray tag = decoded.decoded.left(kTagSize);
    QByteArray bytes = decoded.decoded.mid(kTagSize);
    // The tag covers the clear text, so decryption has to come before the check.
    xorInPlace(bytes, keyStream(encKey, tag, bytes.size()));
    // The tags are compared in constant time.
    const QByteArray expected = hmac(macKey, bytes).left(kTagSize);
    unsigned char difference = 0;
    for (int i = 0; i < kTagSize; ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ tag[i]);
    if (difference != 0)
        throw invalid();
    return QString::fromUtf8(bytes);
}

}  // namespace data
