// Linked into the programs whose tests drive the real pointer and keyboard of their display.
// Run on a user's desktop they would move the mouse and type into the focused window, so they
// refuse any display but the private one scripts/test-env.sh started and named in
// QOVA_ECRAN_PRIVE.
#include <cstdlib>
#include <string>

#include "support/conditions.h"

namespace {

std::optional<std::string> ecran_prive() {
    const char* prive = std::getenv("QOVA_ECRAN_PRIVE");
    const char* ecran = std::getenv("DISPLAY");
    if (prive && *prive && ecran && std::string(ecran) == prive) return std::nullopt;
    return std::string("these tests drive the real pointer and keyboard of DISPLAY=") +
           (ecran ? ecran : "(unset)") +
           ", which is not the private display of scripts/test-env.sh (QOVA_ECRAN_PRIVE=" +
           (prive ? prive : "(unset)") + "). Run them with: source scripts/test-env.sh; ctest";
}

[[maybe_unused]] const bool inscrit = qova::test::exiger(&ecran_prive);

}  // namespace
