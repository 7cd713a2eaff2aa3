#pragma once

namespace qova::platform {

// Names of the product on disk, in the keyring and in the registry. The former names are
// still recognised so that an update carries the user's files and start-at-login over.
inline constexpr const char* APP_ID = "qova-memo";
inline constexpr const char* ANCIEN_APP_ID = "qova-pinlet";
inline constexpr const char* DOSSIER_EDITEUR = "QOVA-TECH";
inline constexpr const char* DOSSIER_PRODUIT = "QOVA Zozo";
inline constexpr const char* ANCIEN_DOSSIER_PRODUIT = "Pinlet";
inline constexpr const char* NOM_AUTOSTART = "qova-voro.desktop";
inline constexpr const char* ANCIEN_NOM_AUTOSTART = "qova-pinlet.desktop";

}  // namespace qova::platform
