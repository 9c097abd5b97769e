/*
 * Gives coroutine code one set of names in namespace std, taken from the standard header or
 * defined as thin wrappers over compiler builtins. A handle holds only the address of a coroutine
 * frame and does not own it: copies share the frame, and letting a handle go out of scope frees
 * nothing. The typed handle builds on the untyped one and adds the way between a frame and its
 * promise, while the two awaiters at the end decide whether a co_await suspends.
 */
#pragma once
// std::coroutine_handle and friends for every standard library the game
// builds with.
//
// - Where the library has <coroutine> (the desktop's), that is used.
// - The browser build's libc++ has only <experimental/coroutine>, whose names
//   clang warns about on every co_await; there the few names the routines
//   need are defined here on clang's coroutine builtins, in namespace std
//   where the compiler looks for them.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>
#include <functional>

namespace std {

template <class R, class... Args>
struct coroutine_traits {
    using promise_type = typename R::promise_type;
};

template <class Promise = void>
struct coroutine_handle;

template <>
struct coroutine_handle<void> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    constexpr void* address() const noexcept { return frame_; }
    // Tells only whether there is a frame. done(), resume() and destroy() pass the address on
    // unchecked, so they need a live, suspended coroutine.
    constexpr explicit operator bool() const noexcept { return frame_ != nullptr; }
    bool done() const { return __builtin_coro_done(frame_); }
    void operator()() const { resume(); }
    void resume() const { __builtin_coro_resume(frame_); }
    void destroy() const { __builtin_coro_destroy(frame_); }

protected:
    void* frame_ = nullptr;
};

template <class Promise>
struct coroutine_handle : coroutine_handle<> {
    constexpr coroutine_handle() noexcept = default;
    constexpr coroutine_handle(nullptr_t) noexcept {}
    // Hides the base version, which would return an untyped handle without promise().
    static coroutine_handle from_address(void* address) noexcept {
        coroutine_handle h;
        h.frame_ = address;
        return h;
    }
    static coroutine_handle from_promise(Promise& promise) noexcept {
        coroutine_handle h;
        // The last argument gives the direction: true goes from promise to frame, false, as in
        // promise(), from frame to promise. The alignment must match in both, as the distance
        // between the two depends on it.
        h.frame_ = __builtin_coro_promise(std::addressof(promise), alignof(Promise), true);
        return h;
    }
    Promise& promise() const {
        return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
    }
};

inline bool operator==(coroutine_handle<> a, coroutine_handle<> b) noexcept {
    return a.address() == b.address();
}

template <class Promise>
struct hash<coroutine_handle<Promise> > {
    size_t operator()(const coroutine_handle<Promise>& h) const noexcept {
        // Hashes the address that operator== compares, so equal handles get equal hashes.
        return hash<void*>()(h.address());
    }
};

struct noop_coroutine_promise {};

// Stands for a coroutine that does nothing: it always tests true, is never done, and may be
// resumed or destroyed any number of times.
template <>
struct coroutine_handle<noop_coroutine_promise> : coroutine_handle<> {
    constexpr explicit operator bool() const noexcept { return true; }
    constexpr bool done() const noexcept { return false; }
    void operator()() const noexcept {}
    void resume() const noexcept {}
    void destroy() const noexcept {}
    noop_coroutine_promise& promise() const noexcept {
        return *static_cast<noop_coroutine_promise*>(
            __builtin_coro_promise(frame_, alignof(noop_coroutine_promise), false));
    }

private:
    friend coroutine_handle noop_coroutine() noexcept;
    coroutine_handle() noexcept { frame_ = __builtin_coro_noop(); }
};

using noop_coroutine_handle = coroutine_handle<noop_coroutine_promise>;

inline noop_coroutine_handle noop_coroutine() noexcept {
    return noop_coroutine_handle();
}

struct suspend_never {
    // Ready at once, so the coroutine runs on without suspending.
    constexpr bool await_ready() const noexcept { return true; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

struct suspend_always {
    // Never ready, so the coroutine suspends and control returns to whoever started or resumed it.
    constexpr bool await_ready() const noexcept { return false; }
    constexpr void await_suspend(coroutine_handle<>) const noexcept {}
    constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif
