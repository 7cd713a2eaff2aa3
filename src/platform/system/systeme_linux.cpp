#include "platform/system/systeme.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/utsname.h>

namespace qova::platform {

std::string_view systeme() {
    return "linux";
}

std::string description_systeme() {
    utsname nom{};
    if (::uname(&nom) != 0) return "?";
    return std::string(nom.sysname) + " " + nom.release + " (" + nom.machine + ")";
}

void nommer_fil(const std::string& nom) {
    // The system keeps 15 bytes.
    pthread_setname_np(pthread_self(), nom.substr(0, 15).c_str());
}

std::string nom_systeme_du_fil() {
    char nom[16] = {};
    if (pthread_getname_np(pthread_self(), nom, sizeof nom) != 0) return {};
    return nom;
}

// The environment and the locale say it all here.
std::string langue_interface_systeme() {
    return {};
}

bool rendre_memoire() {
    // Looked up rather than called: another C library may not have it.
    using Fonction = int (*)(std::size_t);
    static const auto malloc_trim = reinterpret_cast<Fonction>(dlsym(RTLD_DEFAULT, "malloc_trim"));
    if (!malloc_trim) return false;
    malloc_trim(0);
    return true;
}

}  // namespace qova::platform
