// xoshiro128** behind the game's random ranges (see random.h).

#include "engine/random.h"

#include <algorithm>

#include "engine/world.h"

namespace sr {

namespace {
// Advances x in place, so calling it twice on one variable gives two different outputs.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) {
    // Needs k from 1 to 31, since a shift by 32 is undefined; the callers pass 7 and 11.
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = uint32_t(a);
    s_[1] = uint32_t(a >> 32);
    s_[2] = uint32_t(b);
    s_[3] = uint32_t(b >> 32);
    // An all-zero state would stay zero through every xor and shift, and NextU32 would return 0
    // forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    // Scales the draw by the span and keeps the high 32 bits. Range(2, 5) has span 3; a draw of
    // 0x80000000 gives 1, hence 3.
    return int(int64_t(min) + int64_t((uint64_t(NextU32()) * span) >> 32));
}

float Random::Value() {
    return float(double(NextU32()) / 4294967295.0);
}

float Random::Range(float min, float max) {
    float r = min + (max - min) * Value();
    // Rounding can step past an end. Sorting the bounds keeps std::clamp valid when min > max.
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

namespace Rand {
int Range(int min, int max) {
    return World::Current().random().Range(min, max);
}
float Range(float min, float max) {
    return World::Current().random().Range(min, max);
}
float Value() {
    return World::Current().random().Value();
}
}  // namespace Rand

}  // namespace sr
