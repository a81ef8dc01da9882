// RANROT-B: lagged Fibonacci with bit rotations.
#include "core/model/random_sequence.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace vessari {

// Fills the 17 state words from the seed with a multiply-and-subtract recurrence, sets the lags to
// 0 and 10 and discards nine outputs. Next adds the words at both lags, rotated left by 9 and 13,
// stores the sum and steps both lags down with wraparound to 16. It puts the sum's 32 bits into a
// double's mantissa to return a value in [0, 1).
void CRandomSequence::Init(std::uint32_t seed) {
    for (auto& w : m_w) {
        seed = 1u - seed * 1403630843u;
        w = seed;
    }
    m_p1 = 0;
    m_p2 = 10;
    for (int i = 0; i < 9; ++i) Next();
}

double CRandomSequence::Next() {
    const std::uint32_t y = std::rotl(m_w[static_cast<std::size_t>(m_p1)], 9) +
                            std::rotl(m_w[static_cast<std::size_t>(m_p2)], 13);
    m_w[static_cast<std::size_t>(m_p1)] = y;
    if (--m_p1 < 0) m_p1 = 16;
    if (--m_p2 < 0) m_p2 = 16;
    // Build 1.0 <= x < 2.0 from the 32 random bits as the mantissa, then shift down to [0, 1).
    const std::uint64_t bits = (static_cast<std::uint64_t>((y >> 12) | 0x3FF00000u) << 32) |
                               static_cast<std::uint32_t>(y << 20);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x - 1.0;
}

std::uint32_t randomWord(CRandomSequence& rnd, double scale) {
    const double v = std::trunc(rnd.Next() * scale);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
}

}  // namespace vessari
