// What the user does in the note window, handled on the user-interface thread.
#include <algorithm>

#include "app/application.h"
#include "app/valeurs.h"
#include "core/moteur.h"
#include "i18n/traduction.h"
#include "platform/journal.h"
#include "ui/pinlet_principal.h"
#include "ui/quand.h"

namespace qova::app {
namespace {

auto log() {
    return platform::journal("pinlet");
}

constexpr int REAPPARITION_DEFAUT_MIN = 10;

}  // namespace

void Application::_compris(const std::string& id) {
    if (id.empty()) return;
    moteur->terminer(id);
    log()->info("terminé {}", id);
    fenetre->confirmer(i18n::t("alerte.fait"));
    _rafraichir();
}

void Application::_supprimer(const std::string& id) {
    if (id.empty()) return;
    try {
        moteur->supprimer(id);
    } catch (const core::RappelInconnu&) {
        log()->warn("suppression : rappel {} introuvable", id);
        return;
    }
    log()->info("supprimé {}", id);
    fenetre->confirmer(i18n::t("liste.supprime"));
    _rafraichir();
}

void Application::_reporter(const std::string& id, int secondes) {
    if (id.empty()) return;
    const core::Rappel r = moteur->reporter(id, secondes);
    log()->info("reporté {} de {} s", id, secondes);
    _confirmer_report(r);
}

void Application::_reporter_a(const std::string& id, core::Instant moment) {
    if (id.empty()) return;
    const core::Rappel r = moteur->reporter_a(id, moment);
    log()->info("reporté {} jusqu'à {}", id, r.due_at.value_or(""));
    _confirmer_report(r);
}

void Application::_confirmer_report(const core::Rappel& r) {
    fenetre->confirmer(i18n::t("report.fait", {{"quand", ui::quand_lisible(r.echeance())}}), 5000);
    _rafraichir();
}

void Application::_masquer() {
    etat.masquer();
    // A failed write of the saved position must not keep the window up.
    try {
        fenetre->save_position();
    } catch (const std::exception& erreur) {
        log()->warn("position non enregistrée : {}", erreur.what());
    }
    fenetre->hide();
    const int minutes = std::max(
        1, lire_entier(config.get({"ui", "reapparition_minutes"}), REAPPARITION_DEFAUT_MIN));
    root->annuler(_reapparition);
    _reapparition = root->apres(minutes * 60000, [this] { _reapparaitre(); });
    log()->info("masqué (l'application continue, retour automatique dans {} min)", minutes);
}

void Application::_reapparaitre() {
    _reapparition.reset();
    if (etat.visible()) return;
    log()->info("retour automatique du mémo");
    _montrer();
}

void Application::_montrer() {
    etat.montrer();
    moteur->afficher_tout();
    _rafraichir();
    fenetre->show();
}

void Application::_nav(int direction) {
    if (direction > 0)
        etat.suivant();
    else
        etat.precedent();
    _rafraichir();
}

// The settings window and dictation come later; until then the buttons say so.
void Application::_parametres() {
    fenetre->confirmer(i18n::t("voro.parametres_absents"), 5000);
}

void Application::_micro() {
    fenetre->confirmer(i18n::t("voro.dictee_absente"), 5000);
}

}  // namespace qova::app
