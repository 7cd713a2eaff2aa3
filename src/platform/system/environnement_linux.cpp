/*
 * Finds folders from the environment, where an empty variable counts as unset. The home folder
 * comes from HOME, then from the password database, then from the current folder as a last resort.
 */
#include "platform/system/environnement.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/base.h"

namespace fs = std::filesystem;

namespace qova::platform {

fs::path _env_path(const std::string& nom, const fs::path& defaut) {
    const char* valeur = std::getenv(nom.c_str());
    if (valeur && *valeur) return fs::path(valeur);
    return defaut;
}

fs::path dossier_personnel() {
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home);
    if (const passwd* entree = ::getpwuid(::getuid()); entree && entree->pw_dir)
        return fs::path(entree->pw_dir);
    return fs::current_path();
}

}  // namespace qova::platform
