#include "ui/barre_defilement.h"

#include <algorithm>
#include <string>

#include "ui/couleurs.h"

namespace qova::ui {
namespace {

constexpr const char* IMAGE_POUCE_ACTIF = "qova_pouce_actif";
constexpr const char* ELEMENT_POUCE = "Memo.Vertical.Scrollbar.thumb";

// A solid bitmap rather than a photo: the first photo shown on a true-colour display makes Tk
// allocate its 256-level colour ramp, one server round trip per level, before the window maps;
// a bitmap costs one colour.
void creer_image(tk::Interpreteur& tk, const char* nom, const char* couleur) {
    std::string octets;
    for (int i = 0; i < (LARGEUR_BARRE + 7) / 8 * POUCE_MIN; ++i) octets += i ? ",0xff" : "0xff";
    const std::string xbm = "#define p_width " + std::to_string(LARGEUR_BARRE) +
                            "\n#define p_height " + std::to_string(POUCE_MIN) +
                            "\nstatic unsigned char p_bits[] = { " + octets + " };\n";
    tk.eval({"image", "create", "bitmap", nom, "-data", xbm, "-foreground", couleur});
}

void creer_style(tk::Interpreteur& tk) {
    const auto noms = tk::elements(tk, tk.eval({"ttk::style", "element", "names"}));
    if (std::find(noms.begin(), noms.end(), ELEMENT_POUCE) != noms.end()) return;
    creer_image(tk, IMAGE_POUCE, OMBRE);
    creer_image(tk, IMAGE_POUCE_ACTIF, ENCRE_DOUCE);
    // The image is stretched along the thumb; its size is the thumb's smallest.
    tk.eval({"ttk::style", "element", "create", ELEMENT_POUCE, "image",
             tk::liste({IMAGE_POUCE, "active", IMAGE_POUCE_ACTIF}), "-border", 2, "-width",
             LARGEUR_BARRE, "-height", POUCE_MIN, "-sticky", "nswe"});
    tk.eval({"ttk::style", "layout", STYLE_BARRE,
             std::string("Vertical.Scrollbar.trough -sticky ns -children {") + ELEMENT_POUCE +
                 " -expand true -sticky nswe}"});
    tk.eval({"ttk::style", "configure", STYLE_BARRE, "-troughcolor", PAPIER, "-borderwidth", 0});
}

}  // namespace

tk::Widget barre_defilement(const tk::Widget& parent, const tk::Widget& cible) {
    creer_style(parent.interpreteur());
    return parent.enfant("ttk::scrollbar", {{"-orient", "vertical"},
                                            {"-style", STYLE_BARRE},
                                            {"-command", cible.chemin() + " yview"}});
}

}  // namespace qova::ui
