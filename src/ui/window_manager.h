#pragma once

#include <vector>

#include "core/rappel.h"

namespace qova::ui {

// The note window as the controller and the desktop channel see it: what it shows and the
// operations that move it; nothing else moves it.
class WindowManager {
  public:
    virtual ~WindowManager() = default;
    // The three lists in display order.
    virtual void afficher(const std::vector<core::Rappel>& sonnent,
                          const std::vector<core::Rappel>& a_venir,
                          const std::vector<core::Rappel>& notes) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void raise_for_alert() = 0;
    virtual void restore_position() = 0;
    virtual void save_position() = 0;
    virtual void startup() = 0;
};

}  // namespace qova::ui
