#pragma once
// The demo generator's own random numbers: xoshiro256** seeded through splitmix64. Written out
// here (no std distributions) so a seed gives the same data with every compiler and library.
#include <cstdint>

namespace zeltdb {

class Random {
public:
    explicit Random(std::uint64_t seed)
    {
        for (std::uint64_t& s : s_) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // 0 <= result < n (n > 0); the tiny modulo bias does not matter for demo data.
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n)); }
    // lo <= result <= hi
    std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
    // true with probability percent/100
    bool percent(int chance) { return below(100) < chance; }
    // An amount in cents between lo and hi (whole currency units), as a value with 2 decimals.
    double money(std::int64_t lo, std::int64_t hi) { return static_cast<double>(between(lo * 100, hi * 100)) / 100.0; }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

}  // namespace zeltdb
