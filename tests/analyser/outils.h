#pragma once

#include <gtest/gtest.h>

#include <span>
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

// One sentence of a table and what the analyser must make of it.
struct Cas {
    const char* texte;
    const char* corps;
    // Local "YYYY-MM-DD HH:MM", "+N" seconds after now, or null for no due time.
    const char* due;
    // Monday 14 December 2026 at 10:00 local time unless said.
    const char* maintenant = "2026-12-14 10:00";
};

// Every case of the table analysed in `zone`, English numeric dates read in `ordre`.
inline void verifier(std::span<const Cas> table, const date::time_zone* zone,
                     std::optional<core::OrdreDate> ordre = std::nullopt) {
    for (const Cas& c : table) {
        const core::Instant maintenant = a_l_heure(zone, c.maintenant);
        std::optional<core::Instant> attendu;
        if (c.due != nullptr && c.due[0] == '+') {
            attendu = maintenant + std::chrono::seconds{std::stoll(c.due + 1)};
        } else if (c.due != nullptr) {
            attendu = a_l_heure(zone, c.due);
        }
        const core::Analyse a = core::analyser(c.texte, maintenant, zone, ordre);
        EXPECT_EQ(a.body, c.corps) << "«" << c.texte << "» à " << c.maintenant;
        EXPECT_EQ(texte_de(a.due_at), texte_de(attendu))
            << "«" << c.texte << "» à " << c.maintenant;
    }
}

}  // namespace qova::test
