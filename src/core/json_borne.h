#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qova::core {

// Nesting deeper than this is never a real document of ours; refusing it while parsing keeps
// the recursive copy, comparison and dump of the tree away from stack exhaustion.
inline constexpr int PROFONDEUR_JSON_MAX = 64;

// Outside JSON read from a file: an export of hundreds of thousands of reminders stays far
// below this; anything larger is refused before it fills memory.
inline constexpr std::size_t TAILLE_JSON_MAX = 256u * 1024 * 1024;

// The JSON text was refused before it was fully read: nested too deep, or too large.
class JsonRefuse : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses `texte`, refusing nesting deeper than PROFONDEUR_JSON_MAX. Throws JsonRefuse for too
// deep a text, nlohmann::json::parse_error for text that is not JSON.
nlohmann::ordered_json lire_json(std::string_view texte);

// Parses the file at `chemin` as it is read, so that no more than `max` bytes are ever taken
// in (a device such as /dev/zero included). Throws std::runtime_error when the file cannot be
// opened, JsonRefuse when it is too deep or larger than `max`, nlohmann::json::parse_error
// when it is not JSON.
nlohmann::ordered_json lire_json_fichier(const std::filesystem::path& chemin,
                                         std::size_t max = TAILLE_JSON_MAX);

}  // namespace qova::core
