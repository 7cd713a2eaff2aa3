#pragma once

#include <functional>
#include <memory>

#include "app/fil_synchro.h"
#include "app/poste.h"
#include "core/reglages.h"

namespace qova::app {

// Decides when the companion service is mirrored: a pass when asked (at start, after a user's
// decision, on the command word) and every `interval_seconds` ticks while sync is on, each on
// the one sync thread, made at the first pass. User-interface thread.
class PlanSynchro {
  public:
    // After a pass that changed the store, `rafraichir` is posted to the user-interface thread.
    PlanSynchro(std::shared_ptr<core::Storage> storage, std::shared_ptr<core::MoteurRappels> moteur,
                std::function<void()> rafraichir);

    // The poster of the window, once it exists: no pass starts before.
    void relier(std::shared_ptr<Posteur> poste) { poste_ = std::move(poste); }

    // The backends of `reglages`, at start and at each reload; sync turned off stops the thread.
    void regler(const core::Reglages::Synchro& reglages);
    bool active() const { return !synchros_.empty(); }
    const Synchros& synchros() const { return synchros_; }
    // A pass now unless one runs; a `periodique` pass also waits out the back-off of a service
    // that does not answer.
    void demander(bool periodique = false);
    bool en_cours() const { return fil_ && fil_->en_cours(); }
    // One tick: every `interval_seconds` of them, a periodic pass.
    void tick();
    // Stops the sync thread, within a bounded wait.
    void arreter();

  private:
    std::shared_ptr<core::Storage> storage_;
    std::shared_ptr<core::MoteurRappels> moteur_;
    std::function<void()> rafraichir_;
    std::shared_ptr<Posteur> poste_;
    // Rebuilt at each reload; a pass keeps those it started with.
    Synchros synchros_;
    int intervalle_ = 1;
    int ticks_ = 0;
    std::unique_ptr<FilSynchro> fil_;
};

}  // namespace qova::app
