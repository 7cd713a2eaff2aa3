#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>

namespace qova::platform {

// The named logger ("pinlet" or "pinlet.<area>"), created on first use. Every logger writes to
// the sinks set by `definir_sorties`, so areas can log before the log file is prepared.
std::shared_ptr<spdlog::logger> journal(const std::string& nom);

// Replaces the sinks of every logger, present and future (the log preparation calls it).
void definir_sorties(std::vector<spdlog::sink_ptr> sorties);

}  // namespace qova::platform
