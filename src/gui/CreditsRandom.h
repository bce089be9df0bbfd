#pragma once

#include <cstdint>

/// The credits roll's random numbers: a 15-bit generator (0..32767) of its
/// own, so that the draws are the same on every system and a test can seed
/// it. (The C library's rand reaches 2^31 - 1 here, which would put every
/// line off the control.)
class tCreditsRandom
{
public:
    static constexpr int kMax = 32767;

    explicit tCreditsRandom(std::uint32_t seed = 1)
        : m_state(seed)
    {}

    void Seed(std::uint32_t seed) { m_state = seed; }

    /// The next number, 0..32767.
    int Next()
    {
        m_state = m_state * 214013U + 2531011U;
        return static_cast<int>((m_state >> 16) & 0x7FFFU);
    }

    /// An integer 0..n (0 for a negative n): the integer part of
    /// Next() / 32768 x (n + 1).
    int R(int n)
    {
        const int next = Next();
        if (n < 0) {
            return 0;
        }
        return static_cast<int>(static_cast<long long>(next) * (n + 1) / (kMax + 1));
    }

private:
    std::uint32_t m_state;
};
