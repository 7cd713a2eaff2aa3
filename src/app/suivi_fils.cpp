/*
 * Runs work on background threads and keeps a handle on each one so that a stop can wait for them
 * together. Handles of ended threads are dropped at each start and after each wait.
 */
#include "app/suivi_fils.h"

#include <algorithm>

namespace qova::app {

void SuiviFils::lancer(std::string nom, std::function<void()> travail) {
    platform::Fil fil = platform::lancer_fil(std::move(nom), std::move(travail));
    std::lock_guard garde(verrou_);
    std::erase_if(fils_, [](const platform::Fil& f) { return f.fini(); });
    fils_.push_back(std::move(fil));
}

bool SuiviFils::attendre(std::chrono::milliseconds delai) {
    std::vector<platform::Fil> fils;
    {
        // The wait runs on a copy, so the lock is not held for up to `delai`.
        std::lock_guard garde(verrou_);
        fils = fils_;
    }
    const auto limite = std::chrono::steady_clock::now() + delai;
    bool tous = true;
    for (platform::Fil& fil : fils) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        // One deadline serves all threads: with 1000 ms, a first wait of 700 leaves 300. The call
        // stands before `&& tous`, so one failure does not skip the later threads.
        tous = fil.attendre(std::max(reste, std::chrono::milliseconds(0))) && tous;
    }
    std::lock_guard garde(verrou_);
    std::erase_if(fils_, [](const platform::Fil& f) { return f.fini(); });
    return tous;
}

}  // namespace qova::app
