#pragma once

#include <cstdint>
#include <optional>

#include "core/moteur.h"
#include "core/temps.h"

namespace qova::app {

// Whether a tick of the memo has anything to do, so that an idle memo reads nothing and draws
// nothing: only a commit to the store, a moment the last refresh announced (a due time, the end
// of a hiding) or a new minute (labels read "today", "tomorrow") can change what it shows.
class Veille {
  public:
    bool a_faire(const core::VersionBase& version, core::Instant maintenant) const;
    // Records what the refresh made at `maintenant` showed.
    void vu(const core::Instantane& vue, core::Instant maintenant);
    // The first moment after `maintenant` at which a tick will have work without any commit:
    // the announced moment, or the next minute if sooner. An announced moment already
    // reached is looked at again a second later, as when every tick looked.
    core::Instant reveil(core::Instant maintenant) const;

  private:
    std::optional<core::VersionBase> version_;
    std::optional<core::Instant> prochain_;
    std::int64_t minute_ = -1;
};

}  // namespace qova::app
