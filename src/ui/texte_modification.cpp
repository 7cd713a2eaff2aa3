/*
 * Appends a reminder's time to its body for editing, and recognises that same ending afterwards.
 * Both directions build it with heure_preremplie, so they match only while the due time and
 * language stay the same.
 */
#include "ui/texte_modification.h"

#include <fmt/format.h>

#include "i18n/traduction.h"
#include "ui/quand.h"

namespace qova::ui {
namespace {

std::optional<std::string> heure_preremplie(const core::Rappel& rappel) {
    const auto echeance = rappel.echeance();
    if (!echeance) return std::nullopt;
    const HeureLocale h = heure_locale(*echeance);
    return i18n::t("voro.a_heure", {{"heure", fmt::format("{:02}h{:02}", h.heure, h.minute)}});
}

}  // namespace

std::string texte_modification(const core::Rappel& rappel) {
    const auto heure = heure_preremplie(rappel);
    return heure ? rappel.body + " " + *heure : rappel.body;
}

std::optional<std::string> sans_heure_preremplie(const core::Rappel& rappel,
                                                 std::string_view texte) {
    const auto heure = heure_preremplie(rappel);
    if (!heure || !texte.ends_with(" " + *heure)) return std::nullopt;
    // The extra 1 drops the space that joined body and time.
    std::string_view corps = texte.substr(0, texte.size() - heure->size() - 1);
    while (!corps.empty() && (corps.back() == ' ' || corps.back() == '\t' || corps.back() == '\n'))
        corps.remove_suffix(1);
    // A time with nothing but blanks before it leaves no body to keep, so it counts as no match.
    if (corps.empty()) return std::nullopt;
    return std::string(corps);
}

}  // namespace qova::ui
