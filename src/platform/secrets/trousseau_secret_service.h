#pragma once

#include <chrono>

#include "platform/secrets/secrets.h"

namespace qova::platform {

// Secret Service (GNOME Keyring, KWallet) through libsecret's asynchronous calls, each bounded
// by a time-out: a locked keyring waiting for a password must never hang the program.
class TrousseauSecretService : public Trousseau {
  public:
    explicit TrousseauSecretService(std::chrono::milliseconds delai = std::chrono::seconds(5));
    Backend backend() override;
    std::optional<std::string> lire(const std::string& service, const std::string& compte) override;
    void definir(const std::string& service, const std::string& compte,
                 const std::string& valeur) override;
    void supprimer(const std::string& service, const std::string& compte) override;

  private:
    std::chrono::milliseconds delai_;
};

}  // namespace qova::platform
