// The command file other processes append to: any content gives words without blanks, each
// taken once, and leaves no file behind once its words are taken.
#include <filesystem>

#include "app/commandes.h"
#include "outils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto& dossier = fuzz::dossier_de_travail();
    fuzz::ecrire_fichier(dossier / app::FICHIER_COMMANDES, entree);
    const auto mots = app::lire_commandes(dossier);
    for (const auto& mot : mots)
        fuzz::exiger(!mot.empty() && mot.find_first_of(" \t\n\r\v\f") == std::string::npos,
                     "mot sans blanc", entree);
    fuzz::exiger(app::lire_commandes(dossier).empty(), "chaque mot pris une fois", entree);
    if (!mots.empty())
        fuzz::exiger(!std::filesystem::exists(dossier / app::FICHIER_COMMANDES), "fichier retiré",
                     entree);
    std::filesystem::remove(dossier / app::FICHIER_COMMANDES);
    return 0;
}
