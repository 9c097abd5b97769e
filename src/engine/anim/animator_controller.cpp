// Reading animation controllers from content.
//
// - Every mistake names the file and the JSON path, and says what was expected.
// - A controller is either one layer written at the top level ("states",
//   "transitions", "default", "ik") or a list of such layers under "layers".
// - Any-state transitions are tried before the current state's own, each group
//   in the order the file lists them.

#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <filesystem>

#include "engine/anim/animation_service.h"
#include "engine/json_util.h"
#include "engine/load_context.h"
#include "engine/render/asset_names.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

namespace {

using Json = nlohmann::json;

// Every reader here goes on as if its check had held, so they all count on Expected and Fail not
// returning. With nonNegative set, 0 still passes and only values below it are refused.
float ReadNumber(const Json& j, LoadContext& ctx, bool nonNegative) {
    if (!j.is_number()) ctx.Expected("a number", j);
    float v = j.get<float>();
    if (nonNegative && v < 0) ctx.Expected("a number of at least 0", j);
    return v;
}

bool ReadBool(const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Expected("true or false", j);
    return j.get<bool>();
}

// Refusing "" matters because an empty trigger or clip name means "none" elsewhere, so a blank
// entry in the file is reported instead of quietly switching the feature off.
std::string ReadText(const Json& j, LoadContext& ctx) {
    if (!j.is_string() || j.get<std::string>().empty()) ctx.Expected("a non-empty text", j);
    return j.get<std::string>();
}

// Catches misspelled optional fields, which would otherwise just leave the default in place. The
// key is pushed onto the path before failing, so the report points at the field itself and not at
// the object around it.
void CheckKeys(const Json& j, LoadContext& ctx, std::initializer_list<const char*> allowed,
               const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = std::any_of(allowed.begin(), allowed.end(),
                                 [&](const char* k) { return it.key() == k; });
        if (!known) {
            std::string list;
            for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
            PathScope s(ctx, it.key());
            ctx.Fail("unknown field \"" + it.key() + "\" of " + what + " (known: " + list + ")");
        }
    }
}

AnimatorState ReadState(const std::string& name, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Expected("a state object such as {\"length\": 1, \"loop\": true}", j);
    CheckKeys(j, ctx, {"clip", "length", "loop", "speed", "motion", "yaw"}, "a state");
    AnimatorState st;
    st.name = name;
    if (j.contains("length")) {
        PathScope s(ctx, "length");
        st.length = ReadNumber(j["length"], ctx, true);
    }
    // A state with a length but no "clip" plays a clip of its own name: "Idle": {"length": 1} gets
    // clip "Idle". Without a length the clip is empty. This needs the length read first, and an
    // explicit "clip" below then replaces it; one given without a length still makes hasClip()
    // false.
    st.clip = st.length > 0 ? name : "";
    if (j.contains("clip")) {
        PathScope s(ctx, "clip");
        st.clip = ReadText(j["clip"], ctx);
    }
    if (j.contains("loop")) {
        PathScope s(ctx, "loop");
        st.loop = ReadBool(j["loop"], ctx);
    }
    if (j.contains("speed")) {
        PathScope s(ctx, "speed");
        st.speed = ReadNumber(j["speed"], ctx, true);
    }
    if (j.contains("motion")) {
        PathScope s(ctx, "motion");
        // Hands over the address of x with a count of 3, so x, y and z have to lie next to each
        // other in Vec3.
        detail::ReadFloats(j["motion"], &st.motion.x, 3, ctx, "a velocity [x, y, z]");
    }
    if (j.contains("yaw")) {
        PathScope s(ctx, "yaw");
        // The one number here that may be negative, since a turn can go either way.
        st.yawRate = ReadNumber(j["yaw"], ctx, false);
    }
    return st;
}

// Turns a state name into its index, so the layer's states must all be read before this is called.
int StateIndex(const AnimatorLayer& layer, const Json& j, LoadContext& ctx, bool allowAny) {
    std::string name = ReadText(j, ctx);
    // Must come before the lookup: kAnyState is -1, the same value FindState gives for a missing
    // name. A state that is itself called "any" can be a target or the default, but as a "from"
    // the word means every state.
    if (allowAny && name == "any") return AnimatorTransition::kAnyState;
    int i = layer.FindState(name);
    if (i < 0) {
        std::string list;
        for (auto& s : layer.states) list += (list.empty() ? "" : ", ") + s.name;
        ctx.Fail("no state \"" + name + "\" in this layer (states: " + list +
                 (allowAny ? "; or \"any\")" : ")"));
    }
    return i;
}

