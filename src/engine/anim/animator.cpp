// The animator's state machine.
//
// - Each frame, per layer: the clip time moves on; then the first transition
//   whose conditions hold fires (any-state ones first), consuming its trigger;
//   then the motion of the state that played this frame moves the object, for
//   the part of the frame its clip was still running.
// - Triggers persist until a transition consumes them or ResetTrigger.
// - Parameters and states start over when the component is enabled again,
//   unless keepStateOnDisable; a new controller also starts over.

#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_service.h"
#include "engine/load_context.h"
#include "engine/render/asset_names.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace sr {

// Runs layered state machines over controller data that several animators may share. The
// controller holds the states and transitions, while each Animator keeps its own layer states,
// triggers and bools. A controller arrives through the codec, either by name from the service's
// store or parsed in place. Enabling an animator registers it with AnimationService, whose Animate
// calls Advance on each one and then sends the IK hooks. Methods that index layers_ call Sync
// first, so that the layer states fit the controller now assigned.
void Codec<AnimatorControllerPtr>::read(const Json& j, AnimatorControllerPtr& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    // An inline controller is parsed for this field alone and does not enter the service's store,
    // so two equal objects give two controllers.
    if (j.is_object()) {
        v = AnimatorController::Parse(j, ctx);
        return;
    }
    if (!j.is_string())
        ctx.Expected("a controller name (content/anim/<name>.json) or a controller object", j);
    std::string name = j.get<std::string>();
    // Checked before the name becomes part of a path. A dot is not allowed, so a name can carry
    // neither an extension nor a step to a parent folder.
    if (!detail::IsAssetName(name))
        ctx.Expected("a controller name of letters, digits, '_', '-' and '/'", j);
    // The content folder and the store of loaded controllers are reached through a world. Null and
    // inline controllers return above and need none.
    World* world = World::CurrentOrNull();
    if (!world) ctx.Fail("controller \"" + name + "\" named outside a running world");
    auto file = detail::AssetFile(*world, "anim", name, ".json");
    if (!std::filesystem::exists(file))
        ctx.Fail("no animation controller \"" + name + "\": expected the file anim/" + name +
                 ".json in the content folder");
    v = world->Service<AnimationService>().Controller(name, *world);
}

// Mirrors read: null stays null, a named controller is written as its name, and an unnamed one as
// the JSON it came from.
Json Codec<AnimatorControllerPtr>::write(const AnimatorControllerPtr& v) {
    if (!v) return nullptr;
    if (!v->name.empty()) return v->name;
    return v->source;
}

void Animator::Describe(TypeInfo<Animator>& type) {
    type.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed)
        .field("updateMode", &Animator::updateMode)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable);
}
SR_COMPONENT(Animator);

// ---- lifecycle -----------------------------------------------------------------

void Animator::Awake() {
    // The first OnEnable does not reset, so the layers have to be built here.
    ResetToDefaults();
    initialised_ = true;
}

void Animator::OnEnable() {
    // Only a re-enable resets; parameters set between Awake and the first enable are kept.
    if (wasDisabled_ && !keepStateOnDisable) ResetToDefaults();
    wasDisabled_ = false;
    if (World* w = gameObject().world()) w->Service<AnimationService>().Register(*this, *w);
}

// Leaves states and parameters alone, so they can still be queried while disabled. Any reset waits
// for the next enable.
void Animator::OnDisable() {
    wasDisabled_ = true;
    if (World* w = gameObject().world()) w->Service<AnimationService>().Unregister(*this);
}

void Animator::ResetToDefaults() {
    // Recorded before the null check below. Otherwise, after a controller was set to null, Sync
    // would see a difference and reset on each call.
    runningController_ = controller;
    layers_.clear();
    triggers_.clear();
    bools_.clear();
    ik_ = {};
    if (!controller) return;
    for (auto& [name, value] : controller->bools) bools_[name] = value;
    // The vector was cleared above, so resize creates fresh layer states and no time or fade
    // survives from before.
    layers_.resize(controller->layers.size());
    for (size_t i = 0; i < layers_.size(); ++i)
        layers_[i].state = controller->layers[i].defaultState;
}

