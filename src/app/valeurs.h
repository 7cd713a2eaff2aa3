#pragma once

#include <string>

#include "app/config.h"

namespace qova::app {

// Configuration values are not checked at load: readers convert them when they use them.
// A number, or a text holding only an integer, reads as that integer; anything else as
// `defaut`.
int lire_entier(const Config::Arbre& valeur, int defaut);
// A text reads as itself; anything else as `defaut`.
std::string lire_texte(const Config::Arbre& valeur, const std::string& defaut);

}  // namespace qova::app
