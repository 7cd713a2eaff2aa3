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

void Application::_synchroniser_reseau() {
    if (synchros.empty()) return;
    try {
        // Started with the first pass, so a session with sync off has no such thread.
        if (!_fil_synchro)
            _fil_synchro = std::make_unique<FilSynchro>(storage, [poste = root->poste(), this] {
                poste->poster([this] { _rafraichir(); });  // refused once the loop has ended
            });
        _fil_synchro->demander(synchros);
    } catch (const std::system_error& e) {
        log()->error("synchronisation non lancée : {}", e.what());
    }
}

void Application::_arreter_synchro() {
    if (!_fil_synchro) return;
    if (!_fil_synchro->arreter(FilSynchro::ATTENTE_ARRET))
        log()->warn("synchronisation : la passe en cours n'a pas fini à temps");
    _fil_synchro.reset();
}

}  // namespace qova::app
