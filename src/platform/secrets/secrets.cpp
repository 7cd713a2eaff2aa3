/*
 * Chooses between two stores for named secrets, the system keyring and a folder of files, and
 * implements both along with the masking used for display. A keyring is kept only if its backend
 * looks usable and a probe entry can be written and read back; any other outcome leads to the file
 * store, with the reason logged when a call throws or the probe differs. Both stores treat an
 * empty value as absent. The keyring's reported name is fetched once and shared by later calls.
 */
#include "platform/secrets/secrets.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "core/caracteres.h"
#include "core/texte.h"
#include "platform/files/fichiers.h"
#include "platform/system/journal.h"

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

const char* const SONDE = "_sonde";

std::string minuscules(std::string texte) {
    std::transform(texte.begin(), texte.end(), texte.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texte;
}

std::optional<std::string> non_vide(std::optional<std::string> valeur) {
    if (valeur && valeur->empty()) return std::nullopt;
    return valeur;
}

}  // namespace

CleMasquee SecretStore::masquer(const std::string& valeur) {
    const std::size_t longueur = core::nombre_caracteres(valeur);
    // Up to 8 characters the result is the same whatever the text, and length 0 says it is
    // withheld; at 9, five characters show and four stay hidden.
    if (longueur <= 8) return {"••••••", 0};
    return {core::premiers_caracteres(valeur, 3) + "…" + core::derniers_caracteres(valeur, 2),
            longueur};
}

KeyringSecretStore::KeyringSecretStore(std::shared_ptr<Trousseau> trousseau)
    : trousseau_(std::move(trousseau)) {}

std::string KeyringSecretStore::systeme() const {
    // call_once makes concurrent first callers wait for a single query, after which systeme_ is no
    // longer written and can be read without a lock.
    std::call_once(systeme_lu_, [this] {
        try {
            systeme_ = trousseau_->backend().type;
        } catch (const std::exception&) {
            // Caught inside the lambda so that the flag is still set: an exception leaving
            // call_once would make the next call query the keyring again.
            systeme_ = "?";
        }
    });
    return systeme_;
}

std::string KeyringSecretStore::description() const {
    return "coffre système (" + systeme() + ")";
}

std::optional<std::string> KeyringSecretStore::lire(const std::string& nom) {
    try {
        // An empty entry under SERVICE does not hide one under ANCIEN_SERVICE, because non_vide
        // turns it into nullopt first.
        if (auto valeur = non_vide(trousseau_->lire(SERVICE, nom))) return valeur;
        return non_vide(trousseau_->lire(ANCIEN_SERVICE, nom));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A failure of definir passes to the caller, which the probe in choisir_secret_store relies on to
// reject a keyring that cannot be written.
void KeyringSecretStore::ecrire(const std::string& nom, const std::optional<std::string>& valeur) {
    if (valeur) {
        trousseau_->definir(SERVICE, nom, *valeur);
        return;
    }
    try {
        trousseau_->supprimer(SERVICE, nom);
    } catch (const std::exception&) {
        // Nothing to delete reads the same as a failed deletion: the secret is gone either way.
    }
}

FileSecretStore::FileSecretStore(const fs::path& dossier_config)
    : dossier_(dossier_config / "secrets") {}

std::string FileSecretStore::description() const {
    return "fichiers protégés (repli, moins sûr qu'un coffre système)";
}

// The length 4 given to std::string keeps the final NUL among the forbidden characters. The
// exception for a bad name also leaves lire, since it is thrown before the file is opened.
fs::path FileSecretStore::fichier(const std::string& nom) const {
    // A name is one file of the folder, never a path leading out of it.
    if (nom.empty() || nom == "." || nom == ".." ||
        nom.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
        throw std::invalid_argument("Nom de secret invalide : " + nom);
    return dossier_ / nom;
}

std::optional<std::string> FileSecretStore::lire(const std::string& nom) {
    std::ifstream entree(fichier(nom), std::ios::binary);
    if (!entree) return std::nullopt;
    std::ostringstream contenu;
    contenu << entree.rdbuf();
    if (entree.bad()) return std::nullopt;
    return non_vide(core::sans_blancs(contenu.str()));
}

void FileSecretStore::ecrire(const std::string& nom, const std::optional<std::string>& valeur) {
    // Checked before anything is created or removed, so a refused name leaves the disk untouched.
    const fs::path chemin = fichier(nom);
    if (!valeur) {
        // A file already missing is not an error; other failures throw.
        fs::remove(chemin);
        return;
    }
    fs::create_directories(dossier_);
    std::error_code ignore;
    fs::permissions(dossier_, fs::perms::owner_all, fs::perm_options::replace, ignore);
    ecrire_atomique(chemin, *valeur);
}

std::shared_ptr<Trousseau> _keyring_utilisable(
    const std::function<std::shared_ptr<Trousseau>()>& charger) {
    try {
        std::shared_ptr<Trousseau> trousseau = charger();
        if (!trousseau) return nullptr;
        const Trousseau::Backend backend = trousseau->backend();
        const std::string type = minuscules(backend.type);
        if (type.find("fail") != std::string::npos || type.find("null") != std::string::npos)
            return nullptr;
        // A chaining backend with an absent or empty list has nowhere to store anything; with one
        // entry it passes.
        if (type.find("chainer") != std::string::npos &&
            (!backend.backends || backend.backends->empty()))
            return nullptr;
        return trousseau;
    } catch (const std::exception& erreur) {
        journal("pinlet")->info("coffre système inutilisable ({}), repli sur fichiers",
                                erreur.what());
        return nullptr;
    }
}

std::unique_ptr<SecretStore> choisir_secret_store(
    const fs::path& dossier_config, const std::function<std::shared_ptr<Trousseau>()>& charger) {
    if (auto trousseau = _keyring_utilisable(charger)) {
        auto coffre = std::make_unique<KeyringSecretStore>(trousseau);
        try {
            coffre->ecrire(SONDE, "ok");
            // The optional is compared as a whole, so an absent value counts as different, which
            // covers reads that failed inside lire.
            if (coffre->lire(SONDE) == "ok") {
                coffre->ecrire(SONDE, std::nullopt);
                coffre->systeme();  // asked now, by the thread that chooses, not by a window
                return coffre;
            }
            journal("pinlet")->warn("coffre système : la sonde relue diffère, repli sur fichiers");
        } catch (const std::exception& erreur) {
            journal("pinlet")->warn("coffre système : sonde en échec ({}), repli sur fichiers",
                                    erreur.what());
        }
    }
    // Reached when no usable keyring was found, the probe differed or a probe step threw.
    return std::make_unique<FileSecretStore>(dossier_config);
}

}  // namespace qova::platform
