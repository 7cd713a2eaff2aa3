#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/processes/fils.h"

namespace qova::app {

// Background threads that the controller lets finish, within a limit, before it stops: a
// sentence still being understood when the user quits is stored rather than lost. A thread
// outliving the limit stays with the program's threads (platform/processes/fils.h), which the stop
// waits for last; what it uses, it owns.
class SuiviFils {
  public:
    // Starts `travail` on a thread named `nom` (platform::lancer_fil) and follows it until it
    // ends.
    void lancer(std::string nom, std::function<void()> travail);
    // Waits until every thread started here has ended or `delai` has passed; whether all ended.
    bool attendre(std::chrono::milliseconds delai);

  private:
    std::mutex verrou_;
    std::vector<platform::Fil> fils_;
};

}  // namespace qova::app
