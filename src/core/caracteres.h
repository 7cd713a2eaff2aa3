#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qova::core {

// The first `n` characters (code points, not bytes) of a UTF-8 text, so that messages cut for
// the status line never end inside a character.
std::string premiers_caracteres(std::string_view texte, std::size_t n);
// The last `n` characters.
std::string derniers_caracteres(std::string_view texte, std::size_t n);
std::size_t nombre_caracteres(std::string_view texte);
// At most `n` characters: a longer text keeps its first `n` - 1 and an ellipsis.
std::string abreger(std::string_view texte, std::size_t n);

}  // namespace qova::core
