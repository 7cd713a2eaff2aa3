#pragma once

#include <chrono>
#include <functional>

namespace qova::test {

// Checks `condition` until it holds or `delai` has passed; whether it held. Tests wait on the
// condition itself, never for a fixed time: the deadline is generous because builds may share
// the machine, and a wait that gives up is reported by the caller with its reason.
bool attendre_que(const std::function<bool()>& condition,
                  std::chrono::milliseconds delai = std::chrono::seconds(20),
                  std::chrono::milliseconds pas = std::chrono::milliseconds(50));

}  // namespace qova::test
