#include "app/suivi_fils.h"

#include "app/fils.h"

namespace qova::app {
namespace {

// Uncounts the thread however `travail` ends, an exception included.
struct Decompte {
    std::function<void()> fin;
    ~Decompte() { fin(); }
};

}  // namespace

void SuiviFils::lancer(std::string nom, std::function<void()> travail) {
    auto etat = etat_;
    auto finir = [etat] {
        std::lock_guard garde(etat->verrou);
        --etat->en_cours;
        etat->fini.notify_all();
    };
    {
        std::lock_guard garde(etat->verrou);
        ++etat->en_cours;
    }
    try {
        lancer_fil(std::move(nom), [finir, travail = std::move(travail)] {
            Decompte decompte{finir};
            travail();
        });
    } catch (...) {
        finir();
        throw;
    }
}

bool SuiviFils::attendre(std::chrono::milliseconds delai) {
    std::unique_lock verrou(etat_->verrou);
    return etat_->fini.wait_for(verrou, delai, [this] { return etat_->en_cours == 0; });
}

}  // namespace qova::app
