/*
 * Checks a parsed reply field by field through `exiger`, so the first property that fails aborts
 * the run with the input printed.
 */
#pragma once

// What every reply read from an AI must hold, whichever provider read it.
#include <optional>
#include <string_view>

#include "ai/extraction.h"
#include "core/rappel.h"
#include "core/texte.h"
#include "core/utf8.h"
#include "outils.h"

namespace qova::fuzz {

inline void verifier_reponse(const std::optional<ai::ReponseIA>& reponse, std::string_view entree) {
    // No reply is a valid outcome: the text simply held none.
    if (!reponse) return;
    exiger(!reponse->body.empty() && core::sans_blancs(reponse->body) == reponse->body,
           "body non vide, sans blanc aux bords", entree);
    exiger(core::utf8_valide(reponse->body) && core::utf8_valide(reponse->title),
           "body et title en UTF-8", entree);
    // The severity must survive the trip to its text form and back, which a value outside the
    // known levels would not.
    exiger(core::niveau_depuis(core::texte(reponse->severity)) == reponse->severity,
           "sévérité connue", entree);
    if (reponse->due_at)
        exiger(ai::lire_due_at(*reponse->due_at).has_value(), "due_at lisible", entree);
}

}  // namespace qova::fuzz
