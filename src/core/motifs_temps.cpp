/*
 * Turns the header's pattern templates into complete regular expressions and uses some of them to
 * look up the names of weekdays and counts. A template goes through plain text substitution of its
 * {…} shorthands, some long word lists being first regrouped by initial letter, and the result
 * becomes the source of a Motif in one shared MotifsTemps object, reached through motifs_temps().
 * The lookups ask a NomsEntiers which entry matched and use its index, so the order of JOURS and
 * NOMBRES carries meaning.
 */
#include "core/motifs_temps.h"

#include "core/texte_temps.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace qova::core {
namespace {

// Gives a bare alternation with no group around it: the text it is put into must supply the
// parentheses, as ({MOIS}) and (?:{JOURS}) do, or the | would split the whole pattern.
template <std::size_t N>
std::string alternance(const std::array<std::string_view, N>& noms) {
    std::string source;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) source += '|';
        source += noms[i];
    }
    return source;
}

// Keeps the order of NOMBRES, so that an index found through nombre_entier leads back to its
// value: index 12 means 15, not 13.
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
        // Resuming after the inserted text keeps a value that holds its own marker from being
        // expanded forever.
        i += valeur.size();
    }
    return sortie;
}

// The same alternation with every alternative followed by `suite`.
std::string chacune_suivie(std::string_view alternatives, std::string_view suite) {
    std::string source;
    for (const auto mot : separees(alternatives)) {
        if (!source.empty()) source += '|';
        source.append(mot).append(suite);
    }
    return source;
}

// The same alternation with the alternatives that start with the same ASCII letter gathered
// behind it («demain|dimanche» → «d(?:emain|imanche)»): a long list of words is then tried
// letter by letter instead of word by word at every place of a sentence. The order of the
// alternatives of one letter is kept, and alternatives of different letters never match at the
// same place: the alternation matches what it matched, and the same alternative.
std::string par_initiale(std::string_view alternatives) {
    // The first letter of an alternative must carry no quantifier: «ab?» can be cut after its «a»,
    // but «a?b» would leave a group that starts with «?».
    const std::vector<std::string_view> mots = separees(alternatives);
    std::vector<std::pair<char, std::vector<std::string_view>>> groupes;
    for (const auto mot : mots) {
        const char initiale =
            mot.empty() ? '\0'
                        : static_cast<char>(std::tolower(static_cast<unsigned char>(mot[0])));
        // An alternative that starts with anything else, such as [0-9], {CHIFFRE} or «à», gets an
        // entry of its own and is written back whole: cutting its first byte would break a class,
        // a shorthand or a UTF-8 sequence.
        const bool lettre = initiale >= 'a' && initiale <= 'z';
        auto groupe = std::find_if(groupes.begin(), groupes.end(),
                                   [&](const auto& g) { return lettre && g.first == initiale; });
        if (groupe == groupes.end()) {
            groupes.push_back({lettre ? initiale : '\0', {}});
            groupe = groupes.end() - 1;
        }
        groupe->second.push_back(mot);
    }
    std::string source;
    for (const auto& [initiale, membres] : groupes) {
        if (!source.empty()) source += '|';
        if (initiale == '\0' || membres.size() == 1) {
            for (std::size_t i = 0; i < membres.size(); ++i) {
                if (i > 0) source += '|';
                source += membres[i];
            }
            continue;
        }
        source += initiale;
        source += "(?:";
        for (std::size_t i = 0; i < membres.size(); ++i) {
            if (i > 0) source += '|';
            source += membres[i].substr(1);
        }
        source += ')';
    }
    return source;
}

std::string developpe(std::string_view source) {
    return source_developpee(source);
}

std::string source_jour_nomme() {
    // The opening piece ends with an unclosed parenthesis that the closing piece shuts, so the
    // weekday is group 1 and the words after it group 2. The groups par_initiale adds capture
    // nothing and leave that numbering alone.
    return developpe(std::string(JOUR_NOMME_DEBUT) + par_initiale(alternance(JOURS)) +
                     std::string(JOUR_NOMME_FIN));
}

}  // namespace

// The alternatives of an alternation, outside any group or class.
std::vector<std::string_view> separees(std::string_view alternatives) {
    std::vector<std::string_view> mots;
    int profondeur = 0;
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= alternatives.size(); ++i) {
        // An imagined | after the last character closes the last alternative like the others:
        // «a(b|c)|d» gives «a(b|c)» and «d», and an empty text gives one empty alternative.
        const char c = i < alternatives.size() ? alternatives[i] : '|';
        if (c == '(' || c == '[') ++profondeur;
        if (c == ')' || c == ']') --profondeur;
        if (c == '|' && profondeur == 0) {
            // The pieces are views into the caller's text, which must outlive them.
            mots.push_back(alternatives.substr(debut, i - debut));
            debut = i + 1;
        }
    }
    return mots;
}

std::string source_developpee(std::string_view source) {
    // VERS_UN_JOUR goes in first because its own text holds {JOURS}, which the next substitution
    // fills.
    const std::string jours =
        avec(avec(source, "VERS_UN_JOUR", std::string(VERS_UN_JOUR)), "JOURS", alternance(JOURS));
    const std::string mois =
        avec(avec(jours, "MOIS", alternance(MOIS)), "NOMBRE", alternance(noms_des_nombres()));
    return avec(avec(mois, "DEBUT", std::string(DEBUT_DE_MOT)), "CHIFFRE", std::string(CHIFFRE));
}

