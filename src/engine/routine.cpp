// Timed routines (see routine.h) and the scheduler that resumes them.
//
// - Routines resume in start order; children resume their parent the moment
//   they finish.
// - Every wait lasts at least until the next frame; game-time waits compare
//   against the frame's time with a small tolerance, so a 1 s wait at 60
//   frames per second resumes exactly 60 frames later.
// - Delayed calls run after the routines of the frame, in the order they
//   were requested.

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "engine/assert.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/routine_scheduler.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

namespace {
constexpr double kTimeTolerance = 1e-5;
// How far ahead of the routine resuming its successors' states, and then
// their coroutine frames and the objects they are methods of, are asked for.
constexpr size_t kAheadState = 32;
constexpr size_t kAheadFrame = 16;
// A child's end reads its own second line and resumes its parent (state,
// frame), which starts the next child on the same owner: those are asked for
// in two more steps.
constexpr size_t kAheadParent = 8;
constexpr size_t kAheadParentFrame = 4;
constexpr size_t kAheadFrom = 4096;  // due routines in a walk before asking ahead pays

// A state's links span two cache lines at most.
void PrefetchLinks(const RoutineState* s) {
    const char* at = reinterpret_cast<const char*>(&s->links());
    __builtin_prefetch(at, 1);
    __builtin_prefetch(at + sizeof(RoutineLinks) - 1, 1);
}

RoutineState* StateOf(Routine::Handle h) {
    return h.promise().state;
}
// The scheduler resuming the routine that awaits (an awaiter always runs
// inside a resume).
RoutineScheduler& Scheduler() {
    RoutineScheduler* r = RoutineScheduler::resuming();
    return r ? *r : World::Current().routines();
}
bool Earlier(const auto& a, const auto& b) {
    return a.order < b.order;
}
bool Later(const auto& a, const auto& b) {
    return a.order > b.order;
}
}  // namespace

// ---- coroutine frames -------------------------------------------------------------

namespace {
// Routines' coroutine frames come from blocks of their own, a free list for
// each size (in steps of 16 bytes): the frames of routines started together
// lie together, and a freed frame's place goes to the next frame of its size.
// Freed frames are taken first freed, first taken, so frames freed in start
// order (a world torn down, children ended in a walk) are handed out again
// in that order and the walks over them go forwards through memory.
// Blocks are kept for the life of the program (the most frames alive at once
// bound them). The sanitizer build uses the plain heap, which it watches.
class FramePool {
public:
    void* Take(size_t size) {
        const size_t cls = (size + kStep - 1) / kStep;
        if (cls >= kClasses) return ::operator new(size);
        if (Free* f = first_[cls]) {
            first_[cls] = f->next;
            // The next frame of the size is asked for now: routines often
            // start one after another (children of a walk).
            if (f->next) __builtin_prefetch(f->next, 1);
            return f;
        }
        const size_t bytes = cls * kStep;
        if (left_ < bytes) {
            next_ = static_cast<char*>(::operator new(kBlockBytes));
            left_ = kBlockBytes;
        }
        void* p = next_;
        next_ += bytes;
        left_ -= bytes;
        return p;
    }
    void Give(void* p, size_t size) {
        const size_t cls = (size + kStep - 1) / kStep;
        if (cls >= kClasses) {
            ::operator delete(p);
            return;
        }
        auto* f = static_cast<Free*>(p);
        f->next = nullptr;
        (first_[cls] ? last_[cls]->next : first_[cls]) = f;
        last_[cls] = f;
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr size_t kStep = 16;     // the frames' alignment, too
    static constexpr size_t kClasses = 64;  // frames up to 1 KB; larger ones use the heap
    static constexpr size_t kBlockBytes = 64 * 1024;
    Free* first_[kClasses] = {};  // taken from here
    Free* last_[kClasses] = {};   // given here
    char* next_ = nullptr;
    size_t left_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

FramePool& Frames() {
    static thread_local FramePool* pool = new FramePool;  // outlives every frame
    return *pool;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    return kPooled ? Frames().Take(size) : ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (kPooled)
        Frames().Give(frame, size);
    else
        ::operator delete(frame);
}

// ---- Routine and its awaiters ----------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    // Without this check a self-move would destroy the frame and then keep a handle to it.
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Destroys only a frame that was not given away: after Release() the handle is empty and the
    // scheduler owns the frame.
    if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle awaiting) {
    return Scheduler().StartChild(StateOf(awaiting), Release());
}

bool RoutineHandle::running() const {
    // Handles may be asked after the world is gone; nothing runs then.
    World* w = World::CurrentOrNull();
    return w && w->routines().Running(*this);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    Scheduler().WaitFor(StateOf(h), WaitKind::NextFrame);
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineScheduler& r = Scheduler();
    r.WaitFor(StateOf(h), WaitKind::GameSeconds, r.clock().time + double(seconds));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineScheduler& r = Scheduler();
    r.WaitFor(StateOf(h), WaitKind::RealSeconds, r.clock().unscaledTime + double(seconds));
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    Scheduler().WaitFor(StateOf(h), WaitKind::Physics);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->condition = predicate;
    Scheduler().WaitFor(s, WaitKind::Condition);
}

void WaitForRoutine::await_suspend(Routine::Handle h) const {
    Scheduler().WaitForEnd(StateOf(h), handle);
}

// ---- states ---------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t n = b + 1 == blocks_.size() ? usedInLastBlock_ : kBlock;
        for (size_t i = 0; i < n; ++i) {
            RoutineState& s = blocks_[b]->states[i];
            if (!s.used) continue;
            if (s.handle) s.handle.destroy();
            if (Behaviour* o = s.links().owner)
                o->routines_ = nullptr;  // owners that outlive the world
        }
    }
    for (RoutineBlock* b : blocks_) {
        std::destroy_at(b);
        ::operator delete(b, std::align_val_t(RoutineBlock::kAlign));
    }
}

