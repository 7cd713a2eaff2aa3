#include "app/veille.h"

#include <chrono>

namespace qova::app {
namespace {

std::int64_t minute_de(core::Instant moment) {
    return std::chrono::floor<std::chrono::minutes>(moment.time_since_epoch()).count();
}

}  // namespace

bool Veille::a_faire(const core::VersionBase& version, core::Instant maintenant) const {
    return version != version_ || (prochain_ && maintenant >= *prochain_) ||
           minute_de(maintenant) != minute_;
}

void Veille::vu(const core::Instantane& vue, core::Instant maintenant) {
    version_ = vue.version;
    prochain_ = vue.prochain;
    minute_ = minute_de(maintenant);
}

}  // namespace qova::app
