// The file `import` reads: any text either imports or is refused with an exception, and what
// was imported exports to a file that imports to the same listing.
#include <nlohmann/json.hpp>

#include "core/json_borne.h"
#include "core/storage.h"
#include "outils.h"

namespace {

// Each import stamps its own updated_at; everything else must match.
std::vector<qova::core::Rappel> liste_comparable(qova::core::Storage& storage) {
    auto rappels = storage.lister();
    for (auto& r : rappels) r.updated_at = {};
    return rappels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    using namespace qova;
    const auto entree = fuzz::texte(donnees, taille);
    nlohmann::ordered_json document;
    try {
        document = core::lire_json(entree);
    } catch (const std::exception&) {
        return 0;
    }
    core::Storage source(":memory:");
    try {
        source.importer(document);
    } catch (const std::exception&) {
        // Refused elements stop the import; those before them stay and are checked below.
    }
    const auto fichier = fuzz::dossier_de_travail() / "export.json";
    source.exporter_fichier(fichier);
    core::Storage copie(":memory:");
    copie.importer(core::lire_json_fichier(fichier));
    fuzz::exiger(liste_comparable(copie) == liste_comparable(source),
                 "export réimporté à l'identique", entree);
    return 0;
}
