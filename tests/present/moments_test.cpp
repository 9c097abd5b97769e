// The game's key moments as a new player sees them, at phone sizes: the menu,
// a math wall, a gambling wall before and after its reveal, the staircase and
// every end screen. Each picture is checked for what makes it readable: no
// two texts of one layer overlap, the gate halves wear their good and bad
// colours, the bet's result is spelled out.
//
// With STACKRUN_SHOTS set to a folder, every moment is also written there as
// a PNG (for looking at them), and the texts drawn in it are listed on
// standard output with their rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "ads/ad_pacing.h"
#include "ads/ad_triggers.h"
#include "ads/ads_initilizer.h"
#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/ui/text.h"
#include "game/data/game_data.h"
#include "game/flow/game_manager.h"
#include "image_checks.h"
#include "platform/platform.h"
#include "present/image.h"
#include "present/present_service.h"
#include "present/window.h"
#include "runner/player_movement.h"
#include "store/stall.h"
#include "support/finger.h"
#include "support/level_test.h"
#include "support/store_entry.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/pickable.h"
#include "track/slide_on_money.h"
#include "track/track_trigger.h"

namespace sr::present {
namespace {

struct Shot {
    int width = 0, height = 0;
    Image image;
    std::vector<DrawnText> texts;
    UiFrame ui;             // what was drawn over the scene, back to front
    OverlayLayout overlay;  // where the phone's overlays went
};

const char* LayerName(TextLayer layer) {
    return layer == TextLayer::World ? "world" : "interface";
}

// Pairs of texts whose letters overlap or touch, as readable lines: two of
// one layer, or an interface text over a label in the world that is near
// enough to be read (a banner over the runner's amount reads as badly as two
// labels on each other; the far walls' tiny values under the menu's title
// are scenery). `height` is the picture's.
std::string Overlaps(const std::vector<DrawnText>& texts, int height) {
    std::ostringstream out;
    auto readable = [&](const DrawnText& t) {
        return t.layer == TextLayer::Interface || t.rect.height() >= 0.025f * float(height);
    };
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const DrawnText &a = texts[i], &b = texts[j];
            if (a.text.empty() || b.text.empty()) continue;
            if (a.layer != b.layer && !(readable(a) && readable(b))) continue;
            // Across layers, a clear gap of a fifth of the smaller text's height.
            const float gap =
                a.layer == b.layer ? 2 : 0.2f * std::min(a.rect.height(), b.rect.height());
            float w = std::min(a.rect.x1, b.rect.x1) - std::max(a.rect.x0, b.rect.x0);
            float h = std::min(a.rect.y1, b.rect.y1) - std::max(a.rect.y0, b.rect.y0);
            if (w > -gap && h > -gap)
                out << "\"" << a.text << "\" (" << LayerName(a.layer) << ") and \"" << b.text
                    << "\" (" << LayerName(b.layer) << ")\n";
        }
    return out.str();
}

// Texts cut by the screen's edge: partly on the picture, partly off it. A
// label wholly off the picture is simply not seen.
std::string CutOff(const std::vector<DrawnText>& texts, int width, int height) {
    std::ostringstream out;
    const float w = float(width), h = float(height);
    for (const DrawnText& t : texts) {
        const PixelRect& r = t.rect;
        if (t.text.empty() || r.x1 <= 0 || r.x0 >= w || r.y1 <= 0 || r.y0 >= h) continue;
        if (r.x0 < 0 || r.y0 < 0 || r.x1 > w || r.y1 > h)
            out << "\"" << t.text << "\" (" << LayerName(t.layer) << ") at " << r.x0 << "," << r.y0
                << " - " << r.x1 << "," << r.y1 << "\n";
    }
    return out.str();
}

// The drawn text that starts with `prefix` (the first one), or null.
const DrawnText* DrawnStarting(const Shot& s, const std::string& prefix) {
    for (const DrawnText& t : s.texts)
        if (t.text.rfind(prefix, 0) == 0) return &t;
    return nullptr;
}

const DrawnText* Drawn(const Shot& s, const std::string& text) {
    for (const DrawnText& t : s.texts)
        if (t.text == text) return &t;
    return nullptr;
}

bool AnyWorldText(const Shot& s) {
    return std::any_of(s.texts.begin(), s.texts.end(),
                       [](const DrawnText& t) { return t.layer == TextLayer::World; });
}

// The colour just under a text, on whatever it is written on (y from the bottom).
Rgb Below(const Shot& s, const DrawnText& t) {
    float x = 0.5f * (t.rect.x0 + t.rect.x1), y = t.rect.y0 - 0.35f * t.rect.height();
    return At(s.image, x / float(s.image.width - 1), 1 - y / float(s.image.height - 1));
}
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}
bool Cyan(Rgb c) {
    return c.g > c.r + 50 && c.b > c.r + 50;
}
bool Pink(Rgb c) {
    return c.r > c.g + 40 && c.b > c.g + 10;
}
// The rails along a narrowed causeway.
bool RailRed(Rgb c) {
    return c.r > 170 && c.g < 110 && c.b < 100;
}
// The wood of the plank bridge.
bool Wood(Rgb c) {
    return c.r > c.g + 25 && c.g > c.b + 15 && c.r > 110 && c.r < 220;
}

