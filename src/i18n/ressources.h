#pragma once

#include <filesystem>

namespace qova::i18n {

// The localisation folder: $QOVA_SHARE_DIR/i18n when set, else the installed resources next
// to the executable (../share/qova-memo/i18n or ../share/i18n), else the build's own.
std::filesystem::path dossier_traductions();

}  // namespace qova::i18n
