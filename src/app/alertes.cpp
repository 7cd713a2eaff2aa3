// Reaching the user outside the note window, and the reminders that fell due while the memo
// was not running or the machine slept.
#include <set>

#include "app/application.h"
#include "app/log.h"
#include "core/moteur.h"
#include "platform/system/journal.h"
#include "ui/canal_alertes.h"
#include "ui/quand.h"

namespace qova::app {
void Application::_creer_alertes() {
    ui::ActionsAlerte actions;
    actions.terminer = [this](const std::string& id) { _compris(id); };
    actions.reporter = [this](const std::string& id) { _reporter(id, core::REPORT_NOTIFICATION); };
    actions.montrer = [this] { _montrer(); };
    auto alertes =
        std::make_unique<ui::CanalAlertes>(*root_, std::move(actions), reglages_.alertes);
    alertes_ = alertes.get();
    canaux_.push_back(std::move(alertes));
}

void Application::_regler_alertes() {
    if (alertes_) alertes_->regler(reglages_.alertes);
}

// Late reminders ring together, once; those later than the user accepts are finished unrung.
void Application::_rattraper(const std::vector<core::Rappel>& visibles, core::Instant depuis,
                             core::Instant maintenant) {
    auto retards = en_retard(visibles, depuis, maintenant);
    if (retards.empty()) return;
    const int max_heures = reglages_.alertes.retard_max_heures;
    if (max_heures > 0) {
        const std::chrono::hours limite(max_heures);
        std::erase_if(retards, [&](const auto& retard) {
            if (retard.second <= limite) return false;
            try {
                moteur_->terminer(retard.first);
            } catch (const core::RappelInconnu&) {
                return true;  // deleted meanwhile from a terminal
            }
            log()->info("rappel {} en retard de {} : terminé sans sonner", retard.first,
                        ui::retard_lisible(retard.second));
            return true;
        });
    }
    if (retards.empty()) return;
    log()->info("{} rappel(s) en retard", retards.size());
    std::set<std::string> ids;
    for (const auto& [id, retard] : retards) {
        ids.insert(id);
        retards_[id] = retard;
    }
    if (alertes_) alertes_->annoncer_retards(std::move(ids));
}

}  // namespace qova::app
