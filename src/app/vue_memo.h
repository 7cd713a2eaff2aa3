#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>

#include "core/moteur.h"
#include "core/suivi_sonnerie.h"

namespace qova::app {

// What the controller's decisions ask of the note window and of the other channels that
// show reminders; the controller implements it over the toolkit. User-interface thread.
class VueMemo {
  public:
    static constexpr int DUREE_CONFIRMATION_MS = 3500;

    virtual ~VueMemo() = default;
    // A short message on the status line, for `duree_ms`.
    virtual void confirmer(const std::string& message, int duree_ms) = 0;
    // A sentence given back to the input box, as the user typed it.
    virtual void inserer_texte(const std::string& texte) = 0;
    // The ringing reminders that were late when they started ringing, and by how much.
    virtual void marquer_retards(const std::map<std::string, std::chrono::seconds>& retards) = 0;
    // One state of the store, and what changed in the ringing list, to every channel.
    virtual void notifier(const core::Instantane& vue,
                          const core::ChangementSonnerie& changement) = 0;
    // Reminders that fell due while the memo was away: they ring together, once.
    virtual void annoncer_retards(std::set<std::string> ids) = 0;
};

}  // namespace qova::app
