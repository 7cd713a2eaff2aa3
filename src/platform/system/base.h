#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qova::platform {

class SecretStore;

// Everything that depends on the operating system apart from windows, audio and the
// single-instance lock: folders, their migration, start at login and secrets. Folders are
// computed afresh from the environment on every call and never touch the disk.
class Plateforme {
  public:
    Plateforme();
    virtual ~Plateforme();
    Plateforme(const Plateforme&) = delete;
    Plateforme& operator=(const Plateforme&) = delete;

    // "base", "linux" or "windows", shown in logs.
    virtual std::string nom() const { return "base"; }

    virtual std::filesystem::path config_dir() const = 0;
    virtual std::filesystem::path data_dir() const = 0;
    virtual std::filesystem::path state_dir() const = 0;
    // The state folder followed by "logs".
    virtual std::filesystem::path log_dir() const;

    // Migrates the former folders, then creates the four folders (700) at every start.
    // A folder that cannot be created throws std::filesystem::filesystem_error.
    void preparer();
    // Renames former folders to the new names when the new ones do not exist yet; returns
    // the former paths that moved. Nothing is ever copied or deleted.
    virtual std::vector<std::string> migrer_anciens_chemins();

    // Start at login, held by the system only: a missing entry reads as off.
    virtual bool demarrage_auto_actif() const = 0;
    // Writes or removes the start-at-login entry; failures throw to the caller.
    virtual void activer_demarrage_auto(bool actif, const std::string& commande) = 0;

    // The language chosen in the installer ("fr", "en", "es"), where the system has one.
    virtual std::optional<std::string> langue_installateur() const { return std::nullopt; }

    // Chosen on first use (it may probe the desktop keyring, seconds when the keyring hangs),
    // then kept. The first caller chooses; a caller on another thread meanwhile waits for it.
    SecretStore& secret_store();
    // The store once chosen, else null at once: what the user-interface thread asks, since it
    // never waits on the keyring.
    SecretStore* secret_store_choisi() const { return secret_choisi_.load(); }
    // An absent value deletes the secret. Write failures reach the caller.
    void stocker_secret(const std::string& nom, const std::optional<std::string>& valeur);
    std::optional<std::string> lire_secret(const std::string& nom);

  private:
    std::once_flag choix_secret_;
    std::unique_ptr<SecretStore> secret_store_;
    std::atomic<SecretStore*> secret_choisi_{nullptr};
};

// The platform object of the system the program was built for (plateforme_linux.cpp,
// plateforme_windows.cpp).
std::unique_ptr<Plateforme> plateforme();

// The quoted full path of the running executable followed by " run", to register for start
// at login.
std::string commande_lancement();

// The full path of the running program, or an empty path when the system cannot tell.
std::filesystem::path chemin_executable();

// The path named by the environment variable `nom` when set and not empty, else `defaut`.
std::filesystem::path _env_path(const std::string& nom, const std::filesystem::path& defaut);

}  // namespace qova::platform
