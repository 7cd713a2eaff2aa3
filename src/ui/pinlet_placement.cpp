// Placement, dragging and resizing of the note window.
#include <algorithm>

#include <fmt/format.h>

#include "platform/journal.h"
#include "ui/pinlet_principal.h"
#include "ui/placement.h"

namespace qova::ui {
namespace {

constexpr int DELAI_REPEINDRE_MS = 150;

}  // namespace

void PinletPrincipal::startup() {
    restore_position();
    show();
}

void PinletPrincipal::show() {
    tk_.eval({"wm", "deiconify", fenetre_.chemin()});
    tk_.eval({"raise", fenetre_.chemin()});
    // The refresh shows the window every second: its own pop-ups (the snooze menu, the time
    // dialog) must stay above it, or the user could not pick from them.
    for (const auto& enfant : tk::elements(tk_, tk_.eval({"winfo", "children", fenetre_.chemin()})))
        if (tk_.eval({"winfo", "toplevel", enfant}) == enfant &&
            tk_.eval({"winfo", "ismapped", enfant}) == "1")
            tk_.eval({"raise", enfant});
}

void PinletPrincipal::hide() {
    tk_.eval({"wm", "withdraw", fenetre_.chemin()});
}

void PinletPrincipal::restore_position() {
    const int largeur_ecran = fenetre_.winfo("screenwidth");
    const int hauteur_ecran = fenetre_.winfo("screenheight");
    if (defaut.first > largeur_ecran || defaut.second > hauteur_ecran)
        platform::journal("pinlet")->warn("taille de fenêtre {}x{} ramenée à l'écran ({}x{})",
                                          defaut.first, defaut.second, largeur_ecran,
                                          hauteur_ecran);
    auto g = calculer_placement(positions_.get(CLE_POSITION), positions_.marque(CLE_POSITION),
                                defaut.first, defaut.second, largeur_ecran, hauteur_ecran);
    tk_.eval({"wm", "geometry", fenetre_.chemin(),
              fmt::format("{}x{}+{}+{}", g.largeur, g.hauteur, g.x, g.y)});
}

// A failed write of the file must not undo the drag, hide or quit it belongs to: the error is
// logged here and goes no further.
void PinletPrincipal::save_position() {
    try {
        positions_.set(CLE_POSITION, fenetre_.winfo("x"), fenetre_.winfo("y"),
                       fenetre_.winfo("width"), fenetre_.winfo("height"));
    } catch (const std::exception& e) {
        platform::journal("pinlet")->warn("position non enregistrée : {}", e.what());
    }
}

void PinletPrincipal::_presse(const tk::Evenement& e) {
    _drag = std::pair{e.x_racine - fenetre_.winfo("x"), e.y_racine - fenetre_.winfo("y")};
    tk_.eval({"raise", fenetre_.chemin()});
}

void PinletPrincipal::_glisse(const tk::Evenement& e) {
    if (!_drag) return;
    tk_.eval({"wm", "geometry", fenetre_.chemin(),
              fmt::format("+{}+{}", e.x_racine - _drag->first, e.y_racine - _drag->second)});
}

void PinletPrincipal::_relache() {
    if (_drag || _resize) save_position();
    _drag.reset();
    _resize.reset();
}

void PinletPrincipal::_presse_poignee(const tk::Evenement& e) {
    _resize = std::tuple{e.x_racine, e.y_racine, fenetre_.winfo("width"), fenetre_.winfo("height")};
}

// The size follows every motion; the list is re-wrapped once the pointer rests.
void PinletPrincipal::_glisse_poignee(const tk::Evenement& e) {
    if (!_resize) return;
    auto [x0, y0, l0, h0] = *_resize;
    int largeur = std::max(MIN_W, l0 + e.x_racine - x0);
    int hauteur = std::max(MIN_H, h0 + e.y_racine - y0);
    tk_.eval({"wm", "geometry", fenetre_.chemin(), fmt::format("{}x{}", largeur, hauteur)});
    tk_.annuler(_repeindre_apres);
    _repeindre_apres = _apres(DELAI_REPEINDRE_MS, [this] {
        _repeindre_apres.reset();
        _peindre();
    });
}

}  // namespace qova::ui
