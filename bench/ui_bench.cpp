// Interface costs per frame: a thousand counter labels rewritten every frame
// (the target is under 0.2 ms a frame), and building the window's draw list
// for them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/ui/ui.h"

namespace sr {
namespace {

// A label that shows a rolling number, as the coin counter does.
class RollingLabel : public Behaviour {
public:
    // Update uses this pointer unchecked, so it must be set before the first Step, as LabelWorld
    // does right after adding the component.
    Text* label = nullptr;
    int value = 0;
    static void Describe(TypeInfo<RollingLabel>&) {}

protected:
    void Update() override {
        // A steady step of 7 gives a different string each frame, "$7" and then "$14", so no frame
        // repeats the previous text.
        value += 7;
        label->text = "$" + std::to_string(value);
    }
};
SR_COMPONENT(RollingLabel);

struct LabelWorld {
    std::filesystem::path dir;
    std::unique_ptr<World> world;

    explicit LabelWorld(int labels) {
        dir = std::filesystem::temp_directory_path() / "stackrun-ui-bench";
        std::filesystem::create_directories(dir);
        WorldOptions o;
        o.dataDir = dir;
        o.seeded = true;
        world = std::make_unique<World>(o);
        GameObject& canvas = world->CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        for (int i = 0; i < labels; ++i) {
            GameObject& g = world->CreateObject("Label" + std::to_string(i), &canvas.transform());
            auto& rt = g.AddComponent<RectTransform>();
            // Ten columns 100 apart and rows 18 apart: label 0 sits at (-450, -900) and label 999,
            // in column 9 of row 99, at (450, 882).
            rt.anchoredPosition = {float(i % 10) * 100 - 450, float(i / 10) * 18 - 900};
            rt.sizeDelta = {100, 18};
            auto& text = g.AddComponent<Text>();
            g.AddComponent<RollingLabel>().label = &text;
        }
        // One frame runs here so that first-frame work stays out of the timed loops.
        world->Step();
    }
    ~LabelWorld() {
        // The world goes first because its data folder is the one removed below.
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_ThousandLabelsChangingEveryFrame(benchmark::State& state) {
    LabelWorld w(1000);
    for (auto _ : state) w.world->Step();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandLabelsChangingEveryFrame)->Unit(benchmark::kMillisecond);

void BM_DrawListOfThousandLabels(benchmark::State& state) {
    LabelWorld w(1000);
    auto& ui = w.world->Service<UiService>();
    std::vector<UiDrawItem> items;
    // The world is not stepped here, so the loop times collection alone, into one vector reused
    // across iterations.
    for (auto _ : state) {
        ui.CollectDrawList(items);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_DrawListOfThousandLabels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sr

BENCHMARK_MAIN();
