#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/message.h"

namespace qova::i18n {

using core::Valeur;
using core::Valeurs;

// `modele` with each {name} replaced by its value and doubled braces made single; values the
// text does not use are ignored. nullopt when the text names a value not given or its braces
// are malformed.
std::optional<std::string> remplir(std::string_view modele, const Valeurs& valeurs);

}  // namespace qova::i18n
