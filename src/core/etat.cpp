/*
 * Keeps the selected reminder and the display mode consistent as the ringing list changes. Each
 * refresh replaces the ids, and the index is then found again by id.
 */
#include "core/etat.h"

#include <algorithm>

namespace qova::core {

bool EtatPinlet::rappels(const std::vector<Rappel>& visibles, bool nouveau) {
    // Read before `ids_` is cleared, since the index only has meaning in the old list.
    const std::optional<std::string> courant = courant_id();

    ids_.clear();
    for (const Rappel& r : visibles) ids_.push_back(r.id);

    const auto trouve = courant ? std::find(ids_.begin(), ids_.end(), *courant) : ids_.end();
    index_ = trouve == ids_.end() ? 0 : static_cast<int>(trouve - ids_.begin());

    if (ids_.empty()) {
        if (etat_ == Affichage::alerte) etat_ = Affichage::normal;
        return false;
    }
    // A hidden window stays hidden until a new reminder arrives.
    if (etat_ == Affichage::masque && !nouveau) return false;
    etat_ = Affichage::alerte;
    return nouveau;
}

void EtatPinlet::masquer() {
    etat_ = Affichage::masque;
}

void EtatPinlet::montrer() {
    etat_ = ids_.empty() ? Affichage::normal : Affichage::alerte;
}

int EtatPinlet::suivant() {
    if (!ids_.empty()) index_ = (index_ + 1) % total();
    return index_;
}

int EtatPinlet::precedent() {
    // Adding the total avoids a negative remainder: from 0 of 3, (0 - 1 + 3) % 3 = 2.
    if (!ids_.empty()) index_ = (index_ - 1 + total()) % total();
    return index_;
}

std::optional<std::string> EtatPinlet::courant_id() const {
    if (index_ < 0 || index_ >= total()) return std::nullopt;
    return ids_[index_];
}

}  // namespace qova::core
