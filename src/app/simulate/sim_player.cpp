// A simulated player's game: a brain that looks at the running game once a
// frame and moves one finger (or the store's stick), and the records of what
// each level gave it.
//
// - The brain acts only through the input service: pointer down, move and
//   up on the screen, at the places of the buttons it presses. It never
//   calls game code and never changes game state itself.
// - Decisions are drawn from the player's own dice in the order the game
//   asks for them, so a run repeats exactly.
// - A level that has not ended after kLevelLimit seconds of the player's time ends
//   the player's game with the outcome "stuck" (and says so on stderr).

#include "app/simulate/sim_player.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "cash/cash_controller.h"
#include "engine/engine.h"
#include "engine/input/input_service.h"
#include "engine/input/joystick.h"
#include "engine/json_util.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/data/game_data.h"
#include "game/data/level_properties.h"
#include "game/flow/game_manager.h"
#include "platform/platform.h"
#include "runner/player_movement.h"
#include "store/bag_in_hand.h"
#include "store/cash_counter.h"
#include "store/idle_game_manager.h"
#include "store/stall.h"
#include "store/store_ledger.h"
#include "store/suplyer.h"
#include "store/unlock_stall.h"
#include "store/upgrading.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/pickable.h"
#include "track/slide_on_money.h"
#include "ui/end_screens.h"

namespace sr::sim {

namespace {

using Json = nlohmann::json;

// The count starts when the level is first loaded and is not restarted by a retry, so several
// failed runs together can use it up.
constexpr double kLevelLimit = 900;  // seconds one level may take, retries, ads and store included

// Null gives false, so callers can pass an unset reference straight in. Pressable makes the same
// promise for buttons.
bool Visible(const GameObject* g) {
    return g && g->activeInHierarchy();
}

bool Pressable(const Button* b) {
    return b && b->interactable && b->isActiveAndEnabled();
}

// Something on the track the runner meets: a math wall, a gambling wall or
// a pickup.
struct TrackThing {
    std::string name;
    float z = 0;
    // At least one of these three is set. They point into the loaded scene, so a TrackThing is
    // good only until the next load, when Track rebuilds the list.
    MathWall* wall = nullptr;
    GamblingWall* gamble = nullptr;
    Pickable* pickup = nullptr;
};

// An errand in the store. The kind fixes the real type behind `what`, because StoreStep casts by
// it without checking: a Stall for Stock, a CashController for Collect, an UnlockStall for Zone. A
// new kind needs its own finish test there.
struct StoreTarget {
    enum class Kind { Fetch, Stock, Collect, Zone } kind;
    Vec3 where{0, 0, 0};
    Ref<Component> what;
    double until = 0;  // leave by then, whatever happens
};

// Look reads the game's phase and hands over to one method per phase, each of which does at most
// one thing and returns. The state has three lifetimes: the finger's lasts the whole game, the
// level's lasts from BeginLevel to EndLevel across retries, and the load's is reset by Look
// whenever the scene is loaded again. The world, population and profile are held by reference and
// must outlive the brain.
class Brain {
public:
    // The world is seeded with profile.seed itself, so the constant mixed in here starts the
    // player's choices from a different state than the game's own randomness.
    Brain(World& world, const Population& pop, const Profile& profile)
        : world_(world), pop_(pop), profile_(profile), dice_(profile.seed ^ 0x5EED5EEDull) {}

    // One look at the game and what the finger does about it, before the frame.
    void Look();

    bool done() const { return done_; }
    int finished() const { return finished_; }
    std::function<void(const Json&)> onRecord;
    int levelsWanted = 12;

private:
    // Game time, used for pauses, aiming, bets and store visits. Level length is measured with
    // Wall instead.
    double Now() const { return world_.clock().time; }
    // The player's own time: it goes on while a full-screen ad holds the game.
    double Wall() const { return world_.clock().unscaledTime; }
    InputService& Input() { return world_.Service<InputService>(); }
    // Takes fractions of the screen, not pixels. A finger that is already down is lifted first, so
    // two downs never follow each other without an up.
    void FingerDown(float fx, float fy) {
        if (fingerDown_) FingerUp();
        finger_ = {fx * float(world_.screenWidth()), fy * float(world_.screenHeight())};
        Input().PointerDown(finger_.x, finger_.y);
        fingerDown_ = true;
    }
    void FingerMove(float fx, float fy) {
        finger_ = {fx * float(world_.screenWidth()), fy * float(world_.screenHeight())};
        Input().PointerMove(finger_.x, finger_.y);
    }
    // Harmless when the finger is already up. Clearing stick_ makes the next Walk press the
    // joystick afresh instead of moving a finger that is no longer there.
    void FingerUp() {
        if (fingerDown_) Input().PointerUp(finger_.x, finger_.y);
        fingerDown_ = false;
        stick_ = false;
    }
    // A tap in the middle of the button: down now, up at the next look.
    void Tap(const GameObject& g) {
        const RectTransform* rt = g.GetComponent<RectTransform>();
        if (!rt) return;
        // Whatever the finger was doing, steering or holding the stick, has to end before the
        // button gets its own press.
        FingerUp();
        const Vec2 c = rt->screenRect().center();
        finger_ = c;
        Input().PointerDown(c.x, c.y);
        fingerDown_ = true;
        // Look lifts the finger at its next call, so the game steps one frame with the button
        // held.
        liftNext_ = true;
        // Tap sets the pause itself, so a caller that needs another length must set pause_ after
        // calling it.
        pause_ = Now() + Think();
    }
    // With a reaction delay of 0.4 s this gives 0.6 to 1.0 s. Each call draws from the dice, so
    // adding or removing one shifts every later decision of the player.
    double Think() { return 0.4 + profile_.reactionDelay * dice_.Uniform(0.5, 1.5); }

