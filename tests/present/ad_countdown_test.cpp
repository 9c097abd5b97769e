// The in-play ad countdown never covers a wall the player must read.
//
// What the player must read: every math wall, gambling wall and pickup
// between the runner and the stretch he covers in the next 2.5 s (the time a
// player needs to read two values and move over), with all they show: their
// panels, values, a bet's captions and stakes. While he bets he stands at the
// wall, and the wall's stakes and results are read until he runs on.
//
// The scripted good player plays every shipped level with the countdown
// coming as often as the game lets it (an interval of 12 s, no wait after an
// interstitial), on a tall phone (9:19.5), a common one (9:16) and a tablet
// (3:4); on every frame of every countdown the panel's rectangle on the
// screen is checked against the drawn letters and panels of those walls, and
// no countdown runs while he is held at a bet.
//
// With STACKRUN_SHOTS set to a folder, each level's first countdown is
// written there as a PNG three seconds in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ads/ad_pacing.h"
#include "ads/ad_triggers.h"
#include "ads/ads_initilizer.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "flows/good_player.h"
#include "game/data/level_properties.h"
#include "platform/platform.h"
#include "present/image.h"
#include "present/present_service.h"
#include "present/window.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/pickable.h"

namespace sr::present {
namespace {

constexpr float kReadAhead = 2.5f;  // seconds of running

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

struct Shape {
    const char* name;
    int width, height;
};
constexpr Shape kShapes[] = {{"tall", 360, 780}, {"phone", 360, 640}, {"tablet", 480, 640}};

// One thing on the screen the player must read.
struct MustRead {
    std::string what;  // the object, and the text or "panel"
    PixelRect rect;
};

class AdCountdownTest : public test::GoodPlayerTest {
protected:
    Vec2 OnScreen(const SceneView& view, Vec3 p, bool& inFront, int width, int height) {
        const Vec4 clip = view.projection * view.view * Vec4(p, 1);
        inFront = clip.w > 0.05f;
        if (!inFront) return {0, 0};
        return {(clip.x / clip.w * 0.5f + 0.5f) * float(width),
                (clip.y / clip.w * 0.5f + 0.5f) * float(height)};
    }

    // The panels and drawn texts of `root` (a wall or a pickup), as drawn.
    void Collect(GameObject& root, const SceneView& view, const std::vector<DrawnText>& texts,
                 int width, int height, std::vector<MustRead>& out) {
        for (SpriteRenderer* s : root.GetComponentsInChildren<SpriteRenderer>()) {
            if (!s->isActiveAndEnabled() || s->color.a < 0.05f) continue;
            const Transform& t = s->transform();
            const Vec3 scale = t.lossyScale();
            const Vec3 r = t.right() * (0.5f * s->size.x * scale.x);
            const Vec3 u = t.up() * (0.5f * s->size.y * scale.y);
            PixelRect box{1e9f, 1e9f, -1e9f, -1e9f};
            bool all = true;
            for (Vec3 c : {t.position() - r - u, t.position() + r - u, t.position() - r + u,
                           t.position() + r + u}) {
                bool front = false;
                Vec2 p = OnScreen(view, c, front, width, height);
                all = all && front;
                box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                       std::max(box.y1, p.y)};
            }
            if (all) out.push_back({s->gameObject().Path() + " panel", box});
        }
        for (Text* label : root.GetComponentsInChildren<Text>()) {
            if (!label->isActiveAndEnabled() || label->text.empty()) continue;
            bool front = false;
            const Vec2 at = OnScreen(view, label->transform().position(), front, width, height);
            if (!front) continue;
            for (const DrawnText& d : texts) {
                if (d.layer != TextLayer::World || d.text != label->text) continue;
                const float slack = d.rect.height();
                if (at.x < d.rect.x0 - slack || at.x > d.rect.x1 + slack ||
                    at.y < d.rect.y0 - slack || at.y > d.rect.y1 + slack)
                    continue;
                out.push_back({label->gameObject().Path() + " \"" + d.text + "\"", d.rect});
            }
        }
    }

    // Everything the player must read on this frame.
    std::vector<MustRead> MustReadNow(const SceneView& view, const std::vector<DrawnText>& texts,
                                      int width, int height) {
        std::vector<MustRead> out;
        const float z = player().transform().position().z;
        const float reach = z + kReadAhead * player().RunSpeed();
        auto ahead = [&](const Component& c) {
            const float wz = c.transform().position().z;
            return wz >= z - 0.3f && wz <= reach;
        };
        for (MathWall* w : world().FindObjectsOfType<MathWall>())
            if (w->GetComponent<BoxCollider>() && ahead(*w))
                Collect(w->gameObject(), view, texts, width, height, out);
        for (GamblingWall* w : world().FindObjectsOfType<GamblingWall>()) {
            // Until he runs on: the bet, the outcome and the stakes' results.
            const bool betting = player().TempStop || player().CanAim || !player().CanMoveForword;
            if (ahead(*w) || (betting && std::abs(w->transform().position().z - z) < 3))
                Collect(w->gameObject(), view, texts, width, height, out);
        }
        for (Pickable* p : world().FindObjectsOfType<Pickable>()) {
            if (!p->StandAlone || !p->gameObject().activeInHierarchy()) continue;
            auto* c = p->GetComponent<Collider>();
            if (c && c->enabled() && ahead(*p))
                Collect(p->gameObject(), view, texts, width, height, out);
        }
        return out;
    }

