/*
 * Fills a template in one pass from left to right; inserted values are not scanned again, so
 * braces inside them stay as they are.
 */
#include "i18n/valeur.h"

#include <algorithm>

namespace qova::i18n {

std::optional<std::string> remplir(std::string_view modele, const Valeurs& valeurs) {
    std::string resultat;
    resultat.reserve(modele.size());
    for (std::size_t i = 0; i < modele.size(); ++i) {
        char c = modele[i];
        // Doubled braces are consumed as a pair: "{{nom}}" gives "{nom}" and looks no value up.
        bool double_ = i + 1 < modele.size() && modele[i + 1] == c;
        if (c == '}') {
            if (!double_) return std::nullopt;
            resultat += '}';
            ++i;
        } else if (c == '{' && double_) {
            resultat += '{';
            ++i;
        } else if (c == '{') {
            // Searching for either brace rejects "{a{b}", where a second opening brace comes
            // before the closing one.
            std::size_t fin = modele.find_first_of("{}", i + 1);
            if (fin == std::string_view::npos || modele[fin] != '}') return std::nullopt;
            std::string_view nom = modele.substr(i + 1, fin - i - 1);
            auto trouve = std::find_if(valeurs.begin(), valeurs.end(),
                                       [&](const auto& paire) { return paire.first == nom; });
            if (trouve == valeurs.end()) return std::nullopt;
            resultat += trouve->second.texte();
            i = fin;
        } else {
            resultat += c;
        }
    }
    return resultat;
}

}  // namespace qova::i18n
