#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "speech/fournisseur.h"

namespace qova::speech {

// Offline recognition with the Vosk library, loaded at run time (it is not a system
// package), and a model folder.
class DicteeVosk : public FournisseurDictee {
  public:
    explicit DicteeVosk(std::filesystem::path modele);
    ~DicteeVosk() override;

    std::string nom() const override { return "vosk"; }
    // The library loads and the model folder exists.
    bool disponible() const override;
    // Raises DicteeIndisponible ("dictee.err.vosk", "dictee.err.modele").
    std::string transcrire(const std::filesystem::path& wav) override;

    const std::filesystem::path modele;

  private:
    // The model, loaded on first use and kept for the life of the engine; read-only once
    // loaded, so transcriptions share it, each with its own recogniser.
    void* charger();
    std::mutex verrou_;
    void* modele_charge_ = nullptr;
};

// Whether the Vosk library loads, with every function the engine needs.
bool bibliotheque_vosk();

// The result's "text" entry with surrounding white space removed; empty when missing or when
// the result is not a JSON object.
std::string texte_resultat(const std::string& json);

}  // namespace qova::speech
