#include "platform/desktop/composition.h"

#include <cstdlib>
#include <filesystem>

#include "core/branding.h"
#include "platform/system/base.h"
#include "platform/system/environnement.h"

namespace fs = std::filesystem;

namespace qova::platform {

void preparer_cache_composition() {
    std::error_code erreur;
    // Xlib's own default, used when it exists.
    if (std::getenv("XCOMPOSECACHE") ||
        fs::is_directory(dossier_personnel() / ".compose-cache", erreur))
        return;
    const fs::path dossier =
        _env_path("XDG_CACHE_HOME", dossier_personnel() / ".cache") / core::APP_ID / "compose";
    fs::create_directories(dossier, erreur);
    // Xlib ignores a cache folder that others may write to.
    if (!erreur) fs::permissions(dossier, fs::perms::owner_all, erreur);
    if (!erreur) ::setenv("XCOMPOSECACHE", dossier.c_str(), 0);
}

}  // namespace qova::platform
