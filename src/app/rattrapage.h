#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rappel.h"
#include "core/temps.h"

namespace qova::app {

// Tells, tick after tick, when the memo comes back from an absence: its start, or a sleep of
// the machine, seen as the wall clock jumping ahead of the monotonic clock (which stops while
// the machine sleeps).
class Rattrapage {
  public:
    static constexpr std::chrono::minutes SAUT_SOMMEIL{2};

    // At the first tick, the earliest instant; after a sleep, the wall time of the tick before
    // it: reminders due since then fell due while the memo was away. Otherwise nothing.
    std::optional<core::Instant> absence(core::Instant mur,
                                         std::chrono::steady_clock::time_point monotone);

  private:
    std::optional<std::pair<core::Instant, std::chrono::steady_clock::time_point>> precedent_;
};

// Below this a reminder rings on time, even at a catch-up.
inline constexpr std::chrono::minutes RETARD_MIN{1};

// The ringing reminders of `visibles` due after `depuis` and at least RETARD_MIN before
// `maintenant`, with how late they are.
std::map<std::string, std::chrono::seconds> en_retard(const std::vector<core::Rappel>& visibles,
                                                      core::Instant depuis,
                                                      core::Instant maintenant);

}  // namespace qova::app
