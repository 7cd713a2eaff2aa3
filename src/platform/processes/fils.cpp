#include "platform/processes/fils.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "platform/system/journal.h"
#include "platform/system/systeme.h"

namespace qova::platform {

struct ListeFils::Etat {
    mutable std::mutex verrou;
    std::condition_variable fin;  // a thread of the list has ended, or the stop is asked
    std::list<std::shared_ptr<Fil::Entree>> entrees;
    std::atomic<bool> arret = false;  // set under the lock

    // Takes out of the list the ended threads that `garder` does not keep, for their joining
    // outside the lock.
    template <typename Garder>
    std::vector<std::shared_ptr<Fil::Entree>> prendre_finis(Garder garder);
};

struct Fil::Entree {
    std::string nom;
    std::thread fil;
    bool fini = false;  // under the list's lock
    std::shared_ptr<ListeFils::Etat> liste;
};

namespace {

// How long a process ending without the stop waits for its threads.
constexpr std::chrono::seconds ATTENTE_SORTIE{1};

thread_local std::string nom_donne;
std::thread::id fil_principal;
std::terminate_handler precedent = nullptr;

std::shared_ptr<spdlog::logger> log() {
    return journal("pinlet");
}

void journaliser_non_geree(const std::string& message, std::exception_ptr erreur) noexcept {
    try {
        journaliser_exception(*log(), spdlog::level::critical, message, erreur);
        vider_sorties();
    } catch (...) {
        // Nowhere left to report it; the thread or process ends as it would have.
    }
}

std::string message_de_fin() {
    if (std::this_thread::get_id() == fil_principal) return "exception non gérée";
    return fmt::format("exception non gérée dans le thread {}", nom_du_fil());
}

[[noreturn]] void terminer() {
    if (auto erreur = std::current_exception()) journaliser_non_geree(message_de_fin(), erreur);
    if (precedent) precedent();
    std::abort();
}

void joindre_tous(const std::vector<std::shared_ptr<Fil::Entree>>& entrees) {
    for (const auto& e : entrees)
        if (e->fil.joinable()) e->fil.join();
}

}  // namespace

template <typename Garder>
std::vector<std::shared_ptr<Fil::Entree>> ListeFils::Etat::prendre_finis(Garder garder) {
    std::vector<std::shared_ptr<Fil::Entree>> pris;
    entrees.remove_if([&](const std::shared_ptr<Fil::Entree>& e) {
        if (!e->fini || garder(*e)) return false;
        pris.push_back(e);
        return true;
    });
    return pris;
}

bool Fil::fini() const {
    if (!entree_) return true;
    std::lock_guard garde(entree_->liste->verrou);
    return entree_->fini;
}

bool Fil::attendre(std::chrono::milliseconds delai) {
    if (!entree_) return true;
    std::unique_lock verrou(entree_->liste->verrou);
    if (!entree_->liste->fin.wait_for(verrou, delai, [this] { return entree_->fini; }))
        return false;
    prendre_et_joindre(verrou);
    return true;
}

void Fil::joindre() {
    if (!entree_) return;
    std::unique_lock verrou(entree_->liste->verrou);
    entree_->liste->fin.wait(verrou, [this] { return entree_->fini; });
    prendre_et_joindre(verrou);
}

void Fil::prendre_et_joindre(std::unique_lock<std::mutex>& verrou) {
    // Whoever takes it out of the list joins it: this handle, or the list itself.
    const auto pris =
        entree_->liste->prendre_finis([this](const Entree& e) { return &e != entree_.get(); });
    verrou.unlock();
    joindre_tous(pris);
    entree_.reset();
}

ListeFils::ListeFils() : etat_(std::make_shared<Etat>()) {}

ListeFils::~ListeFils() {
    std::list<std::shared_ptr<Fil::Entree>> restants;
    {
        std::lock_guard garde(etat_->verrou);
        restants.swap(etat_->entrees);
    }
    for (const auto& e : restants)
        if (e->fil.joinable()) e->fil.join();
}

Fil ListeFils::lancer(std::string nom, std::function<void()> travail) {
    auto entree = std::make_shared<Fil::Entree>();
    entree->nom = nom;
    entree->liste = etat_;
    joindre_finis();
    {
        std::lock_guard garde(etat_->verrou);
        // Made under the lock: the thread cannot report its end before it is in the list.
        entree->fil = std::thread([etat = etat_, e = entree.get(), nom = std::move(nom),
                                   travail = std::move(travail)]() mutable {
            nom_donne = nom;
            nommer_fil(nom);
            contenir_exceptions(travail);
            // What the work holds goes before its end is reported: its owner may be waiting.
            travail = nullptr;
            std::lock_guard garde(etat->verrou);
            e->fini = true;
            etat->fin.notify_all();
        });
        etat_->entrees.push_back(entree);
    }
    return Fil(std::move(entree));
}

void ListeFils::joindre_finis() {
    std::unique_lock verrou(etat_->verrou);
    const auto finis = etat_->prendre_finis([](const Fil::Entree&) { return false; });
    verrou.unlock();
    joindre_tous(finis);
}

void ListeFils::demander_arret() {
    std::lock_guard garde(etat_->verrou);
    etat_->arret = true;
    etat_->fin.notify_all();
}

bool ListeFils::arret_demande() const {
    return etat_->arret;
}

bool ListeFils::attendre_arret(std::chrono::milliseconds delai) {
    std::unique_lock verrou(etat_->verrou);
    return etat_->fin.wait_for(verrou, delai, [this] { return etat_->arret.load(); });
}

std::vector<std::string> ListeFils::arreter(std::chrono::milliseconds delai) {
    demander_arret();
    auto en_retard = attendre(delai);
    for (const auto& nom : en_retard) log()->warn("arrêt : le thread {} n'a pas fini à temps", nom);
    return en_retard;
}

std::vector<std::string> ListeFils::attendre(std::chrono::milliseconds delai) {
    const auto soi = std::this_thread::get_id();
    const auto autre = [soi](const Fil::Entree& e) { return e.fil.get_id() != soi; };
    std::unique_lock verrou(etat_->verrou);
    etat_->fin.wait_for(verrou, delai, [&] {
        return std::ranges::all_of(etat_->entrees,
                                   [&](const auto& e) { return e->fini || !autre(*e); });
    });
    const auto finis = etat_->prendre_finis([&](const Fil::Entree& e) { return !autre(e); });
    std::vector<std::string> en_retard;
    for (const auto& e : etat_->entrees)
        if (!e->fini && autre(*e)) en_retard.push_back(e->nom);
    verrou.unlock();
    joindre_tous(finis);
    return en_retard;
}

std::size_t ListeFils::suivis() const {
    std::lock_guard garde(etat_->verrou);
    return etat_->entrees.size();
}

ListeFils& fils() {
    static auto* liste = [] {
        auto* nouvelle = new ListeFils;
        // A process that ends without having stopped its threads (a test program) still ends
        // those the stop ends and joins them, instead of leaving them running into its exit.
        std::atexit([] {
            if (fils().arret_demande()) return fils().joindre_finis();
            fils().demander_arret();
            fils().attendre(ATTENTE_SORTIE);
        });
        return nouvelle;
    }();
    return *liste;
}

Fil lancer_fil(std::string nom, std::function<void()> travail) {
    return fils().lancer(std::move(nom), std::move(travail));
}

void contenir_exceptions(const std::function<void()>& travail) {
    try {
        travail();
    } catch (...) {
        journaliser_non_geree(fmt::format("exception non gérée dans le thread {}", nom_du_fil()),
                              std::current_exception());
    }
}

std::string nom_du_fil() {
    if (!nom_donne.empty()) return nom_donne;
    if (std::string nom = nom_systeme_du_fil(); !nom.empty()) return nom;
    return "?";
}

void capturer_exceptions_non_gerees() {
    static std::once_flag une_fois;
    std::call_once(une_fois, [] {
        fil_principal = std::this_thread::get_id();
        precedent = std::set_terminate(terminer);
    });
}

}  // namespace qova::platform
