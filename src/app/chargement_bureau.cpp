#include "app/bureau.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "platform/base.h"

namespace qova::app {

#ifdef _WIN32

// Windows links the desktop side into the program itself.
int lancer_bureau(std::unique_ptr<platform::Plateforme> plate) {
    return qova_bureau_run(plate.release());
}

#else

namespace {

namespace fs = std::filesystem;

constexpr const char* NOM_MODULE = "qova-memo-bureau.so";

// Beside the program (build tree), or in its library folder once installed.
fs::path chemin_module() {
    const fs::path exe = platform::chemin_executable();
    if (exe.empty()) return NOM_MODULE;
    for (const fs::path& candidat :
         {exe.parent_path() / NOM_MODULE, exe.parent_path() / "../lib/qova-memo" / NOM_MODULE}) {
        std::error_code erreur;
        if (fs::exists(candidat, erreur)) return candidat.lexically_normal();
    }
    return exe.parent_path() / NOM_MODULE;
}

}  // namespace

int lancer_bureau(std::unique_ptr<platform::Plateforme> plate) {
    const fs::path chemin = chemin_module();
    // Kept loaded for the rest of the process: objects it made may outlive the call.
    void* module = ::dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        throw std::runtime_error("module de l'application introuvable : " +
                                 std::string(::dlerror()));
    }
    const auto entree =
        reinterpret_cast<decltype(&qova_bureau_run)>(::dlsym(module, "qova_bureau_run"));
    if (entree == nullptr) {
        throw std::runtime_error("module de l'application invalide : " + chemin.string());
    }
    return entree(plate.release());
}

#endif

}  // namespace qova::app
