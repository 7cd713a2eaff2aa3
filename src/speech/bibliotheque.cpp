#include "speech/bibliotheque.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <string>

namespace qova::speech {

#ifdef _WIN32
namespace {

// The folder of the program (or of the module) holding this code; empty when unknown.
std::filesystem::path dossier_prive() {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&dossier_prive), &module))
        return {};
    std::wstring chemin(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(module, chemin.data(), static_cast<DWORD>(chemin.size()));
        if (n == 0) return {};
        if (n < chemin.size()) {
            chemin.resize(n);
            return std::filesystem::path(chemin).parent_path();
        }
        chemin.resize(chemin.size() * 2);
    }
}

}  // namespace

// Only from the program's folder: the DLL search order would otherwise reach the current
// folder and PATH. LOAD_WITH_ALTERED_SEARCH_PATH finds the library's own DLLs beside it.
Bibliotheque::Bibliotheque(std::initializer_list<const char*> noms,
                           std::initializer_list<const char*> symboles) {
    const std::filesystem::path prive = dossier_prive();
    for (const char* nom : noms) {
        if (prive.empty()) break;
        const std::filesystem::path chemin = prive / nom;
        poignee_ = ::LoadLibraryExW(chemin.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (poignee_) break;
    }
    for (const char* nom : symboles)
        if (poignee_ && !::GetProcAddress(static_cast<HMODULE>(poignee_), nom)) {
            ::FreeLibrary(static_cast<HMODULE>(poignee_));
            poignee_ = nullptr;
        }
}

Bibliotheque::~Bibliotheque() {
    if (poignee_) ::FreeLibrary(static_cast<HMODULE>(poignee_));
}

void* Bibliotheque::symbole(const char* nom) const {
    return poignee_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(poignee_), nom))
                    : nullptr;
}
#else
namespace {

// The folder of the file this code was loaded from: the desktop module's, the program's or a
// test's; empty when unknown.
std::filesystem::path dossier_prive() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&dossier_prive), &info) == 0 || !info.dli_fname) return {};
    std::error_code e;
    return std::filesystem::canonical(info.dli_fname, e).parent_path();
}

}  // namespace

Bibliotheque::Bibliotheque(std::initializer_list<const char*> noms,
                           std::initializer_list<const char*> symboles) {
    const std::filesystem::path prive = dossier_prive();
    for (const char* nom : noms) {
        if (!prive.empty()) poignee_ = dlopen((prive / nom).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!poignee_) poignee_ = dlopen(nom, RTLD_NOW | RTLD_LOCAL);
        if (poignee_) break;
    }
    for (const char* nom : symboles)
        if (poignee_ && !dlsym(poignee_, nom)) {
            dlclose(poignee_);
            poignee_ = nullptr;
        }
}

Bibliotheque::~Bibliotheque() {
    if (poignee_) dlclose(poignee_);
}

void* Bibliotheque::symbole(const char* nom) const {
    return poignee_ ? dlsym(poignee_, nom) : nullptr;
}
#endif

}  // namespace qova::speech
