// The controller's timers: the tick every second, the command pump five times a second.
#include <algorithm>
#include <chrono>
#include <exception>

#include "app/application.h"
#include "app/arret_signal.h"
#include "app/commandes.h"
#include "app/liens.h"
#include "app/panne_tick.h"
#include "core/branding.h"
#include "core/caracteres.h"
#include "core/moteur.h"
#include "i18n/traduction.h"
#include "platform/base.h"
#include "platform/journal.h"
#include "ui/canal_bureau.h"
#include "ui/inspection.h"
#include "ui/pinlet_principal.h"
#include "ui/tk/asynchrone.h"

namespace qova::app {
namespace {

auto log() {
    return platform::journal("pinlet");
}

constexpr int PERIODE_TICK_MS = 1000;
constexpr int PERIODE_POMPE_MS = 200;

}  // namespace

void Application::_tick() {
    try {
        _lire_commandes();
        auto visibles = moteur->tick();
        const core::Instant maintenant = core::maintenant_utc();
        if (auto depuis = _rattrapage.absence(maintenant, std::chrono::steady_clock::now()))
            visibles = _rattraper(std::move(visibles), *depuis, maintenant);
        _rafraichir(visibles);
        ++_tick_n;
        _tick_erreurs = 0;
    } catch (const std::exception& erreur) {
        _signaler_panne_tick(erreur);
    }
    try {
        ui::inspecter_si_demande(*root);
    } catch (const std::exception& erreur) {
        log()->warn("inspection : {}", erreur.what());
    }
    root->apres(PERIODE_TICK_MS, [this] { _tick(); });
}

void Application::_signaler_panne_tick(const std::exception& erreur) {
    const int n = ++_tick_erreurs;
    const RapportPanne rapport = rapport_panne(n);
    if (rapport == RapportPanne::premiere) {
        // Called inside the tick's handler: the error in flight is the one to describe.
        platform::journaliser_exception(*log(), spdlog::level::err, "tick");
        try {
            fenetre->confirmer(
                i18n::t("erreur.tick", {{"raison", core::premiers_caracteres(erreur.what(), 60)}}),
                8000);
        } catch (const std::exception&) {
        }
    } else if (rapport == RapportPanne::rappel) {
        log()->error("tick en échec depuis {} cycles : {}", n, erreur.what());
    }
}

void Application::_pomper_commandes() {
    try {
        while (auto mot = _file_cmd.prendre()) _executer(*mot);
    } catch (const std::exception&) {
        platform::journaliser_exception(*log(), spdlog::level::err, "commande");
    }
    root->apres(PERIODE_POMPE_MS, [this] { _pomper_commandes(); });
}

void Application::_lire_commandes() {
    for (const std::string& mot : lire_commandes(plate->state_dir())) _executer(mot);
}

void Application::_executer(const std::string& mot) {
    if (mot == "afficher") {
        _montrer();
    } else if (mot == "masquer") {
        _masquer();
    } else if (mot == "nouveau") {
        etat.montrer();
        _rafraichir();
        fenetre->focus_saisie();
    } else if (mot == "parametres" || mot == "apropos") {
        _parametres();
    } else if (mot == "site") {
        ouvrir(std::string(core::PUBLISHER_URL));
    } else if (mot == "quitter") {
        _quitter();
    }
    // "sync" has nothing to start while no sync backend exists; other words are ignored.
}

void Application::_rafraichir(const std::optional<std::vector<core::Rappel>>& visibles) {
    const std::vector<core::Rappel> liste = visibles ? *visibles : moteur->visibles();
    std::erase_if(_retards, [&liste](const auto& retard) {
        return std::none_of(liste.begin(), liste.end(),
                            [&retard](const core::Rappel& r) { return r.id == retard.first; });
    });
    fenetre->marquer_retards(_retards);
    for (const auto& canal : canaux) canal->notifier(liste);
}

void Application::_quitter() {
    log()->info("quitter (demandé par l'utilisateur)");
    try {
        fenetre->save_position();
    } catch (const std::exception&) {
    }
    root->quitter();
}

void Application::_demander_arret(int numero) {
    log()->info("signal {} reçu : fermeture propre", numero);
    _arret_demande = true;
    root->quitter();
}

}  // namespace qova::app
