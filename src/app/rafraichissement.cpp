/*
 * Brings the store's state to the view and makes due reminders ring. A tick first decides whether
 * there is work, then runs the engine's pass, sorts out late reminders and ends with a refresh.
 * The refresh takes one snapshot and uses it for the watch, the lateness marks, the ringing
 * comparison and the view, so that they agree. The catch-up fills retards_ and must precede the
 * refresh, which trims and shows it.
 */
#include "app/rafraichissement.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/log.h"
#include "i18n/quand.h"

namespace qova::app {

Rafraichissement::Rafraichissement(core::MoteurRappels& moteur, VueMemo& vue,
                                   const core::Reglages::Alertes& alertes,
                                   std::function<void()> apres,
                                   core::MoteurRappels::Horloge horloge)
    : moteur_(moteur),
      vue_(vue),
      alertes_(alertes),
      apres_(std::move(apres)),
      horloge_(std::move(horloge)) {}

void Rafraichissement::rafraichir() {
    // Read before the lists: a minute that turns meanwhile is then refreshed again.
    const core::Instant maintenant = horloge_();
    const core::Instantane vue = moteur_.instantane();
    veille_.vu(vue, maintenant);
    // A reminder that no longer rings loses its mark, so that it would not be shown as late by an
    // old delay if it rang again.
    std::erase_if(retards_, [&vue](const auto& retard) {
        return std::none_of(vue.sonnent.begin(), vue.sonnent.end(),
                            [&retard](const core::Rappel& r) { return r.id == retard.first; });
    });
    vue_.marquer_retards(retards_);
    const core::ChangementSonnerie changement = suivi_sonnerie_.comparer(vue.sonnent);
    vue_.notifier(vue, changement);
    if (apres_) apres_();
}

void Rafraichissement::tick(std::chrono::steady_clock::time_point monotone) {
    const core::Instant maintenant = horloge_();
    // A sleep or the start always looks for late reminders; otherwise only news does work.
    const auto absence = rattrapage_.absence(maintenant, monotone);
    // The absence is computed before this exit, even on idle ticks, because that call records the
    // clocks the next tick compares with.
    if (!absence && !veille_.a_faire(moteur_.storage().version(), maintenant)) return;
    auto visibles = moteur_.tick();
    if (absence) rattraper(visibles, *absence, maintenant);
    rafraichir();
}

// Late reminders ring together, once; those later than the user accepts are finished unrung.
void Rafraichissement::rattraper(const std::vector<core::Rappel>& visibles, core::Instant depuis,
                                 core::Instant maintenant) {
    auto retards = en_retard(visibles, depuis, maintenant);
    if (retards.empty()) return;
    const int max_heures = alertes_.retard_max_heures;
    // Zero or less means no limit. With 12, a reminder exactly 12 hours late still rings, and one
    // late by a second more is finished.
    if (max_heures > 0) {
        const std::chrono::hours limite(max_heures);
        // The predicate also acts: it finishes each reminder it removes, so what is left in
        // retards is what will be announced.
        std::erase_if(retards, [&](const auto& retard) {
            if (retard.second <= limite) return false;
            try {
                moteur_.terminer(retard.first);
            } catch (const core::RappelInconnu&) {
                return true;  // deleted meanwhile from a terminal
            }
            log()->info("rappel {} en retard de {} : terminé sans sonner", retard.first,
                        i18n::retard_lisible(retard.second));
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
    vue_.annoncer_retards(std::move(ids));
}

}  // namespace qova::app
