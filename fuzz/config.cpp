// "config.json" as any file: loading never fails, every value reads through the typed readers,
// and a saved tree loads back unchanged.
#include "platform/files/config.h"
#include "core/valeurs.h"
#include "outils.h"

namespace {

using qova::platform::Config;

void lire_partout(const Config::Arbre& noeud) {
    qova::core::lire_entier(noeud, 0);
    qova::core::lire_texte(noeud, "");
    if (noeud.is_structured())
        for (const auto& enfant : noeud) lire_partout(enfant);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    const auto chemin = fuzz::dossier_de_travail() / "config.json";
    fuzz::ecrire_fichier(chemin, entree);
    const Config config = Config::charger(chemin);
    fuzz::exiger(config.donnees.is_object(), "réglages en objet", entree);
    lire_partout(config.donnees);
    config.get({"ui", "largeur"});
    config.get({"sync", "qova_core", "interval_seconds"});
    config.reglages();

    config.sauver();
    const Config relue = Config::charger(chemin);
    fuzz::exiger(relue.donnees == config.donnees, "réglages relus à l'égal", entree);
    return 0;
}
