#include "sync/alerte.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/rappel.h"
#include "core/temps.h"
#include "core/texte.h"

namespace qova::sync {
namespace {

// The service's statuses that differ from or match ours; anything else rings.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> STATUTS{{
    {"active", "active"},
    {"snoozed", "snoozed"},
    {"scheduled", "scheduled"},
    {"acknowledged", "done"},
    {"cancelled", "cancelled"},
}};

}  // namespace

std::string texte_de(const Alerte& alerte, const char* cle) {
    const auto it = alerte.find(cle);
    if (it == alerte.end() || it->is_null()) return "";
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string statut_local(const Alerte& alerte) {
    const std::string statut = texte_de(alerte, "status");
    for (const auto& [distant, local] : STATUTS)
        if (statut == distant) return std::string(local);
    return "active";
}

std::string severite(const Alerte& alerte) {
    const std::string niveau = texte_de(alerte, "severity");
    const bool connu =
        std::find(core::NIVEAUX.begin(), core::NIVEAUX.end(), niveau) != core::NIVEAUX.end();
    return connu ? niveau : "normal";
}

std::string corps_affiche(const Alerte& alerte) {
    std::string texte = core::sans_blancs(texte_de(alerte, "body"));
    if (texte.empty()) texte = core::sans_blancs(texte_de(alerte, "title"));
    return texte.empty() ? "Rappel" : texte;
}

std::optional<std::int64_t> version(const Alerte& alerte) {
    const auto it = alerte.find("version");
    if (it == alerte.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

std::optional<std::string> horodatage(const Alerte& alerte, const char* cle) {
    const auto moment = core::depuis_iso(texte_de(alerte, cle));
    if (!moment) return std::nullopt;
    return core::iso(*moment);
}

}  // namespace qova::sync
