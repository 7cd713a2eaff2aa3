#pragma once

#include <string>
#include <string_view>

namespace qova::core {

// The task text left once the time expressions are cut out of `reste`: request prefix, edge
// punctuation, a dangling preposition and doubled white space removed, the user's letter case
// kept. When nothing is left, the whole `entree` trimmed of white space. Both texts are
// well-formed UTF-8.
std::string nettoyer_corps(std::string_view reste, std::string_view entree);

}  // namespace qova::core
