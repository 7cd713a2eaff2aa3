#include "core/parties_du_jour.h"

#include <cctype>

#include "core/motifs_temps.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

// The starts of the words a part of the day may begin (see Apercu): its own («mañana» starts as
// «ma»), and those of a determiner glued to it («dusoir», «latarde»).
std::string debuts_partie() {
    std::string liste =
        "tonight soir matin apres nuit morning afternoon evening night tarde "
        "noche ma manana the";
    for (const std::string_view determinant : {"du", "au", "at", "en", "le", "la", "el"})
        for (const char initiale : std::string_view("tsmane"))
            liste.append(" ").append(determinant).append(1, initiale);
    return liste;
}

// Groups of the part-of-the-day pattern.
enum Groupe : std::size_t { SON_HEURE = 1, SA_MINUTE, CE, DETERMINANT, MOT };

// The first two letters, in lower case: enough to tell the words of the pattern apart.
std::string debut(std::string_view mot) {
    std::string deux;
    for (std::size_t i = 0; i < 2 && i < mot.size(); ++i) {
        deux += static_cast<char>(std::tolower(static_cast<unsigned char>(mot[i])));
    }
    return deux;
}

Partie partie_du_mot(std::string_view deux) {
    if (deux == "ma" || deux == "mo") return Partie::matin;
    if (deux == "ap" || deux == "af" || deux == "ta") return Partie::apres_midi;
    if (deux == "nu") return Partie::nuit;
    return Partie::soir;  // soir, soirée, tonight, evening, night, noche
}

bool est_manana(std::string_view mot) {
    return debut(mot) == "ma" && mot.size() > 2 &&
           std::tolower(static_cast<unsigned char>(mot[2])) != 't';
}

bool nom_d_evenement(std::string_view mot) {
    return mot.ends_with("ée") || mot.ends_with("ÉE");
}

// «du», «en», "in the", «por la»; not a bare article («le soir» alone may be a noun).
bool determinant_repere(std::string_view determinant) {
    const std::string d = debut(determinant);
    return determinant.size() > 2 || d == "du" || d == "au" || d == "at" || d == "en";
}

}  // namespace

std::optional<LecturePartie> lire_partie(std::string& reste, const Apercu& apercu) {
    static const std::string debuts = debuts_partie();
    static const Mots mots{debuts};
    if (!apercu.contient(mots) || !motifs_temps().mot_partie.chercher(reste)) return std::nullopt;
    const Motif& motif = motifs_temps().partie_du_jour;
    for (std::size_t depuis = 0; const auto c = motif.chercher(reste, depuis);) {
        const std::string_view mot = c->groupe(reste, MOT);
        const bool ce = c->present(CE) || debut(mot) == "to";
        const bool repere =
            ce || c->present(SON_HEURE) || determinant_repere(c->groupe(reste, DETERMINANT));
        // «mañana» alone is tomorrow; «soirée» and «matinée» alone are an evening out or a
        // show, whatever day is said beside them.
        if ((est_manana(mot) && !c->present(CE) && !c->present(DETERMINANT)) ||
            (!repere && nom_d_evenement(mot))) {
            depuis = c->fin();
            continue;
        }
        LecturePartie lue{partie_du_mot(debut(mot)), ce, std::nullopt, repere,
                          debut_de_mot(reste, static_cast<std::size_t>(mot.data() - reste.data()))};
        if (c->present(SON_HEURE)) {
            lue.heure = std::pair{valeur_decimale(c->groupe(reste, SON_HEURE)).value_or(0),
                                  valeur_decimale(c->groupe(reste, SA_MINUTE)).value_or(0)};
        }
        couper(reste, c->debut(), c->fin());
        return lue;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> heure_dans(Partie partie, std::uint64_t heure, bool ampm_dit) {
    if (partie == Partie::matin) {
        if (heure > 12) return std::nullopt;
        return heure;
    }
    // Late at night, 1 to 4 are the small hours of the next day.
    if (!ampm_dit && heure >= 1 && heure <= 4 && partie != Partie::apres_midi) return heure + 24;
    if (!ampm_dit && heure >= 1 && heure <= 11) heure += 12;
    if (heure < 12) return std::nullopt;
    return heure;
}

std::uint64_t heure_par_defaut(Partie partie) {
    switch (partie) {
        case Partie::matin:
            return 9;
        case Partie::apres_midi:
            return 15;
        case Partie::soir:
            return 19;
        case Partie::nuit:
            return 22;
    }
    return 9;
}

}  // namespace qova::core
