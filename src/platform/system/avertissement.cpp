/*
 * Passes warnings to a hook held in one atomic pointer, loaded once per call so that test and call
 * agree.
 */
#include "platform/system/avertissement.h"

#include <atomic>

namespace qova::platform {
namespace {

std::atomic<Avertisseur> avertisseur{nullptr};

}  // namespace

void avertir(std::string_view domaine, const std::string& message) {
    if (const Avertisseur a = avertisseur.load()) a(domaine, message);
}

void definir_avertisseur(Avertisseur a) {
    avertisseur.store(a);
}

}  // namespace qova::platform
