/*
 * Keeps named secrets in the system keyring or, failing that, in one file per secret, and makes a
 * masked form for display. choisir_secret_store picks the store: the loaded keyring must pass
 * _keyring_utilisable and then give back a probe value, otherwise the file store is returned. In
 * both stores an empty value reads as absent and writing nullopt asks for deletion. Storage errors
 * during a read also come out as absence, while a failure to store a value reaches the caller.
 */
#include "platform/secrets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/journal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace qova::platform {
namespace {

const char* const SONDE = "_sonde";

// Byte offsets of the characters of a UTF-8 text.
std::vector<std::size_t> debuts_caracteres(const std::string& texte) {
    std::vector<std::size_t> debuts;
    // Continuation bytes have the form 10xxxxxx and are skipped: for "aéb", bytes 61 C3 A9 62, the
    // offsets are 0, 1 and 3.
    for (std::size_t i = 0; i < texte.size(); ++i)
        if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80) debuts.push_back(i);
    return debuts;
}

std::string minuscules(std::string texte) {
    std::transform(texte.begin(), texte.end(), texte.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return texte;
}

// Makes an empty entry look like a missing one, which also lets the keyring lookup move on to its
// second service name.
std::optional<std::string> non_vide(std::optional<std::string> valeur) {
    if (valeur && valeur->empty()) return std::nullopt;
    return valeur;
}

std::string sans_blancs_autour(const std::string& texte) {
    const char* const blancs = " \t\r\n\f\v";
    const auto debut = texte.find_first_not_of(blancs);
    if (debut == std::string::npos) return "";
    // For "  abc\n" the first kept index is 2 and the last is 4, giving a length of 3.
    return texte.substr(debut, texte.find_last_not_of(blancs) - debut + 1);
}

#ifndef _WIN32
// Created owner-only from the first byte, so the value is never readable by others.
void ecrire_prive(const fs::path& chemin, const std::string& valeur) {
    // errno is read when the lambda is called, so it has to be called before anything that may
    // change errno.
    const auto echec = [&](const char* quoi) {
        return fs::filesystem_error(quoi, chemin, {errno, std::generic_category()});
    };
    // With O_NOFOLLOW the open fails if the last part of the path is a symbolic link, instead of
    // writing the secret into the link's target.
    const int fd =
        ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw echec("écriture du secret");
    ::fchmod(fd, 0600);  // an older file may have wider permissions; a failure is harmless
    std::size_t ecrit = 0;
    // write may accept fewer bytes than asked, so each pass resumes at `ecrit`; a call interrupted
    // by a signal is simply tried again.
    while (ecrit < valeur.size()) {
        const ssize_t n = ::write(fd, valeur.data() + ecrit, valeur.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Built before close, which could replace the errno of the failed write.
            const auto erreur = echec("écriture du secret");
            ::close(fd);
            throw erreur;
        }
        ecrit += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) throw echec("écriture du secret");
}
#else
void ecrire_prive(const fs::path& chemin, const std::string& valeur) {
    std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
    sortie << valeur;
    // Closed by hand because the flush may fail, and the destructor would hide that from the test
    // below.
    sortie.close();
    if (!sortie)
        throw fs::filesystem_error("écriture du secret", chemin,
                                   std::make_error_code(std::errc::io_error));
    std::error_code ignore;
    fs::permissions(chemin, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace, ignore);
}
#endif

}  // namespace

std::string SecretStore::masquer(const std::optional<std::string>& valeur) {
    if (!valeur || valeur->empty()) return "(aucune)";
    const std::vector<std::size_t> debuts = debuts_caracteres(*valeur);
    const std::size_t longueur = debuts.size();
    if (longueur <= 8) return "••••••";
    // debuts[3] is where the fourth character starts, so three are shown, then the last two:
    // "abcdefghijkl" gives "abc…kl (12 caractères)". Cutting at these offsets never splits a
    // multi-byte character.
    return valeur->substr(0, debuts[3]) + "…" + valeur->substr(debuts[longueur - 2]) + " (" +
           std::to_string(longueur) + " caractères)";
}

KeyringSecretStore::KeyringSecretStore(std::shared_ptr<Trousseau> trousseau)
    : trousseau_(std::move(trousseau)) {}

std::string KeyringSecretStore::description() const {
    std::string type = "?";
    try {
        type = trousseau_->backend().type;
    } catch (const std::exception&) {
    }
    return "coffre système (" + type + ")";
}

std::optional<std::string> KeyringSecretStore::lire(const std::string& nom) {
    try {
        // ANCIEN_SERVICE is consulted only when SERVICE has no value or an empty one; an exception
        // from the first lookup skips the second and reads as absent.
        if (auto valeur = non_vide(trousseau_->lire(SERVICE, nom))) return valeur;
        return non_vide(trousseau_->lire(ANCIEN_SERVICE, nom));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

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

// Throws std::invalid_argument for a refused name, and does so for reads as well as writes. The
// explicit length 4 keeps the NUL in the searched set, which a plain C string would drop.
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
    // Trimming means a line break at the end of the file does not become part of the secret;
    // blanks around a written value are not given back either.
    return non_vide(sans_blancs_autour(contenu.str()));
}

void FileSecretStore::ecrire(const std::string& nom, const std::optional<std::string>& valeur) {
    const fs::path chemin = fichier(nom);
    if (!valeur) {
        // remove returns false for a missing file without throwing, so deleting an absent secret
        // does nothing.
        fs::remove(chemin);
        return;
    }
    fs::create_directories(dossier_);
    std::error_code ignore;
    // A folder needs the execute bit to be entered, hence owner_all; a refusal here does not stop
    // the write.
    fs::permissions(dossier_, fs::perms::owner_all, fs::perm_options::replace, ignore);
    ecrire_prive(chemin, *valeur);
}

std::shared_ptr<Trousseau> _keyring_utilisable(
    const std::function<std::shared_ptr<Trousseau>()>& charger) {
    try {
        std::shared_ptr<Trousseau> trousseau = charger();
        if (!trousseau) return nullptr;
        const Trousseau::Backend backend = trousseau->backend();
        // Lower case lets the substring tests below match any capitalisation. A "chainer" is
        // refused when its list is absent or empty, since it has nothing to delegate to.
        const std::string type = minuscules(backend.type);
        if (type.find("fail") != std::string::npos || type.find("null") != std::string::npos)
            return nullptr;
        if (type.find("chainer") != std::string::npos &&
            (!backend.backends || backend.backends->empty()))
            return nullptr;
        return trousseau;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<SecretStore> choisir_secret_store(
    const fs::path& dossier_config, const std::function<std::shared_ptr<Trousseau>()>& charger) {
    if (auto trousseau = _keyring_utilisable(charger)) {
        auto coffre = std::make_unique<KeyringSecretStore>(trousseau);
        try {
            coffre->ecrire(SONDE, "ok");
            // lire turns exceptions into nullopt, so a failed read ends in the "differs" warning,
            // while a failed write goes to the catch below.
            if (coffre->lire(SONDE) == "ok") {
                coffre->ecrire(SONDE, std::nullopt);
                return coffre;
            }
            journal("pinlet")->warn("coffre système : la sonde relue diffère, repli sur fichiers");
        } catch (const std::exception& erreur) {
            journal("pinlet")->warn("coffre système : sonde en échec ({}), repli sur fichiers",
                                    erreur.what());
        }
    }
    return std::make_unique<FileSecretStore>(dossier_config);
}

}  // namespace qova::platform
