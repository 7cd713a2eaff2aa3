#include "speech/fabrique.h"

#include "speech/commande.h"
#include "speech/modele.h"
#include "speech/vosk.h"
#include "speech/whisper.h"

namespace qova::speech {
namespace {

// A key's value as text; `defaut` when missing or not text.
std::string texte(const nlohmann::ordered_json& conf, const char* cle, const std::string& defaut) {
    if (!conf.is_object()) return defaut;
    const auto it = conf.find(cle);
    return it != conf.end() && it->is_string() ? it->get<std::string>() : defaut;
}

}  // namespace

std::shared_ptr<FournisseurDictee> creer_dictee(const nlohmann::ordered_json& conf,
                                                const std::filesystem::path& data_dir) {
    const std::string code = texte(conf, "moteur", "vosk");
    if (code == "commande") return std::make_shared<DicteeCommande>(texte(conf, "commande", ""));
    if (code == "whisper") return std::make_shared<DicteeWhisper>(texte(conf, "modele", "base"));
    const std::string dossier = texte(conf, "modele_vosk", "");
    return std::make_shared<DicteeVosk>(dossier.empty() ? chemin_modele(data_dir)
                                                        : std::filesystem::path(dossier));
}

}  // namespace qova::speech
