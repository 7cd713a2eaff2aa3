#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qova::platform {

// A small file several processes append to while one reader moves it aside and reads it.
// On Linux both sides take an exclusive `flock`: the reader waits for a word being written,
// and a writer that finds the name moved aside after locking starts again on the new file.
// Windows refuses to rename a file a writer holds open, so there the reader simply retries at
// its next tick and no lock is needed.

// Appends `texte` to `fichier`, created private to the user when missing. Failures throw
// std::system_error naming the file.
void ajouter_verrouille(const std::filesystem::path& fichier, std::string_view texte);

// At most `limite` bytes of `fichier`, read once no writer holds it; nullopt when it cannot
// be opened.
std::optional<std::string> lire_verrouille(const std::filesystem::path& fichier,
                                           std::size_t limite);

}  // namespace qova::platform
