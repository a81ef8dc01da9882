// The pseudo-random generator behind every random value of a new system (RANROT-B).
#pragma once

#include <array>
#include <cstdint>

namespace vessari {

class CRandomSequence {
public:
    CRandomSequence() { Init(kConstructionSeed); }
    explicit CRandomSequence(std::uint32_t seed) { Init(seed); }

    void Init(std::uint32_t seed);
    // 0 <= r < 1.
    double Next();

private:
    static constexpr std::uint32_t kConstructionSeed = 0x2F4E6A13;
    std::array<std::uint32_t, 17> m_w{};
    int m_p1 = 0;
    int m_p2 = 10;
};

// trunc(rand x scale) taken modulo 2^32, the form every random field uses.
std::uint32_t randomWord(CRandomSequence& rnd, double scale);

}  // namespace vessari
