#include "app/fil_synchro.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "app/log.h"
#include "core/moteur.h"
#include "core/storage.h"
#include "platform/processes/fils.h"

namespace qova::app {
namespace {

// Each backend pushes, then pulls; a source that does not answer ends only its own part of the
// pass (no pull after a failed push). `en_panne` holds the backends whose last pass failed, so
// that an outage is logged when it begins and when it ends only. Whether every backend answered.
bool synchroniser(const Synchros& backends, core::MoteurRappels& moteur,
                  std::set<std::string>& en_panne) {
    bool joignables = true;
    for (const auto& backend : backends) {
        try {
            backend->push(moteur);
            backend->pull(moteur);
            if (en_panne.erase(backend->nom()) > 0)
                log()->info("{} : de nouveau joignable", backend->nom());
        } catch (const sync::SourceIndisponible& e) {
            joignables = false;
            if (en_panne.insert(backend->nom()).second)
                log()->warn("{} : {} (nouvel essai de moins en moins souvent)", backend->nom(),
                            e.what());
        }
    }
    return joignables;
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
    std::shared_ptr<core::MoteurRappels> moteur;  // on `storage`, shared with the controller
    std::function<void()> changement;
    Repli repli;
    std::set<std::string> en_panne;  // the sync thread's alone
    // Set by `demander`, cleared by the thread when the pass ends however it ends.
    std::atomic<bool> en_cours = false;

    std::mutex verrou;
    std::condition_variable reveil;  // a pass is asked for, or the stop
    std::optional<Synchros> demande;
    Synchros en_passe;  // the running pass's backends, for `arreter` to interrupt
    bool arret = false;
    // The back-off: no periodic pass before `prochain_essai`; `attente` is the last wait set,
    // zero while the service answers.
    std::chrono::steady_clock::time_point prochain_essai{};
    std::chrono::milliseconds attente{0};

    void noter_passe(bool reussie) {
        std::lock_guard garde(verrou);
        attente = reussie ? std::chrono::milliseconds(0)
                          : std::min(repli.plafond, attente.count() ? 2 * attente : repli.premier);
        prochain_essai = std::chrono::steady_clock::now() + attente;
    }
};

FilSynchro::FilSynchro(std::shared_ptr<core::Storage> storage,
                       std::shared_ptr<core::MoteurRappels> moteur,
                       std::function<void()> changement, Repli repli)
    : etat_(std::make_shared<Etat>()) {
    etat_->storage = std::move(storage);
    etat_->moteur = std::move(moteur);
    etat_->changement = std::move(changement);
    etat_->repli = repli;
    fil_ = platform::lancer_fil("synchro", [etat = etat_] { boucle(etat); });
}

FilSynchro::~FilSynchro() {
    arreter(ATTENTE_ARRET);
}

bool FilSynchro::demander(Synchros backends, bool periodique) {
    if (backends.empty() || etat_->en_cours.exchange(true)) return false;
    {
        std::lock_guard garde(etat_->verrou);
        if (etat_->arret ||
            (periodique && std::chrono::steady_clock::now() < etat_->prochain_essai)) {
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
    {
        std::lock_guard garde(etat_->verrou);
        etat_->arret = true;
        for (const auto& backend : etat_->en_passe) backend->interrompre();
    }
    etat_->reveil.notify_one();
    const bool fini = fil_.attendre(delai);
    fil_ = {};  // a late thread is the program's list's to wait for now, not this one's again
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
}

void FilSynchro::passer(Etat& etat, const Synchros& backends) {
    const auto avant = version_lue(*etat.storage);
    // Anything else that breaks the pass is logged CRITICAL; later passes still run.
    // Only an unreachable service moves the back-off: a pass broken otherwise leaves it as it was.
    std::optional<bool> joignables;
    platform::contenir_exceptions(
        [&] { joignables = synchroniser(backends, *etat.moteur, etat.en_panne); });
    if (joignables) etat.noter_passe(*joignables);
    const auto apres = version_lue(*etat.storage);
    etat.en_cours = false;
    if (!avant || !apres || *avant != *apres) platform::contenir_exceptions(etat.changement);
}

}  // namespace qova::app
