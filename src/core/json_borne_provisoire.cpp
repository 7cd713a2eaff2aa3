#include "core/json_borne_provisoire.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace qova::core {

namespace {
constexpr int PROFONDEUR_MAX = 64;
}

nlohmann::ordered_json lire_json(std::string_view texte) {
    // The parser and the copies of its result recurse: a deep document would exhaust the stack.
    auto borne = [](int profondeur, nlohmann::ordered_json::parse_event_t,
                    nlohmann::ordered_json&) {
        if (profondeur > PROFONDEUR_MAX) throw std::runtime_error("JSON trop imbriqué");
        return true;
    };
    return nlohmann::ordered_json::parse(texte, borne);
}

}  // namespace qova::core