void Animator::Sync() const {
    // A controller assigned by code takes over at the next use; the state is
    // lazily rebuilt, so this is logically const.
    if (runningController_ != controller) const_cast<Animator*>(this)->ResetToDefaults();
}

// ---- parameters ----------------------------------------------------------------

void Animator::SetTrigger(const std::string& name) {
    // Sync has to come first: after a controller swap, a later reset would wipe the trigger just
    // set.
    Sync();
    // Triggers form a set, so setting one twice before it is consumed still fires a single
    // transition.
    triggers_.insert(name);
}
void Animator::ResetTrigger(const std::string& name) {
    Sync();
    triggers_.erase(name);
}
bool Animator::IsTriggerSet(const std::string& name) const {
    Sync();
    return triggers_.count(name) != 0;
}
void Animator::SetBool(const std::string& name, bool value) {
    Sync();
    bools_[name] = value;
}
bool Animator::GetBool(const std::string& name) const {
    Sync();
    auto it = bools_.find(name);
    // A name never set reads as false, the same rule Fires applies to its conditions.
    return it != bools_.end() && it->second;
}

// ---- states --------------------------------------------------------------------

int Animator::layerCount() const {
    return controller ? int(controller->layers.size()) : 0;
}

bool Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    Sync();
    if (!controller) return false;
    // A negative layer means a search through the layers in order, ending at the first that has
    // the state. With three layers, -1 gives the range 0 to 2.
    int first = layer < 0 ? 0 : layer;
    int last = layer < 0 ? layerCount() - 1 : layer;
    if (first >= layerCount() || last >= layerCount()) return false;
    for (int l = first; l <= last; ++l) {
        const AnimatorLayer& L = controller->layers[size_t(l)];
        int s = L.FindState(stateName);
        if (s < 0) continue;
        // Cuts without a fade. A normalizedTime of 0.5 on a clip of length 2 starts at time 1.
        Enter(l, s, 0, normalizedTime * L.states[size_t(s)].length);
        return true;
    }
    return false;
}

void Animator::Enter(int layerIndex, int state, float fade, float time) {
    LayerState& ls = layers_[size_t(layerIndex)];
    // Only one outgoing state is kept: a fade that starts during another drops the older outgoing
    // state and blends from the current one.
    if (fade > 0 && ls.state >= 0) {
        ls.previous = ls.state;
        ls.previousTime = ls.time;
        ls.fade = fade;
        ls.fadeElapsed = 0;
    } else {
        ls.previous = -1;
        ls.fade = 0;
    }
    ls.state = state;
    ls.time = time;
}

// Reports the current state alone with weight 1, even during a fade; pose gives the blend. The
// result is empty when the state has no clip.
std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    Sync();
    if (!controller || layer < 0 || layer >= layerCount()) return {};
    const LayerState& ls = layers_[size_t(layer)];
    if (ls.state < 0) return {};
    const AnimatorState& st = controller->layers[size_t(layer)].states[size_t(ls.state)];
    if (!st.hasClip()) return {};
    return {AnimatorClipInfo{st.clip, st.length, 1}};
}

float Animator::CurrentClipLength(int layer) const {
    auto clips = GetCurrentAnimatorClipInfo(layer);
    return clips.empty() ? 0 : clips.front().length;
}

