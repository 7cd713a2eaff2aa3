#pragma once

// Stand-in for the shared bounded JSON reader until it is merged; same signature.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qova::core {

// Parses JSON that comes from outside. Nesting deeper than 64 levels is refused (throws
// std::runtime_error); nlohmann's parse errors pass through.
nlohmann::ordered_json lire_json(std::string_view texte);

}  // namespace qova::core
