#include "speech/bibliotheque.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace qova::speech {

#ifdef _WIN32
Bibliotheque::Bibliotheque(std::initializer_list<const char*>, std::initializer_list<const char*>) {
}
Bibliotheque::~Bibliotheque() = default;
void* Bibliotheque::symbole(const char*) const {
    return nullptr;
}
#else
Bibliotheque::Bibliotheque(std::initializer_list<const char*> noms,
                           std::initializer_list<const char*> symboles) {
    for (const char* nom : noms) {
        poignee_ = dlopen(nom, RTLD_NOW | RTLD_LOCAL);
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
