#include "i18n/texte_modification.h"

#include <fmt/format.h>

#include "core/heure_locale.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"

namespace qova::i18n {
namespace {

using namespace std::chrono;

// A time of day as it is written in each language, in the forms the analyser reads: «15h»,
// «15h05»; "3pm", "3:05pm", "12am" for midnight; «15:00», «0:15» (a bare Spanish «a las 9»
// reads as no time).
std::string heure_ecrite(int heure, int minute) {
    const std::string langue = i18n::langue_courante();
    if (langue == "en") {
        const int h12 = heure % 12 == 0 ? 12 : heure % 12;
        const char* suffixe = heure < 12 ? "am" : "pm";
        return minute == 0 ? fmt::format("{}{}", h12, suffixe)
                           : fmt::format("{}:{:02}{}", h12, minute, suffixe);
    }
    if (langue == "es") return fmt::format("{}:{:02}", heure, minute);
    return minute == 0 ? fmt::format("{}h", heure) : fmt::format("{}h{:02}", heure, minute);
}

year_month_day jour_de(const core::HeureLocale& h) {
    return year{h.annee} / month{static_cast<unsigned>(h.mois)} /
           day{static_cast<unsigned>(h.jour)};
}

std::optional<std::string> echeance_ecrite(const core::Rappel& rappel, core::Instant maintenant) {
    const auto echeance = rappel.echeance();
    if (!echeance) return std::nullopt;
    const core::HeureLocale local = core::heure_locale(*echeance);
    const std::string heure = heure_ecrite(local.heure, local.minute);
    const year_month_day jour = jour_de(local),
                         aujourdhui = jour_de(core::heure_locale(maintenant));
    const auto ecart = (sys_days{jour} - sys_days{aujourdhui}).count();
    if (ecart == 0) return i18n::t("voro.a_heure", {{"heure", heure}});
    if (ecart == 1) return i18n::t("modif.demain", {{"heure", heure}});
    // A day and month alone are read as their next occurrence: the year is written for a
    // date already past or a year or more away.
    const std::string mois = i18n::t("mois." + std::to_string(local.mois));
    if (ecart > 0 && jour < aujourdhui + years{1})
        return i18n::t("modif.date", {{"jour", local.jour}, {"mois", mois}, {"heure", heure}});
    return i18n::t(
        "modif.date_annee",
        {{"jour", local.jour}, {"mois", mois}, {"annee", local.annee}, {"heure", heure}});
}

}  // namespace

std::string texte_modification(const core::Rappel& rappel, core::Instant maintenant) {
    const auto echeance = echeance_ecrite(rappel, maintenant);
    return echeance ? rappel.body + " " + *echeance : rappel.body;
}

std::optional<std::string> sans_echeance_preremplie(const core::Rappel& rappel,
                                                    std::string_view texte,
                                                    core::Instant maintenant) {
    const auto echeance = echeance_ecrite(rappel, maintenant);
    if (!echeance || !texte.ends_with(" " + *echeance)) return std::nullopt;
    std::string_view corps = texte.substr(0, texte.size() - echeance->size() - 1);
    while (!corps.empty() && (corps.back() == ' ' || corps.back() == '\t' || corps.back() == '\n'))
        corps.remove_suffix(1);
    if (corps.empty()) return std::nullopt;
    return std::string(corps);
}

}  // namespace qova::i18n
