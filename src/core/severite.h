#pragma once

#include <string>

#include "core/apercu.h"
#include "core/rappel.h"

namespace qova::core {

// The severity a sentence says by a marker at its start or its end («urgent :», «URGENT»,
// «important», "asap", «urgente», «importante»), the marker cut out of `texte`; normal when
// there is none. The same word inside the task («rendre le dossier urgent à Paul») is no
// marker and stays. `apercu`: that of `texte`.
Niveau lire_severite(std::string& texte, const Apercu& apercu);

}  // namespace qova::core