RoutineState* RoutineScheduler::NewState() {
    if (RoutineState* s = firstFree_) {
        firstFree_ = s->links().nextFree;
        s->links().nextFree = nullptr;
        if (firstFree_) {  // most likely the next routine started: asked for now
            __builtin_prefetch(firstFree_, 1);
            PrefetchLinks(firstFree_);
        }
        s->used = true;
        return s;
    }
    if (usedInLastBlock_ == kBlock) {
        void* at = ::operator new(sizeof(RoutineBlock), std::align_val_t(RoutineBlock::kAlign));
        blocks_.push_back(new (at) RoutineBlock);
        usedInLastBlock_ = 0;
    }
    RoutineState* s = &blocks_.back()->states[usedInLastBlock_];
    s->links().slot = uint32_t((blocks_.size() - 1) * kBlock + usedInLastBlock_);
    ++usedInLastBlock_;
    s->used = true;
    return s;
}

void RoutineScheduler::Release(RoutineState* s) {
    RoutineLinks& l = s->links();
    const uint32_t slot = l.slot, generation = l.generation + 1;
    std::destroy_at(s);  // made anew in place: no copy through the stack
    std::construct_at(s);
    std::destroy_at(&l);
    std::construct_at(&l);
    l.slot = slot;
    l.generation = generation;
    (firstFree_ ? lastFree_->links().nextFree : firstFree_) = s;
    lastFree_ = s;
}

RoutineState* RoutineScheduler::Find(RoutineHandle h) const {
    if (!h) return nullptr;
    const uint64_t slot = (h.serial & 0xffffffffu) - 1;
    if (slot >= blocks_.size() * kBlock) return nullptr;
    RoutineState* s = &blocks_[slot / kBlock]->states[slot % kBlock];
    return s->used && s->links().generation == uint32_t(h.serial >> 32) ? s : nullptr;
}

// ---- starting and stopping -------------------------------------------------------

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine r, std::string name,
                                      RoutineState* parent) {
    RoutineState* s = NewState();
    s->order = nextOrder_++;
    s->handle = r.Release();
    s->handle.promise().state = s;
    s->self = s->handle.promise().self;
    s->isChild = parent != nullptr;
    RoutineLinks& l = s->links();
    l.owner = &owner;
    l.name = std::move(name);
    l.parent = parent;
    l.ownerNext = owner.routines_;
    if (owner.routines_) owner.routines_->links().ownerPrev = s;
    owner.routines_ = s;
    ++live_;
    RoutineHandle h{(uint64_t(l.generation) << 32) | (uint64_t(l.slot) + 1)};
    Resume(s);
    return h;
}

bool RoutineScheduler::StartChild(RoutineState* parent, Routine::Handle child) {
    SR_ASSERT(parent,
              "a routine can only be awaited inside a routine: start it with StartRoutine instead");
    Routine r(child);
    parent->wait = WaitKind::Child;
    RoutineState* c = Find(Start(*parent->links().owner, std::move(r), {}, parent));
    if (!c || c->done || c->stopped) {
        parent->wait = WaitKind::None;
        parent->links().child = nullptr;
        return false;  // finished at once: the parent goes on without suspending
    }
    parent->links().child = c;
    return true;
}

