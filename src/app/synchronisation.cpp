// Sync passes: built from the configuration, run one at a time on the sync thread.
#include "app/synchronisation.h"

#include <algorithm>

#include "app/application.h"
#include "app/fil_synchro.h"
#include "app/log.h"
#include "app/valeurs.h"
#include "sync/qova_core.h"
#include "ui/tk/poste.h"

namespace qova::app {
namespace {

constexpr const char* URL_DEFAUT = "http://127.0.0.1:18787";
constexpr int INTERVALLE_DEFAUT_S = 5;

}  // namespace

Synchros construire_synchros(const Config& config) {
    const Config::Arbre section = config.get({"sync", "qova_core"}, Config::Arbre::object());
    if (!section.is_object() || section.value("enabled", Config::Arbre(false)) != true) return {};
    std::optional<std::string> host;
    if (section.contains("host") && section["host"].is_string()) host = section["host"];
    return {std::make_shared<sync::SynchroQovaCore>(
        lire_texte(section.value("url", Config::Arbre(URL_DEFAUT)), URL_DEFAUT), host)};
}

int intervalle_synchro(const Config& config) {
    return std::max(
        1, lire_entier(config.get({"sync", "qova_core", "interval_seconds"}), INTERVALLE_DEFAUT_S));
}

void Application::_synchroniser_reseau(bool periodique) {
    if (synchros_.empty()) return;
    try {
        // Started with the first pass, so a session with sync off has no such thread.
        if (!fil_synchro_)
            fil_synchro_ =
                std::make_unique<FilSynchro>(storage_, moteur_, [poste = root_->poste(), this] {
                    poste->poster([this] { _rafraichir(); });  // refused once the loop has ended
                });
        fil_synchro_->demander(synchros_, periodique);
    } catch (const std::system_error& e) {
        log()->error("synchronisation non lancée : {}", e.what());
    }
}

void Application::_arreter_synchro() {
    if (!fil_synchro_) return;
    if (!fil_synchro_->arreter(FilSynchro::ATTENTE_ARRET))
        log()->warn("synchronisation : la passe en cours n'a pas fini à temps");
    fil_synchro_.reset();
}

}  // namespace qova::app
