/*
 * Transforms message payloads with a cipher and a compressor on the way out, and reverses that on
 * the way in. A chain is built from the connection's JSON text or from a received frame's flags.
 * Encoding walks the steps in order and records in the flags what really ran; decoding follows
 * those flags rather than the step list, taking only the key from the chain. Both filters put a
 * four-byte big-endian header before their data: a checksum for the cipher, the expanded size for
 * the compressor.
 */
#include "platform/net/TransportFilters.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <zlib.h>

#include "platform/net/Pc1Cipher.h"

namespace net {

namespace {

const QString kPc1 = QStringLiteral("PC1");
const QString kZLib = QStringLiteral("ZLibCompression");

// PC1 has no integrity of its own: a CRC-32 of the plain text travels inside the
// cipher text, so a wrong key or damaged bytes are detected, not decoded into
// garbage.
QByteArray Pc1Encode(const QByteArray& key, const QByteArray& plain)
{
    // The checksum takes the first 4 bytes, so a 10-byte payload becomes 14. It is enciphered
    // together with the text.
    QByteArray out(4 + plain.size(), Qt::Uninitialized);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size()));
    qToBigEndian<quint32>(quint32(crc), out.data());
    memcpy(out.data() + 4, plain.constData(), size_t(plain.size()));
    Pc1Cipher(key).encrypt(out.data(), out.size());
    return out;
}

// The data is taken by value because it is deciphered in place; the caller's array stays as it
// was.
QByteArray Pc1Decode(const QByteArray& key, QByteArray data)
{
    if (data.size() < 4)
        throw ETransportError(QStringLiteral("Mensagem cifrada incompleta."));
    Pc1Cipher(key).decrypt(data.data(), data.size());
    const quint32 crc = qFromBigEndian<quint32>(data.constData());
    const uLong actual =
        crc32(0L, reinterpret_cast<const Bytef*>(data.constData() + 4), uInt(data.size() - 4));
    if (crc != quint32(actual))
        throw ETransportError(
            QStringLiteral("Não foi possível decifrar a mensagem: a chave do filtro PC1 não confere."));
    return data.mid(4);
}

QByteArray ZLibEncode(const QByteArray& plain)
{
    // compressBound gives the worst-case length for the buffer. compress2 then overwrites it with
    // the length really written, which is why the array is cut to it afterwards.
    uLongf bound = compressBound(uLong(plain.size()));
    QByteArray out(4 + qsizetype(bound), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(plain.size()), out.data());
    if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &bound,
                  reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), Z_BEST_SPEED) != Z_OK)
        throw ETransportError(QStringLiteral("Falha ao comprimir a mensagem."));
    out.resize(4 + qsizetype(bound));
    return out;
}

// The stated expanded size is heard and checked first, and the output grows only as
// real output comes out of the inflater (a few bytes that claim a large size
// make the receiver hold no more than they expand to); more output than stated
// is damage.
QByteArray ZLibDecode(const QByteArray& data, qint64 maxBytes, const std::function<void(qint64)>& expanding)
{
    if (data.size() < 4)
        throw ETransportError(QStringLiteral("Mensagem comprimida incompleta."));
    const quint32 size = qFromBigEndian<quint32>(data.constData());
    if (expanding)
        expanding(qint64(size));
    if (qint64(size) > maxBytes)
        throw ETransportError(QStringLiteral("Mensagem excede o tamanho máximo permitido (%1 bytes).").arg(maxBytes));
    const auto damaged = [] { return ETransportError(QStringLiteral("Mensagem comprimida danificada.")); };
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw damaged();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + 4));
    z.avail_in = uInt(data.size() - 4);
    QByteArray out;
    // The first buffer is the larger of 64 KiB and eight times the input, but never more than the
    // stated size. For 1,000 bytes that state 1,000,000, it starts at 65,536 and doubles as it
    // fills, with the last step capped at 1,000,000.
    out.resize(qsizetype(std::min<qint64>(size, std::max<qint64>(64 * 1024, qint64(data.size()) * 8))));
    qsizetype produced = 0;
    int rc = Z_OK;
    for (;;) {
        // A full buffer means either that it must grow or that the stated size is reached. A
        // stated size of 0 comes here at once, before any inflating.
        if (produced == out.size()) {
            if (out.size() == qsizetype(size)) {
                // Everything stated came out: anything more is damage.
                Bytef probe;
                z.next_out = &probe;
                z.avail_out = 1;
                // The stream's end may still be unread when the output fills exactly. One spare
                // byte lets the inflater reach it; if that byte gets used, there was more output
                // than stated.
                rc = inflate(&z, Z_FINISH);
                if (rc == Z_STREAM_END && z.avail_out == 1)
                    break;
                inflateEnd(&z);
                throw damaged();
            }
            out.resize(qsizetype(std::min<qint64>(size, qint64(out.size()) * 2)));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.avail_out = uInt(out.size() - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - qsizetype(z.avail_out);
        if (rc == Z_STREAM_END)
            break;
        // A truncated stream ends here too: with no input left and no progress possible, zlib
        // returns Z_BUF_ERROR, so the loop cannot spin.
        if (rc != Z_OK) {
            inflateEnd(&z);
            throw damaged();
        }
    }
    inflateEnd(&z);
    // The stream may end properly and still be wrong, with fewer bytes than stated or with input
    // left over after its end.
    if (produced != qsizetype(size) || z.avail_in != 0)
        throw damaged();
    return out;
}

}  // namespace