class MomentsTest : public test::LevelTest {
protected:
    MomentsTest() {
        options.screenWidth = 540;
        options.screenHeight = 960;
        Restart();
    }

    Shot Take(const std::string& name, int frames = 8, int width = 540, int height = 960) {
        Shot s;
        s.width = width;
        s.height = height;
        {
            OffscreenRun run(world(), width, height);
            for (int f = 0; f < frames; ++f) run.Frame();
            s.image = run.Read();
            s.texts = run.drawnTexts();
            s.ui = world().Service<PresentService>().ui();
            s.overlay = world().Service<PresentService>().overlay();
        }
        world().SetScreenSize(540, 960);
        if (const char* dir = std::getenv("STACKRUN_SHOTS")) {
            WritePng(std::filesystem::path(dir) / (name + ".png"), s.image);
            for (const DrawnText& t : s.texts)
                std::printf("%s: %s \"%s\" %.0f %.0f %.0f %.0f\n", name.c_str(),
                            t.layer == TextLayer::World ? "world" : "ui", t.text.c_str(), t.rect.x0,
                            t.rect.y0, t.rect.x1, t.rect.y1);
        }
        return s;
    }
    // No two texts on each other, none cut by the screen's edge.
    void ExpectReadable(const Shot& s) {
        EXPECT_EQ(Overlaps(s.texts, s.height), "") << "texts on each other";
        EXPECT_EQ(CutOff(s.texts, s.width, s.height), "") << "texts cut by the screen's edge";
    }

    // Runs until the runner is `before` units in front of the first wall of type W.
    template <class W>
    W* RunUpTo(float before) {
        std::vector<W*> walls = world().FindObjectsOfType<W>();
        std::sort(walls.begin(), walls.end(), [](W* a, W* b) {
            return a->transform().position().z < b->transform().position().z;
        });
        if (walls.empty()) return nullptr;
        W* wall = walls.front();
        float z = wall->transform().position().z - before;
        player().transform().SetPosition({0, 0, z - 3});
        world().RunUntil([&] { return player().transform().position().z >= z; }, 60 * 10);
        return wall;
    }
    void FinishWith(int cash) {
        hand().totalCash = cash;
        player().transform().SetPosition({0, 0, 236});
        world().RunUntil([&] { return hub().phase() == GameManager::Phase::Complete; }, 60 * 40);
        ASSERT_EQ(hub().phase(), GameManager::Phase::Complete);
        world().RunSeconds(1.5f);
    }
    // The near face of the first marker of the level on show calling `method`.
    float MarkerZ(const std::string& method) {
        float best = 1e9f;
        for (TrackTrigger* t : world().FindObjectsOfType<TrackTrigger>())
            for (const EventCall& c : t->OnPlayerEnter.calls)
                if (c.method == method) best = std::min(best, t->transform().position().z);
        return best;
    }
    // The bet's result banner is up (after the stakes it shows over the close-up).
    bool DrawnBanner() {
        GameManager* gm = GameManager::Instance();
        if (!gm || !gm->WonText || !gm->WonText->gameObject().activeInHierarchy()) return false;
        const std::string& t = gm->WonText->text;
        return t.rfind("WON $", 0) == 0 || t.rfind("LOST $", 0) == 0;
    }
    // Level 1 started and lost: the fail screen is up.
    void FailLevelOne() {
        Play(0);
        hub().startGame();
        world().RunSeconds(1);
        hand().Action(MathTypes::SubtructCash, 100000);
        world().RunUntil([&] { return hub().phase() == GameManager::Phase::Failed; }, 60 * 10);
        ASSERT_EQ(hub().phase(), GameManager::Phase::Failed);
        world().RunSeconds(1);
    }
};

TEST_F(MomentsTest, TheMenuShowsOneHint) {
    Play(0);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Shot s = Take("menu_" + std::to_string(w), 10, w, h);
        ExpectReadable(s);
        EXPECT_TRUE(Drawn(s, "Tap to play"));
        EXPECT_FALSE(Drawn(s, "Drag to steer")) << "one hint on the menu";
    }
}

