// Reaching the user outside the note window.
#include <set>

#include "app/application.h"
#include "app/log.h"
#include "core/moteur.h"
#include "platform/system/journal.h"
#include "ui/canal_alertes.h"

namespace qova::app {
// Builds the alert channel, whose actions lead back to the reminder decisions and the note window.
// canaux_ owns it; alertes_ is a plain pointer, taken before the move empties the local one.
void Application::_creer_alertes() {
    ui::ActionsAlerte actions;
    actions.terminer = [this](const std::string& id) { actions_->terminer(id); };
    actions.reporter = [this](const std::string& id) {
        actions_->reporter(id, core::REPORT_NOTIFICATION);
    };
    actions.montrer = [this] { _montrer(); };
    auto alertes =
        std::make_unique<ui::CanalAlertes>(*root_, std::move(actions), reglages_.alertes);
    alertes_ = alertes.get();
    canaux_.push_back(std::move(alertes));
}

void Application::_regler_alertes() {
    // Before the channel exists there is nothing to adjust: its creation reads the settings in
    // force at that time.
    if (alertes_) alertes_->regler(reglages_.alertes);
}

}  // namespace qova::app
