#pragma once

#include <string>

#include "core/temps.h"

namespace qova::ai {

// The system prompt sent with every sentence, French whatever the interface language.
extern const char* const _PROMPT;

// `_PROMPT` for the instant `now`, told in the machine's local zone: weekday, date and time,
// zone name and UTC offset.
std::string _contexte(core::Instant now);

}  // namespace qova::ai
