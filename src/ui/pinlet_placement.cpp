/*
 * Moves, resizes, shows and hides the note window through Tk's `wm` commands, and keeps its
 * geometry in the `Positions` store. Press, motion and release bindings share two optional states,
 * `drag_` and `resize_`: a press fills one, motion computes from it, and release saves the
 * geometry and clears both. Since every motion starts from the values recorded at the press,
 * rounding or clamping never accumulates. Resizing also schedules a content repaint through a
 * timer that each new motion restarts.
 */
#include "ui/pinlet_placement.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/system/journal.h"
#include "ui/couleurs.h"
#include "ui/focus.h"
#include "ui/placement.h"

namespace qova::ui {
namespace {

// Long enough to span the gaps between motion events, so a continuous resize triggers one repaint
// after it instead of one per event.
constexpr int DELAI_REPEINDRE_MS = 150;

}  // namespace

PlacementPinlet::PlacementPinlet(tk::Interpreteur& tk, const tk::Widget& fenetre,
                                 Positions& positions, const std::string& mode,
                                 std::pair<int, int> defaut, std::function<void()> repeindre)
    : tk_(tk),
      fenetre_(fenetre),
      positions_(positions),
      mode_fenetre_(appliquer_sans_decoration(fenetre, mode)),
      defaut_(defaut),
      repeindre_(std::move(repeindre)),
      minuteries_(tk) {}

PlacementPinlet::~PlacementPinlet() {
    // The pending callback captures `this` and calls `repeindre_`, so it must not fire once this
    // object is gone.
    tk_.annuler(repeindre_apres_);
}

void PlacementPinlet::poser_poignee(const tk::Widget& bas, const Polices& polices) {
    poignee_ = bas.enfant("label", {{"-text", "◢"},
                                    {"-fg", ENCRE_DOUCE},
                                    {"-bg", PAPIER},
                                    {"-font", polices.petite},
                                    {"-cursor", "bottom_right_corner"}});
    poignee_.pack({{"-side", "right"}, {"-anchor", "se"}});
    poignee_.lier("<ButtonPress-1>", [this](const tk::Evenement& e) { _presse_poignee(e); });
    poignee_.lier("<B1-Motion>", [this](const tk::Evenement& e) { _glisse_poignee(e); });
    poignee_.lier("<ButtonRelease-1>", [this](const tk::Evenement&) { _relache(); });
}

void PlacementPinlet::lier_deplacement(const tk::Widget& zone) {
    // Tk delivers these events to the widget under the pointer, not to its parent, so children of
    // `zone` do not start a drag unless they are bound too.
    zone.lier("<ButtonPress-1>", [this](const tk::Evenement& e) { _presse(e); });
    zone.lier("<B1-Motion>", [this](const tk::Evenement& e) { _glisse(e); });
    zone.lier("<ButtonRelease-1>", [this](const tk::Evenement&) { _relache(); });
}

void PlacementPinlet::show() {
    tk_.eval({"wm", "deiconify", fenetre_.chemin()});
    tk_.eval({"raise", fenetre_.chemin()});
    // The refresh shows the window every second: its own pop-ups (the snooze menu, the time
    // dialog) must stay above it, or the user could not pick from them.
    for (const auto& enfant : tk::elements(tk_, tk_.eval({"winfo", "children", fenetre_.chemin()})))
        if (tk_.eval({"winfo", "toplevel", enfant}) == enfant &&
            tk_.eval({"winfo", "ismapped", enfant}) == "1")
            tk_.eval({"raise", enfant});
}

void PlacementPinlet::hide() {
    tk_.eval({"wm", "withdraw", fenetre_.chemin()});
}

void PlacementPinlet::restore_position() {
    const int largeur_ecran = fenetre_.winfo("screenwidth");
    const int hauteur_ecran = fenetre_.winfo("screenheight");
    // This only logs. The size itself is settled by `calculer_placement`, which receives the same
    // default size and screen size.
    if (defaut_.first > largeur_ecran || defaut_.second > hauteur_ecran)
        platform::journal("pinlet")->warn("taille de fenêtre {}x{} ramenée à l'écran ({}x{})",
                                          defaut_.first, defaut_.second, largeur_ecran,
                                          hauteur_ecran);
    auto g = calculer_placement(positions_.get(CLE_POSITION), positions_.marque(CLE_POSITION),
                                defaut_.first, defaut_.second, largeur_ecran, hauteur_ecran);
    tk_.eval({"wm", "geometry", fenetre_.chemin(),
              fmt::format("{}x{}+{}+{}", g.largeur, g.hauteur, g.x, g.y)});
}

// A failed write of the file must not undo the drag, hide or quit it belongs to: the error is
// logged here and goes no further.
void PlacementPinlet::save_position() {
    try {
        positions_.set(CLE_POSITION, fenetre_.winfo("x"), fenetre_.winfo("y"),
                       fenetre_.winfo("width"), fenetre_.winfo("height"));
    } catch (const std::exception& e) {
        platform::journal("pinlet")->warn("position non enregistrée : {}", e.what());
    }
}

void PlacementPinlet::_presse(const tk::Evenement& e) {
    // Keeps the pointer's offset inside the window. With the window at x=100 and a press at x=130
    // the offset is 30, so a motion to x=180 puts the window at x=150 and the paper stays under
    // the pointer.
    drag_ = std::pair{e.x_racine - fenetre_.winfo("x"), e.y_racine - fenetre_.winfo("y")};
    tk_.eval({"raise", fenetre_.chemin()});
}

void PlacementPinlet::_glisse(const tk::Evenement& e) {
    if (!drag_) return;
    // Without a width and height, `wm geometry` moves the window and leaves its size alone. A
    // negative coordinate gives text such as "+-5", which Tk reads as 5 pixels beyond the left or
    // top edge.
    tk_.eval({"wm", "geometry", fenetre_.chemin(),
              fmt::format("+{}+{}", e.x_racine - drag_->first, e.y_racine - drag_->second)});
}

void PlacementPinlet::_relache() {
    // A release without a recorded press saves nothing. A plain click does save, because the press
    // alone fills the state.
    if (drag_ || resize_) save_position();
    drag_.reset();
    resize_.reset();
}

void PlacementPinlet::_presse_poignee(const tk::Evenement& e) {
    resize_ = std::tuple{e.x_racine, e.y_racine, fenetre_.winfo("width"), fenetre_.winfo("height")};
}

// The size follows every motion; the list is re-wrapped once the pointer rests.
void PlacementPinlet::_glisse_poignee(const tk::Evenement& e) {
    if (!resize_) return;
    auto [x0, y0, l0, h0] = *resize_;
    // Size at the press plus the pointer's travel: 400 wide, pressed at x=900 and now at x=950,
    // gives 450. Below the minimum the size stops, and it grows again only once the pointer has
    // come back past that point.
    int largeur = std::max(MIN_W, l0 + e.x_racine - x0);
    int hauteur = std::max(MIN_H, h0 + e.y_racine - y0);
    tk_.eval({"wm", "geometry", fenetre_.chemin(), fmt::format("{}x{}", largeur, hauteur)});
    tk_.annuler(repeindre_apres_);
    repeindre_apres_ = minuteries_.apres(DELAI_REPEINDRE_MS, [this] {
        // The timer has fired, so its handle is dropped before the repaint and a later resize does
        // not try to cancel a spent one.
        repeindre_apres_.reset();
        repeindre_();
    });
}

}  // namespace qova::ui
