#pragma once

#include <string>
#include <string_view>

namespace qova::core {

// The text as well-formed UTF-8: each ill-formed sequence becomes U+FFFD, everything else is
// kept byte for byte. Text from a terminal or a file may hold any bytes, and what it becomes
// is stored, exported as JSON and matched with UTF checks turned off, all of which need it.
std::string utf8_repare(std::string_view texte);

}  // namespace qova::core
