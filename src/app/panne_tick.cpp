/*
 * Turns a count of consecutive failures into what to report, keeping no state.
 */
#include "app/panne_tick.h"

namespace qova::app {

RapportPanne rapport_panne(int n) {
    if (n == 1) return RapportPanne::premiere;
    // `n > 0` keeps zero out, since 0 % 300 is 0.
    if (n == 10 || n == 60 || (n > 0 && n % 300 == 0)) return RapportPanne::rappel;
    return RapportPanne::rien;
}

}  // namespace qova::app
