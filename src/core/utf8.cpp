#include "core/utf8.h"

#include <cstddef>

namespace qova::core {
namespace {

// Allowed range of the byte after a lead byte, and the sequence length (Unicode table 3-7).
struct Debut {
    int longueur;
    unsigned char min, max;
};

Debut debut_de(unsigned char octet) {
    if (octet < 0x80) return {1, 0, 0};
    if (octet >= 0xC2 && octet <= 0xDF) return {2, 0x80, 0xBF};
    if (octet == 0xE0) return {3, 0xA0, 0xBF};
    if (octet == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (octet >= 0xE1 && octet <= 0xEF) return {3, 0x80, 0xBF};
    if (octet == 0xF0) return {4, 0x90, 0xBF};
    if (octet >= 0xF1 && octet <= 0xF3) return {4, 0x80, 0xBF};
    if (octet == 0xF4) return {4, 0x80, 0x8F};  // nothing above U+10FFFF
    return {0, 0, 0};
}

// Bytes of the well-formed prefix of the sequence starting at `i` (its full length if whole).
std::size_t prefixe_valide(std::string_view t, std::size_t i, const Debut& d) {
    std::size_t n = 1;
    for (; n < static_cast<std::size_t>(d.longueur) && i + n < t.size(); ++n) {
        const auto octet = static_cast<unsigned char>(t[i + n]);
        const bool permis = n == 1 ? (octet >= d.min && octet <= d.max) : (octet & 0xC0) == 0x80;
        if (!permis) break;
    }
    return n;
}

}  // namespace

bool utf8_valide(std::string_view texte) {
    std::size_t i = 0;
    while (i < texte.size()) {
        // Most sentences are mostly ASCII: skip those bytes without the table.
        if (static_cast<unsigned char>(texte[i]) < 0x80) {
            ++i;
            continue;
        }
        const Debut d = debut_de(static_cast<unsigned char>(texte[i]));
        if (d.longueur == 0 || prefixe_valide(texte, i, d) != static_cast<std::size_t>(d.longueur))
            return false;
        i += static_cast<std::size_t>(d.longueur);
    }
    return true;
}

TexteUtf8::TexteUtf8(std::string_view texte) {
    if (utf8_valide(texte)) {
        vue_ = texte;
    } else {
        repare_ = utf8_repare(texte);
        vue_ = repare_;
    }
}

std::string utf8_repare(std::string_view texte) {
    std::string sortie;
    sortie.reserve(texte.size());
    std::size_t i = 0;
    while (i < texte.size()) {
        const Debut d = debut_de(static_cast<unsigned char>(texte[i]));
        const std::size_t n = d.longueur == 0 ? 1 : prefixe_valide(texte, i, d);
        if (n == static_cast<std::size_t>(d.longueur)) {
            sortie.append(texte.substr(i, n));
        } else {
            // One replacement per maximal ill-formed part, as Unicode recommends.
            sortie.append("\xEF\xBF\xBD");
        }
        i += n;
    }
    return sortie;
}

}  // namespace qova::core
