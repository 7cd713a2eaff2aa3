/*
 * Turns a typed delay into seconds: the text is trimmed and lowercased, its digits are gathered
 * into one number, its ending picks the unit, and the result is capped.
 */
#include "app/duree.h"

#include <cctype>
#include <limits>
#include <string>

namespace qova::app {
namespace {

bool finit_par(std::string_view texte, std::string_view fin) {
    return texte.size() >= fin.size() && texte.substr(texte.size() - fin.size()) == fin;
}

std::string normaliser(std::string_view texte) {
    size_t debut = 0, fin = texte.size();
    while (debut < fin && std::isspace(static_cast<unsigned char>(texte[debut]))) ++debut;
    while (fin > debut && std::isspace(static_cast<unsigned char>(texte[fin - 1]))) --fin;
    std::string out(texte.substr(debut, fin - debut));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which non-ASCII bytes can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A very long run of digits saturates instead of overflowing: far beyond any due time, and
// small enough that hours of it still fit in seconds.
long long nombre(std::string_view texte) {
    constexpr long long plafond = std::numeric_limits<long long>::max() / 3600 / 10;
    long long n = 0;
    for (char c : texte) {
        if (c < '0' || c > '9') continue;
        // The cap applies at each digit, not once at the end: n stays far enough below the limit
        // that the next multiplication by ten cannot overflow.
        n = std::min(plafond, n * 10 + (c - '0'));
    }
    return n;
}

}  // namespace

std::chrono::seconds _duree(std::string_view brut) {
    const std::string texte = normaliser(brut);
    const long long n = nombre(texte);
    std::chrono::seconds duree = std::chrono::minutes(n);
    // "mins" and "minutes" also end in "s": without this test, "15 mins" would give 15 seconds
    // instead of 900.
    const bool mot_minute =
        finit_par(texte, "min") || finit_par(texte, "mins") || finit_par(texte, "minutes");
    if (finit_par(texte, "h") || finit_par(texte, "heure") || finit_par(texte, "heures"))
        duree = std::chrono::hours(n);
    else if ((finit_par(texte, "s") || finit_par(texte, "sec")) && !mot_minute)
        duree = std::chrono::seconds(n);
    return std::min(duree, DUREE_MAX);
}

}  // namespace qova::app
