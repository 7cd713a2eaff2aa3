// The sync backends, built from the configuration.
#include "app/synchronisation.h"

#include <algorithm>

#include "sync/qova_core.h"

namespace qova::app {
Synchros construire_synchros(const core::Reglages::Synchro& reglages) {
    if (!reglages.enabled) return {};
    return {std::make_shared<sync::SynchroQovaCore>(reglages.url, reglages.host)};
}

int intervalle_synchro(const core::Reglages::Synchro& reglages) {
    return std::max(1, reglages.interval_seconds);
}

}  // namespace qova::app
