// What the user does in the note window, handled on the user-interface thread.
#include <algorithm>
#include <limits>

#include "app/application.h"
#include "app/log.h"
#include "core/caracteres.h"
#include "core/moteur.h"
#include "i18n/traduction.h"
#include "platform/system/journal.h"
#include "ui/pinlet_principal.h"
#include "ui/quand.h"

namespace qova::app {
namespace {

constexpr int REAPPARITION_MAX_MIN = std::numeric_limits<int>::max() / 60000;
// As for a refused rewrite: the first characters of the refusal go to the status line.
constexpr std::size_t REFUS_MAX = 60;

}  // namespace

bool Application::_agir_sur(const std::string& id, const std::function<void()>& action) {
    if (id.empty()) return false;
    try {
        action();
        return true;
    } catch (const core::RappelInconnu& refus) {
        log()->warn("action refusée : {}", refus.what());
        fenetre_->confirmer(core::premiers_caracteres(refus.what(), REFUS_MAX), 5000);
        _rafraichir();  // the card of the vanished reminder goes away
        return false;
    }
}

void Application::_compris(const std::string& id) {
    if (!_agir_sur(id, [&] { moteur_->terminer(id); })) return;
    log()->info("terminé {}", id);
    fenetre_->confirmer(i18n::t("alerte.fait"));
    _rafraichir();
    _synchroniser_reseau();
}

void Application::_supprimer(const std::string& id) {
    if (id.empty()) return;
    try {
        moteur_->supprimer(id);
    } catch (const core::RappelInconnu&) {
        log()->warn("suppression : rappel {} introuvable", id);
        return;
    }
    log()->info("supprimé {}", id);
    fenetre_->confirmer(i18n::t("liste.supprime"));
    _rafraichir();
    _synchroniser_reseau();
}

void Application::_reporter(const std::string& id, int secondes) {
    std::optional<core::Rappel> r;
    if (!_agir_sur(id, [&] { r = moteur_->reporter(id, secondes); })) return;
    log()->info("reporté {} de {} s", id, secondes);
    _confirmer_report(*r);
}

void Application::_reporter_a(const std::string& id, core::Instant moment) {
    std::optional<core::Rappel> r;
    if (!_agir_sur(id, [&] { r = moteur_->reporter_a(id, moment); })) return;
    log()->info("reporté {} jusqu'à {}", id, core::iso(r->due_at).value_or(""));
    _confirmer_report(*r);
}

void Application::_confirmer_report(const core::Rappel& r) {
    fenetre_->confirmer(i18n::t("report.fait", {{"quand", ui::quand_lisible(r.echeance())}}), 5000);
    _rafraichir();
    // A decision on a mirrored reminder reaches the service without waiting for the interval.
    _synchroniser_reseau();
}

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
