#include "core/caracteres.h"

namespace qova::core {

std::string premiers_caracteres(std::string_view texte, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t compte = 0; i < texte.size(); ++i) {
        const bool debut = (static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80;
        if (debut && compte++ == n) break;
    }
    return std::string(texte.substr(0, i));
}

}  // namespace qova::core
