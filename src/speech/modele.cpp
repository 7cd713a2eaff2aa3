#include "speech/modele.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>

#include "platform/archive.h"
#include "platform/empreinte.h"
#include "platform/fichiers.h"
#include "platform/http.h"
#include "speech/erreurs.h"

namespace fs = std::filesystem;

namespace qova::speech {
namespace {

std::mutex telechargement;
std::atomic<bool> en_cours{false};

bool nom_du_modele(const std::string& nom) {
    const std::string dossier = MODELE_NOM;
    return nom == dossier || nom.starts_with(dossier + "/");
}

// A new private folder beside the installed model, for the extraction.
fs::path dossier_temporaire(const fs::path& parent) {
    const fs::path fichier = platform::fichier_temporaire(".voro-extraction-", "", parent);
    platform::supprimer(fichier);
    fs::create_directory(fichier);
    fs::permissions(fichier, fs::perms::owner_all, fs::perm_options::replace);
    return fichier;
}

std::string minuscules(std::string texte) {
    std::transform(texte.begin(), texte.end(), texte.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texte;
}

void retirer(const fs::path& dossier) {
    std::error_code e;
    fs::remove_all(dossier, e);
}

// Fetches `url` into `archive`; returns the digest. Raises TelechargementAnnule.
std::string recevoir(const std::string& url, const fs::path& archive,
                     const Progression& progression, const std::function<bool()>& annuler) {
    std::ofstream sortie(archive, std::ios::binary | std::ios::trunc);
    if (!sortie) throw std::runtime_error("écriture impossible : " + archive.string());
    platform::Sha256 empreinte;
    std::uint64_t lu = 0;
    bool annule = false;
    const auto bloc = [&](std::string_view donnees, std::uint64_t total) {
        if (annuler && annuler()) return !(annule = true);
        sortie.write(donnees.data(), static_cast<std::streamsize>(donnees.size()));
        if (!sortie) return false;
        empreinte.ajouter(donnees);
        lu += donnees.size();
        if (progression) progression(lu, total);
        return true;
    };
    if (annuler && annuler()) throw TelechargementAnnule();
    long statut = 0;
    try {
        statut = platform::recevoir_flux(
            {.url = url, .entetes = {{"User-Agent", "qova-voro/0.3"}}},
            {.connexion_timeout = 30, .silence_max = 30, .taille_max = ARCHIVE_MAX}, bloc);
    } catch (const platform::ErreurHttp& e) {
        throw std::runtime_error("téléchargement impossible (" + e.genre() + ")");
    }
    if (annule) throw TelechargementAnnule();
    if (statut < 200 || statut > 299)
        throw std::runtime_error("téléchargement refusé (HTTP " + std::to_string(statut) + ")");
    sortie.close();
    if (!sortie) throw std::runtime_error("écriture impossible : " + archive.string());
    return empreinte.hex();
}

// Extracts beside the installed model and swaps the complete folder in.
fs::path installer(const fs::path& archive, const fs::path& modeles) {
    const platform::OptionsArchive options{.nom_accepte = nom_du_modele, .taille_max = EXTRAIT_MAX};
    try {
        platform::verifier_archive(archive, options);
    } catch (const platform::ArchiveRefusee&) {
        throw ErreurModele("modele.err.archive");
    }
    const fs::path temporaire = dossier_temporaire(modeles);
    try {
        platform::extraire_archive(archive, temporaire, options);
        if (!fs::is_directory(temporaire / MODELE_NOM)) throw ErreurModele("modele.err.extraction");
        const fs::path cible = modeles / MODELE_NOM;
        retirer(cible);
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

bool modele_en_telechargement() {
    return en_cours;
}

fs::path telecharger_modele(const fs::path& data_dir, const Progression& progression,
                            const std::string& url, const std::optional<std::string>& sha256,
                            const std::function<bool()>& annuler) {
    std::unique_lock garde(telechargement, std::try_to_lock);
    if (!garde) throw ErreurModele("modele.err.en_cours");
    en_cours = true;
    struct Fin {
        ~Fin() { en_cours = false; }
    } fin;
    const fs::path modeles = data_dir / "modeles";
    fs::create_directories(modeles);
    const fs::path archive = platform::fichier_temporaire("voro-vosk-", ".zip", modeles);
    struct Menage {
        const fs::path& archive;
        ~Menage() { platform::supprimer(archive); }
    } menage{archive};
    const std::string obtenue = recevoir(url, archive, progression, annuler);
    if (sha256 && obtenue != minuscules(*sha256)) throw ErreurModele("modele.err.empreinte");
    return installer(archive, modeles);
}

void supprimer_modele(const fs::path& data_dir) {
    retirer(chemin_modele(data_dir));
}

}  // namespace qova::speech
