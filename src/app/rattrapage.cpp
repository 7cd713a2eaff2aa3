/*
 * Spots an absence by comparing the progress of two clocks between ticks, then measures how late
 * the reminders due during it are.
 */
#include "app/rattrapage.h"

namespace qova::app {

using namespace std::chrono;

std::optional<core::Instant> Rattrapage::absence(core::Instant mur,
                                                 steady_clock::time_point monotone) {
    const auto precedent = std::exchange(precedent_, std::make_pair(mur, monotone));
    if (!precedent) return core::Instant::min();
    // If the wall clock gained 10 minutes and the monotonic one 1 second, the gap of 9 min 59 s
    // counts as a sleep. A wall clock set back gives a negative gap, hence no absence.
    const auto avance = (mur - precedent->first) - (monotone - precedent->second);
    if (avance > SAUT_SOMMEIL) return precedent->first;
    return std::nullopt;
}

std::map<std::string, seconds> en_retard(const std::vector<core::Rappel>& visibles,
                                         core::Instant depuis, core::Instant maintenant) {
    std::map<std::string, seconds> retards;
    for (const auto& r : visibles) {
        const auto echeance = r.echeance();
        if (!echeance || *echeance <= depuis) continue;
        const auto retard = duration_cast<seconds>(maintenant - *echeance);
        if (retard >= RETARD_MIN) retards[r.id] = retard;
    }
    return retards;
}

}  // namespace qova::app
