// Timestamps read from the store and its peers: whatever `depuis_iso` accepts, `iso` writes
// back in a form that reads as the same instant (to the second, fractions being cut).
#include <chrono>

#include "core/temps.h"
#include "outils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto lu = core::depuis_iso(entree);
    if (!lu) return 0;
    const std::string ecrit = core::iso(*lu);
    fuzz::exiger(ecrit.size() == 20, "forme YYYY-MM-DDTHH:MM:SSZ", entree);
    const auto relu = core::depuis_iso(ecrit);
    fuzz::exiger(relu.has_value(), "iso relu", entree);
    fuzz::exiger(*relu == std::chrono::floor<std::chrono::seconds>(*lu), "iso relu à l'égal",
                 entree);
    fuzz::exiger(core::iso(*relu) == ecrit, "iso stable", entree);
    return 0;
}