    void Startup();
    void Menu(GameManager& hub);
    void Run(GameManager& hub);
    void Bet(PlayerMovement& runner);
    void Failed(GameManager& hub);
    void Complete(GameManager& hub);
    void Store(GameManager& hub);
    bool StoreStep(GameManager& hub, Vec3 at);
    void Walk(Vec3 from, Vec3 to);

    void BeginLevel(GameManager& hub);
    void EndLevel(const char* outcome);
    void Quit(const char* outcome);
    void Track(GameManager& hub);
    std::vector<std::pair<std::string, int>> UpgradeLevels();
    std::set<std::string> Unlocked();
    int CheapestUpgrade();
    Json NextUnlockPrice();

    World& world_;
    const Population& pop_;
    const Profile& profile_;
    Dice dice_;

    // In pixels. It is kept so that the up event lands where the finger last was.
    Vec2 finger_{0, 0};
    bool fingerDown_ = false;
    bool liftNext_ = false;
    bool stick_ = false;
    Vec2 stickCenter_{0, 0};
    double pause_ = 0;  // no new action before this time
    bool done_ = false;
    int finished_ = 0;

    // The level being played.
    bool inLevel_ = false;
    // Counted from 0; the records and the message on stderr add 1.
    int visibleLevel_ = -1;
    // The world's load count at the last reset. A retry of the same level changes it too, which
    // the level number alone would not show.
    int loadSeen_ = -1;
    double levelStart_ = 0;
    Json record_;
    int attempts_ = 0;
    int revives_ = 0;
    bool menuSeen_ = false;
    Json failWalls_ = Json::array();
    int coinsBefore_ = 0;
    // Values taken as the level begins; EndLevel compares them with the current ones to find what
    // the level changed.
    std::vector<std::pair<std::string, int>> upgradesBefore_;
    // The store's zones as the level's first menu and its end found them
    // (the zones read their saves as the scene starts, after a load).
    std::set<std::string> unlockedBefore_, unlockedAfter_;
    StoreLedger ledgerBefore_;
    double storeSeconds_ = 0;

