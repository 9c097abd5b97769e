// Timed routines and delayed calls: when they resume, and when they stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/routine_scheduler.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

class Runner : public Behaviour {
public:
    std::vector<std::string> log;
    int frameResumed = -1;
    static void Describe(TypeInfo<Runner>& t) {
        t.method("Tick", &Runner::Tick).routine("Named", &Runner::Named);
    }
    void Tick() { log.push_back("tick@" + std::to_string(Time::frameCount())); }

    Routine WaitOneSecond() {
        log.push_back("start");
        co_await WaitForSeconds(1.0f);
        frameResumed = Time::frameCount();
    }
    Routine RealWait() {
        co_await WaitForSecondsRealtime(0.5f);
        frameResumed = Time::frameCount();
    }
    Routine Forever() {
        for (;;) {
            log.push_back("loop");
            co_await NextFrame();
        }
    }
    Routine Named() {
        for (;;) {
            log.push_back("named");
            co_await NextFrame();
        }
    }
    Routine Child() {
        log.push_back("child-start");
        co_await WaitForSeconds(0.5f);
        log.push_back("child-end");
    }
    Routine Parent() {
        log.push_back("parent-start");
        co_await Child();
        log.push_back("parent-end@" + std::to_string(Time::frameCount()));
    }
    Routine Instant() {
        log.push_back("instant");
        co_return;
    }
    Routine ParentOfInstant() {
        co_await Instant();
        log.push_back("after-instant@" + std::to_string(Time::frameCount()));
    }
    bool flag = false;
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        log.push_back("until@" + std::to_string(Time::frameCount()));
    }
    // Waits for a condition that, when asked, stops the routine `victim`
    // names (its own, say) and says it is met.
    Routine StopsWhenAsked(const RoutineHandle* victim, std::string tag) {
        co_await WaitUntil([this, victim] {
            StopRoutine(*victim);
            return true;
        });
        log.push_back(tag);
    }

    // Logs `tag` each time it resumes after the wait `kind` names, again and again.
    Routine Each(std::string tag, char kind, const bool* gate = nullptr) {
        for (;;) {
            switch (kind) {
                case 'f':
                    co_await NextFrame();
                    break;
                case 's':
                    co_await WaitForSeconds(0);
                    break;
                case 'r':
                    co_await WaitForSecondsRealtime(0);
                    break;
                case 'c':
                    co_await WaitUntil([gate] { return *gate; });
                    break;
                default:
                    co_await WaitForFixedUpdate();
            }
            log.push_back(tag + "@" + std::to_string(Time::frameCount()));
        }
    }
    Routine Await(RoutineHandle other, std::string tag) {
        co_await WaitForRoutine(other);
        log.push_back(tag + "@" + std::to_string(Time::frameCount()));
    }
    RoutineHandle awaited;
    Routine AwaitLater(std::string tag) {
        co_await NextFrame();
        co_await WaitForRoutine(awaited);
        log.push_back(tag + "@" + std::to_string(Time::frameCount()));
    }
    Routine SetsFlagNextFrame() {
        co_await NextFrame();
        flag = true;
        log.push_back("set@" + std::to_string(Time::frameCount()));
    }

    bool startInUpdate = false;
    char startEachInUpdate = 0;  // starts Each("new", this kind) in the next Update
    bool open = true;

    // Stops every routine of its owner from inside, then goes on to its next
    // wait: it never resumes again.
    Routine StopsItsOwner(Behaviour& owner) {
        log.push_back("stop-owner");
        owner.StopAllRoutines();
        co_await NextFrame();
        log.push_back("after-stop");
    }

protected:
    void Update() override {
        if (startInUpdate) {
            startInUpdate = false;
            StartRoutine(Instant());
        }
        if (startEachInUpdate) {
            StartRoutine(Each("new", std::exchange(startEachInUpdate, 0), &open));
        }
    }
};
SR_COMPONENT(Runner);

class RoutineTest : public test::WorldTest {
protected:
    Runner& Make() { return world().CreateObject("R").AddComponent<Runner>(); }
};

TEST_F(RoutineTest, OneSecondAtSixtyFramesPerSecondResumesSixtyFramesLater) {
    Runner& r = Make();
    world().RunFrames(3);
    int started = Time::frameCount();
    r.StartRoutine(r.WaitOneSecond());
    EXPECT_EQ(r.log, std::vector<std::string>{"start"});  // first step at once
    world().RunFrames(59);
    EXPECT_EQ(r.frameResumed, -1);
    world().RunFrames(1);
    EXPECT_EQ(r.frameResumed, started + 60);
}

