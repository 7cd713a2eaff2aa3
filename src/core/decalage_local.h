#pragma once

#include <chrono>

#include "core/temps.h"

namespace qova::core {

// The UTC offset of the system's local zone at `moment`, as the C library sees it (TZ
// honoured). A changed TZ is seen at the next call, a zone changed on the system side within
// a second. Safe from any thread.
std::chrono::seconds decalage_local(Instant moment);

}  // namespace qova::core