void RoutineScheduler::Resume(RoutineState* s) {
    if (s->stopped || s->done || s->running) return;
    RoutineState* prev = current_;
    RoutineScheduler* prevScheduler = std::exchange(resuming_, this);
    current_ = s;
    s->running = true;
    s->wait = WaitKind::None;
    if (s->condition) s->condition = nullptr;
    s->handle.resume();
    s->running = false;
    current_ = prev;
    resuming_ = prevScheduler;
    if (s->handle.done()) Finish(s);
}

void RoutineScheduler::Ended(RoutineState* s) {
    ended_.push_back(s);
    --live_;
    WakeWaiters(s);
}

void RoutineScheduler::Finish(RoutineState* s) {
    s->done = true;
    RoutineState* p = s->links().parent;
    const bool resumeParent = p && !p->stopped && !p->done && p->links().child == s;
    if (resumeParent) p->links().child = nullptr;
    if (!s->stopped) {
        // Its frame and state are freed now, while in the caches (a routine
        // stopped from inside itself waits for the next Collect): a child
        // its parent starts next takes them over.
        --live_;
        WakeWaiters(s);
        Free(s);
    }
    if (resumeParent && !p->running) Resume(p);
}

void RoutineScheduler::MarkStopped(RoutineState* s) {
    if (s->stopped || s->done) return;
    s->stopped = true;
    if (s->list >= 0 && s->list < kLists) ++lists_[size_t(s->list)].stale;
    Unwait(s);
    Ended(s);
    if (s->links().child) MarkStopped(s->links().child);
    RoutineState* p = s->links().parent;
    if (p && !p->stopped && !p->done && p->links().child == s) {
        // The parent goes on from the next frame, as if the child had ended.
        p->links().child = nullptr;
        if (!p->running) Push(kFrames, p, clock_.frameCount, 0);
    }
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (RoutineState* s = Find(h)) MarkStopped(s);
}

void RoutineScheduler::StopNamed(Behaviour& owner, std::string_view name) {
    for (RoutineState* s = owner.routines_; s; s = s->links().ownerNext)
        if (s->links().name == name) MarkStopped(s);
}

void RoutineScheduler::StopOwnedBy(const Behaviour& owner) {
    for (RoutineState* s = owner.routines_; s; s = s->links().ownerNext) MarkStopped(s);
}

bool RoutineScheduler::Running(RoutineHandle h) const {
    const RoutineState* s = Find(h);
    return s && !s->done && !s->stopped;
}

// ---- waits ------------------------------------------------------------------------

void RoutineScheduler::Push(List list, RoutineState* s, int64_t since, double until) {
    if (s->stopped || s->done) return;  // stopped from inside itself: it never resumes
    SR_ASSERT(s->list < 0, "a routine waits for one thing at a time");
    static constexpr WaitKind kKinds[kLists] = {WaitKind::NextFrame, WaitKind::GameSeconds,
                                                WaitKind::RealSeconds, WaitKind::Condition,
                                                WaitKind::Physics};
    s->wait = kKinds[list];
    s->list = list;
    lists_[size_t(list)].Append(s, s->order, since, until);
}

void RoutineScheduler::WaitFor(RoutineState* s, WaitKind kind, double until) {
    switch (kind) {
        case WaitKind::NextFrame:
            Push(kFrames, s, clock_.frameCount, 0);
            break;
        case WaitKind::GameSeconds:
            Push(kGameSeconds, s, clock_.frameCount, until);
            break;
        case WaitKind::RealSeconds:
            Push(kRealSeconds, s, clock_.frameCount, until);
            break;
        case WaitKind::Condition:
            Push(kConditions, s, clock_.frameCount, 0);
            break;
        case WaitKind::Physics:
            Push(kPhysics, s, clock_.physicsStepCount, 0);
            break;
        default:
            SR_ASSERT(false, "a routine waits for a frame, seconds, a condition or a physics step");
    }
}

void RoutineScheduler::WaitForEnd(RoutineState* s, RoutineHandle target) {
    RoutineState* t = Find(target);
    if (!t || t->done || t->stopped) {
        // Ended meanwhile: go on in this frame's walk.
        Push(kFrames, s, clock_.frameCount - 1, 0);
        return;
    }
    s->wait = WaitKind::OtherRoutine;
    s->links().waitingOn = t;
    s->links().nextWaiter = t->links().waiters;
    t->links().waiters = s;
}

