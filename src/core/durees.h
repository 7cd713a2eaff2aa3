#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/apercu.h"

namespace qova::core {

// A relative duration found in a sentence.
struct LectureDuree {
    // Its length; absent when it goes beyond `plafond` (its text then stays in the sentence).
    std::optional<std::chrono::seconds> longueur;
    // The count of days when the duration is whole days or weeks and nothing finer: a clock
    // time said beside it is then the hour of that day («dans 2 jours à 15h»).
    std::optional<std::int64_t> jours;
};

// The first duration of `reste` («dans 10 min», «dans 1h30», «dans une heure et demie», "in
// half an hour", «dentro de 3 semanas»), cut out of it when its length is at most `plafond`.
// Absent when the sentence holds none. `apercu`: that of `reste` or of a text it was cut from.
std::optional<LectureDuree> lire_duree(std::string& reste, std::chrono::seconds plafond,
                                       const Apercu& apercu);

}  // namespace qova::core
