#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace qova::app {

// Background threads that the controller lets finish, within a limit, before it stops: a
// sentence still being understood when the user quits is stored rather than lost. The threads
// stay detached and share what they count, so a thread outliving the limit touches nothing
// that was freed.
class SuiviFils {
  public:
    // Starts `travail` on a thread named `nom` (lancer_fil) and counts it until it ends.
    void lancer(std::string nom, std::function<void()> travail);
    // Waits until every thread started here has ended or `delai` has passed; whether all ended.
    bool attendre(std::chrono::milliseconds delai);

  private:
    struct Etat {
        std::mutex verrou;
        std::condition_variable fini;
        int en_cours = 0;
    };
    std::shared_ptr<Etat> etat_ = std::make_shared<Etat>();
};

}  // namespace qova::app
