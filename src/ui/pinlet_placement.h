#pragma once

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "ui/minuteries.h"
#include "ui/polices.h"
#include "ui/positions.h"
#include "ui/tk/interpreteur.h"
#include "ui/tk/widget.h"

namespace qova::ui {

// Where the note is and how it moves: the window mode without a title bar, dragging by its
// paper, resizing by the handle, and the position saved and restored across runs.
class PlacementPinlet {
  public:
    // Applies `mode` ("auto", "splash" or "overrideredirect") to `fenetre`; `defaut` is the
    // size used when no position was saved; `repeindre` re-wraps the content after a resize.
    PlacementPinlet(tk::Interpreteur& tk, const tk::Widget& fenetre, Positions& positions,
                    const std::string& mode, std::pair<int, int> defaut,
                    std::function<void()> repeindre);
    ~PlacementPinlet();
    PlacementPinlet(const PlacementPinlet&) = delete;
    PlacementPinlet& operator=(const PlacementPinlet&) = delete;

    // The resize handle, packed at the right of `bas`.
    void poser_poignee(const tk::Widget& bas, const Polices& polices);
    // A press on `zone` drags the window.
    void lier_deplacement(const tk::Widget& zone);

    void show();
    void hide();
    void restore_position();
    void save_position();

    // The mode actually applied: "splash" or "overrideredirect".
    const std::string& mode_fenetre() const { return mode_fenetre_; }

  private:
    void _presse(const tk::Evenement& e);
    void _glisse(const tk::Evenement& e);
    void _relache();
    void _presse_poignee(const tk::Evenement& e);
    void _glisse_poignee(const tk::Evenement& e);

    tk::Interpreteur& tk_;
    tk::Widget fenetre_, poignee_;
    Positions& positions_;
    std::string mode_fenetre_;
    std::pair<int, int> defaut_;
    std::function<void()> repeindre_;
    std::optional<std::pair<int, int>> drag_;
    std::optional<std::tuple<int, int, int, int>> resize_;
    std::optional<tk::Minuteur> repeindre_apres_;
    Minuteries minuteries_;
};

}  // namespace qova::ui
