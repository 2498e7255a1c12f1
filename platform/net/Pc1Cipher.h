#pragma once
// The PC1 stream cipher (128-bit key form): a key-driven generator of 16-bit
// words whose state is mixed with every plaintext byte. Keys shorter than 16
// bytes are padded with zeros, longer ones are cut. The cipher state runs on
// from byte to byte; each message starts from a fresh state (a new object).
#include <QByteArray>
#include <cstdint>

namespace net {

class Pc1Cipher {
public:
    explicit Pc1Cipher(const QByteArray& key);

    void encrypt(char* data, qsizetype size);
    void decrypt(char* data, qsizetype size);

    static QByteArray encrypt(const QByteArray& key, QByteArray data);
    static QByteArray decrypt(const QByteArray& key, QByteArray data);

private:
    uint16_t assemble();

    uint8_t key_[16] = {};
    uint16_t x1a0_[8] = {};
    uint16_t x1a2_ = 0;
    uint16_t si_ = 0;
};

}  // namespace net
