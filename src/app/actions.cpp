// What the user does to the note window itself, handled on the user-interface thread.
#include <algorithm>
#include <limits>

#include "app/application.h"
#include "app/log.h"
#include "core/moteur.h"
#include "platform/system/journal.h"
#include "ui/pinlet_principal.h"

namespace qova::app {
namespace {

constexpr int REAPPARITION_MAX_MIN = std::numeric_limits<int>::max() / 60000;

}  // namespace

void Application::_masquer() {
    etat_.masquer();
    // A failed write of the saved position must not keep the window up.
    try {
        fenetre_->save_position();
    } catch (const std::exception& erreur) {
        log()->warn("position non enregistrée : {}", erreur.what());
    }
    fenetre_->hide();
    // Clamped so that the delay in milliseconds still fits the timer's int.
    const int minutes = std::clamp(reglages_.ui.reapparition_minutes, 1, REAPPARITION_MAX_MIN);
    root_->annuler(reapparition_);
    reapparition_ = root_->apres(minutes * 60000, [this] { _reapparaitre(); });
    log()->info("masqué (l'application continue, retour automatique dans {} min)", minutes);
}

void Application::_reapparaitre() {
    reapparition_.reset();
    if (etat_.visible()) return;
    log()->info("retour automatique du mémo");
    _montrer();
}

void Application::_montrer() {
    etat_.montrer();
    moteur_->afficher_tout();
    _rafraichir();
    fenetre_->show();
}

void Application::_nav(int direction) {
    if (direction > 0)
        etat_.suivant();
    else
        etat_.precedent();
    _rafraichir();
}

}  // namespace qova::app
