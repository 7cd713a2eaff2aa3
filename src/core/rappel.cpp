/*
 * Checks a record, converts it to and from JSON, and answers whether it waits, shows or is due.
 * Both conversions walk the same field table through pour_chaque_champ, so they agree on names and
 * order. Reading turns each JSON value into a ValeurChamp, which a LecteurChamps puts in the
 * fields before it makes the record. The current instant comes from the caller.
 */
#include "core/rappel.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/champs_rappel.h"
#include "core/texte.h"

namespace qova::core {

namespace {

using json = nlohmann::ordered_json;

// The enumerator whose text form, in `formes`, is `texte`.
template <typename E, size_t N>
std::optional<E> depuis(const std::array<std::string_view, N>& formes, std::string_view texte) {
    const auto it = std::find(formes.begin(), formes.end(), texte);
    if (it == formes.end()) return std::nullopt;
    // The position is the enumerator: "snoozed" is at 2 in STATUTS, hence Statut::snoozed.
    // Reordering one without the other would misread stored text.
    return static_cast<E>(it - formes.begin());
}

// The outside value of a JSON value; an unsigned integer beyond the signed range is refused
// here, since no field holds one.
ValeurChamp valeur_json(std::string_view nom, const json& valeur) {
    if (valeur.is_null()) return Nul{};
    if (valeur.is_string()) return valeur.get<std::string>();
    // Tested before is_number_integer, which is true of unsigned numbers too and would let a large
    // one turn negative.
    if (valeur.is_number_unsigned() && valeur.get<std::uint64_t>() > INT64_MAX)
        throw champ_invalide(nom, "entier sur 64 bits");
    if (valeur.is_number_integer()) return valeur.get<std::int64_t>();
    // Booleans, decimals, arrays and objects: 3.0 ends here, not among the integers.
    return AutreType{};
}

json en_json(const ValeurChamp& valeur) {
    return std::visit(
        [](const auto& v) -> json {
            using V = std::decay_t<decltype(v)>;
            // The branches are chosen at compile time; the declared json return gives std::visit
            // one type for them all.
            if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::int64_t>)
                return v;
            else
                return nullptr;
        },
        valeur);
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

Rappel::Rappel(ChampsRappel c) : ChampsRappel(std::move(c)) {
    // The trimmed text is what the record keeps, so a body of blanks alone is refused as empty.
    body = sans_blancs(body);
    if (body.empty()) throw std::invalid_argument("Un rappel doit avoir un texte");
}

json Rappel::to_dict() const {
    json d = json::object();
    pour_chaque_champ([&](const auto& champ, std::size_t) {
        d[std::string(champ.nom)] = en_json(valeur_de(this->*champ.membre));
    });
    return d;
}

// The loop follows the table, not `dict`, so unknown keys are ignored.
Rappel Rappel::from_dict(const json& dict) {
    if (!dict.is_object()) throw std::invalid_argument("Un rappel doit être un objet JSON");
    ChampsRappel champs;  // the defaults stand for the keys that are missing
    LecteurChamps lecteur;
    pour_chaque_champ([&](const auto& champ, std::size_t) {
        const auto it = dict.find(champ.nom);
        if (it == dict.end()) return;
        // A null body counts as empty text, which validation refuses with its own message.
        if (champ.nom == "body" && it->is_null()) return;
        lecteur.lire(champ, valeur_json(champ.nom, *it), champs);
    });
    return lecteur.rappel(std::move(champs));
}

bool Rappel::a_venir() const {
    // The kind is tested because a memo may also hold the status scheduled, which is the default.
    return kind == Nature::reminder && (status == Statut::scheduled || status == Statut::snoozed);
}

bool Rappel::visible(Instant maintenant) const {
    if (status != Statut::active) return false;
    // The end of the hiding is included: at that very instant the record shows again.
    return !hidden_until || *hidden_until <= maintenant;
}

std::invalid_argument champ_invalide(std::string_view champ, std::string_view attendu) {
    return std::invalid_argument("Champ « " + std::string(champ) + " » : " + std::string(attendu) +
                                 " attendu");
}

bool echu(std::optional<std::string_view> due_at, Instant maintenant) {
    if (!due_at) return true;
    auto moment = depuis_iso(*due_at);
    // Unreadable text taken as not yet due would keep its reminder waiting for ever.
    return !moment || *moment <= maintenant;
}

}  // namespace qova::core
