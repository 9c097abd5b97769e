#pragma once
// SR_ASSERT: the engine's check for programmer errors (a broken invariant, a
// handle used after its target is gone, a component used before it is
// attached). It stays on in every build the project makes, tests included;
// define STACKRUN_NO_ASSERTS to compile the checks out on purpose.
//
// Bad input (content, save files, settings, scripts, options) is never an
// assert: it is a reported, returned error.
//
// The message names what went wrong and how to fix it:
//   SR_ASSERT(c && !c->gameObject_, "a component belongs to one object: "
//             "Instantiate a copy instead of attaching it twice");

namespace sr::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);
}  // namespace sr::detail

#ifdef STACKRUN_NO_ASSERTS
#define SR_ASSERT(condition, message) ((void)0)
#else
#define SR_ASSERT(condition, message) \
    ((condition) ? (void)0 : ::sr::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif
