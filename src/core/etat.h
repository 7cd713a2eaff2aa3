#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/rappel.h"

namespace qova::core {

// The display state of the note window: decides at each refresh whether the window must be
// woken (a ringing reminder never seen before, as `SuiviSonnerie` tells), merely kept up, or
// left hidden. Lives on the user-interface thread only and is never persisted.
class EtatPinlet {
  public:
    enum class Affichage { normal, masque, alerte };

    // Takes the current ringing list and whether a reminder in it was not ringing before;
    // true when the window must be woken.
    bool rappels(const std::vector<Rappel>& visibles, bool nouveau);

    void masquer();
    void montrer();
    int suivant();
    int precedent();

    Affichage etat() const { return etat_; }
    int index() const { return index_; }
    bool visible() const { return etat_ != Affichage::masque; }
    std::optional<std::string> courant_id() const;
    int total() const { return static_cast<int>(ids_.size()); }

  private:
    Affichage etat_ = Affichage::normal;
    int index_ = 0;
    std::vector<std::string> ids_;
};

}  // namespace qova::core
