#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/processes/bibliotheque.h"
#include "platform/system/windows.h"

namespace qova::platform {
namespace {

// The folder of the program (or of the module) holding this code; empty when unknown.
std::filesystem::path dossier_prive() {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&dossier_prive), &module))
        return {};
    return chemin_du_module(module).parent_path();
}

}  // namespace

// Only from the program's folder, or at a full path: the DLL search order would otherwise
// reach the current folder and PATH. LOAD_WITH_ALTERED_SEARCH_PATH finds the library's own
// DLLs beside it.
Bibliotheque::Bibliotheque(std::initializer_list<const char*> noms,
                           std::initializer_list<const char*> symboles, Recherche recherche) {
    const std::filesystem::path prive =
        recherche == Recherche::dossier_prive_d_abord ? dossier_prive() : std::filesystem::path();
    for (const char* nom : noms) {
        const std::filesystem::path chemin =
            std::filesystem::path(nom).is_absolute() ? std::filesystem::path(nom) : prive / nom;
        if (!chemin.is_absolute()) continue;
        poignee_ = ::LoadLibraryExW(chemin.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (poignee_) break;
        erreur_ = "LoadLibraryEx " + std::to_string(::GetLastError()) + " : " + chemin.string();
    }
    exiger(symboles);
    if (!poignee_ && erreur_.empty()) erreur_ = "dossier du programme inconnu";
}

Bibliotheque::~Bibliotheque() {
    if (!gardee_) fermer();
}

void Bibliotheque::fermer() {
    if (poignee_) ::FreeLibrary(static_cast<HMODULE>(poignee_));
    poignee_ = nullptr;
}

void* Bibliotheque::symbole(const char* nom) const {
    return poignee_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(poignee_), nom))
                    : nullptr;
}

}  // namespace qova::platform