// The first screen a new player sees, the privacy terms over the start-up
// scene: the game's title in its own yellow (not dimmed to olive), the
// panel's texts readable.
TEST_F(MomentsTest, TheFirstLaunch) {
    world().SetBuildList({"scenes/startup.json", "scenes/game.json"});
    world().LoadScene(0);
    world().RunSeconds(1.5f);
    ASSERT_TRUE(Find("Canvas/PP").activeInHierarchy());
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("first_launch_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        const DrawnText* title = Drawn(s, "STACK RUN");
        ASSERT_TRUE(title && Drawn(s, "ACCEPT"));
        const PixelRect& r = title->rect;
        auto yellow = [](Rgb c) { return c.r > 220 && c.g > 180 && c.b < 110; };
        EXPECT_GT(Share(s.image, r.x0 / float(w), 1 - r.y1 / float(h), r.x1 / float(w),
                        1 - r.y0 / float(h), yellow),
                  0.15)
            << "the title in the game's yellow";
    }
}

TEST_F(MomentsTest, AMathWallReadsAsTwoValues) {
    Play(0);
    hub().startGame();
    world().RunSeconds(0.5f);
    MathWall* wall = RunUpTo<MathWall>(9);
    ASSERT_TRUE(wall);
    const Pickable& left = *wall->LeftSide.Obj;
    const Pickable& right = *wall->RightSide.Obj;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Shot s = Take("math_wall_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        // Each half has its own label, left of and right of the middle, on
        // a pane in its good (cyan) or bad (pink) colour.
        const DrawnText* l = nullptr;
        const DrawnText* r = nullptr;
        for (const DrawnText& t : s.texts) {
            if (t.layer != TextLayer::World) continue;
            float x = 0.5f * (t.rect.x0 + t.rect.x1);
            if (!l && t.text == left.Txt->text && x < 0.5f * float(w)) l = &t;
            if (!r && t.text == right.Txt->text && x > 0.5f * float(w)) r = &t;
        }
        ASSERT_TRUE(l && r) << "the wall's two labels";
        EXPECT_GT(r->rect.x0 - l->rect.x1, 0.01f * float(w)) << "clear space between the halves";
        auto good = [](MathTypes m) {
            return m == MathTypes::AddCash || m == MathTypes::MultiplayCash;
        };
        for (auto [label, side] : {std::pair{l, &wall->LeftSide}, std::pair{r, &wall->RightSide}}) {
            Rgb c = Below(s, *label);
            EXPECT_TRUE(good(side->type) ? Cyan(c) : Pink(c))
                << label->text << " is on " << c.r << "," << c.g << "," << c.b;
        }
    }
}

// A big amount in hand: the pile reads as a lot of money but the next wall's
// two values stay in view, each on its pane, not behind the bills. $5000 is the
// most bills the hand shows; $80000 is far past it.
TEST_F(MomentsTest, ABigPileLeavesTheNextWallInView) {
    for (int cash : {5000, 80000}) {
        SCOPED_TRACE(cash);
        Play(0);
        hub().startGame();
        hand().speed = 100;  // the bills all there at once
        hand().totalCash = cash;
        world().RunSeconds(0.5f);
        MathWall* wall = RunUpTo<MathWall>(12);
        ASSERT_TRUE(wall);
        ASSERT_EQ(hand().TotalCashObjOnHand, hand().MaxCashLimit) << "the fullest pile";
        const Pickable& left = *wall->LeftSide.Obj;
        const Pickable& right = *wall->RightSide.Obj;
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            SCOPED_TRACE(w);
            Shot s = Take("stack_" + std::to_string(cash) + "_" + std::to_string(w), 4, w, h);
            ExpectReadable(s);
            for (auto [label, side] : {std::pair{left.Txt->text, &wall->LeftSide},
                                       std::pair{right.Txt->text, &wall->RightSide}}) {
                const DrawnText* t = nullptr;
                for (const DrawnText& d : s.texts)
                    if (d.layer == TextLayer::World && d.text == label) t = &d;
                ASSERT_TRUE(t) << label;
                const bool good =
                    side->type == MathTypes::AddCash || side->type == MathTypes::MultiplayCash;
                // The pane shows all along the value's foot, where a pile
                // rising in front of the wall would first cross it.
                const PixelRect& r = t->rect;
                const float y = r.y0 - 0.35f * r.height();
                for (float f : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
                    const float x = r.x0 + f * r.width();
                    Rgb c = At(s.image, x / float(w - 1), 1 - y / float(h - 1));
                    EXPECT_TRUE(good ? Cyan(c) : Pink(c))
                        << label << " at " << x << "," << y << " is on " << c.r << "," << c.g << ","
                        << c.b;
                }
            }
        }
        Restart();
    }
}

