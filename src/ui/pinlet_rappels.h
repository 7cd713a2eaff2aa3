#pragma once

#include <functional>
#include <string>

#include "core/reglages.h"
#include "core/temps.h"

namespace qova::ui {

// The controller's operations the note window calls, on the user-interface thread. Each must
// return quickly: slow work goes to a background thread on the controller's side.
struct Rappels {
    std::function<void(const std::string& texte)> on_saisie;
    std::function<void(const std::string& id)> on_compris;
    std::function<void(const std::string& id)> on_supprimer;
    std::function<void(const std::string& id, int secondes)> on_reporter;
    std::function<void(const std::string& id, core::Instant moment)> on_reporter_a;
    std::function<void(const std::string& id, const std::string& texte)> on_modifier;
    std::function<void()> on_masquer;
    std::function<void(int direction)> on_nav;  // never called by the window itself
    std::function<void()> on_parametres;
    std::function<void()> on_micro;
};

// Window settings read from the configuration at start.
using Reglages = core::Reglages::Fenetre;

}  // namespace qova::ui