void RoutineScheduler::WakeWaiters(RoutineState* t) {
    RoutineState* w = t->links().waiters;
    t->links().waiters = nullptr;
    while (w) {
        RoutineState* next = w->links().nextWaiter;
        w->links().nextWaiter = nullptr;
        w->links().waitingOn = nullptr;
        if (!w->stopped && !w->done) {
            if (inFrameWalk_ && w->order > walkOrder_) {
                // Later in start order than the walk: resumed in this walk.
                w->wait = WaitKind::NextFrame;
                w->list = kLate;
                late_.push_back({w, w->order, clock_.frameCount - 1, 0});
                std::push_heap(late_.begin(), late_.end(), Later<Waiting, Waiting>);
            } else {
                // Before the walk (this frame's) or behind it (the next).
                Push(kFrames, w, clock_.frameCount - 1, 0);
            }
        }
        w = next;
    }
}

void RoutineScheduler::Unwait(RoutineState* s) {
    RoutineLinks& l = s->links();
    RoutineState* t = l.waitingOn;
    if (!t) return;
    for (RoutineState** p = &t->links().waiters; *p; p = &(*p)->links().nextWaiter)
        if (*p == s) {
            *p = l.nextWaiter;
            break;
        }
    l.waitingOn = l.nextWaiter = nullptr;
}

// ---- the walks --------------------------------------------------------------------

template <bool sinceOnly, class Due>
void RoutineScheduler::TakeDue(WaitList& list, int64_t now, Due due) {
    std::vector<Waiting>& entries = list.entries;
    if (entries.empty()) return;
    const bool sorted = list.sorted;
    dueKind_.clear();
    // Most often every entry of the frame list is due: it is taken whole,
    // and when the list's bound says so, without a pass over it first.
    size_t firstKept = 0;
    if (!sinceOnly || list.latestSince >= now)
        while (firstKept < entries.size() && due(entries[firstKept])) ++firstKept;
    else
        firstKept = entries.size();
    if (firstKept == entries.size()) {
        dueKind_.swap(entries);
        list.latestSince = INT64_MIN;
        list.sorted = true;
    } else {
        dueKind_.insert(dueKind_.end(), entries.begin(), entries.begin() + long(firstKept));
        size_t kept = 0;
        int64_t latest = INT64_MIN;
        for (size_t i = firstKept; i < entries.size(); ++i) {
            if (due(entries[i])) {
                dueKind_.push_back(entries[i]);
            } else {
                if constexpr (sinceOnly) latest = std::max(latest, entries[i].since);
                entries[kept++] = entries[i];
            }
        }
        entries.resize(kept);
        list.latestSince = latest;  // what is kept stays in the order it was
    }
    if (dueKind_.empty()) return;
    // Entries join a list in start order except those started or woken from
    // outside a walk.
    if (!sorted && !std::is_sorted(dueKind_.begin(), dueKind_.end(), Earlier<Waiting, Waiting>))
        std::sort(dueKind_.begin(), dueKind_.end(), Earlier<Waiting, Waiting>);
    if (due_.empty()) {
        due_.swap(dueKind_);
        return;
    }
    merged_.clear();
    merged_.reserve(due_.size() + dueKind_.size());
    std::merge(due_.begin(), due_.end(), dueKind_.begin(), dueKind_.end(),
               std::back_inserter(merged_), Earlier<Waiting, Waiting>);
    due_.swap(merged_);
}

