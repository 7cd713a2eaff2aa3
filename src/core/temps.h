#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qova::core {

// A UTC instant. Microseconds keep the fractions that `iso` must cut, not round.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// The last instant `iso` can write in its four-digit form: 9999-12-31T23:59:59Z.
inline constexpr Instant PLUS_TARD =
    std::chrono::sys_days{std::chrono::year{9999} / 12 / 31} + std::chrono::seconds{86399};

// An instant of a reminder record and of the store: whole seconds, the precision `iso` writes,
// so that a record reads back from the store equal to the one written.
using Horodatage = std::chrono::sys_seconds;

// `moment` with its fractions of a second cut, as `iso` cuts them.
constexpr Horodatage a_la_seconde(Instant moment) {
    return std::chrono::floor<std::chrono::seconds>(moment);
}

// The clock everything uses unless a clock is injected.
Instant maintenant_utc();

// YYYY-MM-DDTHH:MM:SSZ, fractions cut; text order is time order.
std::string iso(Instant moment);
std::optional<std::string> iso(const std::optional<Instant>& moment);
inline std::string iso(Horodatage moment) {
    return iso(Instant{moment});
}
inline std::optional<std::string> iso(const std::optional<Horodatage>& moment) {
    if (!moment) return std::nullopt;
    return iso(*moment);
}

// Reads the ISO 8601 forms the store and its peers write; unreadable text gives nullopt.
std::optional<Instant> depuis_iso(std::string_view texte);
// The same, cut to the second: how a record's timestamps are read.
std::optional<Horodatage> horodatage_iso(std::string_view texte);

}  // namespace qova::core