TEST_F(MomentsTest, AGamblingWallBeforeAndAfterTheReveal) {
    Play(2);
    hub().startGame();
    world().RunSeconds(0.5f);
    hand().totalCash = 150;  // a bet of 5 s
    GamblingWall* wall = RunUpTo<GamblingWall>(6);
    ASSERT_TRUE(wall);
    world().RunUntil([&] { return player().CanAim; }, 60 * 10);
    world().RunSeconds(1.5f);
    Shot bet = Take("gambling_bet");
    ExpectReadable(bet);
    // The instruction above the wall, a caption on each half, the stakes
    // under their captions.
    const DrawnText* help = Drawn(bet, "DRAG LEFT OR RIGHT");
    ASSERT_TRUE(help && Drawn(bet, "TO BET"));
    // Read at a glance on the smallest phone: letters of at least 3% of
    // the screen's height.
    EXPECT_GE(help->rect.height(), 0.03f * 960) << "the instruction's letters";
    EXPECT_FALSE(Drawn(bet, "Drag to steer")) << "one instruction: a drag here bets";
    const GamblingObj& g = *wall->_GamblingObj;
    const DrawnText* leftName = Drawn(bet, g.LeftSide.Obj->_name);
    const DrawnText* rightName = Drawn(bet, g.RightSide.Obj->_name);
    ASSERT_TRUE(help && leftName && rightName);
    EXPECT_GT(help->rect.y0, leftName->rect.y1);
    EXPECT_LT(leftName->rect.x1, 270.0f);
    EXPECT_GT(rightName->rect.x0, 270.0f);
    for (auto [name, side] :
         {std::pair{leftName, g.LeftSide.Obj}, std::pair{rightName, g.RightSide.Obj}}) {
        const DrawnText* stake = Drawn(bet, side->Txt->text);
        ASSERT_TRUE(stake) << side->Txt->text;
        EXPECT_LT(stake->rect.y1, name->rect.y0) << "the stake under its caption";
        EXPECT_LT(std::abs((stake->rect.x0 + stake->rect.x1) - (name->rect.x0 + name->rect.x1)),
                  60.0f);
    }
    world().RunUntil([&] { return !player().CanAim; }, 60 * 10);
    world().RunSeconds(3.2f);
    Shot reveal = Take("gambling_reveal");
    ExpectReadable(reveal);
    // The close-up has the halves behind it: it says what was staked on each.
    const std::string stakes =
        g.LeftSide.Obj->_name + " $" + GameData::Sortrn(g.LeftSide.Obj->XValue()) + "\n" +
        g.RightSide.Obj->_name + " $" + GameData::Sortrn(g.RightSide.Obj->XValue());
    EXPECT_TRUE(Drawn(reveal, stakes)) << stakes;
    world().RunSeconds(1.2f);
    Shot after = Take("gambling_after");
    ExpectReadable(after);
    const int won = g.winnerSide.Obj->XValue();
    const DrawnText* banner = DrawnStarting(after, won > 0 ? "WON $" : "LOST $");
    ASSERT_TRUE(banner) << "no result banner";
    EXPECT_EQ(banner->layer, TextLayer::Interface);
    if (won > 0) {
        EXPECT_EQ(banner->text, "WON $" + GameData::Sortrn(2 * won));
    }
}

TEST_F(MomentsTest, TheStaircaseRide) {
    Play(0);
    hub().startGame();
    hand().totalCash = 3000;
    player().transform().SetPosition({0, 0, 236});
    world().RunUntil([&] { return hub().Ending1->canWork; }, 60 * 5);
    world().RunSeconds(1.5f);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        Shot s = Take("stairs_" + std::to_string(w), 6, w, h);
        ExpectReadable(s);
        // Nothing of the run stays: no steering hint, no amount over the runner.
        EXPECT_FALSE(Drawn(s, "Drag to steer"));
        EXPECT_FALSE(DrawnStarting(s, "$"));
        EXPECT_TRUE(DrawnStarting(s, "X 1")) << "the steps' multipliers";
    }
}

