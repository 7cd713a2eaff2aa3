#pragma once

// What the fuzz targets share: the input as text, a fixed clock, a scratch folder, and the
// check that turns a broken property into a crash libFuzzer and the corpus driver report.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/temps.h"

namespace qova::fuzz {

inline std::string_view texte(const std::uint8_t* donnees, std::size_t taille) {
    return {reinterpret_cast<const char*>(donnees), taille};
}

// Aborts with `quoi` and the input's bytes escaped when `condition` is false.
void exiger(bool condition, std::string_view quoi, std::string_view entree);

// A fixed instant, so that a crash found once reproduces: 2026-03-10T09:30:00Z.
core::Instant maintenant();

// A private folder made at the first call and removed when the process ends.
const std::filesystem::path& dossier_de_travail();

// Writes `contenu` as the whole file `chemin`.
void ecrire_fichier(const std::filesystem::path& chemin, std::string_view contenu);

}  // namespace qova::fuzz
