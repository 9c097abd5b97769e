// The staircase of the stairs ending.
//
// - Step labels add 0.1 in single precision and print at most 7 significant
//   digits, so ten steps read X 1 ... X 1.9.

#include "track/stairs.h"

#include <cstdio>

#include "engine/render/renderer.h"
#include "engine/ui/text.h"

namespace sr {

// Colours, labels and lowers the steps of a staircase. AssignValues rebuilds the records in Data
// from `all`, and the other operations read those records, so it must run before them. The new
// records have no label, so `txt` must be set again before Copy or multiplaytxt has any effect.
// Fold starts a routine that moves the step objects over about a second.
SR_COMPONENT(Stairs);

void stairsData::Describe(TypeInfo<stairsData>& t) {
    t.field("obj", &stairsData::obj)
        .field("_color", &stairsData::_color)
        .field("txt", &stairsData::txt)
        .field("InitHeight", &stairsData::InitHeight);
}

void Stairs::Describe(TypeInfo<Stairs>& t) {
    t.field("Data", &Stairs::Data)
        .field("all", &Stairs::all)
        .field("col", &Stairs::col)
        .method("AssignValues", &Stairs::AssignValues)
        .method("Apply", &Stairs::Apply)
        .method("Copy", &Stairs::Copy)
        .method("multiplaytxt", &Stairs::multiplaytxt)
        .method("Fold", &Stairs::Fold);
}

void Stairs::AssignValues() {
    std::vector<stairsData> fresh(all.size());
    const float n = float(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]) fresh[i].obj = &all[i]->gameObject();
        // Dividing by the count keeps the last step short of the gradient's end: ten steps sample
        // 0 to 0.9.
        fresh[i]._color = col.Evaluate(float(i) / n);
    }
    Data = std::move(fresh);
}

void Stairs::Apply() {
    for (auto& d : Data) {
        if (!d.obj) continue;
        if (auto* r = d.obj->GetComponentInChildren<Renderer>(true)) r->material().color = d._color;
    }
}

void Stairs::Copy() {
    if (Data.empty() || !Data[0].txt) return;
    Transform& first = Data[0].txt->transform();
    for (size_t i = 1; i < Data.size(); ++i) {
        if (!Data[i].txt) continue;
        Data[i].txt->transform().SetLocalPosition(first.localPosition());
        Data[i].txt->transform().SetLocalScale(first.localScale());
    }
}

std::string Stairs::MultiplierLabel(int index) {
    float v = 1.0f;
    // Repeated addition, as in multiplaytxt, keeps the rounding and so the text the same in both.
    for (int i = 0; i < index; ++i) v += 0.1f;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return std::string("X ") + buf;
}

void Stairs::multiplaytxt() {
    float v = 1.0f;
    for (auto& d : Data) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", double(v));
        if (d.txt) d.txt->text = std::string("X ") + buf;
        // Advances even past a record without a label, so the number follows the step's place in
        // Data.
        v += 0.1f;
    }
}

void Stairs::Fold(float height) {
    StartRoutine(FoldStairs(height));
}

Routine Stairs::FoldStairs(float height) {
    const float h = height - 0.15f;
    // Start heights are taken once, so the blend and the height test below don't shift as steps
    // move.
    for (auto& d : Data)
        if (d.obj) d.InitHeight = d.obj->transform().position().y;
    float t = 0;
    for (;;) {
        t += Time::deltaTime();
        for (size_t i = 0; i < Data.size(); ++i) {
            auto& d = Data[i];
            if (!d.obj || !(d.InitHeight > h)) continue;
            // With height 2, h is 1.85: steps that start above 1.85 go there, but the last
            // record's step ends at 2.
            float target = i + 1 == Data.size() ? h + 0.15f : h;
            Vec3 p = d.obj->transform().position();
            p.y = math::Lerp(d.InitHeight, target, t);
            d.obj->transform().SetPosition(p);
        }
        co_await NextFrame();
        if (t >= 1) co_return;
    }
}

}  // namespace sr
