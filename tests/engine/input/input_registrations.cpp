// Test components of the input fixture.

#include "input_fixture.h"

namespace sr::test {
SR_COMPONENT(Counter);
}  // namespace sr::test
