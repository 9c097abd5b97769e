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

#include "engine/assert.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/routine_scheduler.h"
#include "engine/types.h"
#include "engine/world.h"

namespace sr {

namespace {
// In seconds, and added to the clock's side of each comparison, so a wait or a delayed call may
// end up to 0.00001 s early but is not pushed back a frame by rounding in the summed time.
constexpr double kTimeTolerance = 1e-5;

// Start fills the promise's state before the first resume, so it is set whenever an awaiter runs
// inside a started routine; a coroutine that was not started here still has null.
RoutineState* StateOf(Routine::Handle h) {
    return h.promise().state;
}
Clock& CurrentClock() {
    return World::Current().clock();
}
}  // namespace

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
    // Returning false lets the awaiting routine go on without suspending, which is the case when
    // the child ended in its first run. Release() keeps the awaited Routine's destructor from
    // destroying a frame the scheduler now holds.
    return World::Current().routines().StartChild(StateOf(awaiting), Release());
}

bool RoutineHandle::running() const {
    // Handles may be asked after the world is gone; nothing runs then.
    World* w = World::CurrentOrNull();
    return w && w->routines().Running(*this);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = WaitKind::NextFrame;
    // Due wants a frame number greater than this one, so a wait begun in frame 100 ends in 101 at
    // the earliest, even if the walk reaches the entry again in frame 100.
    s->frame = CurrentClock().frameCount;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    Clock& c = CurrentClock();
    s->wait = WaitKind::GameSeconds;
    s->frame = c.frameCount;
    // An absolute time: 0.5 s awaited at 2.0 gives 2.5. Zero or negative seconds still last until
    // the next frame, because Due checks the frame as well.
    s->until = c.time + double(seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    Clock& c = CurrentClock();
    s->wait = WaitKind::RealSeconds;
    s->frame = c.frameCount;
    s->until = c.unscaledTime + double(seconds);
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = WaitKind::Physics;
    // Counted in physics steps, not frames, so a routine can resume more than once in a frame that
    // runs several steps.
    s->physicsStep = CurrentClock().physicsStepCount;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = WaitKind::Condition;
    s->frame = CurrentClock().frameCount;
    // The state keeps its own copy until Resume clears it. The predicate is first called in the
    // next frame, even if it already holds now.
    s->condition = predicate;
}

void WaitForRoutine::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    s->wait = WaitKind::Condition;
    s->frame = CurrentClock().frameCount - 1;  // may resume in this frame's walk
    RoutineHandle target = handle;
    // Captures a copy of the handle, not the awaiter. If the target ends earlier in the same walk,
    // this routine resumes in that frame; if the walk has already passed it, in the next one.
    s->condition = [target] { return !target.running(); };
}

// ---- the scheduler ----------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : list_) {
        // Freed entries have an empty handle and no owner, so both steps skip them.
        if (s->handle) s->handle.destroy();
        if (s->owner) s->owner->routines_ = nullptr;  // owners that outlive the world
    }
}

// Registers the routine and runs it to its first wait before returning, so the returned handle may
// already belong to a finished routine.
RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine r, std::string name,
                                      RoutineState* parent) {
    auto st = std::make_unique<RoutineState>();
    RoutineState* s = st.get();
    // Serials begin at 1 and are not reused: 0 stays the empty handle, and an old handle cannot
    // reach a newer routine.
    s->serial = nextSerial_++;
    s->handle = r.Release();
    // Must come before Resume, since the awaiters find their state through the promise.
    s->handle.promise().state = s;
    s->owner = &owner;
    s->name = std::move(name);
    s->parent = parent;
    // Linked in at the head, so the owner's chain runs newest first, unlike list_.
    s->ownerNext = owner.routines_;
    if (owner.routines_) owner.routines_->ownerPrev = s;
    owner.routines_ = s;
    list_.push_back(std::move(st));
    bySerial_[s->serial] = s;
    RoutineHandle h{s->serial};
    Resume(s);
    return h;
}

bool RoutineScheduler::StartChild(RoutineState* parent, Routine::Handle child) {
    SR_ASSERT(parent,
              "a routine can only be awaited inside a routine: start it with StartRoutine instead");
    Routine r(child);
    // Set before Start because the child runs at once. parent->child stays empty during that first
    // run, so a child that ends there does not make Finish resume the parent; the false below lets
    // it go on instead.
    parent->wait = WaitKind::Child;
    RoutineHandle h = Start(*parent->owner, std::move(r), {}, parent);
    RoutineState* c = bySerial_.count(h.serial) ? bySerial_[h.serial] : nullptr;
    if (!c || c->done || c->stopped) {
        parent->wait = WaitKind::None;
        parent->child = nullptr;
        return false;  // finished at once: the parent goes on without suspending
    }
    parent->child = c;
    return true;
}

void RoutineScheduler::Resume(RoutineState* s) {
    // Resuming a coroutine that is running or at its end is undefined, so both are turned away
    // here.
    if (s->stopped || s->done || s->running) return;
    // Resumes nest, as when a routine starts another or a finished child resumes its parent; the
    // outer routine becomes current again afterwards.
    RoutineState* prev = current_;
    current_ = s;
    s->running = true;
    // Cleared before the resume, because the next awaiter writes its new wait during it.
    s->wait = WaitKind::None;
    s->condition = nullptr;
    s->handle.resume();
    s->running = false;
    current_ = prev;
    // final_suspend keeps the finished frame alive, so done() can be asked here and Collect can
    // destroy the frame later.
    if (s->handle.done()) Finish(s);
}

