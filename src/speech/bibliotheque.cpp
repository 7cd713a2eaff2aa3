#include "speech/bibliotheque.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <filesystem>
#include <string>

namespace qova::speech {

#ifdef _WIN32
Bibliotheque::Bibliotheque(std::initializer_list<const char*>, std::initializer_list<const char*>) {
}
Bibliotheque::~Bibliotheque() = default;
void* Bibliotheque::symbole(const char*) const {
    return nullptr;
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
