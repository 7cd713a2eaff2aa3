/*
 * Builds the log text of an error from its dynamic type, falling back to the raw type name.
 */
#include "app/trace.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace qova::app {

std::string trace(const std::exception& erreur) {
    const char* brut = typeid(erreur).name();
    int statut = 0;
    // The demangled name is allocated with malloc, hence `free`.
    std::unique_ptr<char, decltype(&std::free)> nom(
        abi::__cxa_demangle(brut, nullptr, nullptr, &statut), &std::free);
    return std::string(statut == 0 && nom ? nom.get() : brut) + ": " + erreur.what();
}

}  // namespace qova::app
