#include "core/rappel.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/identifiants.h"
#include "core/texte.h"

namespace qova::core {

namespace {

using json = nlohmann::ordered_json;

template <size_t N>
bool parmi(const std::array<std::string_view, N>& valeurs, const std::string& valeur) {
    return std::find(valeurs.begin(), valeurs.end(), valeur) != valeurs.end();
}

[[noreturn]] void mauvais_type(const char* champ, const char* attendu) {
    throw champ_invalide(champ, attendu);
}

// Each reader leaves `cible` untouched when the key is missing, so the default holds.
void texte(const json& dict, const char* champ, std::string& cible) {
    auto it = dict.find(champ);
    if (it == dict.end()) return;
    if (!it->is_string()) mauvais_type(champ, "texte");
    cible = it->get<std::string>();
}

void texte(const json& dict, const char* champ, std::optional<std::string>& cible) {
    auto it = dict.find(champ);
    if (it == dict.end()) return;
    if (it->is_null()) {
        cible.reset();
        return;
    }
    if (!it->is_string()) mauvais_type(champ, "texte ou null");
    cible = it->get<std::string>();
}

void entier(const json& dict, const char* champ, std::optional<std::int64_t>& cible) {
    auto it = dict.find(champ);
    if (it == dict.end()) return;
    if (it->is_null()) {
        cible.reset();
        return;
    }
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX)
        mauvais_type(champ, "entier sur 64 bits");
    if (!it->is_number_integer()) mauvais_type(champ, "entier ou null");
    cible = it->get<std::int64_t>();
}

json ou_null(const std::optional<std::string>& valeur) {
    return valeur ? json(*valeur) : json();
}

}  // namespace

Rappel::Rappel(ChampsRappel c)
    : body(sans_blancs(c.body)),
      title(std::move(c.title)),
      severity(std::move(c.severity)),
      status(std::move(c.status)),
      due_at(std::move(c.due_at)),
      source(std::move(c.source)),
      remote_id(std::move(c.remote_id)),
      remote_version(c.remote_version),
      hidden_until(std::move(c.hidden_until)),
      kind(std::move(c.kind)) {
    if (body.empty()) throw std::invalid_argument("Un rappel doit avoir un texte");
    if (!parmi(NIVEAUX, severity)) throw std::invalid_argument("Niveau inconnu");
    if (!parmi(STATUTS, status)) throw std::invalid_argument("Statut inconnu");
    if (!parmi(NATURES, kind)) throw std::invalid_argument("Nature inconnue");
    id = c.id ? std::move(*c.id) : nouvel_id_local();
    if (!c.created_at || !c.updated_at) {
        std::string maintenant = iso(maintenant_utc());
        created_at = c.created_at ? std::move(*c.created_at) : maintenant;
        updated_at = c.updated_at ? std::move(*c.updated_at) : maintenant;
    } else {
        created_at = std::move(*c.created_at);
        updated_at = std::move(*c.updated_at);
    }
}

json Rappel::to_dict() const {
    json d = json::object();
    d["body"] = body;
    d["title"] = title;
    d["severity"] = severity;
    d["status"] = status;
    d["due_at"] = ou_null(due_at);
    d["source"] = source;
    d["remote_id"] = ou_null(remote_id);
    d["remote_version"] = remote_version ? json(*remote_version) : json();
    d["hidden_until"] = ou_null(hidden_until);
    d["kind"] = kind;
    d["id"] = id;
    d["created_at"] = created_at;
    d["updated_at"] = updated_at;
    return d;
}

Rappel Rappel::from_dict(const json& dict) {
    if (!dict.is_object()) throw std::invalid_argument("Un rappel doit être un objet JSON");
    ChampsRappel c;
    // An absent or null body counts as empty text, which validation refuses with its own message.
    if (auto it = dict.find("body"); it != dict.end() && !it->is_null())
        texte(dict, "body", c.body);
    texte(dict, "title", c.title);
    texte(dict, "severity", c.severity);
    texte(dict, "status", c.status);
    texte(dict, "due_at", c.due_at);
    texte(dict, "source", c.source);
    texte(dict, "remote_id", c.remote_id);
    entier(dict, "remote_version", c.remote_version);
    texte(dict, "hidden_until", c.hidden_until);
    texte(dict, "kind", c.kind);
    std::string valeur;
    auto facultatif = [&](const char* champ, std::optional<std::string>& cible) {
        if (dict.contains(champ)) {
            texte(dict, champ, valeur);
            cible = valeur;
        }
    };
    facultatif("id", c.id);
    facultatif("created_at", c.created_at);
    facultatif("updated_at", c.updated_at);
    return Rappel(std::move(c));
}

std::optional<Instant> Rappel::echeance() const {
    if (!due_at) return std::nullopt;
    return depuis_iso(*due_at);
}

bool Rappel::a_venir() const {
    return kind == RAPPEL && (status == "scheduled" || status == "snoozed");
}

bool Rappel::visible(Instant maintenant) const {
    if (status != "active") return false;
    if (!hidden_until) return true;
    auto fin = depuis_iso(*hidden_until);
    return !fin || *fin <= maintenant;
}

std::invalid_argument champ_invalide(std::string_view champ, std::string_view attendu) {
    return std::invalid_argument("Champ « " + std::string(champ) + " » : " + std::string(attendu) +
                                 " attendu");
}

bool echu(std::optional<std::string_view> due_at, Instant maintenant) {
    if (!due_at) return true;
    auto moment = depuis_iso(*due_at);
    return !moment || *moment <= maintenant;
}

}  // namespace qova::core
