#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qova::platform {

inline constexpr const char* SERVICE = "qova-memo";
inline constexpr const char* ANCIEN_SERVICE = "qova-pinlet";

// A keyring call that failed or did not answer in time.
class ErreurTrousseau : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The desktop keyring facility: four operations by (service, account), and the backend in use.
class Trousseau {
  public:
    struct Backend {
        std::string type;  // names the backend, as shown to the user
        // The backends a chaining backend delegates to; absent for any other backend.
        std::optional<std::vector<std::string>> backends;
    };
    virtual ~Trousseau() = default;
    // Throws ErreurTrousseau when no keyring can be reached.
    virtual Backend backend() = 0;
    // Each operation throws ErreurTrousseau on failure or time-out.
    virtual std::optional<std::string> lire(const std::string& service,
                                            const std::string& compte) = 0;
    virtual void definir(const std::string& service, const std::string& compte,
                         const std::string& valeur) = 0;
    virtual void supprimer(const std::string& service, const std::string& compte) = 0;
};

// A secret fit for display: six bullets for a short one, whose length stays hidden (0), else
// its ends and its length in characters, which the window words.
struct CleMasquee {
    std::string texte;
    std::size_t longueur = 0;
    bool operator==(const CleMasquee&) const = default;
};

// Where API keys live. Reads never fail (an unreadable secret is absent); writes the user
// started throw to the caller.
class SecretStore {
  public:
    virtual ~SecretStore() = default;
    virtual std::string nom() const { return "base"; }
    // True only for a system keyring.
    virtual bool sur() const { return false; }
    // Where keys live, for the user.
    virtual std::string description() const { return ""; }
    // The keyring's own name as it reports it ("SecretService"); empty for other stores.
    virtual std::string systeme() const { return ""; }
    virtual std::optional<std::string> lire(const std::string& nom) = 0;
    // An absent value deletes the secret.
    virtual void ecrire(const std::string& nom, const std::optional<std::string>& valeur) = 0;

    static CleMasquee masquer(const std::string& valeur);
};

// Secrets as keyring entries of service "qova-memo"; entries of "qova-pinlet" are still read.
class KeyringSecretStore : public SecretStore {
  public:
    explicit KeyringSecretStore(std::shared_ptr<Trousseau> trousseau);
    std::string nom() const override { return "keyring"; }
    bool sur() const override { return true; }
    std::string description() const override;
    // Asked of the keyring once, then kept.
    std::string systeme() const override;
    std::optional<std::string> lire(const std::string& nom) override;
    void ecrire(const std::string& nom, const std::optional<std::string>& valeur) override;

  private:
    std::shared_ptr<Trousseau> trousseau_;
    mutable std::once_flag systeme_lu_;
    mutable std::string systeme_;
};

// The fallback: one owner-only file per secret in the "secrets" folder of the configuration.
class FileSecretStore : public SecretStore {
  public:
    explicit FileSecretStore(const std::filesystem::path& dossier_config);
    std::string nom() const override { return "fichier"; }
    std::string description() const override;
    std::optional<std::string> lire(const std::string& nom) override;
    void ecrire(const std::string& nom, const std::optional<std::string>& valeur) override;

    const std::filesystem::path& dossier() const { return dossier_; }

  private:
    std::filesystem::path fichier(const std::string& nom) const;
    std::filesystem::path dossier_;
};

// The keyring of this system (Secret Service, or Credential Manager on Windows).
std::shared_ptr<Trousseau> trousseau_systeme();

// The keyring loaded by `charger` when it is really usable, else null.
std::shared_ptr<Trousseau> _keyring_utilisable(
    const std::function<std::shared_ptr<Trousseau>()>& charger = trousseau_systeme);

// The keyring store when the keyring passes the checks and the "_sonde" probe, else the file
// store on `dossier_config`.
std::unique_ptr<SecretStore> choisir_secret_store(
    const std::filesystem::path& dossier_config,
    const std::function<std::shared_ptr<Trousseau>()>& charger = trousseau_systeme);

}  // namespace qova::platform
