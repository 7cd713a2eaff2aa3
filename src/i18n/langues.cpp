/*
 * Picks a supported two-letter language code from an ordered list of candidates. The list is built
 * in full first, then detecter_langue_systeme walks it and stops at the first entry that looks
 * like a language, supported or not.
 */
#include "i18n/langues.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <vector>

#include "platform/system/systeme.h"

namespace qova::i18n {
namespace {

void ajouter_variable(std::vector<std::string>& candidats, const char* nom) {
    const char* valeur = std::getenv(nom);
    if (!valeur || !*valeur) return;
    // Splits at colons: "fr_CA:en" gives "fr_CA" then "en", and a value without a colon gives
    // itself.
    std::string_view reste = valeur;
    for (;;) {
        auto deux_points = reste.find(':');
        candidats.emplace_back(reste.substr(0, deux_points));
        if (deux_points == std::string_view::npos) break;
        reste.remove_prefix(deux_points + 1);
    }
}

// The language part of the process locale, such as "fr_FR" in "fr_FR.UTF-8".
std::string langue_de_la_locale() {
    // A null second argument only queries the locale and changes nothing.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (!locale) return {};
    std::string_view nom = locale;
    return std::string(nom.substr(0, nom.find_first_of(".@")));
}

std::vector<std::string> candidats() {
    std::vector<std::string> liste;
    for (const char* nom : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        ajouter_variable(liste, nom);
    liste.push_back(langue_de_la_locale());
    liste.push_back(platform::langue_interface_systeme());
    return liste;
}

bool lettre(char c) {
    // The cast matters: isalpha is undefined for negative char values.
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool est_prise_en_charge(std::string_view code) {
    return std::any_of(LANGUES.begin(), LANGUES.end(),
                       [&](const Langue& langue) { return langue.code == code; });
}

std::string detecter_langue_systeme() {
    for (const std::string& candidat : candidats()) {
        // "fr_FR.UTF-8" becomes "fr"; "C.UTF-8" becomes "c.", which the letter test below drops.
        std::string debut = candidat.substr(0, 2);
        std::transform(debut.begin(), debut.end(), debut.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (debut.empty() || !std::all_of(debut.begin(), debut.end(), lettre)) continue;
        if (debut == "c" || debut == "po") continue;  // the C and POSIX locales say nothing
        // No later candidate is tried: "de_DE" followed by "fr" gives "en".
        return est_prise_en_charge(debut) ? debut : std::string(LANGUE_DEFAUT);
    }
    return std::string(LANGUE_DEFAUT);
}

}  // namespace qova::i18n
