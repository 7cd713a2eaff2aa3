#include "core/corps.h"

#include "core/motifs_temps.h"
#include "core/texte.h"
#include "core/texte_temps.h"

namespace qova::core {

std::string nettoyer_corps(std::string_view reste, std::string_view entree) {
    const MotifsTemps& m = motifs_temps();
    std::string_view corps = reste;
    if (auto c = m.prefixes.chercher(corps)) corps.remove_prefix(c->fin());
    // White space goes with the punctuation: a body of a lone tab would be refused downstream.
    corps = rogner_bords(corps);
    if (auto c = m.preposition_finale.chercher(corps)) corps = corps.substr(0, c->debut());
    if (auto c = m.preposition_initiale.chercher(corps)) corps.remove_prefix(c->fin());
    const std::string simple = m.espaces_multiples.remplacer_tout(corps, " ");
    const std::string_view net = rogner_bords(simple);
    return net.empty() ? sans_blancs(entree) : std::string(net);
}

}  // namespace qova::core
