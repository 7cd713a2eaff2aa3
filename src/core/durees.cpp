/*
 * Turns one match of the duration pattern into seconds. `lire_duree` tries the cheap filters
 * first, then the full pattern, and hands the match to `longueur`, which takes its unit from
 * `unite`. The text is cut from the sentence only once the length is accepted.
 */
#include "core/durees.h"

#include "core/motifs_temps.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

using namespace std::chrono;

// Groups of the duration pattern.
enum Groupe : std::size_t {
    DEMI = 1,
    QUART,
    NOMBRE,
    HEURES,
    MINUTES_APRES_HEURES,
    MINUTES,
    EN_JOURS,
    EN_SEMAINES,
    ET_DEMI,
    ET_MINUTES,
};

seconds unite(const Correspondance& c) {
    if (c.present(HEURES)) return hours{1};
    if (c.present(MINUTES)) return minutes{1};
    if (c.present(EN_JOURS)) return days{1};
    return weeks{1};
}

// The length, or absent when it exceeds `plafond`.
std::optional<seconds> longueur(const Correspondance& c, std::string_view texte, seconds plafond) {
    const seconds u = unite(c);
    std::uint64_t nombre = 1;
    if (c.present(NOMBRE)) {
        const auto lu = valeur_du_nombre(c.groupe(texte, NOMBRE));
        // Compared by division before multiplying, so a huge number cannot overflow the product.
        if (!lu || *lu > static_cast<std::uint64_t>(plafond / u)) return std::nullopt;
        nombre = *lu;
    }
    // Without a number the base is zero: DEMI with HEURES gives 1800 s, not 5400. The number 2
    // with ET_DEMI gives 7200 + 1800 = 9000 s.
    seconds total = c.present(NOMBRE) ? u * static_cast<std::int64_t>(nombre) : seconds{0};
    if (c.present(DEMI) || c.present(ET_DEMI)) total += u / 2;
    if (c.present(QUART)) total += u / 4;
    for (const auto g : {MINUTES_APRES_HEURES, ET_MINUTES}) {
        if (c.present(g)) total += minutes{valeur_du_nombre(c.groupe(texte, g)).value_or(0)};
    }
    if (total > plafond) return std::nullopt;
    return total;
}

}  // namespace

std::optional<LectureDuree> lire_duree(std::string& reste, seconds plafond, const Apercu& apercu) {
    if (!apercu.contient(DEBUTS_DUREE) || !motifs_temps().ouverture_duree.chercher(reste))
        return std::nullopt;
    const auto c = motifs_temps().duree.chercher(reste);
    if (!c) return std::nullopt;
    LectureDuree lue{longueur(*c, reste, plafond), std::nullopt};
    // A result without length tells the caller that a duration was found but refused, unlike the
    // absent result above.
    if (!lue.longueur) return lue;
    const bool jours_entiers = (c->present(EN_JOURS) || c->present(EN_SEMAINES)) &&
                               c->present(NOMBRE) && !c->present(ET_DEMI) &&
                               !c->present(ET_MINUTES);
    // Two weeks give 14.
    if (jours_entiers) lue.jours = *lue.longueur / days{1};
    couper(reste, c->debut(), c->fin());
    return lue;
}

}  // namespace qova::core
