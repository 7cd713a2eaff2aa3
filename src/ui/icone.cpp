#include "ui/icone.h"

#include <string>

#include "i18n/traduction.h"

namespace qova::ui {

std::filesystem::path chemin_icone(int taille) {
    return i18n::dossier_traductions().parent_path() / "icons" /
           ("qova-memo-" + std::to_string(taille) + ".png");
}

}  // namespace qova::ui
