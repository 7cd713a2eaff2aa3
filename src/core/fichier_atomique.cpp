/*
 * Writes to a randomly named neighbour, renames it over the target, then syncs the folder.
 * `ecrire_atomique` only supplies the writing step to `remplacer_fichier`.
 */
#include "core/fichier_atomique.h"

#include <random>
#include <string>

#include "core/fichier_systeme.h"

namespace qova::core {
namespace fs = std::filesystem;
namespace {

// A name of its own: two processes saving the same file never share their partial files.
fs::path voisin_temporaire(const fs::path& chemin) {
    static thread_local std::mt19937_64 tirage{std::random_device{}()};
    fs::path temporaire = chemin;
    // Appended to the full name, so the file stays in the target's folder and the rename needs no
    // move between folders.
    temporaire += "." + std::to_string(tirage() % 1'000'000'000) + ".tmp";
    return temporaire;
}

}  // namespace

void remplacer_fichier(const fs::path& chemin, const std::function<void(const fs::path&)>& ecrire,
                       const Renommage& renommer) {
    const fs::path temporaire = voisin_temporaire(chemin);
    try {
        ecrire(temporaire);
        if (renommer)
            renommer(temporaire, chemin);
        else
            fs::rename(temporaire, chemin);
    } catch (...) {
        // The non-throwing form keeps a failed removal from hiding the first error.
        std::error_code ignore;
        fs::remove(temporaire, ignore);
        throw;
    }
    // Outside the try: a failure here is reported although the new file is already in place.
    synchroniser_dossier(chemin.has_parent_path() ? chemin.parent_path() : fs::path("."));
}

void ecrire_atomique(const fs::path& chemin, std::string_view contenu, const Renommage& renommer) {
    remplacer_fichier(
        chemin, [contenu](const fs::path& temporaire) { ecrire_fichier_neuf(temporaire, contenu); },
        renommer);
}

}  // namespace qova::core
