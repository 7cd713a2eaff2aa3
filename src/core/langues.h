#pragma once

#include <string_view>

namespace qova::core {

enum class Langue { francais, anglais, espagnol };

// The language a sentence is most likely written in, by its frequent words of one language
// only; French when none wins.
Langue langue_de(std::string_view phrase);

}  // namespace qova::core