namespace {
// Not wrapped for loops: time 3 on a clip of length 2 gives 1.5. A state of length 0 counts as
// finished, so an exit time of up to 1 is met at once.
float Normalized(const AnimatorState& st, float time) {
    return st.length > 0 ? time / st.length : 1.0f;
}
// currentStateName returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kNoState;
}  // namespace

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    Sync();
    AnimatorStateInfo info;
    if (!controller || layer < 0 || layer >= layerCount()) return info;
    const LayerState& ls = layers_[size_t(layer)];
    const AnimatorState& st = controller->layers[size_t(layer)].states[size_t(ls.state)];
    info.name = st.name;
    info.length = st.length;
    info.loop = st.loop;
    info.normalizedTime = Normalized(st, ls.time);
    return info;
}

const std::string& Animator::currentStateName(int layer) const {
    Sync();
    if (!controller || layer < 0 || layer >= layerCount()) return kNoState;
    const LayerState& ls = layers_[size_t(layer)];
    return controller->layers[size_t(layer)].states[size_t(ls.state)].name;
}

float Animator::normalizedTime(int layer) const {
    return GetCurrentAnimatorStateInfo(layer).normalizedTime;
}

// The returned pointers refer into the controller's own states, so a pose should be used before
// the controller is replaced.
Animator::LayerPose Animator::pose(int layer) const {
    Sync();
    LayerPose p;
    if (!controller || layer < 0 || layer >= layerCount()) return p;
    const AnimatorLayer& L = controller->layers[size_t(layer)];
    const LayerState& ls = layers_[size_t(layer)];
    p.state = &L.states[size_t(ls.state)];
    p.time = ls.time;
    if (ls.previous >= 0 && ls.fade > 0) {
        p.previous = &L.states[size_t(ls.previous)];
        p.previousTime = ls.previousTime;
        // This is the share of the incoming state: 0.1 into a fade of 0.4 gives 0.25.
        p.weight = math::Clamp01(ls.fadeElapsed / ls.fade);
    }
    return p;
}

// ---- the frame step ----------------------------------------------------------------

bool Animator::Fires(const AnimatorTransition& tr, const AnimatorState& from, float prevTime,
                     float time) const {
    // A negative exit time means that the transition does not depend on the clip's time.
    if (tr.exitTime >= 0) {
        float before = Normalized(from, prevTime), now = Normalized(from, time);
        bool reached;
        if (from.loop && from.length > 0 && tr.exitTime < 1) {
            // On a loop, an exit time below 1 comes round once per cycle.
            reached = std::floor(before - tr.exitTime) < std::floor(now - tr.exitTime);
        } else {
            // Here the condition stays true once reached, so a trigger that arrives later can
            // still fire the transition.
            reached = now >= tr.exitTime;
        }
        if (!reached) return false;
    }
    // Only tested here. Advance erases the trigger once the whole transition holds, so a failing
    // bool below does not use it up.
    if (!tr.trigger.empty() && !triggers_.count(tr.trigger)) return false;
    for (const AnimatorCondition& c : tr.bools) {
        auto it = bools_.find(c.parameter);
        bool v = it != bools_.end() && it->second;
        if (v != c.value) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    Sync();
    if (!controller) return;
    // The animator's speed scales clips and fades alike; a state's own speed, applied below,
    // scales only its clip.
    dt *= speed;
    Vec3 move{0, 0, 0};
    float yaw = 0;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& L = controller->layers[l];
        LayerState& ls = layers_[l];
        // Keeps referring to the state that played this frame, even after Enter has changed
        // ls.state further down.
        const AnimatorState& st = L.states[size_t(ls.state)];
        float before = ls.time;
        ls.time += dt * st.speed;
        if (ls.previous >= 0) {
            ls.previousTime += dt * L.states[size_t(ls.previous)].speed;
            ls.fadeElapsed += dt;
            if (ls.fadeElapsed >= ls.fade) ls.previous = -1;
        }

        // Root motion of the state that played this frame, while its clip ran.
        float end = ls.time;
        // Stops motion at the clip's end. With length 1, going from 0.9 to 1.1 counts 0.1 of
        // motion. In the next frame the difference is negative and the max below makes it 0.
        if (!st.loop && st.length > 0) end = std::min(end, st.length);
        float played = std::max(0.0f, end - before);
        move += st.motion * played;
        yaw += st.yawRate * played;

        for (const AnimatorTransition& tr : L.transitions) {
            if (tr.from != AnimatorTransition::kAnyState && tr.from != ls.state) continue;
            // Without this, an any-state transition whose bool stays true would restart its own
            // target each frame. Setting toSelf allows that restart.
            if (tr.from == AnimatorTransition::kAnyState && tr.to == ls.state && !tr.toSelf)
                continue;
            if (!Fires(tr, st, before, ls.time)) continue;
            // Triggers are shared by the layers, so one consumed here is gone for the later layers
            // in the same frame.
            if (!tr.trigger.empty()) triggers_.erase(tr.trigger);
            // The new state starts at 0 and first advances next frame. The break limits each layer
            // to one transition per frame.
            Enter(int(l), tr.to, tr.fade, 0);
            break;
        }
    }
    if (applyRootMotion && (move != Vec3(0, 0, 0) || yaw != 0)) {
        Transform& t = transform();
        Quat r = t.rotation();
        // Motion from all layers is summed in the object's own axes and turned by the rotation
        // held before this frame's yaw.
        t.SetPosition(t.position() + r * move);
        if (yaw != 0) t.SetRotation(math::Euler(0, yaw, 0) * r);
    }
}

