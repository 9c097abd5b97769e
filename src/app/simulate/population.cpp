// The population file and the profiles drawn from it.
//
// - Every key of the file is checked: an unknown key, a wrong type or a
//   value out of range stops with the file, the JSON path and the fix.
// - Profiles are drawn from a generator seeded by the run's seed and the
//   player's number alone.

#include "app/simulate/population.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/json_util.h"
#include "engine/load_context.h"

namespace sr::sim {

namespace {

using Json = nlohmann::json;

// "%g" keeps six significant digits and drops trailing zeros, so messages show 0.5 or 10000, while
// 1e9 prints as 1e+09.
std::string Text(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The type test has to come first, as get<double>() is only reached with a number. Both ends of
// the range are allowed.
double Number(const Json& j, LoadContext& ctx, double lo, double hi) {
    if (!j.is_number()) ctx.Expected("a number", j);
    const double v = j.get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(v >= lo && v <= hi))
        ctx.Fail("expected a number from " + Text(lo) + " to " + Text(hi) + ", got " + Text(v));
    return v;
}

// [low, high] with low <= high, both within [lo, hi].
Habit Range(const Json& j, LoadContext& ctx, double lo, double hi) {
    if (!j.is_array() || j.size() != 2) ctx.Expected("[low, high]", j);
    Habit h;
    {
        // Each end gets its own path scope, so an error names the element at fault. Both scopes
        // have closed by the order test below, which reports against the pair.
        PathScope s(ctx, size_t(0));
        h.low = Number(j[0], ctx, lo, hi);
    }
    {
        PathScope s(ctx, size_t(1));
        h.high = Number(j[1], ctx, lo, hi);
    }
    // Equal ends pass: [0.5, 0.5] gives every player the same value.
    if (h.high < h.low) ctx.Fail("the high end is below the low end: write [low, high]");
    return h;
}

// Reads one trait into a fresh SkilledTrait, so a key left out keeps that type's own default, not
// the value the population held for this trait. "worst" may be the larger number, as for a delay
// where less is better, so their order is not checked.
SkilledTrait Skilled(const Json& j, LoadContext& ctx, double lo, double hi) {
    if (!j.is_object()) ctx.Expected("{\"worst\": ..., \"best\": ..., \"spread\": ...}", j);
    SkilledTrait t;
    for (const auto& [key, value] : j.items()) {
        PathScope s(ctx, key);
        if (key == "worst")
            t.worst = Number(value, ctx, lo, hi);
        else if (key == "best")
            t.best = Number(value, ctx, lo, hi);
        else if (key == "spread")
            t.spread = Number(value, ctx, 0, hi - lo);
        else
            ctx.Fail("unknown key \"" + key + "\" (expected worst, best, spread)");
    }
    return t;
}

// Reads one optional object of the document, storing what `read` makes of each value in the slot
// listed under its key. The key is passed along so that `read` can choose limits by it. Callers
// spell out T because it cannot be deduced from a nested braced list.
template <class T, class Read>
void Section(const Json& doc, const char* name, LoadContext& ctx,
             std::initializer_list<std::pair<const char*, T*>> keys, Read read) {
    // A missing section, like a missing key inside one, leaves the slots as they were.
    if (!doc.contains(name)) return;
    PathScope s(ctx, name);
    const Json& j = doc[name];
    if (!j.is_object()) ctx.Expected("an object", j);
    for (const auto& [key, value] : j.items()) {
        PathScope k(ctx, key);
        bool known = false;
        for (const auto& [want, slot] : keys)
            if (key == want) {
                *slot = read(key, value);
                known = true;
            }
        if (!known) {
            std::string list;
            for (const auto& [want, slot] : keys)
                list += (list.empty() ? "" : ", ") + std::string(want);
            ctx.Fail("unknown key \"" + key + "\" (expected one of " + list + ")");
        }
    }
}

// Takes its bounds in either order, since std::clamp is undefined when the lower bound exceeds the
// upper.
double Clamp(double v, double a, double b) {
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

double DrawSkilled(const SkilledTrait& t, double skill, Dice& dice) {
    return Clamp(t.worst + (t.best - t.worst) * skill + t.spread * dice.Normal(), t.worst, t.best);
}

}  // namespace

Population Population::Load(const std::filesystem::path& file) {
    return Parse(ReadJsonFile(file), file.string());
}

// Starts from the defaults of Population and overwrites only what the document gives. `source`
// serves as the name in error messages.
Population Population::Parse(const Json& doc, const std::string& source) {
    LoadContext ctx(source);
    if (!doc.is_object()) ctx.Expected("an object with the population and its rules", doc);
    Population p;
    // A new top-level key must be added here and to the message below, or it is refused as
    // unknown. "about" is accepted but its value is never looked at.
    static const char* kTop[] = {"about", "fps",     "platform", "maxAttempts",
                                 "skill", "skilled", "habits",   "rules"};
    for (const auto& [key, value] : doc.items()) {
        if (std::find(std::begin(kTop), std::end(kTop), key) == std::end(kTop))
            ctx.Fail("unknown key \"" + key +
                     "\" (expected about, fps, platform, maxAttempts, skill, skilled, habits, "
                     "rules)");
        PathScope s(ctx, key);
        if (key == "fps") p.fps = Number(value, ctx, 10, 240);
        if (key == "platform") {
            if (!value.is_string()) ctx.Expected("a platform settings file of content", value);
            p.platform = value.get<std::string>();
        }
        // The conversion drops a fraction: 2.9 becomes 2.
        if (key == "maxAttempts") p.maxAttempts = int(Number(value, ctx, 1, 100));
        if (key == "skill") {
            Habit h = Range(value, ctx, 0, 1);
            p.skillLow = h.low;
            p.skillHigh = h.high;
        }
    }
    Section<SkilledTrait>(doc, "skilled", ctx,
                          {{"reactionDelay", &p.reactionDelay},
                           {"steeringError", &p.steeringError},
                           {"betterSide", &p.betterSide},
                           {"splitBet", &p.splitBet}},
                          [&](const std::string& key, const Json& v) {
                              // These two are probabilities, so they end at 1 instead of 10; the
                              // same limit also bounds their spread.
                              const bool chance = key == "betterSide" || key == "splitBet";
                              return Skilled(v, ctx, 0, chance ? 1 : 10);
                          });
    Section<Habit>(doc, "habits", ctx,
                   {{"watchVideo", &p.watchVideo},
                    {"buyUpgrade", &p.buyUpgrade},
                    {"storeSeconds", &p.storeSeconds},
                    {"fetch", &p.fetch},
                    {"stock", &p.stock},
                    {"collect", &p.collect},
                    {"standInZone", &p.standInZone}},
                   [&](const std::string& key, const Json& v) {
                       return Range(v, ctx, 0, key == "storeSeconds" ? 3600 : 1);
                   });
    if (doc.contains("rules")) {
        PathScope s(ctx, "rules");
        const Json& r = doc["rules"];
        if (!r.is_object()) ctx.Expected("an object", r);
        // Read by hand rather than through Section, because the targets mix doubles, ints and a
        // pair of fields.
        for (const auto& [key, value] : r.items()) {
            PathScope k(ctx, key);
            if (key == "medianSkill") {
                Habit h = Range(value, ctx, 0, 1);
                p.rules.medianSkillLow = h.low;
                p.rules.medianSkillHigh = h.high;
            } else if (key == "firstLevelFirstTry") {
                p.rules.firstLevelFirstTry = Number(value, ctx, 0, 1);
            } else if (key == "levelFirstTry") {
                p.rules.levelFirstTry = Number(value, ctx, 0, 1);
            } else if (key == "wallFailShare") {
                p.rules.wallFailShare = Number(value, ctx, 0, 1);
            } else if (key == "wallMinPlayers") {
                p.rules.wallMinPlayers = int(Number(value, ctx, 1, 1e9));
            } else if (key == "firstUpgradeBy") {
                p.rules.firstUpgradeBy = int(Number(value, ctx, 1, 10000));
            } else {
                ctx.Fail("unknown key \"" + key +
                         "\" (expected medianSkill, firstLevelFirstTry, levelFirstTry, "
                         "wallFailShare, wallMinPlayers, firstUpgradeBy)");
            }
        }
    }
    return p;
}

// Mixes both numbers with wrapping unsigned arithmetic. The + 1 keeps run seed 0 with player 0
// away from z = 0, which the steps below would return as 0.
uint64_t PlayerSeed(uint64_t runSeed, int player) {
    // splitmix64 of the pair: neighbouring players get unrelated streams.
    uint64_t z = runSeed * 0x9E3779B97F4A7C15ull + uint64_t(player) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The order of the draws is part of the result: inserting, removing or swapping one changes the
// values after it for the same seed. Skill comes first because the four skilled traits depend on
// it; the habits are drawn without regard to it.
Profile DrawProfile(const Population& pop, uint64_t runSeed, int player) {
    Profile p;
    p.player = player;
    p.seed = PlayerSeed(runSeed, player);
    Dice dice(p.seed);
    p.skill = dice.Uniform(pop.skillLow, pop.skillHigh);
    p.reactionDelay = DrawSkilled(pop.reactionDelay, p.skill, dice);
    p.steeringError = DrawSkilled(pop.steeringError, p.skill, dice);
    p.betterSide = DrawSkilled(pop.betterSide, p.skill, dice);
    p.splitBet = DrawSkilled(pop.splitBet, p.skill, dice);
    auto habit = [&](const Habit& h) { return dice.Uniform(h.low, h.high); };
    p.watchVideo = habit(pop.watchVideo);
    p.buyUpgrade = habit(pop.buyUpgrade);
    p.storeSeconds = habit(pop.storeSeconds);
    p.fetch = habit(pop.fetch);
    p.stock = habit(pop.stock);
    p.collect = habit(pop.collect);
    p.standInZone = habit(pop.standInZone);
    return p;
}

// Rounds to three decimals, so 0.12345 is written as 0.123. The player number and seed are not
// included.
nlohmann::json Profile::ToJson() const {
    auto r = [](double v) { return std::round(v * 1000) / 1000; };
    return {{"skill", r(skill)},
            {"reactionDelay", r(reactionDelay)},
            {"steeringError", r(steeringError)},
            {"betterSide", r(betterSide)},
            {"splitBet", r(splitBet)},
            {"watchVideo", r(watchVideo)},
            {"buyUpgrade", r(buyUpgrade)},
            {"storeSeconds", r(storeSeconds)},
            {"fetch", r(fetch)},
            {"stock", r(stock)},
            {"collect", r(collect)},
            {"standInZone", r(standInZone)}};
}

// The state only advances by a fixed odd step; the mixing works on a copy, so the sequence visits
// all 2^64 states before repeating.
uint64_t Dice::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Dice::Uniform() {
    // The top 53 bits fit a double exactly, and scaling by 2^-53 gives a value from 0 up to, but
    // not including, 1.
    return double(Next() >> 11) * 0x1.0p-53;
}

double Dice::Normal() {
    // Box-Muller; the first draw is kept away from 0 for the logarithm.
    const double u = 1.0 - Uniform();
    // Drawn in a separate statement so that u always takes the earlier number. The sine partner of
    // the pair is discarded, so each call uses exactly two draws and leaves nothing cached.
    const double v = Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

}  // namespace sr::sim
