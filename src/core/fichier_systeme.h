#pragma once

#include <filesystem>
#include <string_view>

namespace qova::core {

// The file calls that differ between systems, for the layers below the platform layer.

// Writes `contenu` into the new file `chemin`: on POSIX created exclusively and owner-only,
// its content on the disk when this returns. Throws std::filesystem::filesystem_error.
void ecrire_fichier_neuf(const std::filesystem::path& chemin, std::string_view contenu);

// Makes the names in `dossier` (a rename into it) reach the disk, so that a power cut after a
// replacement reported done cannot bring the old file back. Throws
// std::filesystem::filesystem_error.
void synchroniser_dossier(const std::filesystem::path& dossier);

// Whether this user may not write the existing file `chemin`.
bool ecriture_refusee(const std::filesystem::path& chemin);

}  // namespace qova::core
