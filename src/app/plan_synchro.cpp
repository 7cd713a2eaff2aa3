#include "app/plan_synchro.h"

#include <system_error>
#include <utility>

#include "app/log.h"

namespace qova::app {

PlanSynchro::PlanSynchro(std::shared_ptr<core::Storage> storage,
                         std::shared_ptr<core::MoteurRappels> moteur,
                         std::function<void()> rafraichir)
    : storage_(std::move(storage)),
      moteur_(std::move(moteur)),
      rafraichir_(std::move(rafraichir)) {}

void PlanSynchro::regler(const core::Reglages::Synchro& reglages) {
    synchros_ = construire_synchros(reglages);
    intervalle_ = intervalle_synchro(reglages);
    if (synchros_.empty()) arreter();
}

void PlanSynchro::demander(bool periodique) {
    if (synchros_.empty() || !poste_) return;
    try {
        // Started with the first pass, so a session with sync off has no such thread. A thread
        // late at exit keeps the poster, which refuses posts once the loop has ended.
        if (!fil_)
            fil_ = std::make_unique<FilSynchro>(
                storage_, moteur_,
                [poste = poste_, rafraichir = rafraichir_] { poste->poster(rafraichir); });
        fil_->demander(synchros_, periodique);
    } catch (const std::system_error& e) {
        log()->error("synchronisation non lancée : {}", e.what());
    }
}

void PlanSynchro::tick() {
    ++ticks_;
    if (!synchros_.empty() && ticks_ % intervalle_ == 0) demander(true);
}

void PlanSynchro::arreter() {
    if (!fil_) return;
    if (!fil_->arreter(FilSynchro::ATTENTE_ARRET))
        log()->warn("synchronisation : la passe en cours n'a pas fini à temps");
    fil_.reset();
}

}  // namespace qova::app
