#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ai/fournisseur.h"

namespace qova::ai {

// Several providers tried in order: the first reply wins, a failing provider is skipped.
class IAEnCascade : public FournisseurIA {
  public:
    // Any AucuneIA given is dropped.
    explicit IAEnCascade(std::vector<std::shared_ptr<FournisseurIA>> fournisseurs);

    std::string nom() const override { return "cascade"; }
    bool disponible() const override;
    // One line per available provider; ok when one of them is.
    ResultatTest tester_connexion() override;
    // The first available provider's reply. When none replies and one failed, the last
    // failure is thrown; otherwise absent.
    std::optional<ReponseIA> analyser_rappel(const std::string& texte,
                                             std::optional<core::Instant> now = {}) override;
    // The `nom` of the provider that gave the last reply; sentences are understood in parallel.
    std::optional<std::string> dernier_utilise() const override;

    const std::vector<std::shared_ptr<FournisseurIA>> fournisseurs;

  private:
    mutable std::mutex verrou_;
    std::optional<std::string> dernier_utilise_;
};

}  // namespace qova::ai
