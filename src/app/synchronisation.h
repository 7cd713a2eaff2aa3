#pragma once

#include <memory>
#include <vector>

#include "core/reglages.h"
#include "sync/backend.h"

namespace qova::app {

// A pass keeps the backends it started with, whatever a reload puts in their place.
using Synchros = std::vector<std::shared_ptr<sync::BackendSynchro>>;

// One companion-service backend when sync is enabled, none otherwise.
Synchros construire_synchros(const core::Reglages::Synchro& reglages);

// Seconds between two passes: `interval_seconds`, at least 1.
int intervalle_synchro(const core::Reglages::Synchro& reglages);

}  // namespace qova::app
