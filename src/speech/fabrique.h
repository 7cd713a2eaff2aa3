#pragma once

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "speech/fournisseur.h"

namespace qova::speech {

// The engine named by the configuration's `dictee` section (Vosk when unnamed), its default
// Vosk model being the one the speech-model download installs under `data_dir`. Never fails.
std::shared_ptr<FournisseurDictee> creer_dictee(const nlohmann::ordered_json& conf,
                                                const std::filesystem::path& data_dir);

}  // namespace qova::speech
