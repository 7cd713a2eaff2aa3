#include "platform/processes/bibliotheque_differee.h"

#include <stdexcept>

namespace qova::platform {

void* BibliothequeDifferee::symbole(const char* fonction) {
    std::call_once(ouverture_, [this] {
        bibliotheque_.emplace(std::initializer_list<const char*>{nom_.c_str()},
                              std::initializer_list<const char*>{});
        // Kept for the whole process: what it made may outlive any caller.
        bibliotheque_->garder();
    });
    if (!bibliotheque_->chargee()) throw std::runtime_error("bibliothèque introuvable : " + nom_);
    void* adresse = bibliotheque_->symbole(fonction);
    if (adresse == nullptr)
        throw std::runtime_error("fonction absente de " + nom_ + " : " + fonction);
    return adresse;
}

}  // namespace qova::platform
