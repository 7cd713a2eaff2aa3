/*
 * Finds folders from the environment, with one implementation for Windows and one for other
 * systems, chosen at compile time. Both treat an empty variable as unset and fall back to the
 * current folder when no home is known.
 */
#include "platform/system/environnement.h"

#include <cstdlib>

#include "platform/system/base.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace qova::platform {

#ifdef _WIN32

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

#else

fs::path _env_path(const std::string& nom, const fs::path& defaut) {
    const char* valeur = std::getenv(nom.c_str());
    if (valeur && *valeur) return fs::path(valeur);
    return defaut;
}

fs::path dossier_personnel() {
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home);
    // The entry is null when the user is unknown, and it lives in storage that later lookups may
    // overwrite, so its folder is copied into a path at once.
    if (const passwd* entree = ::getpwuid(::getuid()); entree && entree->pw_dir)
        return fs::path(entree->pw_dir);
    return fs::current_path();
}

#endif

}  // namespace qova::platform