void RoutineScheduler::ResumeInOrder() {
    const size_t n = due_.size();
    // Whether the last condition asked was met: conditions tend to change
    // together (many routines waiting for one thing), so the frames of the
    // next ones are asked for ahead only then.
    bool lastMet = true;
    auto unlist = [this](RoutineState* s) {
        const int8_t from = s->list;
        s->list = -1;
        if (from >= 0 && from < kLists && lists_[size_t(from)].stale > 0)
            --lists_[size_t(from)].stale;
    };
    // Conditions not met stay where they are in due_, moved up over what the
    // walk has passed (most often onto themselves: nothing is written), and
    // become the condition list again at the end.
    size_t keptConditions = 0;
    int64_t keptSince = INT64_MIN;
    auto resume = [&](size_t i) {
        const Waiting& e = due_[i];
        RoutineState* s = e.state;
        if (s->stopped || s->done) {
            unlist(s);
            if (s->freed) Release(s);
            return;
        }
        walkOrder_ = e.order;
        if (s->wait == WaitKind::Condition) {
            // Checked at its turn: it sees what the routines before it did.
            // A condition not met keeps its entry and leaves the state as it is.
            lastMet = s->condition && s->condition();
            if (s->stopped || s->done) {
                unlist(s);  // stopped by its own condition
                return;
            }
            if (!lastMet) {
                keptSince = std::max(keptSince, e.since);
                if (keptConditions != i) due_[keptConditions] = e;
                ++keptConditions;
                return;
            }
        }
        s->list = -1;
        Resume(s);
    };
    auto lateBefore = [this](uint64_t order) {
        while (!late_.empty() && late_.front().order < order) {
            std::pop_heap(late_.begin(), late_.end(), Later<Waiting, Waiting>);
            Waiting e = late_.back();
            late_.pop_back();
            e.state->list = -1;
            walkOrder_ = e.order;
            Resume(e.state);
        }
    };
    // A walk this short finds its routines in the caches.
    const size_t ahead = n >= kAheadFrom ? n : 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAheadState < ahead) __builtin_prefetch(due_[i + kAheadState].state);
        if (i + kAheadFrame < ahead) {
            // The state came in meanwhile: it says where the rest lies.
            const RoutineState* next = due_[i + kAheadFrame].state;
            if (lastMet || next->wait != WaitKind::Condition) {
                // Two lines: a frame holding its awaiter (a condition's
                // callable) spans more than one, and when it does not the
                // next line is most often the next routine's frame.
                const char* frame = static_cast<const char*>(next->handle.address());
                __builtin_prefetch(frame);
                __builtin_prefetch(frame + 64);
            }
            if (const char* self = static_cast<const char*>(next->self)) {
                __builtin_prefetch(self);
                __builtin_prefetch(self + 63);
            }
            if (next->isChild) PrefetchLinks(next);
        }
        if (i + kAheadParent < ahead) {
            const RoutineState* next = due_[i + kAheadParent].state;
            if (next->isChild) {
                const RoutineLinks& l = next->links();
                __builtin_prefetch(l.parent);
                PrefetchLinks(l.parent);
                __builtin_prefetch(l.owner);
            }
        }
        if (i + kAheadParentFrame < ahead) {
            const RoutineState* next = due_[i + kAheadParentFrame].state;
            if (next->isChild && next->links().parent->handle)
                __builtin_prefetch(next->links().parent->handle.address());
        }
        lateBefore(due_[i].order);
        resume(i);
    }
    lateBefore(UINT64_MAX);
    if (keptConditions > 0) {
        // Back into the list beside the conditions that began waiting meanwhile.
        WaitList& list = lists_[kConditions];
        due_.resize(keptConditions);
        if (list.entries.empty()) {
            list.entries.swap(due_);
            list.sorted = true;
        } else {
            merged_.clear();
            merged_.reserve(due_.size() + list.entries.size());
            if (list.sorted) {
                std::merge(due_.begin(), due_.end(), list.entries.begin(), list.entries.end(),
                           std::back_inserter(merged_), Earlier<Waiting, Waiting>);
            } else {  // sorted when next taken
                merged_.insert(merged_.end(), due_.begin(), due_.end());
                merged_.insert(merged_.end(), list.entries.begin(), list.entries.end());
            }
            list.entries.swap(merged_);
        }
        list.latestSince = std::max(list.latestSince, keptSince);
    }
    due_.clear();
}

void RoutineScheduler::ResumeFrame() {
    ++walking_;
    const int64_t frame = clock_.frameCount;
    const double time = clock_.time + kTimeTolerance;
    const double realTime = clock_.unscaledTime + kTimeTolerance;
    due_.clear();
    auto begunBefore = [frame](const Waiting& e) { return e.since < frame; };
    TakeDue<true>(lists_[kFrames], frame, begunBefore);
    TakeDue<false>(lists_[kGameSeconds], frame,
                   [frame, time](const Waiting& e) { return e.since < frame && time >= e.until; });
    TakeDue<false>(lists_[kRealSeconds], frame, [frame, realTime](const Waiting& e) {
        return e.since < frame && realTime >= e.until;
    });
    TakeDue<true>(lists_[kConditions], frame, begunBefore);
    inFrameWalk_ = true;
    walkOrder_ = 0;
    ResumeInOrder();
    inFrameWalk_ = false;
    --walking_;
    RunInvokes();
    Collect();
}

