#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qova::platform {

// A handle on a thread started by `ListeFils::lancer`. The thread stays in its list until it is
// joined: dropping the handle leaves it there, never detached.
class Fil {
  public:
    Fil() = default;
    explicit operator bool() const { return entree_ != nullptr; }
    // Whether the thread has ended (an empty handle has).
    bool fini() const;
    // Waits at most `delai` for the thread to end and joins it; whether it ended.
    bool attendre(std::chrono::milliseconds delai);
    // The same without a bound, for a thread told to end that does so at once.
    void joindre();

    struct Entree;

  private:
    friend class ListeFils;
    explicit Fil(std::shared_ptr<Entree> entree) : entree_(std::move(entree)) {}
    // Joins the ended thread unless the list already took it to do so.
    void prendre_et_joindre(std::unique_lock<std::mutex>& verrou);
    std::shared_ptr<Entree> entree_;
};

// Background threads, each named and followed from its start until it is joined, so that
// stopping can ask every one of them to end and wait for them within a bound. An exception
// escaping a thread's work is logged CRITICAL "exception non gérée dans le thread <nom>" with
// its trace and ends only that thread.
class ListeFils {
  public:
    ListeFils();
    // Joins what is left, without a bound: for lists that end before the program does.
    ~ListeFils();
    ListeFils(const ListeFils&) = delete;
    ListeFils& operator=(const ListeFils&) = delete;

    // Starts `travail` on a thread named `nom`; throws std::system_error when none can start.
    // Threads of the list that have ended are joined first.
    Fil lancer(std::string nom, std::function<void()> travail);
    // From now on `arret_demande` holds: work that can end early (an HTTP exchange, a wait on
    // a child) ends.
    void demander_arret();
    bool arret_demande() const;
    // Sleeps until the stop is asked or `delai` has passed; whether it was asked.
    bool attendre_arret(std::chrono::milliseconds delai);
    // Asks the stop, then waits at most `delai` in all for every thread of the list, joining
    // each that ends. Each one still running then is logged WARNING by name and returned; it
    // is left to end with the process.
    std::vector<std::string> arreter(std::chrono::milliseconds delai);
    // Waits at most `delai` in all for every thread of the list, joining each that ends; the
    // names of those still running.
    std::vector<std::string> attendre(std::chrono::milliseconds delai);
    // Joins the threads that have ended; the others stay.
    void joindre_finis();
    // The threads started and not joined yet.
    std::size_t suivis() const;

    struct Etat;

  private:
    std::shared_ptr<Etat> etat_;
};

// The program's threads. Never destroyed: a thread still running when the process ends is
// ended by the system, not by std::terminate. At exit the stop is asked, when it was not, and
// the threads that end within a second are joined.
ListeFils& fils();

// `fils().lancer(nom, travail)`.
Fil lancer_fil(std::string nom, std::function<void()> travail);

// Runs `travail` on the calling thread; an exception escaping it is logged as one escaping
// the thread would be, and goes no further: a long-lived thread carries on with its next task.
void contenir_exceptions(const std::function<void()>& travail);

// The name of the calling thread: the one given to `lancer_fil`, else the system's, else "?".
std::string nom_du_fil();

// Makes std::terminate log the exception that caused it, CRITICAL "exception non gérée" on
// the thread that installed the hook (the main one), "exception non gérée dans le thread %s"
// on any other, then flush the log before the previous handler ends the process.
void capturer_exceptions_non_gerees();

}  // namespace qova::platform
