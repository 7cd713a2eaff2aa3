#pragma once

// The reminder's fields as one table: the export's keys, the store's columns, what a write keeps
// of an existing row, and how each value is written as and read from its outside form (null,
// text or integer). The map form, the SQL column lists and the statement bindings are all made
// from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "core/rappel.h"

namespace qova::core {

// One field: its key in the map form and its column in the store (the same English word).
template <class T>
struct Champ {
    std::string_view nom;
    T ChampsRappel::*membre;
    // Set when the record is first written; a later write of the same id keeps the stored value.
    bool fixe = false;
};

// In the record's order, which is also the order of the map form and of the export.
inline constexpr std::tuple CHAMPS_RAPPEL{
    Champ{"body", &ChampsRappel::body},
    Champ{"title", &ChampsRappel::title},
    Champ{"severity", &ChampsRappel::severity},
    Champ{"status", &ChampsRappel::status},
    Champ{"due_at", &ChampsRappel::due_at},
    Champ{"source", &ChampsRappel::source, true},
    Champ{"remote_id", &ChampsRappel::remote_id, true},
    Champ{"remote_version", &ChampsRappel::remote_version},
    Champ{"hidden_until", &ChampsRappel::hidden_until},
    Champ{"kind", &ChampsRappel::kind},
    Champ{"id", &ChampsRappel::id, true},
    Champ{"created_at", &ChampsRappel::created_at, true},
    Champ{"updated_at", &ChampsRappel::updated_at},
};

inline constexpr std::size_t NOMBRE_CHAMPS = std::tuple_size_v<decltype(CHAMPS_RAPPEL)>;

// Calls `f(champ, rang)` for each field, in order.
template <class F>
constexpr void pour_chaque_champ(F&& f) {
    std::apply(
        [&](const auto&... champ) {
            std::size_t rang = 0;
            (f(champ, rang++), ...);
        },
        CHAMPS_RAPPEL);
}

inline constexpr std::array<std::string_view, NOMBRE_CHAMPS> NOMS_CHAMPS = [] {
    std::array<std::string_view, NOMBRE_CHAMPS> noms{};
    pour_chaque_champ([&](const auto& champ, std::size_t rang) { noms[rang] = champ.nom; });
    return noms;
}();

// A field's value outside the program: null, text or integer; `AutreType` stands for any other
// value found there (a number with a fraction, a list...), always refused.
struct Nul {};
struct AutreType {};
using ValeurChamp = std::variant<Nul, std::string, std::int64_t, AutreType>;

// The outside form of a field: enumerations and instants as their text forms.
ValeurChamp valeur_de(const std::string& texte);
ValeurChamp valeur_de(Niveau valeur);
ValeurChamp valeur_de(Statut valeur);
ValeurChamp valeur_de(Nature valeur);
ValeurChamp valeur_de(Horodatage moment);
ValeurChamp valeur_de(std::int64_t entier);
template <class T>
ValeurChamp valeur_de(const std::optional<T>& valeur) {
    if (!valeur) return Nul{};
    return valeur_de(*valeur);
}

// Reads outside values into the fields of one record. A value of the wrong type throws
// std::invalid_argument naming the field at once; an unknown severity, status or kind is kept
// aside so that `rappel` refuses an empty body first, as any construction does. An instant that
// cannot be read counts as absent, or as the current instant for one the record cannot lack.
class LecteurChamps {
  public:
    template <class T>
    void lire(const Champ<T>& champ, ValeurChamp valeur, ChampsRappel& champs) {
        lire_valeur(champ.nom, std::move(valeur), champs.*champ.membre);
    }
    // The record, validated in the order body, severity, status, kind.
    Rappel rappel(ChampsRappel champs) const;

  private:
    void lire_valeur(std::string_view nom, ValeurChamp valeur, std::string& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, Niveau& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, Statut& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, Nature& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, Horodatage& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, std::optional<std::string>& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, std::optional<Horodatage>& cible);
    void lire_valeur(std::string_view nom, ValeurChamp valeur, std::optional<std::int64_t>& cible);
    // The first refusal kept aside, in field order.
    void refuser(const char* message);

    const char* refus_ = nullptr;
};

}  // namespace qova::core
