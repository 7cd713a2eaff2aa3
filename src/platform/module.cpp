/*
 * Finds one of the application's shared libraries on disk, loads it with dlopen and returns the
 * address of a named function in it.
 */
#ifndef _WIN32

#include "platform/module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/base.h"

namespace qova::platform {
namespace {

namespace fs = std::filesystem;

fs::path chemin_module(const char* nom) {
    const fs::path exe = chemin_executable();
    // Without the executable's path, the bare name leaves the search to the dynamic loader.
    if (exe.empty()) return nom;
    for (const fs::path& candidat :
         {exe.parent_path() / nom, exe.parent_path() / "../lib/qova-memo" / nom}) {
        std::error_code erreur;
        if (fs::exists(candidat, erreur)) return candidat.lexically_normal();
    }
    // Neither place has it: the first path is returned so that dlopen fails and its message can
    // name it.
    return exe.parent_path() / nom;
}

}  // namespace

void* entree_module(const char* nom, const char* fonction) {
    const fs::path chemin = chemin_module(nom);
    void* module = ::dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        throw std::runtime_error("module de l'application introuvable : " +
                                 std::string(::dlerror()));
    }
    void* entree = ::dlsym(module, fonction);
    if (entree == nullptr) {
        throw std::runtime_error("module de l'application invalide : " + chemin.string());
    }
    // The handle is not closed, as that could unload the code `entree` points into.
    return entree;
}

}  // namespace qova::platform

#endif
