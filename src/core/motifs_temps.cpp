#include "core/motifs_temps.h"

#include <string>

namespace qova::core {
namespace {

template <std::size_t N>
std::string alternance(const std::array<std::string_view, N>& noms) {
    std::string source;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) source += '|';
        source += noms[i];
    }
    return source;
}

std::string source_jour_nomme() {
    return std::string(JOUR_NOMME_DEBUT) + alternance(JOURS) + std::string(JOUR_NOMME_FIN);
}

std::array<std::string_view, NOMBRES.size()> noms_des_nombres() {
    std::array<std::string_view, NOMBRES.size()> noms;
    for (std::size_t i = 0; i < NOMBRES.size(); ++i) noms[i] = NOMBRES[i].noms;
    return noms;
}

// `source` with every `{cle}` replaced by `valeur`.
std::string avec(std::string_view source, std::string_view cle, const std::string& valeur) {
    std::string sortie(source);
    const std::string marque = "{" + std::string(cle) + "}";
    for (auto i = sortie.find(marque); i != std::string::npos; i = sortie.find(marque, i)) {
        sortie.replace(i, marque.size(), valeur);
        i += valeur.size();
    }
    return sortie;
}

// One pattern per name list, each matching a whole name.
template <std::size_t N>
std::array<std::unique_ptr<Motif>, N> entiers(const std::array<std::string_view, N>& noms) {
    std::array<std::unique_ptr<Motif>, N> motifs;
    for (std::size_t i = 0; i < N; ++i) {
        motifs[i] =
            std::make_unique<Motif>("(?:" + std::string(noms[i]) + R"()\z)", Motif::Ancrage::ici);
    }
    return motifs;
}

}  // namespace

MotifsTemps::MotifsTemps()
    : duree(avec(DUREE, "NOMBRE", alternance(noms_des_nombres()))),
      heure(HEURE),
      heure_nue(HEURE_NUE),
      midi(MIDI),
      minuit(MINUIT),
      demain(DEMAIN),
      apres_demain(APRES_DEMAIN),
      jour_nomme(source_jour_nomme()),
      date_mois(avec(DATE_MOIS, "MOIS", alternance(MOIS))),
      date_chiffres(DATE_CHIFFRES),
      aujourdhui(AUJOURDHUI),
      partie_du_jour(avec(PARTIE_DU_JOUR, "PARTIE", std::string(MOTS_PARTIE))),
      mot_partie("(?:" + std::string(MOTS_PARTIE) + R"()\b)"),
      reste_temporel(RESTE_TEMPOREL),
      mots_anglais(MOTS_ANGLAIS),
      mots_francais(MOTS_FRANCAIS),
      mots_espagnols(MOTS_ESPAGNOLS),
      prefixes(PREFIXES),
      indice_temporel(INDICE_TEMPOREL),
      jour_semaine(JOUR_SEMAINE),
      marque_heure(MARQUE_HEURE),
      preposition_finale(PREPOSITION_FINALE),
      preposition_initiale(PREPOSITION_INITIALE),
      espaces_multiples(ESPACES_MULTIPLES),
      jour_entier(entiers(JOURS)),
      mois_entier(entiers(MOIS)),
      nombre_entier(entiers(noms_des_nombres())),
      bord(R"([\s\x{1c}-\x{1f}\x{85},.;:\-])", Motif::Ancrage::ici),
      chiffre(R"(\d)", Motif::Ancrage::ici) {}

const MotifsTemps& motifs_temps() {
    static const MotifsTemps motifs;
    return motifs;
}

}  // namespace qova::core
