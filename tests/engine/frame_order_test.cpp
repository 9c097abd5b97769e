// The frame order and the lifecycle hooks, seen by a recording component.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/animation_service.h"
#include "engine/camera/camera_rig.h"
#include "engine/engine.h"
#include "engine/fx/particle_system.h"
#include "engine/input/input_script.h"
#include "engine/input/input_service.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics_world.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// Checks the order in which the engine calls component hooks and services by having them write
// what was called into one shared list. A Recorder component logs its label with the hook name;
// PhaseRecorder services do the same for the phases of a frame. A test builds objects or services,
// clears the list, advances the world by whole frames of 1/60 s and compares the list with the
// expected sequence. Since the list is global and grows across calls, the point at which a test
// clears it decides which calls its expectation covers.
std::vector<std::string> g_log;

class Recorder : public Behaviour {
public:
    // Read when a hook fires, not when the component is added, so a label set later shows up from
    // the next entry on.
    std::string label = "R";
    static void Describe(TypeInfo<Recorder>& t) {
        // Registering Ping under its name is what lets SendMessage reach it; the hooks below need
        // no entry here because the engine calls them as virtual functions.
        t.field("label", &Recorder::label).method("Ping", &Recorder::Ping);
    }
    void Ping() { g_log.push_back(label + ":Ping"); }

protected:
    void Awake() override { g_log.push_back(label + ":Awake"); }
    void OnEnable() override { g_log.push_back(label + ":OnEnable"); }
    void Start() override { g_log.push_back(label + ":Start"); }
    void FixedUpdate() override { g_log.push_back(label + ":FixedUpdate"); }
    void Update() override { g_log.push_back(label + ":Update"); }
    void LateUpdate() override { g_log.push_back(label + ":LateUpdate"); }
    void OnDisable() override { g_log.push_back(label + ":OnDisable"); }
    void OnDestroy() override { g_log.push_back(label + ":OnDestroy"); }
};
SR_COMPONENT(Recorder);

class FrameOrderTest : public test::WorldTest {
protected:
    // The list outlives each test, so entries left by an earlier one must go before the test body
    // runs.
    FrameOrderTest() { g_log.clear(); }
    // The active flag is set before the component is added: with active false, AddComponent then
    // logs nothing, and Awake waits for the first activation. The label is assigned last, so on an
    // active object Awake and OnEnable have already logged the default "R".
    Recorder& Make(const std::string& label, bool active = true) {
        GameObject& g = world().CreateObject(label);
        g.SetActive(active);
        auto& r = g.AddComponent<Recorder>();
        r.label = label;
        return r;
    }
};

TEST_F(FrameOrderTest, CreationRunsAwakeAndOnEnableAtOnceAndStartNextFrame) {
    Recorder& r = Make("A");
    // AddComponent on an active object: Awake and OnEnable now (label set after
    // Awake, so the first two entries carry the default label).
    EXPECT_EQ(g_log, (std::vector<std::string>{"R:Awake", "R:OnEnable"}));
    g_log.clear();
    (void)r;
    world().Step();  // 1/60 s: no physics step owed yet
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:Start", "A:Update", "A:LateUpdate"}));
    g_log.clear();
    // Two frames add up to 0.033 s, which covers one step of 0.02 s and leaves 0.013 s over.
    // FixedUpdate comes ahead of Update, and Start does not come again.
    world().Step();  // 2/60 s: one physics step of 0.02 s is owed
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:FixedUpdate", "A:Update", "A:LateUpdate"}));
}

TEST_F(FrameOrderTest, PhysicsStepsFollowScaledTime) {
    Make("A");
    // Uses up Start and leaves 1/60 s of physics time carried over, so the count below begins in
    // the middle of a step; the tolerance of 1 allows for such a phase shift.
    world().Step();
    g_log.clear();
    int fixed = 0;
    for (int i = 0; i < 60; ++i) {
        world().Step();
        for (auto& e : g_log) fixed += e == "A:FixedUpdate";
        g_log.clear();
    }
    EXPECT_NEAR(fixed, 50, 1);  // 50 steps a second at 0.02 s
    // Frames keep running at scale 0, so Update entries may still be logged, but no scaled time
    // builds up and no physics step falls due. The list is empty here because the loop above
    // clears it last.
    Time::SetTimeScale(0);
    world().RunFrames(30);
    for (auto& e : g_log) EXPECT_NE(e, "A:FixedUpdate");
}

