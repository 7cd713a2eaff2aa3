#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "speech/enregistreur.h"
#include "speech/fournisseur.h"

namespace qova::speech {

// Ties the recorder and the engine together: the first click starts recording, the second
// (or the maximum length) stops it and transcribes. `enregistreur`, `moteur` and `duree_max`
// are replaced in place when the configuration is reloaded.
class SessionDictee {
  public:
    // What a finishing dictation needs, taken from the session on the user-interface thread so
    // that the slow part runs on its own objects whatever the session starts or is given next.
    struct Fin {
        std::unique_ptr<Enregistrement> enregistrement;
        std::shared_ptr<FournisseurDictee> moteur;
    };

    SessionDictee(std::shared_ptr<Enregistreur> enregistreur,
                  std::shared_ptr<FournisseurDictee> moteur, long long duree_max = 15);

    // Starts recording. Raises DicteeIndisponible ("dictee.err.non_installee" when the engine
    // is not available: nothing is recorded).
    void demarrer();
    // Leaves the recording state at once and hands over the recording and the engine.
    Fin cloturer();
    // Stops the recording, transcribes it and returns the text; the recording is deleted
    // whatever happens. Raises DicteeIndisponible. Safe on a background thread.
    static std::string terminer(Fin fin);
    // Both in one call, on one thread.
    std::string terminer() { return terminer(cloturer()); }

    std::shared_ptr<Enregistreur> enregistreur;
    std::shared_ptr<FournisseurDictee> moteur;
    long long duree_max;
    bool en_cours = false;
};

}  // namespace qova::speech
