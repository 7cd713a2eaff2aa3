#pragma once

#include <string>

#include "speech/fournisseur.h"

namespace qova::speech {

// A Whisper model run locally. No Whisper runtime is supported by this build yet: the engine
// reports itself unavailable, so the session refuses to record instead of failing afterwards.
class DicteeWhisper : public FournisseurDictee {
  public:
    explicit DicteeWhisper(std::string modele = "base") : modele(std::move(modele)) {}
    std::string nom() const override { return "whisper"; }
    const std::string modele;
};

}  // namespace qova::speech
