/*
 * Joins the resource folder and a file name made from the size.
 */
#include "ui/icone.h"

#include <string>

#include "i18n/ressources.h"

namespace qova::ui {

std::filesystem::path chemin_icone(int taille) {
    return i18n::dossier_ressources() / "icons" / ("qova-memo-" + std::to_string(taille) + ".png");
}

}  // namespace qova::ui
