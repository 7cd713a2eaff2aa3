/*
 * Turns a model's free text into a structured reply and, in a separate call, its timestamp text
 * into an instant. Only a usable body is required; a missing title, date or severity does not
 * reject the reply. The timestamp is checked during extraction but kept as text, so the local zone
 * comes into play only in lire_due_at().
 */
#include "ai/extraction.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "ai/echange.h"
#include "core/json_borne.h"
#include "core/texte.h"
#include "core/texte_recu.h"

namespace qova::ai {
namespace {

std::optional<std::string> due_at_lisible(const Json& objet) {
    const auto it = objet.find("due_at");
    if (it == objet.end() || !it->is_string()) return std::nullopt;
    const std::string texte = it->get<std::string>();
    if (!core::depuis_iso(core::sans_blancs(texte))) return std::nullopt;
    return texte;
}

core::Niveau severite(const Json& objet) {
    const auto it = objet.find("severity");
    if (it != objet.end() && it->is_string())
        if (const auto niveau = core::niveau_depuis(it->get<std::string>())) return *niveau;
    return core::Niveau::normal;
}

// A UTC offset or "Z" after the date part.
bool porte_un_decalage(std::string_view texte) {
    // The hyphens of "2026-09-08" would pass for a negative offset, so the search starts at index
    // 10: "2026-09-08T14:00:00-04:00" matches on its last hyphen.
    return texte.size() > 10 && texte.find_first_of("Z+-", 10) != std::string_view::npos;
}

}  // namespace

std::optional<ReponseIA> _extraire_json(std::string_view texte) {
    // The span runs from the first "{" to the last "}", so two separate objects in one text do not
    // parse together and give no reply.
    const auto debut = texte.find('{');
    const auto fin = texte.rfind('}');
    if (debut == std::string_view::npos || fin == std::string_view::npos || fin < debut)
        return std::nullopt;
    Json objet;
    try {
        objet = core::lire_json(texte.substr(debut, fin - debut + 1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!objet.is_object()) return std::nullopt;
    const auto body = objet.find("body");
    if (body == objet.end() || body->is_null()) return std::nullopt;
    ReponseIA reponse;
    // Cleaned as typed text is: a model's answer may hold anything.
    reponse.body = core::texte_recu(en_texte(*body));
    if (reponse.body.empty()) return std::nullopt;
    const auto title = objet.find("title");
    if (title != objet.end() && !title->is_null())
        reponse.title = core::texte_recu(en_texte(*title));
    reponse.due_at = due_at_lisible(objet);
    reponse.severity = severite(objet);
    return reponse;
}

std::optional<core::Instant> lire_due_at(std::string_view due_at) {
    const std::string texte = core::sans_blancs(due_at);
    const auto lu = core::depuis_iso(texte);
    if (!lu || porte_un_decalage(texte)) return lu;
    // Read as UTC, the wall-clock fields are right: mktime places them in the local zone.
    using namespace std::chrono;
    const auto secondes = floor<seconds>(*lu);
    // Not to_time_t: its detour through nanoseconds overflows before year 1678 and after 2262.
    const std::time_t mur = secondes.time_since_epoch().count();
    std::tm champs{};
    gmtime_r(&mur, &champs);
    // -1 lets mktime decide whether daylight saving applies on that date; the 0 left by gmtime_r
    // would declare standard time and shift summer hours.
    champs.tm_isdst = -1;
    tzset();
    const std::time_t local = std::mktime(&champs);
    if (local == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime works in whole seconds, so the fraction cut off by floor is added back.
    return core::Instant{seconds{local}} + (*lu - secondes);
}

}  // namespace qova::ai
