#include "platform/system/journal.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include "platform/system/avertissement.h"

namespace qova::platform {
namespace {

// Never destroyed: a thread still running while the process exits (a download the user left)
// may log, and must find its logger and the sinks behind it whole, not half torn down by the
// destructors of static objects.
struct Journaux {
    std::mutex verrou;
    // Every logger holds this one sink for good; replacing the real sinks behind it happens
    // under its own lock, so no logger's sink list is ever changed while another thread walks
    // it.
    std::shared_ptr<spdlog::sinks::dist_sink_mt> distribution =
        std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> par_nom;
};

Journaux& journaux() {
    static auto* const tous = new Journaux;
    return *tous;
}

std::string nom_de_type(const std::type_info& type) {
    std::string nom = type.name();
#if defined(__GNUC__)
    int etat = 0;
    std::unique_ptr<char, void (*)(void*)> lisible(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &etat), std::free);
    if (etat == 0 && lisible) nom = lisible.get();
    // std::throw_with_nested wraps the thrown type; the reader wants the type that was thrown.
    const std::string_view enveloppe = "std::_Nested_exception<";
    if (nom.starts_with(enveloppe) && nom.ends_with('>'))
        nom = nom.substr(enveloppe.size(), nom.size() - enveloppe.size() - 1);
#endif
    return nom;
}

void decrire(std::exception_ptr erreur, std::string& trace) {
    try {
        std::rethrow_exception(erreur);
    } catch (const std::exception& e) {
        trace += nom_de_type(typeid(e)) + ": " + e.what();
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            trace += "\n";
            decrire(std::current_exception(), trace);
        }
    } catch (...) {
        trace += "exception inconnue";
    }
}

}  // namespace

std::shared_ptr<spdlog::logger> journal(const std::string& nom) {
    Journaux& j = journaux();
    std::lock_guard garde(j.verrou);
    auto& existant = j.par_nom[nom];
    if (existant) return existant;
    existant = std::make_shared<spdlog::logger>(nom, j.distribution);
    existant->set_level(spdlog::level::info);
    // Every record reaches its sinks when logged: people read the log while the program runs.
    existant->flush_on(spdlog::level::trace);
    return existant;
}

void definir_sorties(std::vector<spdlog::sink_ptr> sorties) {
    journaux().distribution->set_sinks(std::move(sorties));
    definir_avertisseur([](std::string_view domaine, const std::string& message) {
        journal(std::string(domaine))->warn("{}", message);
    });
}

void vider_sorties() {
    journaux().distribution->flush();
}

std::string decrire_exception(std::exception_ptr erreur) {
    std::string trace;
    if (erreur) decrire(erreur, trace);
    return trace;
}

void journaliser_exception(spdlog::logger& journal, spdlog::level::level_enum niveau,
                           std::string_view message, std::exception_ptr erreur) {
    if (!erreur) {
        journal.log(niveau, message);
        return;
    }
    journal.log(niveau, "{}\n{}", message, decrire_exception(erreur));
}

}  // namespace qova::platform
