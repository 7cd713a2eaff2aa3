// "positions.json" as any file: it reads as some geometries or none, and a geometry stored
// over it reads back.
#include "ui/positions.h"
#include "outils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto chemin = fuzz::dossier_de_travail() / "positions.json";
    fuzz::ecrire_fichier(chemin, entree);
    ui::Positions positions(chemin);
    positions.marque(ui::CLE_POSITION);
    positions.get(ui::CLE_POSITION);

    positions.set("fuzz", 1, -2, 300, 400);
    const ui::Positions relues(chemin);
    fuzz::exiger(relues.get("fuzz") == ui::Geometrie{1, -2, 300, 400}, "géométrie relue", entree);
    fuzz::exiger(relues.marque("fuzz"), "marque relue", entree);
    fuzz::exiger(relues.get(ui::CLE_POSITION) == positions.get(ui::CLE_POSITION),
                 "autres géométries gardées", entree);
    return 0;
}
