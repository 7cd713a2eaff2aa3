#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace qova::app {

// The bytes of a small file, at most `max` of them, or nullopt when it cannot be opened or
// read (missing, a folder, no right). Never throws for a bad file.
std::optional<std::string> lire_tout(const std::filesystem::path& chemin,
                                     std::size_t max = std::numeric_limits<std::size_t>::max());

}  // namespace qova::app