AnimatorTransition ReadTransition(const AnimatorLayer& layer, const Json& j, LoadContext& ctx,
                                  std::map<std::string, bool>& bools) {
    if (!j.is_object())
        ctx.Expected(
            "a transition such as {\"from\": \"any\", \"to\": \"Run\", \"trigger\": \"Run\"}", j);
    CheckKeys(j, ctx, {"from", "to", "trigger", "bools", "exitTime", "fade", "toSelf"},
              "a transition");
    AnimatorTransition tr;
    if (!j.contains("from")) ctx.Fail("a transition needs \"from\" (a state name or \"any\")");
    if (!j.contains("to")) ctx.Fail("a transition needs \"to\" (a state name)");
    {
        PathScope s(ctx, "from");
        tr.from = StateIndex(layer, j["from"], ctx, true);
    }
    {
        PathScope s(ctx, "to");
        tr.to = StateIndex(layer, j["to"], ctx, false);
    }
    if (j.contains("trigger")) {
        PathScope s(ctx, "trigger");
        tr.trigger = ReadText(j["trigger"], ctx);
    }
    if (j.contains("bools")) {
        PathScope s(ctx, "bools");
        const Json& b = j["bools"];
        if (!b.is_object() || b.empty())
            ctx.Expected("an object of bool parameters such as {\"IsMoving\": true}", b);
        for (auto it = b.begin(); it != b.end(); ++it) {
            PathScope s2(ctx, it.key());
            tr.bools.push_back({it.key(), ReadBool(it.value(), ctx)});
            // emplace leaves an existing entry alone, so a default of true that Parse has already
            // stored is not reset when a transition names the same parameter.
            bools.emplace(it.key(), false);  // used bools exist, false unless declared
        }
    }
    if (j.contains("exitTime")) {
        PathScope s(ctx, "exitTime");
        // Negative values are refused because a negative exitTime stands for "none" in the
        // transition. 0 is a real exit time.
        tr.exitTime = ReadNumber(j["exitTime"], ctx, true);
    }
    if (j.contains("fade")) {
        PathScope s(ctx, "fade");
        tr.fade = ReadNumber(j["fade"], ctx, true);
    }
    // A trigger fired for the state already playing restarts it (and is used up)
    // unless told otherwise; a bool would restart it every frame, so not for bools.
    tr.toSelf = tr.from == AnimatorTransition::kAnyState && !tr.trigger.empty();
    // An explicit value wins over the default just worked out, which depends on "from" and
    // "trigger" and so has to follow both.
    if (j.contains("toSelf")) {
        PathScope s(ctx, "toSelf");
        tr.toSelf = ReadBool(j["toSelf"], ctx);
    }
    // A transition without any condition is refused. The exitTime test is for below 0, so
    // "exitTime": 0 alone is enough to pass.
    if (tr.trigger.empty() && tr.bools.empty() && tr.exitTime < 0)
        ctx.Fail(
            "a transition needs a \"trigger\", \"bools\" or an \"exitTime\" (1 = on clip end)");
    return tr;
}

// States are read first because "default" and "transitions" refer to them by name and are stored
// as indices. A top-level layer skips the key check here: Parse has already done it with "bools"
// allowed as well.
AnimatorLayer ReadLayer(const Json& j, LoadContext& ctx, std::map<std::string, bool>& bools,
                        bool topLevel) {
    if (!j.is_object()) ctx.Expected("a layer object with \"states\"", j);
    if (!topLevel) CheckKeys(j, ctx, {"name", "states", "default", "transitions", "ik"}, "a layer");
    AnimatorLayer layer;
    if (j.contains("name")) {
        PathScope s(ctx, "name");
        layer.name = ReadText(j["name"], ctx);
    }
    if (!j.contains("states")) ctx.Fail("a layer needs \"states\" (an object of named states)");
    {
        PathScope s(ctx, "states");
        const Json& states = j["states"];
        if (!states.is_object() || states.empty())
            ctx.Expected("an object of named states such as {\"Idle\": {\"length\": 1}}", states);
        // nlohmann::json keeps object keys sorted, so indices follow the names and not the order
        // in the file: "Run" written before "Idle" still gives Idle 0 and Run 1.
        for (auto it = states.begin(); it != states.end(); ++it) {
            PathScope s2(ctx, it.key());
            layer.states.push_back(ReadState(it.key(), it.value(), ctx));
        }
    }
    if (j.contains("default")) {
        PathScope s(ctx, "default");
        layer.defaultState = StateIndex(layer, j["default"], ctx, false);
    } else if (layer.states.size() > 1) {
        // With a single state the index 0 already in defaultState is the only choice. With more,
        // index 0 would merely be the first name in sorted order.
        ctx.Fail("a layer with several states needs \"default\": the state it starts in");
    }
    if (j.contains("ik")) {
        PathScope s(ctx, "ik");
        layer.ikPass = ReadBool(j["ik"], ctx);
    }
    if (j.contains("transitions")) {
        PathScope s(ctx, "transitions");
        const Json& list = j["transitions"];
        if (!list.is_array()) ctx.Expected("a list of transitions", list);
        std::vector<AnimatorTransition> any, own;
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope s2(ctx, i);
            AnimatorTransition tr = ReadTransition(layer, list[i], ctx, bools);
            (tr.from == AnimatorTransition::kAnyState ? any : own).push_back(std::move(tr));
        }
        // Joining the two groups this way keeps the file's order inside each. A list of A to B,
        // any to C, B to A ends up as any to C, A to B, B to A.
        layer.transitions = std::move(any);
        layer.transitions.insert(layer.transitions.end(), own.begin(), own.end());
    }
    return layer;
}

}  // namespace

