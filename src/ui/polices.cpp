/*
 * Chooses one font family and derives four fonts from it. The shipped files are registered with
 * fontconfig before the family list is read, since a wanted family missing from that list is
 * passed over.
 */
#include "ui/polices.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include <fontconfig/fontconfig.h>

#include "i18n/ressources.h"

#include "ui/tk/widget.h"

namespace qova::ui {
namespace {

std::string famille_papier(tk::Interpreteur& tk) {
    enregistrer_polices_embarquees();
    auto familles = tk::familles_polices(tk);
    for (const char* souhaitee : _POLICES)
        if (std::find(familles.begin(), familles.end(), souhaitee) != familles.end())
            return souhaitee;
    return tk.eval({"font", "actual", "TkDefaultFont", "-family"});
}

std::string police_de(tk::Interpreteur& tk, const std::string& famille, int taille) {
    return tk::creer_police(tk, {{"-family", famille}, {"-size", taille}});
}

}  // namespace

void enregistrer_polices_embarquees() {
    static std::once_flag fait;
    std::call_once(fait, [] {
        std::error_code erreur;
        auto dossier = i18n::dossier_ressources() / "fonts";
        // Given an error_code, the iterator reports a missing folder as an empty one instead of
        // throwing, and the choice falls to the fonts already installed.
        for (const auto& entree : std::filesystem::directory_iterator(dossier, erreur))
            if (entree.path().extension() == ".ttf")
                FcConfigAppFontAddFile(nullptr,
                                       reinterpret_cast<const FcChar8*>(entree.path().c_str()));
    });
}

Polices creer_polices(tk::Interpreteur& tk, int taille) {
    // `font families` lists every installed font: asked once for the four.
    const std::string famille = famille_papier(tk);
    // The order is that of the fields of Polices. A size of 12 gives 12, 9, 10 and 8, the last
    // three being raised from 8, 9 and 7 by their minimums.
    return {police_de(tk, famille, taille), police_de(tk, famille, std::max(9, taille - 4)),
            police_de(tk, famille, std::max(10, taille - 3)),
            police_de(tk, famille, std::max(8, taille - 5))};
}

}  // namespace qova::ui
