#pragma once

// The readers live beside the core so that the settings window reads values the same way.
#include "app/config.h"
#include "core/valeurs.h"

namespace qova::app {

using core::lire_entier;
using core::lire_texte;

}  // namespace qova::app
