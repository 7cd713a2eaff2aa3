#pragma once

#include <filesystem>

namespace qova::i18n {

// The folder of the program's resources (translations, fonts, icons), looked up in this order:
// - $QOVA_SHARE_DIR when set and not empty (tests name the source tree's share/);
// - ../share/qova-memo beside the executable's folder: the installed layout, wherever the
//   tree was installed or moved to;
// - share/ beside the executable: the build tree, where configuring links it to the sources.
// When none exists, the installed place, so that what is missing names where it belongs.
std::filesystem::path dossier_ressources();

// The localisation folder: dossier_ressources() / "i18n".
std::filesystem::path dossier_traductions();

}  // namespace qova::i18n
