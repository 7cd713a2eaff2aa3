#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/synchronisation.h"
#include "platform/processes/fils.h"

namespace qova::core {
class MoteurRappels;
class Storage;
}  // namespace qova::core

namespace qova::app {

// The one thread "synchro" that runs the sync passes for the whole time sync is on, one pass at
// a time: each pass pushes then pulls every backend it was handed, over the connections those
// backends keep between passes. Passes never overlap and are not queued.
//
// How long the periodic passes wait after failed ones: `premier` after the first, then twice
// the previous wait, up to `plafond`.
struct RepliSynchro {
    std::chrono::milliseconds premier{10'000};
    std::chrono::milliseconds plafond{300'000};
};

// A service that does not answer is asked again less and less often (RepliSynchro), and the
// first pass that succeeds ends the wait. The outage is logged once when it begins and once
// when it ends, not at every pass.
class FilSynchro {
  public:
    using Repli = RepliSynchro;

    // The passes change reminders through `moteur`, the engine of `storage` that the rest of
    // the program uses, so that they take its lock. `changement` is called on that thread after
    // a pass that changed the store.
    FilSynchro(std::shared_ptr<core::Storage> storage, std::shared_ptr<core::MoteurRappels> moteur,
               std::function<void()> changement, Repli repli = {});
    // Stops the thread as `arreter` does, within ATTENTE_ARRET.
    ~FilSynchro();
    FilSynchro(const FilSynchro&) = delete;
    FilSynchro& operator=(const FilSynchro&) = delete;

    // Starts a pass with `backends` unless one is running; whether it started. A pass keeps
    // the backends it started with, whatever a reload puts in their place. A `periodique` pass
    // (the timer's, not one the user's decision or command asked for) is not started while
    // the back-off after failed passes lasts.
    bool demander(Synchros backends, bool periodique = false);
    bool en_cours() const;
    // Interrupts the exchange under way, ends the thread and joins it, waiting at most `delai`;
    // whether it ended in time. A thread late beyond that stays with the program's threads
    // (platform/processes/fils.h): it owns all it uses.
    bool arreter(std::chrono::milliseconds delai);

    static constexpr std::chrono::milliseconds ATTENTE_ARRET{3000};

  private:
    struct Etat;
    static void boucle(const std::shared_ptr<Etat>& etat);
    static void passer(Etat& etat, const Synchros& backends);

    std::shared_ptr<Etat> etat_;
    platform::Fil fil_;
};

}  // namespace qova::app