    struct LevelResult {
        int countdownFrames = 0;
        int overABet = 0;      // countdown frames with the runner held at a bet
        int checkedReads = 0;  // must-read rects checked against the panel
        std::string covered;   // what the panel covered, first few
    };

    // Plays level `index` at `shape`, checking every frame of every countdown.
    LevelResult PlayLevel(int index, const Shape& shape, int interval) {
        options.frameTime = 1.0f / 30;  // a phone's browser at 30 fps
        options.screenWidth = shape.width;
        options.screenHeight = shape.height;
        Restart();
        StartAdsThatFill();
        AdPacing::instance->FirstAfterLevels = 0;
        AdPacing::instance->Cooldown = 0;
        GameData::LevelNo(index);
        GameData::VisibleLevelId(index);
        GameData::IsRated(1);
        Play();
        Find("Canvas/GamePlay").GetComponent<ShowAd_InGame>()->adAfterEach = interval;
        Tap();
        FingerDown();

        GameObject& panel = Find("Canvas/GamePlay/AdTimer");
        LevelResult result;
        std::unique_ptr<OffscreenRun> run;
        bool fingerDown = true, shot = false;
        int reported = 0;
        for (int frame = 0; frame < 30 * 150; ++frame) {
            const GameManager::Phase phase = hub().phase();
            if (phase != GameManager::Phase::Running) break;
            if (Find("Canvas/IdleGameScreen").activeInHierarchy()) break;
            // A full-screen ad holds the game: the finger lifts, and goes down
            // again to steer once it has closed.
            const bool held = world().clock().timeScale == 0;
            if (held && fingerDown) {
                Up();
                fingerDown = false;
            } else if (!held && !fingerDown) {
                FingerDown();
                fingerDown = true;
            }
            if (fingerDown) Steer();
            if (!panel.activeInHierarchy()) {
                run.reset();
                Step();
                continue;
            }
            if (!run) run = std::make_unique<OffscreenRun>(world(), shape.width, shape.height);
            run->Frame();
            if (!panel.activeInHierarchy()) continue;  // the countdown ended this frame
            ++result.countdownFrames;
            if (player().CanAim || !player().CanMoveForword) ++result.overABet;
            const Rect r = panel.GetComponent<RectTransform>()->screenRect();
            const PixelRect box{r.min.x, r.min.y, r.max.x, r.max.y};
            const PresentService& present = world().Service<PresentService>();
            const std::vector<DrawnText> texts = run->drawnTexts();
            const std::vector<MustRead> reads =
                MustReadNow(present.scene(), texts, shape.width, shape.height);
            result.checkedReads += int(reads.size());
            for (const MustRead& m : reads)
                if (Overlap(box, m.rect) && reported++ < 5) {
                    std::ostringstream o;
                    o << "t " << world().clock().time << " z " << player().transform().position().z
                      << " x " << player().transform().position().x << ": " << m.what << " at "
                      << m.rect.x0 << "," << m.rect.y0 << " - " << m.rect.x1 << "," << m.rect.y1
                      << " under the panel at " << box.x0 << "," << box.y0 << " - " << box.x1 << ","
                      << box.y1 << "\n";
                    result.covered += o.str();
                }
            if (!shot && result.countdownFrames == 30 * 3) {  // "07"
                shot = true;
                if (const char* dir = std::getenv("STACKRUN_SHOTS"))
                    WritePng(std::filesystem::path(dir) /
                                 ("countdown_" + std::string(shape.name) + "_level" +
                                  std::to_string(index + 1) + ".png"),
                             run->Read());
            }
        }
        Up();
        return result;
    }
};

TEST_F(AdCountdownTest, TheCountdownCoversNoWallThePlayerMustReadOnAnyScreen) {
    Play();
    const int levels = int(hub().Levels.size());
    ASSERT_GE(levels, 12);
    for (const Shape& shape : kShapes) {
        int frames = 0, reads = 0;
        for (int level = 0; level < levels; ++level) {
            // Two runs, the first countdown due 2 s and 8 s into the run:
            // between them the stretch where a countdown can come (later ones
            // are too near the finish for it).
            int levelFrames = 0;
            for (int interval : {12, 18}) {
                SCOPED_TRACE(std::string(shape.name) + ", level " + std::to_string(level + 1) +
                             ", an ad every " + std::to_string(interval) + " s");
                const LevelResult r = PlayLevel(level, shape, interval);
                EXPECT_EQ(r.covered, "")
                    << "the countdown's panel covers what the player must read";
                EXPECT_EQ(r.overABet, 0) << "a countdown over a bet";
                levelFrames += r.countdownFrames;
                reads += r.checkedReads;
            }
            // A bet ahead holds the later one back on some levels.
            EXPECT_GE(levelFrames, 30 * 10 - 2) << "a whole countdown on each level";
            frames += levelFrames;
        }
        // The check saw the countdowns over the walls, not an empty screen.
        EXPECT_GT(reads, frames) << shape.name;
        std::printf("%s: %d countdown frames, %d must-read rectangles checked\n", shape.name,
                    frames, reads);
    }
}

}  // namespace
}  // namespace sr::present
