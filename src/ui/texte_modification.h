#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/rappel.h"

namespace qova::ui {

// What the input box holds when a reminder is edited: its body, then its time of day in the
// current language ("appeler Marie à 09h05").
std::string texte_modification(const core::Rappel& rappel);

// When `texte` still ends with the time of day pre-filled for `rappel`, the text before it.
// Only the time of day is written back, so reading it again would move the reminder to the
// next such hour: an untouched time keeps the reminder's own due date and time instead.
std::optional<std::string> sans_heure_preremplie(const core::Rappel& rappel,
                                                 std::string_view texte);

}  // namespace qova::ui
