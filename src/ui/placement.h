#pragma once

#include <optional>

#include "ui/positions.h"

namespace qova::ui {

inline constexpr int MIN_W = 260;
inline constexpr int MIN_H = 240;

// Where the note window opens: the stored geometry (enlarged once to the default size when it
// was saved under the earlier layout), else the top-right corner; always pulled back onto the
// screen, never larger than the screen and never below the minimum size.
Geometrie calculer_placement(const std::optional<Geometrie>& stockee, bool marque_courante,
                             int largeur_defaut, int hauteur_defaut, int largeur_ecran,
                             int hauteur_ecran);

// `g` moved the least so that it lies on the screen (from its top-left corner when larger).
Geometrie sur_l_ecran(Geometrie g, int largeur_ecran, int hauteur_ecran);

// Where a small window of the note window opens: over it, centred across, `haut` pixels below
// its top, and wholly on the screen.
Geometrie placer_sur_la_fenetre(const Geometrie& fenetre, int largeur, int hauteur, int haut,
                                int largeur_ecran, int hauteur_ecran);

}  // namespace qova::ui
