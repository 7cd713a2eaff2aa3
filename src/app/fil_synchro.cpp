#include "app/fil_synchro.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "app/fils.h"
#include "app/log.h"
#include "core/storage.h"

namespace qova::app {
namespace {

// Each backend pushes, then pulls; a source that does not answer ends only its own part of the
// pass (no pull after a failed push).
void synchroniser(const Synchros& backends, core::Storage& storage) {
    for (const auto& backend : backends) {
        try {
            backend->push(storage);
            backend->pull(storage);
        } catch (const sync::SourceIndisponible& e) {
            log()->warn("{} : {}", backend->nom(), e.what());
        }
    }
}

// The store's version, or nothing when it cannot be read: then a refresh is due anyway.
std::optional<core::VersionBase> version_lue(core::Storage& storage) {
    try {
        return storage.version();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

struct FilSynchro::Etat {
    std::shared_ptr<core::Storage> storage;
    std::function<void()> changement;
    // Set by `demander`, cleared by the thread when the pass ends however it ends.
    std::atomic<bool> en_cours = false;

    std::mutex verrou;
    std::condition_variable reveil;  // a pass is asked for, or the stop
    std::condition_variable fin;     // the thread has ended
    std::optional<Synchros> demande;
    Synchros en_passe;  // the running pass's backends, for `arreter` to interrupt
    bool arret = false;
    bool termine = false;
};

FilSynchro::FilSynchro(std::shared_ptr<core::Storage> storage, std::function<void()> changement)
    : etat_(std::make_shared<Etat>()) {
    etat_->storage = std::move(storage);
    etat_->changement = std::move(changement);
    fil_ = fil_nomme("synchro", [etat = etat_] { boucle(etat); });
}

FilSynchro::~FilSynchro() {
    arreter(ATTENTE_ARRET);
}

bool FilSynchro::demander(Synchros backends) {
    if (backends.empty() || etat_->en_cours.exchange(true)) return false;
    {
        std::lock_guard garde(etat_->verrou);
        if (etat_->arret) {
            etat_->en_cours = false;
            return false;
        }
        etat_->demande = std::move(backends);
    }
    etat_->reveil.notify_one();
    return true;
}

bool FilSynchro::en_cours() const {
    return etat_->en_cours;
}

bool FilSynchro::arreter(std::chrono::milliseconds delai) {
    if (!fil_.joinable()) return true;
    std::unique_lock verrou(etat_->verrou);
    etat_->arret = true;
    for (const auto& backend : etat_->en_passe) backend->interrompre();
    etat_->reveil.notify_one();
    const bool fini = etat_->fin.wait_for(verrou, delai, [this] { return etat_->termine; });
    verrou.unlock();
    if (fini)
        fil_.join();
    else
        fil_.detach();
    return fini;
}

void FilSynchro::boucle(const std::shared_ptr<Etat>& etat) {
    for (;;) {
        Synchros backends;
        {
            std::unique_lock verrou(etat->verrou);
            etat->reveil.wait(verrou, [&] { return etat->arret || etat->demande; });
            if (etat->arret) break;
            backends = std::move(*etat->demande);
            etat->demande.reset();
            etat->en_passe = backends;
        }
        passer(*etat, backends);
        std::lock_guard garde(etat->verrou);
        etat->en_passe.clear();
    }
    std::lock_guard garde(etat->verrou);
    etat->termine = true;
    etat->fin.notify_all();
}

void FilSynchro::passer(Etat& etat, const Synchros& backends) {
    const auto avant = version_lue(*etat.storage);
    // Anything else that breaks the pass is logged CRITICAL; later passes still run.
    contenir_exceptions([&] { synchroniser(backends, *etat.storage); });
    const auto apres = version_lue(*etat.storage);
    etat.en_cours = false;
    if (!avant || !apres || *avant != *apres) contenir_exceptions(etat.changement);
}

}  // namespace qova::app