FilterChain FilterChain::fromParam(const QString& filtersJson, const QString* keyOverride)
{
    FilterChain chain;
    if (filtersJson.trimmed().isEmpty())
        return chain;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(filtersJson.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ETransportError(QStringLiteral("Parâmetro Filters inválido."));
    const QJsonObject obj = doc.object();
    // QJsonObject sorts its keys: the order of the filters is the order in which
    // their names appear in the text.
    QList<QPair<qsizetype, QString>> order;
    // Every name is checked before any filter is added, and names compare case-sensitively. The
    // search includes the quotes, so the position found is that of the whole quoted name.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it.key() != kPc1 && it.key() != kZLib)
            throw ETransportError(QStringLiteral("Filtro de transporte desconhecido: %1").arg(it.key()));
        order.append({filtersJson.indexOf(QLatin1Char('"') + it.key() + QLatin1Char('"')), it.key()});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [pos, name] : order) {
        Q_UNUSED(pos);
        const QJsonObject props = obj.value(name).toObject();
        if (name == kPc1) {
            const QString key = keyOverride ? *keyOverride : props.value(QStringLiteral("Key")).toString();
            chain.addPc1(key.toUtf8());
        } else {
            const QJsonValue v = props.value(QStringLiteral("CompressMoreThan"));
            bool ok = true;
            // The threshold may be text or a number: "4096" and 4096 both give 4096, and a missing
            // entry gives 1024. Text that is not an integer is refused, as is a negative value.
            const int threshold = v.isString() ? v.toString().toInt(&ok) : v.toInt(1024);
            if (!ok || threshold < 0)
                throw ETransportError(QStringLiteral("Parâmetro CompressMoreThan inválido."));
            chain.addZLib(threshold);
        }
    }
    return chain;
}

// The flags decide the order: with both filters set, ZLibFirst puts compression before the cipher,
// and its absence puts it after. So 0x07 builds ZLib then PC1, and 0x03 builds PC1 then ZLib.
FilterChain FilterChain::fromFlags(quint8 flags, const QByteArray& key, int compressMoreThan)
{
    FilterChain chain;
    const bool pc1 = flags & FrameFlag::Pc1;
    const bool zlib = flags & FrameFlag::ZLib;
    if (zlib && (flags & FrameFlag::ZLibFirst))
        chain.addZLib(compressMoreThan);
    if (pc1)
        chain.addPc1(key);
    if (zlib && !(flags & FrameFlag::ZLibFirst))
        chain.addZLib(compressMoreThan);
    return chain;
}

void FilterChain::addPc1(const QByteArray& key)
{
    steps_.append(Kind::Pc1);
    key_ = key;
}

void FilterChain::addZLib(int compressMoreThan)
{
    steps_.append(Kind::ZLib);
    compressMoreThan_ = compressMoreThan;
}

bool FilterChain::hasPc1() const
{
    return steps_.contains(Kind::Pc1);
}

// PC1 stays in the text with an empty object, in its place in the order, so the receiver learns
// that the cipher is used and must supply the key itself.
QString FilterChain::paramWithoutKey() const
{
    QStringList parts;
    for (Kind k : steps_) {
        if (k == Kind::Pc1)
            parts << QStringLiteral("\"PC1\":{}");
        else
            parts << QStringLiteral("\"ZLibCompression\":{\"CompressMoreThan\":\"%1\"}").arg(compressMoreThan_);
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QByteArray FilterChain::encode(const QByteArray& payload, quint8& flags) const
{
    flags = 0;
    QByteArray data = payload;
    for (Kind k : steps_) {
        if (k == Kind::Pc1) {
            data = Pc1Encode(key_, data);
            flags |= FrameFlag::Pc1;
        } else if (data.size() > compressMoreThan_) {
            // Data that does not shrink (cipher text, packed bytes) goes as it is.
            QByteArray packed = ZLibEncode(data);
            // The comparison includes the four-byte size header, so compression has to save more
            // than that to be kept. When it is dropped, no flag is set and the receiver will not
            // try to expand.
            if (packed.size() < data.size()) {
                data = std::move(packed);
                flags |= FrameFlag::ZLib;
                if (!(flags & FrameFlag::Pc1))
                    flags |= FrameFlag::ZLibFirst;
            }
        }
    }
    // ZLibFirst was set before it was known whether a cipher step would follow. It only expresses
    // an order between two filters, so compression alone goes out as 0x02, not 0x06.
    if ((flags & FrameFlag::ZLibFirst) && !(flags & FrameFlag::Pc1))
        flags &= quint8(~FrameFlag::ZLibFirst);
    return data;
}

QByteArray FilterChain::decode(const QByteArray& data, quint8 flags, qint64 maxBytes,
                               const std::function<void(qint64)>& expanding) const
{
    if (flags & ~FrameFlag::Known)
        throw ETransportError(QStringLiteral("Quadro com indicadores desconhecidos (%1).").arg(flags));
    const bool pc1 = flags & FrameFlag::Pc1;
    const bool zlib = flags & FrameFlag::ZLib;
    // Only the cipher must be configured here, since it needs the key; compressed data is expanded
    // on the strength of its flag.
    if (pc1 && !hasPc1())
        throw ETransportError(QStringLiteral("Mensagem cifrada com o filtro PC1, que esta conexão não usa."));
    QByteArray out = data;
    // Filters are undone in reverse. Data compressed and then enciphered must be deciphered first;
    // in the other branch the cipher ran first, so expansion comes before deciphering.
    if (pc1 && zlib && (flags & FrameFlag::ZLibFirst)) {
        out = ZLibDecode(Pc1Decode(key_, out), maxBytes, expanding);
    } else {
        if (zlib)
            out = ZLibDecode(out, maxBytes, expanding);
        if (pc1)
            out = Pc1Decode(key_, out);
    }
    return out;
}

}  // namespace net
