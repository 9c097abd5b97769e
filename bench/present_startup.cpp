// What the window makes before or soon after its first picture, on the CPU
// alone (no GL needed): the glyphs of the game's character set and the two
// sprite sheets. Each is now made when first drawn or a little a frame after
// the first picture, so these figures are the work spread over the first
// frames, not a wait before the game shows.
//
// BM_FontOpen: reading the font file (what the first frame always pays).
// BM_BakeCharacterSet: every glyph of the character set as a distance field.
// BM_PaintParticleSheet, BM_PaintIconSheet: every look of each sheet.

#include <benchmark/benchmark.h>

#include "present/font.h"
#include "present/sprite_atlas.h"

namespace sr::present {
namespace {

void BM_FontOpen(benchmark::State& state) {
    for (auto _ : state) {
        Font font(DefaultFontPath());
        benchmark::DoNotOptimize(font.lineHeight(10));
    }
}
BENCHMARK(BM_FontOpen)->Unit(benchmark::kMillisecond);

void BM_BakeCharacterSet(benchmark::State& state) {
    for (auto _ : state) {
        Font font(DefaultFontPath());
        while (font.BakeAhead(16)) {
        }
        benchmark::DoNotOptimize(font.TakeAtlasPatches());
    }
}
BENCHMARK(BM_BakeCharacterSet)->Unit(benchmark::kMillisecond);

void BM_PaintParticleSheet(benchmark::State& state) {
    Font font(DefaultFontPath());
    for (auto _ : state) benchmark::DoNotOptimize(PaintParticleSheet(font));
}
BENCHMARK(BM_PaintParticleSheet)->Unit(benchmark::kMillisecond);

void BM_PaintIconSheet(benchmark::State& state) {
    Font font(DefaultFontPath());
    for (auto _ : state) benchmark::DoNotOptimize(PaintIconSheet(font));
}
BENCHMARK(BM_PaintIconSheet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sr::present

BENCHMARK_MAIN();
