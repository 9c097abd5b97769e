#pragma once
// The world's keeper of routines and delayed calls (engine internal).
//
// - Each kind of wait has its own list: the next frame, game seconds, real
//   seconds, conditions, the physics step. A frame looks only at the lists of
//   the frame's kinds and a physics step only at the physics list, so a
//   routine costs nothing where it does not wait.
// - A list entry holds what its check needs (the frame or step the wait
//   began in, the time it ends), so checking a routine that is not due reads
//   the list alone. Due routines resume in start order, their states and
//   coroutine frames asked for a few places ahead of the one resuming.
// - A routine waiting for another routine is kept by that routine and made
//   due the moment it ends (in the same frame's walk when it comes later in
//   start order, else in the next).
// - States live in blocks, reused through a free list in the order they were
//   freed, so routines started together lie together, in start order.
// - Each owner's routines are also linked from the owner, so stopping them
//   costs their own number, whatever runs elsewhere.
// - A routine that ends has its coroutine frame and state freed at once
//   (the next routine started takes them while they are in the caches).
//   A stopped routine is never resumed again; its coroutine frame is freed
//   once it is not running (at the next Collect). An entry a stopped routine
//   leaves in a list is dropped when the list reaches it or when such
//   entries are a good part of the list.
// - Delayed calls hold a Ref to their component: they survive deactivation
//   and vanish with destruction.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace sr {

class Behaviour;
class Component;
class GameObject;
class Clock;

struct RoutineLinks;

// What a resume and a condition's check read: one cache line. The states of
// a block lie back to back, so a walk over routines started one after
// another reads them in order; the rest of a routine's bookkeeping lies
// apart (RoutineLinks).
struct alignas(64) RoutineState {
    Routine::Handle handle;
    uint64_t order = 0;  // start order
    WaitKind wait = WaitKind::None;
    bool done = false;
    bool stopped = false;
    bool running = false;
    bool used = false;     // a routine holds the slot
    bool freed = false;    // frame destroyed; the state waits for its list entry to go
    int8_t list = -1;      // the wait list holding an entry for it, or -1
    bool isChild = false;  // has a parent, resumed when it ends
    std::function<bool()> condition;
    // The last bytes of what the routine is a method of (see the promise):
    // asked for ahead with the coroutine frame.
    const void* self = nullptr;

    RoutineLinks& links() const;
};
static_assert(sizeof(RoutineState) == 64);

// What is read when routines start, stop, end or wait for each other.
struct RoutineLinks {
    Behaviour* owner = nullptr;
    RoutineState* nextFree = nullptr;  // the next free state, in the order freed
    uint32_t slot = 0;
    uint32_t generation = 1;         // bumped as the slot is reused: old handles stop matching
    RoutineState* parent = nullptr;  // awaits this routine as a child
    RoutineState* child = nullptr;
    // Routines waiting for this one to end (WaitForRoutine), and the next
    // routine waiting for the same one.
    RoutineState* waiters = nullptr;
    RoutineState* nextWaiter = nullptr;
    RoutineState* waitingOn = nullptr;
    // The owner's other routines (Behaviour::routines_ is the first).
    RoutineState* ownerPrev = nullptr;
    RoutineState* ownerNext = nullptr;
    std::string name;
};

// States and their links come in blocks, aligned so that a state finds its
// links from its own address.
inline constexpr size_t kRoutinesPerBlock = 1024;
struct RoutineBlock {
    static constexpr size_t kAlign = 256 * 1024;  // a power of two above the block's size
    RoutineState states[kRoutinesPerBlock];
    RoutineLinks links[kRoutinesPerBlock];
};
static_assert(sizeof(RoutineBlock) <= RoutineBlock::kAlign);

inline RoutineLinks& RoutineState::links() const {
    const auto at = reinterpret_cast<uintptr_t>(this);
    const uintptr_t base = at & ~uintptr_t(RoutineBlock::kAlign - 1);
    return reinterpret_cast<RoutineBlock*>(base)->links[(at - base) / sizeof(RoutineState)];
}

class RoutineScheduler {
public:
    explicit RoutineScheduler(Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Behaviour& owner, Routine r, std::string name,
                        RoutineState* parent = nullptr);
    void Stop(RoutineHandle h);
    void StopNamed(Behaviour& owner, std::string_view name);
    void StopOwnedBy(const Behaviour& owner);
    bool Running(RoutineHandle h) const;
    // Routines neither finished nor stopped.
    size_t count() const { return live_; }

