#pragma once
// The world's keeper of routines and delayed calls (engine internal).
//
// - Routines are kept in start order and resumed in that order.
// - Each owner's routines are also linked from the owner, so stopping them
//   costs their own number, whatever runs elsewhere.
// - A stopped routine is never resumed again; its coroutine frame is freed
//   once it is not running (at the next Collect). Freed entries leave the
//   start-order list in batches, so freeing costs what was freed.
// - Delayed calls hold a Ref to their component: they survive deactivation
//   and vanish with destruction.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace sr {

class Behaviour;
class Component;
class GameObject;
class Clock;

struct RoutineState {
    uint64_t serial = 0;
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    std::string name;
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
    int64_t physicsStep = 0;
    std::function<bool()> condition;
    uint64_t waitFor = 0;            // WaitForRoutine
    RoutineState* parent = nullptr;  // awaits this routine as a child
    RoutineState* child = nullptr;
    // The owner's other routines (Behaviour::routines_ is the first).
    RoutineState* ownerPrev = nullptr;
    RoutineState* ownerNext = nullptr;
    bool done = false;
    bool stopped = false;
    bool running = false;
    bool freed = false;  // frame destroyed; the entry waits to leave list_
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();

    RoutineHandle Start(Behaviour& owner, Routine r, std::string name,
                        RoutineState* parent = nullptr);
    void Stop(RoutineHandle h);
    void StopNamed(Behaviour& owner, std::string_view name);
    void StopOwnedBy(const Behaviour& owner);
    bool Running(RoutineHandle h) const;
    size_t count() const;

    // Step 5: frames, seconds, conditions, routines; then delayed calls.
    void ResumeFrame();
    // After each physics step.
    void ResumePhysics();
    // Frees the frames of finished and stopped routines not running now.
    void Collect();

    // The routine executing right now (awaiters use it).
    RoutineState* current() const { return current_; }
    Clock& clock() { return clock_; }

    void Invoke(Behaviour& target, std::string_view method, float seconds, float repeat);
    void CancelInvoke(const Behaviour& target, std::string_view method);  // empty: all
    bool IsInvoking(const Behaviour& target, std::string_view method) const;

    // Called by a routine's awaiter when it starts a child.
    bool StartChild(RoutineState* parent, Routine::Handle child);

private:
    void Resume(RoutineState* s);
    void Finish(RoutineState* s);
    void Free(RoutineState* s);
    void MarkStopped(RoutineState* s);
    bool Due(const RoutineState& s) const;
    void RunInvokes();

    struct InvokeEntry {
        Ref<Component> target;
        Behaviour* targetPtr;
        std::string method;
        double due;
        float repeat;
        int64_t frame;
        bool cancelled = false;
    };

    Clock& clock_;
    std::vector<std::unique_ptr<RoutineState>> list_;
    std::vector<RoutineState*> ended_;  // finished or stopped, not yet freed
    size_t freedInList_ = 0;
    std::unordered_map<uint64_t, RoutineState*> bySerial_;
    std::vector<InvokeEntry> invokes_;
    RoutineState* current_ = nullptr;
    uint64_t nextSerial_ = 1;
    int walking_ = 0;
};

}  // namespace sr
