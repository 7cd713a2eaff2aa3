#include "core/corps.h"

#include "core/motifs_temps.h"
#include "core/texte.h"
#include "core/texte_temps.h"

namespace qova::core {

std::string nettoyer_corps(std::string_view reste, std::string_view entree) {
    const MotifsTemps& m = motifs_temps();
    std::string corps(reste);
    if (auto c = m.prefixes.chercher(corps)) corps.erase(0, c->fin());
    // White space goes with the punctuation: a body of a lone tab would be refused downstream.
    corps = rogner_bords(corps);
    if (auto c = m.preposition_finale.chercher(corps)) corps.erase(c->debut());
    if (auto c = m.preposition_initiale.chercher(corps)) corps.erase(0, c->fin());
    corps = rogner_bords(m.espaces_multiples.remplacer_tout(corps, " "));
    return corps.empty() ? sans_blancs(entree) : corps;
}

}  // namespace qova::core
