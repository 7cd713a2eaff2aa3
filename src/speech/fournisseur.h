#pragma once

#include <filesystem>
#include <string>

#include "speech/erreurs.h"

namespace qova::speech {

// A transcription engine: a WAV file in, the recognised text out. Engines are shared with the
// dictation threads, so two transcriptions may run on one engine at once.
class FournisseurDictee {
  public:
    virtual ~FournisseurDictee() = default;
    // The engine's code name, shown in logs and in the settings window.
    virtual std::string nom() const { return "base"; }
    // Cheap: no recognition work.
    virtual bool disponible() const { return false; }
    // The recognised text (possibly empty). Raises DicteeIndisponible.
    virtual std::string transcrire(const std::filesystem::path& wav) {
        (void)wav;
        throw DicteeIndisponible("dictee.err.moteur");
    }
};

}  // namespace qova::speech
