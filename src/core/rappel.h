#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/identifiants.h"
#include "core/temps.h"

namespace qova::core {

// Where a record is in its life, how loud it rings, and whether it is a memo ("voro") or a
// reminder. Each has one text form, the one stored, exported and shown; the tables below give it
// in the order of the enumerators.
enum class Statut { scheduled, active, snoozed, done, cancelled };
enum class Niveau { normal, important, urgent };
enum class Nature { voro, reminder };

inline constexpr std::array<std::string_view, 5> STATUTS{"scheduled", "active", "snoozed", "done",
                                                         "cancelled"};
inline constexpr std::array<std::string_view, 3> NIVEAUX{"normal", "important", "urgent"};
inline constexpr std::array<std::string_view, 2> NATURES{"voro", "reminder"};

constexpr std::string_view texte(Statut s) {
    return STATUTS[static_cast<std::size_t>(s)];
}
constexpr std::string_view texte(Niveau n) {
    return NIVEAUX[static_cast<std::size_t>(n)];
}
constexpr std::string_view texte(Nature n) {
    return NATURES[static_cast<std::size_t>(n)];
}
// The value of a text form; absent for any other text.
std::optional<Statut> statut_depuis(std::string_view texte);
std::optional<Niveau> niveau_depuis(std::string_view texte);
std::optional<Nature> nature_depuis(std::string_view texte);

inline constexpr std::string_view SOURCE_LOCALE = "local";
// The only snooze lengths, in seconds (5, 10, 30 and 60 minutes): the snooze menu offers
// them all, a notification's snooze button the second.
inline constexpr std::array<int, 4> REPORTS_AUTORISES{300, 600, 1800, 3600};
inline constexpr int REPORT_NOTIFICATION = REPORTS_AUTORISES[1];

// The fields of a record, in their order (the table of core/champs_rappel.h names them). Those
// left out take the record's defaults: a new "loc_" id, and the current instant as creation time
// and as time of the last write.
struct ChampsRappel {
    std::string body;
    std::string title;
    Niveau severity = Niveau::normal;
    Statut status = Statut::scheduled;
    std::optional<Horodatage> due_at;
    std::string source{SOURCE_LOCALE};
    std::optional<std::string> remote_id;
    std::optional<std::int64_t> remote_version;
    std::optional<Horodatage> hidden_until;
    Nature kind = Nature::reminder;
    std::string id = nouvel_id_local();
    Horodatage created_at = a_la_seconde(maintenant_utc());
    Horodatage updated_at = created_at;

    bool operator==(const ChampsRappel&) const = default;
};

// The one record of the system: a memo, a local reminder or a mirrored alert. A plain value:
// changing it changes nothing stored until it is written back.
struct Rappel : ChampsRappel {
    // Validates the body at once (std::invalid_argument when empty once trimmed). Fields
    // changed later are not checked again.
    explicit Rappel(ChampsRappel champs);

    // The map form: the thirteen fields in order, null for absent values.
    nlohmann::ordered_json to_dict() const;
    // Builds from the keys of `dict` that are field names; a value of the wrong JSON type throws
    // std::invalid_argument naming the field, and an unknown severity, status or kind is refused
    // after an empty body ("Niveau inconnu", "Statut inconnu", "Nature inconnue").
    static Rappel from_dict(const nlohmann::ordered_json& dict);

    bool est_local() const { return source == SOURCE_LOCALE; }
    bool est_voro() const { return kind == Nature::voro; }
    // The due time as an instant, for the analyser's and the window's arithmetic.
    std::optional<Instant> echeance() const { return due_at; }
    // A reminder waiting to ring.
    bool a_venir() const;
    // Ringing and not hidden at `maintenant`.
    bool visible(Instant maintenant) const;

    bool operator==(const Rappel&) const = default;
};

// The error for a field whose value has the wrong type ("Champ « body » : texte attendu").
std::invalid_argument champ_invalide(std::string_view champ, std::string_view attendu);

// Whether a due time stored as text is reached: absent or unreadable text counts as reached. The
// store selects the reminders the tick activates by this rule.
bool echu(std::optional<std::string_view> due_at, Instant maintenant);

}  // namespace qova::core
