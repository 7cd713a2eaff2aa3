#include "speech/modele.h"

#include <algorithm>
#include <fstream>
#include <mutex>

#include "platform/files/archive.h"
#include "platform/files/fichiers.h"
#include "platform/network/telechargement.h"
#include "platform/system/journal.h"
#include "speech/erreurs.h"

// Pinned at configure time (CMake cache variable); empty when the publisher lists none.
#ifndef QOVA_SHA256_VOIX
#define QOVA_SHA256_VOIX ""
#endif

namespace fs = std::filesystem;

namespace qova::speech {

const char* const MODELE_SHA256 = QOVA_SHA256_VOIX;

namespace {

std::mutex telechargement;
std::atomic<bool> en_cours{false};

// Only the model folder and what it holds; a backslash would be a separator on Windows.
bool nom_du_modele(const std::string& nom) {
    const std::string dossier = MODELE_NOM;
    return (nom == dossier || nom.starts_with(dossier + "/")) &&
           nom.find('\\') == std::string::npos;
}

bool empreinte_valide(const std::string& texte) {
    return texte.size() == 64 && std::all_of(texte.begin(), texte.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// What a download leaves in the models folder while it runs.
constexpr const char* PREFIXE_ARCHIVE = "voro-vosk-";
constexpr const char* PREFIXE_EXTRACTION = ".voro-extraction-";

// Beside the model folder rather than in it: the folder stays exactly the archive's.
fs::path fichier_empreinte(const fs::path& data_dir) {
    return data_dir / "modeles" / (std::string(MODELE_NOM) + ".sha256");
}

// A new private folder beside the installed model, for the extraction.
fs::path dossier_temporaire(const fs::path& parent) {
    const fs::path fichier = platform::fichier_temporaire(PREFIXE_EXTRACTION, "", parent);
    platform::supprimer(fichier);
    fs::create_directory(fichier);
    fs::permissions(fichier, fs::perms::owner_all, fs::perm_options::replace);
    return fichier;
}

void retirer(const fs::path& dossier) {
    std::error_code e;
    fs::remove_all(dossier, e);
}

// Fetches `t.url` into data_dir/"modeles", checked against `t.sha256` when there is one.
platform::Recu recevoir(platform::Telechargement t, const fs::path& modeles) {
    t.etape = MODELE_NOM;
    t.taille_max = ARCHIVE_MAX;
    t.agent = "qova-voro/0.3";
    try {
        return platform::telecharger(t, modeles, PREFIXE_ARCHIVE);
    } catch (const platform::Interruption&) {
        throw TelechargementAnnule();
    } catch (const platform::EmpreinteInattendue&) {
        throw ErreurModele("modele.err.empreinte");
    }
}

// Extracts beside the installed model and swaps the complete folder in, its digest written
// first so that an installed model always has one.
fs::path installer(const fs::path& archive, const std::string& sha256, const fs::path& modeles) {
    const fs::path temporaire = dossier_temporaire(modeles);
    try {
        platform::extraire_archive(archive, temporaire, EXTRAIT_MAX, nom_du_modele);
        if (fs::is_empty(temporaire)) throw ErreurModele("modele.err.archive");
        if (!fs::is_directory(temporaire / MODELE_NOM)) throw ErreurModele("modele.err.extraction");
        const fs::path cible = modeles / MODELE_NOM;
        retirer(cible);
        platform::ecrire_atomique(fichier_empreinte(modeles.parent_path()), sha256 + "\n");
        platform::renommer(temporaire / MODELE_NOM, cible);
    } catch (const platform::ArchiveRefusee&) {
        retirer(temporaire);
        throw ErreurModele("modele.err.archive");
    } catch (...) {
        retirer(temporaire);
        throw;
    }
    retirer(temporaire);
    return modeles / MODELE_NOM;
}

}  // namespace

fs::path chemin_modele(const fs::path& data_dir) {
    return data_dir / "modeles" / MODELE_NOM;
}

bool modele_present(const fs::path& data_dir) {
    std::error_code e;
    return fs::is_directory(chemin_modele(data_dir), e);
}

std::string empreinte_modele(const fs::path& data_dir) {
    std::ifstream entree(fichier_empreinte(data_dir));
    std::string texte;
    entree >> texte;
    return empreinte_valide(texte) ? texte : std::string();
}

bool modele_en_telechargement() {
    return en_cours;
}

fs::path telecharger_modele(const fs::path& data_dir, const Progression& progression,
                            const std::string& url, const std::string& sha256,
                            const std::function<bool()>& annuler, const std::string& fichier_ca) {
    if (!sha256.empty() && !empreinte_valide(sha256))
        throw std::invalid_argument("empreinte épinglée malformée");
    std::unique_lock garde(telechargement, std::try_to_lock);
    if (!garde) throw ErreurModele("modele.err.en_cours");
    en_cours = true;
    struct Fin {
        ~Fin() { en_cours = false; }
    } fin;
    const fs::path modeles = data_dir / "modeles";
    fs::create_directories(modeles);
    fs::path archive;
    struct Menage {
        const fs::path& archive;
        ~Menage() {
            if (!archive.empty()) platform::supprimer(archive);
        }
    } menage{archive};
    const platform::Recu recu = recevoir({.url = url,
                                          .sha256 = sha256,
                                          .progression = progression,
                                          .annuler = annuler,
                                          .fichier_ca = fichier_ca},
                                         modeles);
    archive = recu.fichier;
    platform::journal("pinlet.dictee")
        ->info("module vocal : SHA-256 reçu {}{}", recu.sha256,
               sha256.empty() ? " (aucune empreinte publiée à comparer)" : " (conforme)");
    // The model is a zip whatever its address says; the extraction goes by the name.
    if (archive.extension() != ".zip")
        archive = platform::renommer(archive, fs::path(archive.string() + ".zip"));
    return installer(archive, recu.sha256, modeles);
}

void nettoyer_telechargements(const fs::path& data_dir) {
    std::error_code e;
    for (const auto& entree : fs::directory_iterator(data_dir / "modeles", e)) {
        const std::string nom = entree.path().filename().string();
        if (nom.starts_with(PREFIXE_ARCHIVE) || nom.starts_with(PREFIXE_EXTRACTION))
            retirer(entree.path());
    }
}

void supprimer_modele(const fs::path& data_dir) {
    retirer(chemin_modele(data_dir));
    platform::supprimer(fichier_empreinte(data_dir));
}

}  // namespace qova::speech
