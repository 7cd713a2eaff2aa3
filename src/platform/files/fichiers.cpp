/*
 * Creates temporary files, deletes, renames, and reads or replaces whole files on top of the
 * per-system calls. supprimer and renommer share one scheme: refus_permission decides whether an
 * error may pass, in which case the attempt is repeated after a pause, and other errors end the
 * loop at once. ecrire_atomique hands renommer to the core writer, so a save inherits these
 * retries.
 */
#include "platform/files/fichiers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "core/fichier_atomique.h"
#include "platform/files/fichiers_systeme.h"
#include "platform/system/avertissement.h"

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

bool refus_permission(const std::error_code& erreur) {
    return erreur == std::errc::permission_denied || erreur == std::errc::operation_not_permitted ||
           tenu_par_un_autre_programme(erreur);
}

std::string partie_aleatoire() {
    // One generator per thread, so concurrent callers need no lock around its state.
    static thread_local std::mt19937_64 generateur{std::random_device{}()};
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    // sizeof counts the terminating zero: 37 characters make an array of 38, so the highest index
    // drawn is 36, the underscore.
    std::uniform_int_distribution<std::size_t> tirage(0, sizeof(alphabet) - 2);
    std::string partie(8, ' ');
    for (char& c : partie) c = alphabet[tirage(generateur)];
    return partie;
}

}  // namespace

fs::path fichier_temporaire(const std::string& prefix, const std::string& suffix,
                            const std::optional<fs::path>& dir) {
    const fs::path dossier = dir ? *dir : fs::temp_directory_path();
    for (;;) {
        const fs::path chemin = dossier / (prefix + partie_aleatoire() + suffix);
        // False means the name is taken, and another one is drawn. Other failures throw, so an
        // unwritable folder does not keep the loop turning.
        if (creer_exclusif(chemin)) return chemin;
    }
}

bool supprimer(const fs::path& chemin, int essais, std::chrono::milliseconds delai) {
    const std::string description = "suppression de " + chemin.filename().string();
    for (int essai = 0; essai < essais; ++essai) {
        std::error_code erreur;
        fs::remove(chemin, erreur);  // an absent file is no error
        if (!erreur) return true;
        if (!refus_permission(erreur)) {
            avertir("pinlet.fichiers", description + " : " + erreur.message());
            return false;
        }
        // The last refusal returns before the pause: the default 10 attempts sleep 9 times, 4.5
        // seconds in all.
        if (essai == essais - 1) {
            avertir("pinlet.fichiers", description + " : abandon après " + std::to_string(essais) +
                                           " essais (" + erreur.message() + ")");
            return false;
        }
        std::this_thread::sleep_for(delai);
    }
    // Reached only when essais is zero or negative, with no attempt made.
    return false;
}

fs::path renommer(const fs::path& src, const fs::path& dst, int essais,
                  std::chrono::milliseconds delai) {
    // This starting value is what gets thrown when essais is zero or negative, so the caller still
    // sees a failure.
    std::error_code derniere = std::make_error_code(std::errc::permission_denied);
    for (int essai = 0; essai < essais; ++essai) {
        std::error_code erreur;
        renommer_une_fois(src, dst, erreur);
        if (!erreur) return dst;
        if (!refus_permission(erreur)) throw fs::filesystem_error("renommage", src, dst, erreur);
        derniere = erreur;
        std::this_thread::sleep_for(delai);
    }
    avertir("pinlet.fichiers", "renommage de " + src.filename().string() + " : abandon après " +
                                   std::to_string(essais) + " essais (" + derniere.message() + ")");
    throw fs::filesystem_error("renommage", src, dst, derniere);
}

void ecrire_atomique(const fs::path& chemin, std::string_view contenu) {
    // A bare file name has an empty parent path, which names no folder to create.
    if (chemin.has_parent_path()) fs::create_directories(chemin.parent_path());
    core::ecrire_atomique(chemin, contenu, [](const fs::path& source, const fs::path& cible) {
        renommer(source, cible);
    });
}

std::optional<std::string> lire_tout(const fs::path& chemin, std::size_t max) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(chemin.string().c_str(), "rb"),
                                                      &std::fclose);
    if (!f) return std::nullopt;
    std::string texte;
    char bloc[16384];
    while (texte.size() < max) {
        // Each request is capped by what remains: with max at 20000, the first asks for 16384
        // bytes and the second for 3616.
        std::size_t n = std::fread(bloc, 1, std::min(sizeof bloc, max - texte.size()), f.get());
        texte.append(bloc, n);
        if (n == 0) break;
    }
    // A folder opens fine on Linux but fails at the first read.
    if (std::ferror(f.get())) return std::nullopt;
    return texte;
}

}  // namespace qova::platform
