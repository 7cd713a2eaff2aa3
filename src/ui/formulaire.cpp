/*
 * Turns the text of a form field into an int that a setting can take: the text has to parse to its
 * last character, then the value is replaced or clamped in a fixed order.
 */
#include "ui/formulaire.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/texte.h"

namespace qova::ui {

int entier_formulaire(const std::string& texte, int defaut, int minimum) {
    const std::string_view nombre = core::blancs_otes(texte);
    if (nombre.empty()) return defaut;
    long long valeur = 0;
    const char* premier = nombre.data();
    const char* dernier = nombre.data() + nombre.size();
    const auto [ptr, erreur] = std::from_chars(premier, dernier, valeur);
    if (ptr != dernier || erreur == std::errc::invalid_argument)
        throw std::invalid_argument("nombre entier attendu : " + texte);
    // Out of range for long long: the sign decides.
    if (erreur == std::errc::result_out_of_range)
        return nombre.front() == '-' ? minimum : std::numeric_limits<int>::max();
    // Zero is tested before the minimum: with a default of 10 and a minimum of 5, "0" gives 10
    // while "3" and "-2" give 5.
    if (valeur == 0) return defaut;
    if (valeur < minimum) return minimum;
    if (valeur > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(valeur);
}

}  // namespace qova::ui
