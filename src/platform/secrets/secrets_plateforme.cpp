// The platform's secrets, in a file of their own: the command line never reads them, and the
// program then starts without loading the keyring libraries.
#include "platform/secrets/secrets.h"
#include "platform/system/base.h"

namespace qova::platform {

SecretStore& Plateforme::secret_store() {
    std::call_once(choix_secret_, [this] {
        secret_store_ = choisir_secret_store(config_dir());
        secret_choisi_ = secret_store_.get();
    });
    return *secret_store_;
}

void Plateforme::stocker_secret(const std::string& nom, const std::optional<std::string>& valeur) {
    secret_store().ecrire(nom, valeur);
}

std::optional<std::string> Plateforme::lire_secret(const std::string& nom) {
    return secret_store().lire(nom);
}

}  // namespace qova::platform
