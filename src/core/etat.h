#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/rappel.h"

namespace qova::core {

// The display state of the note window: decides at each refresh whether the window must be
// woken (a ringing reminder never seen before), merely kept up, or left hidden. Lives on the
// user-interface thread only and is never persisted.
class EtatPinlet {
  public:
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* MASQUE = "masque";
    static constexpr const char* ALERTE = "alerte";

    // Takes the current ringing list; true when the window must be woken.
    bool rappels(const std::vector<Rappel>& visibles);

    void masquer();
    void montrer();
    int suivant();
    int precedent();

    const std::string& etat() const { return etat_; }
    int index() const { return index_; }
    bool visible() const { return etat_ != MASQUE; }
    std::optional<std::string> courant_id() const;
    int total() const { return static_cast<int>(ids_.size()); }

  private:
    // A mirrored reminder whose remote version changes counts as a new arrival.
    using Cle = std::pair<std::string, std::optional<std::int64_t>>;

    std::string etat_ = NORMAL;
    int index_ = 0;
    std::set<Cle> vus_;
    std::vector<std::string> ids_;
};

}  // namespace qova::core
