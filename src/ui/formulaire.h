#pragma once

#include <string>

namespace qova::ui {

// A whole number typed in a form, for a setting where 0 or nothing means `defaut` and values
// below `minimum` are raised to it; larger values are kept as typed. A value beyond int counts
// as the largest int, so later arithmetic never overflows. Anything that is not a whole number
// throws std::invalid_argument.
int entier_formulaire(const std::string& texte, int defaut, int minimum);

}  // namespace qova::ui
