// The `--dans` delay of `note`: any text gives a delay from zero to DUREE_MAX.
#include "app/duree.h"
#include "outils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto d = app::_duree(entree);
    fuzz::exiger(d.count() >= 0 && d <= app::DUREE_MAX, "délai dans ses bornes", entree);
    // The bound holds for the sum the caller makes.
    fuzz::exiger((fuzz::maintenant() + d) > fuzz::maintenant() || d.count() == 0,
                 "délai ajouté sans débordement", entree);
    return 0;
}
