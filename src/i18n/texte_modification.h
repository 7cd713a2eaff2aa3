#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/rappel.h"
#include "core/temps.h"

namespace qova::i18n {

// What the input box holds when a reminder is edited: its body, then its due time written as
// the user would type it in the current language, which the analyser reads back to the same
// minute — the time alone today («dentiste à 15h»), «demain»/"tomorrow"/«mañana», otherwise
// the date, with its year unless it lies within the coming year.
std::string texte_modification(const core::Rappel& rappel,
                               core::Instant maintenant = core::maintenant_utc());

// When `texte` still ends with the due time pre-filled for `rappel`, the text before it: the
// reminder then keeps its own instant (its seconds, or a moment already past, which reading
// the words again would move).
std::optional<std::string> sans_echeance_preremplie(
    const core::Rappel& rappel, std::string_view texte,
    core::Instant maintenant = core::maintenant_utc());

}  // namespace qova::i18n
