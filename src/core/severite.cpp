#include "core/severite.h"

#include "core/motifs_temps.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

// Group 1 an urgent marker, else an important one.
constexpr std::string_view AU_DEBUT =
    R"(^[\s!]*+(?:(urgent[e]?|asap|a\.s\.a\.p\.?)|important[e]?)\b(?:\s*+[:!,\-–]++)?\s*+)";
// Tried only where a run of separators begins: from inside a run the possessive run ends at the
// same place and fails the same way, and trying every start made a long run of spaces quadratic.
constexpr std::string_view A_LA_FIN =
    R"((?<![\s,;:\-–(])[\s,;:\-–(]++(?:(urgent[e]?|asap|a\.s\.a\.p\.?)|important[e]?)[\s!.)]*+$)";

const Mots DEBUTS_SEVERITE{"urgent asap a important"};

const Motif& au_debut() {
    static const Motif motif(AU_DEBUT);
    return motif;
}

const Motif& a_la_fin() {
    static const Motif motif(A_LA_FIN);
    return motif;
}

}  // namespace

Niveau lire_severite(std::string& texte, const Apercu& apercu) {
    if (!apercu.contient(DEBUTS_SEVERITE)) return Niveau::normal;
    for (const Motif* motif : {&au_debut(), &a_la_fin()}) {
        const auto c = motif->chercher(texte);
        // A marker that would leave nothing is the task itself.
        if (!c || c->fin() - c->debut() == texte.size()) continue;
        const Niveau niveau = c->present(1) ? Niveau::urgent : Niveau::important;
        couper(texte, c->debut(), c->fin());
        return niveau;
    }
    return Niveau::normal;
}

}  // namespace qova::core