void RoutineScheduler::ResumePhysics() {
    if (lists_[kPhysics].entries.empty()) return;
    ++walking_;
    const int64_t step = clock_.physicsStepCount;
    due_.clear();
    TakeDue<true>(lists_[kPhysics], step, [step](const Waiting& e) { return e.since < step; });
    ResumeInOrder();
    --walking_;
}

// ---- freeing ----------------------------------------------------------------------

void RoutineScheduler::Free(RoutineState* s) {
    if (s->handle) s->handle.destroy();
    s->handle = {};
    RoutineLinks& l = s->links();
    if (Behaviour* o = l.owner) {
        (l.ownerPrev ? l.ownerPrev->links().ownerNext : o->routines_) = l.ownerNext;
        if (l.ownerNext) l.ownerNext->links().ownerPrev = l.ownerPrev;
    }
    l.owner = nullptr;
    l.ownerPrev = l.ownerNext = nullptr;
    s->condition = nullptr;
    s->freed = true;
    if (s->list < 0) Release(s);  // else the list's entry goes first
}

void RoutineScheduler::Sweep(WaitList& list) {
    size_t kept = 0;
    for (const Waiting& e : list.entries) {
        RoutineState* s = e.state;
        if (s->stopped || s->done) {
            s->list = -1;
            if (s->freed) Release(s);
        } else {
            list.entries[kept++] = e;
        }
    }
    list.entries.resize(kept);
    list.stale = 0;
}

void RoutineScheduler::Collect() {
    if (walking_ > 0 || current_) return;
    size_t kept = 0;
    const size_t n = ended_.size();
    const size_t ahead = n >= kAheadFrom ? n : 0;
    for (size_t i = 0; i < n; ++i) {
        // Freeing reads a state, its links, its frame and its owner.
        if (i + kAheadState < ahead) {
            __builtin_prefetch(ended_[i + kAheadState], 1);
            PrefetchLinks(ended_[i + kAheadState]);
        }
        if (i + kAheadFrame < ahead) {
            const RoutineState* next = ended_[i + kAheadFrame];
            if (next->handle) __builtin_prefetch(next->handle.address(), 1);
            __builtin_prefetch(next->links().owner, 1);
        }
        RoutineState* s = ended_[i];
        if (s->running)
            ended_[kept++] = s;  // stopped from inside itself: freed next time
        else
            Free(s);
    }
    ended_.resize(kept);
    // A list sheds the entries of stopped routines once they are a good part of it.
    for (WaitList& list : lists_)
        if (list.stale > 64 && list.stale * 4 > list.entries.size()) Sweep(list);
}

// ---- delayed calls ---------------------------------------------------------------

void RoutineScheduler::Invoke(Behaviour& target, std::string_view method, float seconds,
                              float repeat) {
    // The Ref tells whether the target still exists; the plain pointer only serves to match
    // entries to a target. A negative repeat means a single call.
    invokes_.push_back({Ref<Component>(&target), &target, std::string(method),
                        clock_.time + double(seconds), repeat, clock_.frameCount});
}

void RoutineScheduler::CancelInvoke(const Behaviour& target, std::string_view method) {
    // Entries are only marked, because a call made by RunInvokes may cancel while that loop is
    // walking the list.
    for (auto& e : invokes_)
        if (e.targetPtr == &target && (method.empty() || e.method == method)) e.cancelled = true;
}

bool RoutineScheduler::IsInvoking(const Behaviour& target, std::string_view method) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.targetPtr == &target && e.target &&
            (method.empty() || e.method == method))
            return true;
    return false;
}

void RoutineScheduler::RunInvokes() {
    const int64_t frame = clock_.frameCount;
    // The size is read anew each time, so calls added during the loop are visited too, but their
    // frame check holds them until the next frame.
    for (size_t i = 0; i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled) continue;
        Component* c = invokes_[i].target.get();
        if (!c) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (frame <= invokes_[i].frame || clock_.time + kTimeTolerance < invokes_[i].due) continue;
        std::string method = invokes_[i].method;  // the call may append and reallocate
        if (invokes_[i].repeat >= 0) {
            // Counted from the due time, not from now, so lateness does not add up: a call due at
            // 1.0 with repeat 0.5 that runs at 1.01 is next due at 1.5. The frame mark limits it
            // to one call a frame.
            invokes_[i].due += invokes_[i].repeat;
            invokes_[i].frame = frame;
        } else {
            // Marked before the call, so IsInvoking no longer counts this entry while the method
            // runs.
            invokes_[i].cancelled = true;
        }
        CallMethod(*c, method);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

}  // namespace sr
