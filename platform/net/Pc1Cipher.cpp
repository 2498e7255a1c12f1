#include "platform/net/Pc1Cipher.h"

#include <utility>

namespace net {

Pc1Cipher::Pc1Cipher(const QByteArray& key)
{
    for (int k = 0; k < 16 && k < key.size(); ++k)
        key_[k] = static_cast<uint8_t>(key[k]);
}

// One step of the generator: a 16-bit linear congruential mix of the current
// sub-key word with the running registers.
uint16_t Pc1Cipher::Code()
{
    uint16_t dx = static_cast<uint16_t>(x1a2_ + i_);
    uint16_t ax = x1a0_[i_];
    uint16_t cx = 0x015a;
    const uint16_t bx = 0x4e35;

    std::swap(ax, si_);
    std::swap(ax, dx);
    if (ax != 0)
        ax = static_cast<uint16_t>(ax * bx);
    std::swap(ax, cx);
    if (ax != 0) {
        ax = static_cast<uint16_t>(ax * si_);
        cx = static_cast<uint16_t>(ax + cx);
    }
    std::swap(ax, si_);
    ax = static_cast<uint16_t>(ax * bx);
    dx = static_cast<uint16_t>(cx + dx);
    ax = static_cast<uint16_t>(ax + 1);

    x1a2_ = dx;
    x1a0_[i_] = ax;
    ++i_;
    return static_cast<uint16_t>(ax ^ dx);
}

// Chains the eight key words through the generator and folds the results.
uint16_t Pc1Cipher::Assemble()
{
    x1a0_[0] = static_cast<uint16_t>(key_[0] * 256 + key_[1]);
    uint16_t inter = Code();
    for (int k = 1; k < 8; ++k) {
        x1a0_[k] = static_cast<uint16_t>(x1a0_[k - 1] ^ (key_[2 * k] * 256 + key_[2 * k + 1]));
        inter ^= Code();
    }
    i_ = 0;
    return inter;
}

void Pc1Cipher::Encrypt(char* data, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        const uint16_t inter = Assemble();
        const uint8_t mask = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xff));
        const uint8_t c = static_cast<uint8_t>(data[n]);
        for (uint8_t& k : key_)
            k ^= c;
        data[n] = static_cast<char>(c ^ mask);
    }
}

void Pc1Cipher::Decrypt(char* data, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        const uint16_t inter = Assemble();
        const uint8_t mask = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xff));
        const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(data[n]) ^ mask);
        for (uint8_t& k : key_)
            k ^= c;
        data[n] = static_cast<char>(c);
    }
}

QByteArray Pc1Cipher::Encrypt(const QByteArray& key, QByteArray data)
{
    Pc1Cipher(key).Encrypt(data.data(), data.size());
    return data;
}

QByteArray Pc1Cipher::Decrypt(const QByteArray& key, QByteArray data)
{
    Pc1Cipher(key).Decrypt(data.data(), data.size());
    return data;
}

}  // namespace net
