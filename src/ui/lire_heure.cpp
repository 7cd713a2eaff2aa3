/*
 * Turns a typed time of day into the next instant at which the local clock shows it. The text is
 * brought to one shape, lower case with colons as separators, then cut into pieces that are read
 * as numbers and checked against their ranges. The result is combined with today's local date and
 * shifted to UTC.
 */
#include "ui/lire_heure.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/heure_locale.h"
#include "core/texte.h"

namespace qova::ui {
namespace {

using namespace std::chrono;

std::string nettoyer(std::string_view texte) {
    std::string s = core::sans_blancs(texte);
    for (char& c : s) {
        // Lowered before the test, so "14H30", "14h30" and "14.30" all become "14:30".
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == 'h' || c == '.') c = ':';
    }
    return s;
}

// A decimal integer with optional blanks around it and an optional sign.
std::optional<int> entier(std::string_view morceau) {
    std::string s = nettoyer(morceau);
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    // Refuses an empty piece or a lone sign; with six digits at most, stoi cannot overflow.
    if (i == s.size() || s.size() - i > 6) return std::nullopt;
    if (!std::all_of(s.begin() + static_cast<long>(i), s.end(),
                     [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stoi(s);
}

// Empty pieces are kept, so there is at least one: "14:" gives "14" and "". The views point into
// the text, which has to outlive them.
std::vector<std::string_view> couper(std::string_view s) {
    std::vector<std::string_view> morceaux;
    std::size_t debut = 0, pos;
    while ((pos = s.find(':', debut)) != std::string_view::npos) {
        morceaux.push_back(s.substr(debut, pos - debut));
        debut = pos + 1;
    }
    morceaux.push_back(s.substr(debut));
    return morceaux;
}

}  // namespace

std::optional<core::Instant> _lire_heure(std::string_view texte, core::Instant maintenant) {
    std::string s = nettoyer(texte);
    // "1430" becomes "14:30"; "930" stays one number and fails the hour check.
    if (s.size() == 4 &&
        std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
        s.insert(2, ":");
    auto morceaux = couper(s);
    auto heure = entier(morceaux[0]);
    std::optional<int> minute = 0;
    if (morceaux.size() > 1 && !morceaux[1].empty()) minute = entier(morceaux[1]);
    if (!heure || !minute || *heure < 0 || *heure > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;

    auto local = core::heure_locale(maintenant);
    auto jour = sys_days{year{local.annee} / month{static_cast<unsigned>(local.mois)} /
                         day{static_cast<unsigned>(local.jour)}};
    // Date and time are first added as if local time were UTC, then the offset is taken away:
    // 14:30 with an offset of 7200 seconds is 12:30 UTC.
    core::Instant cible = jour + hours{*heure} + minutes{*minute} - seconds{local.decalage};
    // A time equal to now counts as past.
    if (cible <= maintenant) cible += hours{24};
    return cible;
}

}  // namespace qova::ui
