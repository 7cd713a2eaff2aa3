#pragma once

#include <chrono>
#include <string>

#include "speech/fournisseur.h"

namespace qova::speech {

// Any program the user names that reads a WAV file and prints the text; "{wav}" in the
// command line stands for the file's path.
class DicteeCommande : public FournisseurDictee {
  public:
    static constexpr std::chrono::seconds DELAI{120};
    // What the command may print; more is dropped.
    static constexpr std::size_t SORTIE_MAX = 1024 * 1024;

    explicit DicteeCommande(std::string commande, std::chrono::milliseconds delai = DELAI)
        : commande(std::move(commande)), delai_(delai) {}

    std::string nom() const override { return "commande"; }
    bool disponible() const override { return !commande.empty(); }
    // Runs the command through the system's shell, in its own process group with no input;
    // at the time-out the whole group is killed. Raises DicteeIndisponible
    // ("dictee.err.externe" for a start failure or the time-out, "dictee.err.externe2" for a
    // failure status).
    std::string transcrire(const std::filesystem::path& wav) override;

    const std::string commande;

  private:
    std::chrono::milliseconds delai_;
};

}  // namespace qova::speech
