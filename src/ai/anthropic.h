/*
 * Declares the provider that talks to Anthropic behind the common `FournisseurIA` interface. Its
 * settings are fixed at construction, so changing a key or model means building another object.
 */
#pragma once

#include <string>
#include <string_view>

#include "ai/echange.h"
#include "ai/fournisseur.h"
#include "core/fournisseurs_ia.h"

namespace qova::ai {

// Model-name prefixes that get a low effort setting, dated variants included.
inline constexpr std::string_view _EFFORT_ADAPTATIF[] = {
    "claude-opus-5",   "claude-opus-4-8",   "claude-opus-4-7", "claude-opus-4-6",
    "claude-sonnet-5", "claude-sonnet-4-6", "claude-fable-5",  "claude-mythos-5"};

// True when the name begins with one of the prefixes above, as "claude-opus-4-6" followed by a
// date does.
bool _pensee_adaptative(std::string_view modele);

// The Anthropic Messages API.
class IAAnthropic : public FournisseurIA {
  public:
    // A null transport selects the default one; passing another lets a caller answer requests
    // without a network.
    explicit IAAnthropic(std::string api_key, std::string model = "claude-opus-5",
                         Transport transport = nullptr, double timeout = DELAI_REPONSE_S,
                         std::string base_url = std::string(core::ADRESSE_ANTHROPIC));

    std::string nom() const override { return "anthropic"; }
    // Tells only that a key is present; its form is checked when a request is made.
    bool disponible() const override { return !api_key.empty(); }
    ResultatTest tester_connexion() override;
    std::optional<ReponseIA> analyser_rappel(const std::string& texte,
                                             std::optional<core::Instant> now = {}) override;

    const std::string api_key;
    const std::string model;
    const double timeout;
    const std::string base_url;

  private:
    Entetes entetes() const;
    Transport transport_;
};

}  // namespace qova::ai
