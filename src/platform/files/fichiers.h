#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qova::platform {

// Deletion and renaming are retried while the system refuses them for lack of permission
// (a file briefly held by an antivirus or an indexer).
inline constexpr int ESSAIS = 10;
inline constexpr std::chrono::milliseconds DELAI_S{500};

// Creates a new empty file "<prefix><random><suffix>" in `dir` (default: the system's
// temporary folder), exclusively and private to the user, and closes it at once.
// Creation failures throw std::filesystem::filesystem_error.
std::filesystem::path fichier_temporaire(const std::string& prefix, const std::string& suffix = "",
                                         const std::optional<std::filesystem::path>& dir = {});

// True when the file no longer exists afterwards. Never throws for file-system failures:
// it is meant for clean-up paths.
bool supprimer(const std::filesystem::path& chemin, int essais = ESSAIS,
               std::chrono::milliseconds delai = DELAI_S);

// Renames `src` onto `dst`, replacing it; returns `dst`. Throws the last permission failure
// after every attempt was refused, any other failure at once.
std::filesystem::path renommer(const std::filesystem::path& src, const std::filesystem::path& dst,
                               int essais = ESSAIS, std::chrono::milliseconds delai = DELAI_S);

// Replaces the file `chemin` with `contenu` in one step, private to the user (see
// core::ecrire_atomique), renaming with `renommer`'s retries. Creates the folder when missing.
void ecrire_atomique(const std::filesystem::path& chemin, std::string_view contenu);

// The bytes of a small file, at most `max` of them, or nullopt when it cannot be opened or
// read (missing, a folder, no right). Never throws for a bad file.
std::optional<std::string> lire_tout(const std::filesystem::path& chemin,
                                     std::size_t max = std::numeric_limits<std::size_t>::max());

}  // namespace qova::platform
