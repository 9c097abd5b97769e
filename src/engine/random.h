#pragma once
// One seedable generator behind the game's random ranges.
//
// - Integer ranges exclude the upper bound; float ranges include both bounds.
// - The generator is xoshiro128**, so a seed gives the same numbers on every
//   machine.

#include <cstdint>

namespace sr {

class Random {
public:
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // min <= r < max; returns min when max <= min.
    int Range(int min, int max);
    // min <= r <= max.
    float Range(float min, float max);
    float Value();  // 0 ... 1 inclusive

private:
    uint32_t s_[4] = {1, 2, 3, 4};
};

namespace Rand {
int Range(int min, int max);
float Range(float min, float max);
float Value();
}  // namespace Rand

}  // namespace sr
