#pragma once

#include <memory>
#include <vector>

#include "app/config.h"
#include "sync/backend.h"

namespace qova::app {

// A pass keeps the backends it started with, whatever a reload puts in their place.
using Synchros = std::vector<std::shared_ptr<sync::BackendSynchro>>;

// One companion-service backend when `sync.qova_core.enabled` is true, none otherwise.
Synchros construire_synchros(const Config& config);

// Seconds between two passes: `sync.qova_core.interval_seconds`, at least 1.
int intervalle_synchro(const Config& config);

}  // namespace qova::app
