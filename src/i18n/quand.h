#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/rappel.h"
#include "core/temps.h"

namespace qova::i18n {

// A due time as the user reads it: "today at 09:05", "tomorrow at 00:15", "on 12 September at
// 18:00", in the current language, 24-hour, local time; the "no time" text when absent.
std::string quand_lisible(const std::optional<core::Instant>& moment,
                          const std::optional<core::Instant>& maintenant = std::nullopt);

// The label of a reminder's due time, or of its creation time when it has none.
std::string quand_local(const core::Rappel& rappel);

// How late a reminder is, as "45 min" or "2 h 10" (whole minutes, at least one).
std::string retard_lisible(std::chrono::seconds retard);

}  // namespace qova::i18n
