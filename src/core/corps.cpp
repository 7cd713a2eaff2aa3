#include "core/corps.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/motifs_temps.h"
#include "core/texte.h"
#include "core/texte_temps.h"

namespace qova::core {
namespace {

bool blanc_ascii(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether a byte starts the UTF-8 form of a character that may be a Unicode space: the spaces
// beyond ASCII all lie in U+0080–U+00BF, U+1000–U+1FFF, U+2000–U+2FFF and U+3000–U+3FFF.
// Accented letters («é», «ñ») start otherwise.
bool debut_espace_unicode(unsigned char octet) {
    return octet == 0xC2 || (octet >= 0xE1 && octet <= 0xE3);
}

// Whether `texte` may hold a run of two white-space characters: two ASCII ones in a row, or any
// character beyond ASCII that may be a space. Most bodies do not, and are not searched.
bool espaces_possibles(std::string_view texte) {
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (debut_espace_unicode(static_cast<unsigned char>(texte[i]))) return true;
        if (i + 1 < texte.size() && blanc_ascii(texte[i]) && blanc_ascii(texte[i + 1])) return true;
    }
    return false;
}

// The last word of each of PREPOSITIONS_FINALES («las» of «a las»).
std::vector<std::string_view> derniers_mots_des_prepositions() {
    std::vector<std::string_view> mots;
    for (const std::string_view preposition : separees(PREPOSITIONS_FINALES))
        mots.push_back(preposition.substr(preposition.rfind(' ') + 1));
    return mots;
}

// Whether `texte` may end with one of PREPOSITIONS_FINALES: its last word (after its last ASCII
// white space) ends one of them in either case, or holds a character beyond ASCII. Most bodies
// end otherwise, and are not searched.
bool preposition_finale_possible(std::string_view texte) {
    static constexpr std::string_view BLANCS = " \t\n\v\f\r";
    static const std::vector<std::string_view> mots = derniers_mots_des_prepositions();
    const auto fin = texte.find_last_not_of(BLANCS);
    if (fin == std::string_view::npos) return false;
    const auto espace = texte.find_last_of(BLANCS, fin);
    const auto debut = espace == std::string_view::npos ? 0 : espace + 1;
    const std::string_view mot = texte.substr(debut, fin + 1 - debut);
    const auto au_dela_d_ascii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (std::any_of(mot.begin(), mot.end(), au_dela_d_ascii)) return true;
    if (espace == std::string_view::npos) return false;
    return std::any_of(mots.begin(), mots.end(), [mot](std::string_view p) {
        return std::equal(mot.begin(), mot.end(), p.begin(), p.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    });
}

// Whether `texte` may start, after ASCII white space, with a word of a pattern whose words all
// start with one of `initiales` (lower-case ASCII letters, whose only case partners are the
// upper-case ones) or with a character beyond ASCII: not when its first other character is
// another ASCII one. Most bodies do not, and are not searched.
bool debut_possible(std::string_view texte, std::string_view initiales) {
    std::size_t i = 0;
    while (i < texte.size() && blanc_ascii(texte[i])) ++i;
    if (i == texte.size()) return false;
    const auto premier = static_cast<unsigned char>(texte[i]);
    if (premier >= 0x80) return true;
    return initiales.find(static_cast<char>(std::tolower(premier))) != std::string_view::npos;
}

}  // namespace

std::string nettoyer_corps(std::string_view reste, std::string_view entree) {
    const MotifsTemps& m = motifs_temps();
    std::string_view corps = reste;
    if (debut_possible(corps, "rpn")) {
        if (auto c = m.prefixes.chercher(corps)) corps.remove_prefix(c->fin());
    }
    // White space goes with the punctuation: a body of a lone tab would be refused downstream.
    corps = rogner_bords(corps);
    if (preposition_finale_possible(corps)) {
        if (auto c = m.preposition_finale.chercher(corps)) corps = corps.substr(0, c->debut());
    }
    if (debut_possible(corps, "av")) {
        if (auto c = m.preposition_initiale.chercher(corps)) corps.remove_prefix(c->fin());
    }
    std::string simple;
    if (espaces_possibles(corps)) {
        simple = m.espaces_multiples.remplacer_tout(corps, " ");
        corps = simple;
    }
    const std::string_view net = rogner_bords(corps);
    return net.empty() ? sans_blancs(entree) : std::string(net);
}

}  // namespace qova::core