// ---- inverse kinematics ----------------------------------------------------------

void Animator::BeginIKPass() {
    // Only the weights are cleared; goal positions and rotations remain. A hook therefore has to
    // set its weights again in each pass for a goal to count.
    for (IKGoalState& g : ik_) g.positionWeight = g.rotationWeight = 0;
}
void Animator::SetIKPosition(AvatarIKGoal goal, const Vec3& position) {
    goal_(goal).position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const Quat& rotation) {
    goal_(goal).rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    goal_(goal).positionWeight = math::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goal_(goal).rotationWeight = math::Clamp01(weight);
}

// ---- the service -------------------------------------------------------------------

void AnimationService::Register(Animator& a, World& world) {
    world_ = &world;
    // Appending keeps the enable order, and puts an animator enabled during a pass beyond the
    // count that Animate took at its start.
    animators_.push_back(&a);
}

void AnimationService::Unregister(Animator& a) {
    auto it = std::find(animators_.begin(), animators_.end(), &a);
    if (it == animators_.end()) return;
    // Erasing during a pass would shift later animators under the running index and skip one, so
    // the slot is emptied and the list compacted afterwards.
    if (walking_) {
        *it = nullptr;
        removed_ = true;
    } else {
        animators_.erase(it);
    }
}

void AnimationService::Animate(float dt) {
    if (animators_.empty() || !world_) return;
    walking_ = true;
    // Animators enabled during the pass start next frame.
    const size_t n = animators_.size();
    // Read once for the pass, for animators whose updateMode ignores the scaled `dt`.
    const float unscaled = world_->clock().unscaledDeltaTime;
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : dt);
    }
    // A second loop, so IK hooks run after the listed animators have advanced and see this frame's
    // states and root motion.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->hasIK()) continue;
        // Called once per animator, not per layer, so weights set by the hook for one IK layer are
        // still there for the next.
        a->BeginIKPass();
        const AnimatorControllerPtr ctrl = a->controller;  // hooks may swap it
        const auto& layers = ctrl->layers;
        for (size_t l = 0; l < layers.size(); ++l) {
            if (!layers[l].ikPass) continue;
            world_->SendAnimatorIK(detail::EngineKey{}, a->gameObject(), int(l));
            // The hook may have disabled or destroyed the animator.
            if (animators_[i] != a) break;
        }
    }
    walking_ = false;
    if (removed_) {
        // Drops the emptied slots in one sweep and keeps the order of the rest.
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr),
                         animators_.end());
        removed_ = false;
    }
}

}  // namespace sr
