// The level analyser and `stackrun tool levels`.
//
// - Every rule comes from the component that plays it (see the header); the
//   analyser only decides the order things happen in and who chooses what.
// - The walk over every choice keeps the set of amounts a path can carry at
//   each point (paths that fail are counted, not kept), so it stays exact
//   without listing the paths one by one.
// - Bets are walked from all-left to all-right in quarters, each with either
//   outcome.
// - Balance rules, for stairs levels: good play finishes; good play on the
//   first level rides at least four steps; best play reaches the top step on
//   at least a third of the levels. For every level: good play finishes and
//   the run lasts 25 to 45 s.

#include "game/analysis/level_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include "cash/cash_controller.h"
#include "engine/anim/animator.h"
#include "engine/json_util.h"
#include "engine/physics/collider.h"
#include "game/data/gate_types.h"
#include "game/data/level_properties.h"
#include "game/flow/game_manager.h"
#include "runner/player_movement.h"
#include "track/cash_drop.h"
#include "track/finish_line.h"
#include "track/gambling_wall.h"
#include "track/math_wall.h"
#include "track/pickable.h"
#include "track/slide_on_money.h"
#include "track/stairs.h"
#include "track/track_trigger.h"

namespace sr {

namespace {

constexpr float kMinRunSeconds = 25, kMaxRunSeconds = 45;
constexpr int kFirstLevelGoodSteps = 4;

// The extent along `axis` (0 x, 2 z) of an object's box collider in world
// space, or of the object's position when it has none.
std::pair<float, float> Extent(const GameObject& g, int axis) {
    const Transform& tr = g.transform();
    if (const BoxCollider* box = g.GetComponent<BoxCollider>()) {
        Vec3 a = tr.TransformPoint(box->center() - box->size() * 0.5f);
        Vec3 b = tr.TransformPoint(box->center() + box->size() * 0.5f);
        return {std::min(a[axis], b[axis]), std::max(a[axis], b[axis])};
    }
    float v = tr.position()[axis];
    return {v, v};
}
// The near and far faces along z.
std::pair<float, float> ZExtent(const GameObject& g) {
    return Extent(g, 2);
}

template <class T>
T* FindIn(const std::vector<std::unique_ptr<GameObject>>& roots) {
    for (auto& r : roots)
        if (T* c = r->GetComponentInChildren<T>(true)) return c;
    return nullptr;
}

void Walk(const GameObject& g, const std::function<void(const GameObject&)>& f) {
    f(g);
    for (auto& c : g.children()) Walk(*c, f);
}

// Seconds between the bet's end and the run going on: the pause before the
// outcome, the longest outcome animation and the object's one-second exit.
float BetPause(const GamblingObj* g) {
    float anim = g ? g->AnimTime : 0;
    if (g && anim <= 0 && g->Anim && g->Anim->controller)
        for (const AnimatorLayer& layer : g->Anim->controller->layers)
            for (const AnimatorState& s : layer.states)
                if (!s.name.empty() && (s.name[0] == 'A' || s.name[0] == 'B'))
                    anim = std::max(anim, s.length);
    return 0.1f + anim + 1.0f;
}

// The runner's walk along points: 5 units a second, each leg ending on the
// frame that reaches its point (half a frame late, on average).
constexpr float kWalkSpeed = 5, kFrame = 1.0f / 60;

std::string StepLabel(int step) {
    return step < 0 ? "-" : Stairs::MultiplierLabel(step);
}

}  // namespace

// ---- reading a level -------------------------------------------------------------

namespace {

// The parts of the game scene a level plays against.
struct GameParts {
    std::vector<std::unique_ptr<GameObject>> roots;
    PlayerMovement* player = nullptr;
    Stairs* stairs = nullptr;
    PickableManager* registry = nullptr;
};

GameParts LoadGameParts(World& world, const std::string& scene) {
    GameParts p;
    p.roots = world.content().LoadScene(scene, 0);
    p.player = FindIn<PlayerMovement>(p.roots);
    p.stairs = FindIn<Stairs>(p.roots);
    p.registry = FindIn<PickableManager>(p.roots);
    if (!p.registry) {
        GameObject& reg = world.content().Template(PickableManager::kRegistryFile);
        p.registry = reg.GetComponentInChildren<PickableManager>(true);
    }
    LoadContext ctx(world.content().Resolve(scene).string());
    if (!p.player) ctx.Fail("the level analyser needs the runner (a PlayerMovement) in the scene");
    return p;
}

// A marker's calls on the runner: a change of its path, a walk along points.
void ReadMarker(const TrackTrigger& t, float z, const PlayerMovement& player, LevelModel& m) {
    for (const EventCall& c : t.OnPlayerEnter.calls) {
        const Object* target = c.target.get();
        const bool onRunner = c.targetComponent == "PlayerMovement" ||
                              (target && dynamic_cast<const PlayerMovement*>(target));
        if (!onRunner) continue;
        const auto arg = [&](size_t i) { return i < c.args.size() ? &c.args[i] : nullptr; };
        if (c.method == "ChangePathArea") {
            const bool* reset = arg(0) ? std::get_if<bool>(arg(0)) : nullptr;
            const float* lo = arg(1) ? std::get_if<float>(arg(1)) : nullptr;
            const float* hi = arg(2) ? std::get_if<float>(arg(2)) : nullptr;
            if (reset && *reset)
                m.areas.push_back({z, -player.RampWidth, player.RampWidth});
            else if (lo && hi)
                m.areas.push_back({z, *lo, *hi});
        } else if (c.method == "MoveOnPoints") {
            const TransformList* points = arg(0) ? std::get_if<TransformList>(arg(0)) : nullptr;
            if (!points) continue;
            PointWalk w;
            w.name = t.gameObject().Path();
            w.z = w.endZ = z;
            Vec3 at(0, 0, z);
            for (const Ref<Transform>& p : *points) {
                if (!p) continue;
                const Vec3 to = p->position();
                w.seconds += math::Distance(at, to) / kWalkSpeed + 0.5f * kFrame;
                at = to;
            }
            w.endZ = at.z;
            m.walks.push_back(w);
        }
    }
}

// The kinds of gate the walk below models. A registered kind missing here
// would be skipped and every path past it would be wrong, so a level holding
// one is refused instead.
bool Modelled(std::string_view gate) {
    return gate == "MathWall" || gate == "GamblingWall";
}

void RefuseUnmodelledGates(const GameObject& g, LoadContext& ctx) {
    // A plain Transform is made with every object; content lists the others.
    size_t listed = 0;
    for (const auto& c : g.components()) {
        if (c.get() == &g.transform()) continue;
        const std::string type = c->typeName();
        const size_t at = listed++;
        if (!GateTypes::Find(type) || Modelled(type)) continue;
        PathScope list(ctx, "components");
        PathScope index(ctx, at);
        ctx.Fail("\"" + g.Path() + "\" is a gate of type " + type +
                 ", which the level analyser has no model for: teach the analyser the gate "
                 "(src/game/analysis/level_analysis.cpp) before a level uses it");
    }
    for (size_t i = 0; i < g.children().size(); ++i) {
        PathScope list(ctx, "children");
        PathScope at(ctx, i);
        RefuseUnmodelledGates(*g.children()[i], ctx);
    }
}

LevelModel ModelOf(const GameObject& root, const GameParts& parts, const std::string& file) {
    LoadContext ctx(file);
    {
        PathScope object(ctx, "object");
        RefuseUnmodelledGates(root, ctx);
    }
    const LevelProperties* props = root.GetComponent<LevelProperties>();
    if (!props) ctx.Fail("a level's root object needs a LevelProperties component");
    LevelModel m;
    m.file = file;
    m.name = root.name;
    m.ending = props->Ending;
    m.initCash = props->InitCash;
    m.startZ = props->StartingPosition ? props->StartingPosition->position().z
                                       : root.transform().position().z;
    const PlayerMovement& player = *parts.player;
    m.speed = player.RunSpeed();
    if (m.speed <= 0) ctx.Fail("the runner's ForwordSpeed x MoveBehavior(1) must be positive");
    if (const CashController* hand = player._CashController.get()) {
        m.ratio = hand->Ratio;
        m.maxCashLimit = hand->MaxCashLimit;
    }
    // The runner's front: it meets a trigger when its collider reaches it.
    float front = 0;
    if (const auto* capsule = player.GetComponent<CapsuleCollider>()) front = capsule->radius();
    float handZ = 0;
    if (const CashController* hand = player._CashController.get())
        handZ = hand->transform().localPosition().z;

    bool finish = false;
    Walk(root, [&](const GameObject& g) {
        auto [nearZ, farZ] = ZExtent(g);
        (void)farZ;
        TrackEvent e;
        e.name = g.Path();
        e.z = nearZ - front;
        e.x = g.transform().position().x;
        std::tie(e.xMin, e.xMax) = Extent(g, 0);
        if (const MathWall* w = g.GetComponent<MathWall>()) {
            e.kind = TrackEvent::Kind::Wall;
            e.z = g.transform().position().z - front;
            e.leftType = w->LeftSide.type;
            e.leftValue = w->LeftSide.XValue;
            e.rightType = w->RightSide.type;
            e.rightValue = w->RightSide.XValue;
            m.events.push_back(e);
        } else if (const GamblingWall* gw = g.GetComponent<GamblingWall>()) {
            e.kind = TrackEvent::Kind::Gamble;
            // Its trigger is built in front of it: 4 units deep, ending at the wall.
            e.z = g.transform().position().z - 4 - front;
            const GamblingObj* obj = nullptr;
            if (parts.registry)
                if (GameObject* t = parts.registry->getPickable(gw->ObjType))
                    obj = t->GetComponentInChildren<GamblingObj>(true);
            e.betPause = BetPause(obj);
            m.events.push_back(e);
        } else if (const Pickable* p = g.GetComponent<Pickable>()) {
            if (!p->StandAlone || p->AddCashInMain) return;
            e.kind = TrackEvent::Kind::Pickup;
            e.leftType = p->type;
            const CashController* pile = g.GetComponent<CashController>();
            e.leftValue = pile ? pile->totalCash : p->XValue;
            m.events.push_back(e);
        } else if (g.GetComponent<FinishLine>()) {
            m.finishZ = nearZ - front;
            finish = true;
        } else if (const CashDrop* d = g.GetComponent<CashDrop>()) {
            m.drops.push_back({nearZ, d->DropAmount});
        } else if (const TrackTrigger* t = g.GetComponent<TrackTrigger>()) {
            ReadMarker(*t, e.z, player, m);
        }
    });
    if (!finish) ctx.Fail("a level needs a finish line (an object with a FinishLine)");
    std::stable_sort(m.events.begin(), m.events.end(),
                     [](const TrackEvent& a, const TrackEvent& b) { return a.z < b.z; });
    std::stable_sort(m.areas.begin(), m.areas.end(),
                     [](const PathArea& a, const PathArea& b) { return a.z < b.z; });
    std::stable_sort(m.walks.begin(), m.walks.end(),
                     [](const PointWalk& a, const PointWalk& b) { return a.z < b.z; });
    // What a narrowed path leaves the player at each wall and pickup.
    const float reach = front;  // the runner touches what its body overlaps
    for (TrackEvent& e : m.events) {
        float lo = -player.RampWidth, hi = player.RampWidth;
        for (const PathArea& a : m.areas)
            if (a.z <= e.z) lo = a.min, hi = a.max;
        if (e.kind == TrackEvent::Kind::Wall) {
            e.possible[0] = lo < 0;
            e.possible[1] = hi > 0;
        } else if (e.kind == TrackEvent::Kind::Pickup) {
            const float from = e.xMin - reach, to = e.xMax + reach;
            e.possible[1] = lo < to && hi > from;
            e.possible[0] = lo <= from || hi >= to;
        }
    }
    std::sort(m.drops.begin(), m.drops.end());
    // The ride starts where the stack stood when the runner climbed onto it:
    // the runner meets the gate half a physics step's travel past its face,
    // on average, and the stack is held ahead of it.
    m.rideStartZ = m.finishZ + front + handZ - m.speed * Time::fixedDeltaTime() * 0.5f;
    if (parts.stairs)
        for (const auto& step : parts.stairs->all)
            if (step) {
                m.stepStarts.push_back(ZExtent(step->gameObject()).first);
                m.stepNames.push_back(step->gameObject().name);
            }
    return m;
}

}  // namespace

LevelModel ReadLevel(World& world, const std::string& levelFile, const std::string& scene) {
    GameParts parts = LoadGameParts(world, scene);
    GameObject& root = world.content().Template(levelFile);
    return ModelOf(root, parts, world.content().Resolve(levelFile).string());
}

std::vector<LevelModel> ReadGameLevels(World& world, const std::string& scene) {
    GameParts parts = LoadGameParts(world, scene);
    const GameManager* gm = FindIn<GameManager>(parts.roots);
    if (!gm || gm->Levels.empty())
        LoadContext(world.content().Resolve(scene).string())
            .Fail("no GameManager with levels in the scene; name the level files");
    std::vector<LevelModel> models;
    for (const auto& level : gm->Levels)
        if (level) models.push_back(ModelOf(level->gameObject(), parts, scene));
    return models;
}

// ---- paths ------------------------------------------------------------------------

namespace {

// The stairs step a ride from `carried` cash ends on, how long it drains, and
// how far the end is from the nearest edge of a step.
struct RideEnd {
    int step = -1;
    float seconds = 0;
    float margin = 0;
};

RideEnd RideFor(const LevelModel& m, int carried) {
    const int cash = SlideOnMoney::RideCash(carried, m.ratio, m.maxCashLimit);
    const float seconds = SlideOnMoney::DrainSeconds(cash);
    float end = m.rideStartZ + m.speed * seconds;
    // An obstacle that takes what is left ends the ride where it stands.
    int left = cash;
    for (auto [z, amount] : m.drops) {
        if (z > end) break;
        left -= amount;
        if (left <= 0) {
            end = std::max(z, m.rideStartZ);
            break;
        }
    }
    if (cash <= 0) end = m.rideStartZ;
    // The step under the runner; the door beyond the top step holds it there.
    RideEnd r;
    r.seconds = seconds;
    r.margin = 1e9f;
    for (size_t i = 0; i < m.stepStarts.size(); ++i) {
        if (end >= m.stepStarts[i]) r.step = int(i);
        r.margin = std::min(r.margin, std::abs(end - m.stepStarts[i]));
    }
    return r;
}

// Seconds of running from the start to `z`, walks along points included.
float RunSeconds(const LevelModel& m, float z) {
    float seconds = (z - m.startZ) / m.speed;
    for (const PointWalk& w : m.walks)
        if (w.z < z) seconds += w.seconds - (w.endZ - w.z) / m.speed;
    return seconds;
}

}  // namespace

PathResult Evaluate(const LevelModel& m, const std::vector<Choice>& choices) {
    PathResult r;
    int cash = m.initCash;
    float pause = 0;
    for (size_t i = 0; i < m.events.size(); ++i) {
        const TrackEvent& e = m.events[i];
        const Choice c = i < choices.size() ? choices[i] : Choice{};
        switch (e.kind) {
            case TrackEvent::Kind::Wall:
                cash = c.pick == 0 ? CashController::Apply(e.leftType, e.leftValue, cash)
                                   : CashController::Apply(e.rightType, e.rightValue, cash);
                if (cash <= 0) r.failed = true;
                break;
            case TrackEvent::Kind::Pickup:
                if (!c.pick) break;
                cash = CashController::Apply(e.leftType, e.leftValue, cash);
                if (cash <= 0) r.failed = true;
                break;
            case TrackEvent::Kind::Gamble: {
                pause += float(GamblingWall::BetSeconds(std::max(cash, 0))) + e.betPause;
                const int stake = c.pick == 0 ? c.leftStake : c.rightStake;
                if (stake < 1) r.failed = true;
                // The hand is emptied by the bet; the winner's pile fills it.
                cash = CashController::Apply(MathTypes::AddCash, GamblingWall::RewardFor(stake), 0);
                break;
            }
        }
        if (r.failed) {
            r.seconds = RunSeconds(m, e.z) + pause;
            return r;
        }
    }
    r.payout = cash;
    r.seconds = RunSeconds(m, m.finishZ) + pause;
    if (m.ending == endingStyle::StairsEnding) {
        RideEnd ride = RideFor(m, cash);
        r.step = ride.step;
        r.stepMargin = ride.margin;
        r.seconds += 0.5f + ride.seconds;  // the climb onto the stack, then the ride
    }
    return r;
}

std::vector<Choice> GoodChoices(const LevelModel& m) {
    std::vector<Choice> out;
    int cash = m.initCash;
    for (const TrackEvent& e : m.events) {
        Choice c;
        switch (e.kind) {
            case TrackEvent::Kind::Wall: {
                const int left = CashController::Apply(e.leftType, e.leftValue, cash);
                const int right = CashController::Apply(e.rightType, e.rightValue, cash);
                c.pick = left > right ? 0 : 1;
                if (!e.possible[c.pick]) c.pick = 1 - c.pick;
                cash = c.pick == 0 ? left : right;
                break;
            }
            case TrackEvent::Kind::Pickup: {
                const int taken = CashController::Apply(e.leftType, e.leftValue, cash);
                c.pick = taken > cash ? 1 : 0;
                if (!e.possible[c.pick]) c.pick = 1 - c.pick;
                if (c.pick) cash = taken;
                break;
            }
            case TrackEvent::Kind::Gamble:
                c.leftStake = std::max(cash, 0) / 2;
                c.rightStake = std::max(cash, 0) - c.leftStake;
                c.pick = 0;  // the left side holds the smaller half
                cash = GamblingWall::RewardFor(c.leftStake);
                break;
        }
        out.push_back(c);
    }
    return out;
}

LevelReport Analyse(const LevelModel& m) {
    LevelReport r;
    r.file = m.file;
    r.name = m.name;
    r.ending = m.ending;
    r.initCash = m.initCash;
    r.steps = int(m.stepStarts.size());

    // Every path: the amounts the surviving paths can carry.
    std::vector<int> amounts{m.initCash};
    if (m.initCash <= 0) {
        amounts.clear();
        r.someChoiceFails = true;
    }
    std::vector<int> next;
    auto keep = [&](int cash) {
        if (cash > 0)
            next.push_back(cash);
        else
            r.someChoiceFails = true;
    };
    for (const TrackEvent& e : m.events) {
        next.clear();
        for (int cash : amounts) switch (e.kind) {
                case TrackEvent::Kind::Wall:
                    if (e.possible[0]) keep(CashController::Apply(e.leftType, e.leftValue, cash));
                    if (e.possible[1]) keep(CashController::Apply(e.rightType, e.rightValue, cash));
                    break;
                case TrackEvent::Kind::Pickup:
                    if (e.possible[0]) keep(cash);
                    if (e.possible[1]) keep(CashController::Apply(e.leftType, e.leftValue, cash));
                    break;
                case TrackEvent::Kind::Gamble:
                    for (int quarter = 0; quarter <= 4; ++quarter) {
                        const int right = int(int64_t(cash) * quarter / 4);
                        for (int stake : {cash - right, right})
                            if (stake < 1)
                                r.someChoiceFails = true;
                            else
                                keep(GamblingWall::RewardFor(stake));
                    }
                    break;
            }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        amounts.swap(next);
    }
    if (!amounts.empty()) {
        r.best = amounts.back();
        r.worst = r.someChoiceFails ? 0 : amounts.front();
    }
    if (m.ending == endingStyle::StairsEnding && !amounts.empty()) {
        r.bestStep = RideFor(m, r.best).step;
        r.bestStepLabel = StepLabel(r.bestStep);
    }

    // Good play, with the slower outcome of each bet for the run's length.
    r.goodChoices = GoodChoices(m);
    PathResult good = Evaluate(m, r.goodChoices);
    std::vector<Choice> other = r.goodChoices;
    for (size_t i = 0; i < m.events.size(); ++i)
        if (m.events[i].kind == TrackEvent::Kind::Gamble) other[i].pick = 1;
    PathResult good2 = Evaluate(m, other);
    r.finishable = !good.failed && good.payout > 0;
    r.good = good.failed ? 0 : good.payout;
    r.goodStep = good.step;
    r.goodStepMargin = good.stepMargin;
    r.goodStepLabel = m.ending == endingStyle::StairsEnding ? StepLabel(good.step) : "";
    r.seconds = std::max(good.seconds, good2.seconds);
    // The runner is carried over whatever lies under a walk along points.
    for (const PointWalk& w : m.walks)
        for (const TrackEvent& e : m.events)
            if (e.z >= w.z && e.z <= w.endZ)
                r.problems.push_back(e.name + " lies under the walk along points of " + w.name);
    return r;
}

std::vector<std::string> CheckBalance(std::vector<LevelReport>& reports) {
    std::vector<std::string> set;
    int stairs = 0, top = 0;
    char buf[160];
    for (size_t i = 0; i < reports.size(); ++i) {
        LevelReport& r = reports[i];
        if (!r.finishable) r.problems.push_back("good play does not finish with cash left");
        if (r.seconds < kMinRunSeconds || r.seconds > kMaxRunSeconds) {
            std::snprintf(buf, sizeof buf, "the run lasts %.1f s, not %g to %g s", r.seconds,
                          kMinRunSeconds, kMaxRunSeconds);
            r.problems.push_back(buf);
        }
        if (r.ending != endingStyle::StairsEnding) continue;
        ++stairs;
        if (r.steps > 0 && r.bestStep == r.steps - 1) ++top;
        if (i == 0 && r.goodStep + 1 < kFirstLevelGoodSteps) {
            std::snprintf(buf, sizeof buf,
                          "good play on the first level rides %d steps, not at least %d",
                          r.goodStep + 1, kFirstLevelGoodSteps);
            r.problems.push_back(buf);
        }
    }
    if (stairs > 0 && top * 3 < stairs) {
        std::snprintf(buf, sizeof buf,
                      "best play reaches the top step on %d of %d stairs levels, not at least a "
                      "third",
                      top, stairs);
        set.push_back(buf);
    }
    return set;
}

nlohmann::json ReportJson(const LevelReport& r) {
    nlohmann::json j;
    j["level"] = r.name;
    j["file"] = r.file;
    j["ending"] = EnumName(r.ending);
    j["initCash"] = r.initCash;
    j["best"] = r.best;
    j["worst"] = r.worst;
    j["someChoiceFails"] = r.someChoiceFails;
    j["good"] = r.good;
    j["finishable"] = r.finishable;
    if (r.ending == endingStyle::StairsEnding) {
        j["steps"] = r.steps;
        j["bestStep"] = r.bestStep;
        j["bestStepLabel"] = r.bestStepLabel;
        j["goodStep"] = r.goodStep;
        j["goodStepLabel"] = r.goodStepLabel;
        j["goodStepMargin"] = JsonFloat(float(std::round(r.goodStepMargin * 100) / 100));
    }
    j["seconds"] = JsonFloat(float(std::round(r.seconds * 10) / 10));
    j["problems"] = r.problems;
    return j;
}

// ---- the tool ---------------------------------------------------------------------

namespace {

const char* kLevelsUsage =
    R"(usage: stackrun tool levels [--json] [--check] [--scene FILE] [LEVEL_FILE...]

Walks every choice a player can make on each level (each wall's side, each
pickup taken or missed, each bet from all-left to all-right with either
outcome) through the game's own rules, and prints for each level: the best
and worst payout, the payout of good play (the better side of every wall,
good pickups only, every bet split evenly), whether good play finishes with
cash left, the stairs step best and good play ride to, and how long the run
lasts. Without files, every level of the game scene.

options:
  --json         one JSON array of the levels instead of the table
  --check        exit 1 when a level breaks a balance rule: good play finishes;
                 good play on the first level rides at least four steps; best
                 play reaches the top step on at least a third of the stairs
                 levels; every run lasts 25 to 45 s
  --scene FILE   the game scene the levels are played in (default scenes/game.json)
)";

}  // namespace

