#include "core/noms_temporels.h"

#include "core/motifs_temps.h"

namespace qova::core {
namespace {

// The names, each ending a word. A weekday after "the" or "a" and before another noun is an
// adjective ("the Monday meeting"); a weekday after «du», «des», «del» or «de los» and before no
// number nor the end of a span of days («du lundi au mercredi») names a kind («le club des
// lundis», «le marché du samedi»).
constexpr std::string_view NOMS =
    R"({DEBUT}(?:mardi\s++gras|mercredi\s++des\s++cendres|(?:jeudi|vendredi|samedi)\s++saint|)"
    R"(black\s++friday|cyber\s++monday|good\s++friday|ash\s++wednesday|easter\s++(?:sunday|monday)|)"
    R"(saturday\s++night\s++live|thursday\s++murder\s++club|(?:viernes|jueves|s[áa]bado)\s++santo|)"
    R"(domingo\s++de\s++ramos|mi[ée]rcoles\s++de\s++ceniza|midi\s++libre|lune\s++de\s++miel|)"
    R"(luna\s++de\s++miel|nuit\s++blanche|noche\s++en\s++blanco|noche\s++(?:buena|vieja)|)"
    R"(nochebuena|nochevieja|afternoon\s++tea|good\s++(?:morning|afternoon|evening|night)|)"
    R"(bonne\s++(?:nuit|soirée)|buen[oa]s\s++(?:d[íi]as|tardes|noches)|)"
    R"((?:journal|jt|flash)\s++de\s++[0-9]{1,2}\s*+h(?:[0-9]{2})?|)"
    R"((?:the|a|an)\s++(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\s++)"
    R"((?!(?:morning|afternoon|evening|night|at|in|on|and|or|before|after|by|noon|next|week)\b)[a-z]++|)"
    R"((?:des|du|de\s++los|del)\s++(?:{JOURS})s?\b(?!\s*+[0-9])(?!{VERS_UN_JOUR}))\b)";

// Every name of NOMS holds a weekday and a word of DEBUTS_AVEC_JOUR, or a word of
// DEBUTS_SANS_JOUR.
const Mots DEBUTS_AVEC_JOUR{"gras des saint night murder santo de ramos ceniza the a an du del"},
    DEBUTS_SANS_JOUR{
        "black cyber good ash easter midi lune luna nuit noche afternoon bonne "
        "buenos journal jt flash"};

bool nom_possible(const Apercu& apercu) {
    return apercu.contient(DEBUTS_SANS_JOUR) ||
           (apercu.contient(DEBUTS_JOURS) && apercu.contient(DEBUTS_AVEC_JOUR));
}

const Motif& noms() {
    static const Motif motif([] { return source_developpee(NOMS); });
    return motif;
}

// Names hidden in one text at most: as many private-use characters follow U+E000.
constexpr std::size_t NOMS_MAX = 0x1000;

// The private-use character standing for name `i`.
std::string marque(std::size_t i) {
    const char32_t cp = 0xE000 + static_cast<char32_t>(i);
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

}  // namespace

std::string NomsMasques::masquer(std::string_view texte, const Apercu& apercu) {
    if (!nom_possible(apercu)) return std::string(texte);
    // A text holding private-use characters of its own keeps its names: they could not be told
    // apart when given back.
    if (texte.find('\xEE') != std::string_view::npos) return std::string(texte);
    std::string sortie;
    std::size_t copie = 0;
    for (std::size_t depuis = 0; const auto c = noms().chercher(texte, depuis);) {
        sortie.append(texte.substr(copie, c->debut() - copie)).append(marque(noms_.size()));
        noms_.emplace_back(texte.substr(c->debut(), c->fin() - c->debut()));
        copie = depuis = c->fin();
        if (noms_.size() == NOMS_MAX) break;
    }
    return sortie.append(texte.substr(copie));
}

std::string NomsMasques::rendre(std::string_view corps) const {
    std::string sortie(corps);
    for (std::size_t i = 0; i < noms_.size(); ++i) {
        const std::string m = marque(i);
        if (const auto p = sortie.find(m); p != std::string::npos)
            sortie.replace(p, m.size(), noms_[i]);
    }
    return sortie;
}

}  // namespace qova::core