// Both forms of the reward panel, upright and on its side: every text on
// screen, the title under the HUD, no world label through the dimmer, the
// plain button's word and amount, the named unlock.
TEST_F(MomentsTest, TheCompleteScreens) {
    for (int level : {0, 1}) {
        Play(level);
        hub().startGame();
        FinishWith(300);
        const std::string name = level == 0 ? "complete_bar" : "complete_needle";
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
            SCOPED_TRACE(name + " at " + std::to_string(w));
            Shot s = Take(name + "_" + std::to_string(w), 6, w, h);
            ExpectReadable(s);
            for (const DrawnText& t : s.texts)
                if (t.layer == TextLayer::Interface) {
                    EXPECT_TRUE(t.rect.x0 >= 0 && t.rect.y0 >= 0 && t.rect.x1 <= float(w) &&
                                t.rect.y1 <= float(h))
                        << "\"" << t.text << "\" on screen";
                }
            const DrawnText* title = Drawn(s, "LEVEL COMPLETE!");
            const DrawnText* hud = DrawnStarting(s, "LEVEL 0");
            ASSERT_TRUE(title && hud);
            EXPECT_LT(title->rect.y1, hud->rect.y0) << "the title sits below the HUD";
            EXPECT_FALSE(AnyWorldText(s)) << "the dimmer hides the world's labels";
            EXPECT_TRUE(Drawn(s, "Claim"));
            EXPECT_TRUE(Drawn(s, "300")) << "the plain reward's amount";
            EXPECT_TRUE(Drawn(s, "NEXT UNLOCK"));
            EXPECT_TRUE(Drawn(s, "Roulette")) << "what the bar unlocks";
            if (level == 1) {
                const DrawnText* times = DrawnStarting(s, "X");
                ASSERT_TRUE(times) << "the multiplier under the needle, on the button";
                int k = std::stoi(times->text.substr(1));
                EXPECT_TRUE(Drawn(s, "+" + std::to_string(300 * k)));
            } else {
                EXPECT_TRUE(Drawn(s, "x5"));
                EXPECT_TRUE(Drawn(s, "1500"));
            }
        }
    }
}

// While progress cannot be saved a strip says so on every screen: on the
// picture, its white letters on red, clear of the HUD and of the screen's
// texts, buttons and panels.
TEST_F(MomentsTest, TheStripSayingProgressCannotBeSavedKeepsClearOfEveryScreen) {
    auto check = [&](const std::string& name) {
        SCOPED_TRACE(name);
        world().saveStatus().Failed("settings", "cannot create a file in /data: Not a directory");
        Shot s = Take("unsaved_" + name, 4);
        const PixelRect r = s.overlay.saveStrip;
        const DrawnText* label = Drawn(s, "Progress cannot be saved (Not a directory)");
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->rect.x0 >= r.x0 && label->rect.x1 <= r.x1 && label->rect.y0 >= r.y0 &&
                    label->rect.y1 <= r.y1)
            << "the text in its strip";
        EXPECT_GE(r.y0, 0.0f);
        EXPECT_LE(r.y1, 960.0f);
        for (const DrawnText& t : s.texts) {
            if (&t != label && t.layer == TextLayer::Interface) {
                EXPECT_FALSE(Overlap(t.rect, r)) << "over \"" << t.text << "\"";
            }
        }
        for (const UiCommand& c : s.ui.commands) {
            const auto* shape = std::get_if<UiRect>(&c);
            if (!shape || (shape->color.w < 0.05f && shape->image.empty())) continue;
            const PixelRect& o = shape->rect;
            if (o.x0 == r.x0 && o.y0 == r.y0 && o.x1 == r.x1 && o.y1 == r.y1) continue;  // itself
            if (o.width() * o.height() >= 0.3f * 540 * 960) continue;  // a backdrop
            EXPECT_FALSE(Overlap(o, r))
                << "over a piece at " << o.x0 << "," << o.y0 << " - " << o.x1 << "," << o.y1;
        }
        // Legible: mostly the strip's red, with white letters on it.
        const float fx0 = r.x0 / 540, fx1 = r.x1 / 540, fy0 = 1 - r.y1 / 960, fy1 = 1 - r.y0 / 960;
        EXPECT_GT(Share(s.image, fx0 + 0.03f, fy0, fx1 - 0.03f, fy1,
                        [](Rgb c) { return c.r > 150 && c.g < 70 && c.b < 70; }),
                  0.5);
        EXPECT_GT(Share(s.image, fx0, fy0, fx1, fy1, White), 0.03);
        world().saveStatus().Saved("settings");
    };
    Play(0);
    check("menu");
    hub().startGame();
    world().RunSeconds(1);
    check("running");
    FinishWith(300);
    check("complete");
    FailLevelOne();
    check("fail");
    ASSERT_TRUE(test::OpenStore(world(), 150));
    world().RunSeconds(2);
    check("store");
}