TEST_F(RoutineTest, RealTimeWaitsIgnoreTheTimeScale) {
    Runner& r = Make();
    Time::SetTimeScale(0);
    int started = Time::frameCount();
    r.StartRoutine(r.RealWait());
    world().RunFrames(30);
    EXPECT_EQ(r.frameResumed, started + 30);
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZero) {
    Runner& r = Make();
    Time::SetTimeScale(0);
    r.StartRoutine(r.WaitOneSecond());
    world().RunFrames(200);
    EXPECT_EQ(r.frameResumed, -1);
    Time::SetTimeScale(2);
    world().RunFrames(30);
    EXPECT_NE(r.frameResumed, -1);
}

TEST_F(RoutineTest, ARoutineStartedFromAFrameTickRunsItsFirstStepAtOnce) {
    Runner& r = Make();
    r.startInUpdate = true;
    world().Step();
    EXPECT_EQ(r.log, std::vector<std::string>{"instant"});
}

// A wait begun in a frame's Update lasts until the next frame's walk (or
// physics step), even when its list holds older waits due in this one.
TEST_F(RoutineTest, AWaitBegunInUpdateResumesFromTheNextFrame) {
    world().clock().fixedDeltaTime = world().options().frameTime;  // a step a frame
    for (char kind : {'f', 'c', 'p'}) {
        Runner& r = Make();
        r.StartRoutine(r.Each("old", kind, &r.open));
        world().Step();
        r.log.clear();
        r.startEachInUpdate = kind;
        world().Step();
        const std::string f = std::to_string(Time::frameCount());
        EXPECT_EQ(r.log, std::vector<std::string>{"old@" + f}) << kind;
        world().Step();
        const std::string g = std::to_string(Time::frameCount());
        EXPECT_EQ(r.log, (std::vector<std::string>{"old@" + f, "old@" + g, "new@" + g})) << kind;
        Destroy(&r.gameObject());
    }
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    Runner& r = Make();
    r.StartRoutine(r.Forever());
    world().RunFrames(2);
    EXPECT_EQ(r.log.size(), 3u);
    r.SetEnabled(false);
    world().RunFrames(2);
    EXPECT_EQ(r.log.size(), 5u);
    r.gameObject().SetActive(false);
    world().RunFrames(2);
    EXPECT_EQ(r.log.size(), 5u);
    r.gameObject().SetActive(true);  // stopped routines do not come back
    world().RunFrames(2);
    EXPECT_EQ(r.log.size(), 5u);
}

TEST_F(RoutineTest, DestructionStopsRoutines) {
    Runner& r = Make();
    RoutineHandle h = r.StartRoutine(r.Forever());
    EXPECT_TRUE(h.running());
    Destroy(&r.gameObject());
    world().Step();
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, StartAndStopByHandleAndByName) {
    Runner& r = Make();
    RoutineHandle h = r.StartRoutine(r.Forever());
    r.StartRoutine("Named");
    world().Step();
    r.StopRoutine(h);
    r.StopRoutine("Named");
    size_t n = r.log.size();
    world().RunFrames(3);
    EXPECT_EQ(r.log.size(), n);
    EXPECT_FALSE(h.running());
}

// Each owner's routines stop with it, whoever's methods they run and however
// the owners' starts interleave; everyone else's go on, and stopped routines
// leave the count as owners come and go.
TEST_F(RoutineTest, StoppingAnOwnerStopsItsOwnRoutinesOnly) {
    std::vector<Runner*> owners;
    for (int i = 0; i < 6; ++i) owners.push_back(&Make());
    // Three rounds of starts, one routine per owner each; in the middle round
    // owner 1 runs owner 2's loop and owner 3 runs owner 0's.
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < 6; ++i) {
            Runner* of = owners[i];
            if (round == 1 && i == 1) of = owners[2];
            if (round == 1 && i == 3) of = owners[0];
            owners[i]->StartRoutine(of->Forever());
        }
    auto& routines = world().routines();
    world().Step();
    EXPECT_EQ(routines.count(), 18u);
    owners[2]->gameObject().SetActive(false);    // stops the three owned by 2
    DestroyImmediate(&owners[4]->gameObject());  // and the three of 4, at once
    owners[0]->StopRoutine("none");              // a name it never used: nothing
    world().Step();
    EXPECT_EQ(routines.count(), 12u);
    owners[4] = nullptr;  // destroyed outside a frame: its memory is gone
    std::vector<size_t> before;
    for (Runner* r : owners) before.push_back(r ? r->log.size() : 0);
    world().Step();
    EXPECT_EQ(owners[0]->log.size(), before[0] + 4);  // its three and owner 3's
    EXPECT_EQ(owners[1]->log.size(), before[1] + 2);
    EXPECT_EQ(owners[2]->log.size(), before[2] + 1);  // owner 1's goes on
    EXPECT_EQ(owners[3]->log.size(), before[3] + 2);
    EXPECT_EQ(owners[5]->log.size(), before[5] + 3);
    // A routine that stops its own owner from inside ends there.
    Runner& self = *owners[5];
    self.StartRoutine(self.StopsItsOwner(self));
    world().RunFrames(3);
    EXPECT_EQ(std::count(self.log.begin(), self.log.end(), "after-stop"), 0);
    EXPECT_EQ(self.log.size(), before[5] + 4);  // "stop-owner", then nothing
    EXPECT_EQ(routines.count(), 9u);
    // Owners coming and going outside frames leave nothing behind.
    for (int i = 0; i < 200; ++i) {
        Runner& r = Make();
        r.StartRoutine(r.Forever());
        DestroyImmediate(&r.gameObject());
    }
    world().Step();
    EXPECT_EQ(routines.count(), 9u);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChild) {
    Runner& r = Make();
    int start = Time::frameCount();
    r.StartRoutine(r.Parent());
    EXPECT_EQ(r.log, (std::vector<std::string>{"parent-start", "child-start"}));
    world().RunFrames(30);
    ASSERT_EQ(r.log.size(), 4u);
    EXPECT_EQ(r.log[2], "child-end");
    EXPECT_EQ(r.log[3], "parent-end@" + std::to_string(start + 30));
}

