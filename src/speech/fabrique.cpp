/*
 * Maps the configured engine name to a new engine object; names are compared exactly, and no
 * engine is checked or loaded here.
 */
#include "speech/fabrique.h"

#include "speech/commande.h"
#include "speech/modele.h"
#include "speech/vosk.h"
#include "speech/whisper.h"

namespace qova::speech {

std::shared_ptr<FournisseurDictee> creer_dictee(const core::Reglages::Dictee& conf,
                                                const std::filesystem::path& data_dir) {
    if (conf.moteur == "commande") return std::make_shared<DicteeCommande>(conf.commande);
    if (conf.moteur == "whisper") return std::make_shared<DicteeWhisper>(conf.modele);
    // A configured path wins over the downloaded model's folder, which may not exist yet.
    return std::make_shared<DicteeVosk>(conf.modele_vosk.empty()
                                            ? chemin_modele(data_dir)
                                            : std::filesystem::path(conf.modele_vosk));
}

}  // namespace qova::speech
