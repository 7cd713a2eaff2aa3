#pragma once

#include <optional>
#include <string_view>

#include "core/temps.h"

namespace qova::ui {

// A time of day typed by the user (14:30, 14h30, 14.30, 1430, 14, 14h, 9:05) as the next such
// local time after `maintenant`; nullopt for anything else. Never throws.
std::optional<core::Instant> _lire_heure(std::string_view texte,
                                         core::Instant maintenant = core::maintenant_utc());

}  // namespace qova::ui