    // Step 5: frames, seconds, conditions, routines; then delayed calls.
    void ResumeFrame();
    // After each physics step.
    void ResumePhysics();
    // Frees the frames of finished and stopped routines not running now.
    void Collect();

    // The routine executing right now (awaiters use it).
    RoutineState* current() const { return current_; }
    // The scheduler resuming a routine right now, if any.
    static RoutineScheduler* resuming() { return resuming_; }
    Clock& clock() { return clock_; }

    // Awaiters: the routine `s` waits. `until` is the end of a timed wait.
    void WaitFor(RoutineState* s, WaitKind kind, double until = 0);
    void WaitForEnd(RoutineState* s, RoutineHandle target);

    void Invoke(Behaviour& target, std::string_view method, float seconds, float repeat);
    void CancelInvoke(const Behaviour& target, std::string_view method);  // empty: all
    bool IsInvoking(const Behaviour& target, std::string_view method) const;

    // Called by a routine's awaiter when it starts a child.
    bool StartChild(RoutineState* parent, Routine::Handle child);

private:
    // One wait in a list: what its check needs, without reading the state.
    struct Waiting {
        RoutineState* state;
        uint64_t order;  // start order
        int64_t since;   // frame (physics step) the wait began in
        double until;    // timed waits: when they end
    };
    // The lists, by kind.
    enum List : int8_t {
        kFrames,
        kGameSeconds,
        kRealSeconds,
        kConditions,
        kPhysics,
        kLists,
        kLate
    };
    struct WaitList {
        std::vector<Waiting> entries;
        size_t stale = 0;  // entries of routines stopped since
        // No entry began its wait later than this (a bound): a walk after
        // it takes the list whole without looking at each entry.
        int64_t latestSince = INT64_MIN;
        bool sorted = true;  // entries known to be in start order
        void Append(RoutineState* s, uint64_t order, int64_t since, double until) {
            if (!entries.empty() && order < entries.back().order) sorted = false;
            if (since > latestSince) latestSince = since;
            // Written in place: a copy built on the stack and read back whole
            // would wait for its stores.
            Waiting& e = entries.emplace_back();
            e.state = s;
            e.order = order;
            e.since = since;
            e.until = until;
        }
    };

    RoutineState* NewState();
    void Release(RoutineState* s);
    RoutineState* Find(RoutineHandle h) const;
    void Push(List list, RoutineState* s, int64_t since, double until);
    void Resume(RoutineState* s);
    void Finish(RoutineState* s);
    void Free(RoutineState* s);
    void MarkStopped(RoutineState* s);
    void Ended(RoutineState* s);
    void WakeWaiters(RoutineState* s);
    void Unwait(RoutineState* s);
    void Sweep(WaitList& list);
    // Takes the entries of `list` that `due` says are due, in start order,
    // into due_; with sinceOnly an entry is due when its wait began before
    // `now`, and `due` is asked only when the list's bound does not settle it.
    template <bool sinceOnly, class Due>
    void TakeDue(WaitList& list, int64_t now, Due due);
    // Resumes the due routines of `due` in start order (and those made due
    // during the walk that come later).
    void ResumeInOrder();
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

    static constexpr size_t kBlock = kRoutinesPerBlock;

    Clock& clock_;
    std::vector<RoutineBlock*> blocks_;  // kept until the scheduler goes
    // Free states are reused first freed, first taken: routines started in
    // a walk get the states of routines that ended in an earlier one in the
    // same order, so the walks keep going through memory forwards.
    RoutineState* firstFree_ = nullptr;
    RoutineState* lastFree_ = nullptr;
    size_t usedInLastBlock_ = kBlock;
    std::array<WaitList, kLists> lists_;
    std::vector<Waiting> due_;      // the walk's due routines, in start order
    std::vector<Waiting> dueKind_;  // one kind's, before the merge
    std::vector<Waiting> merged_;
    std::vector<Waiting> late_;  // made due during the walk, later in start order (a heap)
    uint64_t walkOrder_ = 0;     // start order of the routine the walk is at
    bool inFrameWalk_ = false;
    std::vector<RoutineState*> ended_;  // finished or stopped, not yet freed
    std::vector<InvokeEntry> invokes_;
    RoutineState* current_ = nullptr;
    uint64_t nextOrder_ = 1;
    size_t live_ = 0;
    int walking_ = 0;
    static inline RoutineScheduler* resuming_ = nullptr;
};

}  // namespace sr
