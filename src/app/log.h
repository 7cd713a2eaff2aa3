#pragma once

#include "platform/system/journal.h"

namespace qova::app {

// The controller's logger, "pinlet", which every file of the controller writes to.
inline std::shared_ptr<spdlog::logger> log() {
    return platform::journal("pinlet");
}

}  // namespace qova::app
