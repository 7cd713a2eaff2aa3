// A time of day typed in the note window: never throws, and a time it reads is within the
// next day after now.
#include <chrono>

#include "outils.h"
#include "ui/lire_heure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto maintenant = fuzz::maintenant();
    const auto heure = ui::_lire_heure(entree, maintenant);
    if (heure) {
        // A day and an hour cover a change of clocks.
        fuzz::exiger(*heure > maintenant && *heure <= maintenant + std::chrono::hours(25),
                     "heure dans les 24 heures suivantes", entree);
    }
    return 0;
}