TEST_F(MomentsTest, TheFailScreen) {
    FailLevelOne();
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("fail_" + std::to_string(w), 6, w, h);
        ExpectReadable(s);
        EXPECT_TRUE(Drawn(s, "Out of cash")) << "the screen says why";
        EXPECT_FALSE(AnyWorldText(s));
        // The revive button keeps clear of the runner in the middle of the screen.
        const DrawnText* revive = Drawn(s, "REVIVE");
        ASSERT_TRUE(revive);
        EXPECT_LT(revive->rect.y1, 0.36f * float(h));
    }
}

// Level 2's causeway narrows between red rails: the runner, pulled to the
// right, keeps inside them, and the rails show on both sides of it.
TEST_F(MomentsTest, TheNarrowedCauseway) {
    Play(1);
    hub().startGame();
    world().RunSeconds(0.5f);
    const float start = MarkerZ("ChangePathArea");
    ASSERT_LT(start, 1e8f);
    player().transform().SetPosition({1.8f, 0, start - 5});
    world().RunUntil([&] { return player().transform().position().z >= start + 6; }, 60 * 5);
    EXPECT_LT(player().transform().position().x, 1.0f) << "inside the narrow path";
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("narrow_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        EXPECT_GT(Share(s.image, 0.05f, 0.35f, 0.5f, 0.75f, RailRed), 0.002) << "the left rail";
        EXPECT_GT(Share(s.image, 0.5f, 0.35f, 0.95f, 0.75f, RailRed), 0.002) << "the right rail";
    }
}

// Level 5's causeway breaks off over the water; the runner walks the plank
// bridge across, out of the player's hands.
TEST_F(MomentsTest, ThePlankBridgeOverTheGap) {
    Play(4);
    hub().startGame();
    world().RunSeconds(0.5f);
    const float start = MarkerZ("MoveOnPoints");
    ASSERT_LT(start, 1e8f);
    player().transform().SetPosition({0, 0, start - 4});
    world().RunUntil([&] { return player().transform().position().z >= start + 4; }, 60 * 5);
    EXPECT_TRUE(player().TempStop) << "on the planks";
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("gap_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        EXPECT_GT(Share(s.image, 0.2f, 0.3f, 0.8f, 0.8f, Wood), 0.01) << "the planks";
    }
}

// The in-game interstitial's countdown, on its panel over the run.
TEST_F(MomentsTest, TheInGameAdCountdown) {
    StartAdsThatFill();
    Play(0);
    // A short interval, so the countdown comes up in the middle of the run;
    // level 1 plays without interstitials by the shipped pacing, so this is
    // a run as a player past the first levels sees it.
    Find("Canvas/GamePlay").GetComponent<ShowAd_InGame>()->adAfterEach = 15;
    AdPacing::instance->FirstAfterLevels = 0;
    hub().startGame();
    GameObject& panel = Find("Canvas/GamePlay/AdTimer");
    ASSERT_TRUE(world().RunUntil([&] { return panel.activeInHierarchy(); }, 60 * 40))
        << "the countdown comes up during the run";
    world().RunSeconds(3.5f);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("ad_countdown_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        const DrawnText* caption = Drawn(s, "AD IN");
        const DrawnText* count = Drawn(s, "07");
        ASSERT_TRUE(caption && count) << "the panel says an ad comes, in how many seconds";
        EXPECT_GT(count->rect.x0, caption->rect.x1) << "the seconds after the words";
        const DrawnText* hud = DrawnStarting(s, "LEVEL");
        ASSERT_TRUE(hud);
        EXPECT_FALSE(Overlap(caption->rect, hud->rect) || Overlap(count->rect, hud->rect))
            << "clear of the HUD";
        EXPECT_TRUE(DrawnStarting(s, "$")) << "over the running game";
    }
}

