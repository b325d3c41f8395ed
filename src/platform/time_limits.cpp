// The time limits of the program's requests. Kept alone in this file so that a test program can
// put shorter ones in their place by defining TimeLimits itself.
#include "platform/internet.h"

namespace quorvel::platform {

RequestTimeLimits TimeLimits() { return kRequestTimeLimits; }

}  // namespace quorvel::platform
