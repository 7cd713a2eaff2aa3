#pragma once

#include <sstream>
#include <string>

#include <date/tz.h>

#include "core/analyseur.h"

namespace qova::test {

// "YYYY-MM-DD HH:MM[:SS[.ffffff]]" read as a wall-clock time of `zone`.
inline core::Instant a_l_heure(const date::time_zone* zone, const std::string& texte) {
    std::istringstream flux(texte);
    date::local_time<std::chrono::microseconds> local{};
    flux >> date::parse(texte.size() > 16 ? "%F %T" : "%F %R", local);
    if (flux.fail()) throw std::invalid_argument("date de test illisible : " + texte);
    return zone->to_sys(local, date::choose::earliest);
}

inline std::string texte_de(const std::optional<core::Instant>& instant) {
    return instant ? date::format("%F %T", *instant) + "Z" : "(aucune)";
}

}  // namespace qova::test