// The banner ad along the bottom of the screen, upright and on its side:
// the menu's upgrade cards and their prices, the fail screen's RETRY and the
// complete screen's buttons all sit above it.
TEST_F(MomentsTest, TheBannerKeepsClearOfTheScreens) {
    auto check = [&](const std::string& name, const std::string& mustShow) {
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
            SCOPED_TRACE(name + " at " + std::to_string(w) + "x" + std::to_string(h));
            Shot s = Take(name + "_banner_" + std::to_string(w), 4, w, h);
            const PixelRect b = s.overlay.banner;
            ASSERT_GT(b.width(), 0.0f) << "the banner is up";
            EXPECT_LT(b.height(), 0.15f * float(std::min(w, h))) << "a phone's banner, not more";
            ASSERT_TRUE(Drawn(s, mustShow));
            auto inBanner = [&](const PixelRect& r) {
                return r.x0 >= b.x0 - 1 && r.x1 <= b.x1 + 1 && r.y0 >= b.y0 - 1 && r.y1 <= b.y1 + 1;
            };
            for (const DrawnText& t : s.texts)
                if (t.layer == TextLayer::Interface && !inBanner(t.rect)) {
                    EXPECT_FALSE(Overlap(t.rect, b)) << "under the banner: \"" << t.text << "\"";
                }
            for (const UiCommand& c : s.ui.commands) {
                const auto* shape = std::get_if<UiRect>(&c);
                if (!shape || (shape->color.w < 0.05f && shape->image.empty())) continue;
                const PixelRect& o = shape->rect;
                if (inBanner(o) || o.width() * o.height() >= 0.3f * float(w * h)) continue;
                EXPECT_FALSE(Overlap(o, b)) << "a piece under the banner at " << o.x0 << "," << o.y0
                                            << " - " << o.x1 << "," << o.y1;
            }
        }
    };
    StartAdsThatFill();
    Play(0);
    world().RunSeconds(3);
    check("menu", "SPEED");
    FailLevelOne();
    check("fail", "RETRY");
    Play(0);
    hub().startGame();
    FinishWith(300);
    check("complete", "Claim");
}

// The store from its camera: the shop's sign over the back wall reads clear
// of the HUD's level and coins, at both phone sizes.
TEST_F(MomentsTest, TheStoreSignKeepsClearOfTheHud) {
    ASSERT_TRUE(test::OpenStore(world(), 150));
    world().RunSeconds(5);  // the walk-in over: the runner at the store's start point
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}, std::pair{1280, 720}}) {
        SCOPED_TRACE(w);
        Shot s = Take("store_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        const DrawnText* sign = Drawn(s, "FASHION STORE");
        const DrawnText* level = DrawnStarting(s, "LEVEL");
        ASSERT_TRUE(sign && level);
        EXPECT_LT(sign->rect.y1, level->rect.y0) << "the sign under the HUD";
        EXPECT_GT(sign->rect.x0, 0.0f);
        EXPECT_LT(sign->rect.x1, float(w)) << "the whole sign on screen";
        for (const DrawnText& t : s.texts)
            if (t.layer == TextLayer::Interface) {
                EXPECT_FALSE(Overlap(t.rect, sign->rect)) << "over \"" << t.text << "\"";
            }
    }
}

// The store's walk-in, from the moment its camera comes on to the runner at
// its start point, a picture every tenth of a second: at every moment all
// texts read clear (none on another, the HUD's level and coins over no label
// in the world, none cut by the screen's edge), and the shop's sign over the
// back wall never crosses the HUD, at both phone sizes.
TEST_F(MomentsTest, TheStoreWalkIn) {
    test::PlayStoreLevel(world());
    ASSERT_TRUE(test::RunOverTheFinish(world(), 150));
    for (int tenth = 0; tenth <= 25; ++tenth) {
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            SCOPED_TRACE(std::to_string(tenth) + " tenths of a second into the walk-in at " +
                         std::to_string(w));
            Shot s = Take("walk_in_" + std::to_string(tenth) + "_" + std::to_string(w), 1, w, h);
            ExpectReadable(s);
            const DrawnText* level = DrawnStarting(s, "LEVEL");
            ASSERT_TRUE(level);
            if (const DrawnText* sign = Drawn(s, "FASHION STORE")) {
                EXPECT_LT(sign->rect.y1, level->rect.y0) << "the sign under the HUD";
                for (const DrawnText& t : s.texts)
                    if (t.layer == TextLayer::Interface) {
                        EXPECT_FALSE(Overlap(t.rect, sign->rect)) << "over \"" << t.text << "\"";
                    }
            }
        }
        world().RunSeconds(0.1f);
    }
}

// The store at work, its stalls' counts and the customers' labels on screen
// whole, none cut by the screen's edge.
TEST_F(MomentsTest, TheStoreAtWork) {
    ASSERT_TRUE(test::OpenStore(world(), 150));
    world().RunSeconds(3);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        ExpectReadable(Take("store_work_" + std::to_string(w), 4, w, h));
    }
    // Stalls emptied: each says so, on screen.
    for (Stall* stall : world().FindObjectsOfType<Stall>())
        stall->UpdateItems(-stall->data.CurrentItems);
    world().RunSeconds(0.5f);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("store_empty_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        EXPECT_TRUE(Drawn(s, "EMPTY"));
    }
}

