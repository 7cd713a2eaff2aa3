#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace qova::platform {

// The named logger ("pinlet" or "pinlet.<area>"), created on first use at level INFO. Every
// logger writes to the sinks set by `definir_sorties`, so areas can log before the log file
// is prepared (those lines go nowhere).
std::shared_ptr<spdlog::logger> journal(const std::string& nom);

// Replaces the sinks of every logger, present and future (the log preparation calls it), and
// connects the file helpers' warnings (platform/system/avertissement.h) to the loggers.
// Safe while other threads log: a line goes wholly to the old sinks or wholly to the new.
void definir_sorties(std::vector<spdlog::sink_ptr> sorties);

// Writes out whatever the sinks still buffer (at exit, before an abort).
void vider_sorties();

// The trace attached to an error line: the exception's type and message, then those of the
// exceptions nested in it, one per line.
std::string decrire_exception(std::exception_ptr erreur);

// Logs `message` followed on the next lines by the trace of `erreur`.
void journaliser_exception(spdlog::logger& journal, spdlog::level::level_enum niveau,
                           std::string_view message,
                           std::exception_ptr erreur = std::current_exception());

}  // namespace qova::platform