TEST_F(RoutineTest, AChildThatEndsAtOnceDoesNotCostAFrame) {
    Runner& r = Make();
    r.StartRoutine(r.ParentOfInstant());
    EXPECT_EQ(r.log, (std::vector<std::string>{"instant", "after-instant@0"}));
}

TEST_F(RoutineTest, ConditionIsCheckedEveryFrameFromTheNext) {
    Runner& r = Make();
    r.flag = true;
    r.StartRoutine(r.Until());
    EXPECT_TRUE(r.log.empty());
    world().Step();
    EXPECT_EQ(r.log, std::vector<std::string>{"until@1"});
}

// A condition not met is asked again every frame until it is; a condition
// that stops a routine ends it there: its own never resumes, one later in
// the walk is not resumed, and both leave the count.
TEST_F(RoutineTest, AConditionWaitsUntilMetAndCanStopRoutines) {
    Runner& r = Make();
    r.StartRoutine(r.Until());
    world().RunFrames(3);
    EXPECT_TRUE(r.log.empty());
    r.flag = true;
    world().Step();
    EXPECT_EQ(r.log, std::vector<std::string>{"until@" + std::to_string(Time::frameCount())});

    r.log.clear();
    const size_t before = world().routines().count();
    RoutineHandle own, later;
    own = r.StartRoutine(r.StopsWhenAsked(&own, "own"));
    r.StartRoutine(r.StopsWhenAsked(&later, "stopper"));
    later = r.StartRoutine(r.Each("later", 'f'));
    world().Step();
    EXPECT_EQ(r.log, std::vector<std::string>{"stopper"});
    EXPECT_FALSE(own.running());
    EXPECT_FALSE(later.running());
    world().RunFrames(2);
    EXPECT_EQ(r.log, std::vector<std::string>{"stopper"});
    EXPECT_EQ(world().routines().count(), before);
}

// Routines waiting for different kinds of moment that fall due in the same
// frame resume in the order they were started, whatever the kinds.
TEST_F(RoutineTest, DueRoutinesOfEveryKindResumeInStartOrder) {
    Runner& r = Make();
    const bool open = true;
    const std::string kinds = "csfrfcsr";  // condition, seconds, frame, real seconds
    for (size_t i = 0; i < kinds.size(); ++i)
        r.StartRoutine(r.Each(std::string(1, char('a' + i)), kinds[i], &open));
    world().RunFrames(2);
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"a@1", "b@1", "c@1", "d@1", "e@1", "f@1", "g@1", "h@1",
                                        "a@2", "b@2", "c@2", "d@2", "e@2", "f@2", "g@2", "h@2"}));
}

// A condition is asked at its turn in the walk: it sees what the routines
// started before it did in the same frame.
TEST_F(RoutineTest, AConditionSeesWhatEarlierRoutinesDidThisFrame) {
    Runner& r = Make();
    r.StartRoutine(r.SetsFlagNextFrame());
    r.StartRoutine(r.Until());
    world().RunFrames(2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"set@1", "until@1"}));
}

