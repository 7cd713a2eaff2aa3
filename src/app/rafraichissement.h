#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/rattrapage.h"
#include "app/veille.h"
#include "app/vue_memo.h"
#include "core/moteur.h"
#include "core/reglages.h"
#include "core/suivi_sonnerie.h"

namespace qova::app {

// Decides what the memo shows and when it looks again: each refresh hands one state of the
// store to the view, and the tick's pass makes due reminders ring, the late ones together.
class Rafraichissement {
  public:
    // `apres` runs after each refresh (a change may bring a due moment before the next wake);
    // `alertes` is read at each catch-up, so that a reload's limit applies.
    Rafraichissement(core::MoteurRappels& moteur, VueMemo& vue,
                     const core::Reglages::Alertes& alertes, std::function<void()> apres,
                     core::MoteurRappels::Horloge horloge = core::maintenant_utc);

    // Hands one state of the store to the view.
    void rafraichir();
    // The tick's work on the store: after an absence (the start, a sleep) or when something may
    // have changed, the engine's pass, the catch-up of the late reminders, then a refresh.
    void tick(std::chrono::steady_clock::time_point monotone);
    // The first moment after `maintenant` at which a tick will have work without any commit.
    core::Instant reveil(core::Instant maintenant) const { return veille_.reveil(maintenant); }

  private:
    // Marks the ringing reminders that fell due since `depuis` as late, or finishes those later
    // than the user accepts.
    void rattraper(const std::vector<core::Rappel>& visibles, core::Instant depuis,
                   core::Instant maintenant);

    core::MoteurRappels& moteur_;
    VueMemo& vue_;
    const core::Reglages::Alertes& alertes_;
    std::function<void()> apres_;
    core::MoteurRappels::Horloge horloge_;
    Veille veille_;
    Rattrapage rattrapage_;
    // The one comparison of the ringing list between refreshes, handed to every channel.
    core::SuiviSonnerie suivi_sonnerie_;
    // The ringing reminders that were late when they started ringing, and by how much.
    std::map<std::string, std::chrono::seconds> retards_;
};

}  // namespace qova::app
