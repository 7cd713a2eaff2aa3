/*
 * Reads integers and texts from configuration values, giving the caller's default when the value
 * has another type or cannot be converted.
 */
#include "app/valeurs.h"

#include <limits>
#include <stdexcept>

namespace qova::app {

int lire_entier(const Config::Arbre& valeur, int defaut) {
    if (valeur.is_number()) {
        // Out of range, or not a number at all (NaN), reads as unreadable.
        const double x = valeur.get<double>();
        // The bounds lie one beyond the range of int, so that fractions truncating into it are
        // kept: 2147483647.5 gives 2147483647.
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
        // Only blanks may follow the number: "12 " gives 12, "12px" the default.
        if (texte.find_first_not_of(" \t\n", fin) == std::string::npos) return n;
    } catch (const std::logic_error&) {
    }
    return defaut;
}

std::string lire_texte(const Config::Arbre& valeur, const std::string& defaut) {
    return valeur.is_string() ? valeur.get<std::string>() : defaut;
}

}  // namespace qova::app