    // The scene load being played.
    std::vector<TrackThing> track_;
    std::string trackLevel_;
    int menuStep_ = 0;
    bool running_ = false;
    bool failSeen_ = false;
    bool revivedThisRun_ = false;
    // Stays the same while the runner nears one thing, so the dice are thrown once per thing and
    // not once per frame.
    int decided_ = -1;  // index in track_ of the thing the aim is for
    float aim_ = 0, nextAim_ = 0;
    double aimFrom_ = 0;
    float fingerX_ = 0.5f;
    double betStart_ = -1, betLength_ = 0, betSwitch_ = 0;
    bool betSplit_ = false;
    float betFirst_ = 20;
    int endStep_ = 0;
    double storeStart_ = -1, storeEnd_ = 0;
    std::optional<StoreTarget> target_;
    Vec3 lastPos_{0, 0, 0};
    double progressAt_ = 0;
    Ref<Joystick> joystick_;
    std::vector<StoreTarget::Kind> round_;
};

void Brain::Look() {
    // Comes before every early return below, so that a tap is released even while an ad shows or
    // the player is pausing.
    if (liftNext_) {
        FingerUp();
        liftNext_ = false;
    }
    if (Platform::Get().fullScreenAdShowing()) return;  // the ad plays to its end
    // Tested before the pause and the phases, so a game that never reaches a phase the brain can
    // act in still ends. It waits while an ad is up, but the ad's time counts once it has gone.
    if (inLevel_ && Wall() - levelStart_ > kLevelLimit) {
        std::cerr << "stackrun tool simulate: player " << profile_.player << " is stuck on level "
                  << visibleLevel_ + 1 << " (" << kLevelLimit << " s of play); the player stops\n";
        Quit("stuck");
        return;
    }
    // Scene 0 is the first in the build list, where play starts and where the terms may have to be
    // accepted.
    if (world_.activeSceneIndex() == 0) return Startup();
    GameManager* hub = GameManager::Instance();
    if (!hub) return;
    if (world_.sceneLoadCount() != loadSeen_) {
        // A fresh load of the game scene: a new level, or the same one again.
        loadSeen_ = world_.sceneLoadCount();
        // The level number moving on is what marks the last level as complete, not the press on
        // its end screen. The same number means a retry, which keeps the open record and its
        // counts.
        if (!inLevel_ || hub->playedVisibleLevelId() != visibleLevel_) {
            if (inLevel_) EndLevel("complete");
            // EndLevel may just have recorded the last level wanted; going on would open a record
            // that nobody asked for.
            if (done_) return;
            BeginLevel(*hub);
        }
        // Has to follow both calls above: EndLevel still needs the old track's size, and
        // BeginLevel replaces the record that Track writes the level's name into.
        Track(*hub);
        menuStep_ = 0;
        running_ = false;
        failSeen_ = false;
        revivedThisRun_ = false;
        endStep_ = 0;
        storeStart_ = -1;
        target_.reset();
        round_.clear();
        joystick_ = nullptr;
        pause_ = Now() + Think();
    }
    // Holds back every phase alike, steering included. Timers that must run on during a pause
    // belong above this line.
    if (Now() < pause_) return;
    switch (hub->phase()) {
        case GameManager::Phase::Menu:
            return Menu(*hub);
        case GameManager::Phase::Running:
            return Run(*hub);
        case GameManager::Phase::Failed:
            return Failed(*hub);
        case GameManager::Phase::Complete:
            return Complete(*hub);
    }
}

void Brain::Startup() {
    // The privacy terms on the first launch.
    for (Button* b : world_.FindObjectsOfType<Button>())
        if (b->gameObject().name == "AcceptBtn" && Pressable(b)) {
            Tap(b->gameObject());
            return;
        }
}

// Opens the level's record and notes the starting values. It runs once per level, not per try, so
// attempts, revives and spending add up over the retries.
void Brain::BeginLevel(GameManager& hub) {
    inLevel_ = true;
    visibleLevel_ = hub.playedVisibleLevelId();
    levelStart_ = Wall();
    attempts_ = 0;
    revives_ = 0;
    menuSeen_ = false;
    failWalls_ = Json::array();
    coinsBefore_ = GameData::Coins();
    upgradesBefore_ = UpgradeLevels();
    // Keeps a copy, not a reference, since EndLevel subtracts it from the ledger as it stands
    // then.
    ledgerBefore_ = StoreLedger::Get();
    storeSeconds_ = 0;
    // Drops events from before the level, such as those of the startup scene, so that EndLevel
    // counts only this level's ads.
    Platform::Get().events().ClearMemory();
    LevelProperties* level = hub.CurrentLevel();
    record_ = Json::object();
    record_["player"] = profile_.player;
    record_["level"] = visibleLevel_ + 1;
    record_["levelName"] = level ? level->gameObject().name : "";
    record_["ending"] = level && level->Ending == endingStyle::IdleGameEnding ? "store" : "stairs";
    record_["skill"] = std::round(profile_.skill * 1000) / 1000;
    record_["coinsBefore"] = coinsBefore_;
    record_["upgradePrice"] = CheapestUpgrade();
    // Filled in at the level's first menu, because the zones have not read their saves yet. These
    // three keys get a value now so that a level cut short still has them.
    record_["unlockPrice"] = nullptr;
    record_["payout"] = 0;
    record_["stairsStep"] = nullptr;
}

// Closes the record and hands it over, whatever the outcome. On "complete" the next scene is
// already loaded, so the values read here must be ones that outlast a load, or ones the brain
// noted earlier.
void Brain::EndLevel(const char* outcome) {
    inLevel_ = false;
    EventLog& log = Platform::Get().events();
    int videos = 0, interstitials = 0;
    for (const char* sdk : {"mediation", "secondnetwork"}) {
        // An event may stand for several, given by its count; without one it counts as 1.
        for (const Json* e : log.Find(sdk, "rewardReceived")) videos += e->value("count", 1);
        for (const Json* e : log.Find(sdk, "displayed"))
            if (e->value("adType", "") == "interstitial") interstitials += e->value("count", 1);
    }
    log.ClearMemory();
    Json& r = record_;
    r["outcome"] = outcome;
    r["attempts"] = attempts_;
    r["revives"] = revives_;
    r["failWalls"] = failWalls_;
    // Only the size is used: the things may point into a scene that has been replaced.
    r["wallCount"] = int(track_.size());
    r["coinsAfter"] = GameData::Coins();
    r["videos"] = videos;
    r["interstitials"] = interstitials;
    r["seconds"] = std::round((Wall() - levelStart_) * 100) / 100;
    Json bought = Json::array();
    const auto after = UpgradeLevels();
    for (const auto& [name, lvl] : after) {
        // An upgrade that was not in the first list is taken to have started at level 1.
        int before = 1;
        for (const auto& [n, l] : upgradesBefore_)
            if (n == name) before = l;
        // One entry per level gained: going from 2 to 4 adds the name twice.
        for (int i = before; i < lvl; ++i) bought.push_back(name);
    }
    r["upgrades"] = bought;
    Json unlocks = Json::array();
    // unlockedAfter_ starts as a copy of unlockedBefore_ at the first menu and is renewed on the
    // Complete screen, so a player who quits after failed runs shows no unlocks for that level.
    for (const std::string& u : unlockedAfter_)
        if (!unlockedBefore_.count(u)) unlocks.push_back(u);
    r["unlocks"] = unlocks;
    if (r["ending"] == "store") {
        const StoreLedger& now = StoreLedger::Get();
        r["store"] = {{"seconds", std::round(storeSeconds_ * 100) / 100},
                      {"paidAtCounter", now.paidAtCounter - ledgerBefore_.paidAtCounter},
                      {"collected", now.collected - ledgerBefore_.collected},
                      {"spentOnUnlocks", now.spentOnUnlocks - ledgerBefore_.spentOnUnlocks}};
    } else {
        r["store"] = nullptr;
    }
    // Only completed levels count towards levelsWanted. Levels ended as "quit" or "stuck" are
    // recorded too, but there Quit ends the game.
    if (std::string(outcome) == "complete") ++finished_;
    if (onRecord) onRecord(r);
    if (finished_ >= levelsWanted) done_ = true;
}

void Brain::Quit(const char* outcome) {
    FingerUp();
    if (inLevel_) EndLevel(outcome);
    done_ = true;
}

// What this level puts on the track, in the order the runner meets it.
void Brain::Track(GameManager& hub) {
    // Cleared before the check below, so that without a level no pointers into the old scene are
    // left.
    track_.clear();
    LevelProperties* level = hub.CurrentLevel();
    if (!level) return;
    // Past the last level every load draws a level: a retry may play another.
    trackLevel_ = level->gameObject().name;
    record_["levelName"] = trackLevel_;
    record_["ending"] = level->Ending == endingStyle::IdleGameEnding ? "store" : "stairs";
    // Looks at the level's direct children only; a wall nested deeper is not seen.
    for (const auto& child : level->gameObject().children()) {
        TrackThing t;
        t.name = child->name;
        t.z = child->transform().position().z;
        t.wall = child->GetComponent<MathWall>();
        t.gamble = child->GetComponent<GamblingWall>();
        t.pickup = child->GetComponent<Pickable>();
        // Pickups that do not stand alone, or that have AddCashInMain set, are not things to steer
        // for. The child still counts if it is also a wall.
        if (t.pickup && (!t.pickup->StandAlone || t.pickup->AddCashInMain)) t.pickup = nullptr;
        if (t.wall || t.gamble || t.pickup) track_.push_back(t);
    }
    // Run's search for the next thing and its search for the last one reached both rely on this
    // order. Things at the same z keep their order in the level, which keeps the indexes
    // repeatable.
    std::stable_sort(track_.begin(), track_.end(),
                     [](const TrackThing& a, const TrackThing& b) { return a.z < b.z; });
}

std::vector<std::pair<std::string, int>> Brain::UpgradeLevels() {
    std::vector<std::pair<std::string, int>> out;
    if (auto* up = world_.FindFirstObjectOfType<Upgrading>(true))
        for (const UpgradeThing& u : up->UpgradeButtons) out.emplace_back(u.Name, u.currentLvl());
    return out;
}

// Returns 0 when there is nothing to buy. Upgrades at their maximum or without a positive price
// are passed over: prices of 300, 0 and 200 give 200.
int Brain::CheapestUpgrade() {
    int best = 0;
    if (auto* up = world_.FindFirstObjectOfType<Upgrading>(true))
        for (const UpgradeThing& u : up->UpgradeButtons) {
            const int price = u.UpgradeForCoins();
            if (!u.AtMax() && price > 0 && (best == 0 || price < best)) best = price;
        }
    return best;
}

std::set<std::string> Brain::Unlocked() {
    // By what each zone unlocks (the stall, try room or decoration), as the
    // player sees it.
    std::set<std::string> out;
    // The name of what the zone unlocks is used if it is set, otherwise the zone's own. Two zones
    // with the same name merge into one entry.
    for (LockObjManager* lock : world_.FindObjectsOfType<LockObjManager>(true))
        if (UnlockStall* z = lock->UnlockPanel.get(); z && z->data.getUnlock_status())
            out.insert(lock->Obj ? lock->Obj->name : z->gameObject().name);
    return out;
}

Json Brain::NextUnlockPrice() {
    int best = 0;
    for (UnlockStall* z : world_.FindObjectsOfType<UnlockStall>(true))
        if (!z->data.getUnlock_status() && z->data.Unlock_Cost > 0 &&
            (best == 0 || z->data.Unlock_Cost < best))
            best = z->data.Unlock_Cost;
    // Null, not 0, says that no zone is left to buy.
    return best > 0 ? Json(best) : Json(nullptr);
}

// Takes one step per call: close the dialog, buy one upgrade, or start the run. After each tap the
// pause lets the game answer before the menu is read again.
void Brain::Menu(GameManager& hub) {
    // The rate-us dialog: closed.
    if (Visible(hub.RatePanel.get())) {
        for (Button* b : hub.RatePanel->GetComponentsInChildren<Button>())
            if (b->gameObject().name == "CloseBtn" && Pressable(b)) return Tap(b->gameObject());
    }
    // Once per level, on the first menu before any run, so that a retry does not move the starting
    // point of the unlocks.
    if (menuStep_ == 0 && attempts_ == 0 && !menuSeen_) {
        menuSeen_ = true;
        unlockedBefore_ = unlockedAfter_ = Unlocked();
        record_["unlockPrice"] = NextUnlockPrice();
    }
    // The upgrades the coins buy, each perhaps. A card that reads MAX sells
    // nothing: its button stays on screen, but a player does not press it.
    if (menuStep_ == 0) {
        // After a purchase the next look goes through all the cards again with fresh draws, so a
        // card refused once may still be bought. Only a pass that buys nothing leads on to the
        // run. With two affordable cards and a chance of 0.5, a pass ends that way one time in
        // four.
        if (auto* up = world_.FindFirstObjectOfType<Upgrading>()) {
            for (UpgradeThing& u : up->UpgradeButtons) {
                if (u.AtMax() || !Visible(u.coinsBtn.get()) ||
                    GameData::Coins() < u.UpgradeForCoins())
                    continue;
                if (!dice_.Chance(profile_.buyUpgrade)) continue;
                GameObject* press = u.coinsBtn.get();
                // The button may sit on a child; its centre is then the one to press.
                if (Button* b = press->GetComponentInChildren<Button>()) press = &b->gameObject();
                return Tap(*press);
            }
        }
        menuStep_ = 1;
        pause_ = Now() + Think();
        return;
    }
    // The first touch starts the run; the finger stays down to steer.
    ++attempts_;
    running_ = true;
    // Forgets the last run's thing and aim, so that the first thing ahead gets a new decision and
    // the runner starts out for the middle.
    decided_ = -1;
    aim_ = nextAim_ = 0;
    betStart_ = -1;
    fingerX_ = 0.5f;
    FingerDown(0.5f, 0.3f);
}

void Brain::Run(GameManager& hub) {
    PlayerMovement* runner = hub.Player.get();
    if (!runner) return;
    // Seen on many frames in a row; failSeen_ lets one record through. It is cleared once the
    // runner is going again, so a second fall after a revive is recorded as well.
    if (runner->failing()) {
        if (!failSeen_) {
            failSeen_ = true;
            // Where the run ended: the last thing on the track the runner reached.
            const float z = runner->transform().position().z;
            int at = -1;
            // The list is sorted, so the last match is the furthest one reached. The 1 m allowance
            // counts a thing just ahead: a runner stopped at 20 with things at 12, 20.8 and 35
            // failed at 20.8. Before the first thing, `at` stays -1 and the wall is null.
            for (size_t i = 0; i < track_.size(); ++i)
                if (track_[i].z <= z + 1.0f) at = int(i);
            Json f = {{"levelName", trackLevel_},
                      {"wall", at >= 0 ? Json(track_[size_t(at)].name) : Json(nullptr)},
                      {"at", at}};
            failWalls_.push_back(f);
            FingerUp();
        }
        return;
    }
    failSeen_ = false;
    // The store visit takes place while the phase is still Running, so it branches off here and
    // not in Look.
    if (hub.Ending2 && hub.Ending2->started()) return Store(hub);
    // The finger is up after a fall or the like. It goes down in the middle and steers from the
    // next look on.
    if (!fingerDown_) {
        fingerX_ = 0.5f;
        FingerDown(0.5f, 0.3f);
        return;
    }
    if (runner->CanAim) return Bet(*runner);
    // Ends the last bet, so that the next one makes its own draws.
    betStart_ = -1;
    const Vec3 pos = runner->transform().position();
    // How far from the middle to aim for a side: 2 m on a ramp 4 m wide, and never under 0.5 m on
    // a narrow one.
    const float side = std::max(0.5f, runner->RampWidth * 0.5f);
    // The next thing ahead.
    int next = -1;
    // A thing stays the next one until the runner is 0.3 m past it, so the runner does not turn
    // away while still going through.
    for (size_t i = 0; i < track_.size(); ++i)
        if (track_[i].z > pos.z - 0.3f) {
            next = int(i);
            break;
        }
    if (next != decided_) {
        decided_ = next;
        // The middle is the aim for a gambling wall, whose bet is steered by Bet, and for an open
        // track with nothing left ahead.
        float want = 0;
        if (next >= 0) {
            const TrackThing& t = track_[size_t(next)];
            const int cash = runner->_CashController ? runner->_CashController->totalCash : 0;
            // Drawn for every kind of thing, also where it is not used, so the number of decisions
            // does not depend on what stands there.
            const bool better = dice_.Chance(profile_.betterSide);
            if (t.wall) {
                const int l =
                    CashController::Apply(t.wall->LeftSide.type, t.wall->LeftSide.XValue, cash);
                const int r =
                    CashController::Apply(t.wall->RightSide.type, t.wall->RightSide.XValue, cash);
                // Compares the cash each side would leave; left is negative x, and a tie goes
                // right. If left leaves 15 and right 20 on a ramp 4 m wide, the better choice aims
                // at +2 and the worse at -2.
                const float good = l > r ? -side : side;
                want = better ? good : -good;
            } else if (t.pickup) {
                const bool helps =
                    CashController::Apply(t.pickup->type, t.pickup->XValue, cash) > cash;
                const float x = t.pickup->transform().position().x;
                const float away = x > 0 ? -side : side;
                // A careful player takes what helps and dodges what harms; a careless one does the
                // reverse. A harmful pickup at x = 1.5 is dodged to -side when `better` is true
                // and run into when it is false.
                want = (helps == better) ? x : away;
            }
            want += float(profile_.steeringError * dice_.Normal());
        }
        nextAim_ = want;
        // Until then the old aim stays in force, which is how a slow player turns late.
        aimFrom_ = Now() + profile_.reactionDelay;
    }
    if (Now() >= aimFrom_) aim_ = nextAim_;
    // The finger's offset from the middle follows the runner's distance to the aim.
    fingerX_ = std::clamp(0.5f + std::clamp((aim_ - pos.x) * 0.06f, -0.3f, 0.3f), 0.05f, 0.95f);
    FingerMove(fingerX_, 0.3f);
}

void Brain::Bet(PlayerMovement& runner) {
    const double now = Now();
    // The first look at a bet makes all its choices; the later ones only carry them out.
    if (betStart_ < 0) {
        betStart_ = now;
        const int cash = runner._CashController ? runner._CashController->totalCash : 0;
        betLength_ = GamblingWall::BetSeconds(cash);
        betSplit_ = dice_.Chance(profile_.splitBet);
        betFirst_ = dice_.Chance(0.5) ? 20.0f : -20.0f;
        // A split turns half way, a little late or early by the player's hand.
        betSwitch_ = betLength_ * std::clamp(0.5 + 0.15 * profile_.steeringError * dice_.Normal(),
                                             0.15, 0.85) +
                     profile_.reactionDelay * 0.3;
    }
    const float want = betSplit_ && now - betStart_ >= betSwitch_ ? -betFirst_ : betFirst_;
    float yaw = runner.transform().localEulerAngles().y;
    // Angles come as 0 to 360, so a slight left turn reads as 350. As -10 it can be compared with
    // the wanted 20 or -20.
    if (yaw > 180) yaw -= 360;
    // Here the finger is nudged from where it is, not placed as in Run. A step is at most 0.01 per
    // frame and shrinks once the yaw is within 10 degrees, so 5 degrees off moves it by 0.005.
    fingerX_ =
        std::clamp(fingerX_ + std::clamp((want - yaw) * 0.001f, -0.01f, 0.01f), 0.05f, 0.95f);
    FingerMove(fingerX_, 0.3f);
}

void Brain::Failed(GameManager& hub) {
    FailScreen* screen =
        hub.LevelFailScreen ? hub.LevelFailScreen->GetComponentInChildren<FailScreen>() : nullptr;
    if (!screen) return;
    if (endStep_ == 0) {
        // A revive by video, perhaps, once a run.
        endStep_ = 1;
        // The dice are thrown only when the button can be pressed. endStep_ is already 1 by then,
        // so a refused offer is not thought over again on the next frame.
        if (!revivedThisRun_ && Pressable(screen->RewardBtn.get()) &&
            dice_.Chance(profile_.watchVideo)) {
            revivedThisRun_ = true;
            ++revives_;
            pause_ = Now() + 2.0;  // the video starts, or the offer goes
            return Tap(screen->RewardBtn->gameObject());
        }
    }
    // attempts_ counts runs started on this level; a revive does not add one. With a limit of 6,
    // the sixth lost run ends the game instead of being retried.
    if (attempts_ >= pop_.maxAttempts) return Quit("quit");
    if (Pressable(screen->NormalBtn.get())) {
        endStep_ = 2;
        Tap(screen->NormalBtn->gameObject());
        // Set after the tap, since Tap writes its own pause.
        pause_ = Now() + 1.0;
    }
}

void Brain::Complete(GameManager& hub) {
    FingerUp();
    // Refreshed until the player acts on the screen, which takes in zones unlocked during the
    // store visit.
    if (endStep_ == 0) unlockedAfter_ = Unlocked();
    if (hub.Ending1 && hub.Ending1->rideEnded)
        record_["stairsStep"] = hub.Ending1->lastHitcollider.empty()
                                    ? Json(nullptr)
                                    : Json(hub.Ending1->lastHitcollider);
    // Written on every look, also after the last button press, so the record keeps the latest
    // total before the next load.
    record_["payout"] = hub.TempTotalCash;
    if (endStep_ >= 2) return;  // waiting for the next level
    // Two kinds of reward screen offer the same pair of buttons. Whichever one is in the scene is
    // used, and without either both stay null and nothing is pressed.
    Button* multi = nullptr;
    Button* normal = nullptr;
    if (auto* bar = world_.FindFirstObjectOfType<MultiRewardOnVideo>()) {
        multi = bar->MultiBtn.get();
        normal = bar->NormalBtn.get();
    } else if (auto* needle = world_.FindFirstObjectOfType<MultiReward_OnVideo>()) {
        multi = needle->MultiBtn.get();
        normal = needle->NormalBtn.get();
    }
    // The offer is considered once. If it is refused, the normal button can be pressed in the same
    // look.
    if (endStep_ == 0 && Pressable(multi)) {
        endStep_ = 1;
        if (dice_.Chance(profile_.watchVideo)) {
            pause_ = Now() + 2.0;
            return Tap(multi->gameObject());
        }
    }
    if (Pressable(normal)) {
        endStep_ = 2;
        Tap(normal->gameObject());
    }
}

void Brain::Walk(Vec3 from, Vec3 to) {
    // Looked up once and kept; Look drops it at each load.
    if (!joystick_) joystick_ = world_.FindFirstObjectOfType<Joystick>();
    Joystick* stick = joystick_.get();
    if (!stick) return;
    Vec2 d{to.x - from.x, to.z - from.z};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len < 1e-4f) return;
    // Full push from 0.7 m away, then easing off: 0.5 m gives 0.8. The 0.3 added keeps the player
    // moving over the last stretch.
    const float push = std::min(1.0f, len + 0.3f);
    d = d / len * push;
    // The press has to land on the stick's rest centre first. Later calls only move the finger,
    // until FingerUp clears stick_.
    if (!stick_) {
        FingerUp();
        stickCenter_ = stick->RestCenter();
        finger_ = stickCenter_;
        Input().PointerDown(finger_.x, finger_.y);
        fingerDown_ = true;
        stick_ = true;
    }
    finger_ = stickCenter_ + d * stick->FullDeflection();
    Input().PointerMove(finger_.x, finger_.y);
}

Vec3 CentreOf(const Component& c) {
    // The middle of the collider's bounds is the place to stand, as an object's own position may
    // lie at its edge or outside it.
    if (const Collider* col = c.gameObject().GetComponent<Collider>()) {
        const physics::Aabb b = col->bounds();
        return (b.min + b.max) * 0.5f;
    }
    return c.transform().position();
}

void Brain::Store(GameManager& hub) {
    const double now = Now();
    // The finger is still down from steering the run and must be lifted before it can take the
    // joystick.
    if (storeStart_ < 0) {
        FingerUp();
        storeStart_ = now;
        storeEnd_ = now + 2.0 + profile_.storeSeconds;  // the walk-in, then the visit
        pause_ = now + 2.0;
        return;
    }
    // Counted from the first look, so it takes in the two seconds of walking in. It is kept up to
    // date for EndLevel.
    storeSeconds_ = now - storeStart_;
    const Vec3 at = hub.Player->transform().position();
    // Tried again on each look until the button can be pressed, so the visit may last a little
    // longer than planned.
    if (now >= storeEnd_) {
        FingerUp();
        if (hub.IdleGameScreen)
            for (Button* b : hub.IdleGameScreen->GetComponentsInChildren<Button>())
                if (b->gameObject().name == "DoneButton" && Pressable(b))
                    return Tap(b->gameObject());
        return;
    }
    if (!StoreStep(hub, at)) {
        FingerUp();
        pause_ = now + 1.0;
    }
}

// Goes on with the errand in hand or picks the next; false when idle.
bool Brain::StoreStep(GameManager& hub, Vec3 at) {
    (void)hub;
    const double now = Now();
    BagInHand* bags = BagInHand::OfPlayer();
    auto near = [&](Vec3 p, float r) {
        const float dx = p.x - at.x, dz = p.z - at.z;
        return dx * dx + dz * dz < r * r;
    };
    if (target_) {
        StoreTarget& t = *target_;
        // The check on `what` must come before the casts below, as the object may have gone while
        // the player walked.
        bool finished = now >= t.until || !t.what;
        if (!finished) {
            switch (t.kind) {
                case StoreTarget::Kind::Fetch:
                    finished = bags && bags->BagCount >= bags->MaxBagLimit;
                    break;
                case StoreTarget::Kind::Stock: {
                    auto* s = static_cast<Stall*>(t.what.get());
                    finished =
                        !bags || bags->BagCount <= 0 || s->data.CurrentItems >= s->data.totalItems;
                    break;
                }
                case StoreTarget::Kind::Collect: {
                    finished = static_cast<CashController*>(t.what.get())->totalCash <= 0;
                    break;
                }
                case StoreTarget::Kind::Zone: {
                    auto* z = static_cast<UnlockStall*>(t.what.get());
                    finished = z->data.getUnlock_status() || GameData::Coins() <= 0 ||
                               !z->gameObject().activeInHierarchy();
                    break;
                }
            }
        }
        if (finished) {
            // `t` refers into target_, so it must not be used after this.
            target_.reset();
            FingerUp();
            pause_ = now + Think();
            return true;
        }
        // Close enough: the player stands still and the errand goes on until its own finish test
        // or its time limit. Renewing progressAt_ keeps standing from being taken for being stuck.
        if (near(t.where, 0.35f)) {
            if (stick_) FingerUp();  // stand in it
            progressAt_ = now;
            return true;
        }
        // Walking; a player who makes no headway for a while gives up the errand.
        const float dx = t.where.x - at.x, dz = t.where.z - at.z;
        const float ldx = t.where.x - lastPos_.x, ldz = t.where.z - lastPos_.z;
        // Headway is measured in squared distance from the last place that counted: from 2 m away,
        // 4.0 has to fall below 3.95. After 2 s without it, such as when walking against
        // something, the errand is dropped.
        if (dx * dx + dz * dz < ldx * ldx + ldz * ldz - 0.05f) {
            lastPos_ = at;
            progressAt_ = now;
        } else if (now - progressAt_ > 2.0) {
            target_.reset();
            FingerUp();
            return false;
        }
        Walk(at, t.where);
        return true;
    }
    // The next errand of the round; a new round when this one is done. A
    // round goes round the store in a player's order: the supplier, a stall,
    // the counter's pile, an unlock zone, each by the player's habit.
    auto start = [&](StoreTarget::Kind kind, Component& c) {
        // The place is taken once, at the start, so a target that moves is not followed. After 20
        // s the errand ends even if it is not done.
        target_ = StoreTarget{kind, CentreOf(c), Ref<Component>(&c), now + 20.0};
        lastPos_ = at;
        progressAt_ = now;
        // With this variable set, each errand is written to stderr; the play itself is unchanged.
        if (std::getenv("STACKRUN_SIM_TRACE"))
            std::cerr << "player " << profile_.player << " t=" << now << " errand " << int(kind)
                      << " to " << target_->where.x << "," << target_->where.z << "\n";
        return true;
    };
    if (round_.empty()) {
        using K = StoreTarget::Kind;
        // All four draws are made in this order for every new round, so changing one habit does
        // not shift the draws for the others within it.
        if (dice_.Chance(profile_.fetch)) round_.push_back(K::Fetch);
        if (dice_.Chance(profile_.stock)) round_.push_back(K::Stock);
        if (dice_.Chance(profile_.collect)) round_.push_back(K::Collect);
        if (dice_.Chance(profile_.standInZone)) round_.push_back(K::Zone);
        if (round_.empty()) return false;  // a look round, doing nothing
    }
    const StoreTarget::Kind kind = round_.front();
    // Removed before it is tried, so an errand that cannot be done now is skipped and does not
    // hold up the round.
    round_.erase(round_.begin());
    const int bagCount = bags ? bags->BagCount : 0;
    switch (kind) {
        case StoreTarget::Kind::Fetch:
            if (bags && bagCount < bags->MaxBagLimit)
                if (Suplyer* s = world_.FindFirstObjectOfType<Suplyer>()) return start(kind, *s);
            break;
        case StoreTarget::Kind::Stock: {
            if (bagCount <= 0) break;
            Stall* best = nullptr;
            // The unlocked stall with the fewest items that still has room; between equals, the
            // first one found.
            for (Stall* s : world_.FindObjectsOfType<Stall>())
                if (s->Unlocked && s->data.CurrentItems < s->data.totalItems &&
                    (!best || s->data.CurrentItems < best->data.CurrentItems))
                    best = s;
            if (best) return start(kind, *best);
            break;
        }
        case StoreTarget::Kind::Collect:
            // The errand is for the counter's CashController and not the counter itself, as the
            // finish test casts to that type.
            if (CashCounter* c = world_.FindFirstObjectOfType<CashCounter>();
                c && c->Cash && c->Cash->totalCash > 0)
                return start(kind, *c->Cash);
            break;
        case StoreTarget::Kind::Zone: {
            // Any coins at all will do, even fewer than the price. The player then goes to the
            // cheapest zone still locked and leaves it when the coins run out.
            if (GameData::Coins() <= 0) break;
            UnlockStall* best = nullptr;
            for (UnlockStall* z : world_.FindObjectsOfType<UnlockStall>())
                if (!z->data.getUnlock_status() &&
                    (!best || z->data.Unlock_Cost < best->data.Unlock_Cost))
                    best = z;
            if (best) return start(kind, *best);
            break;
        }
    }
    return true;  // nothing to do for this errand: on to the next
}

// Entries that are not strings are skipped. A list left empty is reported as a mistake in the
// file, since PlayGame takes the first scene without checking.
std::vector<std::string> ReadBuildList(World& world) {
    const auto file = world.contentDir() / "build.json";
    const Json j = ReadJsonFile(file);
    std::vector<std::string> scenes;
    if (j.is_object() && j.contains("scenes") && j["scenes"].is_array())
        for (const Json& s : j["scenes"])
            if (s.is_string()) scenes.push_back(s.get<std::string>());
    if (scenes.empty()) LoadContext(file.string()).Fail("expected {\"scenes\": [...]}");
    return scenes;
}

}  // namespace

