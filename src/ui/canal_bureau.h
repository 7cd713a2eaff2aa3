#pragma once

#include <string>

#include "core/etat.h"
#include "core/moteur.h"
#include "core/suivi_sonnerie.h"
#include "ui/window_manager.h"

namespace qova::ui {

// A way of telling the user what rings now. The controller refreshes every channel with one
// state of the store, and what changed in the ringing list since the refresh before, at each
// tick that finds something new and after each user action.
class CanalNotification {
  public:
    virtual ~CanalNotification() = default;
    virtual std::string nom() const { return "base"; }
    virtual void notifier(const core::Instantane& vue,
                          const core::ChangementSonnerie& changement) = 0;
};

// Feeds the ringing list to the display state, hands the three lists to the window, then wakes,
// shows or hides it. Owns neither object it is given.
class CanalBureau : public CanalNotification {
  public:
    CanalBureau(WindowManager& fenetre, core::EtatPinlet& etat);

    std::string nom() const override { return "desktop"; }
    void notifier(const core::Instantane& vue, const core::ChangementSonnerie& changement) override;

  private:
    WindowManager& fenetre_;
    core::EtatPinlet& etat_;
};

}  // namespace qova::ui
