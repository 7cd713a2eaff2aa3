#pragma once

#include <string>
#include <vector>

#include "core/etat.h"
#include "core/rappel.h"

namespace qova::core {
class MoteurRappels;
}

namespace qova::ui {

// A way of telling the user what rings now. The controller refreshes every channel at each
// tick and after each user action.
class CanalNotification {
  public:
    virtual ~CanalNotification() = default;
    virtual std::string nom() const { return "base"; }
    virtual void notifier(const std::vector<core::Rappel>& rappels_visibles) = 0;
};

// What the desktop channel asks of the note window; the window satisfies it, and tests can
// record the calls.
class FenetreBureau {
  public:
    virtual ~FenetreBureau() = default;
    virtual void afficher(const std::vector<core::Rappel>& sonnent,
                          const std::vector<core::Rappel>& a_venir,
                          const std::vector<core::Rappel>& notes) = 0;
    virtual void raise_for_alert() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// Feeds the ringing list to the display state, hands the three lists to the window, then wakes,
// shows or hides it. Owns none of the three objects it is given.
class CanalBureau : public CanalNotification {
  public:
    // `moteur` may be null: the upcoming and notes lists are then empty.
    CanalBureau(FenetreBureau& fenetre, core::EtatPinlet& etat, core::MoteurRappels* moteur);

    std::string nom() const override { return "desktop"; }
    void notifier(const std::vector<core::Rappel>& rappels_visibles) override;

  private:
    FenetreBureau& fenetre_;
    core::EtatPinlet& etat_;
    core::MoteurRappels* moteur_;
};

}  // namespace qova::ui
