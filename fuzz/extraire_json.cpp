// A model's free text, as `_extraire_json` looks for the reply in it.
#include "reponse_ia.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    fuzz::verifier_reponse(ai::_extraire_json(entree), entree);
    return 0;
}
