#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ai/fournisseur.h"
#include "core/reglages.h"

namespace qova::ai {

// A secret by name ("openai_api_key", ...), or absent.
using LireSecret = std::function<std::optional<std::string>(const std::string&)>;

// The provider the configuration's `ai` section asks for, keys read with `lire_secret`: no
// AI, one provider, or a cascade. Never touches the network; never fails (an unknown code
// counts as no AI).
std::shared_ptr<FournisseurIA> creer_fournisseur(const core::Reglages::IA& conf,
                                                 const LireSecret& lire_secret);

// The provider of one code of core::FOURNISSEURS; AucuneIA for "none" and unknown codes.
std::shared_ptr<FournisseurIA> _un_fournisseur(const std::string& genre,
                                               const core::Reglages::IA& conf,
                                               const LireSecret& lire_secret);

}  // namespace qova::ai