TEST_F(FrameOrderTest, InactiveObjectGetsAwakeOnFirstActivationAndDisableStopsHooks) {
    Recorder& r = Make("B", false);
    r.label = "B";
    EXPECT_TRUE(g_log.empty());
    r.gameObject().SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:Awake", "B:OnEnable"}));
    // Lets Start and the first Update happen now, so that they don't mix with the entries checked
    // below.
    world().Step();
    g_log.clear();
    r.SetEnabled(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:OnDisable"}));
    world().Step();
    // Still the single OnDisable entry: a frame passed and the disabled component got no Update or
    // LateUpdate.
    EXPECT_EQ(g_log.size(), 1u);
    // Enabling again is needed for the next check, since OnDisable marks the change from enabled
    // to disabled. The entry it logs is cleared before the object is switched off.
    r.SetEnabled(true);
    g_log.clear();
    r.gameObject().SetActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:OnDisable"}));
}

TEST_F(FrameOrderTest, ActivationFollowsTheHierarchy) {
    GameObject& parent = world().CreateObject("P");
    GameObject& child = world().CreateObject("C", &parent.transform());
    auto& r = child.AddComponent<Recorder>();
    r.label = "C";
    g_log.clear();
    // Switching off the parent leaves the child's own flag true and changes just its effective
    // state, yet the child's component still receives OnDisable.
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(g_log, (std::vector<std::string>{"C:OnDisable"}));
    // With its own flag now false, the child stays off when the parent returns. It becomes active
    // in the hierarchy once both flags are true.
    child.SetActive(false);
    parent.SetActive(true);
    EXPECT_FALSE(child.activeInHierarchy());
    child.SetActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST_F(FrameOrderTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Recorder& r = Make("D");
    r.label = "D";
    world().Step();
    // These references turn false when their target is destroyed, so they can be tested after the
    // frame, when the plain reference r must no longer be used.
    Ref<Recorder> ref(&r);
    Ref<GameObject> obj(&r.gameObject());
    g_log.clear();
    Destroy(&r.gameObject());
    EXPECT_TRUE(ref);  // still there until the frame ends
    world().Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    // The frame may log Update and other hooks before the destruction, so just the last two
    // entries are fixed. The size check has to stop the test here, because size() - 2 would wrap
    // around on a shorter list.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[g_log.size() - 2], "D:OnDisable");
    EXPECT_EQ(g_log.back(), "D:OnDestroy");
}

TEST_F(FrameOrderTest, DestroyImmediateAndDelayedDestroy) {
    Recorder& a = Make("E");
    Recorder& b = Make("F");
    Ref<GameObject> ra(&a.gameObject()), rb(&b.gameObject());
    DestroyImmediate(&a.gameObject());
    // No frame has run since the call, so the object went at once rather than at a frame's end.
    EXPECT_FALSE(ra);
    Destroy(&b.gameObject(), 1.0f);
    // 59 frames are 0.983 s, short of the 1 s delay; the 60th frame reaches it and the object is
    // gone when that frame ends.
    world().RunFrames(59);
    EXPECT_TRUE(rb);
    world().RunFrames(1);
    EXPECT_FALSE(rb);
}

TEST_F(FrameOrderTest, SendMessageCallsRegisteredMethods) {
    Recorder& r = Make("G");
    r.label = "G";
    g_log.clear();
    r.gameObject().SendMessage("Ping");
    // A name nobody registered is passed over without an entry or an exception.
    r.gameObject().SendMessage("NoSuchMethod");
    EXPECT_EQ(g_log, (std::vector<std::string>{"G:Ping"}));
}

// A behaviour ticks in the hooks any class of its line declares: its own, a
// base's, both; copies and objects read from content alike.
class FixedTicker : public Behaviour {
public:
    static void Describe(TypeInfo<FixedTicker>&) {}

protected:
    // Logs the object's name instead of a label, so a copy can be told apart by renaming it.
    void FixedUpdate() override { g_log.push_back(name() + ":FixedUpdate"); }
};
SR_COMPONENT(FixedTicker);

// Declares LateUpdate itself and inherits FixedUpdate. Hook detection that looked at the most
// derived class alone would miss the inherited one.
class FixedAndLateTicker : public FixedTicker {
public:
    static void Describe(TypeInfo<FixedAndLateTicker>&) {}

protected:
    void LateUpdate() override { g_log.push_back(name() + ":LateUpdate"); }
};
SR_COMPONENT(FixedAndLateTicker);

TEST_F(FrameOrderTest, HooksDeclaredAnywhereInTheLineAreCalled) {
    world().CreateObject("Base").AddComponent<FixedTicker>();
    GameObject& derived = world().CreateObject("Derived");
    derived.AddComponent<FixedAndLateTicker>();
    // The copy never passes through AddComponent here, so this checks that Instantiate signs its
    // components up for the same hooks.
    Instantiate(derived).name = "Copy";
    world().Step();
    g_log.clear();
    world().Step();  // owes a physics step
    // One hook runs over all objects before the next hook starts, and within a hook the objects
    // follow creation order. Base has no LateUpdate entry because its class declares none.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Base:FixedUpdate", "Derived:FixedUpdate",
                                               "Copy:FixedUpdate", "Derived:LateUpdate",
                                               "Copy:LateUpdate"}));
}

