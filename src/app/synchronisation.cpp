// Sync passes: built from the configuration, run one at a time on the sync thread.
#include "app/synchronisation.h"

#include <algorithm>

#include "app/application.h"
#include "app/fil_synchro.h"
#include "app/log.h"
#include "sync/qova_core.h"
#include "ui/tk/poste.h"

namespace qova::app {
Synchros construire_synchros(const core::Reglages::Synchro& reglages) {
    if (!reglages.enabled) return {};
    return {std::make_shared<sync::SynchroQovaCore>(reglages.url, reglages.host)};
}

int intervalle_synchro(const core::Reglages::Synchro& reglages) {
    return std::max(1, reglages.interval_seconds);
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
