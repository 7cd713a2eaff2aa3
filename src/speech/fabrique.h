#pragma once

#include <filesystem>
#include <memory>

#include "core/reglages.h"
#include "speech/fournisseur.h"

namespace qova::speech {

// The engine the configuration's `dictee` section names (Vosk for any other name), its default
// Vosk model being the one the speech-model download installs under `data_dir`. Never fails.
std::shared_ptr<FournisseurDictee> creer_dictee(const core::Reglages::Dictee& conf,
                                                const std::filesystem::path& data_dir);

}  // namespace qova::speech
