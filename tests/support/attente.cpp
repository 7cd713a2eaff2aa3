/*
 * Polls a condition against the steady clock, sleeping between checks.
 */
#include "support/attente.h"

#include <thread>

namespace qova::test {

bool attendre_que(const std::function<bool()>& condition, std::chrono::milliseconds delai,
                  std::chrono::milliseconds pas) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
        if (condition()) return true;
        std::this_thread::sleep_for(pas);
    }
    // One last check after the deadline, so even a zero delay tests once.
    return condition();
}

}  // namespace qova::test
