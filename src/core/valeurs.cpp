/*
 * Walks JSON by key path and converts the node found, giving the caller's default for a missing
 * key or a wrong type.
 */
#include "core/valeurs.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace qova::core {

nlohmann::ordered_json chercher(const nlohmann::ordered_json& racine,
                                std::initializer_list<std::string_view> cles,
                                nlohmann::ordered_json defaut) {
    // A pointer, so the descent copies no subtree, only the node returned.
    const nlohmann::ordered_json* noeud = &racine;
    for (auto cle : cles) {
        if (!noeud->is_object()) return defaut;
        auto trouve = noeud->find(cle);
        if (trouve == noeud->end()) return defaut;
        noeud = &*trouve;
    }
    return *noeud;
}

int lire_entier(const nlohmann::ordered_json& valeur, int defaut) {
    if (valeur.is_number()) {
        // Out of range, or not a number at all (NaN), reads as unreadable.
        const double x = valeur.get<double>();
        // Bounds lie one beyond int, exclusive, because fractions are truncated: 2147483647.5
        // gives 2147483647, 2147483648 the default. The negation catches NaN, which fails both
        // comparisons.
        if (!(x > std::numeric_limits<int>::min() - 1.0 &&
              x < std::numeric_limits<int>::max() + 1.0))
            return defaut;
        return valeur.is_number_float() ? static_cast<int>(x)
                                        : static_cast<int>(valeur.get<long long>());
    }
    if (!valeur.is_string()) return defaut;
    const std::string texte = valeur.get<std::string>();
    try {
        std::size_t fin = 0;
        const int n = std::stoi(texte, &fin);
        // stoi stops at the first non-digit, so the rest must be blank: "12 " gives 12, "12a" the
        // default.
        if (texte.find_first_not_of(" \t\n", fin) == std::string::npos) return n;
    } catch (const std::logic_error&) {
    }
    return defaut;
}

std::string lire_texte(const nlohmann::ordered_json& valeur, const std::string& defaut) {
    return valeur.is_string() ? valeur.get<std::string>() : defaut;
}

}  // namespace qova::core