// Services that record each phase they take part in.
template <ServiceOrder Order>
class PhaseRecorder : public WorldService {
public:
    // Each order value makes a separate service type, so one world can hold a recorder for every
    // place.
    static constexpr ServiceOrder kOrder = Order;
    // Built from the numeric value of the order: a value of 20 logs as "S20".
    static std::string Name() { return "S" + std::to_string(int(Order)); }
    void BeginFrame() override { g_log.push_back(Name() + ":BeginFrame"); }
    void SampleInput() override { g_log.push_back(Name() + ":SampleInput"); }
    void PhysicsStep(float) override { g_log.push_back(Name() + ":PhysicsStep"); }
    void Animate(float) override { g_log.push_back(Name() + ":Animate"); }
    void AfterLateUpdate() override { g_log.push_back(Name() + ":AfterLateUpdate"); }
    void Present() override { g_log.push_back(Name() + ":Present"); }
    void EndFrame() override { g_log.push_back(Name() + ":EndFrame"); }
};
// A service that names no place runs with the game's services.
class UnplacedService : public WorldService {
public:
    void Animate(float) override { g_log.push_back("Unplaced:Animate"); }
};

class ServiceOrderTest : public test::WorldTest {
protected:
    // Two frames of a fresh world whose recording services were created in
    // the order given (the second frame owes a physics step).
    std::vector<std::string> TwoFrames(bool reverse) {
        // Without a new world the second call would find the services of the first one already
        // created, and the creation order under test would not change.
        Restart();
        g_log.clear();
        World& w = world();
        if (reverse) {
            // The exact mirror of the list in the other branch, so a walk in creation order would
            // give two different logs.
            w.Service<PhaseRecorder<ServiceOrder::Presentation>>();
            w.Service<UnplacedService>();
            w.Service<PhaseRecorder<ServiceOrder::Cameras>>();
            w.Service<PhaseRecorder<ServiceOrder::Animation>>();
            w.Service<PhaseRecorder<ServiceOrder::Navigation>>();
            w.Service<PhaseRecorder<ServiceOrder::Physics>>();
            w.Service<PhaseRecorder<ServiceOrder::Input>>();
            w.Service<PhaseRecorder<ServiceOrder::Platform>>();
        } else {
            w.Service<PhaseRecorder<ServiceOrder::Platform>>();
            w.Service<PhaseRecorder<ServiceOrder::Input>>();
            w.Service<PhaseRecorder<ServiceOrder::Physics>>();
            w.Service<PhaseRecorder<ServiceOrder::Navigation>>();
            w.Service<PhaseRecorder<ServiceOrder::Animation>>();
            w.Service<PhaseRecorder<ServiceOrder::Cameras>>();
            w.Service<UnplacedService>();
            w.Service<PhaseRecorder<ServiceOrder::Presentation>>();
        }
        Step(2);
        return g_log;
    }
    // Picks the entries of one phase and keeps their order: "S20:Animate" gives "S20" for
    // "Animate". The colon in the match keeps "LateUpdate" from also matching "AfterLateUpdate".
    static std::vector<std::string> Phase(const std::vector<std::string>& log,
                                          const std::string& phase) {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.ends_with(":" + phase)) out.push_back(line.substr(0, line.find(':')));
        return out;
    }
};

