#pragma once

#include <filesystem>

namespace qova::ui {

// The application icon of the given size (16 … 512 px) among the program's resources
// (i18n::dossier_ressources()): icons/qova-memo-<taille>.png.
std::filesystem::path chemin_icone(int taille);

}  // namespace qova::ui
