#pragma once
// The transport filters a message passes between its encoding and the wire, in
// the configured order: the PC1 cipher and zlib compression of messages larger
// than a threshold. The frame's flags byte records which filters ran and in
// which order, so the receiver undoes exactly what the sender did.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "platform/data/Exceptions.h"

namespace net {

// A fault of the transport (frame, filter, message). Its text is the system's
// own, in Portuguese; it never carries keys or passwords.
class ETransportError : public Exception {
public:
    using Exception::Exception;
};

namespace FrameFlag {
constexpr quint8 Pc1 = 0x01;        // the payload is PC1-enciphered
constexpr quint8 ZLib = 0x02;       // the payload is zlib-compressed
constexpr quint8 ZLibFirst = 0x04;  // compression ran before the cipher
constexpr quint8 Known = Pc1 | ZLib | ZLibFirst;
}  // namespace FrameFlag

class FilterChain {
public:
    enum class Kind { Pc1, ZLib };

    FilterChain() = default;

    // Builds the chain from the "Filters" connection parameter (a JSON object
    // whose keys, in order, name the filters: "PC1" with "Key",
    // "ZLibCompression" with "CompressMoreThan"). An empty text gives no
    // filters. Unknown filter names are refused. `keyOverride`, when not null,
    // replaces the key found in the text (the server uses its own key).
    static FilterChain fromParam(const QString& filtersJson, const QString* keyOverride = nullptr);

    // The chain that mirrors the flags of a received frame (the server answers
    // with the filters the client used).
    static FilterChain fromFlags(quint8 flags, const QByteArray& key, int compressMoreThan);

    void addPc1(const QByteArray& key);
    void addZLib(int compressMoreThan);

    bool isEmpty() const { return steps_.isEmpty(); }
    // How many filters run (each makes a copy of what it is given).
    int size() const { return int(steps_.size()); }
    bool hasPc1() const;
    const QByteArray& key() const { return key_; }
    int compressMoreThan() const { return compressMoreThan_; }
    // The "Filters" text without the key (what goes to the server).
    QString paramWithoutKey() const;

    // Runs the filters on an outgoing payload; `flags` receives the frame flags.
    QByteArray encode(const QByteArray& payload, quint8& flags) const;
    // Undoes what `flags` says was done, with this chain's key. Raises
    // ETransportError when the flags name a filter this side lacks, when the
    // cipher check fails (wrong key), when the data is damaged, or when the
    // expanded message would exceed `maxBytes`. `expanding`, when given, hears
    // a compressed payload's stated size before any of it is expanded, before
    // it is checked against `maxBytes` (and may raise to refuse it in its own words).
    QByteArray decode(const QByteArray& data, quint8 flags, qint64 maxBytes,
                      const std::function<void(qint64 bytes)>& expanding = {}) const;

private:
    QList<Kind> steps_;
    QByteArray key_;
    int compressMoreThan_ = 1024;
};

}  // namespace net
