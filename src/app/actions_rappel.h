#pragma once

#include <functional>
#include <string>

#include "app/rafraichissement.h"
#include "app/vue_memo.h"
#include "core/moteur.h"

namespace qova::app {

// What the user decides about one reminder, from the window or a notification: done, deleted,
// snoozed. The reminder may have been deleted meanwhile (from a terminal): the refusal goes to
// the status line and its card goes away. A decision reaches the companion service at once.
class ActionsRappel {
  public:
    ActionsRappel(core::MoteurRappels& moteur, VueMemo& vue, Rafraichissement& rafraichissement,
                  std::function<void()> synchroniser);

    void terminer(const std::string& id);
    void supprimer(const std::string& id);
    void reporter(const std::string& id, int secondes);
    void reporter_a(const std::string& id, core::Instant moment);

  private:
    bool agir_sur(const std::string& id, const std::function<void()>& action);
    void confirmer_report(const core::Rappel& r);
    // A refresh, then the decision sent to the service without waiting for the interval.
    void conclure();

    core::MoteurRappels& moteur_;
    VueMemo& vue_;
    Rafraichissement& rafraichissement_;
    std::function<void()> synchroniser_;
};

}  // namespace qova::app
