/*
 * Gives threads a name, runs their work behind a catch-all and hooks std::terminate, so that an
 * escaped exception is logged under its thread's name. fil_nomme first names the new thread, then
 * passes its work to contenir_exceptions, where an exception ends that work alone. Whatever
 * escapes elsewhere reaches `terminer`, which logs, flushes and hands over to the previous
 * handler.
 */
#include "app/fils.h"

#include <exception>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "app/log.h"
#include "platform/journal.h"
#include "platform/systeme.h"

namespace qova::app {
namespace {

thread_local std::string nom_donne;
// Set once, when the hook is installed; the default id matches no running thread.
std::thread::id fil_principal;
std::terminate_handler precedent = nullptr;

void nommer(const std::string& nom) {
    nom_donne = nom;
    platform::nommer_fil(nom);
}

// Called from a catch block and from the terminate handler, so nothing may escape: an exception
// here would end the process.
void journaliser_non_geree(const std::string& message, std::exception_ptr erreur) noexcept {
    try {
        platform::journaliser_exception(*log(), spdlog::level::critical, message, erreur);
        platform::vider_sorties();
    } catch (...) {
        // Nowhere left to report it; the thread or process ends as it would have.
    }
}

std::string message_de_fin() {
    if (std::this_thread::get_id() == fil_principal) return "exception non gérée";
    return fmt::format("exception non gérée dans le thread {}", nom_du_fil());
}

// With no exception in flight, as when a joinable std::thread is destroyed, nothing is logged. The
// abort covers a previous handler that returns.
[[noreturn]] void terminer() {
    if (auto erreur = std::current_exception()) journaliser_non_geree(message_de_fin(), erreur);
    if (precedent) precedent();
    std::abort();
}

}  // namespace

void lancer_fil(std::string nom, std::function<void()> travail) {
    fil_nomme(std::move(nom), std::move(travail)).detach();
}

std::thread fil_nomme(std::string nom, std::function<void()> travail) {
    return std::thread([nom = std::move(nom), travail = std::move(travail)] {
        nommer(nom);
        contenir_exceptions(travail);
    });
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
#if defined(__linux__)
    // Linux limits a thread name to 15 characters plus the terminating null.
    char nom[16] = {};
    if (pthread_getname_np(pthread_self(), nom, sizeof nom) == 0 && nom[0]) return nom;
#endif
    return "?";
}

void capturer_exceptions_non_gerees() {
    static std::once_flag une_fois;
    std::call_once(une_fois, [] {
        fil_principal = std::this_thread::get_id();
        precedent = std::set_terminate(terminer);
    });
}

}  // namespace qova::app