void RoutineScheduler::Finish(RoutineState* s) {
    // A stopped routine was already listed by MarkStopped; a second entry would free it twice.
    if (!s->stopped) ended_.push_back(s);
    s->done = true;
    RoutineState* p = s->parent;
    if (p && !p->stopped && !p->done && p->child == s) {
        p->child = nullptr;
        if (!p->running) Resume(p);
    }
}

void RoutineScheduler::MarkStopped(RoutineState* s) {
    // Each routine passes here at most once, so it enters ended_ only once. It is only marked,
    // since it may be the one running now.
    if (s->stopped || s->done) return;
    s->stopped = true;
    ended_.push_back(s);
    // s is already marked, so the child's own call does not set this routine waiting again.
    if (s->child) MarkStopped(s->child);
    RoutineState* p = s->parent;
    if (p && !p->stopped && !p->done && p->child == s) {
        // The parent goes on from the next frame, as if the child had ended.
        p->child = nullptr;
        p->wait = WaitKind::NextFrame;
        p->frame = clock_.frameCount;
    }
}

void RoutineScheduler::Stop(RoutineHandle h) {
    auto it = bySerial_.find(h.serial);
    if (it != bySerial_.end()) MarkStopped(it->second);
}

void RoutineScheduler::StopNamed(Behaviour& owner, std::string_view name) {
    // Stops every routine of that name. Children are started with an empty name and end through
    // their parent's child link. MarkStopped leaves the owner's chain as it is, so the walk can go
    // on.
    for (RoutineState* s = owner.routines_; s; s = s->ownerNext)
        if (s->name == name) MarkStopped(s);
}

void RoutineScheduler::StopOwnedBy(const Behaviour& owner) {
    for (RoutineState* s = owner.routines_; s; s = s->ownerNext) MarkStopped(s);
}

bool RoutineScheduler::Running(RoutineHandle h) const {
    // Freed routines have left the map, so their handles read as not running.
    auto it = bySerial_.find(h.serial);
    return it != bySerial_.end() && !it->second->done && !it->second->stopped;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (auto& s : list_)
        if (!s->done && !s->stopped) ++n;
    return n;
}

bool RoutineScheduler::Due(const RoutineState& s) const {
    const int64_t frame = clock_.frameCount;
    switch (s.wait) {
        case WaitKind::NextFrame:
            return frame > s.frame;
        case WaitKind::GameSeconds:
            return frame > s.frame && clock_.time + kTimeTolerance >= s.until;
        case WaitKind::RealSeconds:
            return frame > s.frame && clock_.unscaledTime + kTimeTolerance >= s.until;
        case WaitKind::Condition:
            return frame > s.frame && s.condition && s.condition();
        // Physics waits are handled by ResumePhysics, and a parent waiting for a child is resumed
        // by Finish.
        default:
            return false;
    }
}

void RoutineScheduler::ResumeFrame() {
    // While this is above zero Collect does nothing, so no entry leaves the list under the index.
    // It must drop again before the Collect below.
    ++walking_;
    // Index walk: routines started during the walk are appended and may
    // reallocate the list.
    for (size_t i = 0; i < list_.size(); ++i) {
        // The pointer survives a reallocation of the list, which moves only the unique_ptrs.
        RoutineState* s = list_[i].get();
        if (!s->done && !s->stopped && !s->running && Due(*s)) Resume(s);
    }
    --walking_;
    RunInvokes();
    Collect();
}

void RoutineScheduler::ResumePhysics() {
    ++walking_;
    const int64_t step = clock_.physicsStepCount;
    for (size_t i = 0; i < list_.size(); ++i) {
        RoutineState* s = list_[i].get();
        if (!s->done && !s->stopped && !s->running && s->wait == WaitKind::Physics &&
            step > s->physicsStep)
            Resume(s);
    }
    --walking_;
}

// Only for routines that are not running: destroying a coroutine that is not suspended is
// undefined.
void RoutineScheduler::Free(RoutineState* s) {
    bySerial_.erase(s->serial);
    if (s->handle) s->handle.destroy();
    s->handle = {};
    // Without a previous entry this one is the head, so the owner's routines_ moves on to the
    // next.
    if (Behaviour* o = s->owner) {
        (s->ownerPrev ? s->ownerPrev->ownerNext : o->routines_) = s->ownerNext;
        if (s->ownerNext) s->ownerNext->ownerPrev = s->ownerPrev;
    }
    s->owner = nullptr;
    s->ownerPrev = s->ownerNext = nullptr;
    s->freed = true;
    ++freedInList_;
}

void RoutineScheduler::Collect() {
    // A current routine means one is still on the call stack, so freeing waits for a later call.
    if (walking_ > 0 || current_) return;
    size_t kept = 0;
    for (RoutineState* s : ended_) {
        if (s->running)
            ended_[kept++] = s;  // stopped from inside itself: freed next time
        else
            Free(s);
    }
    ended_.resize(kept);
    // The list sheds its freed entries once they are a good part of it.
    if (freedInList_ == 0 || freedInList_ * 4 < list_.size()) return;
    // Erasing keeps the start order. With 100 entries, 24 freed ones stay (96 < 100) and 25 are
    // removed.
    std::erase_if(list_, [](const std::unique_ptr<RoutineState>& s) { return s->freed; });
    freedInList_ = 0;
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