// Physics waits resume after each physics step and nowhere else; the frame's
// walk leaves them alone, and frames without a step do not resume them.
TEST_F(RoutineTest, PhysicsWaitsResumeAfterEachStepOnly) {
    Runner& r = Make();
    world().clock().fixedDeltaTime = 2.0f / 60.0f;  // a step every other frame
    r.StartRoutine(r.Each("p", 'p'));
    r.StartRoutine(r.Each("f", 'f'));
    const int64_t steps = world().clock().physicsStepCount;
    world().RunFrames(6);
    const auto physics =
        std::count_if(r.log.begin(), r.log.end(), [](const std::string& e) { return e[0] == 'p'; });
    EXPECT_EQ(physics, world().clock().physicsStepCount - steps);
    EXPECT_EQ(physics, 3);
    EXPECT_EQ(r.log.size(), 9u);  // six frames, three steps
}

// A routine waiting for another goes on in the frame that one ends: in the
// same walk when it was started after it, in the next frame's when before
// (the walk has passed it by then); a stopped routine counts as ended, and
// waiting for nothing costs no frame.
TEST_F(RoutineTest, WaitingForAnotherRoutineGoesOnWhenItEnds) {
    Runner& r = Make();
    const int f0 = Time::frameCount();
    r.StartRoutine(r.AwaitLater("early"));
    RoutineHandle target = r.StartRoutine(r.WaitOneSecond());
    r.awaited = target;
    r.StartRoutine(r.Await(target, "late"));
    world().RunFrames(60);
    EXPECT_EQ(r.frameResumed, f0 + 60);
    EXPECT_EQ(r.log, (std::vector<std::string>{"start", "late@" + std::to_string(f0 + 60)}));
    world().Step();
    EXPECT_EQ(r.log.back(), "early@" + std::to_string(f0 + 61));

    Runner& s = Make();
    s.StartRoutine(s.Await(RoutineHandle{}, "nothing"));
    EXPECT_EQ(s.log, std::vector<std::string>{"nothing@" + std::to_string(Time::frameCount())});
    RoutineHandle forever = s.StartRoutine(s.Forever());
    s.StartRoutine(s.Await(forever, "after-stop"));
    world().Step();
    s.StopRoutine(forever);  // between frames: the waiter goes on in the next walk
    world().Step();
    EXPECT_EQ(s.log.back(), "after-stop@" + std::to_string(Time::frameCount()));
}

// A routine's state is reused once it is freed: an old handle then matches
// nothing, and stopping by it leaves the new routine running.
TEST_F(RoutineTest, AnOldHandleNeverReachesTheRoutineThatReusedItsPlace) {
    Runner& r = Make();
    RoutineHandle old = r.StartRoutine(r.Forever());
    r.StopRoutine(old);
    world().Step();  // freed
    std::vector<RoutineHandle> fresh;
    for (int i = 0; i < 4; ++i) fresh.push_back(r.StartRoutine(r.Forever()));
    EXPECT_FALSE(old.running());
    r.StopRoutine(old);
    for (RoutineHandle h : fresh) {
        EXPECT_NE(h, old);
        EXPECT_TRUE(h.running());
    }
    // Many stopped while waiting long: they leave the count, and the others
    // keep their waits.
    std::vector<RoutineHandle> sleepers;
    for (int i = 0; i < 500; ++i) sleepers.push_back(r.StartRoutine(r.WaitOneSecond()));
    for (size_t i = 0; i < sleepers.size(); i += 2) r.StopRoutine(sleepers[i]);
    world().RunFrames(2);
    EXPECT_EQ(world().routines().count(), 4u + 250u);
    r.frameResumed = -1;
    world().RunFrames(60);
    EXPECT_NE(r.frameResumed, -1);
    EXPECT_EQ(world().routines().count(), 4u);
}

TEST_F(RoutineTest, DelayedCallsRunWhenDueAndCanBeCancelled) {
    Runner& r = Make();
    r.Invoke("Tick", 0.5f);
    r.Invoke("Tick", 1.0f);
    EXPECT_TRUE(r.IsInvoking("Tick"));
    world().RunFrames(30);
    EXPECT_EQ(r.log, std::vector<std::string>{"tick@30"});
    r.CancelInvoke("Tick");
    EXPECT_FALSE(r.IsInvoking("Tick"));
    world().RunFrames(60);
    EXPECT_EQ(r.log.size(), 1u);
}

TEST_F(RoutineTest, DelayedCallsSurviveDeactivationButNotDestruction) {
    Runner& r = Make();
    r.Invoke("Tick", 0.1f);
    r.gameObject().SetActive(false);
    world().RunFrames(10);
    EXPECT_EQ(r.log.size(), 1u);
    Runner& other = Make();
    other.Invoke("Tick", 0.1f);
    Destroy(&other.gameObject());
    world().RunFrames(10);  // nothing runs on a destroyed target
}

}  // namespace
}  // namespace sr
