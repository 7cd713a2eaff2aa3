#pragma once

#include <filesystem>
#include <system_error>

// The system calls behind the file helpers of fichiers.h (fichiers_linux.cpp,
// fichiers_windows.cpp).
namespace qova::platform {

// Whether the error says another program holds the file (an antivirus, an indexer), which
// passes: Windows reports a sharing or lock violation; elsewhere it never says so.
bool tenu_par_un_autre_programme(const std::error_code& erreur);

// Creates the file exclusively, owner-only; false when the name is already taken. Other
// failures throw std::filesystem::filesystem_error.
bool creer_exclusif(const std::filesystem::path& chemin);

// An atomic replace on the same volume; another volume is a failure, never a copy.
void renommer_une_fois(const std::filesystem::path& src, const std::filesystem::path& dst,
                       std::error_code& erreur);

}  // namespace qova::platform
