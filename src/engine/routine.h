#pragma once
// Timed routines: C++20 coroutines that run across frames.
//
// - A routine runs to its first wait at once when started.
// - Waits: game seconds, real seconds, the next frame, the next physics step,
//   a condition, or another routine. Every wait lasts at least until the next
//   frame (physics waits: the next physics step).
// - Routines waiting for frames, seconds, conditions or other routines resume
//   at step 5 of the frame, in the order they were started; physics waits
//   after each step. A wait costs only the walks of its own kind.
// - A routine belongs to a behaviour; it stops when that behaviour's object is
//   deactivated or destroyed, or when stopped by handle or by name.
//
//     Routine Blink() {
//         co_await WaitForSeconds(0.5f);
//         co_await NextFrame();
//         co_await WaitUntil([&] { return ready; });
//         co_await OtherRoutine();        // runs it as a child and waits
//     }

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/coroutine.h"

namespace sr {

struct RoutineState;

// The handle game code keeps to stop a running routine.
struct RoutineHandle {
    uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const RoutineHandle&) const = default;
    // True while the routine has neither finished nor been stopped.
    bool running() const;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        // The last 64 bytes of what the routine is a method of (its first
        // parameter for other routines): a behaviour's own fields lie past
        // its engine part, at the end of the object, and are what its steps
        // most likely touch. Asked for ahead of the resume.
        const void* self = nullptr;
        promise_type() = default;
        template <class First, class... Rest>
        explicit promise_type(First& first, Rest&...)
            : self(reinterpret_cast<const char*>(std::addressof(first)) +
                   (sizeof(First) > 64 ? sizeof(First) - 64 : 0)) {}
        // Frames come from the routines' own blocks (see routine.cpp).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // Engine use: takes over the coroutine frame.
    Handle Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }
    bool valid() const { return bool(handle_); }

    // Awaiting a Routine starts it as a child of the awaiting routine.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

enum class WaitKind : uint8_t {
    None,
    NextFrame,
    GameSeconds,
    RealSeconds,
    Physics,
    Condition,
    Child,        // a routine it started by awaiting it
    OtherRoutine  // a routine started elsewhere (WaitForRoutine)
};

// Awaitables ----------------------------------------------------------------
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForSeconds : WaitBase {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const;
};
struct WaitForSecondsRealtime : WaitBase {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const;
};
struct WaitForFixedUpdate : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitUntil : WaitBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const;
};
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> p) : WaitUntil([p = std::move(p)] { return !p(); }) {}
};
// Waits for a routine started elsewhere to finish or be stopped.
struct WaitForRoutine : WaitBase {
    explicit WaitForRoutine(RoutineHandle h) : handle(h) {}
    RoutineHandle handle;
    bool await_ready() const { return !handle.running(); }
    void await_suspend(Routine::Handle h) const;
};

}  // namespace sr
