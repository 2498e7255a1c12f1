#include "platform/net/Pc1Cipher.h"

#include <cstring>
#include <utility>

namespace net {

Pc1Cipher::Pc1Cipher(const QByteArray& key)
{
    for (int k = 0; k < 16 && k < key.size(); ++k)
        key_[k] = static_cast<uint8_t>(key[k]);
}

// One step of the generator: a 16-bit linear congruential mix of the sub-key
// word `word` (index `i` of the round) with the running registers.
static inline uint16_t Step(uint16_t& word, uint16_t i, uint16_t& x1a2, uint16_t& si)
{
    uint16_t dx = static_cast<uint16_t>(x1a2 + i);
    uint16_t ax = word;
    uint16_t cx = 0x015a;
    const uint16_t bx = 0x4e35;

    std::swap(ax, si);
    std::swap(ax, dx);
    if (ax != 0)
        ax = static_cast<uint16_t>(ax * bx);
    std::swap(ax, cx);
    if (ax != 0) {
        ax = static_cast<uint16_t>(ax * si);
        cx = static_cast<uint16_t>(ax + cx);
    }
    std::swap(ax, si);
    ax = static_cast<uint16_t>(ax * bx);
    dx = static_cast<uint16_t>(cx + dx);
    ax = static_cast<uint16_t>(ax + 1);

    x1a2 = dx;
    word = ax;
    return static_cast<uint16_t>(ax ^ dx);
}

// Chains the eight key words through the generator and folds the results.
uint16_t Pc1Cipher::assemble()
{
    uint16_t x1a2 = x1a2_;
    uint16_t si = si_;
    uint16_t w = static_cast<uint16_t>(key_[0] * 256 + key_[1]);
    uint16_t inter = Step(w, 0, x1a2, si);
    x1a0_[0] = w;
    for (uint16_t k = 1; k < 8; ++k) {
        w = static_cast<uint16_t>(x1a0_[k - 1] ^ (key_[2 * k] * 256 + key_[2 * k + 1]));
        inter ^= Step(w, k, x1a2, si);
        x1a0_[k] = w;
    }
    x1a2_ = x1a2;
    si_ = si;
    return inter;
}

// The byte loops keep the key as two 64-bit words (the plain byte is mixed
// into all sixteen key bytes at once) and read the key words from them.
namespace {

inline uint64_t Spread(uint8_t c)
{
    return uint64_t(c) * 0x0101010101010101ull;
}

}  // namespace

void Pc1Cipher::encrypt(char* data, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        const uint16_t inter = assemble();
        const uint8_t mask = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xff));
        const uint8_t c = static_cast<uint8_t>(data[n]);
        uint64_t k[2];
        memcpy(k, key_, 16);
        k[0] ^= Spread(c);
        k[1] ^= Spread(c);
        memcpy(key_, k, 16);
        data[n] = static_cast<char>(c ^ mask);
    }
}

void Pc1Cipher::decrypt(char* data, qsizetype size)
{
    for (qsizetype n = 0; n < size; ++n) {
        const uint16_t inter = assemble();
        const uint8_t mask = static_cast<uint8_t>((inter >> 8) ^ (inter & 0xff));
        const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(data[n]) ^ mask);
        uint64_t k[2];
        memcpy(k, key_, 16);
        k[0] ^= Spread(c);
        k[1] ^= Spread(c);
        memcpy(key_, k, 16);
        data[n] = static_cast<char>(c);
    }
}

QByteArray Pc1Cipher::encrypt(const QByteArray& key, QByteArray data)
{
    Pc1Cipher(key).encrypt(data.data(), data.size());
    return data;
}

QByteArray Pc1Cipher::decrypt(const QByteArray& key, QByteArray data)
{
    Pc1Cipher(key).decrypt(data.data(), data.size());
    return data;
}

}  // namespace net
