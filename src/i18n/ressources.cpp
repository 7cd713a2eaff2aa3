#include "i18n/ressources.h"

#include "platform/base.h"

#include <cstdlib>
#include <system_error>

#ifndef QOVA_SHARE_DIR
#define QOVA_SHARE_DIR "share"
#endif

namespace qova::i18n {
namespace fs = std::filesystem;

fs::path dossier_traductions() {
    if (const char* dossier = std::getenv("QOVA_SHARE_DIR"); dossier && *dossier)
        return fs::path(dossier) / "i18n";
    fs::path exe = platform::chemin_executable();
    if (!exe.empty()) {
        for (const char* relatif : {"../share/qova-memo/i18n", "../share/i18n"}) {
            std::error_code erreur;
            fs::path candidat = exe.parent_path() / relatif;
            if (fs::is_directory(candidat, erreur)) return candidat.lexically_normal();
        }
    }
    return fs::path(QOVA_SHARE_DIR) / "i18n";
}

}  // namespace qova::i18n
