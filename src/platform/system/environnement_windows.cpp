/*
 * Finds folders from the environment, where an empty variable counts as unset. The home folder
 * comes from USERPROFILE, else from the current folder, so a caller gets a path in both cases.
 */
#include "platform/system/environnement.h"

#include <windows.h>

#include <cstdlib>

#include "platform/system/base.h"

namespace fs = std::filesystem;

namespace qova::platform {

fs::path _env_path(const std::string& nom, const fs::path& defaut) {
    // Read the wide variable so that non-ASCII folder names survive.
    const std::wstring large = fs::path(nom).wstring();
    const wchar_t* valeur = ::_wgetenv(large.c_str());
    if (valeur && *valeur) return fs::path(valeur);
    return defaut;
}

fs::path dossier_personnel() {
    const wchar_t* profil = ::_wgetenv(L"USERPROFILE");
    if (profil && *profil) return fs::path(profil);
    return fs::current_path();
}

}  // namespace qova::platform
