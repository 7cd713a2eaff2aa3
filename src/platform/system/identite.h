#pragma once

#include "core/branding.h"

namespace qova::platform {

// Names of the product on disk and in the registry beyond the product identity. The former
// names are still recognised so that an update carries the user's files and start-at-login over.
inline constexpr const char* ANCIEN_DOSSIER_PRODUIT = "Pinlet";
inline constexpr const char* NOM_AUTOSTART = "qova-voro.desktop";
inline constexpr const char* ANCIEN_NOM_AUTOSTART = "qova-pinlet.desktop";

}  // namespace qova::platform
