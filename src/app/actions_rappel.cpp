/*
 * Applies the user's decision about one reminder to the engine, then reports it in the memo view.
 * Completing and snoozing go through agir_sur, which turns an unknown reminder into a status
 * message, while supprimer catches that case itself. A decision that succeeds is confirmed first
 * and ends in conclure; a refused one never gets there.
 */
#include "app/actions_rappel.h"

#include <optional>
#include <utility>

#include "app/log.h"
#include "i18n/erreurs.h"
#include "i18n/quand.h"
#include "i18n/traduction.h"

namespace qova::app {
namespace {

constexpr int DUREE_REFUS_MS = 5000;
constexpr int DUREE_REPORT_MS = 5000;

}  // namespace

// The engine, the view and the refresher are held by reference and must outlive this object.
ActionsRappel::ActionsRappel(core::MoteurRappels& moteur, VueMemo& vue,
                             Rafraichissement& rafraichissement, std::function<void()> synchroniser)
    : moteur_(moteur),
      vue_(vue),
      rafraichissement_(rafraichissement),
      synchroniser_(std::move(synchroniser)) {}

// True only when `action` ran to its end. An empty id gives false without a message, and
// exceptions other than RappelInconnu pass through to the caller.
bool ActionsRappel::agir_sur(const std::string& id, const std::function<void()>& action) {
    if (id.empty()) return false;
    try {
        action();
        return true;
    } catch (const core::RappelInconnu& refus) {
        log()->warn("action refusée : {}", refus.what());
        vue_.confirmer(i18n::texte_erreur(refus), DUREE_REFUS_MS);
        rafraichissement_.rafraichir();  // the card of the vanished reminder goes away
        return false;
    }
}

void ActionsRappel::terminer(const std::string& id) {
    if (!agir_sur(id, [&] { moteur_.terminer(id); })) return;
    log()->info("terminé {}", id);
    vue_.confirmer(i18n::t("alerte.fait"), VueMemo::DUREE_CONFIRMATION_MS);
    conclure();
}

void ActionsRappel::supprimer(const std::string& id) {
    if (id.empty()) return;
    try {
        moteur_.supprimer(id);
    } catch (const core::RappelInconnu&) {
        log()->warn("suppression : rappel {} introuvable", id);
        return;
    }
    log()->info("supprimé {}", id);
    vue_.confirmer(i18n::t("liste.supprime"), VueMemo::DUREE_CONFIRMATION_MS);
    conclure();
}

void ActionsRappel::reporter(const std::string& id, int secondes) {
    // Filled inside the lambda; dereferencing it below is valid because agir_sur returns true only
    // after the assignment.
    std::optional<core::Rappel> r;
    if (!agir_sur(id, [&] { r = moteur_.reporter(id, secondes); })) return;
    log()->info("reporté {} de {} s", id, secondes);
    confirmer_report(*r);
}

void ActionsRappel::reporter_a(const std::string& id, core::Instant moment) {
    std::optional<core::Rappel> r;
    if (!agir_sur(id, [&] { r = moteur_.reporter_a(id, moment); })) return;
    log()->info("reporté {} jusqu'à {}", id, core::iso(r->due_at).value_or(""));
    confirmer_report(*r);
}

// The time shown comes from the reminder the engine returned, not from the delay or moment asked
// for.
void ActionsRappel::confirmer_report(const core::Rappel& r) {
    vue_.confirmer(i18n::t("report.fait", {{"quand", i18n::quand_lisible(r.echeance())}}),
                   DUREE_REPORT_MS);
    conclure();
}

void ActionsRappel::conclure() {
    rafraichissement_.rafraichir();
    // The callback may be empty, and calling an empty std::function would throw.
    if (synchroniser_) synchroniser_();
}

}  // namespace qova::app
