/*
 * Gives the fuzz targets their failing check, constant clock and scratch folder, the last being a
 * function-local static that every later call shares.
 */
#include "outils.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace qova::fuzz {
namespace fs = std::filesystem;

void exiger(bool condition, std::string_view quoi, std::string_view entree) {
    if (condition) return;
    std::fprintf(stderr, "propriété non tenue : %.*s\nentrée :", static_cast<int>(quoi.size()),
                 quoi.data());
    // Hex keeps NUL and control bytes readable in the report.
    for (unsigned char c : entree) std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

core::Instant maintenant() {
    using namespace std::chrono;
    return core::Instant{sys_days{year{2026} / 3 / 10} + hours{9} + minutes{30}};
}

namespace {

struct Dossier {
    fs::path chemin;
    Dossier() {
        std::string modele = (fs::temp_directory_path() / "qova-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the mutable string.
        if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp");
        chemin = modele;
    }
    ~Dossier() {
        std::error_code ignore;
        fs::remove_all(chemin, ignore);
    }
};

}  // namespace

const fs::path& dossier_de_travail() {
    // Its destructor runs at normal exit; the abort in `exiger` skips it and leaves the folder
    // behind.
    static const Dossier dossier;
    return dossier.chemin;
}

void ecrire_fichier(const fs::path& chemin, std::string_view contenu) {
    std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
    sortie.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    // Flushing here brings out a write error the stream's destructor would swallow.
    if (!sortie.flush()) throw std::runtime_error("écriture impossible : " + chemin.string());
}

}  // namespace qova::fuzz