TEST_F(ServiceOrderTest, ServicesRunInTheirNamedOrderWhateverOrderTheyWereCreatedIn) {
    const auto forward = TwoFrames(false);
    const auto reverse = TwoFrames(true);
    EXPECT_EQ(reverse, forward);
    // UnplacedService is absent because it overrides Animate alone; it appears in that phase's own
    // list below.
    const std::vector<std::string> placed = {"S0", "S20", "S30", "S40", "S50", "S70", "S300"};
    auto twice = [](std::vector<std::string> v) {
        // Inserting a vector's own range into itself is not allowed, as growth may invalidate the
        // source iterators, so the copy supplies the elements.
        auto w = v;
        v.insert(v.end(), w.begin(), w.end());
        return v;
    };
    EXPECT_EQ(Phase(reverse, "BeginFrame"), twice(placed));
    EXPECT_EQ(Phase(reverse, "SampleInput"), twice(placed));
    EXPECT_EQ(Phase(reverse, "PhysicsStep"), placed);  // one step, in the second frame
    EXPECT_EQ(Phase(reverse, "Present"), twice(placed));
    // Navigation moves agents before animation reads them; the game's own
    // services come after the engine's and before the window draws.
    EXPECT_EQ(Phase(reverse, "Animate"),
              twice({"S0", "S20", "S30", "S40", "S50", "S70", "Unplaced", "S300"}));
    // Every phase of a frame is done before the next one starts.
    const auto begin = std::find(reverse.begin(), reverse.end(), "S300:BeginFrame");
    const auto sample = std::find(reverse.begin(), reverse.end(), "S0:SampleInput");
    // Both are first occurrences, hence from the first frame: the last service has begun the frame
    // before the first one samples input.
    EXPECT_LT(begin, sample);
}

// The engine's services take their named places.
static_assert(NavigationService::kOrder < AnimationService::kOrder);
static_assert(PhysicsWorld::kOrder < NavigationService::kOrder);
static_assert(ScriptPlayer::kOrder < InputService::kOrder);
static_assert(CameraService::kOrder > ParticleService::kOrder);
// A service type without a kOrder of its own falls back to Game.
static_assert(World::OrderOf<UnplacedService>() == ServiceOrder::Game);

// A service asked for while the services are being walked joins after that
// walk: every service of the walk runs once.
class LateJoiner : public WorldService {
public:
    void Animate(float) override { g_log.push_back("Late:Animate"); }
};
class Summoner : public WorldService {
public:
    static constexpr ServiceOrder kOrder = ServiceOrder::Physics;
    void Animate(float) override {
        g_log.push_back("Summoner:Animate");
        // Asked for in each frame: the first call creates the service in the middle of the Animate
        // walk, and later calls find that same one, so it logs once a frame.
        World::Current().Service<LateJoiner>();
    }
};

TEST_F(ServiceOrderTest, AServiceCreatedDuringAWalkJoinsAfterIt) {
    world().Service<Summoner>();
    g_log.clear();
    Step();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Summoner:Animate"}));
    g_log.clear();
    Step();
    // LateJoiner names no place and so runs with the game's services, after Summoner's physics
    // place.
    EXPECT_EQ(g_log, (std::vector<std::string>{"Summoner:Animate", "Late:Animate"}));
}

}  // namespace
}  // namespace sr
