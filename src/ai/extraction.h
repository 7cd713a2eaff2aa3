#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/fournisseur.h"
#include "core/temps.h"

namespace qova::ai {

// The reply found in a model's free text (prose or code fences may surround the object), or
// absent when there is no object with a non-empty `body`. `due_at` stays as the model wrote
// it, or is absent when it does not read as an ISO 8601 date or date-time.
std::optional<ReponseIA> _extraire_json(std::string_view texte);

// The instant of a reply's `due_at`. A time without UTC offset, or a date alone, is a local
// time of this machine: the prompt asks the model for local times.
std::optional<core::Instant> lire_due_at(std::string_view due_at);

}  // namespace qova::ai