// The bet's result, won and lost: the banner says what the bet paid or cost,
// clear of the runner's amount and of the piles' labels.
TEST_F(MomentsTest, TheBetsResultWonAndLost) {
    bool seen[2] = {false, false};
    for (uint64_t seed = 1; seed < 40 && !(seen[0] && seen[1]); ++seed) {
        Restart(seed);
        Play(2);
        hub().startGame();
        world().RunSeconds(0.5f);
        hand().totalCash = 650;
        GamblingWall* wall = RunUpTo<GamblingWall>(6);
        ASSERT_TRUE(wall);
        world().RunUntil([&] { return player().CanAim; }, 60 * 10);
        // All on one side: a win pays double, a loss costs the whole stake.
        test::Finger finger(world());
        finger.Down(0.5f);
        world().Step();
        finger.MoveTo(seed % 2 ? 0.9f : 0.1f);
        world().RunUntil([&] { return !player().CanAim; }, 60 * 10);
        finger.Up();
        const GamblingObj& g = *wall->_GamblingObj;
        ASSERT_TRUE(world().RunUntil([&] { return bool(g.winnerSide.Obj); }, 60 * 10));
        world().RunUntil([&] { return DrawnBanner(); }, 60 * 10);
        world().RunSeconds(0.3f);
        const bool won = g.winnerSide.Obj->XValue() > 0;
        if (seen[won]) continue;
        seen[won] = true;
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            SCOPED_TRACE(std::string(won ? "won" : "lost") + " at " + std::to_string(w));
            Shot s =
                Take(std::string("bet_") + (won ? "won_" : "lost_") + std::to_string(w), 4, w, h);
            ExpectReadable(s);
            EXPECT_TRUE(DrawnStarting(s, won ? "WON $" : "LOST $"));
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both outcomes played";
}

// Rewards of five digits on both forms of the reward panel: the amounts keep
// clear of the multiplier and of the button's edges.
TEST_F(MomentsTest, FiveDigitRewards) {
    for (int level : {0, 1}) {
        Play(level);
        hub().startGame();
        FinishWith(4064);
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            SCOPED_TRACE(std::to_string(level) + " at " + std::to_string(w));
            Shot s =
                Take("complete_big_" + std::to_string(level) + "_" + std::to_string(w), 6, w, h);
            ExpectReadable(s);
            // The multiplier and its amount on the video button, a clear
            // space (a third of the text's height) between them.
            const DrawnText* times = nullptr;
            for (const DrawnText& t : s.texts)
                if (t.layer == TextLayer::Interface && t.text.size() >= 2 &&
                    (t.text[0] == 'X' || t.text[0] == 'x') && std::isdigit(t.text[1]) &&
                    t.rect.y1 < 0.4f * float(h))
                    times = &t;
            const DrawnText* amount = DrawnStarting(s, "+");
            if (times && amount) {
                EXPECT_GT(amount->rect.x0 - times->rect.x1, 0.3f * times->rect.height())
                    << "\"" << times->text << "\" and \"" << amount->text << "\" apart";
            }
        }
    }
}

// Cash gone: the runner stops where it lost, on the track and in sight,
// before the fail screen comes up.
TEST_F(MomentsTest, TheFailStop) {
    Play(0);
    hub().startGame();
    world().RunSeconds(1);
    hand().Action(MathTypes::SubtructCash, 100000);
    world().RunSeconds(0.8f);
    ASSERT_TRUE(player().failing());
    ASSERT_EQ(hub().phase(), GameManager::Phase::Running) << "the fail screen is not up yet";
    const Vec3 at = player().transform().position();
    EXPECT_LE(std::abs(at.x), player().RampWidth);
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(w);
        Shot s = Take("fail_stop_" + std::to_string(w), 4, w, h);
        ExpectReadable(s);
        EXPECT_FALSE(Drawn(s, "Out of cash")) << "the runner first, then the screen";
        EXPECT_FALSE(Drawn(s, "Drag to steer")) << "a stopped runner is not steered";
        // The runner stands on the road in the middle of the picture: its
        // shirt and hair on the light road.
        auto runner = [](Rgb c) { return (c.b > c.r + 60 && c.b > 150) || c.r + c.g + c.b < 200; };
        EXPECT_GT(Share(s.image, 0.4f, 0.5f, 0.6f, 0.66f, runner), 0.08)
            << "the runner in sight on the track";
        EXPECT_NEAR(player().transform().position().z, at.z, 1e-3f) << "it stays where it lost";
    }
}

}  // namespace
}  // namespace sr::present