// Names within a layer read from content are unique, being keys of one JSON object, so the first
// match is the only one.
int AnimatorLayer::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

bool AnimatorController::anyLayerHasIK() const {
    return std::any_of(layers.begin(), layers.end(),
                       [](const AnimatorLayer& l) { return l.ikPass; });
}

// Builds the controller as a mutable object and returns it as pointer to const, so all changes
// have to happen in here, before it is shared.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& j, LoadContext& ctx,
                                                                    std::string name) {
    if (!j.is_object())
        ctx.Expected("an animation controller: an object with \"states\" or \"layers\"", j);
    auto c = std::make_shared<AnimatorController>();
    c->name = std::move(name);
    c->source = j;
    if (j.contains("bools")) {
        PathScope s(ctx, "bools");
        const Json& b = j["bools"];
        if (!b.is_object()) ctx.Expected("an object of bool parameters and their defaults", b);
        for (auto it = b.begin(); it != b.end(); ++it) {
            PathScope s2(ctx, it.key());
            c->bools[it.key()] = ReadBool(it.value(), ctx);
        }
    }
    if (j.contains("layers")) {
        // The per-layer fields are not in this list, so a file that mixes "layers" with top-level
        // "states" or "transitions" is reported instead of having one half ignored.
        CheckKeys(j, ctx, {"layers", "bools"}, "a controller with layers");
        PathScope s(ctx, "layers");
        const Json& layers = j["layers"];
        if (!layers.is_array() || layers.empty()) ctx.Expected("a list of layers", layers);
        for (size_t i = 0; i < layers.size(); ++i) {
            PathScope s2(ctx, i);
            c->layers.push_back(ReadLayer(layers[i], ctx, c->bools, false));
        }
    } else {
        CheckKeys(j, ctx, {"name", "states", "default", "transitions", "ik", "bools"},
                  "a controller");
        // In this form "name" names the layer; the controller's own name is the argument passed to
        // Parse.
        c->layers.push_back(ReadLayer(j, ctx, c->bools, true));
    }
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
    World& world = World::Current();
    return world.Service<AnimationService>().Controller(name, world);
}

// A cached name returns before any check or disk access, which is sound because entries are stored
// only after a complete load.
AnimatorControllerPtr AnimationService::Controller(const std::string& name, World& world) {
    auto it = controllers_.find(name);
    if (it != controllers_.end()) return it->second;
    std::string shown = "anim/" + name + ".json";
    if (!detail::IsAssetName(name))
        throw ContentError(shown, "", "not a usable controller name: \"" + name + "\"");
    auto file = detail::AssetFile(world, "anim", name, ".json");
    if (!std::filesystem::exists(file))
        throw ContentError(shown, "", "no such controller file (looked for " + file.string() + ")");
    Json j = ReadJsonFile(file);
    // The context carries the displayed path, so mistakes found by Parse name anim/<name>.json and
    // not the full path on disk.
    LoadContext ctx(shown);
    auto c = AnimatorController::Parse(j, ctx, name);
    // Reached only when nothing above threw, so a failed load leaves no entry and the next request
    // reads the file again.
    controllers_[name] = c;
    return c;
}

}  // namespace sr
