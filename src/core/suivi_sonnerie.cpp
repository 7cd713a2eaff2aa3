/*
 * Compares each ringing list with the one before by key, in both directions, keeping only the
 * latest keys between calls.
 */
#include "core/suivi_sonnerie.h"

namespace qova::core {

ChangementSonnerie SuiviSonnerie::comparer(const std::vector<Rappel>& sonnent) {
    ChangementSonnerie changement;
    std::set<Cle> cles;
    for (std::size_t i = 0; i < sonnent.size(); ++i) {
        Cle cle{sonnent[i].id, sonnent[i].remote_version};
        if (!vus_.contains(cle)) changement.arrives.push_back(i);
        cles.insert(std::move(cle));
    }
    for (const Cle& cle : vus_)
        if (!cles.contains(cle)) changement.partis.push_back(cle.first);
    // Replaced last, since both loops read the old set.
    vus_ = std::move(cles);
    return changement;
}

}  // namespace qova::core
