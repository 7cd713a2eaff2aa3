#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/rappel.h"

namespace qova::core {

// What changed in the ringing list since the refresh before.
struct ChangementSonnerie {
    // Positions, in the list compared, of the reminders that were not ringing before.
    std::vector<std::size_t> arrives;
    // Ids of the reminders that stopped ringing, or ring again under a new remote version.
    std::vector<std::string> partis;

    bool nouveau() const { return !arrives.empty(); }
};

// The one comparison of the ringing list from one refresh to the next, which the display state
// and the alerts both act on. A reminder is known by its id and remote version: a mirrored
// reminder whose remote version changes rings anew. The list before is replaced, not
// accumulated: a reminder that leaves and comes back (after a snooze) arrives again.
class SuiviSonnerie {
  public:
    ChangementSonnerie comparer(const std::vector<Rappel>& sonnent);

  private:
    using Cle = std::pair<std::string, std::optional<std::int64_t>>;
    std::set<Cle> vus_;
};

}  // namespace qova::core