// Plays one player's whole game in a world of its own and returns the game time it took, which is
// not the unscaled time the records use for their seconds. onRecord is called from inside Look,
// once for each level that ends.
double PlayGame(const Population& pop, const Profile& profile, const PlayOptions& options,
                const std::function<void(const Json&)>& onRecord) {
    std::error_code ec;
    // Deletes the whole data directory so that no save from an earlier run carries over. It must
    // therefore belong to this player alone. An error here is ignored, while one in creating it
    // again throws.
    std::filesystem::remove_all(options.dataDir, ec);
    std::filesystem::create_directories(options.dataDir);
    WorldOptions wo;
    wo.dataDir = options.dataDir;
    if (!options.contentDir.empty()) wo.contentDir = options.contentDir;
    wo.seed = profile.seed;
    wo.seeded = true;
    wo.headless = true;
    // Every frame has the same length, 1/60 s at the default 60 fps, however fast the machine
    // runs, which a repeatable run depends on.
    wo.frameTime = float(1.0 / pop.fps);
    World world(wo);
    Platform& platform = world.Service<Platform>();
    // Switched on before the first scene loads, because EndLevel counts videos and interstitials
    // from the events kept in memory.
    platform.events().KeepInMemory(true);
    if (!pop.platform.empty()) platform.LoadSettingsFile(world.content().Resolve(pop.platform));
    world.SetBuildList(ReadBuildList(world));
    world.LoadSceneFile(world.buildList()[0], 0);
    if (options.prepare) options.prepare(world);

    Brain brain(world, pop, profile);
    brain.levelsWanted = options.levels;
    brain.onRecord = onRecord;
    while (!brain.done()) {
        brain.Look();
        // Stops before stepping a game the player has already left.
        if (brain.done()) break;
        world.Step();
    }
    // Done while the world still exists, since it goes away when this function returns.
    world.settings().Flush();
    return world.clock().time;
}

}  // namespace sr::sim