int RunLevelsTool(const std::vector<std::string>& args, const std::filesystem::path& contentDir) {
    bool json = false, check = false;
    std::string scene = "scenes/game.json";
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kLevelsUsage;
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--check") {
            check = true;
        } else if (a == "--scene") {
            if (i + 1 >= args.size()) {
                std::cerr << "stackrun tool levels: --scene needs a file\n";
                return 2;
            }
            scene = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "stackrun tool levels: unknown option '" << a << "' (see --help)\n";
            return 2;
        } else {
            files.push_back(a);
        }
    }

    WorldOptions wo;
    wo.seeded = true;
    wo.contentDir = contentDir;
    wo.headless = true;
    wo.dataDir = std::filesystem::temp_directory_path() / "stackrun-tool";
    wo.holdDataFolder = false;  // many tools may run at once
    World world(wo);
    std::vector<LevelModel> models;
    if (files.empty()) {
        models = ReadGameLevels(world, scene);
    } else {
        GameParts parts = LoadGameParts(world, scene);
        for (const std::string& f : files) {
            std::filesystem::path p = f;
            // Accept paths from the working folder as well as content names.
            std::string name = f;
            if (std::filesystem::exists(p) && !std::filesystem::exists(world.content().Resolve(f)))
                name = std::filesystem::absolute(p).string();
            models.push_back(ModelOf(world.content().Template(name), parts, f));
        }
    }

    std::vector<LevelReport> reports;
    for (const LevelModel& m : models) reports.push_back(Analyse(m));
    std::vector<std::string> setProblems = CheckBalance(reports);

    if (json) {
        nlohmann::json out = nlohmann::json::array();
        for (const LevelReport& r : reports) out.push_back(ReportJson(r));
        if (!setProblems.empty()) out.push_back({{"problems", setProblems}});
        std::cout << out.dump(2) << "\n";
    } else {
        std::printf("%-8s %-6s %5s %7s %7s %7s %-6s %-6s %-6s %6s\n", "level", "ending", "cash",
                    "best", "worst", "good", "finish", "best@", "good@", "secs");
        for (const LevelReport& r : reports) {
            const bool st = r.ending == endingStyle::StairsEnding;
            std::string worst = r.someChoiceFails ? "fail" : std::to_string(r.worst);
            std::printf("%-8s %-6s %5d %7d %7s %7d %-6s %-6s %-6s %6.1f\n", r.name.c_str(),
                        st ? "stairs" : "store", r.initCash, r.best, worst.c_str(), r.good,
                        r.finishable ? "yes" : "NO", st ? r.bestStepLabel.c_str() : "",
                        st ? r.goodStepLabel.c_str() : "", r.seconds);
        }
        for (const LevelReport& r : reports)
            for (const std::string& p : r.problems)
                std::printf("%s: %s\n", r.name.c_str(), p.c_str());
        for (const std::string& p : setProblems) std::printf("levels: %s\n", p.c_str());
    }
    std::fflush(stdout);
    if (!check) return 0;
    bool bad = !setProblems.empty();
    for (const LevelReport& r : reports) bad = bad || !r.problems.empty();
    if (bad) std::cerr << "stackrun tool levels: the levels break the balance rules\n";
    return bad ? 1 : 0;
}

}  // namespace sr
