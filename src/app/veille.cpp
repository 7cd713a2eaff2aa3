/*
 * Compares the present with what `vu` last recorded, to tell whether a refresh is needed and when
 * to look again.
 */
#include "app/veille.h"

#include <algorithm>
#include <chrono>

namespace qova::app {
namespace {

std::int64_t minute_de(core::Instant moment) {
    return std::chrono::floor<std::chrono::minutes>(moment.time_since_epoch()).count();
}

}  // namespace

bool Veille::a_faire(const core::VersionBase& version, core::Instant maintenant) const {
    // Before the first `vu`, `version_` is empty and differs from any version, so there is work.
    return version != version_ || (prochain_ && maintenant >= *prochain_) ||
           minute_de(maintenant) != minute_;
}

core::Instant Veille::reveil(core::Instant maintenant) const {
    using namespace std::chrono;
    // At 10:00:20 this is 10:01:00; an announced 10:00:45 would win over it.
    const core::Instant minute_suivante = floor<minutes>(maintenant) + minutes{1};
    if (!prochain_) return minute_suivante;
    // A moment already reached (due while the refresh was reading) is looked at a second later.
    return std::min(*prochain_ > maintenant ? *prochain_ : maintenant + seconds{1},
                    minute_suivante);
}

void Veille::vu(const core::Instantane& vue, core::Instant maintenant) {
    version_ = vue.version;
    prochain_ = vue.prochain;
    minute_ = minute_de(maintenant);
}

}  // namespace qova::app
