/*
 * Loads a shared library with dlopen: for each name it tries the private folder, when asked to,
 * then the system's search, and stops at the first that opens. exiger then closes the library
 * again if a required symbol is missing, so a handle left after construction means all of them
 * resolved.
 */
#include "platform/processes/bibliotheque.h"

#include <dlfcn.h>

#include <filesystem>

namespace qova::platform {
namespace {

// The folder of the file this code was loaded from: the desktop module's, the program's or a
// test's; empty when unknown.
std::filesystem::path dossier_prive() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&dossier_prive), &info) == 0 || !info.dli_fname) return {};
    std::error_code e;
    // On failure canonical gives an empty path, which makes the constructor skip the private
    // folder.
    return std::filesystem::canonical(info.dli_fname, e).parent_path();
}

void* ouvrir(const char* nom, std::string& erreur) {
    void* poignee = ::dlopen(nom, RTLD_NOW | RTLD_LOCAL);
    if (!poignee) {
        const char* raison = ::dlerror();
        erreur = raison ? raison : nom;
    }
    return poignee;
}

}  // namespace

Bibliotheque::Bibliotheque(std::initializer_list<const char*> noms,
                           std::initializer_list<const char*> symboles, Recherche recherche) {
    const std::filesystem::path prive =
        recherche == Recherche::dossier_prive_d_abord ? dossier_prive() : std::filesystem::path();
    for (const char* nom : noms) {
        if (!prive.empty()) poignee_ = ouvrir((prive / nom).c_str(), erreur_);
        if (!poignee_) poignee_ = ouvrir(nom, erreur_);
        if (poignee_) break;
    }
    // Also clears the error left by a failed attempt before the successful one.
    exiger(symboles);
}

Bibliotheque::~Bibliotheque() {
    if (!gardee_) fermer();
}

void Bibliotheque::fermer() {
    if (poignee_) ::dlclose(poignee_);
    // Nulling the handle keeps a later call, such as the destructor's, from closing it twice.
    poignee_ = nullptr;
}

void* Bibliotheque::symbole(const char* nom) const {
    return poignee_ ? ::dlsym(poignee_, nom) : nullptr;
}

}  // namespace qova::platform
