#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ai/fournisseur.h"

namespace qova::ai {

// A secret by name ("openai_api_key", ...), or absent.
using LireSecret = std::function<std::optional<std::string>(const std::string&)>;

// The provider the configuration's `ai` section asks for, keys read with `lire_secret`: no
// AI, one provider, or a cascade. Never touches the network; never fails on a malformed
// section (anything unreadable counts as missing).
std::shared_ptr<FournisseurIA> creer_fournisseur(const nlohmann::ordered_json& conf,
                                                 const LireSecret& lire_secret);

// The provider of one code of core::FOURNISSEURS; AucuneIA for "none" and unknown codes.
std::shared_ptr<FournisseurIA> _un_fournisseur(const std::string& genre,
                                               const nlohmann::ordered_json& conf,
                                               const LireSecret& lire_secret);

// The codes of the chain the section asks for: `provider` first ("none" when missing), then
// the `fallback` codes, without repeats or "none".
std::vector<std::string> codes_fournisseurs(const nlohmann::ordered_json& conf);

// A text setting of the provider `genre`: its own sub-section wins; the flat value applies
// only to the code named by `provider`. Absent when missing, not text, or empty.
std::optional<std::string> reglage_fournisseur(const std::string& genre,
                                               const nlohmann::ordered_json& conf, const char* cle);

}  // namespace qova::ai
