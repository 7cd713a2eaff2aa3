/*
 * Resolves a function of one of the program's shared modules: it picks the file's path, loads it,
 * pins it for the life of the process, then looks up the symbol, throwing when the load or the
 * lookup fails.
 */
#include "platform/processes/module.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/processes/bibliotheque.h"
#include "platform/system/base.h"

namespace qova::platform {
namespace {

namespace fs = std::filesystem;

fs::path chemin_module(const char* nom) {
    const fs::path exe = chemin_executable();
    if (exe.empty()) return nom;
    for (const fs::path& candidat :
         {exe.parent_path() / nom, exe.parent_path() / "../lib/qova-memo" / nom}) {
        // The error_code overload makes a place that cannot be examined count as absent instead of
        // throwing. From /opt/a/bin/prog, the second candidate normalizes to
        // /opt/a/lib/qova-memo/<nom>.
        std::error_code erreur;
        if (fs::exists(candidat, erreur)) return candidat.lexically_normal();
    }
    // Found in neither place: a path is returned all the same, so that the failure surfaces when
    // entree_module loads it.
    return exe.parent_path() / nom;
}

}  // namespace

void* entree_module(const char* nom, const char* fonction) {
    const fs::path chemin = chemin_module(nom);
    Bibliotheque module({chemin.c_str()}, {});
    if (!module.chargee())
        throw std::runtime_error("module de l'application introuvable : " + module.erreur());
    // Kept for the rest of the process: objects it made may outlive the call.
    module.garder();
    void* entree = module.symbole(fonction);
    if (entree == nullptr) {
        throw std::runtime_error("module de l'application invalide : " + chemin.string());
    }
    return entree;
}

}  // namespace qova::platform
