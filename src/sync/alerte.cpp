/*
 * Turns one JSON alert into the values a mirrored reminder is built from. Most readers fetch their
 * field through texte_de, which flattens missing, null and non-string values to text, so each of
 * them only has to choose its own fallback. The version is read directly, because there the JSON
 * type matters.
 */
#include "sync/alerte.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/rappel.h"
#include "core/temps.h"
#include "core/texte_recu.h"

namespace qova::sync {
namespace {

// The service's statuses that differ from or match ours; anything else rings.
constexpr std::array<std::pair<std::string_view, core::Statut>, 5> STATUTS{{
    {"active", core::Statut::active},
    {"snoozed", core::Statut::snoozed},
    {"scheduled", core::Statut::scheduled},
    {"acknowledged", core::Statut::done},
    {"cancelled", core::Statut::cancelled},
}};

}  // namespace

std::string texte_de(const Alerte& alerte, const char* cle) {
    const auto it = alerte.find(cle);
    if (it == alerte.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    // A numeric id 42 becomes "42", so callers that need text accept either form.
    return it->dump();
}

core::Statut statut_local(const Alerte& alerte) {
    const std::string statut = texte_de(alerte, "status");
    for (const auto& [distant, local] : STATUTS)
        if (statut == distant) return local;
    return core::Statut::active;
}

core::Niveau severite(const Alerte& alerte) {
    return core::niveau_depuis(texte_de(alerte, "severity")).value_or(core::Niveau::normal);
}

std::string corps_affiche(const Alerte& alerte) {
    std::string texte = core::texte_recu(texte_de(alerte, "body"));
    // The title arrives already cleaned, so it is not passed through texte_recu again.
    if (texte.empty()) texte = titre(alerte);
    return texte.empty() ? "Rappel" : texte;
}

std::string titre(const Alerte& alerte) {
    return core::texte_recu(texte_de(alerte, "title"));
}

std::optional<std::int64_t> version(const Alerte& alerte) {
    const auto it = alerte.find("version");
    // A version written as "3" or 3.0 is not an integer in JSON and counts as absent.
    if (it == alerte.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

std::optional<core::Horodatage> horodatage(const Alerte& alerte, const char* cle) {
    return core::horodatage_iso(texte_de(alerte, cle));
}

}  // namespace qova::sync
