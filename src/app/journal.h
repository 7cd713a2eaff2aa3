#pragma once

#include <cstddef>
#include <filesystem>

namespace qova::app {

inline constexpr const char* NOM_JOURNAL = "qova-voro.log";
inline constexpr std::size_t TAILLE_JOURNAL = 512000;
inline constexpr int ANCIENS_JOURNAUX = 2;

// Sends every logger ("pinlet", "pinlet.<area>") to the rotating "qova-voro.log" in
// `dossier`, lines laid out "2026-12-15 10:00:00,123 INFO pinlet: message", level INFO, and
// makes uncaught exceptions of every thread reach it at CRITICAL. Calling it again for the
// same folder does nothing; no line is ever written twice. Throws when the file cannot be
// opened.
void preparer_journal(const std::filesystem::path& dossier);

}  // namespace qova::app
