// Reports a failed SR_ASSERT and stops the process: the state is not one the
// engine knows how to continue from.

#include "engine/assert.h"

#include <cstdio>
#include <cstdlib>

namespace sr::detail {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n  %s\n", file, line, condition, message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace sr::detail
