#include "core/dates.h"

#include "core/langues.h"
#include "core/motifs_temps.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

using namespace std::chrono;

// Groups of the two date patterns.
enum GroupeMois : std::size_t { JOUR_AVANT = 1, MOIS_APRES, MOIS_AVANT, JOUR_APRES, ANNEE_MOIS };
enum GroupeChiffres : std::size_t { ARTICLE = 1, PREMIER, SECOND, ANNEE_CHIFFRES };

// How far ahead a date without a year is looked for: 29 February comes back within 8 years.
constexpr int ANNEES_CHERCHEES = 8;

unsigned valeur(std::string_view chiffres) {
    return static_cast<unsigned>(valeur_decimale(chiffres).value_or(0));
}

std::optional<unsigned> numero_du_mois(std::string_view nom) {
    const auto i = motifs_temps().mois_entier.indice(nom);
    if (!i) return std::nullopt;
    return static_cast<unsigned>(*i) + 1;
}

// The date of that day and month in `annee` when given («2027», «27»), else the first one on
// or after `aujourdhui`; absent when the date does not exist.
std::optional<local_days> placer(unsigned jour, unsigned mois, std::string_view annee,
                                 local_days aujourdhui) {
    if (!annee.empty()) {
        const int a = static_cast<int>(valeur(annee)) + (annee.size() == 2 ? 2000 : 0);
        const year_month_day date{year{a}, month{mois}, day{jour}};
        if (!date.ok()) return std::nullopt;
        return local_days{date};
    }
    const year cette_annee = year_month_day{aujourdhui}.year();
    for (int i = 0; i <= ANNEES_CHERCHEES; ++i) {
        const year_month_day date{cette_annee + years{i}, month{mois}, day{jour}};
        if (date.ok() && local_days{date} >= aujourdhui) return local_days{date};
    }
    return std::nullopt;
}

bool chiffre(char o) {
    return o >= '0' && o <= '9';
}

bool lettre(std::string_view texte, std::size_t i, char minuscule) {
    return i < texte.size() && (texte[i] | 0x20) == minuscule;
}

// Whether `texte` holds a number that may be a day of the month: one not followed by «h», «:»,
// "am" or "pm" as a clock time is. Most sentences hold no other number than their time, and
// the date pattern, costly to try, is then not tried at all.
bool nombre_hors_heure(std::string_view texte) {
    for (std::size_t i = 0; i < texte.size();) {
        if (!chiffre(texte[i])) {
            ++i;
            continue;
        }
        while (i < texte.size() && chiffre(texte[i])) ++i;
        std::size_t j = i;
        while (j < texte.size() && texte[j] == ' ') ++j;
        const bool heure =
            lettre(texte, j, 'h') || (j < texte.size() && texte[j] == ':') ||
            ((lettre(texte, j, 'a') || lettre(texte, j, 'p')) && lettre(texte, j + 1, 'm'));
        if (!heure) return true;
    }
    return false;
}

std::optional<local_days> date_en_mots(std::string& reste, local_days aujourdhui,
                                       const Apercu& apercu) {
    // Both forms hold the day in figures.
    if (!apercu.contient(DEBUTS_MOIS) || !nombre_hors_heure(reste)) return std::nullopt;
    const auto c = motifs_temps().date_mois.chercher(reste);
    if (!c) return std::nullopt;
    const bool jour_d_abord = c->present(JOUR_AVANT);
    const auto mois = numero_du_mois(c->groupe(reste, jour_d_abord ? MOIS_APRES : MOIS_AVANT));
    const unsigned jour = valeur(c->groupe(reste, jour_d_abord ? JOUR_AVANT : JOUR_APRES));
    if (!mois) return std::nullopt;
    const auto date = placer(jour, *mois, c->groupe(reste, ANNEE_MOIS), aujourdhui);
    if (date) couper(reste, c->debut(), c->fin());
    return date;
}

// «2027-04-18», "2027/4/18": year, month, day, whatever the language.
std::optional<local_days> date_iso(std::string& reste, local_days aujourdhui,
                                   const Apercu& apercu) {
    static const Motif motif([] {
        return source_developpee(
            R"({DEBUT}(?:(?:le|el|on|the|du|au|del|al)\s++)?([0-9]{4})([-/.])([0-9]{1,2})\2([0-9]{1,2})\b(?![-/.]?[0-9]))");
    });
    if (apercu.plus_long_nombre() < 4) return std::nullopt;
    const auto c = motif.chercher(reste);
    if (!c) return std::nullopt;
    const auto date = placer(valeur(c->groupe(reste, 4)), valeur(c->groupe(reste, 3)),
                             c->groupe(reste, 1), aujourdhui);
    if (date) couper(reste, c->debut(), c->fin());
    return date;
}

// Whether a clock time follows the numeric date of `c` at once («12/02 18h», "2/7 at 9am",
// «3/2 a las 10:30»): the two numbers are then a date, not a fraction.
bool heure_accolee(std::string_view reste, const Correspondance& c) {
    static const Motif motif(
        R"(\s*+(?:(?:at|à|a\s++las|a\s++la|,)\s*+)?[0-9]{1,2}(?:\s*+h|:[0-9]{2}|\s*+[ap]m\b))",
        Motif::Ancrage::ici);
    return motif.chercher(reste, c.fin()).has_value();
}

std::optional<local_days> date_en_chiffres(std::string& reste, local_days aujourdhui,
                                           std::string_view phrase,
                                           std::optional<OrdreDate> ordre) {
    if (reste.find('/') == std::string::npos) return std::nullopt;
    const auto c = motifs_temps().date_chiffres.chercher(reste);
    if (!c) return std::nullopt;
    const std::string_view premier = c->groupe(reste, PREMIER), second = c->groupe(reste, SECOND);
    // «1/2» alone is as often a half as a date: a date needs its article, its year, two digits
    // on each side («02/03») or a clock time right after it.
    if (!c->present(ARTICLE) && !c->present(ANNEE_CHIFFRES) &&
        (premier.size() < 2 || second.size() < 2) && !heure_accolee(reste, *c)) {
        return std::nullopt;
    }
    const unsigned a = valeur(premier), b = valeur(second);
    bool jour_d_abord = true;
    if (a <= 12 && langue_de(phrase) == Langue::anglais) {
        jour_d_abord = ordre.value_or(ordre_date_systeme()) == OrdreDate::jour_mois;
    }
    const auto date = jour_d_abord ? placer(a, b, c->groupe(reste, ANNEE_CHIFFRES), aujourdhui)
                                   : placer(b, a, c->groupe(reste, ANNEE_CHIFFRES), aujourdhui);
    if (date) couper(reste, c->debut(), c->fin());
    return date;
}

}  // namespace

std::optional<local_days> lire_date(std::string& reste, local_days aujourdhui,
                                    std::string_view phrase, std::optional<OrdreDate> ordre,
                                    const Apercu& apercu) {
    if (const auto date = date_en_mots(reste, aujourdhui, apercu)) return date;
    if (const auto date = date_iso(reste, aujourdhui, apercu)) return date;
    return date_en_chiffres(reste, aujourdhui, phrase, ordre);
}

}  // namespace qova::core
