#include "core/motifs_temps.h"

#include <string>

namespace qova::core {
namespace {

std::string source_jour_nomme() {
    std::string source(JOUR_NOMME_DEBUT);
    for (std::size_t i = 0; i < JOURS.size(); ++i) {
        if (i > 0) source += '|';
        source += JOURS[i];
    }
    return source.append(JOUR_NOMME_FIN);
}

}  // namespace

MotifsTemps::MotifsTemps()
    : duree(DUREE),
      heure(HEURE),
      heure_nue(HEURE_NUE),
      midi(MIDI),
      minuit(MINUIT),
      demain(DEMAIN),
      apres_demain(APRES_DEMAIN),
      jour_nomme(source_jour_nomme()),
      prefixes(PREFIXES),
      indice_temporel(INDICE_TEMPOREL),
      jour_semaine(JOUR_SEMAINE),
      marque_heure(MARQUE_HEURE),
      preposition_finale(PREPOSITION_FINALE),
      preposition_initiale(PREPOSITION_INITIALE),
      espaces_multiples(ESPACES_MULTIPLES),
      bord(R"([\s\x{1c}-\x{1f}\x{85},.;:\-])", Motif::Ancrage::ici),
      chiffre(R"(\d)", Motif::Ancrage::ici) {
    for (std::size_t i = 0; i < JOURS.size(); ++i) {
        jour_entier[i] =
            std::make_unique<Motif>("(?:" + std::string(JOURS[i]) + R"()\z)", Motif::Ancrage::ici);
    }
}

const MotifsTemps& motifs_temps() {
    static const MotifsTemps motifs;
    return motifs;
}

}  // namespace qova::core
