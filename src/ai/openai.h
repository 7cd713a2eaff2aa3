/*
 * Declares a provider whose settings are fixed at construction, so changing the address, model or
 * key means building a new object. The analysis and the connection test both go through the
 * transport chosen then.
 */
#pragma once

#include <optional>
#include <string>

#include "ai/echange.h"
#include "ai/fournisseur.h"

namespace qova::ai {

// Any server speaking OpenAI's chat-completions protocol: OpenAI itself, Ollama, LM Studio,
// llama.cpp's server.
class IACompatibleOpenAI : public FournisseurIA {
  public:
    // A null `transport` selects the default one. With `cle_requise`, a missing or empty key makes
    // disponible() false.
    IACompatibleOpenAI(std::string base_url, std::string model,
                       std::optional<std::string> api_key = std::nullopt,
                       Transport transport = nullptr, double timeout = DELAI_REPONSE_S,
                       bool cle_requise = false);

    std::string nom() const override { return "openai_compatible"; }
    bool disponible() const override;
    ResultatTest tester_connexion() override;
    std::optional<ReponseIA> analyser_rappel(const std::string& texte,
                                             std::optional<core::Instant> now = {}) override;

    // Held without trailing slashes, ready for a path starting with "/".
    const std::string base_url;
    const std::string model;
    const std::optional<std::string> api_key;
    const double timeout;
    const bool cle_requise;

  private:
    ResultatTest juger_modeles(const Json& reponse) const;
    Entetes autorisation() const;
    Transport transport_;
};

}  // namespace qova::ai
