/*
 * Computes window rectangles from its arguments alone. The size is settled before sur_l_ecran
 * runs, because the limits on x and y depend on it.
 */
#include "ui/placement.h"

#include <algorithm>

namespace qova::ui {

Geometrie calculer_placement(const std::optional<Geometrie>& stockee, bool marque_courante,
                             int largeur_defaut, int hauteur_defaut, int largeur_ecran,
                             int hauteur_ecran) {
    Geometrie g;
    if (stockee) {
        g = *stockee;
        if (!marque_courante) {
            g.largeur = std::max(g.largeur, largeur_defaut);
            g.hauteur = std::max(g.hauteur, hauteur_defaut);
        }
    } else {
        // With a screen 1920 wide and a default width of 400, x is 1920 - 400 - 40 = 1480, leaving
        // a 40-pixel margin.
        g = {std::max(20, largeur_ecran - largeur_defaut - 40), 60, largeur_defaut, hauteur_defaut};
    }
    // Never larger than the screen: the X server refuses absurd sizes and the window is lost.
    g.largeur = std::clamp(g.largeur, MIN_W, std::max(MIN_W, largeur_ecran));
    // std::clamp needs low <= high: the inner max ensures it, so a screen 200 high still gives
    // MIN_H.
    g.hauteur = std::clamp(g.hauteur, MIN_H, std::max(MIN_H, hauteur_ecran));
    return sur_l_ecran(g, largeur_ecran, hauteur_ecran);
}

Geometrie sur_l_ecran(Geometrie g, int largeur_ecran, int hauteur_ecran) {
    // The max with 0 comes last, so a window wider than the screen starts at x = 0.
    g.x = std::max(0, std::min(g.x, largeur_ecran - g.largeur));
    g.y = std::max(0, std::min(g.y, hauteur_ecran - g.hauteur));
    return g;
}

Geometrie placer_sur_la_fenetre(const Geometrie& fenetre, int largeur, int hauteur, int haut,
                                int largeur_ecran, int hauteur_ecran) {
    return sur_l_ecran(
        {fenetre.x + (fenetre.largeur - largeur) / 2, fenetre.y + haut, largeur, hauteur},
        largeur_ecran, hauteur_ecran);
}

}  // namespace qova::ui
