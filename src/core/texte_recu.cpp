/*
 * Cleans outside text in one pass: the UTF-8 is repaired, then each code point is decoded and
 * kept, turned into a space or dropped. The identifier check runs the same cleaning and compares,
 * so both follow one rule.
 */
#include "core/texte_recu.h"

#include "core/texte.h"
#include "core/utf8.h"

namespace qova::core {
namespace {

enum class Sort { garde, espace, ote };

Sort sort_de(char32_t c) {
    // Tested before the control range below, which holds tab, line feed, carriage return and 0x85
    // and would drop them, joining the words around them.
    if (c == '\t' || c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
        return Sort::espace;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return Sort::ote;
    const bool format = c == 0xAD || c == 0x61C || c == 0x180E || c == 0x200B ||
                        (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
                        (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
    return format ? Sort::ote : Sort::garde;
}

// The code point starting at `i` of well-formed UTF-8, and its length in bytes.
std::pair<char32_t, std::size_t> lire(std::string_view t, std::size_t i) {
    // Continuation bytes are read unchecked, hence the need for well-formed input: C3 A9 gives 3
    // << 6 | 0x29 = 0xE9, length 2.
    const auto o = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
    if (o(0) < 0x80) return {o(0), 1};
    if (o(0) < 0xE0) return {(o(0) & 0x1Fu) << 6 | (o(1) & 0x3Fu), 2};
    if (o(0) < 0xF0) return {(o(0) & 0x0Fu) << 12 | (o(1) & 0x3Fu) << 6 | (o(2) & 0x3Fu), 3};
    return {(o(0) & 0x07u) << 18 | (o(1) & 0x3Fu) << 12 | (o(2) & 0x3Fu) << 6 | (o(3) & 0x3Fu), 4};
}

}  // namespace

std::string texte_recu(std::string_view texte) {
    const TexteUtf8 propre(texte);
    const std::string_view t = propre.vue();
    std::string sortie;
    sortie.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        const auto [c, n] = lire(t, i);
        switch (sort_de(c)) {
            case Sort::garde:
                sortie.append(t.substr(i, n));
                break;
            case Sort::espace:
                sortie.push_back(' ');
                break;
            case Sort::ote:
                break;
        }
        i += n;
    }
    // Trimmed last: breaks at the ends are spaces only by now.
    return sans_blancs(sortie);
}

bool identifiant_lisible(std::string_view id) {
    // Repaired UTF-8 differs from the bytes it came from.
    return !id.empty() && texte_recu(id) == id;
}

}  // namespace qova::core
