#include "i18n/ressources.h"

#include "platform/system/base.h"

#include <cstdlib>
#include <system_error>

namespace qova::i18n {
namespace fs = std::filesystem;

fs::path dossier_ressources() {
    if (const char* dossier = std::getenv("QOVA_SHARE_DIR"); dossier && *dossier)
        return fs::path(dossier);
    // No path of the build machine is compiled in: a moved or installed program finds its
    // resources from where it runs, and never reads a source tree that happens to remain.
    const fs::path dossier_exe = platform::chemin_executable().parent_path();
    const fs::path installe = (dossier_exe / "../share/qova-memo").lexically_normal();
    std::error_code erreur;
    if (fs::is_directory(installe, erreur)) return installe;
    if (const fs::path arbre = dossier_exe / "share"; fs::is_directory(arbre, erreur)) return arbre;
    return installe;
}

fs::path dossier_traductions() {
    return dossier_ressources() / "i18n";
}

}  // namespace qova::i18n