// Each source is written out at the pattern's first search (see Motif::Fabrique).
MotifsTemps::MotifsTemps()
    : ouverture_duree([] { return developpe(OUVERTURE_DUREE); }),
      duree([] {
          // source_developpee does not know {OUVERTURE_DUREE}, so it is filled here, before
          // developpe resolves the {DEBUT} it brings along.
          return developpe(avec(avec(DUREE, "OUVERTURE_DUREE", std::string(OUVERTURE_DUREE)),
                                "NOMBRE", alternance(noms_des_nombres())));
      }),
      heure([] { return developpe(HEURE); }),
      heure_nue([] { return developpe(HEURE_NUE); }),
      midi([] { return developpe(MIDI); }),
      minuit([] { return developpe(MINUIT); }),
      demain([] { return developpe(DEMAIN); }),
      apres_demain([] { return developpe(APRES_DEMAIN); }),
      jour_nomme(source_jour_nomme),
      date_mois([] { return developpe(avec(DATE_MOIS, "MOIS", alternance(MOIS))); }),
      date_chiffres([] { return developpe(DATE_CHIFFRES); }),
      aujourdhui([] { return developpe(AUJOURDHUI); }),
      partie_du_jour(
          [] { return developpe(avec(PARTIE_DU_JOUR, "PARTIE", std::string(MOTS_PARTIE))); }),
      mot_partie([] { return "(?:" + par_initiale(MOTS_PARTIE) + R"()\b)"; }),
      reste_temporel([] {
          // The words get their \b one by one, since the other alternatives end in their own ways,
          // some with a lookahead; both lists can then share one group per letter.
          return developpe("{DEBUT}(?:" +
                           par_initiale(std::string(RESTE_TEMPOREL) + "|" +
                                        chacune_suivie(MOTS_TEMPORELS, R"(\b)")) +
                           ")");
      }),
      mots_anglais([] { return developpe(MOTS_ANGLAIS); }),
      mots_francais([] { return developpe(MOTS_FRANCAIS); }),
      mots_espagnols([] { return developpe(MOTS_ESPAGNOLS); }),
      prefixes(PREFIXES),
      indice_temporel(
          [] { return developpe(avec(INDICE_TEMPOREL, "INDICES", par_initiale(INDICES))); }),
      jour_semaine([] { return developpe(JOUR_SEMAINE); }),
      marque_heure(MARQUE_HEURE),
      preposition_finale(
          [] { return R"(\s+(?:)" + std::string(PREPOSITIONS_FINALES) + R"()\s*$)"; }),
      preposition_initiale(PREPOSITION_INITIALE),
      espaces_multiples(ESPACES_MULTIPLES),
      jour_entier(JOURS),
      mois_entier(MOIS),
      nombre_entier(noms_des_nombres()),
      bord(R"([\s\x{1c}-\x{1f}\x{85},.;:\-])", Motif::Ancrage::ici),
      chiffre(R"(\d)", Motif::Ancrage::ici) {}

std::string NomsEntiers::source(const std::string_view* noms, std::size_t nombre) {
    // Entry i becomes capturing group i + 1, so an entry must hold no capturing group of its own.
    // Correspondance has room for 17 groups with the whole match, hence 16 entries at most, which
    // NOMBRES already fills. The final \z makes the engine go on to «mayo» when «may» matches only
    // part of it.
    std::string source = "(?:";
    for (std::size_t i = 0; i < nombre; ++i) {
        if (i > 0) source += '|';
        source.append("(").append(noms[i]).append(")");
    }
    return source + R"()\z)";
}

std::optional<std::size_t> NomsEntiers::indice(std::string_view texte) const {
    const auto c = motif_.chercher(texte);
    if (!c) return std::nullopt;
    // A match has passed through one of the entries' groups, so the loop stops: «mardi» sets group
    // 2 of JOURS and gives 1.
    std::size_t i = 1;
    while (!c->present(i)) ++i;
    return i - 1;
}

std::optional<std::uint64_t> valeur_du_nombre(std::string_view texte) {
    // Being anchored, chiffre looks at the first character only: a text that starts with a digit
    // is never tried as a word.
    if (motifs_temps().chiffre.chercher(texte)) return valeur_decimale(texte);
    const auto i = motifs_temps().nombre_entier.indice(texte);
    if (!i) return std::nullopt;
    return NOMBRES[*i].valeur;
}

std::optional<unsigned> jour_du_nom(std::string_view nom) {
    const NomsEntiers& jours = motifs_temps().jour_entier;
    auto i = jours.indice(nom);
    // The whole name is tried first because «lunes» or «martes» end in «s» without being plurals;
    // «jeudis» fails, then matches as «jeudi» and gives 3.
    if (!i && nom.size() > 1 && (nom.back() == 's' || nom.back() == 'S'))
        i = jours.indice(nom.substr(0, nom.size() - 1));
    if (!i) return std::nullopt;
    return static_cast<unsigned>(*i);
}

const MotifsTemps& motifs_temps() {
    static const MotifsTemps motifs;
    return motifs;
}

}  // namespace qova::core
