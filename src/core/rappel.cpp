#include "core/rappel.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/identifiants.h"
#include "core/texte.h"

namespace qova::core {

namespace {

using json = nlohmann::ordered_json;

// The enumerator whose text form, in `formes`, is `texte`.
template <typename E, size_t N>
std::optional<E> depuis(const std::array<std::string_view, N>& formes, std::string_view texte) {
    const auto it = std::find(formes.begin(), formes.end(), texte);
    if (it == formes.end()) return std::nullopt;
    return static_cast<E>(it - formes.begin());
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

std::optional<Statut> statut_depuis(std::string_view texte) {
    return depuis<Statut>(STATUTS, texte);
}
std::optional<Niveau> niveau_depuis(std::string_view texte) {
    return depuis<Niveau>(NIVEAUX, texte);
}
std::optional<Nature> nature_depuis(std::string_view texte) {
    return depuis<Nature>(NATURES, texte);
}

Rappel::Rappel(ChampsRappel c)
    : body(sans_blancs(c.body)),
      title(std::move(c.title)),
      severity(c.severity),
      status(c.status),
      due_at(std::move(c.due_at)),
      source(std::move(c.source)),
      remote_id(std::move(c.remote_id)),
      remote_version(c.remote_version),
      hidden_until(std::move(c.hidden_until)),
      kind(c.kind) {
    if (body.empty()) throw std::invalid_argument("Un rappel doit avoir un texte");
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

Rappel Rappel::depuis_textes(ChampsRappel c, std::string_view severity, std::string_view status,
                             std::string_view kind) {
    const auto niveau = niveau_depuis(severity);
    const auto statut = statut_depuis(status);
    const auto nature = nature_depuis(kind);
    c.severity = niveau.value_or(c.severity);
    c.status = statut.value_or(c.status);
    c.kind = nature.value_or(c.kind);
    Rappel r(std::move(c));  // an empty body is reported first
    if (!niveau) throw std::invalid_argument("Niveau inconnu");
    if (!statut) throw std::invalid_argument("Statut inconnu");
    if (!nature) throw std::invalid_argument("Nature inconnue");
    return r;
}

json Rappel::to_dict() const {
    json d = json::object();
    d["body"] = body;
    d["title"] = title;
    d["severity"] = std::string(texte(severity));
    d["status"] = std::string(texte(status));
    d["due_at"] = ou_null(due_at);
    d["source"] = source;
    d["remote_id"] = ou_null(remote_id);
    d["remote_version"] = remote_version ? json(*remote_version) : json();
    d["hidden_until"] = ou_null(hidden_until);
    d["kind"] = std::string(texte(kind));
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
    std::string severity(texte(c.severity)), status(texte(c.status)), kind(texte(c.kind));
    texte(dict, "severity", severity);
    texte(dict, "status", status);
    texte(dict, "due_at", c.due_at);
    texte(dict, "source", c.source);
    texte(dict, "remote_id", c.remote_id);
    entier(dict, "remote_version", c.remote_version);
    texte(dict, "hidden_until", c.hidden_until);
    texte(dict, "kind", kind);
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
    return depuis_textes(std::move(c), severity, status, kind);
}

std::optional<Instant> Rappel::echeance() const {
    if (!due_at) return std::nullopt;
    return depuis_iso(*due_at);
}

bool Rappel::a_venir() const {
    return kind == Nature::reminder && (status == Statut::scheduled || status == Statut::snoozed);
}

bool Rappel::visible(Instant maintenant) const {
    if (status != Statut::active) return false;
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
