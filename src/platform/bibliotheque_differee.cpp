#include "platform/bibliotheque_differee.h"

#include <stdexcept>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace qova::platform {

#ifndef _WIN32

void* BibliothequeDifferee::symbole(const char* fonction) {
    std::call_once(ouverture_, [this] {
        // Kept for the whole process: what it made may outlive any caller.
        poignee_ = ::dlopen(nom_.c_str(), RTLD_NOW | RTLD_LOCAL);
    });
    if (poignee_ == nullptr) throw std::runtime_error("bibliothèque introuvable : " + nom_);
    void* adresse = ::dlsym(poignee_, fonction);
    if (adresse == nullptr)
        throw std::runtime_error("fonction absente de " + nom_ + " : " + fonction);
    return adresse;
}

#endif

}  // namespace qova::platform
